// Levels on the boundaries of the discharge groups after the surface-cell update: water levels
// from the "timei" series, the extrapolation along the friction slope of F 353 and the
// minimum depth at the outflow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "control/timei.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/params_f300_534.h"
#include "model/params_gkpw.h"
#include "model/params_f001_299.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/structured.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// The side of a water column on which a listed surface of a discharge group lies.
struct GroupSide {
  int cell = 0;  // the cell the surface belongs to
  int side = 0;  // 1 S, 2 E, 3 N, 4 W
  int i = 0, j = 0;
  int p[2] = {0, 0}, q[2] = {0, 0};  // the two grid points of the side
  int di = 0, dj = 0;                // one grid line inward
};

// The side `side` (1 S, 2 E, 3 N, 4 W) of column (i, j): its two grid points and the step one
// line inward.
bool SideOfColumn(int i, int j, int side, GroupSide* g) {
  if (side < 1 || side > 4 || !InStructuredTables(i, j) || !InStructuredTables(i - 1, j - 1)) return false;
  g->side = side;
  g->i = i;
  g->j = j;
  switch (side) {
    case 1: g->p[0] = i, g->q[0] = j - 1, g->p[1] = i - 1, g->q[1] = j - 1, g->di = 0, g->dj = 1; break;
    case 2: g->p[0] = i, g->q[0] = j - 1, g->p[1] = i, g->q[1] = j, g->di = -1, g->dj = 0; break;
    case 3: g->p[0] = i, g->q[0] = j, g->p[1] = i - 1, g->q[1] = j, g->di = 0, g->dj = -1; break;
    default: g->p[0] = i - 1, g->q[0] = j, g->p[1] = i - 1, g->q[1] = j - 1, g->di = 1, g->dj = 0; break;
  }
  return true;
}

bool SideOf(int s, GroupSide* g) {
  const int c = GroupSurfaceCell(s);
  if (c == 0) return false;
  const int side = Fcell1[s] == c ? Ftype1[s] : Ftype2[s];
  const int bed = Cbedcell[c];
  if (bed < 1 || bed > NoBedCells || !Bkooi) return false;
  g->cell = c;
  return SideOfColumn(Bkooi[bed], Bkooj[bed], side, g);
}

// Level of the point k lines inward from side point n (k may be negative: outward).
double& At(const GroupSide& g, int n, int k) { return Z(g.p[n] + k * g.di, g.q[n] + k * g.dj); }

// The lines from..to inward (negative: outward) of both side points lie inside the block of
// the side's column; otherwise the rule is skipped there with one log line.
bool Reaches(const GroupSide& g, int from, int to, const char* rule) {
  int ilo = 1 << 30, ihi = -(1 << 30), jlo = 1 << 30, jhi = -(1 << 30);
  for (int n = 0; n < 2; ++n)
    for (int k : {from, to}) {
      const int p = g.p[n] + k * g.di, q = g.q[n] + k * g.dj;
      ilo = std::min(ilo, p), ihi = std::max(ihi, p), jlo = std::min(jlo, q), jhi = std::max(jhi, q);
    }
  return LinesInside(g.i, g.j, ilo, ihi, jlo, jhi, rule);
}

void SetSide(const GroupSide& g, double z) {
  Z(g.p[0], g.q[0]) = z;
  Z(g.p[1], g.q[1]) = z;
}

// The first outflow group, in the order 0..9, with at least one listed surface; -1 for none.
int FirstOutflowGroup() {
  for (int k = 0; k < kDischargeGroups && k <= 9; ++k)
    if (DischargeGroups[k].inflow == 0 && GroupSurfaces(DischargeGroups[k]) > 0) return k;
  return -1;
}

// Calls f(side) for every listed surface of group k whose cell is a bottom cell.
template <class F>
void ForBottomSides(int k, F&& f) {
  const DischargeGroup& d = DischargeGroups[k];
  for (int n = 0; n < GroupSurfaces(d); ++n) {
    GroupSide g;
    if (SideOf(d.surf[n], &g) && Ccellb[g.cell] == 0) f(g);
  }
}

// The rules of the friction-slope extrapolation; delta is the level step over one cell.
void FourPointRule(const GroupSide& g, double delta) {
  if (!Reaches(g, 1, 4, "F 353 four-point rule")) return;
  for (int n = 0; n < 2; ++n)
    At(g, n, 0) = 0.5 * (At(g, n, 1) - delta) + 0.3 * (At(g, n, 2) - 2.0 * delta) + 0.15 * (At(g, n, 3) - 3.0 * delta) +
                  0.05 * (At(g, n, 4) - 4.0 * delta);
}

void OnePointRule(const GroupSide& g, double delta) {
  if (!Reaches(g, 1, 1, "F 353 one-point rule")) return;
  for (int n = 0; n < 2; ++n) At(g, n, 0) = At(g, n, 1) - delta;
}

// Nine lines inward of an east side blend from the boundary's level into the interior.
void NineLineRuleEast(const GroupSide& g, double delta) {
  if (!Reaches(g, 0, 9, "F 353 nine-line rule")) return;
  for (int k = 1; k <= 9; ++k)
    for (int n = 0; n < 2; ++n) At(g, n, k) = (At(g, n, k - 1) + delta) * 0.1 * (10 - k) + At(g, n, k) * 0.1 * k;
}

// The west form: line i + k (k + 1 lines inward of the side's line i - 1) from the line
// inward of it.
void NineLineRuleWest(const GroupSide& g, double delta) {
  if (!Reaches(g, 1, 10, "F 353 nine-line rule")) return;
  for (int k = 0; k <= 8; ++k)
    for (int n = 0; n < 2; ++n)
      At(g, n, k + 1) = (At(g, n, k + 2) - delta) * (0.9 - 0.1 * k) + At(g, n, k + 1) * (0.1 + 0.1 * k);
}

// F 353 5 and 6 on a west side: n lines inward blended with their neighbours by F 452.
void BlendWestLines(const GroupSide& g, bool cap) {
  const int n = F452Option3;
  if (n < 1 || !Reaches(g, 0, n + 1, "F 353 west blending")) return;
  const double a = F452_1, b = F452_2;
  for (int k = 0; k < n; ++k)
    for (int m = 0; m < 2; ++m) {
      double z = a * (1.0 - b) * At(g, m, k + 2) + b * At(g, m, k + 1) + (1.0 - a) * (1.0 - b) * At(g, m, k);
      if (cap) z = std::min(z, At(g, m, 0));
      At(g, m, k + 1) = z;
    }
}

void ExtrapolateSide(const GroupSide& g, bool inflow, bool outflow, double delta, double downstream,
                     double upstream) {
  const int rule = F353_1;
  const bool west = g.side == 4, east = g.side == 2;
  const bool southNorth = g.side == 1 || g.side == 3;
  auto plain = [&]() {
    if (inflow) FourPointRule(g, delta);
    else if (outflow) OnePointRule(g, delta);
  };
  switch (rule) {
    case 1:
      if (!east || downstream < 0.0) plain();
      break;
    case 2:
    case 3:
      if (!east) {
        plain();
        if (west && inflow && Reaches(g, 0, 2, "F 353 west smoothing"))
          for (int n = 0; n < 2; ++n) At(g, n, 1) = 0.5 * At(g, n, 1) + 0.25 * (At(g, n, 0) + At(g, n, 2));
      } else if (inflow) {
        FourPointRule(g, delta);
      } else if (outflow) {
        NineLineRuleEast(g, delta);
      }
      break;
    case 4:
    case 5:
    case 6:
      if (southNorth) {
        if (outflow) OnePointRule(g, delta);
      } else if (east) {
        if (outflow) NineLineRuleEast(g, delta);
      } else if (rule == 4) {
        NineLineRuleWest(g, delta);
        if (outflow) OnePointRule(g, delta);
      } else {
        if (upstream < 0.0) OnePointRule(g, delta);
        BlendWestLines(g, rule == 6);
        if (outflow) OnePointRule(g, delta);
      }
      break;
    default: break;
  }
}

}  // namespace

bool TimeiInterval(int* step, double* weight) {
  if (NoTimeiSteps < 1 || !TimeiTime) return false;
  int H = NoTimeiSteps;
  for (int k = 1; k < NoTimeiSteps; ++k)
    if (TimeiTime[k] > stimet) {
      H = k;
      break;
    }
  const int F = std::min(H, NoTimeiSteps - 1);
  *step = F;
  // A series of one step has no interval: its level holds at every time.
  *weight = F < 1 ? 0.0 : std::max(TimeiTime[F] - stimet, 0.0) / (TimeiTime[F] - TimeiTime[F - 1] + 1e-20);
  return true;
}

double TimeiLevel(const double* levels) {
  int F = 0;
  double w = 0.0;
  if (!levels || !TimeiInterval(&F, &w)) return -1.0;
  const double before = F >= 1 ? levels[F - 1] : levels[F];
  return w * before + (1.0 - w) * levels[F];
}

