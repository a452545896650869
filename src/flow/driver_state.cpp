#include "flow/driver_state.h"

#include <omp.h>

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

void StampTiming(int k) {
  if (k < 0 || k >= kTimingCount) return;
  if (FlowSlideFlag.load() == 0) Timings[k] = omp_get_wtime();
}
