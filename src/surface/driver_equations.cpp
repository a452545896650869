// The free-surface driver's own water-level equations, one unknown per water column on its
// bottom cell. The four-neighbour forms (F 36 4: the correction of each column's level; F 36
// 21: the level itself) and the eight-neighbour forms (F 36 7, 8 and 9: corrections) link the
// columns by the level differences that the top-cell pressures of the three-dimensional flow
// ask for, weighted by the flow direction and the Froude number: slow flow is controlled
// from downstream, fast flow from upstream. Many options hold supercritical and outflow
// columns at a target depth. The reference column and the reference groups hold their
// levels; the solution moves the grid points.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "grid/references.h"
#include "gridgen/gridgen.h"  // OldBottomCell
#include "model/arrays.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"  // FirstCell, LastCell
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "solver/surface_equation.h"
#include "surface/equation_parts.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kGravity = 9.81;
constexpr double kGravityPressure = 9810.0;  // Pa per m of water
constexpr double kSqrtGravity = 3.132091952673165;
constexpr double kTwiceSqrtGravity = 6.26418390534633;
constexpr double kStricklerGrain = 26.0;
constexpr double kFixed = 1e20;
constexpr double kSteepFace = 0.9;       // a bottom face whose normal has a smaller z is steep
constexpr double kSmallResidual = 0.005;  // F 427 4: summed pressure residuals of two cells

// Sides of the four-neighbour forms: 1 W, 2 S, 3 E, 4 N (index 0 .. 3).
enum { kWest, kSouth, kEast, kNorth };
double* SideCoefficient(int k) {
  double* const a[4] = {Caw, Cas, Cae, Can};
  return a[k];
}
int SideFace(int c, int k) {
  const int f[4] = {Csurfw[c], Csurfs[c], Csurfe[c], Csurfn[c]};
  return f[k];
}
int SideNeighbour(int c, int k) {
  const int n[4] = {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]};
  return n[k];
}
double SideSign(int k) { return k == kEast || k == kNorth ? 1.0 : -1.0; }

// Mean speed, depth and Froude number of the column of bottom cell p.
struct ColumnFlow {
  double U = 0.0, h = 0.0, Fr = 0.0;
};
ColumnFlow FlowOf(int p) {
  double s = 0.0, tk = 0.0;
  WalkColumnUp("surface equation", p, [&](int c) {
    s += Ckdist[c] * (Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]);
    tk += Ckdist[c];
  });
  ColumnFlow f;
  f.h = 2.0 * tk;
  f.U = tk > 0.0 ? std::sqrt(s / tk) : 0.0;
  f.Fr = f.h > 0.0 ? f.U / std::sqrt(kGravity * f.h) : 0.0;
  return f;
}

// z component of the normal of the bottom face of cell p (1 for a level bed).
double BottomNormalZ(int p) {
  const int f = Csurfb[p];
  return f >= 1 && f <= NoSurfaces ? Fvec_z[f] : 1.0;
}

// Strickler's normal depth of speed U on the bed of cell p for the roughness r.
double NormalDepth(int p, double U, double r) {
  const double nz = BottomNormalZ(p);
  return std::pow(U / (kStricklerGrain / std::pow(r, 1.0 / 6.0) * std::sqrt(std::acos(std::min(nz, 1.0))) + 1e-20), 1.5);
}

double CellRoughness(int p) { return Croughness ? Croughness[p] : 0.0; }

// F 438: how the direction of a neighbour is weighed.
int DirectionOption() {
  if (F438_1 >= 0 && F438_1 <= 2) return F438_1;
  LogOnce("surface F 438", "F 438 %d selects no velocity norm; the top-cell velocity is used (as F 438 0)\n", F438_1);
  return 0;
}

// Depths at the two grid points of side k of column (i, j).
void SideDepths(int i, int j, int k, double* d1, double* d2) {
  static const int kOffsets[4][2][2] = {{{-1, 0}, {-1, -1}}, {{0, -1}, {-1, -1}}, {{0, 0}, {0, -1}}, {{0, 0}, {-1, 0}}};
  const int i1 = i + kOffsets[k][0][0], j1 = j + kOffsets[k][0][1];
  const int i2 = i + kOffsets[k][1][0], j2 = j + kOffsets[k][1][1];
  *d1 = Z(i1, j1) - Zb(i1, j1);
  *d2 = Z(i2, j2) - Zb(i2, j2);
}