namespace {
// The level the series "timei" sets on the outflow line now (0 or below: none).
double SeriesOutletLevel() {
  if (NoTimeiSteps < 1 || !TimeiH1 || !TimeiH2) return -1.0;
  const double Dd = MeanDepositionDown, Du = MeanDepositionUp;
  switch (F439Option) {
    case 3: return TimeiH2[0] + 0.5 * (Dd + Du);
    case 4: return TimeiH2[0] + Dd + Du;
    default: return F439Option <= 0 ? TimeiLevel(TimeiH2) : TimeiH2[0] + Dd;
  }
}
// The level the series sets on the inflow lines now (0 or below: none).
double SeriesInletLevel() {
  if (NoTimeiSteps < 1 || !TimeiH1 || !TimeiH2) return -1.0;
  const double Dd = MeanDepositionDown, Du = MeanDepositionUp;
  switch (F439Option) {
    case 2: return TimeiH1[0] + Du;
    case 3: return TimeiH1[0] + 0.5 * (Dd + Du);
    case 4: return TimeiH1[0] + Dd + Du;
    default: return TimeiLevel(TimeiH1);
  }
}
}  // namespace

void SeriesBoundaryLevels(double* downstream, double* upstream) {
  *downstream = *upstream = -1.0;
  if (NoTimeiSteps < 1 || !TimeiH1 || !TimeiH2) return;
  const double g = SeriesOutletLevel();
  *downstream = g;
  // Only positive levels are imposed: a 0 in the series means no level.
  if (g > 0.0) {
    const int k = FirstOutflowGroup();
    if (k >= 0) ForBottomSides(k, [&](const GroupSide& s) { SetSide(s, g); });
  }
  if (DebugTrace == 1) Log("In surface_tfs-2\n");
  const double h = SeriesInletLevel();
  *upstream = h;
  if (h > 0.0)
    for (int k = 0; k < kDischargeGroups && k <= 9; ++k)
      if (DischargeGroups[k].inflow == 1) ForBottomSides(k, [&](const GroupSide& s) { SetSide(s, h); });
}

// Two neighbouring sides of a group share a grid point, and each rule sets it from its own
// column's friction step (and the nine-line and blending rules move the lines inward of it from
// the levels they find). Run one after the other, the side listed last set the shared point,
// and a rule that reaches inward blended the lines of the side before it a second time: the
// levels then hung on the order of the group's list, so a channel and its mirror image (its
// list runs from the other bank) ended with different levels, 1 cm apart after 300 s on a bank
// channel where the bank column's shallow, slow water gives a friction step of its own. Each
// side's rule therefore works from the levels before any side, and a point that several sides
// move takes the mean of their levels.
class SideLevels {
 public:
  // Runs rule() for one side on the levels before any side and keeps what it set.
  template <class Rule>
  void Side(const GroupSide& g, Rule&& rule) {
    std::vector<double*> lines;
    const int reach = std::max(10, F452Option3 + 1);  // as far inward as a rule reaches
    for (int n = 0; n < 2; ++n)
      for (int k = 0; k <= reach; ++k) {
        const int p = g.p[n] + k * g.di, q = g.q[n] + k * g.dj;
        if (!InStructuredTables(p, q)) break;
        lines.push_back(&Z(p, q));
        before_.emplace(lines.back(), *lines.back());  // every side gives its points back to it
      }
    rule();
    for (double* z : lines) {
      const double before = before_.at(z);
      if (*z == before) continue;
      auto& [sum, count] = set_[z];
      sum += *z;
      ++count;
      *z = before;
    }
  }
  // Every point a side set takes the mean of the levels the sides gave it.
  void Apply() const {
    for (const auto& [z, set] : set_) *z = set.first / set.second;
  }

 private:
  std::map<double*, double> before_;
  std::map<double*, std::pair<double, int>> set_;
};

void FrictionSlopeBoundaryLevels(double downstream, double upstream) {
  if (F353_1 >= 1 && F353_1 <= 6) {
    const double pad = F353_1 >= 2 ? 1e-20 : 0.0;
    SideLevels sides;
    for (int k = 0; k < kDischargeGroups && k <= 9; ++k) {
      const DischargeGroup& d = DischargeGroups[k];
      const bool inflow = d.inflow == 1, outflow = d.inflow == 0;
      for (int n = 0; n < GroupSurfaces(d); ++n) {
        GroupSide g;
        if (!SideOf(d.surf[n], &g) || Ccellt[g.cell] != 0) continue;
        const int T = g.cell;
        double depth = 0.0;
        const int limit = ColumnWalkLimit();
        int steps = 0;
        for (int c = T; c > 0; c = Ccellb[c]) {
          if (++steps > limit) ColumnWalkError("surface_tfs", T);
          depth += 2.0 * Ckdist[c];
        }
        const double denominator = Strickler * Strickler * std::pow(depth, 1.333) + pad;
        if (!(denominator > 0.0)) {
          LogOnce("F 353 zero depth", "F 353: a boundary column without depth or roughness is skipped\n");
          continue;
        }
        double S = (Cxvel[T] * Cxvel[T] + Cyvel[T] * Cyvel[T]) / denominator;
        if (inflow) S = -S;
        const double across = (g.side == 1 || g.side == 3) ? Cjdist[T] : Cidist[T];
        sides.Side(g, [&] { ExtrapolateSide(g, inflow, outflow, 2.0 * across * S, downstream, upstream); });
      }
    }
    sides.Apply();
  }
  if (DebugTrace == 1) Log("In surface_tfs-3\n");
}

namespace {

// The outflow section k lines inward of the first outflow group's bottom-cell sides (k = 0:
// the outflow line itself): between the two points of each side the bed and the water level
// are taken linear.
struct Section {
  const std::vector<GroupSide>* sides;
  int k;
  double Bed(const GroupSide& g, int n) const { return Zb(g.p[n] + k * g.di, g.q[n] + k * g.dj); }
  double& Level(const GroupSide& g, int n) const { return Z(g.p[n] + k * g.di, g.q[n] + k * g.dj); }
  double Length(const GroupSide& g) const {
    const int p0 = g.p[0] + k * g.di, q0 = g.q[0] + k * g.dj, p1 = g.p[1] + k * g.di, q1 = g.q[1] + k * g.dj;
    return std::hypot(xcoord[p0][q0] - xcoord[p1][q1], ycoord[p0][q0] - ycoord[p1][q1]);
  }
  // Wetted area A and top width B with the levels of the points that hold water raised by
  // `raise`, or, when `flat` is given, with the water at that one level.
  void Wetted(double raise, const double* flat, double* A, double* B) const {
    *A = *B = 0.0;
    for (const GroupSide& g : *sides) {
      double d[2];
      for (int n = 0; n < 2; ++n) {
        d[n] = (flat ? *flat : Level(g, n)) - Bed(g, n);
        if (!flat && d[n] > 0.0) d[n] += raise;
      }
      const double L = Length(g), wet = std::max(d[0], d[1]), dry = std::min(d[0], d[1]);
      if (!(wet > 0.0)) continue;
      const double share = dry >= 0.0 ? 1.0 : wet / (wet - dry);  // of the side under water
      *A += 0.5 * share * L * (wet + std::max(dry, 0.0));
      *B += share * L;
    }
  }
  // The least `by` (m, found between 0 and 60 doublings of `start`) for which the section
  // passes Q (m3/s) at or below the critical depth, Q^2 B <= g A^3; false when none does.
  template <class Raised>
  static bool Least(double Q, double start, Raised&& wetted, double* by) {
    auto subcritical = [&](double x) {
      double A = 0.0, B = 0.0;
      wetted(x, &A, &B);
      return B > 0.0 && Q * Q * B <= 9.81 * A * A * A;
    };
    double lo = 0.0, hi = start;
    if (subcritical(lo)) return *by = 0.0, true;
    for (int n = 0; n < 60 && !subcritical(hi); ++n) lo = hi, hi *= 2.0;
    if (!subcritical(hi)) return false;
    for (int n = 0; n < 60; ++n) {
      const double mid = 0.5 * (lo + hi);
      (subcritical(mid) ? hi : lo) = mid;
    }
    *by = hi;
    return true;
  }
  double Lowest() const {
    double bottom = 1e30;
    for (const GroupSide& g : *sides) bottom = std::min({bottom, Bed(g, 0), Bed(g, 1)});
    return bottom;
  }
  // The level at which the section, with its water at one level, passes Q at the critical
  // depth, and its top width there.
  bool CriticalLevel(double Q, double* level, double* width) const {
    if (sides->empty() || !(Q > 0.0)) return false;
    const double bottom = Lowest();
    double depth = 0.0, A = 0.0;
    if (!Least(Q, 1.0, [&](double h, double* a, double* b) { const double z = bottom + h; Wetted(0.0, &z, a, b); },
               &depth))
      return false;
    *level = bottom + depth;
    Wetted(0.0, level, &A, width);
    return *width > 0.0;
  }
  // With the water at one level: the wetted area A, and the conveyance of the section, the sum
  // over its sides of Strickler's a r^(2/3) with each side's own wetted area a and wetted bed
  // length (so a bank beside a deeper main channel conveys as its own panel, as the flow finds it).
  void Conveyance(double level, double strickler, double* A, double* K) const {
    *A = *K = 0.0;
    for (const GroupSide& g : *sides) {
      const double d0 = level - Bed(g, 0), d1 = level - Bed(g, 1), L = Length(g);
      const double wet = std::max(d0, d1), dry = std::min(d0, d1);
      if (!(wet > 0.0)) continue;
      const double share = dry >= 0.0 ? 1.0 : wet / (wet - dry);
      const double a = 0.5 * share * L * (wet + std::max(dry, 0.0));
      const double p = std::hypot(share * L, wet - std::max(dry, 0.0));
      *A += a;
      if (p > 0.0) *K += strickler * a * std::pow(a / p, 2.0 / 3.0);
    }
  }
  // How far the points that hold water lie below the levels at which the section, keeping its
  // shape across, passes Q at the critical depth (0 when it passes it slower); false for a
  // section without water.
  bool Shortfall(double Q, double* by) const {
    double A = 0.0, B = 0.0;
    Wetted(0.0, nullptr, &A, &B);
    if (!(B > 0.0)) return false;
    return Least(Q, 0.01, [&](double x, double* a, double* b) { Wetted(x, nullptr, a, b); }, by);
  }
  // Whether the section still passes Q slower than at the critical depth with the levels of its
  // points that hold water lowered by `margin`: it lies clear above its critical depth.
  bool ClearOfCritical(double Q, double margin) const {
    double A = 0.0, B = 0.0;
    Wetted(-margin, nullptr, &A, &B);
    return B > 0.0 && Q * Q * B <= 9.81 * A * A * A;
  }
};

// A free outlet (no level of the series holds it) on a bed milder than the critical slope of
// its discharge: the outflow group's sides, its discharge (m3/s) and its critical depth.
// False for a held or steep outlet, or one without discharge.
struct FreeOutlet {
  int group = -1;
  std::vector<GroupSide> sides;
  double Q = 0.0, depth = 0.0;
};

bool FreeMildOutlet(double downstream, FreeOutlet* o) {
  o->group = FirstOutflowGroup();
  if (o->group < 0) return false;
  ForBottomSides(o->group, [&](const GroupSide& g) { o->sides.push_back(g); });
  if (downstream > 0.0 || o->group >= kGroupDischargeSize) return false;
  o->Q = 0.001 * std::fabs(GroupDischarge[o->group]);
  const Section outlet{&o->sides, 0};
  double level = 0.0, width = 0.0;
  if (!outlet.CriticalLevel(o->Q, &level, &width)) return false;
  o->depth = level - outlet.Lowest();
  // Bed slope from the line inside the outflow line to it, over the section's points.
  double fall = 0.0, run = 0.0;
  for (const GroupSide& g : o->sides) {
    if (!Reaches(g, 0, 1, "the bed slope at the outflow")) continue;
    for (int n = 0; n < 2; ++n) {
      const int p = g.p[n], q = g.q[n], pi = p + g.di, qi = q + g.dj;
      fall += Zb(pi, qi) - Zb(p, q);
      run += std::hypot(xcoord[pi][qi] - xcoord[p][q], ycoord[pi][qi] - ycoord[p][q]);
    }
  }
  return MildBed(o->Q / width, Strickler, run > 0.0 ? fall / run : 0.0);
}

}  // namespace

