// Water-level algorithms that the free-surface driver hands work to but that are not part of
// this build yet: the driver's level equations of F 36 4, 7, 8, 9 and 21, the
// one-dimensional backwater levels (F 36 30, F 343 30, F 477), the relaxed update of F 323 2
// and the levels that keep the grid whole (F 371). Each is declared weak: a case that
// chooses one of them ends with "<name> is not available in this build" and exit code 1
// instead of moving the surface by some other rule.
#pragma once

#include "model/log.h"
#include "model/process.h"
#include "solver/surface_equation.h"  // SurfaceBackwater (F 36 10)

// F 36 4 and 21: the four-neighbour level equation, solved and applied to the grid points.
void FourNeighbourLevelEquation(int option, int refcell, double threshold) __attribute__((weak));
// F 36 7, 8 and 9: the eight-neighbour level equation, solved and applied.
void EightNeighbourLevelEquation(int option, int refcell) __attribute__((weak));
// One-dimensional standard-step levels along block 1.
void BackwaterSurface() __attribute__((weak));
// Three times the mean absolute pressure residual (threshold of the F 36 4 equation).
double PressureResidualLimit() __attribute__((weak));
// F 323 2: the whole surface update, regrid included.
void surface3() __attribute__((weak));
// F 371: lowest water levels that keep the wet area in one piece.
void NoGridSplit() __attribute__((weak));

// Ends the run with exit code 1 when fn is not built.
template <class F>
void RequireSurfaceService(F* fn, const char* name) {
  if (fn == nullptr) {
    Log("%s is not available in this build\n", name);
    EndProcess(1);
  }
}
