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
  // Waiting threads sleep at once. On a shared machine (load 20 on 8 cores) the 100 000-cell
  // channel then runs faster on 2, 4 and 8 threads than serially, where the runtime's default
  // spinning made 8 threads thirteen times slower than one; a short spin of 2 000 or 20 000
  // passes still lost against the serial run. On an idle machine the wake-up costs a few
  // microseconds per barrier, little against sweeps of thousands of cells.
  if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
  execv("/proc/self/exe", argv);
}
