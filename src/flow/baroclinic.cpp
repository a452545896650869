#include "flow/baroclinic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/density.h"

namespace {

constexpr double kWaterWeight = 9810.0;  // 1000 kg/m3 x 9.81 m/s2
constexpr double kLevel = 1e-7;           // centres closer than this lie level

enum Side { kE = 0, kW = 1, kN = 2, kS = 3 };

bool Cell(int c) { return c >= 1 && c <= NoCells; }
double Rho(int c) { return WaterDensity(Cwq[0][c]); }

int Neighbour(int c, int side) {
  const int nb = side == kE ? Ccelle[c] : side == kW ? Ccellw[c] : side == kN ? Ccelln[c] : Ccells[c];
  return Cell(nb) ? nb : 0;
}

bool Level(int a, int b) { return std::fabs(Czcenter[a] - Czcenter[b]) <= kLevel; }

// First-order difference of qE, qP, qW with the sides present as given.
double Difference(double qe, double qp, double qw, bool east, bool west) {
  if (east && west) return 0.5 * (qe - qw);
  if (east) return qe - qp;
  if (west) return qp - qw;
  return 0.0;
}

// Area component of the current equation on face s (0 for none).
double AreaOf(int s) {
  if (s < 1 || s > NoSurfaces) return 0.0;
  return EquationNo == 1 ? Fareax[s] : Fareay[s];
}

// Force of cell e from the density-integral differences di (in i) and dj (in j).
double Force(int e, double di, double dj) {
  return ((AreaOf(Csurfe[e]) + AreaOf(Csurfw[e])) * di + (AreaOf(Csurfn[e]) + AreaOf(Csurfs[e])) * dj) * kWaterWeight /
         2.0;
}

// Cells of the column of top cell t, top down (bounded walk).
void ColumnDown(int t, std::vector<int>& cells) {
  cells.clear();
  int c = t;
  for (int steps = 0; Cell(c) && steps <= znumber + 2; ++steps) {
    cells.push_back(c);
    c = Ccellb[c];
  }
}

int TopOf(int c) {
  for (int steps = 0; Cell(c) && Ccellt[c] != 0 && steps <= znumber + 2; ++steps) c = Ccellt[c];
  return c;
}

// Column piece of cell e: rho kd of e plus that of the cell above (the density integral
// between the two centres); of the X-neighbours for side >= 0.
double Piece(int e, int above) {
  double p = Rho(e) * Ckdist[e];
  if (Cell(above)) p += Rho(above) * Ckdist[above];
  return p;
}
double SidePiece(int e, int above, int side) {
  const int ne = Neighbour(e, side);
  double p = ne ? Rho(ne) * Ckdist[ne] : 0.0;
  if (Cell(above))
    if (const int na = Neighbour(above, side)) p += Rho(na) * Ckdist[na];
  return p;
}

// Applies Csource(e) -= F40 (F(e) - kd(e) Ftot / H) over the cells.
void RemoveColumnMean(const std::vector<int>& cells, const std::vector<double>& force, size_t n) {
  double total = 0.0, height = 0.0;
  for (size_t k = 0; k < n; ++k) {
    total += force[k];
    height += Ckdist[cells[k]];
  }
  if (!(height > 0.0)) return;
  for (size_t k = 0; k < n; ++k) {
    const int e = cells[k];
    Csource[e] -= F40_1 * (force[k] - Ckdist[e] * total / height);
  }
}

// Temperature of the column below topX at level z, linear between the first cell whose centre
// lies below z and the cell above it (the end values beyond the column).
double TemperatureAt(int topx, double z) {
  int c = topx, above = 0;
  for (int steps = 0; Cell(c) && steps <= znumber + 2; ++steps) {
    if (Czcenter[c] < z) break;
    above = c;
    c = Ccellb[c];
  }
  const double* t = Cwq[0];
  if (!Cell(c)) return Cell(above) ? t[above] : 0.0;
  if (!Cell(above)) return t[c];
  const double span = Czcenter[above] - Czcenter[c];
  if (!(span > 0.0)) return t[c];
  const double f = (z - Czcenter[c]) / span;
  return t[c] + f * (t[above] - t[c]);
}

// Lowest centre of the column below topX.
double ColumnFloor(int topx) {
  int c = topx;
  for (int steps = 0; Cell(c) && Ccellb[c] != 0 && steps <= znumber + 2; ++steps) c = Ccellb[c];
  return Czcenter[c];
}

// Variant A: density integrals that follow the water surface of each column.
void SurfaceFollowing(int t, const std::vector<int>& cells) {
  const size_t n = cells.size();
  const double eta = Czcenter[t] + Ckdist[t];
  int topx[4];
  double dx[4];
  for (int side = 0; side < 4; ++side) {
    const int nb = Neighbour(t, side);
    topx[side] = nb ? TopOf(nb) : 0;
    dx[side] = topx[side] ? eta - (Czcenter[topx[side]] + Ckdist[topx[side]]) : 0.0;
  }
  // Contribution of column X over the height of cell c (weight 2 for whole cells, 1 for half).
  auto sideAmount = [&](int c, int side, double weight) {
    const int nb = Neighbour(c, side);
    if (nb && Level(nb, c)) return weight * Ckdist[nb] * Rho(nb);
    return weight * Ckdist[c] * WaterDensity(TemperatureAt(topx[side], Czcenter[c] - dx[side]));
  };
  std::vector<double> force(n, 0.0);
  double own = 0.0, stretch[4] = {0.0, 0.0, 0.0, 0.0};
  bool open[4];
  for (int side = 0; side < 4; ++side) open[side] = topx[side] != 0;
  for (size_t k = 0; k < n; ++k) {
    const int e = cells[k];
    const double ip = own + Ckdist[e] * Rho(e);
    double ix[4];
    bool present[4];
    for (int side = 0; side < 4; ++side) {
      const int nb = Neighbour(e, side);
      present[side] = open[side] && nb && (Level(nb, e) || ColumnFloor(topx[side]) < Czcenter[e] - dx[side]);
      ix[side] = present[side] ? stretch[side] + sideAmount(e, side, 1.0) : 0.0;
    }
    const double di = Difference(ix[kE], ip, ix[kW], present[kE], present[kW]);
    const double dj = Difference(ix[kN], ip, ix[kS], present[kN], present[kS]);
    force[k] = Force(e, di, dj);
    // The stretch down to the next cell: whole heights of e.
    own += 2.0 * Ckdist[e] * Rho(e);
    for (int side = 0; side < 4; ++side) {
      if (!open[side]) continue;
      if (!Neighbour(e, side)) {
        open[side] = false;  // the accumulation stops at the first cell without a neighbour
        continue;
      }
      stretch[side] += sideAmount(e, side, 2.0);
    }
  }
  RemoveColumnMean(cells, force, n);
}

// Pieces and running differences of variants B, C and D over the first n cells.
struct Pieces {
  std::vector<double> force, ci, cj, p, pe, pn;
};
void ComputePieces(const std::vector<int>& cells, size_t n, Pieces& r) {
  r.force.assign(n, 0.0);
  r.ci.assign(n, 0.0);
  r.cj.assign(n, 0.0);
  r.p.assign(n, 0.0);
  r.pe.assign(n, 0.0);
  r.pn.assign(n, 0.0);
  double ci = 0.0, cj = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const int e = cells[k];
    const int above = k > 0 ? cells[k - 1] : 0;
    const double p = Piece(e, above);
    const double pe = SidePiece(e, above, kE), pw = SidePiece(e, above, kW);
    const double pn = SidePiece(e, above, kN), ps = SidePiece(e, above, kS);
    ci += Difference(pe, p, pw, Neighbour(e, kE) != 0, Neighbour(e, kW) != 0);
    cj += Difference(pn, p, ps, Neighbour(e, kN) != 0, Neighbour(e, kS) != 0);
    r.ci[k] = ci;
    r.cj[k] = cj;
    r.p[k] = p;
    r.pe[k] = pe;
    r.pn[k] = pn;
    r.force[k] = Force(e, ci, cj);
  }
}

