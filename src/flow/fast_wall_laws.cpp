/*
 * Builds wall friction and near-wall turbulence terms for cells that touch a wall. One sweep
 * zeroes the coefficients and sources of those cells, and a second adds the terms face by face, so
 * a corner cell collects the sum of its walls. What the arrays held for wall cells before the call
 * is lost, so other terms must be added afterwards.
 */
#include "flow/fast_wall_laws.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "control/params.h"
#include "flow/flow_state.h"
#include "flow/turbulence_sources.h"
#include "flow/wall_functions.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

namespace {

constexpr int kU = 0, kV = 1, kW = 2, kK = 3, kEps = 4;

bool Wall(int s) { return s > 0 && Fflagflow[s] == -1; }

}  // namespace

void ApplyFastWallLaws() {
  if (!Cap5 || !Csourcem || CsourcemRows < 5) return;
  WallConstants w = MakeWallConstants();
  // Every thread of the wall-law sweep stores the same constant.
  std::atomic_ref<double>(Kappa).store(w.kappa, std::memory_order_relaxed);
  w.roughness = RaiseRoughness(1e-4);
  const double cmu75 = std::pow(w.cmu, 0.75);
  const int first = FirstCell, last = LastCell;
  for (int c = first; c <= last; ++c) {
    if (!HasWallFace(c)) continue;
    for (int v = 0; v < 5; ++v) Cap5[v][c] = Csourcem[v][c] = 0.0;
  }
  for (int c = first; c <= last; ++c) {
    const int faces[6] = {Csurfe[c], Csurfw[c], Csurfs[c], Csurfn[c], Csurft[c], Csurfb[c]};
    const double dist[6] = {Cidist[c], Cidist[c], Cjdist[c], Cjdist[c], Ckdist[c], Ckdist[c]};
    for (int f = 0; f < 6; ++f) {
      const int s = faces[f];
      if (!Wall(s)) continue;
      const bool side = f < 4;
      const double y = std::min(dist[f], 1000.0);
      const double ks = f == 5 ? Croughness[c] : w.roughness;
      const double kl = LimitedK(c);
      const double q = std::sqrt(w.S * kl);
      const double yplus = ShearVelocity(c, w) * y * 1e6;
      double up;
      if (F397_1 == 3 && yplus < 11.63) {
        // Viscous sublayer; where k is 0 the limit of the same law (C = 0.001 A / y).
        up = yplus > 0.0 ? yplus : 31620.0 * q * y;
      } else {
        // The lower bound F139_1 takes over where the logarithm gets small or negative, close to a
        // rough wall. For y = 0.1 and ks = 0.05 the law gives 2.5 * ln(60) = 10.2.
        up = std::max(2.5 * std::log(30.0 * y / ks), F139_1);
      }
      const double A = Fareas[s];
      const double C = 31.62 * q * A / up;
      const double U = Cxvel[c], V = Cyvel[c], W = Czvel[c];
      const double nx = Fvec_x[s], ny = Fvec_y[s], nz = Fvec_z[s];
      // C brakes the full velocity vector here; the sources below give back the part normal to the
      // wall, so the friction acts along it.
      Cap5[kU][c] += C;
      Cap5[kV][c] += C;
      Cap5[kW][c] += C;
      if (side) {
        const double un = U * nx + V * ny;
        Csourcem[kU][c] += un * C * nx;
        Csourcem[kV][c] += un * C * ny;
      } else {
        const double un = U * nx + V * ny + W * nz;
        Csourcem[kU][c] += un * C * nx;
        Csourcem[kV][c] += un * C * ny;
        Csourcem[kW][c] += un * C * nz;
      }
      const double vol = Cvolume[c];
      Cap5[kK][c] += w.M * std::sqrt(kl) * up / y * vol;
      Csourcem[kK][c] += 31.62 * q / up * (U * U + V * V + W * W) / y * vol;
      // The huge coefficient swamps the other terms and pins epsilon to source / coefficient. With
      // two wall faces both sums grow alike, and the cell gets the mean of the two wall values.
      Cap5[kEps][c] += 1e30;
      Csourcem[kEps][c] += 1e30 * cmu75 * std::pow(kl, 1.5) / (w.kappa * y);
    }
  }
}
