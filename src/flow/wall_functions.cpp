/*
 * Supplies the constants, limits and wall distances that the wall laws build on. MakeWallConstants
 * takes its values once per call, and the cell helpers turn k into a shear velocity with them.
 * RaiseRoughness is the one function here that writes shared state.
 */
#include "flow/wall_functions.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/turbulence_options.h"

double CebeciBradshaw(double yplus, double ustar_l, double ks, double kappa_b) {
  // Roughness height in wall units for a viscosity of 1e-6: ks 0.01 and a shear velocity of 0.05
  // give 500, which is fully rough.
  const double ksp = ks * ustar_l * 1e6;
  const double ypm = std::max(yplus, 11.7);
  double up;
  if (ksp < 2.25) {
    up = std::log(9.0 * ypm) / kappa_b;
  } else if (ksp > 90.0) {
    up = std::log(30.0 * (1e-6 * ypm / ustar_l) / ks) / kappa_b;
  } else {
    const double lk = std::log(ksp);
    up = std::log(ypm) / kappa_b + 5.5 + std::sin(0.4258 * (lk - 0.811)) * (3.0 - lk / kappa_b);
  }
  // Scales the value at 11.7 down linearly, so u+ has no jump there and reaches 0 at the wall.
  if (yplus < 11.7) up = up * yplus / 11.7;
  return up;
}

double LimitedK(int c) { return std::max(Ckinen[c], F138_1); }

double ShearVelocity(int c, const WallConstants& w) { return std::sqrt(std::max(0.0, w.S * Ckinen[c] * 0.001)); }

double BedConcentration(int c) { return (Cconc && Cconc[0]) ? Cconc[0][c] : 0.0; }

WallConstants MakeWallConstants() {
  WallConstants w;
  w.cmu = RngModel() ? 0.0845 : 0.09;
  w.S = 1000.0 * std::sqrt(w.cmu);
  w.M = 1000.0 * std::pow(w.cmu, 0.75);
  w.kappa = 0.4;
  w.ln30 = std::log(30.0 * F397_3);
  w.roughness = std::atomic_ref<double>(Roughness).load(std::memory_order_relaxed);
  return w;
}

double RaiseRoughness(double floor) {
  std::atomic_ref<double> ks(Roughness);
  const double now = ks.load(std::memory_order_relaxed);
  if (now >= floor) return now;
  ks.store(floor, std::memory_order_relaxed);
  return floor;
}

void ForShallowColumnCells(int first, int last, const std::function<void(int, double, int)>& f) {
  for (int b = first; b <= last; ++b) {
    if (Ccellb[b] != 0) continue;
    double h = 0.0;
    WalkColumnUp("ApplyWallLaws", b, [&](int c) { h += Ckdist[c]; });
    if (!(h < F86Value)) continue;
    double below = 0.0;  // full heights of the cells below
    // Half heights 0.1 and 0.2 give the distances 0.1 and 0.2 + 0.2 = 0.4.
    WalkColumnUp("ApplyWallLaws", b, [&](int c) {
      f(c, Ckdist[c] + below, b);
      below += 2.0 * Ckdist[c];
    });
  }
}
