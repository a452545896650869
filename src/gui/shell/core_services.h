// Routines of the numerical subsystems that the main window's commands call and that this
// build may not contain yet. Each is declared weak: the command asks Available() first and,
// when the routine is missing, says so in the status line instead of doing anything. The
// program links every subsystem library whole, so a routine that exists is always found.
// Once a routine is built, its command calls it through its own header and its line here
// goes.
#pragma once

#include "morphology/morphology_tsc.h"
#include "output/openfoam.h"
#include "output/velocity_filter.h"


template <class R, class... A>
bool Available(R (*fn)(A...)) {
  return fn != nullptr;
}
