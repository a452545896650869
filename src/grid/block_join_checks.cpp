// Joins between the blocks of a grid: sides that touch and are not joined, linked pairs whose
// faces do not match, and joins that the second generator (F 488) cannot make again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "control/params.h"
#include "grid/grid_checks.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

// Blocks of the computational grid that stand side by side (not nested, appended or the soil
// block), by their cell ranges; 0 for any other cell.
int MainBlockOfCell(int c) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (c < r.firstcell || c > r.lastcell || r.firstcell < 1) continue;
    const bool main = r.level == 0 && r.appendkind == 0 && r.gridlevel == 0 && r.special == 0;
    return main ? b : 0;
  }
  return 0;
}

// Any block the cell lies in.
int BlockOfCell(int c) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (c >= BlockTable[b].firstcell && c <= BlockTable[b].lastcell) return b;
  return 0;
}

struct Side {
  double x1, y1, x2, y2, length;
  int block;
};

bool ValidPoint(int p) { return p >= 1 && p <= NoPoints; }

}  // namespace

FaceSpan FaceSpanOf(int s) {
  const int p[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
  double z[4];
  for (int k = 0; k < 4; ++k) z[k] = ValidPoint(p[k]) ? Pz[p[k]] : 0.0;
  std::sort(z, z + 4);
  const double ax = Px[p[0]] - Px[p[2]], ay = Py[p[0]] - Py[p[2]], az = Pz[p[0]] - Pz[p[2]];
  const double bx = Px[p[1]] - Px[p[3]], by = Py[p[1]] - Py[p[3]], bz = Pz[p[1]] - Pz[p[3]];
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  return {0.5 * (z[0] + z[1]), 0.5 * (z[2] + z[3]), 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz)};
}

namespace {

bool ValidSurface(int s) { return s >= 1 && s <= NoSurfaces; }

// A face of no more area than this (m2) carries no water: the generators squeeze the faces of a
// column onto the bed or the water surface where the column beside it is shallower or dry.
constexpr double kDryFaceArea = 1e-10;

// The two blocks a linked pair joins.
std::pair<int, int> PairBlocks(int k) {
  const int s0 = LinkedPairs[k][0], s1 = LinkedPairs[k][1];
  const int a = ValidSurface(s0) ? BlockOfCell(Fcell1[s0]) : 0;
  const int b = ValidSurface(s1) ? BlockOfCell(Fcell2[s1]) : 0;
  return {a, b};
}

int StoredPairs() { return LinkedPairs ? std::min(NoLinkedPairs, LinkedPairCapacity - 1) : 0; }

}  // namespace

void NameUnjoinedBlockEdges() {
  // Named for the grids a run starts from, not again at every regrid of its iterations.
  if (NoBlocks < 2 || NoCells <= 0 || !Ccellt || Iter.load() >= 2) return;
  // The free sides of the top cells (a column's side is free at its top when it is free at all).
  std::vector<Side> sides;
  double longest = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    const int b = MainBlockOfCell(c);
    if (b == 0) continue;
    const int nb[4] = {Ccells[c], Ccelle[c], Ccelln[c], Ccellw[c]};
    const int ends[4][2] = {{Cpoint1[c], Cpoint2[c]}, {Cpoint2[c], Cpoint3[c]}, {Cpoint3[c], Cpoint4[c]},
                            {Cpoint4[c], Cpoint1[c]}};
    for (int k = 0; k < 4; ++k) {
      if (nb[k] != 0 || !ValidPoint(ends[k][0]) || !ValidPoint(ends[k][1])) continue;
      Side s{Px[ends[k][0]], Py[ends[k][0]], Px[ends[k][1]], Py[ends[k][1]], 0.0, b};
      s.length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
      if (!(s.length > 0.0)) continue;
      longest = std::max(longest, s.length);
      sides.push_back(s);
    }
  }
  if (sides.empty()) return;
  // Sides that overlap lie within one longest side of each other: buckets of that size.
  std::map<std::pair<long, long>, std::vector<int>> buckets;
  auto key = [longest](const Side& s) {
    return std::pair<long, long>(static_cast<long>(std::floor(0.5 * (s.x1 + s.x2) / longest)),
                                 static_cast<long>(std::floor(0.5 * (s.y1 + s.y2) / longest)));
  };
  for (int n = 0; n < static_cast<int>(sides.size()); ++n) buckets[key(sides[n])].push_back(n);
  struct Touch {
    int sides = 0;
    double length = 0.0, x = 0.0, y = 0.0;
  };
  std::map<std::pair<int, int>, Touch> touches;
  for (const Side& a : sides) {
    const auto [kx, ky] = key(a);
    const double ux = (a.x2 - a.x1) / a.length, uy = (a.y2 - a.y1) / a.length;
    double overlap = 0.0;
    int partner = 0;
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy) {
        const auto it = buckets.find({kx + dx, ky + dy});
        if (it == buckets.end()) continue;
        for (int n : it->second) {
          const Side& o = sides[n];
          if (o.block == a.block) continue;
          const double tol = 1e-3 * std::min(a.length, o.length);
          // Both ends of the other side on the line of this one, and a common stretch.
          const double d1 = (o.x1 - a.x1) * uy - (o.y1 - a.y1) * ux, d2 = (o.x2 - a.x1) * uy - (o.y2 - a.y1) * ux;
          if (std::fabs(d1) > tol || std::fabs(d2) > tol) continue;
          const double t1 = (o.x1 - a.x1) * ux + (o.y1 - a.y1) * uy, t2 = (o.x2 - a.x1) * ux + (o.y2 - a.y1) * uy;
          const double common = std::min(a.length, std::max(t1, t2)) - std::max(0.0, std::min(t1, t2));
          if (common > tol) {
            overlap += common;
            partner = o.block;
          }
        }
      }
    if (partner == 0 || a.block > partner) continue;  // each touching stretch counted from the lower block
    Touch& t = touches[{a.block, partner}];
    if (t.sides == 0) {
      t.x = 0.5 * (a.x1 + a.x2);
      t.y = 0.5 * (a.y1 + a.y2);
    }
    ++t.sides;
    t.length += std::min(overlap, a.length);
  }
  for (const auto& [blocks, t] : touches) {
    Log("Warning: blocks %d and %d touch along %.3f m (%d column sides of block %d, the first at x = %.3f, "
        "y = %.3f) and are not joined there: no water passes between them (join them with block connections "
        "where their columns match, with F 348 where they do not; F 488 joins no blocks)\n",
        blocks.first, blocks.second, t.length, t.sides, blocks.first, t.x, t.y);
  }
}