// Variant B: column-mean densities give the depth-integrated force, distributed by depth.
void ColumnMeans(int t, const std::vector<int>& cells) {
  const size_t n = cells.size();
  const int c = cells.back();
  double sum = 0.0, height = 0.0;
  for (int e : cells) {
    sum += Rho(e) * Ckdist[e];
    height += Ckdist[e];
  }
  if (!(height > 0.0)) return;
  const double rhop = sum / height;
  double rhox[4];
  bool present[4];
  for (int side = 0; side < 4; ++side) {
    int x = Neighbour(t, side);
    double s = 0.0, h = 0.0;
    for (size_t k = 0; k < n && Cell(x); ++k) {
      s += Rho(x) * Ckdist[x];
      h += Ckdist[x];
      x = Ccellb[x];
    }
    rhox[side] = s / (h + 1e-30);
    present[side] = Neighbour(t, side) != 0 && Neighbour(c, side) != 0;
  }
  const double di = Difference(rhox[kE], rhop, rhox[kW], present[kE], present[kW]);
  const double dj = Difference(rhox[kN], rhop, rhox[kS], present[kN], present[kS]);
  const double g = Force(c, di, dj) * 2.0 * height * height / (2.0 * Ckdist[c]);
  Pieces pc;
  ComputePieces(cells, n, pc);
  double phi = 1.0;
  if (F69_1 == 3) {
    // Each component takes its limiter from its own depth-integrated force.
    double total = 0.0;
    for (double f : pc.force) total += f;
    const double c1 = -F40_1 * total;
    const double ratio = -g / (c1 + 1e-30);
    phi = ratio > 0.1 ? std::min(ratio, 1.0) : 0.1;
  }
  for (size_t k = 0; k < n; ++k) {
    const int e = cells[k];
    Csource[e] -= F40_1 * (phi * pc.force[k] - g * Ckdist[e] / height);
  }
}

