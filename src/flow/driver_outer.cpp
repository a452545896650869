// Set-up, outer loop, inner-iteration order and end of run of the default water-flow driver.
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "control/timei.h"
#include "flow/driver.h"
#include "flow/driver_internal.h"
#include "morphology/slide_location.h"
#include "surface/groundwater.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/init_flow.h"
#include "flow/column_statistics.h"
#include "flow/monitor.h"
#include "output/output.h"
#include "flow/section_helpers.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "grid/modify_grid.h"
#include "grid/references.h"
#include "model/arrays.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/solver_options.h"
#include "model/structured.h"
#include "model/surface_options.h"
#include "model/turbulence_options.h"
#include "solver/active_range.h"
#include "solver/equation_checks.h"
#include "solver/fluxes.h"
#include "solver/pressure_limits.h"
#include "solver/residual.h"
#include "solver/density.h"
#include "solver/pressure_state.h"
#include "surface/surface.h"
#include <algorithm>

namespace flowdriver {
double* EntryCf = nullptr;
double* EntryCfOld = nullptr;
}  // namespace flowdriver

namespace {
const RunStartReset kFreshRun([] {
  flowdriver::EntryCf = flowdriver::EntryCfOld = nullptr;
});
}  // namespace

using namespace flowdriver;

namespace {

// Result of one inner iteration.
enum InnerResult { kGoOn = 0, kReturn = 1, kLeaveInner = 2 };

void DecideQuiet() {
  const int it = Iter.load();
  const bool logged = DebugLetter == 'D' || DebugLetter == 'E' || it <= 9 || it == iterGlobalMax ||
                      (it <= 99 && it % 10 == 0) || Multiple(it, PrintInterval) ||
                      (DebugLetter == 'J' && it % 100 == 0);
  QuietIteration = logged ? 0 : 1;
}

int InnerIteration(int n, double* resmax) {
  char text[kRoutineTextSize];
  std::snprintf(text, sizeof text, " MB-Flow %d %d           ", FlowSlideFlag.load(), n);
  SetRoutineText(text);
  StampTiming(1);
  if (RegridPending.load() == 1) RefreshAfterRegrid();
  SlideFailureRatio(n, true);
  if (TurbDensFlag > 0) {
    StratAlpha = F82_1;
    StratBeta = F82_2;
  }
  if (PressureEquationStepCoupling()) PressureEquationStep(n);
  if (VelocityReconstructionCoupling()) VelocityReconstruction();
  if (DebugLetter == 'A') CheckUnstructuredGrid();
  if (!VelocityReconstructionCoupling()) {
    MomentumStep(n);
    if (PressureCorrectionStepCoupling())
      if (PressureCorrectionStep(n, *resmax)) return kReturn;
  }
  if (SecondCorrectorCoupling()) SecondCorrector(n);
  if (!NoTurbulenceEquations() && FlowSlideFlag.load() == 0) TurbulenceSteps(n);
  StampTiming(25);
  if (NoConstituents > 0) WaterQualityStep(n);
  int eq = 0;
  *resmax = LargestResidual(&eq);
  Cf = EntryCf;
  Cf_old = EntryCfOld;
  TrekantDiagnostics(n);
  if (F395Option > 0 && *resmax > F395_2 && n > 10) ModifyGrid();
  if (CheckWaterResiduals(n) == 1) return kReturn;
  if (Multiple(Iter.load(), K1Option2) && RefCellNo > 0 && *resmax < RefResidual && RigidLid() &&
      K2Option2 == 1)
    surface();
  if (Transient() && *resmax < F54_1 && MPIBlocks == 0) return kLeaveInner;
  return kGoOn;
}

// Pressure of block 1 re-referenced before the water-level update (F 481).
void ReReferencePressure() {
  if (NoBlocks < 1) return;
  const BlockRecord& b1 = BlockTable[1];
  double pref = 0.0;
  int cell = 0;
  if (iPres > 0 && jPres > 0 && BedCellOf && iPres <= inumber && jPres <= jnumber) {
    const int b = BedCellOf[iPres][jPres];
    if (b >= 1 && b <= NoBedCells) cell = Bcellb[b];
  }
  if (cell < 1 || cell > NoCells) cell = b1.lastcell;
  if (cell < 1 || cell > NoCells) return;
  pref = Cpres[cell];
  for (int c = std::max(1, b1.firstcell); c <= std::min(b1.lastcell, NoCells); ++c) Cpres[c] -= pref;
}

void AfterInnerLoop(int n, double resmax) {
  const int it = Iter.load();
  if (FlowSlideFlag.load() == 0) {
    if ((P10Option != 0 && Multiple(it + 1, P10Option)) || (P15Option != 0 && it > P15Option)) WriteOutputFiles();
  }
  StampTiming(26);
  StatStepCount += 1;
  StatResMaxSum += resmax;
  StatInnerSum += n;
  LastInnerCount = n;
  if (QuietIteration == 0 && DebugLetter == 'D')
    Log("Average max residual: %lf, Average number of inner iterations: %lf\n", StatResMaxSum / (StatStepCount + 1e-20),
        StatInnerSum / (StatStepCount + 1e-20));
  if (F143Option > 0) AccumulateColumnStatistics();
  for (int k = 27; k <= 30; ++k) StampTiming(k);
  if (F432Option == 0 && SurfaceAfterInnerLoop() && K2Option2 == 1 && it != 0 &&
      FlowSlideFlag.load() == 0 && Multiple(it, SurfaceInterval)) {
    if (resmax < SurfaceUpdateResidual || (SurfaceUpdateResidual < 0.0 && MaxResidual[4] < 0.001) || MPIBlocks > 0 ||
        SurfaceMethodIs(kUniformShift)) {
      if (F481_1 > 0) ReReferencePressure();
      surface();
    } else {
      SkippedSurfaceUpdates += 1;
      NoteWaitingSurfaceUpdate(resmax);
    }
  }
  if (SurfaceCellMethod() && K2Option2 == 1 && it != 0 && SlideOption <= 1) surface_tfs(0, 1);
  if (SurfaceMethodIs(kColumnChangeLevels) && Multiple(it, SurfaceInterval)) SurfaceFromColumnChanges();
  StampTiming(31);
}

// K 5 values that select a correction the driver will not make: the multigrid values
// without F 168 levels, and 11 and 12 for k and epsilon, which take the multigrid correction
// at 10 only. Said once, so that a case does not believe it runs with a correction.
void NoteIdleCorrections() {
  for (int e = 1; e <= 6; ++e) {
    const int k5 = K5[e];
    const std::string key = "k5-idle-" + std::to_string(e);
    // 1 to 3 select the block correction, 10 to 12 the multigrid one; the values between and
    // above select none.
    if ((k5 >= 4 && k5 <= 9) || k5 >= 13)
      LogOnce(key.c_str(), "K 5 = %d for equation %d selects no correction: no correction is applied\n", k5, e);
    if (k5 < 10 || k5 > 12) continue;
    if (!MultigridCorrections())
      LogOnce(key.c_str(), "K 5 = %d for equation %d needs the multigrid levels of F 168: no correction is applied\n", k5, e);
    else if (e >= 5 && k5 != 10)
      LogOnce(key.c_str(), "K 5 = %d for equation %d: k and epsilon take the multigrid correction at 10 only, no correction is applied\n",
              k5, e);
  }
}

void ResetRelaxation() {
  // The flow initialisation's rule: factors outside their range are clamped, never 0.
  SetRelaxationFactors();
}

// The default driver's start of a run (flow/driver_shared.h).
void ClearStepStatistics() {
  StatStepCount = 0;
  StatInnerSum = 0;
  StatResMaxSum = 0.0;
}
const FlowRunStart kDefaultStart{.full_checks = true,
                                 .bed_cells = FlowRunStart::BedCells::kByOptions,
                                 .active_range = true,
                                 .clear_statistics = ClearStepStatistics,
                                 .level_bed_cells = true,
                                 .reference_from_group = true,
                                 .slide_reset_time = 1e-9,
                                 .total_concentration = true,
                                 .note_surface_method = false};

}  // namespace

