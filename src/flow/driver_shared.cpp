/*
 * Carries a water-flow run from its start to its end on global model state shared by the drivers.
 * StartFlowRun checks the case, then builds geometry, bed cells, start values and first fluxes,
 * with the differences between drivers passed in as a FlowRunStart. StartOuterSteps follows it,
 * and BeginTimeStep then moves the fields one time level back before each new step.
 * RefreshAfterRegrid repeats the geometry, start values and fluxes when the grid has changed, and
 * FinishFlowRun writes or refuses the results of a run that ended without converging or stopping.
 * Cell loops mostly cover FirstCell to LastCell, so the active range must be set before they run.
 */
#include "flow/driver_shared.h"

#include <cmath>
#include <cstdio>

#include "control/control_table.h"
#include "control/params.h"
#include "control/timei.h"
#include "flow/driver_internal.h"
#include "flow/driver_state.h"
#include "flow/inflow.h"
#include "flow/monitor.h"
#include "flow/nested_boundary.h"
#include "flow/init_flow.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/discharge_groups.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "grid/references.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/file_write.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "model/cell_shape_options.h"
#include "morphology/slide_ratio.h"
#include "output/output.h"
#include "output/run_balance.h"
#include "output/timeseries.h"
#include "solver/active_range.h"
#include "solver/equation_checks.h"
#include "solver/fluxes.h"
#include "solver/pressure_source.h"
#include "solver/residual.h"
#include "surface/surface.h"

void RefreshAfterRegrid() {
  EquationNo = 1;
  RegridPending = 0;
  MetricDone = 0;
  const bool steady = TimeStep <= 1e-8;
  // A steady run joins cells through wetted faces alone, and a steady run of the flow alone also
  // blames a split on the levels. A transient run passes false for both.
  RefuseSplitGrid(steady, steady && WaterOnly());
  metric();
  InitFlowComputation();
  ApplyInflowBoundary();
  // Comes last because the fluxes are formed from the velocities that the start values and the
  // inflow boundary have just set.
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
}

void StartFlowRun(const FlowRunStart& start) {
  // Both values are saved before anything below can change them.
  flowdriver::EntryCf = Cf;
  flowdriver::EntryCfOld = Cf_old;
  if (start.full_checks) {
    DefectMaxCell = 0;
    ContinuityDefect = 0.0;
    FlushCount = 0;
  }
  FlowStopReason = kFlowStopNone;
  RefuseRunWithoutInnerIterations();
  if (start.full_checks) CheckRunOptions();
  else RefuseGridWithoutWater();
  metric();
  switch (start.bed_cells) {
    case FlowRunStart::BedCells::kByOptions:
      // Once the sediment is computed too, bed cells are made here at iteration 0 alone; a run of
      // the flow alone makes them at any iteration as long as none exist.
      if (NoBedCells == 0 && (BedroughFlag > 0 || BedCellsAtFlowSetUp() || F115Option > 0) &&
          (WaterOnly() || Iter.load() == 0))
        BedMake();
      break;
    case FlowRunStart::BedCells::kAlways: BedMake(); break;
    case FlowRunStart::BedCells::kByRoughness:
      if (BedroughFlag > 0 && (!Cbedcell || NoBedCells == 0)) BedMake();
      break;
  }
  InitFlowComputation();
  if (start.active_range && WaterOnly()) SetActiveRange();
  // FluxesInitialised outlives the call, so a later call keeps the fluxes and statistics already
  // gathered. A driver without statistics passes a null function.
  if (FluxesInitialised == 0) {
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (start.clear_statistics) start.clear_statistics();
  }
  FluxesInitialised = 1;
  // NoBedCells is tested again because the switch above may have made the bed cells already.
  if (start.level_bed_cells && WaterOnly() && BedCellLevelMethod() && NoBedCells == 0) BedMake();
  if (start.reference_from_group && FreeSurface() && jPres == 0 && RefGroup > 0) ResolveG6ReferenceIndexes();
  if (start.slide_reset_time > 0.0 && Cslidecount && Cslideratio && stimet < start.slide_reset_time)
    for (int c = FirstCell; c <= LastCell; ++c) {
      Cslidecount[c] = 0;
      Cslideratio[c] = 0.0;
    }
  if (start.total_concentration && TurbDensFlag > 0 && Cconc && Cconc[0])
    for (int c = FirstCell; c <= LastCell; ++c) {
      // Entry 0 receives the sum of sizes 1 to NoSizes, and a size without an array counts as
      // nothing: 0.2 and 0.3 give 0.5.
      double sum = 0.0;
      for (int s = 1; s <= NoSizes; ++s)
        if (Cconc[s]) sum += Cconc[s][c];
      Cconc[0][c] = sum;
    }
  CreateTimeoFile();
  if (start.note_surface_method) NoteSurfaceMethod();
}

