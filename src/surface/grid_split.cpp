// Water levels that keep the grid whole. Where the surface drops in a steep or shallow reach,
// columns of the regenerated grid can run dry and cut the wet area in two. These routines set
// for the columns of the main block a lowest water level (Bwlevel) and, for the simplest
// algorithms, a smallest level correction (Bwlevel2), from a minimum depth above a reference
// bed: the lowest beds of the flowing points, the supercritical columns, the fastest column of
// each cross-section, the velocity head of one-cell columns, the pressure slopes, a walk along
// the main current, or the critical depth of each cross-section. The levels are applied where
// the surface is raised before the regrid and where the solved corrections are bounded.
#include <algorithm>
#include <cmath>

#include "grid/references.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kGravity = 9.81;
constexpr double kGravityPressure = 9810.0;  // Pa per m of water
constexpr double kSqrtGravityRounded = 3.132;
constexpr double kNotSet = -1000.0;          // Bwlevel: no lowest level
constexpr double kNoLimit = -10.0;           // Bwlevel2: no smallest correction; Bwlevel below it: not reached
constexpr double kDropped = -100.0;          // Bwlevel: a column the path walk left again
constexpr double kTooHigh = 10000.0;         // a water level above this cannot be right
constexpr int kPathLimit = kGridSplitPathSize;
constexpr int kWalkSteps = 20000;
constexpr int kFroudeRounds = 100;

const BlockRecord& Main() { return BlockTable[1]; }

bool InMain(int i, int j) {
  const BlockRecord& r = Main();
  return i >= r.istart && i <= r.iend && j >= r.jstart && j <= r.jend;
}

// Bed cell of column (i, j), 0 for none.
int BedOf(int i, int j) {
  if (!InStructuredTables(i, j)) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

// Bottom cell of column (i, j), 0 for a dry column or one outside the tables.
int BottomOf(int i, int j) { return InStructuredTables(i, j) && InStructuredTables(i - 1, j - 1) ? Bottom(i, j) : 0; }

void RaiseTo(int b, double level) {
  if (b >= 1) Bwlevel[b] = std::max(Bwlevel[b], level);
}

// Bed levels of the four corners of column (i, j).
double CornerBedSum(int i, int j) { return Zb(i, j) + Zb(i - 1, j) + Zb(i, j - 1) + Zb(i - 1, j - 1); }
double CornerBedMin(int i, int j) { return std::min({Zb(i, j), Zb(i - 1, j), Zb(i, j - 1), Zb(i - 1, j - 1)}); }
double CornerLevelMean(int i, int j) { return 0.25 * (Z(i, j) + Z(i - 1, j) + Z(i, j - 1) + Z(i - 1, j - 1)); }

double Speed(int c) { return std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]); }

// Sum over the cells of the column from bottom cell p of speed times half height: half the
// discharge per width the column carries.
double ColumnFlow(int p) {
  double q = 0.0;
  WalkColumnUp("NoGridSplit", p, [&](int c) { q += Speed(c) * Ckdist[c]; });
  return q;
}

// Minimum depth of the algorithm of F 371.
double MinimumDepth() {
  switch (F371Option) {
    case 1: case 11: case 12: case 36: case 62: return 1.5 * F94Value1;
    case 2: case 13: case 65: return F94Value1;
    case 3: case 14: case 19: return 0.5 * F94Value1;
    case 4: case 17: case 28: case 38: case 58: return 2.0 * F94Value2;
    case 5: case 15: case 25: return 3.0 * F94Value1;
    case 6: case 16: case 29: case 39: case 59: return 3.0 * F94Value2;
    case 18: case 27: case 37: case 57: return F94Value2;
    case 26: return 2.0 * F94Value1;
    case 60: return 0.0;
    case 61: return 1.1 * F94Value1;
    case 63: return 10.0 * F94Value2;
    case 64: return std::pow(0.001 * GroupDischarge[1] / (kGravity * F351Value), 0.33333333);
    default: return 0.05;
  }
}