void WaterSolveMultiblock() {
  // 2. Inner iterations per outer step (the start below changes none of what they depend on).
  int inner = NoInnerIter;
  if (Iter.load() == 1 && F489_1 > 0 && FlowSlideFlag.load() == 0) inner = std::max(F489_1, NoInnerIter);
  // 1., 3. to 14.
  StartFlowRun(kDefaultStart);
  // 15. to 18.
  int outer = OuterStepCount();
  // A coarse grid level passes down the large-scale correction of the flow, above all the
  // discharge carried along the river, which the computational grid's pressure correction
  // spreads only a few cells per step. A start field that already carries the discharge
  // through every cell of the level leaves it nothing to pass down: its steps would only
  // move the flow towards the coarse grid's own depth-averaged solution, which the finer level
  // then has to undo, so the level makes none.
  if (NoGridLevels > 0 && CurrentGridLevel >= 2 && WaterOnly()) {
    const double r = StartContinuityResidual();
    const bool carried = r < kConvergenceLimit;
    Log("Grid level %d: continuity residual of the start field %e%s\n", CurrentGridLevel, r,
        carried ? ", the discharge is carried: no outer step" : "");
    if (carried) outer = 0;
  }
  const bool transient = Transient();
  const FaceSmoothingRelaxation smoothing(transient);
  StartOuterSteps(transient);
  NoteIdleCorrections();
  NoteSurfaceMethod();
  if (WaterOnly()) Timings[0] = omp_get_wtime();

  double resmax = 10000.0;
  for (int s = 1; s <= outer; ++s) {
    // With grid levels the iteration number counts the outer steps of all levels and passes.
    if (WaterOnly()) Iter = NoGridLevels == 0 ? s : Iter.load() + 1;
    ResetRelaxation();
    SetChunkSizes();
    if (WaterOnly()) DecideQuiet();
    if (transient) BeginTimeStep(true);
    if (F289Option1 == 5 && WaterOnly()) {
      if (GroundwaterOption == 2) ComputeGroundwater();
      ComputeSlideLocation();
      if (F336_1 == 1) SetBlockTimeStep();
    }
    int n = 1;
    for (; n <= inner; ++n) {
      const int r = InnerIteration(n, &resmax);
      if (r == kReturn) return;
      if (r == kLeaveInner) break;
    }
    AfterInnerLoop(n, resmax);
    TimeSeriesLineWhenDue();
    if (stimet > MaxTime) break;
  }
  StampTiming(32);
  // A steady run stopped by its iteration count, and a transient run at its last time step,
  // keep what they computed (with grid levels the level driver reports once, after its passes).
  if (NoGridLevels == 0) FinishFlowRun(Iter.load(), resmax);
  if (MPIBlocks > 0 && F316Option == 8) LimitPressureToReference();
  if (MPIBlocks > 0 && WaterOnly()) {
    WriteOutputFiles();
    return;
  }
  ResetRelaxation();
  F113Option = F113OptionRead;
}