// Was the neighbouring column on side k of (i, j) dry before the last regrid?
bool NeighbourWasDry(int i, int j, int k) {
  static const int kStep[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  const int a = i + kStep[k][0], b = j + kStep[k][1];
  if (!OldBottomCell || !InStructuredTables(a, b)) return false;
  return OldBottomCell[a][b] == 0;
}

// F 36 4: the equation of column (i, j) with bottom cell B.
void AssembleColumn4(int i, int j, int B, double threshold) {
  const int T = Top(B);
  const int from = F64Flag == 1 ? T : B;
  Csource[B] = 0.0;
  const ColumnFlow col = FlowOf(B);
  const double h = col.h, U = col.U, Fr = col.Fr;
  const int option = DirectionOption();
  // Velocity norm.
  double ut = Cxvel[T], vt = Cyvel[T];
  if (option == 1) ut = 0.5 * (Cxvel[T] + Cxvel[B]), vt = 0.5 * (Cyvel[T] + Cyvel[B]);
  auto faceFlux = [&](int k) {
    int f = SideFace(T, k);
    if (f < 1) f = SideFace(B, k);
    return f >= 1 && f <= NoSurfaces ? Fflux[f] : 0.0;
  };
  double b;
  if (option == 2) {
    b = 2.0 / (std::fabs(faceFlux(kEast)) + std::fabs(faceFlux(kSouth)) + std::fabs(faceFlux(kNorth)) +
               std::fabs(faceFlux(kWest)) + 1e-20);
  } else {
    b = 1.0 / std::sqrt(ut * ut + vt * vt + 1e-20);
  }
  const double H = OutflowDischargePerWidth(B, Fr, U);
  int nb[4];
  double dist[4];
  double Dsum = 0.0;
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    nb[k] = Top(SideNeighbour(from, k));
    dist[k] = nb[k] >= 1 ? PlanDistance(T, nb[k]) : 0.0;
    if (nb[k] >= 1 && Coincides(dist[k])) nb[k] = 0;
    if (nb[k] >= 1) Dsum += dist[k], ++count;
  }
  const double D = count > 0 ? Dsum / count : 0.0;
  const double K = kStricklerGrain / std::pow(0.33333 * CellRoughness(B), 1.0 / 6.0);
  const bool oneCell = Ccellt[B] == 0;
  for (int k = 0; k < 4; ++k) {
    const int n = nb[k];
    if (n < 1) continue;
    const double d = dist[k];
    const double dx = Cxcenter[n] - Cxcenter[T], dy = Cycenter[n] - Cycenter[T];
    double a;
    if (option == 2) {
      const double F = faceFlux(k);
      const double inflow = (k == kEast || k == kNorth) ? (F < 0.0 ? -F : 0.0) : (F > 0.0 ? F : 0.0);
      a = b * inflow;
    } else {
      a = b * (dx * ut + dy * vt) / d;
    }
    // The level difference that the flow asks for.
    double g;
    if (F246_1 == 3 && (oneCell || Fr > 1.0)) {
      g = OutflowSlope(n, T, SideFace(T, k), SideSign(k), d, K);
    } else {
      g = PressureSlope(n, T, d) * BackwaterSlopeFactor;
      const double residuals = Cpres_res ? std::fabs(Cpres_res[T]) + std::fabs(Cpres_res[n]) : 0.0;
      if (F427_1 == 4 && residuals > kSmallResidual) g = 0.0;
      if (F427_1 == 5 && residuals > threshold) g = 0.0;
      if (F427_1 == 6 && (Ccelle[T] < 1 || Ccellw[T] < 1 || Ccelln[T] < 1 || Ccells[T] < 1)) g = 0.0;
    }
    double w = SlopeFroudeWeight(a, Fr, g);
    if (F431_1 == 1) w += std::clamp(15.0 - h / F94Value2 * F431_2, 0.0, 10.0);
    if (F422_1 == 1) w *= D / (d + 1e-20);
    if (F246_1 == 1 && a < 0.0) g = std::max(g, H - h);
    if (F246_1 == 2) g = std::max(g, H - h);
    if (F246_1 == 5) {
      const double m = std::max(g, H - h);
      if (a < -0.4) g = m;
      else if (a < 0.0) g = g + a * (g - m) * 2.5;
    }
    if (F427_1 == 1 || F427_1 == 3) {
      double d1, d2;
      SideDepths(i, j, k, &d1, &d2);
      const double h0 = F94Value1;
      g *= std::clamp(std::min(d1, d2) / h0 - h0, 0.0, 1.0);
    }
    if ((F427_1 == 2 || F427_1 == 3) && NeighbourWasDry(i, j, k)) g = 0.0;
    Csource[B] += g * w;
    SideCoefficient(k)[B] = w;
  }
  Cap[B] = Caw[B] + Cae[B] + Cas[B] + Can[B] + 1e-20;
  if (F246_1 == 6 || F246_1 == 7 || F246_1 == 8) {
    Csource[B] = std::max(Csource[B], Cap[B] * (U * U * 0.5 / kGravity - h));
    if (F246_1 == 6) Csource[B] = std::min(Csource[B], Cap[B] * F94Value2 * 3.0);
    if (F246_1 == 8) Cap[B] += 0.1;
  }
  switch (F246_2) {
    case 2: Cap[B] = std::max(Cap[B], 1.0); break;
    case 4: {
      const int bed = BedCellOf[i][j];
      RegularWhenFree(B, CriticalDepthChange(bed >= 1 && bed <= NoBedCells ? Bdepth[bed] : 0.0, Fr));
      break;
    }
    case 5: RegularWhenFree(B, 0.0); break;
    case 7: Csource[B] += 0.05; break;
    default: break;
  }
  const bool timeStep = TimeStep > 0.0;
  switch (F322_1) {
    case 1: Cap[B] += Fr; break;
    case 4: Cap[B] += 4.0 * Fr; break;
    case 5: Cap[B] += 1.0; break;
    case 6:
    case 7:
      if (!timeStep) {
        LogOnce("surface F 322 time", "F 322: no time step; the time term of the water-level equation is left out\n");
        break;
      }
      if (F322_1 == 7) {
        Cap[B] += 1.0 / TimeStep;
      } else {
        const int bed = Cbedcell[B];
        Cap[B] += bed >= 1 && bed <= NoBedCells && Barea ? std::sqrt(Barea[bed]) / TimeStep : 0.0;
      }
      break;
    default: break;
  }
}

