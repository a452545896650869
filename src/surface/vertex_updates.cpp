// Vertex updates: a solved water-level equation holds one value per water column (on the
// column's bottom cell); the grid carries its water levels at the grid points, the corners
// of the columns. Each point takes the mean of its columns' values (or an upwind-weighted
// mean), as a level (F 36 9) or as a relaxed correction of its level (the other equations).
// Also here: the rise of the levels against walls, and the small functions that the
// equation assemblies share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "surface/level_equations.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kGravityPressure = 9810.0;  // Pa per m of water

// F 36 9: the solved levels agree with the grid's column depths (see surfaceUpdate).
bool LevelsAlreadyInPlace() {
  double s1 = 0.0, s2 = 0.0;
  ForTakingPartColumns([&](int, int, int p) {
    s1 += Cf[p];
    WalkColumnUp("surfaceUpdate", p, [&](int c) {
      if (Ccellt[c] > 0) s2 += 2.0 * Ckdist[c];
    });
  });
  return std::fabs(s1 - s2) / (s1 + s2) < 0.001;
}

// Damping of a falling level by the Froude number Fm of the point's columns (F 346).
double FallDamping(double Fm) {
  if (F346_1 == 1) return std::max(1.0 - Fm, 1e-4);
  if (F346_1 == 2) return std::max(0.5 - Fm, 0.001);
  return 1.0;
}

// F 369 1: a level that cannot be right stops the computation for good.
void CheckLevel(int i, int j) {
  const double z = Z(i, j);
  if (z >= -1000.0 && z <= 10000.0) return;
  Log("surfaceUpdate: Bug found for z values in grid: (%d,%d), Iter = %d\n", i, j, Iter.load());
  Log("Z levels: %lf %lf\n", Zb(i, j), z);
  if (std::isnan(z)) Z(i, j) = 1000.0;
  HaltForGood(40, "Bug in grid found", -1);
}

// `levels`: the column values are water levels, not corrections (see surfaceUpdate).
void UpdatePoint(int i, int j, bool levels) {
  int a = Bottom(i, j + 1), b = Bottom(i, j), c = Bottom(i + 1, j + 1), d = Bottom(i + 1, j);
  if (a + b + c + d <= 0) return;
  FillPointColumns(b, a, c, d);
  const int n = (a != 0) + (b != 0) + (c != 0) + (d != 0);
  const double sum = Cf[a] + Cf[b] + Cf[c] + Cf[d];
  if (n == 0 || std::isnan(sum)) {
    Log("Error in surface update. index = %d, pres = %lf\n", n, sum);
    Log("Location i=%d, j=%d, zval[0] = %d, %d, %d, %d\n", i, j, a, b, c, d);
    Log("Cpres[i1-4] = %lf %lf %lf %lf\n", Cpres[b], Cpres[a], Cpres[c], Cpres[d]);
    EndProcess(-99);
  }
  const double m = sum / n;
  const double froudes = ColumnFroude(a) + ColumnFroude(b) + ColumnFroude(c) + ColumnFroude(d);
  const double old = Z(i, j);
  double level;
  if (levels) {
    level = F466_1 * old + (1.0 - F466_1) * m;
    if (F346_1 > 0 && level < old) level = old - (old - level) * FallDamping(froudes / n);
  } else {
    double change = m * RefRelax * PressureLevelFactor;
    if (F346_1 > 0 && change < 0.0) change *= FallDamping(froudes / (n + 1e-20));
    level = old + change;
  }
  Z(i, j) = level;
  Surfaces[4][i][j] = level - Zc(i, j);
  Zc(i, j) = level;
  if (F369Option == 1) CheckLevel(i, j);
}

