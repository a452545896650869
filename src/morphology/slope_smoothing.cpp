// Smoothing of the bed between columns and grid points (F 144), and the slide transfer of
// bed material between two grid points.
#include "morphology/slope_smoothing.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "morphology/grid_walk.h"
#include "sediment/critical_shear.h"  // CosAngle2D

using namespace morphology;

double SlideMoved[kSizeTable];
double TopLayerCapacity = 0.0;

namespace {
const RunStartReset kFreshRun([] {
  std::fill(SlideMoved, SlideMoved + kSizeTable, 0.0);
  TopLayerCapacity = 0.0;
});
}  // namespace

namespace {

double& Z(int i, int j) { return Bed(i, j); }

// Every level change of a point goes to the bed-movement plane too.
void Add(int i, int j, double d) {
  if (PointInTable(i, j)) MoveBed(i, j, d);
}

// The four columns around grid point (i, j): (i, j), (i+1, j), (i, j+1), (i+1, j+1).
bool AroundExist(int i, int j) {
  return ColumnCell(i, j) && ColumnCell(i + 1, j) && ColumnCell(i, j + 1) && ColumnCell(i + 1, j + 1);
}

// Sum of the bottom-face areas of the columns around grid point (i, j).
double AreaAround(int i, int j) {
  double a = 0.0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int c = ColumnCell(i + di, j + dj);
      if (c) a += Careaz[c];
    }
  return a;
}

// Column quantities of the exchange rules.
struct ColumnState {
  int c = 0;
  double H = 0.0, dune = 0.0, C = 0.0, U = 0.0, A = 0.0;
};

ColumnState StateOf(int i, int j) {
  ColumnState s;
  s.c = ColumnCell(i, j);
  if (!s.c) return s;
  const int b = BedOfCell(s.c);
  s.H = ColumnDepthFrom(s.c);
  s.dune = b && Bformheight ? Bformheight[b] : 0.0;
  s.C = Cconc[0][s.c];
  s.U = std::hypot(Cxvel[s.c], Cyvel[s.c]);
  const int f = Csurfb[s.c];
  s.A = f >= 1 && f <= NoSurfaces ? Fareas[f] : 0.0;
  return s;
}

// Options 1 and 3: an exchange across the shared side of every pair of neighbouring columns.
void ExchangeAlongSides(int option) {
  const double c = F144Value, dt = TimeStep;
  auto pair = [&](int pi, int pj, int qi, int qj, int ai, int aj, int bi, int bj) {
    const ColumnState P = StateOf(pi, pj), Q = StateOf(qi, qj);
    if (!P.c || !Q.c) return;
    const double Aa = AreaAround(ai, aj), Ab = AreaAround(bi, bj);
    if (!(Aa + Ab > 0.0)) return;
    const double o = Aa / (Aa + Ab);
    if (option == 1) {
      auto T = [&](const ColumnState& X) {
        return X.H * X.dune * 7.3 * 0.5 / (X.U * 2.0 * X.C * Ckdist[X.c] * SolidFraction + 1e-10);
      };
      const double t = std::max(0.5 * (T(P) + T(Q)), 20.0 * dt);
      const double M = (Z(ai, aj) - Z(bi, bj)) * dt * c / t;
      Add(ai, aj, -(1.0 - o) * M);
      Add(bi, bj, o * M);
    } else {
      auto K = [&](const ColumnState& X) {
        return 4.0 * X.C * Ckdist[X.c] * X.U * dt * X.dune / (X.H * 7.3 * X.A * SolidFraction + 1e-20);
      };
      // The same weights whichever point is higher: the two levels move toward each other.
      // The weights of option 1: the point that carries more area moves less, so the volume
      // under the two points stays the same.
      const double M = (Z(ai, aj) - Z(bi, bj)) * (K(P) + K(Q)) * c * 0.5;
      Add(ai, aj, -(1.0 - o) * M);
      Add(bi, bj, o * M);
    }
  };
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) pair(i, j, i + 1, j, i, j, i, j - 1);
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) pair(i, j, i, j + 1, i, j, i - 1, j);
  }
}

double MoveOf(int i, int j) { return Bedmove[ColumnBed(i, j)]; }

