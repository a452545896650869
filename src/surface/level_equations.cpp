// The level-correction equations of F 36 4, 7 and 8: one unknown per water column, the
// amount by which the column's water level has to move. Between two neighbouring columns the
// pressure field asks for a level difference (the pressure difference of their top cells
// over the unit weight of water); the grid has another; the difference of the two links the
// corrections of the columns. The links are weighted by the flow direction and the Froude
// number: slow flow is controlled from downstream, fast flow from upstream. The reference
// columns and groups hold their levels.
//
// The rule is not a depth-integrated continuity equation: the mass balance of the columns
// is the pressure correction's. It turns the pressure under the water surface into level
// changes: where a top cell holds the higher pressure, the surface above it should stand
// higher by the difference over rho g. For column P (bottom cell, unknown dz_P) and a
// neighbour column n at plan distance d, with top cells t and t_n,
//   L_Pn = clamp((p_t - p_tn) / (rho g d), -F 246 4th, +F 246 4th) d - (z_t - z_tn),
// the level difference the pressure asks for less the one the grid has (F 36 7: the forms of
// F 233, column means of the pressure among them). Each link asks dz_P - dz_n = L_Pn, and
// their weighted sum is the equation of the column:
//   a_P dz_P = sum_n w_n dz_n + b,   a_P = sum_n w_n,   b = sum_n w_n L_Pn,
// over the four side neighbours (F 36 4, w_n divided by d) or the eight with the diagonals
// (F 36 7; F 36 8 with w_n times d). w_n = SlopeFroudeWeight(cos, Fr): cos the angle between
// the flow and the direction to n, Fr the column's Froude number. Slow flow (Fr < 1) is held
// by its downstream neighbours (F 278 0: w = cos / Fr, and 0.03 across the flow), fast flow
// by its upstream ones (w = -cos Fr): information travels the way the long waves do; F 36 7
// and the other F 278 values shape the weights otherwise. F 246 first
// value keeps a fast column at least at its normal or critical depth (L >= h* - h); F 246
// second value and F 322 add to a_P; F 405 adds F 405 / dt (F 36 7). The reference column and
// groups (G 6, F 250) are fixed at their levels (a_P = 1e20; with F 36 9 the unknown is the
// level itself and the groups' discharges enter b). After the solve each grid point of the
// surface moves by the relaxation G 6 fourth value (0.1, times `PressureLevelFactor`) times
// the mean dz of its columns (surfaceUpdate), no column below the critical depth of its
// discharge on a mild bed (KeepAboveCriticalDepth).
#include <algorithm>
#include <cmath>
#include <limits>

#include "grid/references.h"
#include "model/log.h"
#include "model/shared_values.h"  // FirstCell, LastCell
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "surface/equation_parts.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kHeadPerPascal = 1.01937e-4;  // m of water per Pa
constexpr double kSqrtGravity = 3.132091952673165;
constexpr double kFixed = 1e20;
constexpr double kStricklerGrain = 26.0;  // Strickler value of a bed of roughness height 1 m

}  // namespace