// Variants C and D: integrals on level layers; the correction terms of the surface fluxes.
void LevelLayers(const std::vector<int>& cells, bool toBottom) {
  size_t n = cells.size();
  if (!toBottom)
    for (size_t k = 0; k < cells.size(); ++k) {
      const int e = cells[k];
      bool level = true;
      for (int side = 0; side < 4; ++side)
        if (const int nb = Neighbour(e, side)) level = level && Level(nb, e);
      if (!level) {
        n = k;
        break;
      }
    }
  if (n == 0) return;
  Pieces pc;
  ComputePieces(cells, n, pc);
  double h = 0.0, mi = 0.0, mj = 0.0, ke = 0.0, kn = 0.0, ze = 0.0, zn = 0.0, he = 0.0, hn = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const int e = cells[k];
    const double kd = Ckdist[e];
    h += kd;
    mi += pc.ci[k] * kd;
    mj += pc.cj[k] * kd;
    if (Neighbour(e, kE)) {
      ke += pc.pe[k] - pc.p[k];
      ze += ke * kd;
      he += kd;
    }
    if (Neighbour(e, kN)) {
      kn += pc.pn[k] - pc.p[k];
      zn += kn * kd;
      hn += kd;
    }
  }
  RemoveColumnMean(cells, pc.force, n);
  if (!(h > 0.0)) return;
  double runE = -ze / (he + 1e-30), runN = -zn / (hn + 1e-30);
  for (size_t k = 0; k < n; ++k) {
    const int e = cells[k];
    CbaroclinicI[e] = pc.ci[k] - mi / h;
    CbaroclinicJ[e] = pc.cj[k] - mj / h;
    if (Neighbour(e, kE)) {
      runE += pc.pe[k] - pc.p[k];
      if (Csurfe[e] >= 1 && Csurfe[e] <= NoSurfaces) Fbaroclinic[Csurfe[e]] = runE;
    }
    if (Neighbour(e, kN)) {
      runN += pc.pn[k] - pc.p[k];
      if (Csurfn[e] >= 1 && Csurfn[e] <= NoSurfaces) Fbaroclinic[Csurfn[e]] = runN;
    }
  }
}

// Variant E: buoyancy of W in stably stratified water, explicit as far as the existing
// source carries it, implicit for the rest.
void VerticalBuoyancy() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int up = Cell(Ccellt[c]) ? Ccellt[c] : 0, down = Cell(Ccellb[c]) ? Ccellb[c] : 0;
    double g = 0.0;
    if (up && down) {
      const double dz = Czcenter[up] - Czcenter[down];
      if (dz != 0.0) g = -(Rho(up) - Rho(down)) / dz;
    } else if (up) {
      g = -(Rho(up) - Rho(c)) / (Ckdist[c] + Ckdist[up]);
    } else if (down) {
      g = -(Rho(c) - Rho(down)) / (Ckdist[c] + Ckdist[down]);
    }
    const double b = std::max(0.0, TimeStep * Cvolume[c] * g * 1000.0 * 9.81);
    if (b == 0.0) continue;
    const double w = Czvel[c];
    double t = Csource[c] / (b * w + 1e-10);
    t = t > 0.0 ? std::min(t, 1.0) : 0.0;
    Csource[c] -= b * t * w;
    Cap[c] += (1.0 - t) * b;
  }
}

}  // namespace

void AddBaroclinicForces() {
  if (F67Option != 1 || !(F40_1 > 0.0) || !Cwq || !Cwq[0]) return;
  if (EquationNo == 3) {
    if (F69_1 > 0 && G40Count >= 1) VerticalBuoyancy();
    return;
  }
  if (EquationNo != 1 && EquationNo != 2) return;
  enum { kNone, kA, kB, kC, kD } variant = kNone;
  if (F69Option2 == 3) variant = kA;
  else if (F69_1 == 2 || F69_1 == 3) variant = kB;
  else if ((F69_1 == 0 || F69_1 == 1) && GridAlgorithm == 0) variant = kC;
  else if ((F69_1 == 0 || F69_1 == 1) && GridAlgorithm == 1200) variant = kD;
  if (variant == kNone) {
    LogOnce("baroclinic variant",
            "Baroclinic forces: F 69 %d %d with F 64 %d selects no variant (level layers need F 64 0 or 1200)\n",
            F69_1, F69Option2, GridAlgorithm);
    return;
  }
  std::vector<int> cells;
  for (int t = FirstCell; t <= LastCell; ++t) {
    if (Ccellt[t] != 0) continue;
    ColumnDown(t, cells);
    if (cells.empty()) continue;
    switch (variant) {
      case kA: SurfaceFollowing(t, cells); break;
      case kB: ColumnMeans(t, cells); break;
      case kC: LevelLayers(cells, false); break;
      case kD: LevelLayers(cells, true); break;
      default: break;
    }
  }
}

void ColumnPieceForces(int t, std::vector<int>* cells, std::vector<double>* force) {
  ColumnDown(t, *cells);
  Pieces r;
  ComputePieces(*cells, cells->size(), r);
  *force = r.force;
}