// The reference column and the reference groups of the correction equations held.
void FixCorrections(int refcell, bool secondGroup, bool westSource) {
  FixColumn(refcell, GlobZRef, false);
  if (RefGroup >= 1 && RefGroup < kDischargeGroups) {
    FixGroup(RefGroup, GlobZRef, false);
    if (westSource) {
      const DischargeGroup& d = DischargeGroups[RefGroup];
      for (int k = 0; k < GroupSurfaces(d); ++k) {
        const int c = GroupSurfaceCell(d.surf[k]);
        if (c >= 1 && Ccellb[c] == 0) Csource[Ccellw[c]] = 0.0;
      }
    }
  }
  if (secondGroup && F250_1 > 0) FixGroup(F250_1, ZRef2, false);
}

void ClearAll() {
  for (int c = 0; c <= NoCells; ++c) Cf[c] = 0.0;
}
void ClearActive() {
  const int last = std::min(LastCell, NoCells);
  for (int c = std::max(FirstCell, 1); c <= last; ++c) Cf[c] = 0.0;
}

// The columns of a correction equation that no held column reaches. A column's equation links
// it to its downstream and side neighbours (slow flow is held from downstream), so with the
// reference column upstream of the outflow line and no reference group the outflow reach links
// only to itself: its last columns hold each other across the flow, x_a = x_b + L and
// x_b = x_a - L, and their correction is settled to within a constant that nothing fixes. The
// Gauss-Seidel sweeps put that constant where their order leaves it, L on the one column or
// -L on the other: on a bed and its mirror image, whose cells are numbered from the other bank,
// the reach moved the other way, and the surface of one image rose 0.2 mm an update (2.2 cm at
// iteration 1 720) until its flow diverged while the other converged. The columns upstream of
// the reach link to it more than to the held column, so the whole surface went with it and the
// held column stood off its neighbours (5.2 cm on a riffle channel). Each closed set of such
// columns (no link leaves it) is now brought to one height: the one at which the reference
// column's own equation, which its hold replaces, asks for the correction the column is held
// at. The reference column then stands where its neighbours and the pressures between them
// put it, and the surface keeps the reference level.
struct Links {
  int n[8] = {};
  int count = 0;
  double weights = 0.0;  // the sum of the links' coefficients
};