namespace surfacework {

// Equation of the active cell range cleared; cells that carry no unknown solve to 0.
void ClearEquation(bool eightNeighbours) {
  const int last = std::min(LastCell, NoCells);
  for (int c = std::max(FirstCell, 1); c <= last; ++c) {
    Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = 0.0;
    if (eightNeighbours && Caee) Caww[c] = Cass[c] = Cann[c] = Caee[c] = 0.0;
    Csource[c] = 0.0;
    Cap[c] = 1e-4;
    Cf[c] = 0.0;
  }
  if (eightNeighbours) {
    Ckdist[0] = 0.0;
    if (InStructuredTables(iPres, jPres)) Zc(iPres, jPres) = GlobZRef;
  }
}

// A column whose equation is nearly free (F 246 second value 4 and 5) gets the diagonal 1
// and the source s.
void RegularWhenFree(int p, double s) {
  if (!(Cap[p] < 0.01)) return;
  Cap[p] = 1.0;
  Csource[p] = s;
}

// The change from depth h to the critical depth of its Froude number Fr.
double CriticalDepthChange(double h, double Fr) { return std::pow(Fr * Fr, 0.3333333) * h - h; }

void EightNeighbours(int p, int nb[8]) {
  const int n = Ccelln[p], w = Ccellw[p], s = Ccells[p], e = Ccelle[p];
  nb[kN] = n;
  nb[kW] = w;
  nb[kS] = s;
  nb[kE] = e;
  nb[kNW] = Ccellw[n] ? Ccellw[n] : Ccelln[w];
  nb[kSW] = Ccellw[s] ? Ccellw[s] : Ccells[w];
  nb[kSE] = Ccelle[s] ? Ccelle[s] : Ccells[e];
  nb[kNE] = Ccelle[n] ? Ccelle[n] : Ccelln[e];
}

// The eight coefficients of bottom cell p, missing neighbours 0.
void StoreEight(int p, const double w[8]) {
  Can[p] = w[kN];
  Caw[p] = w[kW];
  Cas[p] = w[kS];
  Cae[p] = w[kE];
  if (!Caee) return;
  Cann[p] = w[kNW];
  Caww[p] = w[kSW];
  Cass[p] = w[kSE];
  Caee[p] = w[kNE];
}

double Depth(int p) {
  double t = 0.0;
  WalkColumnUp("surface equation", p, [&](int c) { t += Ckdist[c]; });
  return 2.0 * t;
}

double BedDepth(int c) {
  const int b = Cbedcell[c];
  return b >= 1 && b <= NoBedCells ? Bdepth[b] : 0.0;
}

double ColumnPressure(int c) {
  const int b = Cbedcell[c];
  return Bcolumnaverage && b >= 1 && b <= NoBedCells ? Bcolumnaverage[b] : 0.0;
}

// Highest and lowest of the four top corner levels of cell c.
void TopCorners(int c, double* hi, double* lo) {
  const int pts[4] = {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]};
  *hi = -1e300;
  *lo = 1e300;
  for (int q : pts) {
    *hi = std::max(*hi, Pz[q]);
    *lo = std::min(*lo, Pz[q]);
  }
}

// A neighbour whose centre coincides with the column's has no direction and no distance.
bool Coincides(double d) {
  if (d > 1e-12) return false;
  LogOnce("surface coinciding centres",
          "Warning: a neighbour column's centre coincides with its column's in the water-level equation; the neighbour is left out\n");
  return true;
}

// F 36 7: the level difference that the pressure field asks for between the top cells of
// the columns of p and n, less the one the grid has (F 233).
double LevelDifference7(int p, int t, int n, int nt) {
  const double k = kHeadPerPascal;
  const double grid = TopLevel(t) - TopLevel(nt);
  switch (F233Option) {
    case 6: return (ColumnPressure(p) - ColumnPressure(n)) * k - grid;
    case 7: {
      double J = (ColumnPressure(p) - ColumnPressure(n)) * k;
      double thi, tlo, nhi, nlo;
      TopCorners(t, &thi, &tlo);
      TopCorners(nt, &nhi, &nlo);
      // The corner levels take the sign of the difference no further than to 0.
      return J > 0.0 ? std::max(J - (thi - nlo), 0.0) : std::min(J - (tlo - nhi), 0.0);
    }
    case 5: return (Cpres[t] + Cpres[p] - Cpres[nt] - Cpres[n]) * 0.5 * k - grid;
    default: {
      double J = (Cpres[t] - Cpres[nt]) * k;
      const double D = Cpres[t] - Cpres[p] - Cpres[nt] + Cpres[n];
      if (F233Option == 1) J -= D * k;
      if (F233Option == 2) J += D * k;
      if ((F233Option == 3 || F233Option == 4) && t != p && nt != n) {
        const double D2 = Cpres[t] - Cpres[Ccellb[t]] - Cpres[nt] + Cpres[Ccellb[nt]];
        J += F233Option == 3 ? -D2 * k : D2 * k;
      }
      return J - grid;
    }
  }
}

