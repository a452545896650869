/*
 * Computes differences, gradients and pressure forces for one cell from its neighbour lists, face
 * areas and field values. The horizontal routines pick east, west, north and south neighbours,
 * reduce them to two differences di and dj, and weight these with the areas or normals of the side
 * faces. The level variants first interpolate each neighbour's column to the elevation of the
 * cell, so sloping grid layers do not show up as horizontal change; the plain variants compare the
 * neighbouring cells directly. Cell or face number 0 means none and contributes nothing. The
 * results depend on the shared geometry arrays being up to date.
 */
#include "flow/gradients.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/surfaces.h"

namespace {

// Bounded column walks: never more steps than a column can hold.
int WalkLimit() { return znumber + 2 > 2 ? znumber + 2 : 2; }

// A missing face gives zero area, so callers can add up the faces of a cell without testing them.
double Area(int direction, int s) {
  if (s < 1 || s > NoSurfaces) return 0.0;
  return direction == 1 ? Fareax[s] : Fareay[s];
}
double NormalComponent(int direction, int s) {
  if (s < 1 || s > NoSurfaces) return 0.0;
  return direction == 1 ? Fvec_x[s] : Fvec_y[s];
}
// Sum over the four side faces of c of the face area along `direction` times the difference
// across them: di between E and W, dj between N and S.
double SideAreaSum(int direction, int c, double di, double dj) {
  return (Area(direction, Csurfe[c]) + Area(direction, Csurfw[c])) * di +
         (Area(direction, Csurfn[c]) + Area(direction, Csurfs[c])) * dj;
}
double Az(int s) { return (s >= 1 && s <= NoSurfaces) ? Faz[s] : 0.0; }
double NxTop(int c) {
  const int s = Csurft[c];
  return (s >= 1 && s <= NoSurfaces) ? Fvec_x[s] : 0.0;
}

// First-order difference across a cell with neighbours plus and minus (0 = none).
double FirstOrder(const double* q, int c, int plus, int minus) {
  // With both neighbours the halved difference is the change over one cell spacing, the same scale
  // as the one-sided forms: 6 and 2 on either side give 2.
  if (plus && minus) return 0.5 * (q[plus] - q[minus]);
  if (plus) return q[plus] - q[c];
  if (minus) return q[c] - q[minus];
  return 0.0;
}
double FirstOrderPlain(const double* q, int c, int plus, int minus) { return FirstOrder(q, c, plus, minus); }

// Goes from a cell through its bed cell to the bottom cell of the column, and falls back to c
// itself where that link is absent or out of range.
int BottomOf(int c) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  if (b >= 1 && b <= NoBedCells && Bcellb) return Bcellb[b];
  return c;
}
bool ValidCell(int c) { return c >= 1 && c <= NoCells; }

// Neighbours with the bottom cell's neighbour substituted for a missing one.
struct Sides {
  int e, w, n, s;
};
// A column beside c may have no cell at this layer. The neighbour of the bottom cell then gives an
// entry into that column, from which the caller interpolates to the level of c.
Sides SubstituteSides(int c) {
  Sides r{Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]};
  const int b = BottomOf(c);
  if (ValidCell(b) && b != c) {
    if (!r.e) r.e = Ccelle[b];
    if (!r.w) r.w = Ccellw[b];
    if (!r.n) r.n = Ccelln[b];
    if (!r.s) r.s = Ccells[b];
  }
  return r;
}

// The cell above the neighbour of the bottom cell (PressureForceAtLevel's substitute).
int AboveOf(int c) { return ValidCell(c) ? Ccellt[c] : 0; }
// Differs from SubstituteSides in two ways: a bottom cell keeps its own neighbours, and the
// substitute is one cell higher. A neighbouring column with nothing above that cell stays missing,
// which leaves a one-sided difference.
Sides LevelSubstituteSides(int c) {
  Sides r{Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]};
  if (Ccellb[c] == 0) return r;
  const int b = BottomOf(c);
  if (!ValidCell(b)) return r;
  if (!r.e) r.e = AboveOf(Ccelle[b]);
  if (!r.w) r.w = AboveOf(Ccellw[b]);
  if (!r.n) r.n = AboveOf(Ccelln[b]);
  if (!r.s) r.s = AboveOf(Ccells[b]);
  return r;
}