namespace surfacework {

std::vector<std::pair<int, int>> GroupSidePoints() {
  std::vector<std::pair<int, int>> points;
  for (int k = 0; k < kDischargeGroups && k <= 9; ++k) {
    const DischargeGroup& d = DischargeGroups[k];
    for (int n = 0; n < GroupSurfaces(d); ++n) {
      GroupSide g;
      if (!SideOf(d.surf[n], &g)) continue;
      for (int m = 0; m < 2; ++m) points.emplace_back(g.p[m], g.q[m]);
    }
  }
  std::sort(points.begin(), points.end());
  return points;
}

}  // namespace surfacework

// The outflow keeps a least depth so that its section does not fall dry. Where a side of the
// section spans the water's edge (one point holds water, the other lies below its bed), the
// dry point is the bank beside the water and keeps its level. Raised to its bed plus the least
// depth, a point of a bank 1.5 m high stood half a metre above the water: the outflow's bank
// column read its level as the mean of its corners a quarter of a metre high, and the levels
// next to it alternated across and along the channel from the outlet upwards.
//
// A free outlet (no level of the series holds it) on a bed milder than the critical slope of
// its discharge is where a subcritical reach ends, and the least water at which a section
// passes its discharge is that of the critical depth (the specific energy is the least there).
// The balance rules and the one-point rule of F 353 knew no such floor: in a drawdown toward a
// free outlet the outflow column emptied faster than the line upstream refilled it, the
// one-point rule set the outflow line a friction step below that line with the slope of a
// shallow, fast column, the faster flow lowered both again, and F 36 16 and 18 ended 0 with
// the outflow line at the least depth (0.02 m where the critical depth is 0.39 m), F 36 12 at
// 0.24 m and F 36 11 at 0.37 m. There the points of the outflow line that hold water are
// raised together, keeping the section's shape across, by the least amount with which the
// section passes the group's discharge at the critical depth; on a steep bed the fast flow
// leaves below it and only the least depth holds. Only under the rules that move a column by
// its balance alone (F 36 11, 12, 16, 18): the velocity rules and their blends move the levels
// by the current through the surface, and on a bank channel whose flow runs near its critical
// depth (1 m deep, Froude number 0.75) the raised outflow line left the shallow bank point of
// F 36 14, 15 and 17 below its bed.
void OutflowMinimumDepth(double downstream) {
  FreeOutlet o;
  double raise = 0.0;
  const bool free = FreeMildOutlet(downstream, &o);  // fills the sides in any case
  if (BalanceOnlyCellRule() && free && Section{&o.sides, 0}.Shortfall(o.Q, &raise) && raise > 0.0) {
    std::vector<double*> wet;
    for (const GroupSide& g : o.sides)
      for (int n = 0; n < 2; ++n)
        if (double* z = &Z(g.p[n], g.q[n]); *z > Zb(g.p[n], g.q[n]) && std::find(wet.begin(), wet.end(), z) == wet.end())
          wet.push_back(z);
    for (double* z : wet) *z += raise;
  }
  for (const GroupSide& g : o.sides) {
    bool wet[2];
    for (int n = 0; n < 2; ++n) wet[n] = Z(g.p[n], g.q[n]) > Zb(g.p[n], g.q[n]);
    for (int n = 0; n < 2; ++n) {
      if (!wet[n] && wet[1 - n]) continue;
      double& z = Z(g.p[n], g.q[n]);
      z = std::max(z, Zb(g.p[n], g.q[n]) + F403Value);
    }
  }
}