// Option 5: the column moves are smoothed with their four side neighbours.
void SmoothColumnMoves() {
  const double c = F144Value;
  Bedmove[0] = 0.0;
  auto visit = [&](int i, int j) {
    const int b = BedOfCell(ColumnCell(i, j));
    if (!b || !CellValid(Bcellb[b]) || !(std::fabs(Bedmove[b]) > 1e-12)) return;
    Bedmove[b] += c * 0.125 * (MoveOf(i + 1, j) + MoveOf(i - 1, j) + MoveOf(i, j + 1) + MoveOf(i, j - 1));
  };
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) visit(i, j);
    for (int i = r.iend; i >= r.istart; --i)
      for (int j = r.jend; j >= r.jstart; --j) visit(i, j);
  }
}

// Option 6: gravity transport of the moving sediment down the bed normal.
void GravityTransport() {
  const double dt = TimeStep;
  Bedmove[0] = 0.0;
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int c = ColumnCell(i, j), b = BedOfCell(c);
        if (!c || !b) continue;
        const double tau = 300.0 * Ckinen[c];
        // Without bed shear the transport factor theta^-1/2 has no value: no move.
        if (!(tau > 0.0)) continue;
        const int f = Csurfb[c];
        if (f < 1 || f > NoSurfaces) continue;
        const double nx = Fvec_x[f], ny = Fvec_y[f], nz = Fvec_z[f];
        const double sine = std::sqrt(std::max(0.0, 1.0 - nz * nz));
        double S = 0.0;
        for (int s = 1; s <= NoSizes; ++s) {
          const double theta = tau / (std::fabs(CriticalShields) * SedimentSize[s] * (SedimentDensity - 1.0) * 9810.0);
          S += std::pow(theta, -0.5) * 0.6 * sine * Cconc[s][c];
        }
        const double U = std::hypot(Cxvel[c], Cyvel[c]);
        const double V = std::min(2.0 * U * Ckdist[c] / SolidFraction * dt * S, BSedDistrib[1][0][b]);
        // Down the slope the corners rise, up the slope they come down; the material only moves
        // within the column, so the changes, each weighed by the area its corner carries, sum
        // to zero.
        const int ci[4] = {i, i, i - 1, i - 1}, cj[4] = {j, j - 1, j - 1, j};
        double dz[4], w[4], wsum = 0.0, net = 0.0;
        for (int k = 0; k < 4; ++k) {
          dz[k] = CosAngle2D(nx, ny, xcoord[ci[k]][cj[k]] - Cxcenter[c], ycoord[ci[k]][cj[k]] - Cycenter[c]) * V;
          w[k] = CarriedArea(ci[k], cj[k]);
          wsum += w[k];
          net += w[k] * dz[k];
        }
        const double shift = wsum > 0.0 ? net / wsum : 0.0;
        for (int k = 0; k < 4; ++k) Add(ci[k], cj[k], dz[k] - shift);
      }
  }
}

double MeanOfFour(int i, int j) { return 0.25 * (Z(i + 1, j) + Z(i - 1, j) + Z(i, j + 1) + Z(i, j - 1)); }
bool AboveFour(int i, int j) {
  const double z0 = Z(i, j);
  return z0 > Z(i + 1, j) && z0 > Z(i - 1, j) && z0 > Z(i, j + 1) && z0 > Z(i, j - 1);
}

// Lowers point (i, j) by D and gives the bed volume that takes to the neighbours, all raised by
// the same amount: D times the plan area the point carries over the sum of theirs (D / 4 where
// all five carry equal areas). A point on the wet edge or beside unequal columns carries less
// or more area than the point it smooths, so equal level changes would make or lose volume.
void SpreadToNeighbours(int i, int j, double D, const int (*nb)[2], int count) {
  double around = 0.0;
  for (int k = 0; k < count; ++k) around += PointInTable(nb[k][0], nb[k][1]) ? CarriedArea(nb[k][0], nb[k][1]) : 0.0;
  if (!(around > 0.0)) return;
  const double rise = D * CarriedArea(i, j) / around;
  Add(i, j, -D);
  for (int k = 0; k < count; ++k)
    if (PointInTable(nb[k][0], nb[k][1]) && CarriedArea(nb[k][0], nb[k][1]) > 0.0) Add(nb[k][0], nb[k][1], rise);
}

