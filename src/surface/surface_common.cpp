// Helpers shared by the free-surface routines.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "control/control_table.h"
#include "control/params.h"
#include "control/timei.h"
#include "grid/bedmake.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/previous_fields.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace surfacework {

int Top(int c) {
  const int limit = ColumnWalkLimit();
  int n = 0;
  while (c > 0 && Ccellt[c] > 0) {
    if (++n > limit) ColumnWalkError("surface", c);
    c = Ccellt[c];
  }
  return c;
}

int GroupSurfaceCell(int s) {
  if (s < 1 || s > NoSurfaces) return 0;
  const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
  return c >= 1 && c <= NoCells ? c : 0;
}

bool OutletColumn(int cell, int* bottom, int* i, int* j) {
  if (cell < 1 || Ccellt[cell] != 0) return false;
  const int b = BottomCellOf("surface", cell);
  const int bed = Cbedcell[b];
  if (bed < 1 || bed > NoBedCells) return false;
  *bottom = b;
  *i = Bkooi[bed];
  *j = Bkooj[bed];
  return InStructuredTables(*i, *j) && InStructuredTables(*i - 1, *j - 1);
}

int BlockOfColumn(int i, int j) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel == 0 && i >= r.istart && i <= r.iend && j >= r.jstart && j <= r.jend) return b;
  }
  return 0;
}

bool LinesInside(int i, int j, int ilo, int ihi, int jlo, int jhi, const char* rule) {
  const int b = BlockOfColumn(i, j);
  if (b > 0) {
    const BlockRecord& r = BlockTable[b];
    if (ilo >= r.istart - 1 && ihi <= r.iend && jlo >= r.jstart - 1 && jhi <= r.jend) return true;
  }
  LogOnce(rule, "%s: the lines reach beyond the block of column %d %d; skipped there\n", rule, i, j);
  return false;
}

namespace {

// True when the regenerated grid has the cells of the old one: the same count, and every
// column the same bottom cell and number of cells as before (the bed-cell build keeps the
// old columns).
bool SameCells(int old_cells) {
  if (NoCells != old_cells || !Bcellt_old || !Bnocells_old) return false;
  for (int b = 1; b <= NoBedCells; ++b)
    if (Bcellb[b] != Bcellt_old[b] || Bnocells[b] != Bnocells_old[b]) return false;
  return true;
}

}  // namespace

void KeepFieldsAsOld(int first, int last) {
  // The transfer finds each old column through the bed cells. A run whose surface is first
  // moved before anything built them (the reference-cell update of a steady run) links them
  // to the present grid now; no transfer is pending for the grid they describe.
  if (NoBedCells == 0 && NoCells > 0) {
    SaveColumnsFlag = 0;
    RegridFieldsFlag = 0;
    BedMake();
  }
  if (!Cxvel_old) return;
  SavePreviousFields(std::max(first, 1), last);
}

// Share of a column's depth beyond which a regrid's carried momentum coefficients no longer
// describe its cells.
constexpr double kCarriedDepthChange = 0.25;

void ClearStaleMomentumCoefficients(int old_cells) {
  // The momentum coefficients behind the flux interpolation belong to the old cells. When
  // every column kept its cells under their numbers they still describe the same cells and
  // stay: clearing them would disturb the fluxes at every update, and a surface updated every
  // few iterations would then keep the residuals from ever falling to convergence. A steady
  // run's regrid carries them onto the new cells with the velocities (they were copied from
  // the current arrays), and thrown away there the first face fluxes of the new grid would
  // lose their pressure-weighted part: a section's discharge jumped by up to 6 % of the
  // inflow. A transient run keeps no old level of them, so there they go.
  const bool carried = !Cxvel_old && RegridFieldsFlag.load() == 0;
  if (SameCells(old_cells)) return;
  if (!carried) {
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.0;
    return;
  }
  // A column whose depth changed by much more than a settling surface moves it (a first
  // update that lifts a shallow, fast start reach to its normal depth) has cells several times
  // larger than the ones its coefficients were formed on: the pressure-weighted part of their
  // face fluxes grows with the square of the face area, and carried there it drove the deeper
  // water until the run diverged. Those columns start again without it.
  if (!Bnocells || !Bdepth || !Bdepth_old) return;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int k0 = Bcellb[b], n = Bnocells[b];
    if (k0 < 1 || n < 1 || k0 + n - 1 > NoCells) continue;
    const double was = Bdepth_old[b], now = Bdepth[b];
    if (std::fabs(now - was) <= kCarriedDepthChange * std::max(was, now)) continue;
    for (int c = k0; c < k0 + n; ++c) CinvAp[c] = 0.0;
  }
}