// Upstream of a free outlet on a mild bed the flow is subcritical, and the outflow line holds
// the critical depth. Where the lines before it stay below their own critical depth of the
// group's discharge, the water of the reach cannot bring that discharge to the outlet: a
// channel that holds less water than the drawdown curve from the critical depth at the outlet
// needs, whose outflow group takes the discharge whatever the water (8 m wide, 6 m3/s, started
// 0.5 m deep where 0.6 m is the normal depth and the drawdown curve from the outlet's critical
// depth, 0.39 m, holds 0.56 m on average). The balance rules then ran the reach before the
// outlet supercritical, 4.6 cm below the critical depth three lines before the outflow line,
// and ended 0 with that surface; before the outflow line held the critical depth they lowered
// the outflow line to the least depth. A start from rest draws the reach below its critical
// depth too, by up to 10 cm for about a minute, while the flow takes up the discharge the
// outflow group takes from the first step (the same channel started 0.55 and 0.6 m deep, which
// settle on a drawdown curve above the critical depth). So the run stops once the reach
// before the outflow line has stayed below its critical depth, by more than the larger of 1 cm
// and 2 % of the outlet's critical depth, for longer than a surface wave at that depth takes to
// run the reach from the outflow line to the block's end and back.
namespace {
double BelowCriticalSince = -1.0;  // s; -1 while the reach is not below its critical depth

// The middle of the outflow section: its middle side, or its two middle sides where the sides
// are even in number, each with both of its points. (The first point of the side above the
// middle by number alone lay off the middle by a column or half a column, on the side the sides
// are numbered from: on a bend the distances along it were those of its inner or outer half, and
// a bend and its mirror image measured different reaches: 9 lines along an arc of radius 45 m,
// 5 columns of 2 m, drew down 360.6 m3 and its mirror image 363.7 m3.)
std::vector<std::pair<const GroupSide*, int>> MiddlePoints(const std::vector<GroupSide>& sides) {
  std::vector<std::pair<const GroupSide*, int>> points;
  const size_t n = sides.size();
  if (n == 0) return points;
  for (size_t s = (n - 1) / 2; s <= n / 2; ++s)
    for (int p = 0; p < 2; ++p) points.push_back({&sides[s], p});
  return points;
}

// Distance from grid line k - 1 to line k inward along the middle of the outflow section: the
// mean over the points of its middle side or sides.
double LineSpacing(const std::vector<GroupSide>& sides, int k) {
  const auto points = MiddlePoints(sides);
  if (points.empty()) return 0.0;
  double sum = 0.0;
  for (const auto& [g, n] : points) {
    const int p = g->p[n] + (k - 1) * g->di, q = g->q[n] + (k - 1) * g->dj;
    sum += std::hypot(xcoord[p + g->di][q + g->dj] - xcoord[p][q], ycoord[p + g->di][q + g->dj] - ycoord[p][q]);
  }
  return sum / static_cast<double>(points.size());
}

// Length of the reach from the middle of the outflow section inward to the block's end.
double ReachLength(const std::vector<GroupSide>& sides) {
  if (sides.empty()) return 0.0;
  const GroupSide& g = sides[sides.size() / 2];
  const int b = BlockOfColumn(g.i, g.j);
  double length = 0.0;
  for (int k = 1; b > 0 && PointInBlock(BlockTable[b], g.p[0] + k * g.di, g.q[0] + k * g.dj); ++k)
    length += LineSpacing(sides, k);
  return length;
}

bool LineInside(const std::vector<GroupSide>& sides, int k) {
  for (const GroupSide& g : sides) {
    const int b = BlockOfColumn(g.i, g.j);
    for (int n = 0; n < 2; ++n)
      if (b < 1 || !PointInBlock(BlockTable[b], g.p[n] + k * g.di, g.q[n] + k * g.dj)) return false;
  }
  return true;
}
// The level of each grid line inward from the outflow line (k = 0) that a standard step of the
// energy equation (StandardStep) gives for discharge Q from the level z0 at the outflow line,
// each line the sides of the outflow section moved k lines inward.
std::vector<double> StepUpFrom(const std::vector<GroupSide>& sides, double Q, double z0) {
  // The sections across the outflow section's sides, line k inward from the outflow line.
  class InwardLines : public StepSections {
   public:
    explicit InwardLines(const std::vector<GroupSide>& sides) : sides_(sides) {}
    bool Has(int k) const override { return LineInside(sides_, k); }
    double Spacing(int k) const override { return LineSpacing(sides_, k); }
    double Lowest(int k) const override { return Section{&sides_, k}.Lowest(); }
    bool CriticalLevel(int k, double Q, double* level) const override {
      double width = 0.0;
      return Section{&sides_, k}.CriticalLevel(Q, level, &width);
    }
    void Conveyance(int k, double z, double* A, double* K) const override {
      Section{&sides_, k}.Conveyance(z, Strickler, A, K);
    }

   private:
    const std::vector<GroupSide>& sides_;
  };
  return StandardStep(InwardLines(sides), Q, z0);
}

// The lowest steady surface that brings the outlet's discharge Q to a free outlet on a mild bed:
// the critical depth at the outflow line, and up the grid lines inward to the block's end a
// standard step of the energy equation, z + Q^2 / (2 g A^2) rising by the mean of both lines'
// friction slopes Q^2 / K^2 times their distance, each line at one level across, on its
// subcritical branch. Any steady subcritical surface with a higher level at the outlet lies above
// it all along, so no steady surface of that discharge holds less water. The level of each line
// from the outflow line inward; empty when a section passes no water, and where the step finds
// no subcritical level at a line (a steep stretch or a sill, above which the flow may run
// shallower than its critical depth and hold less).
std::vector<double> DrawdownFromCritical(const std::vector<GroupSide>& sides, double Q) {
  double z = 0.0, width = 0.0;
  if (!Section{&sides, 0}.CriticalLevel(Q, &z, &width)) return {};
  std::vector<double> level = StepUpFrom(sides, Q, z);
  int lines = 0;
  while (LineInside(sides, lines + 1)) ++lines;
  if (level.size() != static_cast<size_t>(lines) + 1) return {};
  return level;
}

// The water (m3) under the line levels `level` (from the outflow line inward) over the columns
// between those lines across the outflow section, counted as WaterOfBlock counts the run's
// water: each column's plan area times the mean depth of its corners, a corner below its bed
// counting as dry. `wet` gets the plan area of the columns that hold water, `columns` the
// number of columns counted.
double WaterUnderLines(const std::vector<GroupSide>& sides, const std::vector<double>& level, double* wet,
                       int* columns) {
  double water = 0.0;
  *wet = 0.0;
  *columns = 0;
  for (size_t k = 0; k + 1 < level.size(); ++k)
    for (const GroupSide& g : sides) {
      const int ci = g.i + static_cast<int>(k) * g.di, cj = g.j + static_cast<int>(k) * g.dj;
      if (!InStructuredTables(ci, cj)) continue;
      double d = 0.0;
      for (size_t m = k; m <= k + 1; ++m)
        for (int n = 0; n < 2; ++n) {
          const int kk = static_cast<int>(m);
          d += std::max(level[m] - Zb(g.p[n] + kk * g.di, g.q[n] + kk * g.dj), 0.0);
        }
      water += 0.25 * d * ColumnArea[ci][cj];
      if (d > 0.0) *wet += ColumnArea[ci][cj];
      ++*columns;
    }
  return water;
}

// Index of the grid line a side lies on, across the direction it looks inward.
int LineOf(const GroupSide& g) { return g.di != 0 ? g.p[0] : g.q[0]; }
// The sides of the block's whole grid line across that holds the sides `sides` of an outflow
// section, all on that line and facing the same way, in `across`; false where they are not on one
// line or a column of the line has no side there.
bool WholeLineAcross(const std::vector<GroupSide>& sides, const BlockRecord& r, std::vector<GroupSide>* across) {
  const GroupSide& out = sides.front();
  for (const GroupSide& g : sides)
    if (g.side != out.side || LineOf(g) != LineOf(out)) return false;
  across->clear();
  for (int n = out.di != 0 ? r.jstart : r.istart; n <= (out.di != 0 ? r.jend : r.iend); ++n) {
    GroupSide g;
    if (!SideOfColumn(out.di != 0 ? out.i : n, out.di != 0 ? n : out.j, out.side, &g)) return false;
    across->push_back(g);
  }
  return true;
}

// What the discharge groups do to the block's water from now to the end of the run, by the
// discharges of "timei" where it gives them and the groups' own elsewhere.
struct RunFlows {
  double gain = 0.0;   // m3: the most water the groups bring in beyond what they take out, by any time of the run
  double least = 0.0;  // m3/s: the least discharge through the reach over the run, the smaller of in- and outflow
  double end = 0.0;    // s: the run's end; infinite where the series sets the time steps
  bool bounded = true; // false: a net inflow that goes on beyond the series' end in a run of no known end
};

// Inflow (m3/s) of the inflow groups and outflow of group `out` at time t.
void FlowsAt(double t, int out, double* in, double* taken, double* net) {
  const TimeiPoint p = TimeiPosition(t);
  *in = *taken = *net = 0.0;
  for (int g = 0; g < kDischargeGroups && g <= 9; ++g) {
    if (GroupSurfaces(DischargeGroups[g]) <= 0) continue;
    const double q = 0.001 * std::fabs(TimeiGroupDischarge(p, g));
    if (DischargeGroups[g].inflow == 1) *in += q, *net += q;
    else if (DischargeGroups[g].inflow == 0) *net -= q;
    if (g == out) *taken = q;
  }
}

RunFlows FlowsOfTheRun(int out) {
  RunFlows f;
  const double now = stimet.load();
  const int left = std::max(iterGlobalMax - Iter.load(), 0);
  f.end = TimeiStepFlag == 0 && TimeStep > 0.0 ? std::min(now + left * TimeStep, std::max(MaxTime, now)) : 1e300;
  std::vector<double> knots{now};
  for (int k = 0; k < NoTimeiSteps && TimeiTime; ++k)
    if (TimeiTime[k] > now && TimeiTime[k] < f.end) knots.push_back(TimeiTime[k]);
  if (f.end < 1e300) knots.push_back(f.end);
  double in = 0.0, taken = 0.0, net = 0.0, stored = 0.0;
  FlowsAt(now, out, &in, &taken, &net);
  f.least = std::min(in, taken);
  // Between the knots the discharges run linear; the water gained peaks at a knot or where the
  // net inflow falls through zero.
  for (size_t k = 1; k < knots.size(); ++k) {
    double in1 = 0.0, taken1 = 0.0, net1 = 0.0;
    FlowsAt(knots[k], out, &in1, &taken1, &net1);
    const double dt = knots[k] - knots[k - 1];
    if (net > 0.0 && net1 < 0.0) f.gain = std::max(f.gain, stored + 0.5 * net * dt * net / (net - net1));
    stored += 0.5 * (net + net1) * dt;
    f.gain = std::max(f.gain, stored);
    f.least = std::min({f.least, in1, taken1});
    net = net1;
  }
  if (f.end >= 1e300 && net > 0.0) f.bounded = false;
  return f;
}

// A level of the series holds a boundary line at some time.
bool SeriesGivesALevel() {
  for (int k = 0; k < NoTimeiSteps && TimeiH1 && TimeiH2; ++k)
    if (std::max(TimeiH1[k], TimeiH2[k]) > 0.0) return true;
  return false;
}

// A channel whose outflow group takes its discharge whatever water arrives holds only the water
// of its start and what its groups bring in beyond what they take out. Where that is less than
// the lowest steady surface of the discharge holds (the drawdown curve from the critical depth
// at a free outlet on a mild bed), the surface cannot settle on any steady surface of the flow:
// the balance rule F 36 11 (a tenth of its top cell's balance a step) settled on a plateau 2 to
// 4 cm above the critical depth over the last lines, 11 to 12 cm under a standard step there (a
// 240 m x 8 m channel, 6 m3/s, started 0.5 m deep: 960 m3 where the curve holds 1 070 m3), and
// ended 0, where the reach never ran below its critical depth for the stop below to see; with
// the same discharges from a "timei" series, F 36 16 ended 500 s 0 with its inflow line 0.58 m
// deep, 2 cm under the normal depth and 8 cm under the curve, and the velocity rules (F 36 14, 15,
// 17, 19) on a 304 m channel started horizontal with 3.8 cm too little water ended 40 s 0 with
// the outflow line at the least depth. At every update the run is stopped when its water and
// the most its groups bring in by any time of the rest of the run lie under the water of that
// curve for the least discharge through the reach over the run by more than the larger of 3 cm
// and 3 % of the curve's mean depth over its wet area: 2 cm that a surface within 2 cm of a
// standard step may lie under it, and 1 cm for what the step's long last interval up from the
// critical depth and the three-dimensional flow at the outlet make of the drawdown (a 144 m
// channel with a bed sloping across, 10 lines 16 m apart, 6 m3/s near its critical depth, held
// 2.1 cm less than the curve on average and ended within 1.9 cm of a standard step up from its
// own level before the outlet). The least discharge, the smaller of in- and outflow: a reach
// that drains or fills passes at every section a discharge between the two. Only where the
// figures are those of the whole run: one block, the outflow section across it and the inflow
// groups on its far end, the groups' discharges all the block gains (the block's net inflow
// within a thousandth of the outflow of theirs), no level of "timei" and no reservoir control
// (F 287), a flow run without sediment, and a run that ends (one whose series sets the time
// steps and keeps a net inflow beyond its end may fill without bound).
constexpr double kShortOverABank = 0.03;    // m, and the share of the curve's mean depth
constexpr double kShortOnAPlainBed = 0.02;  // m, and the share of the curve's mean depth
void StopOnTooLittleWaterForTheOutflow(const FreeOutlet& o, const BlockRecord& r, double inflow) {
  if (NoBlocks != 1 || SeriesGivesALevel() || (F287Option >= 2 && F287Option <= 7) || !WaterOnly()) return;
  double in = 0.0, taken = 0.0, net = 0.0;
  FlowsAt(stimet.load(), -1, &in, &taken, &net);
  double groups = 0.0;
  for (int g = 0; g < kDischargeGroups && g <= 9 && g < kGroupDischargeSize; ++g)
    if (GroupSurfaces(DischargeGroups[g]) > 0 && (DischargeGroups[g].inflow == 1 || DischargeGroups[g].inflow == 0))
      groups += (DischargeGroups[g].inflow == 1 ? 0.001 : -0.001) * std::fabs(GroupDischarge[g]);
  if (o.sides.empty() || !(std::fabs(inflow - groups) <= 0.001 * o.Q)) return;
  const RunFlows flows = FlowsOfTheRun(o.group);
  if (!flows.bounded || !(flows.least > 0.0)) return;
  // The sections are the block's whole grid lines across, from the line of the outflow (whose
  // sides all lie on it, facing the same way) to the block's far end; a dry bank beside the
  // outlet holds no cell and no side of the group.
  const GroupSide& out = o.sides.front();
  std::vector<GroupSide> across;
  if (!WholeLineAcross(o.sides, r, &across)) return;
  const std::vector<double> level = DrawdownFromCritical(across, flows.least);
  if (level.size() < 2) return;
  double wet = 0.0;
  int columns = 0;
  const double need = WaterUnderLines(across, level, &wet, &columns);
  if (columns != (r.iend - r.istart + 1) * (r.jend - r.jstart + 1) || !(wet > 0.0)) return;
  // The inflow groups enter at the far end of the reach, so the whole discharge runs its length.
  const int far = LineOf(out) + static_cast<int>(level.size() - 1) * (out.di != 0 ? out.di : out.dj);
  bool farEnd = true;
  for (int k = 0; k < kDischargeGroups && k <= 9; ++k)
    if (DischargeGroups[k].inflow == 1)
      ForBottomSides(k, [&](const GroupSide& g) {
        if (g.di != -out.di || g.dj != -out.dj || LineOf(g) != far) farEnd = false;
      });
  if (!farEnd) return;
  // Where the curve's water meets a bank (a grid point it leaves within the least depth of F 403
  // of its bed), one level across and Strickler's panels give the section less conveyance than the
  // three-dimensional flow finds over the bank, and a surface within 2 cm of a standard step may lie
  // 3 cm under the curve: 2 cm, and 1 cm for the bank and the long last interval at the outlet (the
  // bank channel above: 2.1 cm less than the curve on average, 1.7 to 3.2 cm along its rows). Where
  // it meets none the curve is the section's own, and 2 cm (or 2 % of its mean depth) are allowed:
  // the straight channel of 168 m x 9 m started 0.40 m deep held 2.2 cm less than the curve and
  // ended 600 s 3.4 cm (F 36 16 and 12, the sections 5 % off) and 5.3 cm (F 36 11 with its
  // discharges from a series) under a standard step, exit 0; an 80 m x 8 m channel 1.8 cm short
  // ends 1.4 cm from its own step.
  bool bank = false;
  for (size_t k = 0; k < level.size() && !bank; ++k)
    for (const GroupSide& g : across)
      for (int n = 0; n < 2; ++n) {
        const int kk = static_cast<int>(k);
        if (level[k] - Zb(g.p[n] + kk * g.di, g.q[n] + kk * g.dj) <= F403Value) bank = true;
      }
  const double share = bank ? kShortOverABank : kShortOnAPlainBed;
  const double have = WaterOfBlock(r), allowed = std::max(share, share * need / wet);
  if (!(need - have - flows.gain > allowed * wet)) return;
  const bool steady = NoTimeiSteps < 1 && std::fabs(net) <= 0.001 * o.Q;  // the same discharges to the end
  char through[200] = "that discharge";
  if (!steady)
    std::snprintf(through, sizeof through,
                  "%.3f m3/s, the least discharge through the reach over the run (to %.0f seconds; its groups and "
                  "the \"timei\" series bring at most %.1f m3 more by then),",
                  flows.least, flows.end, flows.gain);
  char flow[80];
  if (std::fabs(in - o.Q) <= 0.001 * o.Q) std::snprintf(flow, sizeof flow, "%.3f m3/s in and out", o.Q);
  else std::snprintf(flow, sizeof flow, "%.3f m3/s in and %.3f m3/s out", in, o.Q);
  Log("Error in surface_tfs: the channel holds too little water for the free outflow of discharge group %d: it "
      "holds %.1f m3 with %s, and the lowest steady surface that brings %s to the outlet, the drawdown curve from "
      "the critical depth at the outflow line (%.3f m) up its %d grid lines (a standard step of the energy equation "
      "with Strickler %g), holds %.1f m3 over %.0f m2, %.3f m deeper on average than the run's water where %.3f m is "
      "allowed (%s), after %lf seconds of F 36 = %d. The outflow group takes its discharge whatever water arrives, so the surface "
      "cannot settle on a steady surface of the flow: start with at least %.1f m3 (from a steady surface, F 36 2 or "
      "30), hold the outlet level with \"timei\", or give the outflow group less discharge\n",
      o.group, have, flow, through, level[0] - Section{&across, 0}.Lowest(), static_cast<int>(level.size()),
      Strickler, need, wet, (need - have - flows.gain) / wet, allowed,
      bank ? "the curve meets a bank, whose conveyance one level across understates" : "the curve meets no bank",
      stimet.load(), SurfaceMethod(),
      need - allowed * wet - flows.gain);
  EndProcess(-1);
}
}  // namespace

