// The point update shared by the Gauss-Seidel sweeps and the parallel kernels.
#pragma once

#include <atomic>

#include "model/cells.h"
#include "model/equations.h"
#include "model/log.h"

namespace solver_detail {

// Relaxed atomic access to a value that another thread may be writing at the same moment
// (a neighbour in another thread's share): a whole double, old or new.
inline double Load(const double* a, int i) {
  return std::atomic_ref<double>(const_cast<double&>(a[i])).load(std::memory_order_relaxed);
}
inline void Store(double* a, int i, double v) {
  std::atomic_ref<double>(a[i]).store(v, std::memory_order_relaxed);
}

// Coefficients of one equation: the shared arrays or the rows of one sediment size.
struct Coefs {
  const double* ae;
  const double* aw;
  const double* an;
  const double* as;
  const double* at;
  const double* ab;
  const double* src;
  const double* ap;
  const double* aee;
  const double* aww;
  const double* ann;
  const double* ass;
  const double* att;
  const double* abb;
};

// The second-neighbour coefficients exist only under the options that need them.
inline bool SecondNeighbourArrays() { return Caee && Caww && Cann && Cass && Catt && Cabb; }

inline Coefs SharedCoefs() {
  return {Cae, Caw, Can, Cas, Cat, Cab, Csource, Cap, Caee, Caww, Cann, Cass, Catt, Cabb};
}

// Stencils: 6 and 12 points in three dimensions, 4 and 8 horizontal points.
enum Stencil { kPoint6 = 6, kPoint12 = 12, kPoint4 = 4, kPoint8 = 8 };

// A cell whose central coefficient is 0 has no equation to solve: it keeps its value
// (the one the update reads for itself) and the first such cell is logged.
inline void ZeroCentralCoefficient(int c) {
  LogOnce("solver-zero-cap", "Warning: central coefficient 0 in cell %d of equation %d, the cell keeps its value\n", c,
          EquationNo);
}

// The new value of cell c: horizontal neighbours read from vh, the top neighbour (and
// top-top) from vt, the bottom neighbour (and bottom-bottom) from vb. The terms are added
// east, west, north, south, top, bottom, the second neighbours in the same order, then
// the source; the sum is divided by the central coefficient. The cell's own previous
// value is the one in vh.
template <int S>
inline double NewValue(const Coefs& k, int c, const double* vh, const double* vt, const double* vb) {
  if (k.ap[c] == 0.0) {
    ZeroCentralCoefficient(c);
    return Load(vh, c);
  }
  const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  double sum = k.ae[c] * Load(vh, e);
  sum += k.aw[c] * Load(vh, w);
  sum += k.an[c] * Load(vh, n);
  sum += k.as[c] * Load(vh, s);
  int t = 0, b = 0;
  if constexpr (S == kPoint6 || S == kPoint12) {
    t = Ccellt[c];
    b = Ccellb[c];
    sum += k.at[c] * Load(vt, t);
    sum += k.ab[c] * Load(vb, b);
  }
  if constexpr (S == kPoint12 || S == kPoint8) {
    sum += k.aee[c] * Load(vh, Ccelle[e]);
    sum += k.aww[c] * Load(vh, Ccellw[w]);
    sum += k.ann[c] * Load(vh, Ccelln[n]);
    sum += k.ass[c] * Load(vh, Ccells[s]);
  }
  if constexpr (S == kPoint12) {
    sum += k.att[c] * Load(vt, Ccellt[t]);
    sum += k.abb[c] * Load(vb, Ccellb[b]);
  }
  sum += k.src[c];
  return sum / k.ap[c];
}

}  // namespace solver_detail
