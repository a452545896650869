// How far a surface update moved the water levels. A steady free-surface run has converged
// only when the levels have settled as well as the residuals, and a regrid is skipped when no
// column's levels moved by a noticeable part of its cells' height: the grid it would build is
// the grid the flow already has.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/points.h"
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

// A level move below this part of the smallest cell height of a column does not regenerate
// its grid.
constexpr double kRegridFraction = 0.01;
// Never more than this (m), so that the surface the flow sees stays well inside the
// convergence tolerance of the levels.
constexpr double kRegridMaxMove = 0.0002;

// Water levels of every grid point of the blocks that take part.
struct Levels {
  int ni = -1, nj = -1;
  std::vector<double> z;
  int cells = -1;
  double pointsum = 0.0;  // sum of the point heights of the grid built on these levels
  bool Valid() const { return ni == inumber && nj == jnumber && !z.empty(); }
  double& At(int i, int j) { return z[static_cast<size_t>(i) * (nj + 2) + j]; }
};

Levels Before;  // at the start of the running update
Levels Built;   // the levels the present grid was generated from

bool TransientRun() { return TimeStep > 1e-8; }

template <class F>
void ForEachPoint(F f) {
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = std::max(0, r.istart - 1); i <= std::min(r.iend, inumber + 1); ++i)
      for (int j = std::max(0, r.jstart - 1); j <= std::min(r.jend, jnumber + 1); ++j) f(i, j);
  }
}

void Take(Levels& s) {
  if (!zval) return;
  s.ni = inumber;
  s.nj = jnumber;
  s.z.assign(static_cast<size_t>(inumber + 2) * (jnumber + 2), 0.0);
  ForEachPoint([&](int i, int j) { s.At(i, j) = Z(i, j); });
}

double PointSum() {
  double sum = 0.0;
  if (Pz)
    for (int p = 1; p <= NoPoints; ++p) sum += Pz[p];
  return sum;
}

// Mean height of cell c from its four vertical edges.
double CellHeight(int c) {
  if (c < 1 || c > NoCells || !Pz || !Cpoint1) return 0.0;
  auto edge = [](int lo, int hi) { return (lo >= 1 && hi >= 1 && lo <= NoPoints && hi <= NoPoints) ? Pz[hi] - Pz[lo] : 0.0; };
  return 0.25 * (edge(Cpoint1[c], Cpoint5[c]) + edge(Cpoint2[c], Cpoint6[c]) + edge(Cpoint3[c], Cpoint7[c]) +
                 edge(Cpoint4[c], Cpoint8[c]));
}

// Smallest cell height of column (i, j), 0 for a dry column.
double ColumnCellHeight(int i, int j) {
  if (!InStructuredTables(i, j)) return 0.0;
  int c = Bottom(i, j);
  double h = 0.0;
  const int limit = NoCells + 1;
  for (int steps = 0; c >= 1 && c <= NoCells && steps < limit; ++steps, c = Ccellt[c]) {
    const double d = CellHeight(c);
    if (d > 0.0) h = h > 0.0 ? std::min(h, d) : d;
  }
  return h;
}

// The level methods that move each level by RefRelax of the way the pressures ask for: the
// reference-cell and corner-level updates (F 36 0 and 2) and the water-level equations of
// corrections (F 36 4, 7, 8, 21, and 9 of the driver, whose unknowns are corrections too).
bool RelaxedLevelMethod() {
  return RigidLid() || SurfaceMethodIs(kCornerPressureLevels) || SurfaceMethodIs(kFourNeighbourCorrections) ||
         SurfaceMethodIs(kEightNeighbourUpwind) || SurfaceMethodIs(kEightNeighbourCorrections) ||
         SurfaceMethodIs(kFourNeighbourLevels) || (SurfaceMethodIs(kConveyanceLevels) && F323_1 != 1);
}

// The largest level change of the last updates that reached the grid, the latest last: how
// fast the surface closes in on its levels. Updates whose levels were put back on the grid's
// are not in it, as they moved nothing.
constexpr size_t kRateUpdates = 6;
std::vector<double> Applied;

// How much of the distance still to go one update leaves, from the moves of the last updates
// that reached the grid (0 while there are fewer than two). Moves that do not shrink tell no
// distance, and are taken as the slowest approach this rule can tell apart.
constexpr double kSlowestContraction = 0.99;
double MeasuredContraction() {
  if (Applied.size() < 2 || !(Applied.front() > 0.0)) return 0.0;
  const double rate = std::pow(Applied.back() / Applied.front(), 1.0 / static_cast<double>(Applied.size() - 1));
  return std::isfinite(rate) ? std::min(rate, kSlowestContraction) : kSlowestContraction;
}

// Largest level change of an update on a settled surface. When each update moves the levels a
// share s of their distance to go, a move m leaves about m / s to go, which the tolerance
// bounds. A relaxed method moves each level by RefRelax of the way the pressures ask for, and
// the flow's answer to each level change slows the approach further, hence half RefRelax.
// (With the tolerance alone, RefRelax 0.1 left up to ten times it to go: 1 % of a 1 m deep
// channel, and a skipped regrid threw away every smaller move for good.) Where the surface
// closes in more slowly than that, as where a column's correction fills a dip left by the
// inflow only through its neighbours, one update's move is a small part of the distance still
// to go: the share is then half the one the last moves show (their largest move may belong to
// a faster part of the surface than the slowest column; with the whole share a 10 m channel
// stopped 2 mm under the inflow line's steady level, with half 0.3 mm).
double SettledMove() {
  double share = RelaxedLevelMethod() ? 0.5 * std::min(1.0, RefRelax * PressureLevelFactor) : 1.0;
  share = std::min(share, 0.5 * (1.0 - MeasuredContraction()));
  return share * LevelSettlingTolerance();
}

}  // namespace

