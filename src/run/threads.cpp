#include "run/threads.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "control/parallel_settings.h"

bool BeginThread(ThreadEntry fn, unsigned /*stack_size*/, void* arg) {
  try {
    std::thread worker([fn, arg] {
      ApplyParallelSettings();
      fn(arg);
    });
    worker.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void LimitBarrierSpinning(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT")) return;
  // About ten to fifty microseconds of spinning: long enough for the short waits of an
  // idle machine, short enough not to matter when the cores are shared.
  if (setenv("GOMP_SPINCOUNT", "20000", 1) != 0) return;
  execv("/proc/self/exe", argv);
}