// The neighbours of column cell p in the level equation and their coefficients: four, or
// eight with the corner links of the eight-neighbour methods.
void NeighbourLinks(int p, bool eight, int nb[8], double w[8]) {
  const int four[8] = {Ccelln[p], 0, Ccellw[p], 0, Ccells[p], 0, Ccelle[p], 0};
  const double wfour[8] = {Can[p], 0.0, Caw[p], 0.0, Cas[p], 0.0, Cae[p], 0.0};
  for (int k = 0; k < 8; ++k) {
    nb[k] = four[k];
    w[k] = wfour[k];
  }
  if (eight) {
    EightNeighbours(p, nb);
    w[kNW] = Cann[p];
    w[kSW] = Caww[p];
    w[kSE] = Cass[p];
    w[kNE] = Caee[p];
  }
}

Links LinksOf(int p, bool eight) {
  Links l;
  int nb[8];
  double w[8];
  NeighbourLinks(p, eight, nb, w);
  for (int k = 0; k < 8; ++k) {
    if (nb[k] < 1 || nb[k] > NoCells) continue;
    l.weights += w[k];
    if (w[k] > 1e-9 * std::fabs(Cap[p])) l.n[l.count++] = nb[k];
  }
  return l;
}

// Number of free columns in the last update (for the note in "boogie").
int FreeColumnsNoted = -1;
const RunStartReset kFreshRun([] {
  FreeColumnsNoted = -1;
});

// The least share of a rise of the free reach that the reference column's own equation must see
// for its height to be taken from that equation.
constexpr double kFreeReachAnswer = 0.05;

// The reference column's own equation before its hold replaced it.
struct OwnEquation {
  double cap = 0.0, source = 0.0;
};
OwnEquation OwnEquationOf(int refcell) {
  const int R = refcell >= 1 && refcell <= NoCells ? BottomCellOf("FixWaterLevels", refcell) : 0;
  if (R < 1) return {};
  return {Cap[R], Csource[R]};
}

