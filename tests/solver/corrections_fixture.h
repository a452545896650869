// Equations on small box grids for the line solvers and the block and multigrid corrections:
// random diagonally dominant coefficients on the model arrays of a BoxGrid (so the block
// table, the column table zval and the neighbour tables are the real ones), and independent
// reference computations: cell imbalances, plane sums formed cell by cell and a dense
// Gaussian elimination.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "model/arrays.h"
#include "solver/active_range.h"
#include "solver/box.h"

namespace corrections_test {

// Keeps the model globals the tests change; the model is allocated first, so its capacities
// are what is kept and put back.
class Saved {
 public:
  Saved() : prepared_((PrepareTestModel(), 0)) {}

 private:
  int prepared_;
  solver_test::SavedState saved_;
};

using solver_test::Hash;

inline BoxGrid Grid(int nx, int ny, int nz) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  BoxGrid g = BuildBoxGrid(spec);
  SetActiveRange();
  solver_test::DefaultSolverControls();
  F153Option = 1;
  return g;
}

// Cells 0..n of every equation array cleared.
inline void ClearEquation(int n) {
  for (int c = 0; c <= n; ++c) {
    for (double* a : {Cap, Cae, Caw, Can, Cas, Cat, Cab, Csource, Cf}) a[c] = 0.0;
    for (double* a : {Caee, Caww, Cann, Cass, Catt, Cabb})
      if (a) a[c] = 0.0;
  }
}

// A random equation: neighbour coefficients per side and cell where the neighbour exists,
// the central coefficient 1.1 times their sum plus a little, random sources and values.
// `symmetric` gives a conductance matrix instead (Cae[c] = Caw[E] ...), with the central
// coefficient the plain sum and the east faces of the last columns tied to 0, the form of a
// pressure-correction equation.
inline void RandomEquation(bool symmetric, uint32_t seed = 1) {
  ClearEquation(CellCapacity - 1);
  for (int c = 1; c <= NoCells; ++c) {
    const uint32_t k = static_cast<uint32_t>(c) * 16 + seed * 100003U;
    if (symmetric) {
      if (Ccelle[c]) Cae[c] = Caw[Ccelle[c]] = Hash(k + 1);
      else Cae[c] = 0.5;  // tied to a zero value beyond the outflow end
      if (Ccelln[c]) Can[c] = Cas[Ccelln[c]] = Hash(k + 3);
      if (Ccellt[c]) Cat[c] = Cab[Ccellt[c]] = 2.0 * Hash(k + 5);
    } else {
      Cae[c] = Ccelle[c] ? Hash(k + 1) : 0.0;
      Caw[c] = Ccellw[c] ? Hash(k + 2) : 0.0;
      Can[c] = Ccelln[c] ? Hash(k + 3) : 0.0;
      Cas[c] = Ccells[c] ? Hash(k + 4) : 0.0;
      Cat[c] = Ccellt[c] ? Hash(k + 5) : 0.0;
      Cab[c] = Ccellb[c] ? 2.0 * Hash(k + 6) : 0.0;
    }
    Csource[c] = Hash(k + 13) - 0.7;
    Cf[c] = Hash(k + 14);
  }
  for (int c = 1; c <= NoCells; ++c) {
    const double sum = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    Cap[c] = symmetric ? sum : 1.1 * sum + 0.05;
  }
}

// Csource - Cap f + sum of the six neighbour terms.
inline double Imbalance(int c, const double* f = nullptr) {
  if (!f) f = Cf;
  return Csource[c] - Cap[c] * f[c] + Cae[c] * f[Ccelle[c]] + Caw[c] * f[Ccellw[c]] + Can[c] * f[Ccelln[c]] +
         Cas[c] * f[Ccells[c]] + Cat[c] * f[Ccellt[c]] + Cab[c] * f[Ccellb[c]];
}

inline std::vector<double> Field(const double* f) { return std::vector<double>(f, f + NoCells + 1); }

// Solves the dense system a x = b in place by elimination with partial pivoting.
inline std::vector<double> DenseSolve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    for (size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
    std::swap(a[k], a[p]);
    std::swap(b[k], b[p]);
    for (size_t r = k + 1; r < n; ++r) {
      const double m = a[r][k] / a[k][k];
      for (size_t c = k; c < n; ++c) a[r][c] -= m * a[k][c];
      b[r] -= m * b[k];
    }
  }
  std::vector<double> x(n);
  for (size_t k = n; k-- > 0;) {
    double s = b[k];
    for (size_t c = k + 1; c < n; ++c) s -= a[k][c] * x[c];
    x[k] = s / a[k][k];
  }
  return x;
}

}  // namespace corrections_test