// F 36 7, F 246 third value: the depth that a fast column keeps at least.
double TargetDepth7(double Fr0, double h) {
  switch (F246_3) {
    case -1: return Fr0 > 1.0 ? h : 0.0;
    case -2: return Fr0 > 1.0 ? 1.1 * h : 0.0;
    case -3:
    case -5: return Fr0 > 1.0 ? Fr0 * h : 0.0;
    case -4: return Fr0 > 0.9 ? h : 0.0;
    case -6: return Fr0 > 0.5 ? h : 0.0;
    case -7: return Fr0 > 1.0 ? std::pow(Fr0, 0.66666667) * h : 0.0;
    default: return 0.0;
  }
}

}  // namespace surfacework

namespace {

void Assemble7(int i, int j, int p) {
  int nb[8];
  EightNeighbours(p, nb);
  const int t = Top(p);
  const double h = BedDepth(p);
  double Fr0 = ColumnFroude(p);
  double c[8] = {}, d[8] = {};
  bool use[8] = {};
  double A = 0.0;
  for (int k = 0; k < 8; ++k) {
    const int n = nb[k];
    if (n < 1) continue;
    d[k] = PlanDistance(p, n);
    if (Coincides(d[k])) continue;
    use[k] = true;
    const int nt = Top(n);
    const double U = Cxvel[p] + Cxvel[t] + Cxvel[n] + Cxvel[nt];
    const double V = Cyvel[p] + Cyvel[t] + Cyvel[n] + Cyvel[nt];
    c[k] = (U * (Cxcenter[n] - Cxcenter[p]) + V * (Cycenter[n] - Cycenter[p])) / (std::sqrt(U * U + V * V) * d[k] + 1e-20);
    A += std::fabs(c[k]);
    if (F246_3 == -5) Fr0 = std::max(Fr0, ColumnFroude(n));
  }
  Cap[p] = 1e-20;
  Csource[p] = 0.0;
  const double hstar = TargetDepth7(Fr0, h);
  const double limit = std::fabs(F246_4);
  double w[8] = {};
  for (int k = 0; k < 8; ++k) {
    if (!use[k]) continue;
    const int n = nb[k], nt = Top(n);
    const double J = LevelDifference7(p, t, n, nt);
    double L = std::clamp(J / (d[k] + 1e-20), -limit, limit) * d[k];
    if ((F246_1 == 1 && c[k] < 0.0) || F246_1 == 2) L = std::max(L, hstar - h);
    const double Frn = ColumnFroude(n);
    double wk = SlopeFroudeWeight(c[k], F352_1 != 0 ? Frn : Fr0, -F246_4);
    const bool slowToFast = Fr0 < 1.0 && c[k] > 0.0 && Frn > 1.0;
    const bool fastToSlow = Fr0 > 1.0 && c[k] < 0.0 && Frn < 1.0;
    if ((F352_2 == 1 || F352_2 == 3) && slowToFast) wk = 0.0;
    if ((F352_2 == 2 || F352_2 == 3) && fastToSlow) wk = 0.0;
    w[k] = wk;
    Csource[p] += L * wk;
    Cap[p] += wk;
    if (F283_1 == 1 && Fr0 > 1.0 && c[k] > 0.0 && TopLevel(t) > TopLevel(nt)) Cap[p] += Fr0;
  }
  switch (F246_2) {
    case 1: Cap[p] += A / 2 * (Fr0 > 1.0 ? std::max(11.0 - 10.0 * Fr0, 0.0) : std::max(10.0 * Fr0 - 9.0, 0.0)); break;
    case 2: Cap[p] = std::max(Cap[p], 1.0); break;
    case 3:
      Cap[p] += A / 2 * (Fr0 > 1.0 ? std::max(0.2 * (15.0 - 10.0 * Fr0), 0.0) : std::max(0.2 * (10.0 * Fr0 - 5.0), 0.0));
      break;
    case 4: RegularWhenFree(p, CriticalDepthChange(h, Fr0)); break;
    case 5: RegularWhenFree(p, 0.0); break;
    default: break;
  }
  if (F283_1 == 2) {
    double smallest = 1e300;
    for (int q : {0, 1})
      for (int r : {0, 1}) smallest = std::min(smallest, Z(i - q, j - r) - Zb(i - q, j - r));
    if (smallest < F94Value1) {
      // A nearly dry column takes the mean of its neighbours.
      int count = 0;
      for (int k = 0; k < 8; ++k) {
        w[k] = use[k] ? 1.0 : 0.0;
        count += use[k];
      }
      Cap[p] = count;
      Csource[p] = 0.0;
    }
  }
  StoreEight(p, w);
  if (F322_1 > 0) Cap[p] += F322_1 * Fr0;
}

}  // namespace

