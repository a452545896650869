// Which workers compute now, as the main window's commands must know before they touch the
// model: the start-up worker (task letters), a water-flow worker or a sediment worker.
#pragma once

// A worker is alive: the start-up worker has not returned, or ComputingFlag is set.
bool WorkerAlive();
// The live worker waits at a pause checkpoint and touches no model array until released.
bool WorkerHeld();
// A worker is alive and not held.
bool WorkerComputing();

// The status text of a command refused because a computation runs.
inline constexpr const char* kNotWhileComputing = "Not while a computation runs ";
// The status of a water-flow computation just started from the Commands menu, until its worker
// writes its own first line; and of one whose worker could not be started.
inline constexpr const char* kFlowStarted = " Water flow computation started ";
inline constexpr const char* kFlowNotStarted = " Could not start the water flow computation ";

// How the last water-flow computation ended, as the status line tells it: "Solution
// converged", "Solution diverged", "Solution not converged after N iterations" (N the outer
// iterations run), or the end of a transient run after its time steps.
#include <string>
std::string FlowEndText();