void RefuseMismatchedLinkedPairs() {
  const int n = StoredPairs();
  int bad = 0, first = 0;
  FaceSpan f0{}, f1{};
  for (int k = 1; k <= n; ++k) {
    const int s0 = LinkedPairs[k][0], s1 = LinkedPairs[k][1];
    if (!ValidSurface(s0) || !ValidSurface(s1)) continue;
    const FaceSpan a = FaceSpanOf(s0), b = FaceSpanOf(s1);
    // Two faces without area (both squeezed to no height: onto the water surface where the grid
    // line between the columns stands dry, or onto the bed) carry no water, so they cannot fail
    // to match.
    if (!(a.area > kDryFaceArea) && !(b.area > kDryFaceArea)) continue;
    const double common = std::min(a.high, b.high) - std::max(a.low, b.low);
    const bool apart = !(common > 1e-6 * ((a.high - a.low) + (b.high - b.low)));
    const bool unequal = std::fabs(a.area - b.area) > 0.02 * std::max(a.area, b.area);
    if (!apart && !unequal) continue;
    if (++bad == 1) {
      first = k;
      f0 = a;
      f1 = b;
    }
  }
  if (bad == 0) return;
  const auto [ba, bb] = PairBlocks(first);
  Log("Error: %d of the %d linked pairs that join blocks %d and %d have faces that do not match: pair %d joins a "
      "face of %.4f m2 from %.3f to %.3f m to one of %.4f m2 from %.3f to %.3f m\n", bad, n, ba, bb, first, f0.area,
      f0.low, f0.high, f1.area, f1.low, f1.high);
  Log("The connection pass joins columns cell by cell from the top, which holds only where the two columns have "
      "the same levels; join blocks %d and %d with F 348 where their columns differ (a bed step, other layers)\n\n",
      ba, bb);
  SetStatusText(" Error: linked faces of two blocks do not match ");
  EndProcess(1);
}

void RefuseBlockJoinsUnderF488(const char* where) {
  if (F488Option <= 0) return;
  const int pairs = StoredPairs();
  const bool interface = F348Option > 0 && NoBlocks >= 2;
  if (pairs <= 0 && !interface) return;
  const auto [ba, bb] = pairs > 0 ? PairBlocks(1) : std::pair<int, int>(1, 2);
  if (pairs > 0)
    Log("Error in %s: F 488 does not join blocks: the grid joins blocks %d and %d by %d linked pairs, which the "
        "second grid generator (F 488) does not make when it builds the grid anew\n", where, ba, bb, pairs);
  else
    Log("Error in %s: F 488 does not join blocks: F 348 joins blocks 1 and 2, which the second grid generator "
        "(F 488) does not do when it builds the grid anew\n", where);
  Log("Use a grid of F 64 (without F 488) for blocks that are joined\n\n");
  SetStatusText(" Error: F 488 does not join blocks ");
  // The grid editor builds the grid without the joins and shows it.
  if (!OnWindowThread()) EndProcess(1);
}
