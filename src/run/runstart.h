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
// Starts a sediment worker (ComputingFlag 2) when no computation runs; false when one runs
// or the thread could not be started.
bool StartSedimentThread();
// Body of the sediment worker: the caller has taken ComputingFlag (= 2); it is cleared on
// every way out that returns.
void RunSedimentComputation();
void NoOp();

// Set by the start-up worker when the run driver has returned, with its result
// (0 normal end, non-zero when the run stopped early on an error).
extern std::atomic<int> InitialFinished;
extern std::atomic<int> InitialResult;