void SpreadToFour(int i, int j, double D) {
  const int nb[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
  SpreadToNeighbours(i, j, D, nb, 4);
}

bool InnerPoint(int i, int j, int reach) {
  return PointInTable(i - reach, j - reach) && PointInTable(i + reach, j + reach);
}

// Options 9 and 10: isolated peaks are flattened.
void Peaks(bool isolated) {
  const double c = F144Value;
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    const int ilast = isolated ? r.iend - 2 : r.iend - 1, jlast = isolated ? r.jend - 2 : r.jend - 1;
    for (int i = r.istart + 1; i <= ilast; ++i)
      for (int j = r.jstart + 1; j <= jlast; ++j) {
        if (!InnerPoint(i, j, isolated ? 2 : 1) || !AroundExist(i, j) || !AboveFour(i, j)) continue;
        if (isolated && !(Z(i + 1, j) < Z(i + 2, j) && Z(i - 1, j) < Z(i - 2, j) && Z(i, j + 1) < Z(i, j + 2) &&
                          Z(i, j - 1) < Z(i, j - 2)))
          continue;
        SpreadToFour(i, j, c * (Z(i, j) - MeanOfFour(i, j)));
      }
  }
}

bool Twisted(int i, int j) {
  const double c = F144Value;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int b = BedOfCell(ColumnCell(i + di, j + dj));
      if (!(c < std::fabs(b ? Bslopediff[b] : 0.0))) return false;
    }
  return true;
}

// Options 11 and 12: Laplacian smoothing, forward and backward.
void Laplacian(bool twisted_only) {
  const double c = F144Value;
  auto point = [&](int i, int j) {
    if (!InnerPoint(i, j, 1) || !AroundExist(i, j)) return;
    if (twisted_only && !Twisted(i, j)) return;
    SpreadToFour(i, j, c * (Z(i, j) - MeanOfFour(i, j)));
  };
  const bool wide = NoBlocks >= 1 && BlockTable[1].jend > BlockTable[1].jstart;
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    if (wide || twisted_only) {
      for (int i = r.istart + 1; i <= r.iend - 1; ++i)
        for (int j = r.jstart + 1; j <= r.jend - 1; ++j) point(i, j);
      for (int i = r.iend - 1; i >= r.istart + 1; --i)
        for (int j = r.jend - 1; j >= r.jstart + 1; --j) point(i, j);
      continue;
    }
    // One column wide: the two long grid lines are smoothed along i.
    auto line = [&](int i) {
      if (!ColumnCell(i, r.jend) || !ColumnCell(i + 1, r.jend)) return;
      for (int j : {r.jend, r.jend - 1}) {
        if (!PointInTable(i - 1, j) || !PointInTable(i + 1, j)) continue;
        const int nb[2][2] = {{i + 1, j}, {i - 1, j}};
        SpreadToNeighbours(i, j, c * (Z(i, j) - 0.5 * (Z(i + 1, j) + Z(i - 1, j))), nb, 2);
      }
    };
    for (int i = r.istart + 1; i <= r.iend - 1; ++i) line(i);
    for (int i = r.iend - 1; i >= r.istart + 1; --i) line(i);
  }
}

// Option 13: smoothing limited by the column moves around each point.
void LimitedSmoothing() {
  const double c = F144Value;
  Bedmove[0] = 0.0;
  auto point = [&](int i, int j) {
    if (!InnerPoint(i, j, 1)) return;
    const double limit =
        c * 0.25 *
        (std::fabs(MoveOf(i, j)) + std::fabs(MoveOf(i + 1, j)) + std::fabs(MoveOf(i, j + 1)) +
         std::fabs(MoveOf(i + 1, j + 1)));
    const double D = std::clamp(Z(i, j) - MeanOfFour(i, j), -limit, limit);
    SpreadToFour(i, j, D);
  };
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) point(i, j);
    for (int i = r.iend - 1; i >= r.istart; --i)
      for (int j = r.jend - 1; j >= r.jstart; --j) point(i, j);
  }
}

bool Supercritical(int i, int j) {
  const int b = BedOfCell(ColumnCell(i, j));
  return b && Bfroude && Bfroude[b] > 0.6;
}

// Option 14: points next to supercritical flow move toward the mean of those neighbours.
void SupercriticalSmoothing() {
  const double c = F144Value;
  Cbedcell[0] = 0;
  if (Bfroude) Bfroude[0] = 0.0;
  auto point = [&](int i, int j) {
    if (!InnerPoint(i, j, 1)) return;
    double sum = 0.0;
    int n = 0;
    if (ColumnCell(i, j) && (Supercritical(i, j) || Supercritical(i + 1, j))) sum += Z(i, j - 1), ++n;
    if (Supercritical(i + 1, j) || Supercritical(i + 1, j + 1)) sum += Z(i + 1, j), ++n;
    if (Supercritical(i + 1, j + 1) || Supercritical(i, j + 1)) sum += Z(i, j + 1), ++n;
    if (Supercritical(i, j + 1) || Supercritical(i, j)) sum += Z(i - 1, j), ++n;
    if (n > 0) Add(i, j, c * (sum / n - Z(i, j)));
  };
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) point(i, j);
    for (int i = r.iend; i >= r.istart - 1; --i)
      for (int j = r.jend; j >= r.jstart - 1; --j) point(i, j);
  }
}

}  // namespace

