// Services of other subsystems that the free-surface routines call but that are not part of
// this build yet: the rebuild of the slide block. Each is declared weak: a case that needs one
// ends with "<name> is not available in this build" and exit code 1 instead of moving the
// surface by some other rule.
#pragma once

#include "model/log.h"
#include "model/process.h"
#include "solver/surface_equation.h"  // SurfaceBackwater (F 36 10)


// Ends the run with exit code 1 when fn is not built.
template <class F>
void RequireSurfaceService(F* fn, const char* name) {
  if (fn == nullptr) {
    Log("%s is not available in this build\n", name);
    EndProcess(1);
  }
}