namespace surfacework {

void Assemble8(int p) {
  int nb[8];
  EightNeighbours(p, nb);
  const int t = Top(p);
  const double Fr = ColumnFroude(p);
  const double vt = std::sqrt(Cxvel[t] * Cxvel[t] + Cyvel[t] * Cyvel[t] + 1e-20);
  const double h = Depth(p);
  const double limit = std::fabs(F246_4);
  Cap[p] = 1e-20;
  Csource[p] = 0.0;
  double w[8] = {};
  for (int k = 0; k < 8; ++k) {
    if (nb[k] < 1) continue;
    const int n = Top(nb[k]);
    const double dx = Cxcenter[n] - Cxcenter[t], dy = Cycenter[n] - Cycenter[t];
    const double d = std::sqrt(dx * dx + dy * dy + 1e-20);
    const double c = (dx * Cxvel[t] + dy * Cyvel[t]) / (d * vt);
    const double dd = 1.0 / (1.0 / d + 1e-20);
    const double slope = std::clamp((Cpres[t] - Cpres[n]) / d / 9810.0, -limit, limit);
    double L = slope * dd - (TopLevel(t) - TopLevel(n));
    if (c < 0.0) L = std::max(L, -h);
    // The weight grows with the distance to the neighbour.
    w[k] = SlopeFroudeWeight(c, Fr, -F246_4) * dd;
    Csource[p] += L * w[k];
    Cap[p] += w[k];
  }
  StoreEight(p, w);
}

}  // namespace surfacework

namespace {

void Assemble4(int i, int j, int p) {
  const int t = Top(p);
  const int from = F64Flag == 1 ? t : p;
  const int nb[4] = {Top(Ccellw[from]), Top(Ccelle[from]), Top(Ccells[from]), Top(Ccelln[from])};
  double* coefficient[4] = {Caw, Cae, Cas, Can};
  double s = 0.0, tk = 0.0;
  WalkColumnUp("AssembleSurfaceEquation4", p, [&](int c) {
    s += (Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]) * Ckdist[c];
    tk += Ckdist[c];
  });
  const double h = 2.0 * tk;
  const double U = tk > 0.0 ? std::sqrt(s / tk) : 0.0;
  const double Fr = h > 0.0 ? U / std::sqrt(9.81 * h) : 0.0;
  const double vt = std::sqrt(Cxvel[t] * Cxvel[t] + Cyvel[t] * Cyvel[t] + 1e-20);
  // The depth a fast column keeps: the normal depth of a Strickler channel as steep as the
  // bed, or the critical depth on a flat bed.
  double hstar = 0.0;
  const int bottomFace = Csurfb[p];
  const double nz = bottomFace >= 1 && bottomFace <= NoSurfaces ? Fvec_z[bottomFace] : 1.0;
  if (Fr > 1.0 && nz < 0.9) {
    const double ks = Croughness ? Croughness[p] : 0.0;
    hstar = std::pow(U * h / (26.0 / std::pow(ks, 1.0 / 6.0) * std::sqrt(std::acos(nz)) + 1e-20), 0.6);
  } else if (Fr > 1.0 && nz > 0.9) {
    hstar = std::pow(U * h / kSqrtGravity, 0.666666666667);
  }
  for (int k = 0; k < 4; ++k) {
    const int n = nb[k];
    if (n < 1) continue;
    const double dx = Cxcenter[n] - Cxcenter[t], dy = Cycenter[n] - Cycenter[t];
    const double d = std::sqrt(dx * dx + dy * dy);
    if (Coincides(d)) continue;
    double L = PressureSlope(n, t, d);
    const double c = (Cxvel[t] * dx + Cyvel[t] * dy) / (vt * d);
    if ((F246_1 == 1 && c < 0.0) || F246_1 == 2) L = std::max(L, hstar - h);
    // The weight shrinks with the distance to the neighbour.
    const double w = SlopeFroudeWeight(c, Fr, L) / d;
    coefficient[k][p] += w;
    Csource[p] += w * L;
  }
  Cap[p] = Caw[p] + Cae[p] + Cas[p] + Can[p] + 1e-20;
  switch (F246_2) {
    case 2: Cap[p] = std::max(Cap[p], 1.0); break;
    case 4: {
      const int bed = BedCellOf[i][j];
      RegularWhenFree(p, CriticalDepthChange(bed >= 1 && bed <= NoBedCells ? Bdepth[bed] : 0.0, Fr));
      break;
    }
    case 5: RegularWhenFree(p, 0.0); break;
    case 7: Csource[p] += 0.05; break;
    default: break;
  }
  if (F322_1 > 0) Cap[p] += F322_1 * Fr;
}

}  // namespace

