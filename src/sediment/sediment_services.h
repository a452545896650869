// Routines of the bed model and of the bed change that the sediment solvers and the
// morphology time loop call for options whose routines are not part of this build yet.
// Each is declared weak: a call made while it is missing logs "<name> is not available in
// this build" and ends the run with exit code 1 instead of pretending to have done the work.
#pragma once

#include "model/log.h"
#include "model/process.h"


// Calls fn with its arguments and returns its result, or ends the run with exit code 1 when
// it is not built.
template <class R, class... P, class... A>
R CallSedimentService(R (*fn)(P...), const char* name, A... args) {
  if (fn == nullptr) {
    Log("%s is not available in this build\n", name);
    EndProcess(1);
  }
  return fn(args...);
}
#define SEDIMENT_SERVICE(fn, ...) CallSedimentService(fn, #fn __VA_OPT__(, ) __VA_ARGS__)
