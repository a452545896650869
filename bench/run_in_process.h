// The benchmark helpers' start: the task letters of "control" in the current directory run as
// korvu-batch runs them, in this process, so that the helper can look at the model afterwards.
#pragma once

#include <chrono>
#include <thread>

#include "model/runstate.h"
#include "run/runstart.h"
#include "run/threads.h"

// Runs the tasks to their end and returns the run's exit code.
inline int RunTasksInProcess(char** argv) {
  LimitBarrierSpinning(argv);
  StartRunThread();
  while (!InitialFinished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  while (ComputingFlag.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return InitialResult.load();
}