void StopOnWaterBelowCriticalAtOutflow(double downstream, const BlockRecord& r, double inflow) {
  FreeOutlet o;
  double worst = 0.0;
  int worstK = 0;
  if (FreeMildOutlet(downstream, &o)) {
    StopOnTooLittleWaterForTheOutflow(o, r, inflow);
    if (!BalanceOnlyCellRule()) return;
    const double limit = std::max(0.01, 0.02 * o.depth);
    // The lines next to the outflow line stand near the critical depth in any drawdown to a free
    // outlet; the reach is looked at inward until a line lies clear above its critical depth.
    // Stopping at the first line that passed let a reach short of water through where the lines
    // next to the outlet stood a few centimetres higher at the walls than in the middle (F 36 16
    // on the channel started 0.5 m deep: 0.41, 0.39, 0.37, 0.39, 0.42 m across the line before the
    // outflow line, which passes 6 m3/s at the critical depth, and 0.37, 0.36, 0.35, 0.36, 0.38 m
    // two lines further in, 2 cm below it, after 500 s with exit 0).
    for (int k = 1; LineInside(o.sides, k); ++k) {
      double by = 0.0;
      const Section line{&o.sides, k};
      if (!line.Shortfall(o.Q, &by)) break;
      if (by > limit && by > worst) worst = by, worstK = k;
      if (!(by > 0.0) && line.ClearOfCritical(o.Q, 2.0 * limit)) break;
    }
  }
  if (worstK == 0) {
    BelowCriticalSince = -1.0;
    return;
  }
  if (BelowCriticalSince < 0.0) BelowCriticalSince = stimet.load() - TimeStep;
  const double crossing = 2.0 * ReachLength(o.sides) / std::sqrt(9.81 * o.depth);
  if (!(stimet.load() - BelowCriticalSince > crossing)) return;
  const GroupSide& g = o.sides.front();
  const bool alongI = g.di != 0;
  const int line = alongI ? g.p[0] + worstK * g.di : g.q[0] + worstK * g.dj;
  Log("Error in surface_tfs: the water before the free outflow of discharge group %d lies below the critical depth "
      "of its %.3f m3/s (%.3f m at the outflow line): grid line %s = %d, %d lines before the outflow line, lies "
      "%.3f m below the levels at which it passes that discharge at the critical depth after %lf seconds of F 36 = %d, "
      "and the "
      "reach has stayed below its critical depth since %lf seconds, longer than a surface wave takes to run it up "
      "and back (%.0f s). The channel holds too little water to bring the outflow's discharge to a free outlet on a "
      "mild bed: start from a steady surface (F 36 2 or 30), hold the outlet level with \"timei\", or give the "
      "outflow group less discharge\n",
      o.group, o.Q, o.depth, alongI ? "i" : "j", line, worstK, worst, stimet.load(), SurfaceMethod(),
      BelowCriticalSince, crossing);
  EndProcess(-1);
}

