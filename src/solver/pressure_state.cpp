/*
 * Holds the shared values of the pressure step, puts them back to their starting values for a
 * fresh run, and finds column ends by following the vertical links.
 */
#include "solver/pressure_state.h"

#include "control/params.h"
#include "model/arrays.h"
#include "model/run_start.h"

double VelocityRelaxation = 0.001;
double PressureRelaxation = 0.001;
double* Cf_older = nullptr;
int FirstBedCell = 1;
int LastBedCell = 0;
double DownstreamLevel = 0.0;

namespace {
const RunStartReset kFreshRun([] {
  VelocityRelaxation = PressureRelaxation = 0.001;
  Cf_older = nullptr;
  FirstBedCell = 1;
  LastBedCell = 0;
  DownstreamLevel = 0.0;
});
}  // namespace

int ColumnBottomCell(int c) {
  // The step limit ends the walk even if the links form a loop.
  for (int steps = 0; c > 0 && Ccellb[c] > 0 && steps <= znumber + 2; ++steps) c = Ccellb[c];
  return c;
}

int ColumnTopCell(int c) {
  for (int steps = 0; c > 0 && Ccellt[c] > 0 && steps <= znumber + 2; ++steps) c = Ccellt[c];
  return c;
}
