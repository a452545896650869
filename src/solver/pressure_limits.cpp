/*
 * Keeps pressures and vertical velocities within bounds taken from neighbouring cells, and adds
 * the pressure force to the momentum sources. The routines work in place on the shared cell and
 * surface arrays, mostly over the active ranges, so a cell treated later sees values already
 * changed earlier in the same pass. A neighbour index of 0 means there is none.
 */
#include "solver/pressure_limits.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/dry_sides.h"
#include "model/log.h"
#include "model/surface_options.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

namespace {

// Treats cells with none above or below and at most two side neighbours, holding the pressure
// within a slope-based band around one neighbour's.
void CornerCellPressure() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Ccellb[c] != 0 || Ccellt[c] != 0) continue;
    const int nbs[4] = {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]};
    const int count = (nbs[0] > 0) + (nbs[1] > 0) + (nbs[2] > 0) + (nbs[3] > 0);
    if (count > 2) continue;
    // The strictly closest neighbour, tested east, west, north, south; ties keep the first.
    int best = -1;
    double dist = 1e20;
    for (int k = 0; k < 4; ++k) {
      if (nbs[k] <= 0) continue;
      // Closest means nearest in pressure, not in distance, so the clamp moves the cell as little
      // as possible.
      const double d = std::fabs(Cpres[nbs[k]] - Cpres[c]);
      if (d < dist) {
        dist = d;
        best = k;
      }
    }
    if (best < 0) continue;
    const int n = nbs[best];
    const double half = best < 2 ? Cidist[c] + Cidist[n] : Cjdist[c] + Cjdist[n];
    // 9810 is the weight of a cubic metre of water, so F136_1 acts as a surface slope: 0.01 over a
    // `half` of 10 m allows 981 Pa, or 0.1 m of water.
    const double m = F136_1 * 9810.0 * half;
    Cpres[c] = std::clamp(Cpres[c], Cpres[n] - m, Cpres[n] + m);
  }
}

// Bounds vertical velocity by the mean horizontal speed of the two cells at a face. A cell with
// two such faces is clamped twice and ends within the smaller bound.
void VerticalVelocityLimit() {
  for (int s = FirstSurface; s <= LastSurface; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 <= 0 || c2 <= 0) continue;
    if (Ftype1[s] != 6 && Ftype2[s] != 6) continue;
    const double s1 = std::hypot(Cxvel[c1], Cyvel[c1]);
    const double s2 = std::hypot(Cxvel[c2], Cyvel[c2]);
    double m;
    if (F203_1 == 1) {
      m = 0.1 * 0.5 * (s1 + s2);
    } else if (F203_1 == 2) {
      if (!(Cidist[c1] > 0.0)) continue;
      m = 0.5 * (s1 + s2) * Ckdist[c1] / Cidist[c1];
    } else if (F203_1 == 3) {
      const double den = Cidist[c1] + Cidist[c2] + Cjdist[c1] + Cjdist[c2];
      if (!(den > 0.0)) continue;
      const double r = (Ckdist[c1] + Ckdist[c2]) / den;
      // Only flat cells are limited here; at a height to width ratio of 0.01 or more the velocity
      // stays as it is.
      if (!(r < 0.01)) continue;
      m = 0.5 * (s1 + s2) * r;
    } else {
      return;
    }
    Czvel[c1] = std::clamp(Czvel[c1], -m, m);
    Czvel[c2] = std::clamp(Czvel[c2], -m, m);
    // The flux gets the same bound as the velocities: 2 m2 and m = 0.08 m/s allow 160 kg/s either
    // way.
    const double fm = 1000.0 * Fareas[s] * m;
    Fflux[s] = std::clamp(Fflux[s], -fm, fm);
  }
}

// Plain mean from c upwards, not weighted by cell height; the count on znumber ends the walk even
// if the links form a loop.
double ColumnMeanPressure(int c) {
  double sum = 0.0;
  int n = 0;
  for (int k = c; k > 0 && n <= znumber + 2; k = Ccellt[k], ++n) sum += LoadRelaxed(Cpres, k);
  return n > 0 ? sum / n : 0.0;
}

double Diff(const double* p, int c, int up, int low, int upup, int lowlow, bool second) {
  if (up > 0 && low > 0) return 0.5 * (p[up] - p[low]);
  if (up > 0) {
    // One-sided second-order difference, per cell rather than per metre: pressures 100, 110, 120
    // give 0.5 * (440 - 300 - 120) = 10.
    if (second && upup > 0) return 0.5 * (4.0 * p[up] - 3.0 * p[c] - p[upup]);
    return p[up] - p[c];
  }
  if (low > 0) {
    if (second && lowlow > 0) return 0.5 * (3.0 * p[c] - 4.0 * p[low] + p[lowlow]);
    return p[c] - p[low];
  }
  return 0.0;
}

}  // namespace

