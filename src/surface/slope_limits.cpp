// Limits on the grid-point water levels of a block after the surface-cell update: an
// energy-level cap, a friction-slope check between grid lines, caps and clamps of the
// curvature along the grid lines and a cap of the slope in i, so that the surface carries no
// steps, bumps or slopes the flow cannot sustain.
#include <algorithm>
#include <cmath>

#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kStrickler26 = 26.0;  // the Strickler coefficient is 26 / ks^(1/6)

// Bottom cell of column (i, j); 0 for a dry column or one outside the tables.
int WetBottom(int i, int j) { return InStructuredTables(i, j) ? Bottom(i, j) : 0; }
bool Wet(int i, int j) { return WetBottom(i, j) > 0; }

double Dist(int p1, int q1, int p2, int q2) { return std::hypot(xcoord[p1][q1] - xcoord[p2][q2], ycoord[p1][q1] - ycoord[p2][q2]); }

bool PairAlongI(int p, int q) { return (Wet(p, q) && Wet(p + 1, q)) || (Wet(p, q + 1) && Wet(p + 1, q + 1)); }
bool PairAlongJ(int p, int q) { return (Wet(p, q) && Wet(p, q + 1)) || (Wet(p + 1, q) && Wet(p + 1, q + 1)); }

// Points (p - 1, q) .. (p + 1, q) or (p, q - 1) .. (p, q + 1) all in the tables.
bool LineInTables(int p, int q, int di, int dj) {
  return InStructuredTables(p - di, q - dj) && InStructuredTables(p + di, q + dj) && InStructuredTables(p + 1, q + 1);
}

double Roughness(int cell) { return Croughness ? Croughness[cell] : 0.0; }

// Energy level of the wet column with bottom cell B: the top of its top cell plus the friction
// loss over half the top cell's diagonal.
double EnergyLevel(int B) {
  const int T = Top(B);
  double h = 0.0;
  WalkColumnUp("LimitSurfaceSlopes", B, [&](int c) { h += 2.0 * Ckdist[c]; });
  const double u2 = Cxvel[T] * Cxvel[T] + Cyvel[T] * Cyvel[T];
  const double loss = u2 * std::pow(Roughness(B), 0.333333) / (std::pow(h, 1.333333) * kStrickler26 * kStrickler26) *
                      std::sqrt(Cidist[T] * Cidist[T] + Cjdist[T] * Cjdist[T]);
  return TopLevel(T) + (h > 0.0 ? loss : 0.0);
}

double Froude(int B) {
  const int bed = Cbedcell[B];
  return Bfroude && bed >= 0 && bed <= NoBedCells ? Bfroude[bed] : 0.0;
}

// F 178 1: no level above the highest energy level of its subcritical neighbour columns
// (plus its own change since the copy).
void EnergyCap(const BlockRecord& r) {
  for (int p = r.istart - 1; p <= r.iend; ++p)
    for (int q = r.jstart - 1; q <= r.jend; ++q) {
      const int cols[4][2] = {{p, q}, {p, q + 1}, {p + 1, q}, {p + 1, q + 1}};
      bool supercritical = false, anyWet = false;
      double d = 0.0;
      for (int k = 0; k < 4; ++k) {
        const int B = WetBottom(cols[k][0], cols[k][1]);
        if (B == 0) continue;
        anyWet = true;
        if (Froude(B) >= 1.0) {
          supercritical = true;
          continue;
        }
        const double e = EnergyLevel(B);
        d = k == 0 ? e : std::max(d, e);
      }
      if (!supercritical && anyWet) Z(p, q) = std::min(Z(p, q), d + (Z(p, q) - Zc(p, q)));
    }
}

// Velocity along the grid line i (from the normal (nx, ny) of a side face of the bottom
// cell) averaged over the column, and the column's half depth.
void LineVelocity(int B, int face, double* velocity, double* halfDepth) {
  const double nx = face > 0 ? Fvec_x[face] : 0.0, ny = face > 0 ? Fvec_y[face] : 0.0;
  double sum = 0.0, k = 0.0;
  WalkColumnUp("LimitSurfaceSlopes", B, [&](int c) {
    sum += (Cxvel[c] * ny + Cyvel[c] * nx) * Ckdist[c];
    k += Ckdist[c];
  });
  *velocity = k > 0.0 ? sum / k : 0.0;
  *halfDepth = k;
}