namespace surfacework {

// Fixes the lowest cell of a column at level z: the level itself, or, when the unknown is a
// correction, the level less the column's top level.
void FixColumn(int cell, double z, bool level) {
  if (cell < 1 || cell > NoCells) return;
  const int b = BottomCellOf("FixWaterLevels", cell);
  const double value = level ? z : z - TopLevel(Top(b));
  Cap[b] = kFixed;
  Csource[b] = value * kFixed;
}

// The bottom cells of the surfaces of group g fixed at level z (other cells are skipped).
void FixGroup(int g, double z, bool level) {
  if (g < 1 || g >= kDischargeGroups) return;
  const DischargeGroup& d = DischargeGroups[g];
  for (int k = 0; k < GroupSurfaces(d); ++k) {
    const int c = GroupSurfaceCell(d.surf[k]);
    if (c >= 1 && Ccellb[c] == 0) FixColumn(c, z, level);
  }
}

}  // namespace surfacework

namespace {

int ColumnCell(int i, int j) { return InStructuredTables(i, j) ? Bottom(i, j) : 0; }

// The reference columns and groups at their levels.
void FixReferences(double z1, double z2, double zgroup1, double zgroup2, bool level) {
  FixColumn(ColumnCell(iPres, jPres), z1, level);
  if (RefCellNo2 > 0) FixColumn(ColumnCell(iPres2, jPres2), z2, level);
  if (RefGroup > 0) FixGroup(RefGroup, zgroup1, level);
  if (F250_1 > 0) FixGroup(F250_1, zgroup2, level);
}

// The discharge of group g through surface s as a rise rate of the column below it (m/s);
// 0 with a reason logged once when the column has no plan area.
double GroupSource(int g, int s, int* bottom) {
  *bottom = 0;
  const int c = GroupSurfaceCell(s);
  if (c < 1) return 0.0;
  const int b = BottomCellOf("FixWaterLevels", c);
  const int f = Csurfb[b];
  const double faz = f >= 1 && f <= NoSurfaces ? Faz[f] : 0.0;
  if (faz == 0.0) {
    LogOnce("surface source area", "Warning: a discharge-group column without plan area gets no discharge source\n");
    return 0.0;
  }
  *bottom = b;
  const DischargeGroup& d = DischargeGroups[g];
  return Fareas[s] * (GroupDischarge[g] * 0.001 / (d.area + 1e-30)) / faz;
}

}  // namespace

double PlanDistance(int a, int b) { return std::hypot(Cxcenter[a] - Cxcenter[b], Cycenter[a] - Cycenter[b]); }

