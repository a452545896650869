/*
 * Starts detached worker threads that set their own OpenMP team size before running the entry
 * function.
 */
#include "control/threads.h"

#include <omp.h>

#include <system_error>
#include <thread>

#include "control/params.h"

void ApplyParallelSettings() {
  omp_set_dynamic(0);
  omp_set_num_threads(NoThreads > 0 ? NoThreads : 1);
}

bool BeginThread(ThreadEntry fn, unsigned /*stack_size*/, void* arg) {
  try {
    std::thread worker([fn, arg] {
      // OpenMP keeps these settings per thread, so the starter's would not reach this one.
      ApplyParallelSettings();
      fn(arg);
    });
    worker.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