bool FreeMildOutletNow(double downstream, FreeOutflow* outlet) {
  FreeOutlet o;
  if (!FreeMildOutlet(downstream, &o) || o.sides.empty()) return false;
  *outlet = {o.group, o.Q, o.depth, true};
  for (const GroupSide& g : o.sides)
    for (int n = 0; n < 2; ++n)
      if (Z(g.p[n], g.q[n]) - Zb(g.p[n], g.q[n]) > F403Value + 1e-6) outlet->dry = false;
  return true;
}


// The flux level change (F 36 5, 6) moves every column by the water its sides carry over the
// step; the flow's iterations bring that to zero wherever the groups let in what they let out,
// so the surface keeps the shape it starts with and never takes the slope the flow's friction
// asks for. The sill channel 150 m x 8 m (3.5 m3/s, Strickler 45) started level at its outlet's
// 10.750 m stood at 10.750 m at every point after 600 s, where a standard step rises 3.4 cm to
// the inflow, and the run ended 0; a start from the steady surface keeps that surface and is
// right. At the end of a run longer than three times a surface wave takes to run the reach up and
// back, where the groups let in what they let out and did so over the whole run, the level of
// the farthest grid line across the reach (the mean of its wet points) over the outflow line's
// is measured against a standard step of the energy equation up from the outflow line's own
// level; more than 2 cm off stops the run (exit code -1, no result), naming the method, the line
// and the figure. From their steady F 36 2 surfaces the channels of 168 m x 9 m, 180 m x 12 m
// (a bank) and the sill channel keep the step within 0.5, 0.5 and 1.1 cm. Only where the step is
// the reach's own: one block, the outflow section across it on one grid line, the inflow groups
// on its far end, a flow run without sediment. Where the groups let in and out different amounts
// the balance judges the sections of the run and names that.
constexpr double kFluxShapeAllowance = 0.02;  // m
constexpr double kFluxShapePassages = 3.0;    // of a surface wave up the reach and back

namespace {
// A reach the standard step describes at the end of a run: the block's grid lines across it from
// the outflow line (k = 0) to its far end, the mean level of each line's wet points, and the step
// up from the outflow line's level with the discharge the groups pass through it.
struct ReachShape {
  std::vector<GroupSide> across;
  std::vector<double> levels, step;  // the step's as far as it finds a subcritical level
  double meanDepth = 0.0, length = 0.0, taken = 0.0;
  int outLine = 0, toward = 0;  // the outflow line's index and the direction inward
  bool alongI = true;
  int Line(size_t k) const { return outLine + static_cast<int>(k) * toward; }
  double Crossing() const { return 2.0 * length / std::sqrt(9.81 * std::max(meanDepth, 1e-3)); }
};

// The reach's lines and the mean level of each: only where the step is the reach's own, one block,
// the outflow group's sides on one grid line across it, the inflow groups on its far line, every
// line wet, a flow run without sediment. False where it is not.
bool ReachLevels(ReachShape* s) {
  if (!(TimeStep > 1e-8) || !WaterOnly() || FreeSurfaceOption <= 0 || NoBlocks != 1) return false;
  const BlockRecord& r = BlockTable[1];
  const int outGroup = FirstOutflowGroup();
  if (outGroup < 0) return false;
  std::vector<GroupSide> sides;
  ForBottomSides(outGroup, [&](const GroupSide& g) { sides.push_back(g); });
  if (sides.empty()) return false;
  const GroupSide& out = sides.front();
  if (!WholeLineAcross(sides, r, &s->across)) return false;
  const std::vector<GroupSide>& across = s->across;
  int lines = 0;
  while (LineInside(across, lines + 1)) ++lines;
  if (lines < 2) return false;
  s->alongI = out.di != 0;
  s->outLine = LineOf(out);
  s->toward = out.di != 0 ? out.di : out.dj;
  const int far = s->Line(static_cast<size_t>(lines));
  bool farEnd = true, anyInflow = false;
  for (int k = 0; k < kDischargeGroups && k <= 9; ++k)
    if (DischargeGroups[k].inflow == 1)
      ForBottomSides(k, [&](const GroupSide& g) {
        anyInflow = true;
        if (g.di != -out.di || g.dj != -out.dj || LineOf(g) != far) farEnd = false;
      });
  if (!farEnd || !anyInflow) return false;
  // The mean level of the wet points of line k (a point two sides share counted once).
  auto lineLevel = [&](int k, double* depth) {
    std::map<std::pair<int, int>, std::pair<double, double>> points;
    for (const GroupSide& g : across)
      for (int n = 0; n < 2; ++n) {
        const int p = g.p[n] + k * g.di, q = g.q[n] + k * g.dj;
        if (Z(p, q) > Zb(p, q) + F403Value + 1e-6) points[{p, q}] = {Z(p, q), Z(p, q) - Zb(p, q)};
      }
    double z = 0.0, d = 0.0;
    for (const auto& [at, v] : points) z += v.first, d += v.second;
    const double n = static_cast<double>(points.size());
    *depth = n > 0.0 ? d / n : 0.0;
    return n > 0.0 ? z / n : -1e30;
  };
  s->levels.assign(static_cast<size_t>(lines) + 1, 0.0);
  s->meanDepth = 0.0;
  for (int k = 0; k <= lines; ++k) {
    double depth = 0.0;
    s->levels[static_cast<size_t>(k)] = lineLevel(k, &depth);
    if (!(s->levels[static_cast<size_t>(k)] > -1e29)) return false;  // a dry line: the reach is not one channel
    s->meanDepth += depth / (lines + 1);
  }
  s->length = 0.0;
  for (int k = 1; k <= lines; ++k) s->length += LineSpacing(across, k);
  return true;
}

// The reach (ReachLevels) where the groups let in what they let out now and at every time of the
// series so far, and the standard step up from its outflow line's level. False where it is not.
bool MeasureReachShape(ReachShape* s) {
  if (!ReachLevels(s)) return false;
  const int outGroup = FirstOutflowGroup();
  // Where the groups let in and out different amounts the balance judges the sections over the
  // run and names the difference; the step is measured where they carry one discharge.
  double in = 0.0, net = 0.0;
  s->taken = 0.0;
  FlowsAt(stimet.load(), outGroup, &in, &s->taken, &net);
  if (!(s->taken > 0.0) || std::fabs(in - s->taken) > 0.001 * s->taken) return false;
  // A series whose discharges differed during the run filled or drained the reach through its
  // groups (a reservoir), and the levels took that water: the start's shape is not what is left.
  for (int k = 0; k < NoTimeiSteps && TimeiTime; ++k) {
    if (TimeiTime[k] > stimet.load()) break;
    double inK = 0.0, takenK = 0.0, netK = 0.0;
    FlowsAt(TimeiTime[k], outGroup, &inK, &takenK, &netK);
    if (std::fabs(inK - takenK) > 0.001 * std::max(takenK, inK)) return false;
  }
  s->step = StepUpFrom(s->across, s->taken, s->levels[0]);
  return s->step.size() >= 3;
}

// The lines' mean levels at the end of each time step of a surface-cell run, as far back as a
// surface wave takes to run the reach up and back twice.
struct LevelsAt {
  double time = 0.0;
  std::vector<double> levels;
};
std::vector<LevelsAt> ReachHistory;
// The time of the last step at which the reach's lines could not be measured (a line of it stood
// dry); -1 while there was none. The record goes on over such steps: the plain channel of 100 m x
// 7.5 m started 0.8 m deep had its outflow line dry from 20 to 35 s under F 36 15 and 19, and when
// that restarted the record, the 64 s left of its 100 s run were shorter than a passage (71 s):
// it ended 0 unmeasured, 7.0 cm above a standard step.
double ReachUnmeasuredAt = -1.0;
const RunStartReset kFreshRun([] {
  BelowCriticalSince = -1.0;
  ReachHistory.clear();
  ReachUnmeasuredAt = -1.0;
});
}  // namespace

