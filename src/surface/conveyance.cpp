// The conveyance equation of F 36 9: one unknown per water column, its water level. The
// discharge through each side of a column follows Strickler's law, Q = Af ks h^(2/3)
// sqrt(S), linearised with the face velocity of the current flow: Q = K (z - z_nb) with
// K = Af ks^2 h^(4/3) / (L u). Every column balances the discharges through its sides with
// the discharges of the groups that enter or leave it (added by FixWaterLevels). Uniform
// flow at normal depth satisfies the equation exactly. Rating curves (G 28) fix the levels
// along given lines from the discharge that crosses them.
#include <algorithm>
#include <cmath>

#include "model/log.h"
#include "model/shared_values.h"  // FirstCell, LastCell
#include "surface/level_equations.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kRatingFixed = 1e30;

// The equation cell of column (i, j): its bottom cell, or its top cell with F 64 flag 1.
int EquationCell(int p) { return F64Flag == 1 ? Top(p) : p; }

// The conveyance of the face between a column and its neighbour: `face` gives the face of
// each cell, `side` the neighbour of each cell, `across` the half width of a cell along the
// face, `along` its half length toward the neighbour, `floor` the smallest face velocity
// and `cap` whether the velocity is kept below twice the wave speed.
//
// The coefficient takes the friction slope of the face's present depth and velocity, and the
// solved levels pass the discharge with that slope. Where a start leaves a mild channel
// shallow and fast, that slope is the steep one of supercritical flow (on a 10 m channel at
// 1/500 from 0.2 m deep, a tenth, 3 m of rise per grid line), and one update lifts the upper
// reach by metres, which the flow carried onto the new grid does not survive. On a bed milder
// than the critical slope of the face's discharge (Strickler's normal depth above the critical
// depth (q^2 / g)^(1/3)), the slow flow that reach will carry is not shallower than the
// critical depth, so a shallower face is taken at the critical depth with its discharge: its
// friction slope is then at most the critical slope, and the levels rise toward the steady
// ones update by update. With the velocity cap (F 473) the face keeps its depth: the cap
// already bounds the slope. `drop` is the bed's fall between the two columns' centres.
template <class Face, class Side>
double Conveyance(int p, int c, int nb, Face face, Side side, const double* across, const double* along, double floor,
                  bool cap, double drop) {
  double flux = 0.0, h = 0.0;
  WalkColumnUp("ConveyanceCoefficients", p, [&](int k) {
    flux += Fflux[face(k)];
    h += Ckdist[k] + Ckdist[side(k)];
  });
  const double width = across[c] + across[nb];
  const double q = width > 0.0 ? std::fabs(flux * 0.001) / width : 0.0;
  const double critical = CriticalDepth(q);
  if (!cap && h < critical && Strickler > 0.0) {
    const double slope = std::fabs(drop) / (along[c] + along[nb]);
    if (MildBed(q, Strickler, slope)) h = critical;
  }
  const double area = width * h;
  double u = area > 0.0 ? std::fabs(flux * 0.001 / area) : 0.0;
  u = std::max(u, floor);
  if (cap) u = std::min(u, 2.0 * std::sqrt(9.81 * h));
  return area * Strickler * Strickler * std::pow(h, 1.33333) / ((along[c] + along[nb]) * u);
}

// Plan area of column (i, j); a column without one gets no coefficient (logged once).
double OwnerArea(int i, int j) {
  const double a = InStructuredTables(i, j) ? ColumnArea[i][j] : 0.0;
  if (a > 0.0) return a;
  LogOnce("conveyance area", "Warning: a column without plan area in the conveyance equation gets no coefficients\n");
  return 0.0;
}

// Pseudo-time factor of F 322; 0 when the time step does not give one.
double PseudoTimeFactor() {
  double r;
  switch (F322_1) {
    case 4: r = 1.0 / (10.0 * TimeStep); break;
    case 2: r = 1.0 / F292Value; break;
    case 3: r = 1.0 / std::sqrt(TimeStep * F292Value); break;
    default: r = 1.0 / TimeStep; break;
  }
  if (std::isfinite(r)) return r;
  LogOnce("conveyance pseudo time", "F 322: no time step for the pseudo-time term of the water-level equation; it is left out\n");
  return 0.0;
}