// Level difference of a field: V(X) the value at the level of c in the column of X.
template <class V>
double LevelDifference(int c, int plus, int minus, double qc, V value) {
  if (plus && minus) return 0.5 * (value(plus) - value(minus));
  if (plus) return value(plus) - qc;
  if (minus) return qc - value(minus);
  return 0.0;
}

double VerticalGradient(const double* q, int c) {
  const int t = Ccellt[c], b = Ccellb[c];
  // The divisor is the distance between the centres of t and b, with Ckdist as half a cell height:
  // 0.1, 0.2 and 0.1 for t, c and b give 0.1 + 0.1 + 0.4 = 0.6.
  if (t && b) return (q[t] - q[b]) / (Ckdist[t] + Ckdist[b] + 2.0 * Ckdist[c]);
  if (t) return (q[t] - q[c]) / (Ckdist[t] + Ckdist[c]);
  if (b) return (q[c] - q[b]) / (Ckdist[c] + Ckdist[b]);
  return 0.0;
}

// Wide difference: q+ - q- with both, twice the one-sided difference with one.
double Wide(const double* q, int c, int plus, int minus) {
  // Each branch is twice that of FirstOrder, so callers must divide by a further 2.
  if (plus && minus) return q[plus] - q[minus];
  if (plus) return 2.0 * (q[plus] - q[c]);
  if (minus) return 2.0 * (q[c] - q[minus]);
  return 0.0;
}

// Steps by cell number instead of the neighbour lists, so it gives a vertical neighbour only where
// numbers run up the column. Outside 1 to NoCells it returns 0, which FirstOrder takes as no
// neighbour.
double Neighbour(int c, int delta) {
  const int x = c + delta;
  return (x >= 1 && x <= NoCells) ? x : 0;
}

}  // namespace

double ValueAtLevel(const double* q, double z, int c) {
  if (!ValidCell(c)) return 0.0;
  const int limit = WalkLimit();
  if (z < Czcenter[c] && Ccellb[c]) {
    int l = c;
    // Walks down until the centre of l lies below z or the column ends, so that l and the cell
    // above it bracket z.
    for (int k = 0; k < limit && Ccellb[l] && z <= Czcenter[l]; ++k) l = Ccellb[l];
    const int u = Ccellt[l] ? Ccellt[l] : l;
    if (u == l) return q[l];
    // With half heights of 0.1 and centres at 0.1 and 0.3, z = 0.15 gives w = 0.25, hence a
    // quarter of the upper value and three quarters of the lower. At z = 0.05 w is -0.25, which
    // extrapolates.
    const double w = (z - Czcenter[l]) / (Ckdist[l] + Ckdist[u]);
    return w * q[u] + (1.0 - w) * q[l];
  }
  if (z > Czcenter[c] && Ccellt[c]) {
    int u = c;
    for (int k = 0; k < limit && Ccellt[u] && z >= Czcenter[u]; ++k) u = Ccellt[u];
    const int l = Ccellb[u] ? Ccellb[u] : u;
    if (u == l) return q[u];
    const double w = (Czcenter[u] - z) / (Ckdist[u] + Ckdist[l]);
    return w * q[l] + (1.0 - w) * q[u];
  }
  // Reached at the centre of c itself, and also when z lies beyond c on a side where c has no
  // further cell; the value is then held constant.
  return q[c];
}

double ValueAtCellLevel(const double* q, int p, int c) { return ValueAtLevel(q, Czcenter[p], c); }

double PressureAtCellLevel(int p, int c) {
  if (!ValidCell(c)) return 0.0;
  const double z = Czcenter[p];
  if (z < Czcenter[c]) return Ccellb[c] ? ValueAtLevel(Cpres, z, c) : Cpres[c];
  if (z > Czcenter[c]) {
    if (!Ccellt[c]) {
      const double kd = Ckdist[c];
      if (kd <= 0.0) return Cpres[c];
      // With kd = 0.2, a point 0.05 above the centre gets 0.75 of the pressure, and one 0.3 above
      // gets zero instead of a negative value. This applies when c itself is the top cell; from a
      // lower c the interpolation below is used.
      return std::max(0.0, kd - (z - Czcenter[c])) / kd * Cpres[c];
    }
    return ValueAtLevel(Cpres, z, c);
  }
  return Cpres[c];
}

