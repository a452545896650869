// Levels on the boundaries of the discharge groups after the surface-cell update: water levels
// from the "timei" series, the extrapolation along the friction slope of F 353 and the
// minimum depth at the outflow.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "control/timei.h"
#include "model/log.h"
#include "model/runstate.h"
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

bool SideOf(int s, GroupSide* g) {
  const int c = GroupSurfaceCell(s);
  if (c == 0) return false;
  const int side = Fcell1[s] == c ? Ftype1[s] : Ftype2[s];
  if (side < 1 || side > 4) return false;
  const int bed = Cbedcell[c];
  if (bed < 1 || bed > NoBedCells || !Bkooi) return false;
  const int i = Bkooi[bed], j = Bkooj[bed];
  if (!InStructuredTables(i, j) || !InStructuredTables(i - 1, j - 1)) return false;
  g->cell = c;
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

void SeriesBoundaryLevels(double* downstream, double* upstream) {
  *downstream = *upstream = -1.0;
  if (NoTimeiSteps < 1 || !TimeiH1 || !TimeiH2) return;
  const double Dd = MeanDepositionDown, Du = MeanDepositionUp;
  double g;
  switch (F439Option) {
    case 3: g = TimeiH2[0] + 0.5 * (Dd + Du); break;
    case 4: g = TimeiH2[0] + Dd + Du; break;
    default: g = F439Option <= 0 ? TimeiLevel(TimeiH2) : TimeiH2[0] + Dd; break;
  }
  *downstream = g;
  // Only positive levels are imposed: a 0 in the series means no level.
  if (g > 0.0) {
    const int k = FirstOutflowGroup();
    if (k >= 0) ForBottomSides(k, [&](const GroupSide& s) { SetSide(s, g); });
  }
  if (DebugTrace == 1) Log("In surface_tfs-2\n");
  double h;
  switch (F439Option) {
    case 2: h = TimeiH1[0] + Du; break;
    case 3: h = TimeiH1[0] + 0.5 * (Dd + Du); break;
    case 4: h = TimeiH1[0] + Dd + Du; break;
    default: h = TimeiLevel(TimeiH1); break;
  }
  *upstream = h;
  if (h > 0.0)
    for (int k = 0; k < kDischargeGroups && k <= 9; ++k)
      if (DischargeGroups[k].inflow == 1) ForBottomSides(k, [&](const GroupSide& s) { SetSide(s, h); });
}

void FrictionSlopeBoundaryLevels(double downstream, double upstream) {
  if (F353_1 >= 1 && F353_1 <= 6) {
    const double pad = F353_1 >= 2 ? 1e-20 : 0.0;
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
        ExtrapolateSide(g, inflow, outflow, 2.0 * across * S, downstream, upstream);
      }
    }
  }
  if (DebugTrace == 1) Log("In surface_tfs-3\n");
}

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
  return points;
}

}  // namespace surfacework

// The outflow keeps a least depth so that its section does not fall dry. Where a side of the
// section spans the water's edge (one point holds water, the other lies below its bed), the
// dry point is the bank beside the water and keeps its level. Raised to its bed plus the least
// depth, a point of a bank 1.5 m high stood half a metre above the water: the outflow's bank
// column read its level as the mean of its corners a quarter of a metre high, and the levels
// next to it alternated across and along the channel from the outlet upwards.
void OutflowMinimumDepth() {
  const int k = FirstOutflowGroup();
  if (k < 0) return;
  ForBottomSides(k, [](const GroupSide& g) {
    bool wet[2];
    for (int n = 0; n < 2; ++n) wet[n] = Z(g.p[n], g.q[n]) > Zb(g.p[n], g.q[n]);
    for (int n = 0; n < 2; ++n) {
      if (!wet[n] && wet[1 - n]) continue;
      double& z = Z(g.p[n], g.q[n]);
      z = std::max(z, Zb(g.p[n], g.q[n]) + F403Value);
    }
  });
}