double ColumnMeanPressure(const int cells[4]) {
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    if (cells[k] < 1 || cells[k] > NoCells) continue;
    double p = 0.0;
    int n = 0;
    const int limit = ColumnWalkLimit();
    for (int c = cells[k]; c > 0; c = Ccellb[c]) {
      if (++n > limit) ColumnWalkError("ColumnMeanPressure", cells[k]);
      p += Cpres[c];
    }
    sum += p / n;
  }
  return sum;
}

void AssembleSurfaceEquation4() {
  ClearEquation(false);
  EachColumn(Assemble4);
  FixWaterLevels();
}

void AssembleSurfaceEquation8() {
  ClearEquation(true);
  EachColumn([](int, int, int p) { Assemble8(p); });
  FixWaterLevels();
}

void AssembleSurfaceEquation7() {
  ClearEquation(true);
  EachColumn(Assemble7);
  if (F405_1 > 0) {
    if (TimeStep > 0.0) EachColumn([](int, int, int p) { Cap[p] += F405_1 / TimeStep; });
    else LogOnce("surface F 405", "F 405: no time step; the time term of the water-level equation is left out\n");
  }
}

void FixWaterLevels() {
  const bool level = SurfaceMethodIs(kConveyanceLevels);
  FixReferences(GlobZRef, ZRef2, GlobZRef, ZRef2, level);
  if (!level) return;
  // The discharges of the groups enter and leave through the columns of their surfaces.
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    for (int k = 0; k < GroupSurfaces(d); ++k) {
      int b = 0;
      const double q = GroupSource(g, d.surf[k], &b);
      if (b >= 1) Csource[b] += d.inflow == 1 ? q : (d.inflow == 0 ? -q : 0.0);
    }
  }
  // No start level below the reference level.
  if (ColumnCell(iPres, jPres) >= 1 && RefCellNo2 == 0)
    ForTakingPartColumns([](int, int, int p) { Cf[p] = std::max(Cf[p], GlobZRef); });
}

namespace {

// The critical-depth hold of the level updates.
//
// The correction equations set the level differences of neighbouring columns to the differences
// of their top-cell pressures. Between two sections of a column's flow that pressure falls by
// the friction loss and by the rise of the velocity head; where the grid's depth grows by dh
// along the flow the velocity head falls by Fr^2 dh, so a level update that follows the pressure
// turns a depth step dh into Fr^2 dh. In subcritical flow (Fr < 1) that shrinks every error of
// the levels, and the surface settles where the pressures lie flat on it; in supercritical flow
// it enlarges them, and the surface runs away from its steady state. A supercritical reach that
// a horizontal start leaves in the upper part of a mild channel is lowered update by update
// until its levels pass the bed.
//
// On a bed milder than the critical slope of its discharge (Strickler's normal depth of the
// column's discharge per width above its critical depth), a reach without a control upstream
// flows subcritical, and the least depth a subcritical reach can take is the critical depth
// (q^2 / g)^(1/3): its specific energy is the least with which the discharge passes. So a
// column on such a bed is not lowered below the critical depth of its discharge per width, and
// a column shallower than that is raised to it; from there its Froude number is 1 and falls,
// and the downstream-controlled links of the slow flow take it to the steady level. On a steep
// bed (normal depth below critical) the fast flow is the steady state and nothing is held.

// The critical depth of column (i, j) with bottom cell B where its bed is milder than the
// critical slope of its discharge, -infinity elsewhere; *h is the column's depth.
double MildCriticalDepth(int i, int j, int B, double* h) {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  *h = 0.0;
  if (!InStructuredTables(i - 1, j - 1) || !InStructuredTables(i, j)) return kNone;
  double qx = 0.0, qy = 0.0;
  WalkColumnUp("surface critical depth", B, [&](int c) {
    const double dz = 2.0 * Ckdist[c];
    qx += Cxvel[c] * dz;
    qy += Cyvel[c] * dz;
    *h += dz;
  });
  const double q = std::hypot(qx, qy);
  const double ks = Croughness ? Croughness[B] : 0.0;
  if (!(q > 0.0) || !(*h > 0.0) || !(ks > 0.0)) return kNone;
  // Bed slope along the flow from the bed levels at the column's corners (the plane through
  // its two diagonals).
  const double ax = xcoord[i][j] - xcoord[i - 1][j - 1], ay = ycoord[i][j] - ycoord[i - 1][j - 1];
  const double bx = xcoord[i - 1][j] - xcoord[i][j - 1], by = ycoord[i - 1][j] - ycoord[i][j - 1];
  const double az = Zb(i, j) - Zb(i - 1, j - 1), bz = Zb(i - 1, j) - Zb(i, j - 1);
  const double det = ax * by - ay * bx;
  if (!(std::fabs(det) > 0.0)) return kNone;
  const double gx = (az * by - bz * ay) / det, gy = (ax * bz - bx * az) / det;
  const double slope = -(gx * qx + gy * qy) / q;
  if (!MildBed(q, kStricklerGrain / std::pow(ks, 1.0 / 6.0), slope)) return kNone;
  return CriticalDepth(q);
}

// The least level correction of column (i, j) with bottom cell B, -infinity where there is none.
double LeastCorrection(int i, int j, int B) {
  double h;
  const double critical = MildCriticalDepth(i, j, B, &h);
  return critical - h;
}

}  // namespace