double CellGradient(const double* q, int direction, int c) {
  if (direction == 3) return VerticalGradient(q, c);
  if (direction != 1 && direction != 2) return 0.0;
  const Sides s = SubstituteSides(c);
  auto v = [&](int x) { return ValueAtCellLevel(q, c, x); };
  const double di = LevelDifference(c, s.e, s.w, q[c], v), dj = LevelDifference(c, s.n, s.s, q[c], v);
  // The tiny volume avoids a division by zero for a collapsed cell.
  const double vol = Cvolume[c] != 0.0 ? Cvolume[c] : 1e-20;
  // Halving the sum of two opposite areas gives their mean. With areas 2 and 2, di = 0.5 and
  // volume 4 the result is 4 * 0.5 / 2 / 4 = 0.25.
  return SideAreaSum(direction, c, di, dj) / 2.0 / vol;
}

double CellDifference(const double* q, int direction, int c) {
  if (direction == 3) return FirstOrder(q, c, Ccellt[c], Ccellb[c]);
  if (direction != 1 && direction != 2) return 0.0;
  const Sides s = SubstituteSides(c);
  auto v = [&](int x) { return ValueAtCellLevel(q, c, x); };
  const double di = LevelDifference(c, s.e, s.w, q[c], v), dj = LevelDifference(c, s.n, s.s, q[c], v);
  // Weights with the mean normal components in place of areas and does not divide by volume, so
  // the result is a change across the cell and not a gradient.
  return ((NormalComponent(direction, Csurfe[c]) + NormalComponent(direction, Csurfw[c])) * di +
          (NormalComponent(direction, Csurfn[c]) + NormalComponent(direction, Csurfs[c])) * dj) /
         2.0;
}

double CellAreaDifference(const double* q, int direction, int c) {
  if (direction == 3) return FirstOrder(q, c, Ccellt[c], Ccellb[c]) * Az(Csurft[c]);
  if (direction != 1 && direction != 2) return 0.0;
  const Sides s = SubstituteSides(c);
  auto v = [&](int x) { return ValueAtCellLevel(q, c, x); };
  const double di = LevelDifference(c, s.e, s.w, q[c], v);
  // North to south, the level difference needs cells both above and below c; top and bottom cells
  // use their direct neighbours without substitution. East to west is always taken at level.
  const double dj = (Ccellt[c] && Ccellb[c]) ? LevelDifference(c, s.n, s.s, q[c], v)
                                             : FirstOrderPlain(q, c, Ccelln[c], Ccells[c]);
  return SideAreaSum(direction, c, di, dj) / 2.0;
}

double CellAreaDifferencePlain(const double* q, int direction, int c) {
  if (direction == 3) return FirstOrder(q, c, Neighbour(c, 1), Neighbour(c, -1)) * Az(Csurfb[c]);
  if (direction != 1 && direction != 2) return 0.0;
  const double di = FirstOrder(q, c, Ccelle[c], Ccellw[c]), dj = FirstOrder(q, c, Ccelln[c], Ccells[c]);
  return SideAreaSum(direction, c, di, dj) / 2.0;
}

double CellGradientPlain(const double* q, int direction, int c) {
  if (direction == 3) {
    const double kd = Ckdist[c] != 0.0 ? Ckdist[c] : 1e-20;
    // The divisor is the full height of c alone, unlike VerticalGradient, which uses the distances
    // between centres.
    return FirstOrder(q, c, Neighbour(c, 1), Neighbour(c, -1)) / (2.0 * kd);
  }
  if (direction != 1 && direction != 2) return 0.0;
  const double di = FirstOrder(q, c, Ccelle[c], Ccellw[c]), dj = FirstOrder(q, c, Ccelln[c], Ccells[c]);
  const double vol = Cvolume[c] != 0.0 ? Cvolume[c] : 1e-20;
  return SideAreaSum(direction, c, di, dj) / 2.0 / vol;
}

