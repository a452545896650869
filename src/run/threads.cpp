#include "run/threads.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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

BarrierWaitKind BarrierWait(int cores, double load, int runnable) {
  if (cores < 1) cores = 1;
  if (!(load >= 0.0) || runnable < 0) return BarrierWaitKind::kPassive;
  if (4 * runnable <= cores && 2.0 * load < cores) return BarrierWaitKind::kShortSpin;
  return BarrierWaitKind::kPassive;
}

namespace {

// The one-minute load average and the tasks ready to run (less this program) of
// /proc/loadavg; false when it cannot be read.
bool MachineLoad(double* load, int* runnable) {
  FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return false;
  double l1 = 0.0, l5 = 0.0, l15 = 0.0;
  int running = 0, total = 0;
  const bool ok = std::fscanf(f, "%lf %lf %lf %d/%d", &l1, &l5, &l15, &running, &total) == 5;
  std::fclose(f);
  if (!ok) return false;
  *load = l1;
  *runnable = running > 0 ? running - 1 : 0;
  return true;
}

}  // namespace

void LimitBarrierSpinning(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT")) return;
  // Measured on the 8-core machine: with waiting threads asleep at once, a shared machine
  // (load 20) runs the 100 000-cell channel faster on 2, 4 and 8 threads than serially,
  // where the runtime's default spinning made 8 threads thirteen times slower than one. On
  // the idle machine the wake-ups cost about 7 ms per outer iteration, and the short spin
  // takes a 100 000-cell iteration on 8 threads from 27 to 17 ms (6 400 cells: 8.3 to
  // 1.4 ms); on a busy one the same spin made the small channel four times slower.
  double load = 0.0;
  int runnable = 0;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const bool spin = MachineLoad(&load, &runnable) && BarrierWait(cores, load, runnable) == BarrierWaitKind::kShortSpin;
  const int set = spin ? setenv("GOMP_SPINCOUNT", std::to_string(kShortSpin).c_str(), 1)
                       : setenv("OMP_WAIT_POLICY", "passive", 1);
  if (set != 0) return;
  execv("/proc/self/exe", argv);
}