// (A) The third-lowest bed of the flowing points of each cross-section plus f as the lowest
// level, the second-lowest as the smallest correction.
void LowestFlowingBeds(double f) {
  const BlockRecord& r = Main();
  for (int i = r.istart; i <= r.iend; ++i) {
    double b1 = 1e5, b2 = 1e5, b3 = 1e5, s1 = 0.0, s2 = 0.0, before = 0.0;
    for (int j = r.jstart; j < r.jend; ++j) {
      const double speed = Speed(BottomOf(i, j));
      const bool flowing = std::max(speed, before) > 0.1;
      before = speed;
      if (!flowing) continue;
      const double level = Zb(i, j), water = Z(i, j);
      if (level < b1) {
        b3 = b2, b2 = b1, s2 = s1;
        b1 = level, s1 = water;
      } else if (level < b2) {
        b3 = b2;
        b2 = level, s2 = water;
      } else {
        b3 = std::min(b3, level);
      }
    }
    if (b3 > 99999.0) b3 = b2 = kNoLimit, s2 = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int b = BedOf(i, j);
      if (b < 1) continue;
      Bwlevel[b] = b3 + f;
      if (Bwlevel2) Bwlevel2[b] = b2 + f - s2;
    }
  }
}

// (B) A supercritical column keeps the depth at which its discharge per width flows at the
// split Froude number; its side neighbours 0.6 of it.
void SupercriticalColumns() {
  const BlockRecord& r = Main();
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int b = BedOf(i, j);
      if (b < 1 || BottomOf(i, j) < 1) continue;
      const double Fr = std::min(Bfroude[b], 3.0);
      if (!(Fr > FroudeSplit)) continue;
      const double h = Bdepth[b];
      const double d =
          std::pow(std::pow(h, 1.5) * Fr * kSqrtGravityRounded / (kSqrtGravityRounded * FroudeSplit), 0.6666666667);
      const double z = F371Option == 10 ? 0.5 * CornerBedMin(i, j) + 0.125 * CornerBedSum(i, j) : 0.25 * CornerBedSum(i, j);
      RaiseTo(b, z + d);
      const int sides[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
      for (auto& s : sides) RaiseTo(BedOf(s[0], s[1]), z + 0.6 * d);
    }
}

// (C) The fastest column of each cross-section keeps f above its bed; the level falls off by
// 0.2 f per column to four columns on each side.
void FastestColumns(double f) {
  const BlockRecord& r = Main();
  for (int i = r.istart; i <= r.iend; ++i) {
    int c = 0, p = 0;
    double fastest = -1.0;
    for (int j = r.jstart + F371_2; j <= r.jend - F371_2; ++j) {
      const int q = BottomOf(i, j);
      if (q < 1) continue;
      const double s = std::sqrt(Cxvel[q] * Cxvel[q] + Cyvel[q] * Cyvel[q] + 1e-5);
      if (s > fastest) fastest = s, c = j, p = q;
    }
    if (c == 0) {
      LogOnce("NoGridSplit no column", "NoGridSplit: a cross-section without a column is left without lowest levels\n");
      continue;
    }
    const double bottom = Czcenter[p] - Ckdist[p];
    double g;
    switch (F444_1) {
      case 1: g = 0.25 * CornerBedSum(i, c); break;
      case 2: g = 0.125 * CornerBedSum(i, c) + 0.5 * bottom; break;
      default: g = bottom; break;
    }
    for (int j = std::max(r.jstart, c - 4); j <= std::min(r.jend, c + 4); ++j) {
      const double w = (1.0 - 0.2 * std::abs(j - c)) * f + g;
      if (const int b = BedOf(i, j)) Bwlevel[b] = w;
      if (i < r.iend)
        if (const int b = BedOf(i + 1, j)) Bwlevel[b] = w;
      if (i > r.istart) RaiseTo(BedOf(i - 1, j), w);
    }
  }
}

// Velocity through surface s (m/s), 0 for a surface without area.
double FaceVelocity(int s) {
  if (s < 1 || s > NoSurfaces || !(Fareas[s] > 0.0)) return 0.0;
  return Fflux[s] * 0.001 / Fareas[s];
}

bool OneCell(int p) { return p >= 1 && Ccellt[p] == 0; }

