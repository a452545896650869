// korvu-batch: runs the task letters of "control" in the current directory without windows
// and exits with the run's exit code.
#include <chrono>
#include <thread>

#include "run/runstart.h"
#include "run/threads.h"
#include "model/process.h"
#include "model/runstate.h"

int main(int /*argc*/, char** argv) {
  LimitBarrierSpinning(argv);
  StartRunThread();
  while (!InitialFinished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A computation the run started on a worker of its own finishes before the program does.
  while (ComputingFlag.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EndProcess(InitialResult.load());
}
