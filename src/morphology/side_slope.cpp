#include "morphology/side_slope.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/slope_options.h"
#include "morphology/grid_walk.h"
#include "sediment/suspended.h"

using namespace morphology;

namespace {

// Slopes at or below these move nothing: the corner-level slope of the first form and the bed
// slope of the edge forms.
constexpr double kLeastSlope = 0.02, kLeastEdgeSlope = 0.1;
// A drop must exceed this to count.
constexpr double kLeastDrop = 1e-6;

// The Shields number of size s in bottom cell c as the option code keeps it; 0 or below means
// the column has no bed shear to carry the slope transport.
double Shields(int c, int s) {
  const double tau = Ckinen[c] > 0.0 ? 300.0 * Ckinen[c] : 0.0;
  double theta = tau / ((SedimentDensity - 1.0) * SedimentSize[s] * 9810.0);
  if (SideSlopeShieldsFloor())
    theta = std::max(0.02, theta);
  else if (SideSlopeShieldsShifted())
    theta = 0.4 * theta + 0.06;
  return theta;
}

// 1/sqrt(theta), or 0 for a column without bed shear (whose coefficient has no finite value):
// such a column contributes nothing.
double InverseRootShields(int c, int s) {
  const double theta = Shields(c, s);
  if (!(theta > 0.0) || !std::isfinite(theta)) {
    LogOnce("SideSlope theta", "Side-slope transport: a bottom cell without bed shear moves no sediment\n");
    return 0.0;
  }
  return 1.0 / std::sqrt(theta);
}

// The lowest neighbours of a column and the next lower ones. Neighbours whose drops are equal
// take equal parts: handed to the first of them in the order west, east, south, north (or to the
// one whose drop the last digits made larger), a flat cross-section sent all of a column's sand
// to its south neighbour on a bed and to the north one on its mirror image (the same neighbour,
// numbered the other way), and the two beds parted by 5 to 22 mm of 0.1 to 1 m of bed change
// under F 78 2 and 3.
struct Drops {
  int P[4] = {0, 0, 0, 0}, C[4] = {0, 0, 0, 0};  // the lowest neighbours and the next lower ones
  int nP = 0, nC = 0;
  double Q = 0.0, O = 0.0;  // their drops
};

// Drops closer than this are equal: a level and its mirror image's are computed from the same
// points in another order and may part in the last digits.
constexpr double kEqualDrop = 1e-9;

// Neighbours west, east, south, north of c and the height of c's bottom above their tops.
Drops Lowest(int c) {
  const int nb[4] = {Ccellw[c], Ccelle[c], Ccells[c], Ccelln[c]};
  const double e = Czcenter[c] - Ckdist[c];
  double d[4];
  for (int k = 0; k < 4; ++k) d[k] = CellValid(nb[k]) ? e - (Czcenter[nb[k]] + Ckdist[nb[k]]) : 0.0;
  Drops r;
  for (int k = 0; k < 4; ++k)
    if (CellValid(nb[k]) && d[k] > 0.0) r.Q = std::max(r.Q, d[k]);
  for (int k = 0; k < 4; ++k)
    if (CellValid(nb[k]) && d[k] > 0.0 && d[k] < r.Q - kEqualDrop) r.O = std::max(r.O, d[k]);
  for (int k = 0; k < 4; ++k) {
    if (!CellValid(nb[k]) || !(d[k] > 0.0)) continue;
    if (d[k] >= r.Q - kEqualDrop) r.P[r.nP++] = nb[k];
    else if (d[k] >= r.O - kEqualDrop) r.C[r.nC++] = nb[k];
  }
  return r;
}

// Calls each(i, j, c) for the columns of block 1 with a bottom cell.
template <class F>
void BlockOneColumns(F&& each) {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
    for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j)
      if (const int c = ColumnCell(i, j)) each(i, j, c);
}

double Speed(int c) { return std::hypot(Cxvel[c], Cyvel[c]); }

// Edge columns (bottom cell missing a side neighbour) steeper than kLeastEdgeSlope: their bed
// slope tan(acos(n_z)) and bed cell; false for the others.
bool SteepEdge(int i, int j, int c, double* slope, int* b) {
  *b = ColumnBed(i, j);
  if (!*b) return false;
  if (CellValid(Ccellw[c]) && CellValid(Ccelle[c]) && CellValid(Ccells[c]) && CellValid(Ccelln[c])) return false;
  const int f = Csurfb[c];
  if (f < 1 || f > NoSurfaces) return false;
  const double nz = std::fabs(Fvec_z[f]);
  if (!(nz > 0.0)) return false;
  *slope = std::sqrt(std::max(0.0, 1.0 - nz * nz)) / nz;
  return *slope > kLeastEdgeSlope;
}

}  // namespace