// The balance of the sections, of the rows of columns and of the points beside the inflow and
// outflow lines is judged once a flow has run two minutes since rest, or at once where the run
// continues a steady flow. A transient flow restored from its files is counted from rest: the
// files hold its time, not whether the run that wrote them started from rest or from a steady
// flow, whose uninterrupted run is judged at any length (12 x 6 points, a sill, F 36 16, 30 + 30
// steps of 0.3 s from a steady surface: the uninterrupted run stops on a section 2.2 % off the
// inflow, the continued one ended 0 with a note at its end). The run says so at its start.
constexpr double kRestoredJudgedAfter = 120.0;  // s since rest
constexpr double kRestoredShapeAfter = 60.0;    // s since rest, the end surface's shape
void NoteRestoredTransientFlow() {
  // "resultb" holds the fields alone, not the time nor whether a steady run wrote them: a run
  // continued from it counts its flow from rest, and a run shorter than the two minutes is not
  // judged where the same run from a steady flow written as text would be (a drawn bend, 50 steps
  // of F 36 16 from its steady surface: a section 2.7 % over the inflow after 16.7 s stops the run
  // from "result", and ended 0 from "resultb" with a note at its end that spoke of rest).
  if (ResultFileRead.load() == 0 && ResultFormat == 15 && RestartLoaded.load() == 1 && AlldataLoaded.load() == 0 &&
      stimet.load() == 0.0 && iterGlobalMax * TimeStep < kRestoredJudgedAfter) {
    LogOnce("restored-binary-flow-judged",
            "Note in surface_tfs: the run continues a flow restored from 'resultb', which holds no time, and counts "
            "it from rest: its sections, its rows of columns and the points beside its inflow and outflow lines are "
            "judged once the flow has run %.0f seconds, and this run ends after %.1f seconds. A run from a steady "
            "flow (F 36 2 or 30) is judged at any length: written as the text result file (without F 48 15, "
            "\"result.end\" renamed \"result\"), the steady flow would be judged so here too\n",
            kRestoredJudgedAfter, iterGlobalMax * TimeStep);
    return;
  }
  const double restored = ResultFileRead.load() == 1 ? ResultFileTime.load() : -1.0;
  if (!(restored > 0.0) || restored >= kRestoredJudgedAfter || stimet.load() != 0.0) return;
  LogOnce("restored-transient-flow-judged",
          "Note in surface_tfs: the run continues a transient flow restored at %.1f seconds and counts it from rest: "
          "its sections, its rows of columns and the points beside its inflow and outflow lines are judged once the "
          "flow has run %.0f seconds, after %.1f seconds of this run, and the shape of its end surface once it has run "
          "%.0f seconds%s. The restart files do not say whether the run that wrote them started from rest or from a "
          "steady flow (F 36 2 or 30); an uninterrupted run from a steady flow is judged at any length, and this "
          "continuation of it is not before then\n",
          restored, kRestoredJudgedAfter, kRestoredJudgedAfter - restored, kRestoredShapeAfter,
          restored < kRestoredShapeAfter ? (" (after " + std::to_string(static_cast<int>(std::ceil(kRestoredShapeAfter -
                                                                                                    restored))) +
                                             " seconds of this run)")
                                                .c_str()
                                          : " (from the start of this run)");
}

void NoteReachLevels() {
  if (!SurfaceCellFlowRule() || !(TimeStep > 1e-8)) return;
  NoteRestoredTransientFlow();
  ReachShape s;
  const double now = stimet.load();
  if (!ReachLevels(&s)) {
    ReachUnmeasuredAt = now;
    return;
  }
  // A run that continues a restored transient flow starts its history afresh: the restart files
  // hold the levels, not how far the lines moved before. Where the run is shorter than a surface
  // wave takes to run the reach up and back, its end cannot be measured against a standard step
  // as the uninterrupted run's end is; it says so at its start.
  const double restored = ResultFileRead.load() == 1 ? ResultFileTime.load() : -1.0;
  if (now == 0.0 && ReachHistory.empty() && restored > 0.0 && iterGlobalMax * TimeStep < s.Crossing() - 1e-6)
    Log("Note in surface_tfs: the run continues a transient flow restored at %.1f seconds for %.1f seconds, shorter than "
        "a surface wave takes to run the reach up and back (%.0f s): the restart files do not hold how far the grid "
        "lines' levels moved before, so the end of this run is not measured against a standard step, as the "
        "uninterrupted run's end is. Run it %.0f seconds or longer to have it measured\n",
        restored, iterGlobalMax * TimeStep, s.Crossing(), std::ceil(s.Crossing()));
  if (!ReachHistory.empty() && (ReachHistory.back().levels.size() != s.levels.size() || ReachHistory.back().time > now))
    ReachHistory.clear();
  if (!ReachHistory.empty() && ReachHistory.back().time == now) ReachHistory.pop_back();
  ReachHistory.push_back({now, s.levels});
  const double keep = 2.0 * s.Crossing();
  size_t old = 0;
  while (old + 1 < ReachHistory.size() && ReachHistory[old + 1].time < now - keep) ++old;
  if (old > 0) ReachHistory.erase(ReachHistory.begin(), ReachHistory.begin() + static_cast<long>(old));
}

void StopOnFluxLevelsOffTheFlow() {
  if (!SurfaceMethodIs(kFluxLevels) && !SurfaceMethodIs(kFluxLevelsInInnerLoop)) return;
  ReachShape s;
  if (!MeasureReachShape(&s)) return;
  // A start settles on the flow's slope over some passages of a surface wave up the reach and
  // back; a shorter run is not measured. A run that continues a restored transient flow counts
  // the time that flow had run, as the uninterrupted run does.
  const double restoredTime = ResultFileRead.load() == 1 ? std::max(0.0, ResultFileTime.load()) : 0.0;
  if (!(stimet.load() + restoredTime >= kFluxShapePassages * s.Crossing() - 1e-6)) return;
  const std::vector<double>& levels = s.levels;
  const std::vector<double>& step = s.step;
  const double z0 = levels[0];
  const size_t n = step.size();
  // The rise over the reach the step reaches: the level of its farthest line over the outflow
  // line's, against the step's.
  const int worstK = static_cast<int>(n - 1);
  const double worst = std::fabs(levels[worstK] - step[worstK]);
  const bool alongI = s.alongI;
  const int line = s.Line(static_cast<size_t>(worstK));
  if (!(worst > kFluxShapeAllowance)) {
    Log("The surface of F 36 = %d rises within %.4f m of a standard step up from the outflow line's level to grid "
        "line %s = %d (%d lines); %.0f cm are allowed\n",
        SurfaceMethod(), worst, alongI ? "i" : "j", line, static_cast<int>(n), 100.0 * kFluxShapeAllowance);
    return;
  }
  Log("Error: at the end of the transient run (%lf seconds) of F 36 = %d grid line %s = %d stands at %.4f m (the "
      "mean of its wet points), %.4f m %s the level of %.4f m that a standard step of the energy equation (Strickler "
      "%g, one level across) gives there for %.3f m3/s up from the outflow line's own %.4f m, more than %.0f cm: the "
      "surface rises %.4f m from the outflow line to that line, the step %.4f m. F 36 = %d moves each column by "
      "the water its sides carry, which the flow's iterations bring to zero wherever the groups let in what they let "
      "out: its surface keeps the shape it starts with and does not take the slope of the flow; no result is written. "
      "Take F 36 16, which moves the surface by the columns' balance, or start F 36 = %d from the steady surface of "
      "the flow (F 36 2 or 30)\n",
      stimet.load(), SurfaceMethod(), alongI ? "i" : "j", line, levels[worstK], worst,
      levels[worstK] < step[worstK] ? "under" : "above", step[worstK], Strickler, s.taken, z0,
      100.0 * kFluxShapeAllowance, levels[worstK] - z0, step[worstK] - z0,
      SurfaceMethod(), SurfaceMethod());
  EndProcess(-1);
}

