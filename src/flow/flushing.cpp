/*
 * Restarts the flow fields and then applies one remedy picked by the flush number, changing shared
 * solver options in place. Flushes 2 and 3 also rebuild the grid geometry under altered F159
 * options, while other numbers switch F113Option, drop the multigrid levels or halve the
 * relaxation. Halvings add up over repeated flushes, because nothing here restores the factors.
 */
#include "flow/flushing.h"

#include <algorithm>

#include "control/params.h"
#include "flow/flow_state.h"
#include "grid/bedmake.h"
#include "gridgen/gridgen.h"
#include "grid/metric.h"
#include "model/cells.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "solver/active_range.h"

namespace {

double Clip(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }
// The old copy of a field, or the field itself in a steady run that keeps no old copies.
double Old(const double* old, const double* field, int c) { return old ? old[c] : field[c]; }

// Velocities are clipped so that an old field already too large cannot restart the run as it
// stands: 3.0 becomes 1.0, or 0.1 for the vertical component.
void RestartField() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (!MergedMultigridLevels()) {
      Cxvel[c] = Clip(Old(Cxvel_old, Cxvel, c), -1.0, 1.0);
      Cyvel[c] = Clip(Old(Cyvel_old, Cyvel, c), -1.0, 1.0);
      Czvel[c] = Clip(Old(Czvel_old, Czvel, c), -0.1, 0.1);
      Ckinen[c] = Old(Ckinen_old, Ckinen, c);
      Cepsilon[c] = Old(Cepsilon_old, Cepsilon, c);
      Cpres[c] = 0.0;
    } else {
      Cpres[c] = Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
      Ckinen[c] = Cepsilon[c] = 1e-4;
      for (double* a : {Cxvel_old, Cyvel_old, Czvel_old})
        if (a) a[c] = 0.0;
      for (double* a : {Ckinen_old, Cepsilon_old})
        if (a) a[c] = 1e-4;
    }
  }
}

void HalveRelaxation() {
  PressureRelaxation *= 0.5;
  VelocityRelaxation *= 0.5;
  KinenRelaxation *= 0.5;
  EpsilonRelaxation *= 0.5;
  // Doubling the inverse keeps its product with VelocityRelaxation unchanged.
  InvVelocityRelaxation *= 2.0;
}

}  // namespace

void FlushSolution(int f) {
  RestartField();
  if (f == 2) {
    if (F159Option5 != 2) F159Option5 = 2;
    else if (F159Option2 != 9) F159Option2 = 9;
  } else if (f == 3) {
    if (F159Option2 == 0) F159Option2 = 9;
  } else if (f == 4) {
    F113Option = F113Option == 0 ? 7 : 0;
  } else if (f == 5 && MergedMultigridLevels()) {
    DropToOneMultigridLevel();
  } else {
    HalveRelaxation();
  }
  if (f == 2 || f == 3) {
    Unstructure();
    MetricDone = 0;
    metric();
    BedMake();
  }
  // A changed F159Option2 holds for the grid calls above only; F159Option5 changed alone stays in
  // force.
  if (F159Option2 != F159Option2Read) {
    F159Option2 = F159Option2Read;
    F159Option5 = F159Option5Read;
  }
}