void SmoothBedLevels() {
  switch (F144Option) {
    case 1: ExchangeAlongSides(1); break;
    case 3: ExchangeAlongSides(3); break;
    case 5: SmoothColumnMoves(); break;
    case 6: GravityTransport(); break;
    case 9: Peaks(true); break;
    case 10: Peaks(false); break;
    case 11: Laplacian(false); break;
    case 12: Laplacian(true); break;
    case 13: LimitedSmoothing(); break;
    case 14: SupercriticalSmoothing(); break;
    default: break;
  }
}

double SlideTakeSediment(int b, double x) {
  if (!BedValid(b) || !(x > 0.0)) return 0.0;
  double& T0 = BSedDistrib[0][0][b];
  double& T1 = BSedDistrib[1][0][b];
  // Taken from the top: layer 1 first, then layer 0; never more than the two hold.
  const double t = std::min(x, T0 + T1);
  const double from1 = std::min(t, T1), from0 = t - from1;
  for (int s = 1; s <= NoSizes; ++s)
    SlideMoved[s] += (BSedDistrib[1][s][b] * from1 + BSedDistrib[0][s][b] * from0) * Barea[b];
  // Layer 1 keeps its thickness while the column holds it: what stays of it mixed with what
  // comes up from layer 0, whose own composition does not change.
  const double left = T1 - from1, total = T0 + T1 - t;
  const double top = std::min(T1, total), up = top - left;
  if (top > 0.0)
    for (int s = 1; s <= NoSizes; ++s)
      BSedDistrib[1][s][b] = (BSedDistrib[1][s][b] * left + BSedDistrib[0][s][b] * up) / top;
  T1 = top;
  T0 = total - top;
  return t;
}

void SlidePutSediment(int b, double x) {
  if (!BedValid(b) || !(x > 0.0)) return;
  double& T0 = BSedDistrib[0][0][b];
  double& T1 = BSedDistrib[1][0][b];
  // The deposit lies on top of layer 1. Layer 1 keeps its thickness (or grows up to the
  // capacity) and takes the top of the two; the rest of both goes into layer 0.
  const double top = std::max(T1, std::min(TopLayerCapacity, T1 + x));
  const double dep1 = std::min(x, top), old1 = top - dep1;
  const double dep0 = x - dep1, old0 = T1 - old1;
  const double below = T0 + dep0 + old0;
  for (int s = 1; s <= NoSizes; ++s) {
    const double f1 = BSedDistrib[1][s][b], f0 = BSedDistrib[0][s][b];
    if (top > 0.0) BSedDistrib[1][s][b] = (SlideMoved[s] * dep1 + f1 * old1) / top;
    if (below > 0.0) BSedDistrib[0][s][b] = (f0 * T0 + SlideMoved[s] * dep0 + f1 * old0) / below;
  }
  T1 = top;
  T0 = below;
}

void SlideTransferSediment(double x, int b1, int b2, int b3, int b4, int b5, int b6, int i1, int j1, int i2, int j2) {
  for (int s = 0; s <= NoSizes; ++s) SlideMoved[s] = 0.0;
  const double q = 0.25 * x;
  // Each column around the giving point gives a quarter of x (less where it holds less); the
  // point comes down by what was taken, spread over the area those columns carry.
  double given = 0.0;
  for (int b : {b1, b2, b3, b4})
    if (BedValid(b)) given += Barea[b];
  for (int b : {b1, b2, b3, b4})
    if (BedValid(b)) SlideTakeSediment(b, q);
  for (int s = 1; s <= NoSizes; ++s) SlideMoved[0] += SlideMoved[s];
  const double V = SlideMoved[0];
  double B = 0.0;
  for (int b : {b1, b2, b5, b6})
    if (BedValid(b)) B += Barea[b];
  if (!(V > 0.0) || !(given > 0.0) || !(B > 0.0)) return;
  Add(i1, j1, -4.0 * V / given);
  Add(i2, j2, 4.0 * V / B);
  // The material moved, as the size fractions of the deposit, laid evenly over the columns
  // around the receiving point: what the grid gains, their stacks gain.
  for (int s = 1; s <= NoSizes; ++s) SlideMoved[s] /= V;
  for (int b : {b1, b2, b5, b6})
    if (BedValid(b)) SlidePutSediment(b, V / B);
}