namespace {

// The largest depth over the corners of the wet columns of the blocks that take part, with
// the grid point that holds it.
double LargestDepth(int* pi, int* pj) {
  double largest = 0.0;
  ForTakingPartColumns([&](int i, int j, int) {
    for (int p = i - 1; p <= i; ++p)
      for (int q = j - 1; q <= j; ++q)
        if (const double d = Z(p, q) - Zb(p, q); d > largest) largest = d, *pi = p, *pj = q;
  });
  return largest;
}

// The largest depth of the start; negative until taken.
double StartDepth = -1.0;
const RunStartReset kFreshRun([] {
  StartDepth = -1.0;
});
constexpr double kRunawayDepthFactor = 10.0;
constexpr double kRunawayLeastDepth = 0.1;
// F 36 10 and F 323 2 take their levels from the pressure as a head measured from zero, and
// the flow's pressure has no fixed zero: their levels drift without end, slowly. On a channel
// 75 m x 3 m, 0.42 m deep at the start, F 36 10 ended 0 after 20000 iterations 0.86 to 0.92 m
// deep, and F 323 2 2.74 m deep at the inflow. In a steady run, where the groups bring in
// what they take out, their bound is half as deep again as the start.
constexpr double kDriftDepthFactor = 1.5;

}  // namespace

void NoteStartDepth() {
  if (StartDepth >= 0.0 || !zval || NoBlocks < 1) return;
  int i = 0, j = 0;
  StartDepth = LargestDepth(&i, &j);
}

// A level method that measures its levels against a pressure with no fixed zero (F 36 10, 21,
// F 323 2) or whose updates grow from step to step raised the water without bound and ended 0
// with it written as the result: a 75 m channel 0.42 m deep stood 116 km deep after 20000
// iterations of F 36 21. Levels of ten times the start's largest depth are no flow's.
void StopOnRunawayLevels(const char* method) {
  if (!zval || NoBlocks < 1) return;
  NoteStartDepth();
  // In a steady run, and for F 36 10 only while no series, group or second reference column
  // sets the reference level again at every update (then its drift does not add up).
  const bool held = NoTimeiSteps > 0 || RefCellNo2 != 0 || RefGroup != 0;
  const bool drifts = !(TimeStep > 1e-8) && (F323_1 == 2 || (SurfaceMethodIs(kReferenceBackwater) && !held));
  const double factor = drifts ? kDriftDepthFactor : kRunawayDepthFactor;
  const double bound = factor * std::max(StartDepth, kRunawayLeastDepth);
  int i = 0, j = 0;
  const double depth = LargestDepth(&i, &j);
  if (!(depth > bound)) return;
  Log("Error in surface update: the water at grid point (%d, %d) is %.3f m deep, more than %.3f m (%g times the "
      "largest depth of the start, %.3f m): the levels of %s run away%s; the run stops before it builds a grid on "
      "them or writes them as a result, after %lf seconds, iteration %d\n",
      i, j, depth, bound, factor, StartDepth, method,
      drifts ? " (they follow the pressure as a head from zero, and the pressure has no fixed zero)" : "",
      stimet.load(), Iter.load());
  EndProcess(-1);
}

}  // namespace surfacework

