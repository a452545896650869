// Assembly pieces shared by the equations of the default water-flow driver.
#include "control/params.h"
#include "flow/driver_internal.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/residual.h"

namespace flowdriver {

namespace {

double ListSum(const int* count, double** coef, int c) {
  if (!count || !coef || !coef[c]) return 0.0;
  double sum = 0.0;
  const int n = count[c] < InterfaceWidth ? count[c] : InterfaceWidth;
  for (int k = 0; k < n; ++k) sum += coef[c][k];
  return sum;
}

}  // namespace

void AddNeighbourSums(bool second, bool parallel) {
  const bool lists = F137Option > 0;
  second = second && Caee && Caww && Cann && Cass && Catt && Cabb;
  const int first = FirstCell, last = LastCell;
#pragma omp parallel for schedule(static) if (parallel)
  for (int c = first; c <= last; ++c) {
    double a = Cap[c] + Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    if (second) a += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
    if (lists) {
      a += ListSum(Cnbno_e, Cae_k, c) + ListSum(Cnbno_w, Caw_k, c) + ListSum(Cnbno_n, Can_k, c) +
           ListSum(Cnbno_s, Cas_k, c);
      if (second)
        a += ListSum(Cnbno_e, Caee_k, c) + ListSum(Cnbno_w, Caww_k, c) + ListSum(Cnbno_n, Cann_k, c) +
             ListSum(Cnbno_s, Cass_k, c);
    }
    Cap[c] = a;
  }
}

void EquationResidual(bool) {
  // One sum over the active cells in cell order whatever the thread setting, so that the
  // residuals (and with them the stop decisions) do not depend on it.
  const int e = EquationNo;
  if (e >= 1 && e <= 6) MaxResidual[e] = 0.0;
  ComputeResidual(FirstCell, LastCell);
}

void ClearNeighbourCoefficients(bool second, bool parallel) {
  second = second && Caee && Caww && Cann && Cass && Catt && Cabb;
  const int first = FirstCell, last = LastCell;
#pragma omp parallel for schedule(static) if (parallel)
  for (int c = first; c <= last; ++c) {
    Cat[c] = Cab[c] = Caw[c] = Cae[c] = Cas[c] = Can[c] = 0.0;
    if (second) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = 0.0;
  }
}

}  // namespace flowdriver