// A steady run continued from its files (task R with "bedres") starts on the grid built from
// the restored levels: those are the levels its grid stands on, as they were at the end of the
// run that wrote them. Without them its first update always built a new grid, however little
// the levels moved, where the run that wrote the files had kept its grid for such moves: the
// continued run moved its surface by the small moves the first run had left out and its flow
// followed (on a drawn bed with an island 0.15 mm and 1.9e-3 of k's largest value, after a
// run that had converged).
void NoteLevelsBeforeUpdate() {
  if (!Built.Valid() && SurfaceUpdates == 0 && SurfaceLevelsRestored != 0 && RestartLoaded.load() != 0 &&
      !TransientRun()) {
    Take(Built);
    Built.cells = NoCells;
    Built.pointsum = PointSum();
  }
  Take(Before);
}

double LevelSettlingTolerance() {
  double smallest = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    const double d = CellHeight(c);
    if (d > 0.0) smallest = smallest > 0.0 ? std::min(smallest, d) : d;
  }
  return smallest > 0.0 ? std::min(0.001, 0.1 * smallest) : 0.001;
}

void MeasureLevelChange() {
  SurfaceUpdates += 1;
  if (SurfaceUpdates == 1) Applied.clear();
  if (!Before.Valid()) {
    LastLevelChange = 1e20;
    return;
  }
  double largest = 0.0;
  ForEachPoint([&](int i, int j) {
    const double was = Before.At(i, j), now = Z(i, j), bed = Zb(i, j);
    if (was <= bed && now <= bed) return;  // dry before and after
    largest = std::max(largest, std::fabs(now - was));
  });
  LastLevelChange = std::isfinite(largest) ? largest : 1e20;
  Take(Before);
}

bool RegridNeeded() {
  if (SedimentComputed() || MPIBlocks > 0 || TransientRun()) return true;
  // A skipped regrid keeps the old levels, so only a move the surface may still make when it
  // has settled is left out.
  const double settled = SettledMove();
  if (!Built.Valid() || Built.cells != NoCells || Built.pointsum != PointSum()) return true;
  bool needed = false;
  ForEachPoint([&](int i, int j) {
    if (needed) return;
    const double was = Built.At(i, j), now = Z(i, j), bed = Zb(i, j);
    if ((was > bed) != (now > bed)) needed = true;  // a point fell dry or came wet
  });
  if (needed) return true;
  for (int b = 1; b <= NoBlocks && !needed; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend && !needed; ++i)
      for (int j = r.jstart; j <= r.jend && !needed; ++j) {
        double move = 0.0;
        for (int p = i - 1; p <= i; ++p)
          for (int q = j - 1; q <= j; ++q) move = std::max(move, std::fabs(Z(p, q) - Built.At(p, q)));
        if (move == 0.0) continue;
        const double h = ColumnCellHeight(i, j);
        if (!(move <= std::min({kRegridFraction * h, kRegridMaxMove, settled}))) needed = true;
      }
  }
  // The grid stays, and so do the levels it was built on: grid and levels stay one, and the
  // flow sees exactly the surface it had.
  if (!needed) ForEachPoint([&](int i, int j) { Z(i, j) = Built.At(i, j); });
  return needed;
}

namespace {
bool gLevelsAwaitGrid = false;
const RunStartReset kFreshRun([] {
  Before = Levels();
  Built = Levels();
  Applied.clear();
  gLevelsAwaitGrid = false;
});
}  // namespace
void NoteLevelsAwaitGrid() { gLevelsAwaitGrid = true; }
void NoteLevelsInGrid() { gLevelsAwaitGrid = false; }
bool LevelsAwaitGrid() { return gLevelsAwaitGrid; }

void NoteGridBuilt() {
  Take(Built);
  Built.cells = NoCells;
  Built.pointsum = PointSum();
  SurfaceRegrids += 1;
  if (LastLevelChange < 1e20) {
    Applied.push_back(LastLevelChange);
    if (Applied.size() > kRateUpdates) Applied.erase(Applied.begin());
  }
}

bool SteadySurfaceMoves(bool every_step) {
  if (TransientRun() || K2Option2 != 1) return false;
  // An update interval longer than the run moves no level: the lid stays where it is. The
  // driver updates at every multiple of the interval, and a negative interval has the same
  // multiples as its size: such a run moves its levels too.
  const double every = std::fabs(static_cast<double>(K1Option2));
  if (RigidLid()) return RefCellNo > 0 && every >= 1.0 && every <= iterGlobalMax;
  if (!SurfaceDriverMethod()) return false;
  return every_step || (SurfaceInterval >= 1 && SurfaceInterval <= iterGlobalMax);
}

bool SurfaceLevelsSettled(bool every_step) {
  if (!SteadySurfaceMoves(every_step)) return true;
  return LastLevelChange <= SettledMove();
}