// The columns' values see a grid point only through the means of the four corners of each
// column, so a saw-tooth of the levels along a grid line ((-1)^i along i, (-1)^j along j) is
// invisible to every water-level equation of corrections: a start surface with a step, or the
// one-sided means at the ends of the lines, leave one that the updates never remove, and the
// surface settles on a saw-tooth that depends on the start. Each update relaxes it like the
// rest of the level error: along each line, a point moves by `relax` times the saw-tooth
// that its fourth difference measures (exactly the saw-tooth's amplitude, and 0 for any
// surface that is a cubic along the line, so that uniform flow and a backwater curve keep
// their levels). Only where the five points of the stencil are wet; the two points at each
// end of a line are left to the columns' equations, which see them.
void DampSawTooth(double relax) {
  if (!(relax > 0.0)) return;
  std::vector<double> was;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    const int i0 = r.istart - 1, i1 = r.iend, j0 = r.jstart - 1, j1 = r.jend;
    if (i0 < 0 || j0 < 0 || i1 > inumber || j1 > jnumber) continue;
    const int nj = j1 - j0 + 1;
    auto at = [&](int i, int j) -> double& { return was[static_cast<size_t>(i - i0) * nj + (j - j0)]; };
    for (int pass = 0; pass < 2; ++pass) {
      const int di = pass == 0 ? 1 : 0, dj = 1 - di;
      was.assign(static_cast<size_t>(i1 - i0 + 1) * nj, 0.0);
      for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) at(i, j) = Z(i, j);
      for (int i = i0 + 2 * di; i <= i1 - 2 * di; ++i)
        for (int j = j0 + 2 * dj; j <= j1 - 2 * dj; ++j) {
          bool wet = true;
          for (int k = -2; k <= 2 && wet; ++k) wet = at(i + k * di, j + k * dj) > Zb(i + k * di, j + k * dj);
          if (!wet) continue;
          const double saw = (at(i - 2 * di, j - 2 * dj) - 4.0 * at(i - di, j - dj) + 6.0 * at(i, j) -
                              4.0 * at(i + di, j + dj) + at(i + 2 * di, j + 2 * dj)) /
                             16.0;
          Z(i, j) -= relax * saw;
          if (Surfaces && Surfaces[4]) Surfaces[4][i][j] -= relax * saw;  // part of this update's change
          Zc(i, j) = Z(i, j);
        }
    }
  }
}

// The four columns of a point for the upwind update, at (i, j), (i, j + 1), (i + 1, j + 1)
// and (i + 1, j), completed in the order of that update.
void FillUpwind(int& a, int& b, int& c, int& d) {
  if (!a && b) a = Ccells[b];
  if (!a && d) a = Ccellw[d];
  if (!b && a) b = Ccelln[a];
  if (!b && c) b = Ccellw[c];
  else if (b && !c) c = Ccelle[b];
  if (!c && d) c = Ccelln[d];
  else if (!d && a) d = Ccelle[a];
  if (!d && c) d = Ccells[c];
}

// The corner points of a column side (side 0 west, 1 south, 2 east, 3 north).
void SidePoints(int side, int i, int j, int p[2][2]) {
  static const int kOffsets[4][2][2] = {{{-1, 0}, {-1, -1}}, {{0, -1}, {-1, -1}}, {{0, 0}, {0, -1}}, {{0, 0}, {-1, 0}}};
  for (int k = 0; k < 2; ++k) {
    p[k][0] = i + kOffsets[side][k][0];
    p[k][1] = j + kOffsets[side][k][1];
  }
}

void RaisePoint(int i, int j, double add) {
  Z(i, j) += add;
  Zc(i, j) = Z(i, j);
}

// F 229 1 on column (i, j): the flow that runs into a wall heaps the water up against it, to
// the level of the top cell less the friction loss over the half cell.
void RiseAgainstWalls(int i, int j) {
  const int p = Bottom(i, j);
  if (p < 1) return;
  const int t = Top(p);
  const double u = Cxvel[t], v = Cyvel[t];
  const double speed = std::sqrt(u * u + v * v);
  const double zt = TopLevel(t), ht = 2.0 * Ckdist[t];
  const int neighbour[4] = {Bottom(i - 1, j), Bottom(i, j - 1), Bottom(i + 1, j), Bottom(i, j + 1)};
  const int face[4] = {Csurfw[t], Csurfs[t], Csurfe[t], Csurfn[t]};
  for (int side = 0; side < 4; ++side) {
    if (neighbour[side] >= 1) continue;
    const int f = face[side];
    if (f < 1 || f > NoSurfaces) continue;
    const double c = (u * Fvec_x[f] + v * Fvec_y[f]) / (speed + 1e-20);
    const bool into = side < 2 ? c < -0.5 : c > 0.5;
    if (!into) continue;
    const double dx = side % 2 == 0 ? Cidist[t] : Cjdist[t];
    const double k = std::fabs(c) * std::min(1.0, TimeStep * speed / dx);
    const double loss = std::pow(ht, 0.666667) * Strickler / (speed + 1e-20) + 1e-20;
    const double zw = zt - dx / (loss * loss);
    int pts[2][2];
    SidePoints(side, i, j, pts);
    for (auto& q : pts) RaisePoint(q[0], q[1], std::max(zw - Z(q[0], q[1]), 0.0) * k);
  }
}