void StartOuterSteps(bool transient) {
  if (WaterOnly() && transient) StartTimeSteps();
  // NoBlocks is tested first because the last block's entry is read next.
  if (MultigridCorrections() && NoBlocks >= 1 && BlockTable[NoBlocks].appendkind == 0) BuildMultigridLevels();
}

void CreateTimeoFile() {
  if (NoTimeoRecords <= 0 || SedimentComputed()) return;
  // Opening for writing empties a file left from an earlier run.
  FILE* f = std::fopen("timeo", "w");
  if (!f) OpenFailedExit("timeo");
  std::fclose(f);
}

void TimeSeriesLineWhenDue() {
  // Iteration 2 gets a line even when it is no multiple of the interval.
  if (NoTimeoRecords > 0 && WaterOnly() && stimet >= TimeoRecords[0].time &&
      (flowdriver::Multiple(Iter.load(), TimeoInterval) || Iter.load() == 2))
    WriteTimeSeries();
}

// The source is built from the fluxes, so they are computed first. Absolute values keep a surplus
// in one cell from cancelling a deficit in another: imbalances of 0.2 and -0.1 with a reference of
// 10 give 0.03. Without a positive reference the plain sum is returned.
double StartContinuityResidual() {
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  ComputePressureCorrectionSource();
  double sum = 0.0;
  for (int c = FirstCell; c <= LastCell; ++c) sum += std::fabs(Csource[c]);
  return ReferenceFlux[4] > 0.0 ? sum / ReferenceFlux[4] : sum;
}

int OuterStepCount() {
  // Grid levels take precedence over the single step of the morphology loop.
  if (NoGridLevels > 0) return CurrentGridLevel >= 2 ? kCoarseLevelSteps : 300;
  return SedimentComputed() ? 1 : iterGlobalMax;
}

namespace {

// Does nothing when either array is missing, so callers can pass optional fields unchecked. Cells
// outside the active range keep their old values.
void CopyActive(double* to, const double* from) {
  if (!to || !from) return;
  for (int c = FirstCell; c <= LastCell; ++c) to[c] = from[c];
}

}  // namespace

void StartTimeSteps() {
  stimet = 0.0;
  StartGroupWaterCount();
}

void BeginTimeStep(bool older) {
  BalanceTimeStepBegins();
  // Must run before the copies below, which overwrite the _old velocities that are saved here.
  if (older && F208Option > 0) {
    CopyActive(Cxvel_older, Cxvel_old);
    CopyActive(Cyvel_older, Cyvel_old);
    CopyActive(Czvel_older, Czvel_old);
  }
  CopyActive(Cxvel_old, Cxvel);
  CopyActive(Cyvel_old, Cyvel);
  CopyActive(Czvel_old, Czvel);
  CopyActive(Ckinen_old, Ckinen);
  CopyActive(Cepsilon_old, Cepsilon);
  if (F62_1 == 1 && Cwq && Cwq_old)
    for (int m = 0; m < NoConstituents; ++m) CopyActive(Cwq_old[m], Cwq[m]);
  // The step just finished brought in its groups' discharges over its time step.
  if (StepSinceUpdate) {
    // Discharges are in litres per second, hence the factor 0.001, and outflow counts negative.
    // With 30 in and 20 out over a step of 10 seconds, 0.1 cubic metres are added. The first step
    // after the flag was cleared adds nothing, as no step has been finished yet.
    double q = 0.0;
    for (int g = 1; g <= 9; ++g)
      if (DischargeGroups[g].surfaces > 0) q += (DischargeGroups[g].inflow == 1 ? 0.001 : -0.001) * GroupDischarge[g];
    GroupWaterSinceUpdate += TimeStep * q;
  }
  StepSinceUpdate = true;
  // Called while stimet still holds the time at which the finished step ended.
  NoteReachLevels();
  stimet += TimeStep;
}

void BlendNestedVelocities() {
  if (NoNestSurf <= 0 || !(F66Value > 1e-8) || !CellNearest) return;
  for (int c = 1; c <= NoCells; ++c) {
    const int nb = CellNearest[c];
    if (nb < 1 || nb > NoCells) continue;
    // Blending is done in place, so a cell whose nearest cell has a lower number may use a value
    // already blended in this pass. With F66Value 0.25, a velocity of 1 beside a nearest value of
    // 2 becomes 1.25.
    Cxvel[c] = F66Value * Cxvel[nb] + (1.0 - F66Value) * Cxvel[c];
    Cyvel[c] = F66Value * Cyvel[nb] + (1.0 - F66Value) * Cyvel[c];
    Czvel[c] = F66Value * Czvel[nb] + (1.0 - F66Value) * Czvel[c];
  }
}

MassDefect PressureSourceDefect() {
  MassDefect d{0.0, 0.0, 1};
  for (int c = FirstCell; c <= LastCell; ++c) {
    d.sum += Csource[c];
    const double a = std::fabs(Csource[c]);
    // The strict comparison keeps the first of equal cells. The sum keeps its signs while the
    // maximum does not: sources 0.3 and -0.5 give -0.2 and 0.5.
    if (a > d.max) {
      d.max = a;
      d.cell = c;
    }
  }
  return d;
}

