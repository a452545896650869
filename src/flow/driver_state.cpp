/*
 * Holds the flow drivers' shared counters, residuals and clock stamps as plain globals, and
 * registers a function that sets each back to its starting value.
 */
#include "flow/driver_state.h"

#include <omp.h>

#include "model/run_start.h"
#include "model/runstate.h"

int QuietIteration = 0;
double ResMax = 0.0;
double ResMaxPrevious = 0.0;
int FlushCount = 0;
int TotalFlushings = 0;
int RecomputeFluxes = 0;
double ContinuityDefect = 0.0;
double DefectMax = 0.0;
int DefectMaxCell = 0;
double Timings[kTimingCount] = {};
int StatStepCount = 0;
int StatInnerSum = 0;
double StatResMaxSum = 0.0;
int LastInnerCount = 0;
int SkippedSurfaceUpdates = 0;
int TrekantDefectCount[20] = {};
int SurfaceStatCount = 0;
int FlowStopReason = kFlowStopNone;

namespace {
// A new global needs a line here too, or its value carries over when this function runs.
const RunStartReset kFreshRun([] {
  QuietIteration = 0;
  ResMax = ResMaxPrevious = 0.0;
  FlushCount = TotalFlushings = 0;
  RecomputeFluxes = 0;
  ContinuityDefect = DefectMax = 0.0;
  DefectMaxCell = 0;
  for (double& t : Timings) t = 0.0;
  StatStepCount = StatInnerSum = 0;
  StatResMaxSum = 0.0;
  LastInnerCount = 0;
  SkippedSurfaceUpdates = 0;
  for (int& n : TrekantDefectCount) n = 0;
  SurfaceStatCount = 0;
  FlowStopReason = kFlowStopNone;
});
}  // namespace

void StampTiming(int k) {
  // With kTimingCount 33, indices 0 to 32 are stored; 33 is ignored.
  if (k < 0 || k >= kTimingCount) return;
  // omp_get_wtime counts seconds from an arbitrary origin, so only differences between stamps mean
  // anything.
  if (FlowSlideFlag.load() == 0) Timings[k] = omp_get_wtime();
}