// F 229 2 on column (i, j): a nearly dry column with fast flow along two walls is filled to
// the wet depth.
void FillNearlyDry(int i, int j) {
  const int p = Bottom(i, j);
  if (p < 1 || !(ColumnFroude(p) > 0.1)) return;
  const int corner[4][2] = {{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}};
  double dmax = -1e300;
  for (auto& q : corner) dmax = std::max(dmax, Z(q[0], q[1]) - Zb(q[0], q[1]));
  if (!(dmax < F94Value1)) return;
  const double rise = F94Value1 - dmax + 1e-5;
  const double u = Cxvel[p], v = Cyvel[p], speed = std::sqrt(u * u + v * v + 1e-20);
  auto along = [&](int f1, int f2) {
    return ((Fvec_x[f1] + Fvec_x[f2]) * u + (Fvec_y[f1] + Fvec_y[f2]) * v) / speed > 0.5;
  };
  auto raise = [&] {
    for (auto& q : corner) RaisePoint(q[0], q[1], rise);
  };
  if (Bottom(i, j + 1) < 1 && Bottom(i, j - 1) < 1 && along(Csurfn[p], Csurfs[p])) raise();
  if (Bottom(i + 1, j) < 1 && Bottom(i - 1, j) < 1 && along(Csurfe[p], Csurfw[p])) raise();
}

}  // namespace

void surfaceUpdate(ColumnUnknown unknown) {
  Cf[0] = 0.0;
  if (Bfroude) Bfroude[Cbedcell[0]] = 0.0;
  // The switch's F 36 9 equation solves the levels, the driver's own F 36 9 equation
  // corrections of them: taken as levels, those corrections (a few centimetres) would become
  // the water surface and dry the whole grid.
  const bool levels = unknown == ColumnUnknown::kByOption ? SurfaceMethodIs(kConveyanceLevels) : unknown == ColumnUnknown::kLevels;
  // The convergence test of the level equation: the solved levels summed against the
  // summed depths of the columns below their top cells.
  if (levels && SurfaceMethodIs(kConveyanceLevels) && LevelsAlreadyInPlace()) return;
  Cpres[0] = 0.0;
  ForTakingPartPoints([levels](int i, int j) { UpdatePoint(i, j, levels); });
  if (!levels) DampSawTooth(std::min(RefRelax * PressureLevelFactor, 1.0));
  if (F381Given == 1 && NoBlocks >= 1) {
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Z(i, j) = std::clamp(Z(i, j), F381_1, std::max(F381_1, F381_2));
  }
}

void UpwindVertexUpdate() {
  Cf[0] = 0.0;
  ForTakingPartPoints([](int i, int j) {
    int a = Bottom(i, j), b = Bottom(i, j + 1), c = Bottom(i + 1, j + 1), d = Bottom(i + 1, j);
    if (a + b + c + d <= 0) return;
    FillUpwind(a, b, c, d);
    double sum = 0.0, weights = 0.0;
    for (int t : {a, b, c, d}) {
      if (t < 1) continue;
      const double v = (xcoord[i][j] - Cxcenter[t]) * Cxvel[t] + (ycoord[i][j] - Cycenter[t]) * Cyvel[t];
      const double w = v > 0.0 ? v + 1e-10 : 1e-10;
      sum += Cf[t] * w;
      weights += w;
    }
    const double level = Z(i, j) + RefRelax * sum / (weights + 1e-20);
    Z(i, j) = level;
    Zc(i, j) = level;
  });
}

