#include "solver/coupled_gauss_seidel.h"

#include "control/params.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/neighbour_options.h"
#include "solver/stencil.h"

using solver_detail::SecondNeighbourArrays;
using solver_detail::SecondOrderScheme;

namespace {

constexpr int kVariables = 5;

// The update of cell p for all five variables. The neighbour numbers and the coefficients
// are read once; a missing neighbour (number 0) reads element 0 of the variable.
template <bool Twelve>
inline void UpdateCell(int p, double* const* f, const double* const* inv, const double* const* src) {
  const int e = Ccelle[p], w = Ccellw[p], n = Ccelln[p], s = Ccells[p], t = Ccellt[p], b = Ccellb[p];
  const double ae = Cae[p], aw = Caw[p], an = Can[p], as = Cas[p], at = Cat[p], ab = Cab[p];
  int ee = 0, ww = 0, nn = 0, ss = 0, tt = 0, bb = 0;
  double aee = 0.0, aww = 0.0, ann = 0.0, ass = 0.0, att = 0.0, abb = 0.0;
  if constexpr (Twelve) {
    ee = Ccelle[e];
    ww = Ccellw[w];
    nn = Ccelln[n];
    ss = Ccells[s];
    tt = Ccellt[t];
    bb = Ccellb[b];
    aee = Caee[p];
    aww = Caww[p];
    ann = Cann[p];
    ass = Cass[p];
    att = Catt[p];
    abb = Cabb[p];
  }
  for (int m = 0; m < kVariables; ++m) {
    double* x = f[m];
    double sum = ae * x[e] + aw * x[w] + an * x[n] + as * x[s] + at * x[t] + ab * x[b];
    if constexpr (Twelve) sum += aee * x[ee] + aww * x[ww] + ann * x[nn] + ass * x[ss] + att * x[tt] + abb * x[bb];
    x[p] = (sum + src[m][p]) * inv[m][p];
  }
}

template <bool Twelve>
void Sweeps(int first, int last, int sweeps) {
  double* f[kVariables];
  const double* inv[kVariables];
  const double* src[kVariables];
  for (int m = 0; m < kVariables; ++m) {
    f[m] = Cf5[m];
    inv[m] = Cap5[m];
    src[m] = Csourcem[m];
  }
  for (int it = 0; it < sweeps; ++it) {
    for (int p = first; p <= last; ++p) UpdateCell<Twelve>(p, f, inv, src);
    for (int p = last; p >= first; --p) UpdateCell<Twelve>(p, f, inv, src);
  }
}

}  // namespace

int CoupledFiveSolve = 0;

bool CoupledFiveArraysExist() {
  if (!Cf5 || !Cap5 || !Csourcem || CsourcemRows < kVariables) return false;
  for (int m = 0; m < kVariables; ++m)
    if (!Cf5[m] || !Cap5[m] || !Csourcem[m]) return false;
  return true;
}

void SolveCoupledFiveGaussSeidel(int first, int last, int sweeps) {
  if (sweeps <= 0 || first > last || !CoupledFiveArraysExist()) return;
  // F 137 only switches the second-neighbour terms on; without their arrays the six-point
  // stencil is the one that can be evaluated.
  const bool wanted = SecondOrderScheme(EquationNo) || MultiNeighbourGrid();
  const bool twelve = wanted && SecondNeighbourArrays();
  if (wanted && !twelve)
    LogOnce("coupled-second-order", "Warning: the coupled solver asks for twelve neighbours, but the second-neighbour "
                                    "coefficients do not exist; solved with six neighbours\n");
  if (twelve) Sweeps<true>(first, last, sweeps);
  else Sweeps<false>(first, last, sweeps);
}