double LeastPointLevel(int i, int j) {
  double least = -std::numeric_limits<double>::infinity();
  if (!(Z(i, j) > Zb(i, j))) return least;  // a dry point has no flow of its own to hold
  for (int p = i; p <= i + 1; ++p)
    for (int q = j; q <= j + 1; ++q) {
      if (!InStructuredTables(p, q)) continue;
      const int B = Bottom(p, q);
      if (B < 1) continue;
      double h;
      least = std::max(least, Zb(i, j) + MildCriticalDepth(p, q, B, &h));
    }
  return least;
}

double LimitShallowRise(int i, int j, double least, double dz) {
  if (!(Z(i, j) < least)) return dz;
  return std::min(dz, std::max(Z(i, j) - Zb(i, j), 0.0));
}

void LimitShallowColumnRise() {
  EachColumn([](int i, int j, int B) {
    const int e = F64Flag == 1 ? Top(B) : B;
    if (Cap[e] >= 0.5 * kFixed) return;  // a reference column keeps its level
    double h;
    const double critical = MildCriticalDepth(i, j, B, &h);
    if (!(h < critical)) return;
    Cf[e] = std::min(Cf[e], TopLevel(Top(B)) + h);
  });
}

void KeepAboveCriticalDepth() {
  EachColumn([](int i, int j, int B) {
    if (Cap[B] >= 0.5 * kFixed) return;  // a reference column keeps its level
    Cf[B] = std::max(Cf[B], LeastCorrection(i, j, B));
  });
}

void AverageSurfaceValues() {
  if (!Bdzsurface || (F271Option != 3 && F271Option != 4)) return;
  EachColumn([](int, int, int p) {
    const int b = Cbedcell[p];
    if (b < 1 || b > NoBedCells) return;
    Bdzsurface[b] = F271Option == 3 ? Cf[p] : 0.5 * Bdzsurface[b] + 0.5 * Cf[p];
  });
}

void WaterLevelInflowSources() {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (d.inflow != 1) continue;
    for (int k = 0; k < GroupSurfaces(d); ++k) {
      int b = 0;
      const double q = GroupSource(g, d.surf[k], &b);
      if (b < 1) continue;
      if (Cae[b] == 0.0) {
        LogOnce("surface inflow scale", "Warning: an inflow column without an east coefficient gets no discharge source\n");
        continue;
      }
      Csource[b] += q * ((Can[b] + Cas[b] + 2.0 * Cae[b]) / Cae[b] - 1.0);
    }
  }
}

void FixWaterLevelsFromSeries() {
  const double z2 = TimeiLevel(TimeiH2), z1 = TimeiLevel(TimeiH1);
  if (z2 == -1.0) {
    LogOnce("surface series levels", "FixWaterLevelsFromSeries: no \"timei\" levels; nothing is fixed\n");
    return;
  }
  FixReferences(z2, z1, z2, z2, false);
}