void TrekantDiagnostics(int n) {
  const int c = DefectMaxCell;
  if (!Ctrekant || c < 1 || c > NoCells) return;
  // Counting at the last inner iteration gives one count per outer step; types outside 1 to 19 are
  // not counted.
  if (n == NoInnerIter) {
    const int t = Ctrekant[c];
    if (t > 0 && t < 20) TrekantDefectCount[t] += 1;
  }
  if (CellShapeChosen() && DebugLetter == 'D' && n == NoInnerIter && MaxResidual[4] < 0.03 && Cpres_res &&
      Ctrekant[c] > 0 && std::fabs(Cpres_res[c]) > 0.003)
    BugtrapTrekant(c, n);
}

// A grid without cells, or a discharge that finds no face, or no wetted face, to enter or leave
// by, cannot carry a flow: refused before the first iteration, so that such a run never
// reports convergence.
void RefuseGridWithoutWater() {
  // Joins between blocks that cannot carry the flow: faces that do not match, or joins that the
  // regrids of F 488 would drop.
  RefuseMismatchedLinkedPairs();
  RefuseBlockJoinsUnderF488("the water-flow computation");
  RefuseNestedBlocksUnderF488();
  RefuseSplitGrid();
  RefuseShallowSillLine();
  // The join, split and sill checks above also hold for runs with sediment, whereas the cell count
  // and discharge group checks below do not.
  if (SedimentComputed()) return;
  if (NoCells <= 0) {
    Log("Error: the grid has no cells, no water flow can be computed\n");
    Log("Possible problem: the water surface lies below the bed, or G 1 or F 64 do not fit the case\n");
    EndProcess(1);
  }
  if (const int g = GroupWithoutFace()) {
    LogGroupWithoutFace(g);
    EndProcess(1);
  }
  // A group whose faces lie where the bed is at or above the water surface has faces of no
  // area: its water would enter at an unbounded speed or never leave.
  metric();
  RefuseGroupsWithoutWettedArea();
}

void RefuseRunWithoutInnerIterations() {
  if (NoInnerIter >= 1) return;
  Log("Error for F 33 in control: %d inner iterations per time step, so no water flow would be computed; give at "
      "least 1\n",
      NoInnerIter);
  RecordCheck("F 33", {TimeStep, NoInnerIter}).Value(2, AtLeast(1)).Refuse(1);
}

void FinishFlowRun(int iterations, double largest) {
  // A run that broke off or was stopped has its own ending, so nothing is reported or written for
  // it here.
  if (SedimentComputed() || MPIBlocks > 0 || ErrorBreak != 0 || FlowStopReason != kFlowStopNone) return;
  if (flowdriver::Transient()) {
    // The state at the end of the last time step, for a restart that continues the run and
    // for the views: "result.end" and the other outputs the case selects.
    ApplyWaitingSurfaceUpdates();
    StopOnSeriesLevelNotHeld();
    StopOnFluxLevelsOffTheFlow();
    StopOnCellLevelsOffTheStep();
    StopOnUnevenTransientSurface();
    SetWriteReasonText("Written from watersolver at the end of the time steps");
    WriteOutputFiles();
    return;
  }
  ReportNotConverged(iterations, largest);
  // Stands before the writing because a run ended here must leave no result files.
  StopNotConvergedOverSill(iterations);
  WriteNotConvergedResults();
}

void CheckRunOptions() {
  RefuseGridWithoutWater();
  if (DebugLetter == 'Q') {
    Log("Error: The F 1 Q data set in the control file is only used when generating\n");
    Log("the grid. It is not used when running the program\n\n");
    RecordCheck("F 1", {"Q"}).Rule(false, "letter Q only where the grid is generated, not in a water-flow run").Refuse(-5);
  }
  if (MPIBlocks > 0) {
    Log("Error for F 308 data set in the control file. The data set should not be \n");
    Log("used when computing the water flow in a KORVU version that is not MPI enabled\n\n");
  }
}

void SlideFailureRatio(int n, bool slide_flow_only) {
  if (slide_flow_only && FlowSlideFlag.load() != 1) return;
  // With three inner iterations the ratio is computed at n 2 and 3, and in step 1 at n 1 as well.
  if (SlideOption <= 1 || !(n > 1 || Iter.load() == 1)) return;
  // The soil block: block 2 when its special field is set, else block 1.
  const int block = (NoBlocks >= 2 && BlockTable[2].special > 0) ? 2 : 1;
  // A variant outside 0 to 3 leaves the ratio as it was.
  switch (F289Option1) {
    case 0: FailureRatioSlope(block); break;
    case 1: FailureRatioEquation(block); break;
    case 2: FailureRatioSlopeSmoothed(block); break;
    case 3: FailureRatioPressure(block); break;
    default: break;
  }
}