// The surface-cell rules (F 36 11 to 19) move each column by its balance or by the current
// through its surface, and a steady flow is reached where their levels take the slope the flow's
// friction asks for. A free outlet takes its discharge whatever water arrives, so a reach started
// with too little water cannot rise to that slope: the straight channel of 168 m x 9 m (slope
// 1/650, 4.2 m3/s, Strickler 45) started 0.41 m deep parallel to its bed held 619.9 m3 where the
// drawdown curve from the critical depth holds 638.4 m3, and F 36 11 ended 600 s 0 with the line
// before the outflow line 3.4 cm under a standard step up from the outflow line's level (F 36 16
// with F 353 0 from 0.4125 m 3.5 cm); the water check at the updates lets that through, for it
// allows 2 cm on average, which a channel of 80 m x 8 m 1.8 cm short of water needs to end within
// 1.4 cm of its step. At the end of a run, each grid line's mean wet level is measured against a
// standard step of the energy equation up from the outflow line's own level, as far as the step
// finds a subcritical level. The surface must have settled: a surface that still swings lies off
// the step by what it swings (a channel of 40 m x 6 m started 1 m deep from rest with 4.5 m3/s in
// and out swings by 12 cm over its 26 s passages after 120 s, as the surge of its start, q / c =
// 0.24 m, dies slowly in deep water). So the run must be at least as long as a surface wave takes
// to run the reach up and back, and a line more than 2 cm off the step stops the run (exit code
// -1, no result), naming the method, the line and the figure: where its lines moved over that
// last passage by as much as it lies beyond the 2 cm, as a surface that has not settled, with
// that movement and the advice to run longer; otherwise as one settled off the slope of the flow,
// with the water under the step's surface. A shorter run says in "boogie" how far it lies. Only
// where the step is the reach's own (see MeasureReachShape); a level held by "timei" at the
// outflow line is its own level there.
void StopOnCellLevelsOffTheStep() {
  if (!SurfaceCellFlowRule()) return;
  NoteReachLevels();
  ReachShape s;
  if (!MeasureReachShape(&s) || ReachHistory.empty()) return;
  // How far the lines moved over the last passage of a surface wave up the reach and back.
  const double now = stimet.load(), crossing = s.Crossing();
  const bool covers = ReachHistory.front().time <= now - crossing + 1e-6;
  double moved = 0.0;
  for (const LevelsAt& e : ReachHistory)
    if (e.time >= now - crossing - 1e-6 && e.levels.size() == s.levels.size())
      for (size_t k = 0; k < s.levels.size(); ++k) moved = std::max(moved, std::fabs(e.levels[k] - s.levels[k]));
  size_t worstK = 1;
  for (size_t k = 1; k < s.step.size(); ++k)
    if (std::fabs(s.levels[k] - s.step[k]) > std::fabs(s.levels[worstK] - s.step[worstK])) worstK = k;
  const double off = s.levels[worstK] - s.step[worstK];
  const char* axis = s.alongI ? "i" : "j";
  if (!covers) {
    Log("The surface of F 36 = %d is not measured against a standard step at the end of the run: the run is shorter "
        "than a surface wave takes to run the reach up and back (%.0f s); grid line %s = %d lies %.4f m %s the step "
        "up from the outflow line's level\n",
        SurfaceMethod(), crossing, axis, s.Line(worstK), std::fabs(off), off < 0.0 ? "under" : "above");
    return;
  }
  if (!(std::fabs(off) > kFluxShapeAllowance)) {
    Log("The surface of F 36 = %d lies %.4f m off a standard step up from the outflow line's level at grid line %s = %d "
        "(%d lines measured), its lines moving by up to %.4f m over the last %.0f s (a surface wave up the reach and "
        "back); %.0f cm are allowed\n",
        SurfaceMethod(), std::fabs(off), axis, s.Line(worstK), static_cast<int>(s.step.size() - 1), moved, crossing,
        100.0 * kFluxShapeAllowance);
    return;
  }
  // A surface that still swings lies off the step by what it swings at any instant, and where its
  // lines moved over the last passage by as much as it lies beyond the allowance, it may come
  // within it or swing further: its end is not a steady surface, and no result to trust. The sill
  // of 150 m x 8 m (a sill 0.18 m high, 3.5 m3/s, F 36 16 from a flat level 0.68 m deep) lay
  // 2.31 cm off the step at 600 s while its lines moved 0.66 cm over the last passage.
  // Where the lines could not all be measured within that passage, how far they moved is not known.
  const bool unmeasured = ReachUnmeasuredAt >= now - crossing - 1e-6;
  char gap[160] = "";
  if (unmeasured)
    std::snprintf(gap, sizeof gap, " (at %.1f s, within it, a line of the reach stood dry)", ReachUnmeasuredAt);
  // What both stops below say first: the line, its level and the step's there.
  char head[640];
  std::snprintf(head, sizeof head,
                "Error: at the end of the transient run (%lf seconds) of F 36 = %d grid line %s = %d stands at %.4f m "
                "(the mean of its wet points), %.4f m %s the level of %.4f m that a standard step of the energy "
                "equation (Strickler %g, one level across) gives there for %.3f m3/s up from the outflow line's own "
                "%.4f m, more than %.0f cm",
                stimet.load(), SurfaceMethod(), axis, s.Line(worstK), s.levels[worstK], std::fabs(off),
                off < 0.0 ? "under" : "above", s.step[worstK], Strickler, s.taken, s.levels[0],
                100.0 * kFluxShapeAllowance);
  if (moved >= std::fabs(off) - kFluxShapeAllowance || unmeasured) {
    Log("%s, and the surface has not settled: its lines still moved by up to %.4f m over the last %.0f s (a surface "
        "wave up the reach and back)%s, %s the %.0f cm. The reach holds %.1f m3. A surface still moving is not a "
        "result to trust; no result is written. Run it longer, until its lines move by less than it lies off the step "
        "(or start from the steady surface of the flow, F 36 2 or 30)\n",
        head, moved, crossing, gap, unmeasured ? "and it lies beyond" : "as much as it lies beyond",
        100.0 * kFluxShapeAllowance, WaterOfBlock(BlockTable[1]));
    EndProcess(-1);
  }
  // The water under the step's surface, where the step reaches the whole reach: a reach short of
  // it behind a free outlet, which takes its discharge whatever water arrives, cannot rise to it.
  char water[400] = "";
  bool short_ = false;
  double need = 0.0;
  const BlockRecord& r = BlockTable[1];
  if (s.step.size() == s.levels.size()) {
    double wet = 0.0;
    int columns = 0;
    need = WaterUnderLines(s.across, s.step, &wet, &columns);
    const double have = WaterOfBlock(r);
    if (columns == (r.iend - r.istart + 1) * (r.jend - r.jstart + 1) && wet > 0.0) {
      short_ = need > have && !SeriesGivesALevel();
      std::snprintf(water, sizeof water,
                    " The reach holds %.1f m3, the step's surface %.1f m3 (%.3f m %s on average over its %.0f m2)%s.",
                    have, need, std::fabs(need - have) / wet, need > have ? "more" : "less", wet,
                    short_ ? ": the outflow group takes its discharge whatever water arrives, so a reach short of "
                             "water does not rise to the slope of the flow"
                           : "");
    }
  }
  const bool restored = ResultFileRead.load() == 1 && ResultFileTime.load() >= 0.0;
  char remedy[300];
  if (short_)
    std::snprintf(remedy, sizeof remedy,
                  "Start from the steady surface of the flow (F 36 2 or 30) or with at least %.1f m3 of water, or hold "
                  "the outlet level with \"timei\"",
                  need);
  else if (restored)
    std::snprintf(remedy, sizeof remedy,
                  "Give more inner iterations or a shorter time step (F 33), or take F 36 2 or 30 for the steady "
                  "surface of the flow");
  else
    std::snprintf(remedy, sizeof remedy,
                  "Start from the steady surface of the flow (F 36 2 or 30), or give more inner iterations or a "
                  "shorter time step (F 33)");
  Log("%s and the %.4f m its lines moved over the last %.0f s (a surface wave up the reach and back): the surface "
      "rises %.4f m from the outflow line to that line, the step %.4f m.%s The surface has settled off the slope of "
      "the flow; no result is written. %s\n",
      head, moved, crossing, s.levels[worstK] - s.levels[0], s.step[worstK] - s.levels[0], water, remedy);
  EndProcess(-1);
}
// The flux level change (F 36 5, 6) moves each column by the water its sides carry and takes no
// level from the series "timei": a level the series holds at the outlet (or the inflow) held
// nothing, and the run ended 0 with the line where the flow had left it. A channel of 168 m x 9 m
// (slope 1/650, 4.2 m3/s in and out) started at rest 0.40 m deep with the outlet held 0.70 m deep
// kept its 604.8 m3 and its outlet 0.30 m under the level held over 119.4 s; a held level lets
// that water in through the outlet, as the surface-cell rules do (F 36 16: 1 115.4 m3, a 1-D
// shallow-water reference 1 121.9 m3). The surface-cell rules (F 36 1, 11 to 19) set the level on
// the line, and the boundary rules of F 353 may set it again from the lines inside: the
// friction-slope rule of F 353 1 sets every west inflow line so, and F 36 16 on a channel of 40 m
// x 6 m ended 20 s with its inflow line 16.5 cm under the level held, and exit 0. The end of such
// a run measures the grid points of each line the series holds against its level, and stops
// where they stand off it.
constexpr double kHeldLineAllowance = 0.01;  // m
void StopOnSeriesLevelNotHeld() {
  if (!(TimeStep > 1e-8) || !WaterOnly() || FreeSurfaceOption <= 0) return;
  const bool flux = SurfaceMethodIs(kFluxLevels) || SurfaceMethodIs(kFluxLevelsInInnerLoop);
  if (!flux && !SurfaceCellMethod()) return;
  for (const bool outlet : {true, false}) {
    const double held = outlet ? SeriesOutletLevel() : SeriesInletLevel();
    if (!(held > 0.0)) continue;
    for (int k = 0; k < kDischargeGroups && k <= 9; ++k) {
      if (outlet ? k != FirstOutflowGroup() : DischargeGroups[k].inflow != 1) continue;
      std::map<std::pair<int, int>, double> points;  // a point two sides share is measured once
      ForBottomSides(k, [&](const GroupSide& s) {
        for (int n = 0; n < 2; ++n)
          if (Zb(s.p[n], s.q[n]) < held) points[{s.p[n], s.q[n]}] = Z(s.p[n], s.q[n]);
      });
      if (points.empty()) continue;
      double mean = 0.0, farthest = held;
      for (const auto& [at, z] : points) {
        mean += z / static_cast<double>(points.size());
        if (std::fabs(z - held) > std::fabs(farthest - held)) farthest = z;
      }
      if (!(std::fabs(farthest - held) > kHeldLineAllowance)) continue;
      Log("Error: at the end of the transient run (%lf seconds) the %s line of discharge group %d stands at %.4f m "
          "(the mean of its %d wet grid points; %.4f m at the farthest), %.4f m %s the level of %.4f m that the series "
          "\"timei\" holds there, more than %.0f cm: ",
          stimet.load(), outlet ? "outflow" : "inflow", k, mean, static_cast<int>(points.size()), farthest,
          std::fabs(farthest - held), farthest < held ? "under" : "above", held, 100.0 * kHeldLineAllowance);
      const char* where = outlet ? "outlet" : "inflow";
      if (flux)
        Log("F 36 = %d moves each column by the water its sides carry and takes no level from the series, so the "
            "water that level lets in or out through the %s is not in the grid; no result is written. Take F 36 16%s, "
            "which holds the level of the series on the %s line, or give the series no level at the %s\n",
            SurfaceMethod(), where, outlet ? "" : " with F 353 0", outlet ? "outflow" : "inflow", where);
      else if (F353_1 >= 1 && F353_1 <= 6)
        Log("F 36 = %d sets the level of the series on the line, and the boundary rule of F 353 %d then sets the line "
            "from the lines inside it; no result is written. Take F 353 0 (the lines as the series and the columns "
            "give them), or give the series no level at the %s\n",
            SurfaceMethod(), F353_1, where);
      else
        Log("F 36 = %d sets the level of the series on the line, and the rules after it (the slope limits of F 178 "
            "and F 361, the smoothing of F 154) moved it; no result is written. Leave those rules out, or give the "
            "series no level at the %s\n",
            SurfaceMethod(), where);
      EndProcess(-1);
    }
  }
}
