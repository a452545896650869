// The alternative water-flow driver: the outer loop of time steps or iterations and inner
// SIMPLE iterations built from the reusable steps (velocity, pressure correction, k and
// epsilon), stopped by the residual monitor of the default driver.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "control/timei.h"
#include "flow/alternative_drivers.h"
#include "flow/column_statistics.h"
#include "flow/driver_internal.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/init_flow.h"
#include "flow/monitor.h"
#include "output/output.h"
#include "flow/simple_steps.h"
#include "flow/turbulence_sources.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "model/arrays.h"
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
#include "model/surface_options.h"
#include "model/turbulence_options.h"
#include "solver/active_range.h"
#include "solver/equation_checks.h"
#include "solver/pressure_limits.h"
#include "solver/fluxes.h"
#include "solver/pressure_state.h"
#include "surface/surface.h"

namespace {

using flowdriver::FaceSmoothingRelaxation;
using flowdriver::Multiple;
using flowdriver::Transient;

// Sums of the F 1 D average line of this driver.
double NewStatResMaxSum = 0.0;
// Together with NewStatResMaxSum these feed the averages logged in AfterInnerLoop. They grow by
// one outer step at a time and must be cleared together, or the averages mix runs.
int NewStatInnerSum = 0;
int NewStatStepCount = 0;

namespace {
const RunStartReset kFreshRun([] {
  NewStatResMaxSum = 0.0;
  NewStatInnerSum = NewStatStepCount = 0;
});
}  // namespace

// The pressure and velocity factors of K 3, clamped as the flow initialisation clamps them
// (never 0: the finishing divides by them).
void ResetRelaxation() {
  // The k and epsilon factors are saved around SetRelaxationFactors and put back, so whatever it
  // does to them is undone and only its other settings last.
  const double k = KinenRelaxation, e = EpsilonRelaxation;
  SetRelaxationFactors();
  KinenRelaxation = k;
  EpsilonRelaxation = e;
}

// Sets QuietIteration, where 0 means the iteration is logged. Iteration 7 is logged, 40 is logged
// as a multiple of 10 below 100, while 45 and 140 are logged only if PrintInterval divides them,
// unless they are the last iteration or the debug letter is D or E.
void DecideQuiet() {
  const int it = Iter.load();
  const bool logged =
      DebugLetter == 'D' || DebugLetter == 'E' || it <= 9 || it == iterGlobalMax || (it <= 99 && Multiple(it, 10));
  QuietIteration = logged ? 0 : (Multiple(it, PrintInterval) ? 0 : 1);
}

// kLeaveInner ends only the inner loop, and the outer step is still completed by AfterInnerLoop;
// kReturn leaves WaterSolveNew at once.
enum Step { kGoOn, kReturn, kLeaveInner };

Step InnerIteration(int n) {
  char text[kRoutineTextSize];
  std::snprintf(text, sizeof text, " MB-Flow new %d     ", n);
  SetRoutineText(text);
  StampTiming(1);
  if (RegridPending.load() == 1) RefreshAfterRegrid();
  SlideFailureRatio(n, false);
  if (DebugLetter == 'A') CheckUnstructuredGrid();
  StampTiming(2);
  SolveVelocityStep(n);
  Timings[9] = omp_get_wtime();
  // Cf and Cf_old are shared pointers to the current equation's arrays. They go back to the entry
  // arrays before the pressure correction, and again after the turbulence equations, so no later
  // step works on arrays an earlier one selected.
  Cf = flowdriver::EntryCf;
  Cf_old = flowdriver::EntryCfOld;
  PressureCorrectionStep(n);
  StampTiming(17);
  if (AlgebraicEpsilonModel()) {
    // Equation 5 is k and 6 is epsilon. With the algebraic model epsilon is derived from k, so k
    // has to be solved first.
    SolveTurbulenceEquation(5);
    SetEpsilonFromK();
  } else if (!NoTurbulenceEquations()) {
    SolveTurbulenceEquation(5);
    SolveTurbulenceEquation(6);
  }
  StampTiming(25);
  int eq = 0;
  const double resmax = LargestResidual(&eq);
  Cf = flowdriver::EntryCf;
  Cf_old = flowdriver::EntryCfOld;
  TrekantDiagnostics(n);
  if (CheckWaterResiduals(n) == 1) return kReturn;
  // With a rigid lid the surface can move inside the inner loop, but only once the largest
  // residual is below RefResidual.
  if (Multiple(Iter.load(), K1Option2) && RefCellNo > 0 && RefResidual > resmax && RigidLid() &&
      K2Option2 == 1)
    surface();
  // Only transient steps stop early on F54_1. Steady runs, and runs with MPIBlocks set, use all
  // NoInnerIter iterations unless the residual check returns.
  if (Transient() && F54_1 > resmax && MPIBlocks == 0) return kLeaveInner;
  return kGoOn;
}

void AfterInnerLoop(int n) {
  const int it = Iter.load();
  // The test uses it + 1, so P10Option = 50 writes after iterations 49 and 99. Past P15Option
  // every iteration writes, and the else keeps it to one write per iteration.
  if (P10Option != 0 && Multiple(it + 1, P10Option)) WriteOutputFiles();
  else if (P15Option != 0 && it > P15Option) WriteOutputFiles();
  NewStatResMaxSum += ResMax;
  NewStatInnerSum += n;
  NewStatStepCount += 1;
  LastInnerCount = n;
  if (QuietIteration == 0 && DebugLetter == 'D')
    Log("Average max residual: %lf, Average number of inner iterations: %lf\n",
        NewStatResMaxSum / (NewStatStepCount + 1e-20), NewStatInnerSum / (NewStatStepCount + 1e-20));
  if (F143Option > 0) AccumulateColumnStatistics();
  if (SurfaceAfterInnerLoop() && K2Option2 == 1 && it != 0 &&
      Multiple(it, SurfaceInterval)) {
    // A negative SurfaceUpdateResidual switches the test to the pressure-correction residual,
    // MaxResidual[4], below 0.001. With MPIBlocks the update is made whatever the residual;
    // otherwise a due update that fails the test is counted as skipped.
    if (SurfaceUpdateResidual > ResMax || (SurfaceUpdateResidual < 0.0 && MaxResidual[4] < 0.001) || MPIBlocks > 0)
      surface();
    else {
      SkippedSurfaceUpdates += 1;
      NoteWaitingSurfaceUpdate(ResMax);
    }
  } else if (SurfaceCellMethod() && K2Option2 == 1 && it != 0 && SlideOption <= 1) {
    surface_tfs(0, 1);
  } else if (SurfaceMethodIs(kColumnChangeLevels) && Multiple(it, SurfaceInterval)) {
    SurfaceFromColumnChanges();
  }
}

// The alternative driver's start of a run (flow/driver_shared.h).
void ClearStepStatistics() {
  NewStatInnerSum = 0;
  NewStatStepCount = 0;
  NewStatResMaxSum = 0.0;
}
// Settings that StartFlowRun takes for this driver. Only full_checks and active_range have the
// same values as in the default driver's record; the statistics callback clears this driver's own
// sums.
const FlowRunStart kAlternativeStart{.full_checks = true,
                                     .bed_cells = FlowRunStart::BedCells::kAlways,
                                     .active_range = true,
                                     .clear_statistics = ClearStepStatistics,
                                     .level_bed_cells = false,
                                     .reference_from_group = false,
                                     .slide_reset_time = 1e-8,
                                     .total_concentration = false,
                                     .note_surface_method = true};

}  // namespace

