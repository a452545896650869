// Operations of subsystems that the water-flow driver calls for options the default case
// does not use (free surface, slides, water quality). Each is declared weak: a call made
// while its subsystem is not part of the build logs "<name> is not available in this
// build" and ends the run with exit code 1 instead of pretending to have done the work.
#pragma once

#include "model/log.h"
#include "model/process.h"

// Calls fn with its arguments, or ends the run with exit code 1 when it is not built.
template <class... P, class... A>
void CallFlowService(void (*fn)(P...), const char* name, A... args) {
  if (fn == nullptr) {
    Log("%s is not available in this build\n", name);
    EndProcess(1);
  }
  fn(args...);
}
#define FLOW_SERVICE(fn, ...) CallFlowService(fn, #fn __VA_OPT__(, ) __VA_ARGS__)
