// Operations of other subsystems that the grid reader, the level files and the field
// transfer call. Each is declared weak: until its subsystem is part of the build, a call
// logs "<name> is not available in this build" and ends the run with exit code 1 instead
// of pretending to have done the work.
#pragma once

#include "model/log.h"
#include "model/process.h"

void ReadBedAngles() __attribute__((weak));
void SurfaceFromParentBlock() __attribute__((weak));

template <class R>
void CallService(R (*fn)(), const char* name) {
  if (fn == nullptr) {
    Log("%s is not available in this build\n", name);
    EndProcess(1);
  }
  fn();
}