double CellGradientWide(const double* q, int direction, int c) {
  const double vol = Cvolume[c] != 0.0 ? Cvolume[c] : 1e-20;
  if (direction == 3) return Az(Csurfb[c]) * Wide(q, c, Ccellt[c], Ccellb[c]) / 2.0 / vol;
  if (direction != 1 && direction != 2) return 0.0;
  const double di = Wide(q, c, Ccelle[c], Ccellw[c]), dj = Wide(q, c, Ccelln[c], Ccells[c]);
  // The 4 offsets the doubled differences of Wide, so the horizontal result matches
  // CellGradientPlain.
  return SideAreaSum(direction, c, di, dj) / 4.0 / vol;
}

namespace {

double PressureLevelForce(int direction, int c, const Sides& s) {
  if (direction == 3) return FirstOrder(Cpres, c, Ccellt[c], Ccellb[c]) * Az(Csurft[c]);
  if (direction != 1 && direction != 2) return 0.0;
  auto r = [&](int x) { return PressureAtCellLevel(c, x); };
  const double di = LevelDifference(c, s.e, s.w, Cpres[c], r), dj = LevelDifference(c, s.n, s.s, Cpres[c], r);
  return SideAreaSum(direction, c, di, dj) / 2.0;
}

// The blends share everything but the weight of the horizontal difference.
double PressureForceBlend(int direction, int c, bool by_bed) {
  // The vertical pressure difference dk0 also enters the horizontal forces, because inclined top
  // and bottom faces have an area along x or y.
  const double dk0 = FirstOrder(Cpres, c, Ccellt[c], Ccellb[c]);
  if (direction == 3) return dk0 * Az(Csurft[c]);
  if (direction != 1 && direction != 2) return 0.0;
  const Sides s = Ccellb[c] ? SubstituteSides(c) : Sides{Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]};
  const double* p = Cpres;
  double dk = dk0, di = 0.0;
  auto r = [&](int x) { return PressureAtCellLevel(c, x); };
  if (s.e && s.w) {
    if (by_bed) {
      const double cval = F355Value;
      const int eb = BottomOf(s.e), wb = BottomOf(s.w), pb = BottomOf(c);
      double v = 0.0;
      // v is 1 over a level bed and falls to 0 once the bed slope between the east and west
      // columns reaches cval. A height difference of 0.4 with Cidist 0.5 is a slope of 0.2, and
      // cval 0.5 then gives v = 0.6. A zero cval leaves v at 0, the plain difference.
      if (cval != 0.0 && Cidist[pb] != 0.0)
        v = std::max(0.0, (cval - std::fabs(Czcenter[eb] - Czcenter[wb]) / (4.0 * Cidist[pb])) / cval);
      double h = r(s.e) - r(s.w);
      // The option decides how much of the vertical term remains: 10 keeps it whole and averages
      // the level difference with the plain one, 11 fades it in as the bed steepens, 12 scales it
      // by the normal of the top face (-0.9 gives 0.4), and other values remove it.
      switch (F355Option) {
        case 10:
          h = h / 2.0 + (p[s.e] - p[s.w]) / 2.0;
          break;
        case 11:
          dk *= 1.0 - v;
          break;
        case 12:
          dk *= std::clamp(2.0 * (-0.7 - NxTop(c)), 0.0, 1.0);
          break;
        default:
          dk = 0.0;
      }
      di = ((1.0 - v) * (p[s.e] - p[s.w]) + v * h) / 2.0;
    } else {
      const double l0 = -NxTop(c), cval = F355Value;
      double l;
      // l is the share of the plain difference, taken from the tilt of the top face along x. A
      // horizontal face gives l = 0 under 21, 22 and the default, so only the level difference
      // counts. Under option 20, l0 = 0.5 with cval = 0.2 gives 0.6. Option 22 keeps the sign, so
      // l can be negative.
      switch (F355Option) {
        case 20:
          l = std::clamp(2.0 * (l0 - cval), 0.0, 1.0);
          break;
        case 21:
          l = std::max(l0, 0.0);
          break;
        case 22:
          l = l0;
          break;
        default:
          l = std::fabs(l0);
      }
      di = ((1.0 - l) * (r(s.e) - r(s.w)) + l * (p[s.e] - p[s.w])) / 2.0;
      dk *= std::fabs(l);
    }
  } else if (s.e) {
    // With one neighbour there is no blend: the plain one-sided difference is used and dk keeps
    // its full weight.
    di = p[s.e] - p[c];
  } else if (s.w) {
    di = p[c] - p[s.w];
  }
  const double dj = LevelDifference(c, s.n, s.s, p[c], r);
  return (SideAreaSum(direction, c, di, dj) +
          (Area(direction, Csurfb[c]) + Area(direction, Csurft[c])) * dk) /
         2.0;
}

}  // namespace