void NoteSurfaceMethod() {
  surfacework::NoteStartDepth();
  ReferRestoredPressureToReference();
  ReferRestoredPressureToSurface();
  // F 181 1 to 3 carry the weight of the water in the vertical momentum and hold the top cells'
  // pressure by the surface condition of the pressure correction: the pressure of the surface
  // cells of a transient run (F 36 1 and 11 to 19 set it, and are refused in a steady run
  // below). In a steady run the flow does not converge on it, under a lid or a moving surface:
  // a plain channel 150 m x 8 m (slope 1/1000, 3.5 m3/s, 0.9 m deep) that converges in 113
  // iterations without it ended 5000 iterations unconverged with its sections 52 % off the
  // inflow (F 36 2: 2.4 times the inflow), and drawn river beds diverged; each ended 0.
  const bool steadyRun = WaterOnly() && !(TimeStep > 1e-8);
  // A steady run reads no "timei": its levels and discharges are the series of a transient run.
  // A level given there for a steady run held nothing, without a word.
  if (steadyRun) {
    if (std::FILE* f = std::fopen("timei", "r")) {
      std::fclose(f);
      LogOnce("steady timei",
              "Note: a steady run does not read the file \"timei\"; its levels and discharges act in a transient run "
              "(F 33) only. This run takes the discharges of its groups (F 237) and the level of its reference column "
              "(F 91, G 6) as the run sets it\n");
    }
  }
  if (steadyRun && F181Option >= 1 && F181Option <= 3 && !SurfaceMethodIs(kTopPressureCells) &&
      !SurfaceCellFlowRule()) {
    Log("Error: F 181 %d carries the weight of the water and holds the pressure of the top cells at the surface, the "
        "pressure of the surface-cell methods of a transient run (F 36 1 and 11 to 19 set it); in a steady run the "
        "flow does not converge on it (a plain channel 150 m x 8 m that converges in 113 iterations without it ended "
        "5000 iterations with its sections 52 %% off the inflow). Leave F 181 out of a steady run, or give a time "
        "step with F 33\n",
        F181Option);
    EndProcess(1);
  }
  // The driver's level methods move the levels toward the steady surface the flow's pressure
  // asks for, not by the water the columns gain or lose: a transient run of them keeps no water
  // volume, and the end-of-run balance of the water, which then stops it with -13, names no
  // method (F 36 2 on a drawn river bed with a sill lost 1.29 m3 of 960 m3 in 47 s).
  if (WaterOnly() && TimeStep > 1e-8 && SurfaceDriverMethod() && !SurfaceMethodIs(kFluxLevels) &&
      !SurfaceMethodIs(kFluxLevelsInInnerLoop))
    LogOnce("F 36 steady method transient",
            "Note: F 36 %d moves the levels toward the steady surface the flow's pressure asks for, not by the water "
            "the columns gain or lose: in a transient run it keeps no water volume, and the water balance at the end "
            "of the run stops it (exit code -13) where the water drifts beyond the balance's limit (a drawn river "
            "bed with a sill lost 1.29 m3 of 960 m3 in 47 s under F 36 2). Take F 36 5 or 16 for a transient run\n",
            SurfaceMethod());
  const bool moves = KnownSurfaceMethod();
  if (!moves) {
    LogOnce("F 36 no method", "F 36 = %d selects no water-surface method: the surface stays where the grid puts it\n", SurfaceMethod());
    return;
  }
  // The reference-cell update moves the levels at the multiples of K 1's second value only
  // (50000 when the line gives one value): an interval that no iteration of the run reaches
  // leaves the start surface as a rigid lid, and the run converges on it.
  const double every = std::fabs(static_cast<double>(K1Option2));
  if (RigidLid() && RefCellNo > 0 && K2Option2 == 1 && !(every >= 1.0 && every <= iterGlobalMax))
    LogOnce("F 36 0 interval",
            "Warning: F 36 0 moves the surface every %d iterations (second value of K 1), and this run has %d: the "
            "surface stays where it starts. Give the interval on the K 1 line, for instance K 1 %d 20\n",
            K1Option2, iterGlobalMax, iterGlobalMax);
  if (SurfaceMethodIs(kUniformShift) && NoTimeiSteps <= 0 && F439Option <= 0)
    LogOnce("F 36 3 no level",
            "F 36 3 shifts the surface to the downstream level of the time series \"timei\", and this run has none: "
            "there is nothing to shift to, the surface stays where it is\n");
  // The level-plane generators put the surface of every grid point on the top plane of G 3
  // at every regrid, so the levels a method computes never reach the grid.
  const int planes = GridAlgorithm >= 30 ? GridAlgorithm - 30 : GridAlgorithm;
  if ((planes == 0 || planes == 1) && (FreeSurface() || RefCellNo > 0))
    LogOnce("F 36 on planes",
            "Warning: F 64 %d builds every column on the level planes of G 3 with the water surface on the top "
            "plane: the levels F 36 %d computes are not taken into the grid, and the surface stays on that plane\n",
            GridAlgorithm, SurfaceMethod());
  const bool steady = WaterOnly() && !(TimeStep > 1e-8);
  if (SurfaceMethodIs(kFluxLevels) && steady)
    LogOnce("F 36 5 steady",
            "Warning: F 36 5 moves each level by the flow of one time step, and a steady run has no time step (F 33): "
            "the levels will not move. Give a time step with F 33, or take F 36 0 for a steady run\n");
  // F 36 6 ends the water-flow computation at its first level update, which in a sediment run
  // comes once a step of the sediment loop. A water-only run ended there, after the first outer
  // iteration, with exit code 0 and the levels of that update written: on a sill channel 150 m x
  // 8 m the flow's sections were 91 % short of the inflow.
  if (SurfaceMethodIs(kFluxLevelsInInnerLoop) && WaterOnly()) {
    Log("Error: F 36 6 ends the water-flow computation after its first level update (it moves the levels once a "
        "step of the sediment loop): a water-only run would stop there after one iteration, with a flow that does "
        "not carry its inflow. Take F 36 5 for a transient water-flow run or F 36 2 for "
        "a steady one; F 36 6 is for runs with sediment (F 37)\n");
    EndProcess(1);
  }
  // Methods that take the flow's pressure as a head measured from zero: the pressure has no
  // fixed zero, so on a uniform channel their levels drift and the run does not converge. A
  // steady water run of them ended 0 with the drifted levels as its result: on the option
  // sweep's drawn river beds (six beds and their mirror images) F 36 10 ended 5 to 60 cm off
  // the steady surface of F 36 2, one of them "converged" 46 to 59 cm under it, and a bed and
  // its mirror image drifted apart (one stopped at the depth bound, the other ended 0); F 323
  // 2 ended up to 32 cm above it. Without a level that holds the reference they are refused
  // there; a "timei" level, a reference group or a second reference column sets the reference
  // level of F 36 10 again at every update.
  const bool heldReference = NoTimeiSteps > 0 || RefCellNo2 != 0 || RefGroup != 0;
  if (steadyRun && ((SurfaceMethodIs(kReferenceBackwater) && !heldReference) || F323_1 == 2)) {
    if (F323_1 == 2)
      Log("Error: F 323 2 raises every level by a tenth of the pressure head of the top cells around it, measured from "
          "zero, and the flow's pressure has no fixed zero: in a steady run the surface drifts and does not converge "
          "(on drawn river beds it ended up to 32 cm above the steady surface of F 36 2, exit 0). Take F 36 2 or F 36 "
          "30 without F 323 2 for a steady run\n");
    else
      Log("Error: F 36 10 takes its reference level from the pressure head of the reference column's bottom cell at "
          "every update, and the flow's pressure has no fixed zero: in a steady run without a \"timei\" level, a "
          "reference group (G 6 third value) or a second reference column (G 6 second value) the surface drifts (on "
          "drawn river beds it ended 5 to 60 cm off the steady surface of F 36 2, exit 0). Take F 36 2 or F 36 30 for a "
          "steady run, or give a level that holds the reference\n");
    RecordCheck("F 36, F 323, F 33", {FreeSurfaceOption, F323_1, TimeStep})
        .Rule(false, "F 36 10 without a held reference level, and F 323 2, only in a transient run")
        .Refuse(1);
  }
  if (SurfaceMethodIs(kReferenceBackwater))
    LogOnce("F 36 10 drifts",
            "Warning: F 36 10 moves the reference level by the pressure head of the reference column's bottom cell at "
            "every update; the flow's pressure has no fixed zero, so the surface drifts and a steady run does not "
            "converge (a channel 75 m x 3 m, 0.42 m deep, rose 0.44 to 0.50 m in 20000 iterations): without a \"timei\" "
            "level or a reference group a steady run stops once the water is half as deep again as the deepest of the "
            "start. Take F 36 0 or F 36 30 for a steady run\n");
  // F 36 21 solves for the column levels themselves, and only the columns of the reference
  // group are held: without one nothing ties the levels, and a 75 m channel 0.42 m deep rose
  // 116 km in 20000 iterations and ended 0 with them written as its result.
  if (SurfaceMethodIs(kFourNeighbourLevels) && F323_1 != 1 && F323_1 != 2 && RefGroup <= 0) {
    Log("Error: F 36 = 21 solves the column levels from the pressures and holds no level but those of a reference "
        "group (G 6 or G 62 third value), and this run gives none: its levels would rise without bound. Give the "
        "reference group on the G 6 line, or take F 36 0, 4 or 30 for a steady run\n");
    RecordCheck("F 36, F 323, G 6", {FreeSurfaceOption, F323_1, RefGroup})
        .Rule(false, "F 36 21 only with F 323 1 or 2 or a reference group (G 6 3rd value above 0)")
        .Refuse(1);
  }
  if (F323_1 == 2)
    LogOnce("F 323 2 drifts",
            "Warning: F 323 2 raises every level by a tenth of the pressure head of the top cells around it, measured "
            "from zero and not from the reference cell; the flow's pressure has no fixed zero, so the surface drifts "
            "and a steady run does not converge (a channel 75 m x 3 m, 0.42 m deep, rose 2.3 m at its inflow in 20000 "
            "iterations): a steady run stops once the water is half as deep again as the deepest of the start. Take "
            "F 36 0 or F 36 30 without F 323 2 for a steady run\n");
  // The conveyance equation's lateral coefficients rest on the floor of the lateral face
  // velocity and are some million times those along the channel: point sweeps alone settle
  // every column on its neighbours across and move nothing along, so the levels stay where
  // they start and the run converges on them.
  if (SurfaceMethodIs(kConveyanceLevels) && F323_1 == 1 && F343Option != 1 && F343Option != 2)
    LogOnce("F 36 9 point sweeps",
            "Warning: F 36 9 with F 323 1 solves the conveyance equation for the levels by point sweeps alone "
            "(F 343 = %d); they barely move the levels along the channel, so the surface stays near its start and a "
            "steady run can converge on it (a uniform channel ended 24 %% from its normal depth). Give F 343 2, the "
            "line solver along the block, or F 343 1\n",
            F343Option);
  if (SurfaceMethodIs(kTopPressureCells) && steady) {
    Log("Error: F 36 = 1, the surface-cell method, moves the levels at every iteration of a transient run; in a "
        "steady run the grid is rebuilt at every iteration and the sections do not carry the inflow. Give a time "
        "step with F 33, or take F 36 0 for a steady run\n");
    RecordCheck("F 36, F 33", {FreeSurfaceOption, TimeStep})
        .Rule(false, "F 36 1 only with a time step (F 33 1st value above 1e-08)")
        .Refuse(1);
  }
  // The pressure rule reads the levels from the pressure at the surface, which the surface
  // condition of the pressure correction holds as the start gave it: from a start at rest the
  // levels do not follow the flow (a channel started 0.5 m too high stayed so for 600 s).
  if (SurfaceMethodIs(kTopPressureCells) && !steady && surfacework::SurfacePressureHeld())
    LogOnce("F 36 1 held",
            "Warning: F 36 1 moves the levels by the pressure at the surface, and the surface condition of the "
            "pressure correction (F 181 1, which F 36 1 sets) keeps that pressure as the start gives it: the levels "
            "do not follow the flow (a start 0.5 m too high stays so). Take F 36 16 or F 36 5 to move them by "
            "continuity\n");
  // The column changes take the flux through every water-surface face from its top cell's
  // velocity, so the pressure correction no longer holds the top cells' continuity: water
  // leaves and enters through the surface. In a steady run the surface cannot follow it (its
  // change is the time step, 1e-20 s, times the flow): on the 304 m example channel the flux
  // through the surface was 17.8 m3/s at iteration 10 (more than the 15.6 m3/s of the
  // channel) and 944 m3/s at iteration 50, and the run diverged at 60. In a transient run the
  // column collects the flux from below into its top cell, not what crossed the surface, so
  // the levels do not follow the water that left: 2.1 m3/s crossed the surface in the first
  // second while the columns collected -1.2 m3, and every run diverged within 11 to 92 steps.
  if (SurfaceMethodIs(kColumnChangeLevels)) {
    Log("Error: F 36 = 50, the levels from column changes, is refused: it takes the flux through the water surface "
        "from the top cells' velocity, so the pressure correction no longer holds the top cells' continuity and "
        "water crosses the surface, while the levels move by the flux into the top cells from below (in a steady run "
        "by nothing): the flow cannot converge and diverges within some 100 iterations. Take F 36 0 or F 36 2 for a "
        "steady run, F 36 5 or F 36 16 for a transient one\n");
    RecordCheck("F 36", {FreeSurfaceOption}).Rule(false, "F 36 50 is refused").Refuse(1);
  }
  if (SurfaceCellFlowRule() && steady) {
    Log("Error: F 36 = %d moves each level by the flow of one time step, and a steady run has no time step (F 33): "
        "the levels would not move while the grid is rebuilt at every iteration. Give a time step with F 33, or take "
        "F 36 0 for a steady run\n",
        SurfaceMethod());
    RecordCheck("F 36, F 33", {FreeSurfaceOption, TimeStep})
        .Rule(false, "F 36 " + std::to_string(SurfaceMethod()) + " only with a time step (F 33 1st value above 1e-08)")
        .Refuse(1);
  }
  surfacework::RefuseStepBeyondWaveLimit();
}