void WallRiseUpdate() {
  if (F229_1 != 1 && F229_1 != 2) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart + 1; i < r.iend; ++i)
      for (int j = r.jstart + 1; j < r.jend; ++j) {
        if (F229_1 == 1) RiseAgainstWalls(i, j);
        else FillNearlyDry(i, j);
      }
  }
}

double PressureSlope(int a, int b, double d) {
  double s = (Cpres[b] - Cpres[a]) / (kGravityPressure * d + 1e-20);
  if (F477_1 > 2) s *= PressureLevelFactor;
  s = std::clamp(s, -std::fabs(F246_4), std::fabs(F246_4));
  return s * d - (TopLevel(b) - TopLevel(a));
}

// Smallest Froude number the slow-flow weight divides by.
constexpr double kStillFroude = 1e-3;
// Cosine below which a neighbour of a slow column counts as upstream (no weight).
constexpr double kLateralCosine = 0.1;

double SlopeFroudeWeight(double c, double Fr, double L) {
  const double T = (std::tanh(-20.0 * c) + 1.0) / 2.0;
  // Slow flow: the weight of the downstream neighbour, rising with the cosine.
  auto slow = [&] { return c >= 0.1 ? c : 10.0 * c * c; };
  // Fast flow: the weight of the upstream neighbour.
  auto fast = [&] { return c > -0.2 ? 5.0 * c * c : -c; };
  auto e = [&] { return Fr < 0.2 ? 0.0 : (Fr > 1.2 ? 10.0 : 10.0 * (Fr - 0.2)); };
  const int f = F278_1;
  double w = 0.0;
  if (f == 0) {
    if (Fr > 1.0 && c < 0.0) {
      w = !SurfaceMethodIs(kEightNeighbourUpwind) ? fast() * Fr : (Fr < 2.0 ? fast() * (Fr - 1.0) : fast());
    } else if (Fr < 1.0 && c > -kLateralCosine) {
      // Slow flow is held from downstream and across: the small weight 0.03 of a neighbour
      // across the flow (cosine near 0) does not hang on the sign of the lateral velocity, or
      // the lines along a straight channel would keep their levels apart wherever that
      // velocity points away from both neighbours. It fades out towards the upstream side.
      const double across = c >= 0.0 ? 0.03 : 0.03 * (1.0 + c / kLateralCosine);
      if (c <= 0.0) {
        w = across;
      } else if (!SurfaceMethodIs(kEightNeighbourUpwind)) {
        // Still water (Fr 0) would give the downstream neighbour an infinite weight and the
        // column's equation no number: the Froude number is taken as at least kStillFroude.
        if (Fr < kStillFroude) LogOnce("surface still froude", "Warning: Froude number %e in the level equation taken as %e\n", Fr, kStillFroude);
        w = slow() / std::max(Fr, kStillFroude) + across;
      } else {
        double x = slow();
        if (Fr < 0.75) x *= 4.0 - 4.0 * Fr;
        w = x + across;
      }
    }
  } else if (RigidLid() || f > 21) {
    w = L;
  } else {
    switch (f) {
      case 1: w = std::max((1.0 - Fr) * c, 0.0); break;
      case 2: w = 0.1 + std::max((1.0 - Fr) * c, 0.0); break;
      case 3: w = std::max((1.3 - Fr) * c, 0.0); break;
      case 4: w = std::max((2.0 - Fr) * c, 0.0); break;
      case 5:
      case 9: w = 1.0; break;
      case 6: w = c < -0.1 ? 0.0 : 1.0; break;
      case 7:
        if (c > -0.1 && Fr < 2.0) w = std::min(2.0 - Fr, 1.0);
        else if (c < -0.5 && Fr > 2.0) w = c * c * (Fr - 1.0);
        break;
      case 8: w = (Fr > 1.0 && c < 0.0) || (Fr < 1.0 && c > 0.0) ? 1.0 : 0.0; break;
      case 10: w = std::max(c, 0.0) + e(); break;
      case 11: {
        const double M = Fr < 1.0 ? 0.0 : (Fr > 2.0 ? 100.0 : 100.0 * (Fr - 1.0));
        w = std::max(c, 0.0) + e() + (c > 0.0 ? 0.0 : -c) * M;
        break;
      }
      case 12: w = Fr > 1.0 && c < 0.0 ? 0.0 : std::max(c, 0.0) + e(); break;
      case 13:
        if (Fr > 0.9 && Fr < 1.1 && c > 0.0) w = std::max(T, 5.0 * (1.1 - Fr));
        else if (Fr < 0.9 && c > 0.0) w = std::max(T, 1.0 / (Fr + 0.1));
        else w = T;
        break;
      case 14: w = std::max(T, 1.0 / (Fr + 0.1)); break;
      case 15: {
        const double V = F351Value;
        if (Fr > 1.0 && Fr < V && c > 0.0) w = std::max(T, (V - Fr) / (V - 1.0 + 1e-8));
        else if (Fr < 1.0 && c > 0.0) w = std::max(T, 1.1 / (Fr + 0.1));
        else w = T;
        break;
      }
      case 16:
      case 18: {
        const double t = f == 16 ? T : (std::tanh(10.0 * (-c - 0.1)) + 1.0) / 2.0;
        if (Fr > 1.0 && Fr < 1.1 && c > 0.0) w = std::max(t, 10.0 * (1.1 - Fr));
        else if (Fr < 1.0 && c > 0.0) w = std::max(t, 1.1 / (Fr + 0.1));
        else w = t;
        break;
      }
      case 17: w = Fr < 1.0 && c > 0.0 ? std::max(T, 1.1 / (Fr + 0.1)) : T; break;
      case 19:
      case 20: {
        const double t = std::clamp(5.0 * std::max(0.2 - c, 1.2 - Fr), 0.0, 1.0);
        w = t;
        if (f == 20 && Fr < 1.0 && c > -0.1) w = std::max(t, 1.1 / (Fr + 0.1) * std::min(1.0, 5.0 * (c + 0.1)));
        break;
      }
      case 21: w = std::max(c, 0.0); break;
      default: break;
    }
  }
  if (F154_1 == 5) w += F154_2;
  return w + F406_1;
}