void ApplyFlowLimiters() {
  if (F136_1 > 1e-20) CornerCellPressure();
  if (F203_1 >= 1 && F203_1 <= 3) VerticalVelocityLimit();
}

// Acts on columns of block 1 with exactly two side neighbours at a right angle; two opposite
// neighbours do not count as a corner.
void SetCornerColumnPressure(int, int) {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart + 1; i <= r.iend - 1 && i <= inumber; ++i) {
    for (int j = r.jstart + 1; j <= r.jend - 1 && j <= jnumber; ++j) {
      if (i < 0 || j < 0) continue;
      const int c = static_cast<int>(zval[i][j][0]);
      if (c <= 0 || c > NoCells) continue;
      const bool e = Ccelle[c] > 0, w = Ccellw[c] > 0, n = Ccelln[c] > 0, s = Ccells[c] > 0;
      int a = 0, b = 0;
      if (e && s && !w && !n) { a = Ccelle[c]; b = Ccells[c]; }
      else if (e && n && !w && !s) { a = Ccelle[c]; b = Ccelln[c]; }
      else if (w && s && !e && !n) { a = Ccellw[c]; b = Ccells[c]; }
      else if (w && n && !e && !s) { a = Ccellw[c]; b = Ccelln[c]; }
      else continue;
      StoreRelaxed(Cpres, c, 0.5 * (ColumnMeanPressure(a) + ColumnMeanPressure(b)));
    }
  }
}

void LimitPressureToReference() {
  const int j0 = F317Table[1];
  if (j0 == 0 || NoBlocks < 1) return;
  const int i0 = BlockTable[1].istart;
  if (i0 < 0 || i0 > inumber + 1 || j0 < 0 || j0 > jnumber + 1) {
    LogOnce("pl-ref", "Error: reference column (%d, %d) of F 317 outside the grid\n", i0, j0);
    return;
  }
  const int c = static_cast<int>(zval[i0][j0][0]);
  if (c <= 0 || c > NoCells) return;
  const double P = Cpres[c];
  // Pressures over 1 m of water above the reference drop to P itself, not to the limit: with P =
  // 2000, 11900 becomes 2000 while 11800 stays.
  for (int k = FirstCell; k <= LastCell; ++k)
    if (Cpres[k] > P + 9810.0) Cpres[k] = P;
}

// The side neighbour nb of cell c on `side` (Csurfe ...), or 0 under a lid where that side of c's
// water column stands dry over its whole height (`DryColumnSide`): the cell beyond lies on the other
// side of dry ground, and its pressure (the low pressure in the lee of a dry stub) drove the cells
// in front of the stub into it, as under the default driver's pressure force.
namespace {
int Through(int c, int nb, const int* side) { return (nb > 0 && RigidLid() && DryColumnSide(c, side)) ? 0 : nb; }
}  // namespace

void AddPressureForcesFast() {
  if (!Csourcem) return;
  const double* p = Cpres;
  const bool second = F69_5 != 0;
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int e = Through(c, Ccelle[c], Csurfe), w = Through(c, Ccellw[c], Csurfw);
    const int n = Through(c, Ccelln[c], Csurfn), s = Through(c, Ccells[c], Csurfs);
    const int ee = e > 0 ? Through(e, Ccelle[e], Csurfe) : 0, ww = w > 0 ? Through(w, Ccellw[w], Csurfw) : 0;
    const int nn = n > 0 ? Through(n, Ccelln[n], Csurfn) : 0, ss = s > 0 ? Through(s, Ccells[s], Csurfs) : 0;
    const double di = Diff(p, c, e, w, ee, ww, second);
    const double dj = Diff(p, c, n, s, nn, ss, second);
    // The vertical difference stays first order at the bed and the surface, whatever F69_5 says.
    const double dk = Diff(p, c, Ccellt[c], Ccellb[c], 0, 0, false);
    const int fe = Csurfe[c], fw = Csurfw[c], fn = Csurfn[c], fs = Csurfs[c], ft = Csurft[c],
              fb = Csurfb[c];
    // Difference times the mean area of opposite faces gives a force without dividing by distance:
    // areas 4 and 6 with di = 10 subtract 50 N.
    Csourcem[0][c] -= 0.5 * ((Fareax[fe] + Fareax[fw]) * di + (Fareax[fn] + Fareax[fs]) * dj +
                             (Fareax[ft] + Fareax[fb]) * dk);
    Csourcem[1][c] -= 0.5 * ((Fareay[fe] + Fareay[fw]) * di + (Fareay[fn] + Fareay[fs]) * dj +
                             (Fareay[ft] + Fareay[fb]) * dk);
    Csourcem[2][c] -= dk * Faz[ft];
  }
}