double PressureForceAtLevel(int direction, int c) {
  Ccellt[0] = 0;
  return PressureLevelForce(direction, c, LevelSubstituteSides(c));
}

double PressureForceAtLevelPlain(int direction, int c) {
  return PressureLevelForce(direction, c, Sides{Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]});
}

double PressureForceBedBlend(int direction, int c) { return PressureForceBlend(direction, c, true); }
double PressureForceNormalBlend(int direction, int c) { return PressureForceBlend(direction, c, false); }

double CrossDerivativeXZ(const double* q, int direction, int c) {
  if (direction != 1 && direction != 2) return 0.0;
  const int w = Ccellw[c], e = Ccelle[c];
  if (!w || !e) return 0.0;
  auto slope = [&](int x) {
    // At the top or bottom of a column the cell itself stands in for the missing one, so the slope
    // becomes one-sided.
    const int lo = Ccellb[x] ? Ccellb[x] : x, up = Ccellt[x] ? Ccellt[x] : x;
    const double dz = Czcenter[up] - Czcenter[lo];
    // A column of one cell has no vertical pair: its term is zero.
    return dz != 0.0 ? (q[up] - q[lo]) / dz : 0.0;
  };
  // One factor of 2 averages the two face areas and the other halves the east-west difference; the
  // result is not divided by volume.
  return (slope(e) - slope(w)) * (Area(direction, Csurfe[c]) + Area(direction, Csurfw[c])) / 4.0;
}

void AddNormalStressSource(int first, int last) {
  // Adds to Csource without clearing it, so a second call for the same equation and cells would
  // count the term twice. Other settings of F324_1 leave the source untouched.
  if (F324_1 != 1 && F324_1 != 2) return;
  const int eq = EquationNo;
  for (int c = first; c <= last; ++c) {
    const double gx = CellGradient(Cxvel, 1, c), gy = CellGradient(Cyvel, 2, c), gz = CellGradient(Czvel, 3, c);
    const double mu = Cgamma[c];
    const int dir = eq == 2 ? 2 : 1;
    const double a = Area(dir, Csurfe[c]) + Area(dir, Csurfw[c]) + Area(dir, Csurfs[c]) + Area(dir, Csurfn[c]);
    if (F324_1 == 1) {
      // t is a third of the velocity divergence, removed from each normal gradient. Gradients 0.3,
      // -0.1 and 0.1 give t = 0.1; for equation 1 with mu = 2 and a = 4 the source then drops by 2
      // * 0.2 / 2 * 4 = 0.8.
      const double t = 0.333333 * (gx + gy + gz);
      if (eq == 1) Csource[c] -= mu * (gx - t) / 2.0 * a;
      else if (eq == 2) Csource[c] -= mu * (gy - t) / 2.0 * a;
      else if (eq == 3) Csource[c] -= mu * (gz - t) * Az(Csurft[c]);
    } else {
      // The full gradient enters here with the opposite sign; the same numbers add 2 * 0.3 / 2 * 4
      // = 1.2.
      if (eq == 1) Csource[c] += mu * gx / 2.0 * a;
      else if (eq == 2) Csource[c] += mu * gy / 2.0 * a;
      else if (eq == 3) Csource[c] += mu * gz * Az(Csurft[c]);
    }
  }
}