// (D) One-cell columns keep the velocity head (at most f) above the lower of their downstream
// bottom corners.
void OneCellVelocityHead(double f) {
  const BlockRecord& r = Main();
  for (int i = r.istart; i < r.iend; ++i)
    for (int j = r.jstart + F371_2; j < r.jend - F371_2; ++j) {
      const int p = BottomOf(i, j);
      if (!OneCell(p)) continue;
      const double uw = FaceVelocity(Csurfw[p]);
      const double w1 = std::min(uw * uw / kGravity, f) + std::min(Pz[Cpoint2[p]], Pz[Cpoint3[p]]);
      RaiseTo(BedOf(i, j), w1);
      const int q = BottomOf(i + 1, j);
      if (OneCell(q)) RaiseTo(BedOf(i + 1, j), w1);
      if (q < 1) continue;
      const double un = FaceVelocity(Csurfn[q]);
      const double w2 = std::min(un * un / kGravity, f) + std::min(Pz[Cpoint4[q]], Pz[Cpoint3[q]]);
      RaiseTo(BedOf(i + 1, j), w2);
      if (OneCell(BottomOf(i, j + 1))) RaiseTo(BedOf(i, j + 1), w2);
    }
}

// (E) Steep pressure slopes lower the minimum depth for the rest of the call; every column
// keeps f above its lowest corner bed, its side neighbours half of it.
void PressureSlopes(double f) {
  const BlockRecord& r = Main();
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart + F371_2; j < r.jend - F371_2; ++j) {
      const int p = BottomOf(i, j);
      if (p < 1) continue;
      const int nb[4] = {Ccelle[p], Ccellw[p], Ccelln[p], Ccells[p]};
      const double len[4] = {Cidist[p], Cidist[p], Cjdist[p], Cjdist[p]};
      double s[4], previous = 0.0, smax = 0.0;
      for (int k = 0; k < 4; ++k) {
        s[k] = nb[k] >= 1 ? std::fabs(Cpres[nb[k]] - Cpres[p]) / (20.0 * len[k] * kGravityPressure) : previous;
        previous = s[k];
        smax = std::max(smax, s[k]);
      }
      if (s[3] > f) f = std::min(f, smax - f);
      const double zmin = CornerBedMin(i, j);
      RaiseTo(BedOf(i, j), zmin + f);
      const int sides[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
      for (auto& q : sides)
        if (BottomOf(q[0], q[1]) >= 1) RaiseTo(BedOf(q[0], q[1]), zmin + 0.5 * f);
    }
}

// (F) The walk along the main current from the first cross-section to the last.
void PathWalk(double f) {
  const BlockRecord& r = Main();
  if (F420_1 < 0.0) F420_1 = 10.0 * F94Value1;
  const int clear = std::min(5 * r.iend, kPathLimit);
  for (int k = 0; k < clear; ++k) NoGridSplitPath[k] = 0;
  int i = r.istart, j = 0;
  double best = 0.0;
  for (int jj = r.jstart; jj <= r.jend; ++jj) {
    const int p = BottomOf(i, jj);
    if (p < 1) continue;
    const double q = ColumnFlow(p);
    if (q > best) best = q, j = jj;
  }
  if (j == 0) {
    LogOnce("NoGridSplit no start", "NoGridSplit: the first cross-section has no flowing column; no path is walked\n");
    return;
  }
  const int limit = std::min({r.iend * r.jend, kPathLimit});
  int m = 0, mmax = 0, steps = 0;
  bool reached = false;
  while (m < limit) {
    const int b = BedOf(i, j);
    if (b < 1) break;
    NoGridSplitPath[m] = b;
    mmax = std::max(mmax, m);
    const double z = 0.25 * CornerBedSum(i, j);
    Bwlevel[b] = z + f;
    if (F423_1 >= 1) RaisePathNeighbours(i, j, z, f);
    if (F423_1 > 2 && m > 0) RaiseTo(NoGridSplitPath[m - 1], z + f);
    if (i == r.iend) {
      reached = true;
      break;
    }
    const int P = BottomOf(i, j), T = Top(P);
    const int cand[4][2] = {{i, j - 1}, {i + 1, j}, {i, j + 1}, {i - 1, j}};
    int S = 0, D = 0;
    double sBest = -1e300, dBest = -1e300;
    for (auto& c : cand) {
      if (!InMain(c[0], c[1])) continue;
      const int q = BottomOf(c[0], c[1]), cb = BedOf(c[0], c[1]);
      if (q < 1 || cb < 1 || !(Bwlevel[cb] < kNoLimit)) continue;
      const double dir = (Cxcenter[q] - Cxcenter[P]) * Cxvel[T] + (Cycenter[q] - Cycenter[P]) * Cyvel[T];
      const double score = std::min(0.1, dir) * ColumnFlow(q);
      if (score > sBest) sBest = score, S = cb;
      if (m >= 1 && Bdepth[cb] > dBest) dBest = Bdepth[cb], D = cb;
    }
    int next;
    if (S == 0) {
      // A dead end: back to the column before.
      if (m < 1) break;
      next = NoGridSplitPath[m - 1];
      m -= 2;
    } else {
      next = D != 0 && dBest > F420_1 ? D : S;
    }
    if (++steps > kWalkSteps) break;
    i = Bkooi[next];
    j = Bkooj[next];
    ++m;
    if (m < 0) break;
  }
  if (reached && m > 0)
    for (int k = m + 1; k <= mmax && k < kPathLimit; ++k) {
      if (NoGridSplitPath[k] >= 1) Bwlevel[NoGridSplitPath[k]] = kDropped;
      NoGridSplitPath[k] = 0;
    }
}