void HoldFreeReach(bool eight, int refcell, int method, double ownCap, double ownSource) {
  // The unknowns: the bottom cells of the visited columns. A neighbour that is no unknown keeps
  // its value in the solver, so it holds a column as a fixed one does.
  std::vector<int> cols;
  std::vector<int> slot(static_cast<size_t>(NoCells) + 1, -1);
  EachColumn([&](int, int, int p) {
    if (p > NoCells || slot[p] >= 0) return;
    slot[p] = static_cast<int>(cols.size());
    cols.push_back(p);
  });
  const int n = static_cast<int>(cols.size());
  std::vector<Links> links(static_cast<size_t>(n));
  std::vector<char> anchored(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    const int p = cols[k];
    links[k] = LinksOf(p, eight);
    // A held column, or one whose diagonal exceeds its links (a time term, F 322, F 246 2 or a
    // column without links) is settled by its own equation.
    if (Cap[p] >= 0.5 * kFixed || Cap[p] > (1.0 + 1e-6) * links[k].weights) anchored[k] = 1;
    for (int m = 0; m < links[k].count && !anchored[k]; ++m)
      if (slot[links[k].n[m]] < 0) anchored[k] = 1;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int k = 0; k < n; ++k) {
      if (anchored[k]) continue;
      for (int m = 0; m < links[k].count; ++m)
        if (anchored[slot[links[k].n[m]]]) {
          anchored[k] = 1;
          changed = true;
          break;
        }
    }
  }
  // The closed sets of the free columns: strongly connected components (Kosaraju, iterative)
  // from which no link leaves.
  std::vector<int> order;
  std::vector<char> seen(static_cast<size_t>(n), 0);
  for (int s = 0; s < n; ++s) {
    if (anchored[s] || seen[s]) continue;
    std::vector<std::pair<int, int>> stack{{s, 0}};
    seen[s] = 1;
    while (!stack.empty()) {
      auto& [k, m] = stack.back();
      if (m < links[k].count) {
        const int t = slot[links[k].n[m++]];
        if (!seen[t]) {
          seen[t] = 1;
          stack.push_back({t, 0});
        }
      } else {
        order.push_back(k);
        stack.pop_back();
      }
    }
  }
  if (order.empty()) {
    FreeColumnsNoted = 0;
    return;
  }
  std::vector<std::vector<int>> into(static_cast<size_t>(n));
  for (int k : order)
    for (int m = 0; m < links[k].count; ++m) into[slot[links[k].n[m]]].push_back(k);
  std::vector<int> component(static_cast<size_t>(n), -1);
  int components = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (component[*it] >= 0) continue;
    std::vector<int> stack{*it};
    component[*it] = components;
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      for (int t : into[k])
        if (component[t] < 0) {
          component[t] = components;
          stack.push_back(t);
        }
    }
    ++components;
  }
  std::vector<char> closed(static_cast<size_t>(components), 1);
  for (int k : order)
    for (int m = 0; m < links[k].count; ++m)
      if (component[slot[links[k].n[m]]] != component[k]) closed[component[k]] = 0;
  // The closed sets first lose the constant the sweeps left in them: each is brought to a mean
  // correction of 0 and held there while the columns that hang on it are solved again (X0).
  std::vector<double> own(static_cast<size_t>(n));  // the unknowns' sources, kept
  std::vector<double> x0(static_cast<size_t>(n)), unit(static_cast<size_t>(n));
  std::vector<double> sum(static_cast<size_t>(components), 0.0);
  std::vector<int> size(static_cast<size_t>(components), 0);
  for (int k : order)
    if (closed[component[k]]) {
      sum[component[k]] += Cf[cols[k]];
      ++size[component[k]];
    }
  std::vector<std::pair<int, double>> kept;  // the closed sets' cells and their own diagonals
  for (int k = 0; k < n; ++k) own[k] = Csource[cols[k]];
  for (int k : order) {
    const int c = component[k];
    if (!closed[c]) continue;
    const int p = cols[k];
    Cf[p] -= sum[c] / size[c];
    kept.push_back({p, Cap[p]});
    Cap[p] = kFixed;
    Csource[p] = Cf[p] * kFixed;
  }
  SolveSurfaceEquation(method);
  Cf[0] = 0.0;
  for (int k = 0; k < n; ++k) x0[k] = Cf[cols[k]];
  // How the whole surface answers a rise of 1 of the closed sets (every source 0, the held
  // columns at 0): the columns of the free reach rise by 1, those that link to it by less.
  for (int k = 0; k < n; ++k) {
    const int p = cols[k];
    Csource[p] = 0.0;
    Cf[p] = 0.0;
  }
  for (const auto& kv : kept) {
    Csource[kv.first] = kFixed;
    Cf[kv.first] = 1.0;
  }
  SolveSurfaceEquation(method);
  Cf[0] = 0.0;
  for (int k = 0; k < n; ++k) unit[k] = Cf[cols[k]];
  // The height of the closed sets: the one at which the reference column's own equation (the
  // one its hold replaced) asks for the correction it is held at, so that the reference column
  // stands where its neighbours' levels and the pressures between them put it. A reference
  // column that no column of the free reach answers takes its held correction to the closed
  // sets instead.
  const int R = refcell >= 1 && refcell <= NoCells ? BottomCellOf("FixWaterLevels", refcell) : 0;
  const bool held = R >= 1 && slot[R] >= 0 && Cap[R] >= 0.5 * kFixed;
  const double target = held ? own[slot[R]] / kFixed : 0.0;
  double rise = target;
  // (Not where the solver bounds the values it finds, F 371 and F 351: the answer to a rise of
  // 1 is then no longer linear.)
  if (held && ownCap > 1e-6 && F371Option <= 0 && method != 43) {
    auto value = [&](const std::vector<double>& x, int c) { return c >= 1 && slot[c] >= 0 ? x[slot[c]] : 0.0; };
    auto answer = [&](const std::vector<double>& x, double source) {
      int nb[8];
      double w[8];
      NeighbourLinks(R, eight, nb, w);
      double s = source;
      for (int k = 0; k < 8; ++k) s += w[k] * value(x, nb[k]);
      return s / ownCap;
    };
    const double response = answer(unit, 0.0);
    if (response > kFreeReachAnswer) rise = (target - answer(x0, ownSource)) / response;
  }
  for (int k = 0; k < n; ++k) {
    const int p = cols[k];
    Csource[p] = own[k];
    Cf[p] = x0[k] + rise * unit[k];
  }
  for (const auto& kv : kept) Cap[kv.first] = kv.second;
  const int free = static_cast<int>(order.size());
  if (FreeColumnsNoted != free)
    Log("Free surface: F 36 %d: %d of %d columns reach no held column through the links of the level equation "
        "(the reach below the reference column, held by no reference group); they take the height at which the "
        "reference column's own equation holds (iteration %d, its correction %.2f mm, the reach raised by "
        "%.2f mm)\n",
        SurfaceMethod(), free, n, Iter.load(), 1000.0 * target, 1000.0 * rise);
  FreeColumnsNoted = free;
}