// Mean of the velocity normal (nx, ny) over the cells of the column from p upward.
double MeanNormalVelocity(int p, double nx, double ny) {
  double s = 0.0;
  const int n = WalkColumnUp("VelocityDifferenceSource", p, [&](int c) { s += Cxvel[c] * nx + Cyvel[c] * ny; });
  return n > 0 ? s / n : 0.0;
}

double Depth(int i, int j) { return Z(i, j) - Zb(i, j); }

// Bed level at the centre of column (i, j): the mean of its corners.
double ColumnBed(int i, int j) { return 0.25 * (Zb(i - 1, j - 1) + Zb(i, j - 1) + Zb(i - 1, j) + Zb(i, j)); }

// Discharge (m3/s) of the columns of a rating-curve line through the faces `first` and
// `second` of their cells (the mean of the two face areas times the cell velocity).
template <class First, class Second>
double LineDischarge(int i1, int i2, int j1, int j2, First first, Second second) {
  double q = 0.0;
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) {
      const int p = InStructuredTables(i, j) ? Bottom(i, j) : 0;
      if (p < 1) continue;
      WalkColumnUp("RatingCurveLevel", p, [&](int c) {
        const int a = first(c), b = second(c);
        q += 0.5 * (Fareax[a] + Fareax[b]) * Cxvel[c] + 0.5 * (Fareay[a] + Fareay[b]) * Cyvel[c];
      });
    }
  return q;
}

}  // namespace

void ConveyanceCoefficients() {
  const int last = std::min(LastCell, NoCells);
  for (int c = std::max(FirstCell, 1); c <= last; ++c)
    Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = Csource[c] = Cap[c] = Cf[c] = 0.0;
  Ckdist[0] = 0.0;
  Fflux[0] = 0.0;
  Csurfw[0] = Csurfs[0] = 0;
  Ccellw[0] = Ccells[0] = 0;
  auto west = [](int k) { return Csurfw[k]; };
  auto westCell = [](int k) { return Ccellw[k]; };
  auto south = [](int k) { return Csurfs[k]; };
  auto southCell = [](int k) { return Ccells[k]; };
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i) {
      // The cross-section velocity of the line: the floor of the face velocities (F 470).
      double section = 0.0;
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int p = Bottom(i, j);
        if (p >= 1) WalkColumnUp("ConveyanceCoefficients", p, [&](int c) { section += Fareas[Csurfw[c]]; });
      }
      const double G = 0.2 * std::max(0.001, GroupDischarge[1] * 0.001 / (section + 1e-30));
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int p = Bottom(i, j);
        if (p < 1) continue;
        const int C = EquationCell(p);
        const int W = Ccellw[C], E = Ccelle[C], S = Ccells[C], N = Ccelln[C];
        Caw[C] = 0.0;
        if (W >= 1) {
          const double K = Conveyance(p, C, W, west, westCell, Cjdist, Cidist, F470_1 > 0 ? G : 1e-4, F473_1 > 0,
                                     ColumnBed(i - 1, j) - ColumnBed(i, j));
          const double a = OwnerArea(i, j), aw = OwnerArea(i - 1, j);
          Caw[C] = a > 0.0 ? K / a : 0.0;
          Cae[W] = aw > 0.0 ? K / aw : 0.0;
        }
        if (E < 1) Cae[C] = 0.0;
        Cas[C] = 0.0;
        if (S >= 1) {
          const double K = Conveyance(p, C, S, south, southCell, Cidist, Cjdist, F470_1 > 1 ? G : 1e-4, false,
                                     ColumnBed(i, j - 1) - ColumnBed(i, j));
          const double a = OwnerArea(i, j), as = OwnerArea(i, j - 1);
          Cas[C] = a > 0.0 ? K / a : 0.0;
          Can[S] = as > 0.0 ? K / as : 0.0;
        }
        if (N < 1) Can[C] = 0.0;
      }
    }
  }
  const double r = F322_1 > 0 ? PseudoTimeFactor() : 0.0;
  ForTakingPartColumns([r](int i, int j, int p) {
    const int C = EquationCell(p);
    const double Zs = 0.25 * (Z(i - 1, j - 1) + Z(i, j - 1) + Z(i - 1, j) + Z(i, j));
    Cap[C] = Cae[C] + Caw[C] + Can[C] + Cas[C];
    Cf[C] = Zs;
    if (F322_1 == 5) {
      const int bed = BedCellOf[i][j];
      const double y = std::max((bed >= 1 && bed <= NoBedCells ? Bfroude[bed] : 0.0) - 0.1, 0.0) + r;
      Csource[C] += Zs * y;
      Cap[C] += y;
    } else if (F322_1 > 0) {
      Csource[C] += Zs * r;
      Cap[C] += r;
    }
    if (Cap[C] == 0.0) {
      // No neighbour and no pseudo-time term: nothing determines the level, which stays.
      LogOnce("conveyance isolated column",
              "Warning: a column without neighbours in the conveyance equation keeps its level (column %d %d)\n", i, j);
      Cap[C] = 1.0;
      Csource[C] = Zs;
    }
  });
}

