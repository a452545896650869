// The standard step of the energy equation up a reach of cross sections.
#include <algorithm>
#include <vector>

#include "surface/surface_internal.h"

namespace surfacework {

// Element n of the result is the level at line n, with z0 first; the vector is shorter when the
// march stops early, so callers must check its size.
std::vector<double> StandardStep(const StepSections& lines, double Q, double z0) {
  std::vector<double> level{z0};
  const double Q2 = Q * Q;
  auto energy = [&](int n, double zz, double* S) {
    double A = 0.0, K = 0.0;
    lines.Conveyance(n, zz, &A, &K);
    *S = K > 0.0 ? Q2 / (K * K) : 1e30;
    return A > 0.0 ? zz + Q2 / (2.0 * 9.81 * A * A) : 1e30;
  };
  for (int n = 1; lines.Has(n); ++n) {
    double Sb = 0.0, critical = 0.0;
    const double Eb = energy(n - 1, level.back(), &Sb), dx = lines.Spacing(n);
    if (!lines.CriticalLevel(n, Q, &critical)) break;
    auto excess = [&](double zz) {
      double S = 0.0;
      const double E = energy(n, zz, &S);
      return E - 0.5 * S * dx - (Eb + 0.5 * Sb * dx);
    };
    double lo = critical, hi = critical + std::max(0.1, critical - lines.Lowest(n));
    // At critical level the energy already meets the downstream energy plus friction, leaving no
    // subcritical root above it.
    if (excess(lo) >= 0.0) break;
    // Each pass doubles the bracket: a width of 0.1 becomes 0.2, then 0.4.
    for (int k = 0; k < 60 && excess(hi) < 0.0; ++k) hi += hi - lo;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo + hi);
      (excess(mid) < 0.0 ? lo : hi) = mid;
    }
    // Bisection moves hi only to levels whose excess is not negative.
    level.push_back(hi);
  }
  return level;
}

}  // namespace surfacework