bool Debugging() { return DebugLetter == 'D' || DebugLetter == 'E'; }

void LevelCorrections4(int refcell, double threshold) {
  ClearEquation(false);
  EachColumn([&](int i, int j, int B) { AssembleColumn4(i, j, B, threshold); });
  const OwnEquation reference = OwnEquationOf(refcell);
  FixCorrections(refcell, true, F474_1 == 1);
  Csource[0] = 0.0;
  ClearAll();
  if (F343Option == 30) BackwaterSurface();
  else if (F343Option == 4) RowLevelGuess();
  SolveSurfaceEquation(F351Option != 0 ? 43 : 4);
  if (Debugging()) CheckSurfaceCoefficients(2);
  Cf[0] = 0.0;
  HoldFreeReach(false, refcell, F351Option != 0 ? 43 : 4, reference.cap, reference.source);
  KeepAboveCriticalDepth();
  surfaceUpdate();
}

// F 36 21: the levels of the columns themselves.
void ColumnLevels21() {
  EachColumn([](int i, int j, int B) {
    Csource[B] = 0.0;
    Cf[B] = 0.25 * (Z(i, j) + Z(i - 1, j) + Z(i, j - 1) + Z(i - 1, j - 1));
    const int T = Top(B);
    const int from = F64Flag == 1 ? T : B;
    const double Fr = FlowOf(B).Fr;
    const double um = 0.5 * (Cxvel[T] + Cxvel[B]), vm = 0.5 * (Cyvel[T] + Cyvel[B]);
    const double b = 1.0 / std::sqrt(um * um + vm * vm + 1e-20);
    for (int k = 0; k < 4; ++k) {
      const int n = Top(SideNeighbour(from, k));
      SideCoefficient(k)[B] = 0.0;
      if (n < 1) continue;
      const double d = PlanDistance(T, n);
      if (Coincides(d)) continue;
      const double dx = Cxcenter[n] - Cxcenter[T], dy = Cycenter[n] - Cycenter[T];
      const double L = PressureLevelDifference(n, T, d);
      const double a = SlopeFroudeWeight(b * (dx * Cxvel[T] + dy * Cyvel[T]) / d, Fr, L);
      Csource[B] += a * L * BackwaterSlopeFactor;
      SideCoefficient(k)[B] = a;
    }
    Cap[B] = Caw[B] + Cae[B] + Cas[B] + Can[B] + 1e-20;
  });
  if (RefGroup >= 1 && RefGroup < kDischargeGroups) FixGroup(RefGroup, GlobZRef, true);
  SolveSurfaceEquation(F351Option != 0 ? 43 : 4);
  Cf[0] = 0.0;
  surfaceUpdate();
}

