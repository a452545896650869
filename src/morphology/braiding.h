// Braiding statistics of block 1 (F 368): per cross-section the number of separate channels by
// six criteria (bed shear above each of three thresholds with the hysteresis of the lower
// threshold, above the lower threshold, wet columns, positive depth), the sinuosity of the
// deepest line (thalweg), one row of "braided" per call and, with F 378, the thalweg points in
// "thalweg". A river with (nearly) no channel left halts the computation for good.
#pragma once

// State kept between calls for the whole process.
struct BraidingMemory {
  double previous_active1 = 0.0;    // BIactive1 of the call before (drop warning)
  double window[3] = {0.0, 0.0, 0.0};  // sums of BIactive1 over 0..252000 s, ..504000 s, later
};
extern BraidingMemory Braiding;

// Time windows of the averages, s, and the calls in one window at one call every 100 steps of
// TimeStep: 252000 / (100 TimeStep).
constexpr double kBraidingWindow = 252000.0;
constexpr double kBraidingCallsPerWindowStep = 2520.0;

// Called by the morphology loop every 100 steps when F 368 was read. Appends to "braided" (and
// "thalweg"), which the run set-up created. When Iter > 10 and BItotal < 0.1 the computation
// halts with PauseFlag 111: a worker of the window program parks, a batch run ends with -1.
void BraidingStatistics();
