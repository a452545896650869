// The water-flow worker of the window command and the driver choice it shares with task W.
#pragma once

// Body of the water-flow worker. The caller has taken ComputingFlag (= 1) with a
// compare-exchange; this entry clears it on every way out that returns.
void ComputeWaterFlowThread();

// Runs the water-flow driver that F 170, F 68 and F 152 (and, for task W, F 328) choose.
// An F 68 value that no driver belongs to (2, 4 and above) computes nothing, says so in
// "boogie" and returns 1 (task W then goes on with its next letter); otherwise 0 after the
// driver.
int RunChosenWaterFlowDriver(bool consider_f328);

// Exit code of a water-flow run that the monitor stopped: -1 after a divergence, 1 after
// a continuity error (the discharges of the case do not balance), otherwise 0.
int WaterFlowExitCode();