// F 36 7 and 9: the equation of column (i, j) with bottom cell B; with `couple` the
// neighbour coefficients are stored.
void AssembleColumn7(int B, bool couple) {
  int nb[8];
  EightNeighbours(B, nb);
  const int T = Top(B);
  const double h = BedDepth(B);
  double Fr0 = ColumnFroude(B);
  double c[8] = {}, d[8] = {};
  bool use[8] = {};
  double A = 0.0, Dsum = 0.0;
  int count = 0;
  for (int k = 0; k < 8; ++k) {
    const int n = nb[k];
    if (n < 1) continue;
    d[k] = PlanDistance(B, n);
    if (Coincides(d[k])) continue;
    use[k] = true;
    const int nt = Top(n);
    const double U = Cxvel[B] + Cxvel[nt], V = Cyvel[B] + Cyvel[nt];
    const double speed = std::sqrt(U * U + V * V);
    if (speed > 0.0) {
      c[k] = (U * (Cxcenter[n] - Cxcenter[B]) + V * (Cycenter[n] - Cycenter[B])) / (d[k] * speed);
    } else {
      LogOnce("surface still pair", "Water-level equation: two columns without velocity have no flow direction (cosine 0)\n");
    }
    A += std::fabs(c[k]);
    Dsum += d[k];
    ++count;
    if (F246_3 == -5) Fr0 = std::max(Fr0, ColumnFroude(n));
  }
  const double D = Dsum / (count + 1e-20);
  Cap[B] = 1e-20;
  Csource[B] = 0.0;
  double hstar;
  if (F246_3 == -8) {
    const double nz = BottomNormalZ(B);
    if (!(Fr0 >= 1.0)) hstar = 0.0;
    else if (nz < kSteepFace) hstar = NormalDepth(B, Fr0 * std::sqrt(kGravity * h), 0.3333 * CellRoughness(B));
    else hstar = Fr0 * Fr0 * h;
  } else {
    hstar = TargetDepth7(Fr0, h);
  }
  const double limit = std::fabs(F246_4);
  double w[8] = {};
  for (int k = 0; k < 8; ++k) {
    if (!use[k]) continue;
    const int n = nb[k], nt = Top(n);
    const double J = LevelDifference7(B, T, n, nt);
    double L = std::clamp(J / (d[k] + 1e-20), -limit, limit) * d[k];
    if ((F246_1 == 1 && c[k] < 0.0) || F246_1 == 2) L = std::max(L, hstar - h);
    double wk = SlopeFroudeWeight(c[k], ColumnFroude(n), L);
    if (F422_1 == 1) wk *= D / (d[k] + 1e-20);
    const bool diagonal = k == kNW || k == kSW || k == kSE || k == kNE;
    if (F428_1 > -0.1 && diagonal) wk *= F428_1;
    w[k] = wk;
    Csource[B] += wk * L;
    Cap[B] += wk;
    if (F283_1 == 1 && Fr0 > 1.0 && c[k] > 0.0 && TopLevel(T) > TopLevel(nt)) Cap[B] += Fr0;
  }
  switch (F246_2) {
    case 1: Cap[B] += A / 2 * (Fr0 > 1.0 ? std::max(11.0 - 10.0 * Fr0, 0.0) : std::max(10.0 * Fr0 - 9.0, 0.0)); break;
    case 2: Cap[B] = std::max(Cap[B], 1.0); break;
    case 3:
      Cap[B] += A / 2 * (Fr0 > 1.0 ? std::max(0.2 * (15.0 - 10.0 * Fr0), 0.0) : std::max(0.2 * (10.0 * Fr0 - 5.0), 0.0));
      break;
    case 4: RegularWhenFree(B, CriticalDepthChange(h, Fr0)); break;
    case 5:
      // Supercritical columns lose their coupling; the diagonal keeps the weights.
      for (double& x : w) x *= std::max(1.0 - Fr0, 0.0);
      break;
    case 6: Csource[B] *= 0.3; break;
    default: break;
  }
  if (couple) StoreEight(B, w);
  if (F322_1 > 0) Cap[B] += F322_1 * Fr0;
}

void LevelCorrections789(int option, int refcell) {
  ClearEquation(true);
  OwnEquation reference;
  if (option == kEightNeighbourCorrections) {
    EachColumn([](int, int, int B) { Assemble8(B); });
    reference = OwnEquationOf(refcell);
    FixCorrections(refcell, false, false);
  } else {
    EachColumn([&](int, int, int B) { AssembleColumn7(B, option == kEightNeighbourUpwind); });
    if (F405_1 > 0) {
      if (TimeStep > 0.0) EachColumn([](int, int, int B) { Cap[B] += F405_1 / TimeStep; });
      else LogOnce("surface F 405", "F 405: no time step; the time term of the water-level equation is left out\n");
    }
    reference = OwnEquationOf(refcell);
    FixCorrections(refcell, true, false);
  }
  ClearActive();
  SolveSurfaceEquation(8);
  if (DebugLetter == 'E') CheckSurfaceCoefficients(option == kEightNeighbourCorrections ? 3 : 4);
  Cf[0] = 0.0;
  HoldFreeReach(true, refcell, 8, reference.cap, reference.source);
  KeepAboveCriticalDepth();
  if (option == kEightNeighbourCorrections) {
    surfaceUpdate();
    return;
  }
  if (F282_1 != 0) UpwindVertexUpdate();
  else surfaceUpdate(ColumnUnknown::kCorrections);
  if (F229_1 != 0) WallRiseUpdate();
  AverageSurfaceValues();
}

}  // namespace

double PressureResidualLimit() {
  if (!Cpres_res || NoCells < 1) return 0.0;
  double s = 0.0;
  for (int c = 1; c <= NoCells; ++c) s += std::fabs(Cpres_res[c]);
  return 3.0 * s / NoCells;
}

