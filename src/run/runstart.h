// Program start and the worker threads of the computations.
#pragma once
#include <atomic>

// Puts the run state into its start condition, makes sure "control" exists and starts
// the start-up worker that runs the task letters. Returns 1.
int StartRunThread();
void InitialThread(void* arg);
int InitialThreadReturn();
// Starts a water-flow worker when no computation runs.
void StartFlowThread();
// Sediment computation outside the task list.
void RunSedimentComputation();
void NoOp();

// Set by the start-up worker when the run driver has returned, with its result
// (0 normal end, non-zero when the run stopped early on an error).
extern std::atomic<int> InitialFinished;
extern std::atomic<int> InitialResult;