// Cells of the column of bottom cell p except the top one.
template <class F>
void BelowTop(int p, F&& f) {
  WalkColumnUp("SupercriticalPathLevels", p, [&](int c) {
    if (Ccellt[c] > 0) f(c);
  });
}

}  // namespace

void RaisePathNeighbours(int i, int j, double z, double f) {
  const double v = 0.8 * f + z;
  const int sides[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
  for (auto& s : sides) RaiseTo(BedOf(s[0], s[1]), v);
  if (F423_1 > 1) {
    const int diagonals[4][2] = {{i - 1, j - 1}, {i + 1, j + 1}, {i + 1, j - 1}, {i - 1, j + 1}};
    for (auto& s : diagonals) RaiseTo(BedOf(s[0], s[1]), v);
  }
}

void RunFroudeLevels() {
  const BlockRecord& r = Main();
  for (int i = r.istart; i <= r.iend; ++i) {
    int j = r.jstart;
    while (j <= r.jend) {
      if (BottomOf(i, j) < 1) {
        ++j;
        continue;
      }
      const int first = j;
      double A = 0.0, Q = 0.0, W = 0.0, zs = 0.0;
      int columns = 0;
      for (; j <= r.jend && BottomOf(i, j) >= 1; ++j) {
        const int p = BottomOf(i, j);
        WalkColumnUp("RunFroudeLevels", p, [&](int c) {
          A += 4.0 * Ckdist[c] * Cjdist[c];
          Q += 0.5 * (Fflux[Csurfe[c]] + Fflux[Csurfw[c]]);
        });
        const int t = Top(p);
        W += 2.0 * Cjdist[t];
        zs += TopLevel(t);
        ++columns;
      }
      zs /= columns;
      const double u = std::fabs(0.001 * Q / (A + 1e-30));
      const double c = std::sqrt((A + 1e-30) * kGravity / (W + 1e-30));
      // A run without flow has no Froude number to scale: it keeps its mean bed as lowest level.
      const double r23 = u > 0.0 ? std::pow(FroudeSplit / (u / c), 0.666667) : HUGE_VAL;
      const double level = zs - (1.0 - 1.0 / (r23 + 1e-30)) * A / (W + 1e-30);
      for (int k = first; k < j; ++k)
        if (const int b = BedOf(i, k)) Bwlevel[b] = level;
    }
  }
}

void CrossSectionFroudeLevels() {
  const BlockRecord& r = Main();
  const double q = 0.001 * GroupDischarge[1];
  for (int i = r.iend; i >= r.istart; --i) {
    double W = 0.0, zmin = 1e300;
    int counted = 0, columns = 0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      if (BottomOf(i, j) < 1) continue;
      ++columns;
      zmin = std::min(zmin, 0.25 * CornerBedSum(i, j));
      const double level = CornerLevelMean(i, j);
      if (level > kTooHigh) {
        Log("Warning, F 371 9 has too high water level as input for time %lf cross-section %d, point %d, wlevel = %lf\n",
            stimet.load(), i, j, level);
        continue;
      }
      W += std::hypot(xcoord[i][j] - xcoord[i][j - 1], ycoord[i][j] - ycoord[i][j - 1]);
      ++counted;
    }
    if (columns == 0) continue;
    if (counted == 0) {
      const int jm = r.jend / 2;
      W += std::hypot(xcoord[i][jm + 1] - xcoord[i][jm], ycoord[i][jm + 1] - ycoord[i][jm]);
    }
    const double hc = std::pow((q / W) * (q / W) / (kGravity * FroudeSplit * FroudeSplit), 0.333333333);
    double d = std::max(2.0 * hc + zmin, 2.0 * F94Value1 + zmin);
    const double maxdepth = d - zmin;
    double step = 0.1 * maxdepth, F1 = 0.0, F2 = 0.0, change = 0.0;
    bool converged = false;
    for (int round = 0; round < kFroudeRounds; ++round) {
      F1 = CrossSectionFroude(i, q, d);
      if (F1 > FroudeSplit) {
        F2 = CrossSectionFroude(i, q, d + step);
        change = std::min((F1 - FroudeSplit) / (std::fabs(F1 - F2) + 0.01), 1.0) * step;
        d += change;
      } else {
        F2 = CrossSectionFroude(i, q, d - step);
        change = std::min((FroudeSplit - F1) / (std::fabs(F2 - F1) + 0.01), 1.0) * step;
        d -= change;
        step = std::max(0.9 * step, 0.01 * maxdepth);
      }
      if (std::fabs(F1 - FroudeSplit) < 0.01) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      Log("Warning, F 371 9 algorithm failed for time %lf cross-section %d, wlevel = %lf Froude1 = %lf, Froude2 = %lf, "
          "weight = %lf, zmin = %lf, deltaz = %lf, maxdepth = %lf\n",
          stimet.load(), i, d, F1, F2, change, zmin, step, maxdepth);
      d = 2.0 * F94Value1 + zmin;
    }
    for (int j = r.jstart; j <= r.jend; ++j)
      if (const int b = BedOf(i, j)) Bwlevel[b] = d;
  }
}

