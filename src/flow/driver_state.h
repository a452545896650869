// Run state of the water-flow drivers shared by the outer loop, the inner iteration, the
// residual monitor, flushing and the diagnostics report.
#pragma once

// 1: the residual line of the current outer step is not logged.
extern int QuietIteration;
// Largest equation residual of the current and of the previous monitor call.
extern double ResMax;
extern double ResMaxPrevious;
// Flushes in the current driver call, and since "control" was read.
extern int FlushCount;
extern int TotalFlushings;
// 1 once the first velocity component was solved: every momentum step then starts by
// recomputing the surface fluxes from the current velocities.
extern int RecomputeFluxes;
// Continuity diagnostics of the last pressure step: sum of the pressure-correction source,
// its largest absolute value and the cell that holds it.
extern double ContinuityDefect;
extern double DefectMax;
extern int DefectMaxCell;
// Wall-clock stamps at fixed points of the driver (printed with F 1 letter P).
constexpr int kTimingCount = 33;
extern double Timings[kTimingCount];
// Running sums of the F 1 D average line.
extern int StatStepCount;
extern int StatInnerSum;
extern double StatResMaxSum;
// Inner-iteration counter at the end of the last outer step.
extern int LastInnerCount;
// Outer steps whose free-surface update was skipped because the residual was too large.
extern int SkippedSurfaceUpdates;
// Defects counted per triangular-cell type (F 235 diagnostics).
extern int TrekantDefectCount[20];
// F 171 = 1: the relaxed 1/a coefficients of U (allocated by the driver when needed).

// Stamps Timings[k] with the wall clock (only while no slide flow is solved, as the driver
// does for every element but 0).
void StampTiming(int k);
// Outer steps counted into the F 143 column statistics.
extern int SurfaceStatCount;
// Why the last driver call stopped through the residual monitor.
enum FlowStop { kFlowStopNone = 0, kFlowStopConverged, kFlowStopDiverged, kFlowStopContinuity, kFlowStopDebug };
extern int FlowStopReason;