void VelocityDifferenceSource() {
  ForTakingPartColumns([](int i, int j, int p) {
    const int C = EquationCell(p);
    struct Side {
      int neighbour, column, face;
      int a[2], b[2];  // the face's two grid points
      const double* along;
    } sides[2] = {{Ccellw[C], Ccellw[p], Csurfw[C], {i - 1, j - 1}, {i - 1, j}, Cidist},
                  {Ccells[C], Ccells[p], Csurfs[C], {i - 1, j - 1}, {i, j - 1}, Cjdist}};
    for (int k = 0; k < 2; ++k) {
      const Side& s = sides[k];
      if (s.neighbour < 1 || s.face < 1) continue;
      const double D = 0.5 * (Depth(s.a[0], s.a[1]) + Depth(s.b[0], s.b[1]));
      double F = 0.0;
      WalkColumnUp("VelocityDifferenceSource", p, [&](int c) { F += Fareas[k == 0 ? Csurfw[c] : Csurfs[c]]; });
      const double nx = Fvec_x[s.face], ny = Fvec_y[s.face];
      const double mine = MeanNormalVelocity(p, nx, ny);
      const double theirs = s.column >= 1 ? MeanNormalVelocity(s.column, nx, ny) : 0.0;
      const double src = D * F * (mine - theirs) / (s.along[C] + s.along[s.neighbour]);
      const double az = Faz[Csurfb[C]], azn = Faz[Csurfb[s.neighbour]];
      if (az == 0.0 || azn == 0.0) {
        LogOnce("velocity difference area", "Warning: a column without plan area gets no velocity-difference source\n");
        continue;
      }
      Csource[C] -= src / az;
      Csource[s.neighbour] += src / azn;
    }
  });
}

void RatingCurveLevel() {
  const int records = std::clamp(G28Count, 0, kG28Capacity);
  for (int k = 0; k < records; ++k) {
    const G28Record& g = G28Records[k];
    int i1 = g.i1, i2 = g.i2, j1 = g.j1, j2 = g.j2;
    double Q;
    if (j1 == j2) {
      Q = LineDischarge(i1, i2, j1, j1, [](int c) { return Csurfe[c]; }, [](int c) { return Csurfw[c]; });
    } else if (i1 == i2) {
      Q = LineDischarge(i1, i1, j1, j2, [](int c) { return Csurfs[c]; }, [](int c) { return Csurfn[c]; });
    } else {
      continue;
    }
    // Q = a (z - z0)^b: no discharge is the level z0 itself.
    double z = g.r1;
    if (Q > 0.0 && g.r2 > 0.0 && g.r3 != 0.0) {
      z = g.r1 + std::pow(Q / g.r2, 1.0 / g.r3);
    } else {
      LogOnce("rating curve no discharge",
              "Rating curve %d: discharge %lf or coefficients a = %lf, b = %lf give no level above z0; the level is z0\n", k + 1,
              Q, g.r2, g.r3);
    }
    for (int i = i1; i <= i2; ++i)
      for (int j = j1; j <= j2; ++j) {
        const int p = InStructuredTables(i, j) ? Bottom(i, j) : 0;
        if (p < 1) continue;
        // A column already on an earlier line takes this line's level, not half of it.
        if (Cap[p] < kRatingFixed) Cap[p] += kRatingFixed;
        Csource[p] = z * kRatingFixed;
      }
  }
}
