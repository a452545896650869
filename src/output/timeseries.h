// The time series "timeo": one line per call with the items of the current request of the
// "timei" O records (values of single cells, levels, discharge-group concentrations,
// continuity sums, forces on the bed and the water body, cross-section widths and the
// largest constituent mean).
#pragma once

// Run totals of the items o (one per kind 0..3, in newton) and r (mean water depth and the
// number of samples); the sediment time loop prints them time-averaged at its end.
extern double ShearForceSums[4];
extern double DepthSum;
extern int DepthSumCount;

// Appends one line to "timeo" for the request chosen by the simulated time: the first
// request whose time is below stimet, else the last one. Ends the process with -3 when
// "timeo" cannot be opened.
void WriteTimeSeries();

// The end-of-run line "Time-averaged depth: ... Newton" to "boogie", when samples were
// collected (the sums divided by DepthSumCount).
void LogTimeSeriesAverages();