void SupercriticalPathLevels() {
  const BlockRecord& r = Main();
  for (int k = 0; k < kPathLimit && NoGridSplitPath[k] != 0; ++k) {
    const int b = NoGridSplitPath[k];
    if (b < 1 || b > NoBedCells) continue;
    const int i = Bkooi[b], j = Bkooj[b];
    const int p = BottomOf(i, j);
    if (p < 1) continue;
    // The wet runs along i and along j through the column.
    int i0 = i, i1 = i, j0 = j, j1 = j;
    while (i0 - 1 >= r.istart && BottomOf(i0 - 1, j) >= 1) --i0;
    while (i1 + 1 <= r.iend && BottomOf(i1 + 1, j) >= 1) ++i1;
    while (j0 - 1 >= r.jstart && BottomOf(i, j0 - 1) >= 1) --j0;
    while (j1 + 1 <= r.jend && BottomOf(i, j1 + 1) >= 1) ++j1;
    double A1 = 0.0, Q1 = 0.0, L1 = 0.0, A2 = 0.0, Q2 = 0.0, L2 = 0.0;
    for (int ii = i0; ii <= i1; ++ii) {
      const int q = BottomOf(ii, j);
      BelowTop(q, [&](int c) {
        A1 += 0.5 * (Fareas[Csurfs[c]] + Fareas[Csurfn[c]]);
        Q1 += 0.5 * (Fflux[Csurfs[c]] + Fflux[Csurfn[c]]);
      });
      L1 += Cidist[Top(q)];
    }
    for (int jj = j0; jj <= j1; ++jj) {
      const int q = BottomOf(i, jj);
      BelowTop(q, [&](int c) {
        A2 += 0.5 * (Fareas[Csurfe[c]] + Fareas[Csurfw[c]]);
        Q2 += 0.5 * (Fflux[Csurfe[c]] + Fflux[Csurfw[c]]);
      });
      L2 += Cjdist[Top(q)];
    }
    double hb = 0.0;
    BelowTop(p, [&](int c) { hb += 2.0 * Ckdist[c]; });
    const double zb = Czcenter[p] - Ckdist[p];
    const bool alongI = 0.001 * std::fabs(Q2) < 0.001 * std::fabs(Q1);
    const double A = alongI ? A1 : A2, Q = alongI ? Q1 : Q2, L = alongI ? L1 : L2;
    if (!(A > 0.0)) continue;  // one-cell columns: no area below the top cells
    const double Fr = 0.001 * std::fabs(Q) / (A + 1e-20) / std::sqrt(kGravity * A / (1e-20 + L));
    if (!(Fr > 1.0)) continue;
    const double level = std::pow(Fr, 0.4) * hb + zb;
    if (alongI) {
      for (int ii = i0; ii <= i1; ++ii)
        if (const int bb = BedOf(ii, j)) Bwlevel[bb] = level;
    } else {
      for (int jj = j0; jj <= j1; ++jj)
        if (const int bb = BedOf(i, jj)) Bwlevel[bb] = level;
    }
  }
}