void RowLevelGuess() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  if (!InStructuredTables(r.iend, r.jend) || !InStructuredTables(r.istart - 1, r.jstart - 1)) return;
  const double a = GlobZRef < -1000.0 ? WaterLevel : GlobZRef;
  // Mean top-cell pressure and top level of the wet columns of line i.
  auto line = [&](int i, double* p, double* z) {
    double sp = 0.0, sz = 0.0;
    int n = 0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int B = Bottom(i, j);
      if (B < 1) continue;
      const int T = Top(B);
      sp += Cpres[T];
      sz += TopLevel(T);
      ++n;
    }
    *p = n > 0 ? sp / n : 0.0;
    *z = n > 0 ? sz / n : 0.0;
    return n;
  };
  double previous, z;
  line(r.iend, &previous, &z);
  for (int j = r.jstart; j <= r.jend; ++j)
    if (const int B = Bottom(r.iend, j)) Cf[B] = 0.0;
  for (int i = r.iend - 1; i >= r.istart; --i) {
    double p;
    if (line(i, &p, &z) == 0) {
      LogOnce("RowLevelGuess dry line", "RowLevelGuess: a dry line keeps no start values\n");
      continue;
    }
    double g = (p - previous) / kGravityPressure;
    if (F477_1 > 0) g *= PressureLevelFactor;
    for (int j = r.jstart; j <= r.jend; ++j)
      if (const int B = Bottom(i, j)) Cf[B] = g - (z - a);
    previous = p;
  }
}

double PressureLevelDifference(int a, int b, double d) {
  const double limit = std::fabs(F246_4);
  return std::clamp((Cpres[b] - Cpres[a]) / (kGravityPressure * d + 1e-20), -limit, limit) * d;
}

double OutflowSlope(int a, int b, int s, double sign, double d, double K) {
  const double limit = std::fabs(F246_4);
  const int fb = Csurft[b], fa = Csurft[a];
  const double area = 0.5 * ((fb >= 1 ? Fareas[fb] : 0.0) + (fa >= 1 ? Fareas[fa] : 0.0));
  if (s < 1 || s > NoSurfaces || !(area > 0.0)) {
    LogOnce("OutflowSlope face", "OutflowSlope: no face or no top area between two columns; the friction slope is 0\n");
    return -(TopLevel(b) - TopLevel(a));
  }
  const double v = 0.001 * Fflux[s] / area;
  const double S = std::clamp(sign * v * std::fabs(v) / (K * K * std::pow(Ckdist[b] + Ckdist[a], 1.33333)), -limit, limit);
  return S * d - (TopLevel(b) - TopLevel(a));
}

double OutflowDischargePerWidth(int B, double Fr, double U) {
  const double q = U * U * U / (kGravity * Fr * Fr + 1e-30);
  const bool steep = BottomNormalZ(B) < kSteepFace;
  const double critical = std::pow(q / kSqrtGravity, 0.666666666667);
  switch (F246_3) {
    case 0:
      if (Fr < 1.0) return 0.0;
      return steep ? NormalDepth(B, U, 0.3333 * CellRoughness(B)) : critical;
    case 2:
      if (Fr < 1.0) return 0.0;
      return 0.25 * kGravity * U * U * (Fr < 2.0 ? Fr - 1.0 : 1.0);
    case 5: return Fr < 1.0 ? 0.0 : 0.5 * U * U / kGravity;
    case 9:
      if (Fr < 1.0) return 0.0;
      return steep ? NormalDepth(B, U, CellRoughness(B)) : critical;
    case 10:
      if (Fr < 0.9) return 0.0;
      return std::min(NormalDepth(B, U, 0.3333 * CellRoughness(B)), U * U / 39.24) * std::min(5.0 * (Fr - 0.9), 1.0);
    case 11:
      if (Fr < 1.0) return 0.0;
      if (steep) return NormalDepth(B, U, 0.333333 * CellRoughness(B));
      return std::pow(q / kTwiceSqrtGravity, 0.666666666667) * std::min(10.0 * (Fr - 1.0), 1.0);
    default: return 0.0;
  }
}

void FourNeighbourLevelEquation(int option, int refcell, double threshold) {
  if (option == kFourNeighbourLevels) ColumnLevels21();
  else LevelCorrections4(refcell, threshold);
}

void EightNeighbourLevelEquation(int option, int refcell) { LevelCorrections789(option, refcell); }