void SideSlopeTransport() {
  BlockOneColumns([](int i, int j, int c) {
    const int b = ColumnBed(i, j);
    if (!b || !(Barea[b] > 0.0)) return;
    double zmax = Bed(i, j), zmin = Bed(i, j);
    for (const auto& [a, d] : {std::pair{i, j - 1}, std::pair{i - 1, j - 1}, std::pair{i - 1, j}}) {
      zmax = std::max(zmax, Bed(a, d));
      zmin = std::min(zmin, Bed(a, d));
    }
    const double S = (zmax - zmin) / std::sqrt(Barea[b]);
    if (!(S > kLeastSlope)) return;
    const Drops d = Lowest(c);
    if (!(d.Q > kLeastDrop)) return;
    for (int s = 1; s <= NoSizes; ++s) {
      const double X = F78Value * InverseRootShields(c, s) * S * 2.0 * Ckdist[c] * Speed(c) * 1000.0;
      if (!(X > 0.0)) continue;
      // c lets out X times its concentration, and its two lowest neighbours take that share by
      // share at the concentration c holds (not the one it had before the step).
      Capm[s][c] += X;
      for (int k = 0; k < d.nP; ++k) AddSideSlopeGain(s, c, d.P[k], X * d.Q / (d.Q + d.O) / d.nP);
      for (int k = 0; k < d.nC; ++k) AddSideSlopeGain(s, c, d.C[k], X * d.O / (d.Q + d.O) / d.nC);
    }
  });
}

namespace {

// The steep edge columns of block 1 whose lowest neighbour lies lower: fn(c, drops, m) with
// m(s) the mass measure of the edge forms for size s per unit of the transported quantity:
// F 78 value x Shields factor x slope x cell height x speed x dt x sqrt(area) x 1000.
template <class F>
void ForSteepEdges(F fn) {
  BlockOneColumns([&](int i, int j, int c) {
    double slope;
    int b;
    if (!SteepEdge(i, j, c, &slope, &b)) return;
    const Drops d = Lowest(c);
    if (!(d.Q > kLeastDrop)) return;
    auto m = [&](int s) {
      return F78Value * InverseRootShields(c, s) * slope * 2.0 * Ckdist[c] * Speed(c) * TimeStep *
             std::sqrt(Barea[b]) * 1000.0;
    };
    fn(c, d, m);
  });
}

}  // namespace

// The edge forms limit what a column lets out by the coefficients its neighbour or itself held
// before the pass: taken from the arrays while the pass fills them, the limit of a column read
// what the columns before it in grid order had already added, and the bed and its mirror image
// (the same columns met in the other order) moved different sand down the same bank: 18.7 mm
// of 0.30 m of bed change apart at the inflow line after 50 steps. So each form decides every
// column's share first and adds them all afterwards.
struct EdgeShare {
  int s, c, P;
  double amount;
};

void SideSlopeTransport2() {
  std::vector<EdgeShare> shares;
  ForSteepEdges([&](int c, const Drops& d, auto m) {
    for (int s = 1; s <= NoSizes; ++s) {
      double W = m(s) * Cconc_old[s][c];
      // Never more than the cell's own source holds.
      W = std::min(W, std::max(Csourcem[s][c], 0.0));
      if (W > 0.0)
        for (int k = 0; k < d.nP; ++k) shares.push_back({s, c, d.P[k], W / d.nP});
    }
  });
  for (const EdgeShare& e : shares) {
    Csourcem[e.s][e.c] -= e.amount;
    Csourcem[e.s][e.P] += e.amount;
  }
}

void SideSlopeTransport3() {
  std::vector<EdgeShare> shares;
  ForSteepEdges([&](int c, const Drops& d, auto m) {
    for (int s = 1; s <= NoSizes; ++s) {
      for (int k = 0; k < d.nP; ++k) {
        const double V = std::min(m(s) * 1000.0 / d.nP, 0.2 * Capm[s][d.P[k]]);
        if (V > 0.0) shares.push_back({s, c, d.P[k], V});
      }
    }
  });
  // What c lets out its lowest neighbour takes, at c's concentration: lowering the neighbour's
  // own central coefficient instead gave it V times its own concentration.
  for (const EdgeShare& e : shares) {
    Capm[e.s][e.c] += e.amount;
    AddSideSlopeGain(e.s, e.c, e.P, e.amount);
  }
}

double SideSlopeSource() {
  BlockOneColumns([](int i, int j, int c) {
    double slope;
    int b;
    if (!SteepEdge(i, j, c, &slope, &b)) return;
    for (int s = 1; s <= NoSizes; ++s)
      Capm[s][c] += F78Value * InverseRootShields(c, s) * slope * 2.0 * Ckdist[c] * Speed(c) * 1000.0;
  });
  return 0.0;
}