// F 178 2: a level drop between two grid lines larger than the friction drop of the flow in
// subcritical flow lowers the upstream point.
void FrictionSlopeCheck(const BlockRecord& r) {
  for (int p = r.istart; p <= r.iend; ++p) {
    double d = 0.0, g = 0.0;
    for (int q = r.jstart - 1; q <= r.jend; ++q) {
      if (!InStructuredTables(p - 1, q) || !InStructuredTables(p, q + 1)) continue;
      const int B1 = WetBottom(p, q), B2 = WetBottom(p, q + 1);
      if (B1 == 0 && B2 == 0) continue;
      if (B1 > 0) LineVelocity(B1, Csurfn[B1], &d, &g);
      double ks, b, c;
      if (B2 == 0) {
        ks = Roughness(B1), b = d, c = g;
      } else {
        double b2, c2;
        LineVelocity(B2, Csurfs[B2], &b2, &c2);
        b = 0.5 * (d + b2);
        c = 0.5 * (g + c2);
        ks = B1 > 0 ? 0.5 * (Roughness(B1) + Roughness(B2)) : Roughness(B2);
      }
      const double q2 = 2.0 * b * c;
      const double zu = Z(p - 1, q), zd = Z(p, q);
      const double Fu = std::sqrt(std::pow(q2 / (zu - Zb(p - 1, q) + 1e-20), 3.0) / (9.81 * q2 + 1e-20));
      const double Fd = std::sqrt(std::pow(q2 / (zd - Zb(p, q) + 1e-20), 3.0) / (9.81 * q2 + 1e-20));
      if (zu > zd && c > 0.0) {
        const double f = std::fabs(b) * b * std::pow(ks, 1.0 / 3.0) / (std::pow(2.0 * c, 4.0 / 3.0) * kStrickler26 * kStrickler26) *
                         Dist(p, q, p - 1, q);
        if (zu - zd > f && Fu < 1.0 && Fd < 1.0) Z(p - 1, q) -= zu - zd - f;
      }
      d = b;
      g = c;
    }
  }
}

// F 178 3 to 7 at one point between its two neighbours along the line (di, dj).
template <class Rule>
void AlongLine(int p, int q, int di, int dj, Rule&& rule) {
  const double a = Z(p - di, q - dj), b = Z(p + di, q + dj);
  Z(p, q) = rule(Z(p, q), a, b, Dist(p - di, q - dj, p + di, q + dj));
}

template <class Rule>
void BothDirections(const BlockRecord& r, Rule&& rule) {
  for (int p = r.istart; p <= r.iend; ++p)
    for (int q = r.jstart - 1; q <= r.jend; ++q)
      if (LineInTables(p, q, 1, 0) && PairAlongI(p, q)) AlongLine(p, q, 1, 0, rule);
  for (int p = r.istart - 1; p <= r.iend; ++p)
    for (int q = r.jstart; q <= r.jend; ++q)
      if (LineInTables(p, q, 0, 1) && PairAlongJ(p, q)) AlongLine(p, q, 0, 1, rule);
}

void ClampAlongI(const BlockRecord& r, double c) {
  auto rule = [c](double z, double a, double b, double dist) {
    return std::clamp(z, std::min(a, b) - c * dist, std::max(a, b) + c * dist);
  };
  for (int start : {r.istart, r.istart + 1})
    for (int p = start; p < r.iend; p += 2)
      for (int q = r.jstart - 1; q <= r.jend; ++q)
        if (LineInTables(p, q, 1, 0) && PairAlongI(p, q)) AlongLine(p, q, 1, 0, rule);
}

}  // namespace

void LimitSurfaceSlopes(int block) {
  if (block < 1 || block > NoBlocks || block >= kBlockTableSize) return;
  const BlockRecord& r = BlockTable[block];
  if (Bfroude) Bfroude[0] = 0.0;
  switch (F178_1) {
    case 1: EnergyCap(r); break;
    case 2: FrictionSlopeCheck(r); break;
    case 3:
      BothDirections(r, [](double z, double a, double b, double dist) { return std::min(z, 0.5 * (a + b) + 0.1 * dist); });
      break;
    case 4:
    case 5:
      BothDirections(r, [](double z, double a, double b, double dist) {
        const double lo = std::min(a, b) - 0.03 * dist, hi = std::max(a, b) + 0.01 * dist;
        return std::max(lo, std::min(z, hi));
      });
      break;
    case 6: ClampAlongI(r, 0.1); break;
    case 7: ClampAlongI(r, 0.2); break;
    default: break;
  }
  if (F361_1 == 1)
    for (int p = r.istart; p <= r.iend - 1; ++p)
      for (int q = r.jstart - 1; q <= r.jend; ++q)
        if (LineInTables(p, q, 1, 0) && PairAlongI(p, q))
          Z(p, q) = std::min(Z(p, q), Z(p - 1, q) + F361_2 * Dist(p - 1, q, p + 1, q));
}
