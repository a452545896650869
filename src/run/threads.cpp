#include "run/threads.h"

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