void CheckSurfaceCoefficients(int location) {
  int count = 0;
  double sap = 0.0, ssource = 0.0, sf = 0.0;
  ForTakingPartColumns([&](int, int, int p) {
    if (!(Cap[p] < 1e10)) return;
    ++count;
    sap += Cap[p];
    ssource += Csource[p];
    sf += Cf[p];
  });
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const int last = std::min(BlockTable[b].lastcell, NoCells);
    for (int c = std::max(BlockTable[b].firstcell, 1); c <= last; ++c) {
      if (Ccellb[c] != 0) continue;
      const bool strange = Cap[c] < 1e-5 || Cae[c] < -1e-10 || Caw[c] < -1e-10 || Cas[c] < -1e-10 ||
                           Can[c] < -1e-10 || Cf[c] > 1000.0 || Cf[c] < -1000.0;
      if (!std::isnan(Cf[c]) && !(std::fabs(Cf[c]) > 1e-10 && strange)) continue;
      Log("Warning, strange values in surface algorithm, F 36 %d, cell %d\n", SurfaceMethod(), c);
      Log("Called from location %d\n", location);
      Log("Cap, Cae, Caw, Cas, Can, Cf, Csource = %lf %lf %lf %lf %lf %lf %lf\n", Cap[c], Cae[c], Caw[c], Cas[c], Can[c],
          Cf[c], Csource[c]);
      Log("Froude no.: %lf\n", ColumnFroude(c));
    }
  }
  if (location == 9 && DebugLetter == 'D') {
    Log("Special data for F 369 1: \n");
    for (int b = 1; b <= 12; ++b)
      Log("Block %d, cellstart %d, cellend %d\n", b, BlockTable[b].firstcell, BlockTable[b].lastcell);
    Log("\n");
  }
  if (SurfaceMethodIs(kFourNeighbourCorrections) || SurfaceMethodIs(kEightNeighbourUpwind)) {
    if (count > 0)
      Log("Surface sums: Cap = %lf, Csource = %lf, Cf = %lf\n", sap / count, ssource / count, sf / count);
    else
      LogOnce("surface sums", "Surface sums: no column with an open equation\n");
  }
}