// Runs the start, then the outer steps, each with its inner iterations and after-step work, and
// finally puts options back to their values as read.
void WaterSolveNew() {
  StartFlowRun(kAlternativeStart);
  const int outer = OuterStepCount();
  const bool transient = Transient();
  const FaceSmoothingRelaxation smoothing(transient);
  StartOuterSteps(transient);
  if (WaterOnly()) Timings[0] = omp_get_wtime();

  // A large starting value, so that the flow counts as unconverged until a residual has been
  // computed.
  ResMax = 10000.0;
  for (int s = 1; s <= outer; ++s) {
    // Iter follows the loop only in a water-only run without grid levels; otherwise this loop
    // leaves it as it stands.
    if (WaterOnly() && NoGridLevels == 0) Iter = s;
    ResetRelaxation();
    if (WaterOnly()) DecideQuiet();
    if (transient) BeginTimeStep(true);
    int n = 1;
    for (; n <= NoInnerIter; ++n) {
      const Step r = InnerIteration(n);
      if (r == kReturn) return;
      if (r == kLeaveInner) break;
    }
    // A loop that runs out leaves n one too high: with NoInnerIter = 10 it ends at 11 and is cut
    // to 10, while a break at 4 stays 4. The average thus counts iterations really made.
    AfterInnerLoop(std::min(n, NoInnerIter));
    TimeSeriesLineWhenDue();
  }
  if (NoGridLevels == 0) FinishFlowRun(Iter.load(), ResMax);
  if (MPIBlocks > 0 && F316Option == 8) LimitPressureToReference();
  // Water-only runs with MPIBlocks end here, after writing output and before the options below are
  // restored.
  if (MPIBlocks > 0 && WaterOnly()) {
    WriteOutputFiles();
    return;
  }
  ResetRelaxation();
  F113Option = F113OptionRead;
  if (F219_1 > 0) {
    RestoreMultigridLevelsAsRead();
    // F159Option5 is restored only along with F159Option2, so the two stay a matching pair.
    if (F159Option2 != F159Option2Read) {
      F159Option2 = F159Option2Read;
      F159Option5 = F159Option5Read;
    }
  }
}