void PathEnergyLevels(int n) {
  if (!Benergy) return;
  const int limit = std::min(5 * Main().iend, kPathLimit);
  for (int k = 0; k < limit && NoGridSplitPath[k] != 0; ++k) {
    const int b = NoGridSplitPath[k];
    if (b < 1 || b > NoBedCells) break;
    const int p = Bcellb[b];
    if (p < 1 || p > NoCells) break;
    Benergy[b] = n - (TopLevel(Top(p)) - (Czcenter[p] - Ckdist[p]));
  }
}

void CrossSectionDischargeLevels() {
  const BlockRecord& r = Main();
  for (int i = r.istart; i <= r.iend; ++i) {
    double zb = 1e300, Q = 0.0, W = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int p = BottomOf(i, j);
      if (p < 1) continue;
      zb = std::min(zb, Czcenter[p] - Ckdist[p]);
      WalkColumnUp("CrossSectionDischargeLevels", p,
                   [&](int c) { Q += 0.5 * (Fflux[Csurfe[c]] + Fflux[Csurfw[c]]); });
      W += 2.0 * Cjdist[Top(p)];
    }
    if (!(W > 0.0)) continue;
    Q = std::max(Q, 0.9 * GroupDischarge[1]);
    const double level = zb + std::pow(Q * Q * 1e-6 / (W * W * kGravity * FroudeSplit * FroudeSplit), 0.333333333);
    for (int j = r.jstart; j <= r.jend; ++j)
      if (const int b = BedOf(i, j)) Bwlevel[b] = level;
  }
}

void NoGridSplit() {
  NoGridSplitPath[0] = 0;
  if (NoBlocks < 1 || !Bwlevel) {
    LogOnce("NoGridSplit arrays", "NoGridSplit: no main block or no level arrays; no lowest levels\n");
    return;
  }
  const BlockRecord& r = Main();
  if (!InStructuredTables(r.iend, r.jend) || !InStructuredTables(r.istart - 1, r.jstart - 1)) {
    LogOnce("NoGridSplit lines", "NoGridSplit: the main block reaches the edge of the grid tables; no lowest levels\n");
    return;
  }
  const double f = MinimumDepth();
  Cxvel[0] = Cyvel[0] = 0.0;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int b = BedOf(i, j);
      if (b < 1) continue;
      if (F371Option != 9) Bwlevel[b] = kNotSet;
      if (Bwlevel2) Bwlevel2[b] = kNoLimit;
      if (Benergy) Benergy[b] = kNotSet;
    }
  const int o = F371Option;
  if (o < 7) LowestFlowingBeds(f);
  else if (o <= 8) RunFroudeLevels();
  else if (o == 9) CrossSectionFroudeLevels();
  else if (o <= 11) SupercriticalColumns();
  else if (o <= 23) FastestColumns(f);
  else if (o <= 35) OneCellVelocityHead(f);
  else if (o <= 47) PressureSlopes(f);
  else PathWalk(f);
  if (NoGridSplitPath[0] > 0) {
    if (F407_1 == 1) SupercriticalPathLevels();
    if (F351Option == 2) PathEnergyLevels(static_cast<int>(f));
  }
}
