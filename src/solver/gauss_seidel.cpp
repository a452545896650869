#include "solver/gauss_seidel.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "control/params.h"
#include "model/bedcells.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/chunks.h"
#include "solver/coupled_gauss_seidel.h"
#include "solver/parallel_variants.h"
#include "solver/stencil.h"
#include "solver/sweep_lines.h"

using namespace solver_detail;

namespace {

// The update of cell p with the interface lists: top and bottom, then the sides east,
// west, south and north; no vertical second neighbours.
inline double InterfaceValue(double* f, int p, bool second) {
  if (Cap[p] == 0.0) {
    ZeroCentralCoefficient(p);
    return Load(f, p);
  }
  return InterfaceSum(f, p, second, true) / Cap[p];
}

template <int S>
void SymmetricSweeps(int first, int last, int sweeps);

void SerialSweeps(int sweeps);

struct GroupOrder {
  int first = 0, last = -1;
  std::vector<int> starts, cells;
  std::vector<double> next;  // the new values of a group, stored once the whole group is done
};
GroupOrder gGroups;

bool GroupSweepsCover() {
  return !gGroups.starts.empty() && FirstCell == gGroups.first && LastCell == gGroups.last && !MultiNeighbourGrid();
}

template <int S>
void GroupPass(int g, const Coefs& k, double* f) {
  const int from = gGroups.starts[static_cast<size_t>(g)], to = gGroups.starts[static_cast<size_t>(g) + 1];
  for (int m = from; m < to; ++m) gGroups.next[static_cast<size_t>(m - from)] = NewValue<S>(k, gGroups.cells[static_cast<size_t>(m)], f, f, f);
  for (int m = from; m < to; ++m) f[gGroups.cells[static_cast<size_t>(m)]] = gGroups.next[static_cast<size_t>(m - from)];
}

template <int S>
void GroupSweeps(int sweeps) {
  const Coefs k = SharedCoefs();
  double* f = Cf;
  const int groups = static_cast<int>(gGroups.starts.size()) - 1;
  for (int n = 0; n < sweeps; ++n) {
    for (int g = 0; g < groups; ++g) GroupPass<S>(g, k, f);
    for (int g = groups - 1; g >= 0; --g) GroupPass<S>(g, k, f);
  }
}

void SolveByGroups(int sweeps) {
  if (SecondOrderScheme(EquationNo) && SecondNeighbourArrays()) GroupSweeps<kPoint12>(sweeps);
  else GroupSweeps<kPoint6>(sweeps);
}

}  // namespace

void SetGroupSweeps(int first, int last, const std::vector<int>& starts, const std::vector<int>& cells) {
  gGroups.first = first;
  gGroups.last = last;
  gGroups.starts = starts;
  gGroups.cells = cells;
  size_t widest = 0;
  for (size_t g = 0; g + 1 < starts.size(); ++g) widest = std::max(widest, static_cast<size_t>(starts[g + 1] - starts[g]));
  gGroups.next.assign(widest, 0.0);
}

void ClearGroupSweeps() { gGroups = GroupOrder{}; }

namespace {
const RunStartReset kFreshRun(ClearGroupSweeps);
}  // namespace

void SetPairedGroupSweeps(int first, int last, std::vector<PairedCell> placed, const std::vector<int>& loose) {
  std::stable_sort(placed.begin(), placed.end(), [](const PairedCell& x, const PairedCell& y) {
    return std::tie(x.block, x.i, x.key) < std::tie(y.block, y.i, y.key);
  });
  std::vector<int> starts, cells;
  for (size_t m = 0; m < placed.size(); ++m) {
    if (m == 0 || placed[m].block != placed[m - 1].block || placed[m].i != placed[m - 1].i ||
        placed[m].key != placed[m - 1].key)
      starts.push_back(static_cast<int>(cells.size()));
    cells.push_back(placed[m].cell);
  }
  for (int c : loose) {
    starts.push_back(static_cast<int>(cells.size()));
    cells.push_back(c);
  }
  starts.push_back(static_cast<int>(cells.size()));
  SetGroupSweeps(first, last, starts, cells);
}

int SolverSweepCount(int equation) {
  int n = (equation >= 1 && equation <= kMaxEquationNo) ? K4[equation] : 1;
  if (equation == 4) n *= 3;
  return n;
}

void SolveGaussSeidel(int first, int last, int sweeps) {
  const bool second = SecondOrderScheme(EquationNo);
  if (MultiNeighbourGrid()) {
    // The sweeps of the equation (K 4; three times as many for the pressure correction), at
    // least one: a single pass leaves the pressure correction of a few hundred cells far from
    // solved, and the outer iterations then drift away instead of converging.
    double* f = Cf;
    for (int n = 0; n < std::max(sweeps, 1); ++n) {
      for (int p = first; p <= last; ++p) Store(f, p, InterfaceValue(f, p, second));
      for (int p = last; p >= first; --p) Store(f, p, InterfaceValue(f, p, second));
    }
    return;
  }
  if (second && !SecondNeighbourArrays()) {
    LogOnce("gs-second-order", "Warning: equation %d asks for the second-order scheme, but its second-neighbour "
                               "coefficients do not exist; solved with six neighbours\n",
            EquationNo);
  }
  if (second && SecondNeighbourArrays()) {
    SymmetricSweeps<kPoint12>(first, last, sweeps);
  } else {
    SymmetricSweeps<kPoint6>(first, last, sweeps);
  }
}

namespace {

// A stretch of the cells of a pass. A plain stretch (pair 0) is updated cell after cell. A
// paired stretch is two neighbouring columns of `pair` cells each (from .. from + 2 pair - 1):
// the second column is updated one cell behind the first, a cell of each at every step, so
// that the processor works on two chains of divisions at once instead of one. The order is
// another order of the same updates: every cell still reads the new value of each neighbour
// below it in the cell order and the old value of each above it (PairedColumnsKeepOrder checks
// this on the grid's own neighbours), so the numbers are those of the plain pass. In a chunk,
// an inner stretch reads only its own chunk and the cells outside first..last (read straight
// from Cf); the others read the other chunks from the copy of the sweep.
struct Stretch {
  int from;
  int to;
  int pair;
  bool inner;
};

// The longest paired column: longer columns are swept plainly.
constexpr int kLongestPairedColumn = 64;

// Calls use(q) for each neighbour (and second neighbour) that the update of cell p reads under
// the stencil S.
template <int S, class Use>
[[gnu::always_inline]] inline bool EveryNeighbour(int p, Use use) {
  const int e = Ccelle[p], w = Ccellw[p], n = Ccelln[p], s = Ccells[p];
  bool all = use(e) & use(w) & use(n) & use(s);
  if constexpr (S == kPoint6 || S == kPoint12) all = all & use(Ccellt[p]) & use(Ccellb[p]);
  if constexpr (S == kPoint12 || S == kPoint8) all = all & use(Ccelle[e]) & use(Ccellw[w]) & use(Ccelln[n]) & use(Ccells[s]);
  if constexpr (S == kPoint12) all = all & use(Ccellt[Ccellt[p]]) & use(Ccellb[Ccellb[p]]);
  return all;
}

// Whether cell p of chunk from..to reads no cell of another chunk of first..last under the
// stencil S: each cell it reads lies in the chunk or outside first..last, where no thread
// writes during the sweeps.
template <int S>
bool InnerCell(int p, int first, int last, int from, int to) {
  return EveryNeighbour<S>(p, [=](int i) { return (i >= from && i <= to) || i < first || i > last; });
}

// Whether the paired columns from .. from + 2 m - 1 (step j updates from + j and from + m - 1 + j)
// keep the order of the plain pass: for every two cells of the stretch of which one reads the
// other, the lower cell comes at an earlier step, never at the same one. Cells read outside
// the stretch come wholly before or after it in both orders.
template <int S>
bool PairedColumnsKeepOrder(int from, int m) {
  const int end = from + 2 * m;
  auto step = [=](int x) { return x < from + m ? x - from : x - from - m + 1; };
  for (int x = from; x < end; ++x) {
    const int sx = step(x);
    const bool kept = EveryNeighbour<S>(x, [=](int y) {
      if (y < from || y >= end || y == x) return true;
      const int sy = step(y);
      return sy != sx && (y < x) == (sy < sx);
    });
    if (!kept) return false;
  }
  return true;
}

// The length of the column from cell p upwards within ..to (cells numbered upwards one by one).
inline int ColumnLength(int p, int to) {
  int m = 1;
  while (p + m <= to && m <= kLongestPairedColumn && Ccellt[p + m - 1] == p + m && Ccellb[p + m] == p + m - 1) ++m;
  return m;
}

// The stretches of chunk from..to of first..last (chunked: whether a cell reads other chunks
// matters), in increasing cell order.
template <int S>
void PassStretches(int first, int last, int from, int to, bool chunked, std::vector<Stretch>* out) {
  out->clear();
  auto inner = [&](int p) { return !chunked || InnerCell<S>(p, first, last, from, to); };
  auto plain = [&](int p) {
    const bool in = inner(p);
    if (!out->empty() && out->back().pair == 0 && out->back().inner == in && out->back().to == p - 1)
      out->back().to = p;
    else
      out->push_back({p, p, 0, in});
  };
  int p = from;
  while (p <= to) {
    // A column starts where the cell below is not the one before in the numbering.
    if (Ccellb[p] == p - 1 && p > from) {
      plain(p++);
      continue;
    }
    const int m = ColumnLength(p, to);
    if (m >= 2 && m <= kLongestPairedColumn && p + 2 * m - 1 <= to && ColumnLength(p + m, to) == m &&
        Ccellb[p + m] != p + m - 1 && PairedColumnsKeepOrder<S>(p, m)) {
      bool in = true;
      for (int q = p; q < p + 2 * m; ++q) in = in && inner(q);
      out->push_back({p, p + 2 * m - 1, m, in});
      p += 2 * m;
      continue;
    }
    for (int q = p; q < p + m && q <= to; ++q) plain(q);
    p += m;
  }
}

// The stretches of a pass kept from the last solve over the same cells: they depend only on the
// stencil, the ranges and the neighbours of the cells from..to, which are kept with them and
// compared (a grid changed in between, by a new surface or a regenerated grid, forms them
// anew). The twelve-point stencil reads neighbours of cells outside the range: formed anew.
struct StretchCache {
  int key[5] = {0, 0, 0, 0, -1};
  std::vector<int> neighbours;
  std::vector<Stretch> stretches;
};

template <int S>
const std::vector<Stretch>& CachedStretches(int first, int last, int from, int to, bool chunked, StretchCache* c) {
  const int* arrays[6] = {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb};
  const size_t n = to >= from ? static_cast<size_t>(to - from + 1) : 0;
  const int key[5] = {first, last, from, to, chunked ? 1 : 0};
  bool same = S == kPoint6 && std::equal(key, key + 5, c->key) && c->neighbours.size() == 6 * n;
  for (int a = 0; same && a < 6; ++a)
    same = n == 0 || std::memcmp(arrays[a] + from, c->neighbours.data() + a * n, n * sizeof(int)) == 0;
  if (same) return c->stretches;
  PassStretches<S>(first, last, from, to, chunked, &c->stretches);
  c->key[4] = -1;
  if (S == kPoint6) {
    c->neighbours.resize(6 * n);
    for (int a = 0; a < 6; ++a)
      if (n > 0) std::memcpy(c->neighbours.data() + a * n, arrays[a] + from, n * sizeof(int));
    std::copy(key, key + 5, c->key);
  }
  return c->stretches;
}

// The update of cell p in place, the neighbours' values given by the reader value.
template <int S, class V>
[[gnu::always_inline]] inline void UpdateCell(const Coefs& k, const Neighbours& nb, double* f, int p, V value) {
  if (k.ap[p] == 0.0) {
    ZeroCentralCoefficient(p);
    return;
  }
  f[p] = StencilSumOf<S>(k, nb, p, value, value, value) / k.ap[p];
}

// The updates of cells a and b, neither of which reads the other: both numerators are formed
// before either cell is written.
template <int S, class V>
[[gnu::always_inline]] inline void UpdateTwoCells(const Coefs& k, const Neighbours& nb, double* f, int a, int b,
                                                  V value) {
  const double sa = StencilSumOf<S>(k, nb, a, value, value, value);
  const double sb = StencilSumOf<S>(k, nb, b, value, value, value);
  const double pa = k.ap[a], pb = k.ap[b];
  if (pa == 0.0)
    ZeroCentralCoefficient(a);
  else
    f[a] = sa / pa;
  if (pb == 0.0)
    ZeroCentralCoefficient(b);
  else
    f[b] = sb / pb;
}

// The forward and the backward pass over one stretch, the neighbours' values given by read.
template <int S, class V>
[[gnu::always_inline]] inline void ForwardStretch(const Coefs& k, const Neighbours& nb, double* f, const Stretch& r,
                                                  V read) {
  if (r.pair == 0) {
    for (int p = r.from; p <= r.to; ++p) UpdateCell<S>(k, nb, f, p, read);
    return;
  }
  const int m = r.pair, a = r.from, b = r.from + m - 1;
  UpdateCell<S>(k, nb, f, a, read);
  for (int j = 1; j < m; ++j) UpdateTwoCells<S>(k, nb, f, a + j, b + j, read);
  UpdateCell<S>(k, nb, f, b + m, read);
}

template <int S, class V>
[[gnu::always_inline]] inline void BackwardStretch(const Coefs& k, const Neighbours& nb, double* f, const Stretch& r,
                                                   V read) {
  if (r.pair == 0) {
    for (int p = r.to; p >= r.from; --p) UpdateCell<S>(k, nb, f, p, read);
    return;
  }
  const int m = r.pair, a = r.from, b = r.from + m - 1;
  UpdateCell<S>(k, nb, f, b + m, read);
  for (int j = m - 1; j >= 1; --j) UpdateTwoCells<S>(k, nb, f, b + j, a + j, read);
  UpdateCell<S>(k, nb, f, a, read);
}

// The forward and the backward pass over the stretches, the neighbours' values given by the
// reader value on the stretches that are not inner and by Cf directly on the inner ones.
template <int S, class V>
void StretchPasses(const std::vector<Stretch>& stretches, double* f, V value) {
  auto direct = [=](int i) { return f[i]; };
  const Coefs k = SharedCoefs();
  const Neighbours nb = GridNeighbours();
  for (const Stretch& r : stretches) {
    if (r.inner)
      ForwardStretch<S>(k, nb, f, r, direct);
    else
      ForwardStretch<S>(k, nb, f, r, value);
  }
  for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
    if (it->inner)
      BackwardStretch<S>(k, nb, f, *it, direct);
    else
      BackwardStretch<S>(k, nb, f, *it, value);
  }
}

// One forward and one backward pass over chunk from..to of first..last: the chunk's own cells
// read in place, the cells of the other chunks from the copy w made before the pass, cells
// outside first..last (never written by the solve) from Cf. When next is given, the cells'
// new values are left there too: the copy that the next sweep reads.
template <int S>
void ChunkPasses(int first, int last, int from, int to, const std::vector<Stretch>& stretches, const double* w,
                 double* next) {
  double* f = Cf;
  auto value = [=](int i) { return i >= from && i <= to ? f[i] : i >= first && i <= last ? w[i] : Load(f, i); };
  StretchPasses<S>(stretches, f, value);
  if (next)
    for (int p = from; p <= to; ++p) next[p] = f[p];
}

// The symmetric sweeps of one thread over first..last (the serial solver): the cells in place,
// neighbouring columns paired where the grid allows it.
template <int S>
void SymmetricSweeps(int first, int last, int sweeps) {
  if (sweeps < 1 || last < first) return;
  thread_local StretchCache cache;
  const std::vector<Stretch>& stretches = CachedStretches<S>(first, last, first, last, false, &cache);
  double* f = Cf;
  auto direct = [=](int i) { return f[i]; };
  for (int n = 0; n < sweeps; ++n) StretchPasses<S>(stretches, f, direct);
}

// The same with the interface lists (grids whose cells have several neighbours on a side).
void InterfaceChunkPasses(int first, int last, int from, int to, const double* w, double* next, bool second) {
  double* f = Cf;
  auto value = [=](int i) { return i >= from && i <= to ? f[i] : i >= first && i <= last ? w[i] : Load(f, i); };
  auto update = [&](int p) {
    if (Cap[p] == 0.0) {
      ZeroCentralCoefficient(p);
      return;
    }
    f[p] = InterfaceSumOf(value, p, second, true) / Cap[p];
  };
  for (int p = from; p <= to; ++p) update(p);
  if (next) {
    for (int p = to; p >= from; --p) {
      update(p);
      next[p] = f[p];
    }
  } else {
    for (int p = to; p >= from; --p) update(p);
  }
}

// The second copy of the chunked sweeps, so that a sweep can leave the copy of the next one
// while the other threads still read its own: one wait per sweep instead of two.
std::vector<double> SweepCopy;

}  // namespace

namespace {

// Chunk i (1-based) of sweep n: the chunks of ChunkCells, their inner bounds moved by half a
// chunk on every second sweep. A cell beside a bound reads the other side a sweep late; with the
// bounds fixed it does so in every sweep, and the pressure correction of a few rows of thin
// cells cut by two bounds (the flank of an island, 8 chunks) lagged so far behind the serial
// solve that the outer iterations diverged. Moved bounds put those cells inside a chunk in every
// other sweep, as the serial order would have them.
void SweepChunk(const GaussSeidelChunksRecord* rec, int n, int i, int* from, int* to) {
  ChunkCells(rec->first, rec->last, rec->chunks, i, from, to);
  if (n % 2 == 0 || rec->chunks < 2) return;
  const int half = (rec->last - rec->first + 1) / rec->chunks / 2;
  if (i > 1) *from += half;
  if (i < rec->chunks) *to += half;
}

void RaiseOwnChunks(const GaussSeidelChunksRecord* rec, const Share& share, int n) {
  if (!rec->floored) return;
  double* f = Cf;
  for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
    int from, to;
    SweepChunk(rec, n, i, &from, &to);
    for (int p = from; p <= to; ++p) f[p] = std::max(f[p], rec->floor);
  }
}

}  // namespace

void SolveGaussSeidelChunks(const GaussSeidelChunksRecord* rec) {
  const Share share = DealShare(rec->chunks, TeamSize(), TeamThread());
  const bool second = SecondOrderScheme(EquationNo);
  const bool interface = MultiNeighbourGrid();
  const bool twelve = !interface && second && SecondNeighbourArrays();
  const int sweeps = interface ? std::max(rec->sweeps, 1) : rec->sweeps;
  if (sweeps < 1) {
    RaiseOwnChunks(rec, share, 0);
    return;
  }
  // Sweep n reads the other chunks from copy n mod 2 and leaves its own new values in the
  // other copy. That copy was last read in sweep n - 1, which every thread has finished at
  // the wait before sweep n; the wait after sweep n lets sweep n + 1 read it. The last sweep
  // leaves no copy, and the end of the region is its wait.
  double* copies[2] = {Cf_new, rec->copy ? rec->copy : Cf_new};
  const bool two = rec->copy != nullptr;
  for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
    int from, to;
    ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
    for (int p = from; p <= to; ++p) copies[0][p] = Cf[p];
  }
  // The stretches of the thread's chunks, found (or checked) while the others make their copies.
  thread_local std::vector<StretchCache> caches;
  thread_local std::vector<const std::vector<Stretch>*> stretches;
  if (!interface) {
    if (caches.size() < static_cast<size_t>(2 * share.count)) caches.resize(2 * share.count);
    stretches.assign(2 * share.count, nullptr);
    for (int j = 0; j < 2 * share.count; ++j) {
      const int i = share.begin + 1 + j / 2;
      int from, to;
      SweepChunk(rec, j % 2, i, &from, &to);
      StretchCache* c = &caches[j];
      stretches[j] = twelve ? &CachedStretches<kPoint12>(rec->first, rec->last, from, to, true, c)
                                              : &CachedStretches<kPoint6>(rec->first, rec->last, from, to, true, c);
    }
  }
#pragma omp barrier
  for (int n = 0; n < sweeps; ++n) {
    const double* w = copies[two ? n % 2 : 0];
    double* next = two && n + 1 < sweeps ? copies[(n + 1) % 2] : nullptr;
    for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
      int from, to;
      SweepChunk(rec, n, i, &from, &to);
      const int j = 2 * (i - share.begin - 1) + n % 2;
      if (interface)
        InterfaceChunkPasses(rec->first, rec->last, from, to, w, next, second);
      else if (twelve)
        ChunkPasses<kPoint12>(rec->first, rec->last, from, to, *stretches[j], w, next);
      else
        ChunkPasses<kPoint6>(rec->first, rec->last, from, to, *stretches[j], w, next);
    }
    if (n + 1 == sweeps) {
      // The other threads read these cells from the copies only: the bound is set at once.
      RaiseOwnChunks(rec, share, n);
      break;
    }
#pragma omp barrier
    if (!two) {
      // One copy only: it is renewed between two waits.
      for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
        int from, to;
        SweepChunk(rec, n + 1, i, &from, &to);
        for (int p = from; p <= to; ++p) copies[0][p] = Cf[p];
      }
#pragma omp barrier
    }
  }
}

namespace {

// The lower bound of SolveCurrentEquationAtLeast on the cells the solve went over, for the
// forms that do not take it in their own region.
void RaiseToFloor(const double* floor) {
  if (!floor) return;
  const int first = FirstCell, last = LastCell;
  const double bound = *floor;
  double* f = Cf;
#pragma omp parallel for schedule(static) if (NoThreads > 0)
  for (int c = first; c <= last; ++c) f[c] = std::max(f[c], bound);
}

void Solve(const double* floor);

}  // namespace


namespace {

// The sweeps of the equations, in an order that a river and its mirror image across the
// channel share. A block's cells are numbered column by column along i, the grid lines i one
// after another along j, so sweeping in the numbering takes the lines from the j = 1 bank to
// the other one, and what a sweep leaves unsolved leans to the bank it started from; the
// mirror image, swept from the other bank, keeps the other lean, and a time step that ends its
// inner iterations unfinished keeps the difference. Here the lines j of a block are taken from
// both banks towards the middle: the first line, the last, the second, the one before the last,
// and so on, each line along i as before. Two lines taken one after the other that read each
// other (the middle two, or lines two apart with the second-neighbour stencil) read each
// other's values from before the pair: the second line reads the first one's old values, as
// the first read the second's. The backward pass takes the same lines in reverse. A line and
// the one opposite it are then treated alike, and the mirror image makes the same updates.
struct LineCache {
  int first = 0, last = -1;
  std::vector<int> key;  // the six neighbours and the column of every cell
  std::vector<SweepLine> lines;
  std::vector<std::vector<Stretch>> stretches;  // of each line, neighbouring columns paired
  int longest = 0;
};

template <int S>
const LineCache& CachedLines(int first, int last, LineCache* c) {
  const int* arrays[7] = {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb, Cbedcell};
  const size_t n = last >= first ? static_cast<size_t>(last - first + 1) : 0;
  bool same = c->first == first && c->last == last && c->key.size() == 7 * n;
  for (int a = 0; same && a < 7; ++a)
    same = n == 0 || std::memcmp(arrays[a] + first, c->key.data() + a * n, n * sizeof(int)) == 0;
  if (same) return *c;
  c->key.resize(7 * n);
  for (int a = 0; a < 7; ++a)
    if (n > 0) std::memcpy(c->key.data() + a * n, arrays[a] + first, n * sizeof(int));
  MirrorSweepLines(first, last, &c->lines);
  c->first = first;
  c->last = last;
  c->longest = 0;
  c->stretches.resize(c->lines.size());
  for (size_t x = 0; x < c->lines.size(); ++x) {
    const SweepLine& r = c->lines[x];
    c->longest = std::max(c->longest, r.to - r.from + 1);
    PassStretches<S>(first, last, r.from, r.to, false, &c->stretches[x]);
  }
  return *c;
}

template <int S>
void LinePairSweeps(int first, int last, int sweeps) {
  if (sweeps < 1 || last < first) return;
  thread_local LineCache cache;
  thread_local std::vector<double> saved;
  const LineCache& lc = CachedLines<S>(first, last, &cache);
  const std::vector<SweepLine>& lines = lc.lines;
  if (saved.size() < static_cast<size_t>(lc.longest)) saved.resize(lc.longest);
  double* f = Cf;
  double* old = saved.data();
  const Coefs k = SharedCoefs();
  const Neighbours nb = GridNeighbours();
  auto direct = [=](int i) { return f[i]; };
  // A line's values before it is updated, for the line after it that reads them.
  auto keep = [&](const SweepLine& r) {
    for (int p = r.from; p <= r.to; ++p) old[p - r.from] = f[p];
  };
  // Line x forward or backward; reading the kept values of line `kept` (or none).
  auto pass = [&](int x, const SweepLine* kept, bool forward) {
    const std::vector<Stretch>& st = lc.stretches[x];
    if (!kept) {
      if (forward)
        for (const Stretch& r : st) ForwardStretch<S>(k, nb, f, r, direct);
      else
        for (auto it = st.rbegin(); it != st.rend(); ++it) BackwardStretch<S>(k, nb, f, *it, direct);
      return;
    }
    const int a = kept->from, b = kept->to;
    auto value = [=](int i) { return i >= a && i <= b ? old[i - a] : f[i]; };
    if (forward)
      for (const Stretch& r : st) ForwardStretch<S>(k, nb, f, r, value);
    else
      for (auto it = st.rbegin(); it != st.rend(); ++it) BackwardStretch<S>(k, nb, f, *it, value);
  };
  const int count = static_cast<int>(lines.size());
  for (int n = 0; n < sweeps; ++n) {
    for (int x = 0; x < count; ++x) {
      if (x + 1 < count && lines[x + 1].partner == x) keep(lines[x]);
      pass(x, lines[x].partner >= 0 ? &lines[lines[x].partner] : nullptr, true);
    }
    // Backward: the pairs in reverse, the second line of a pair first, then the first one
    // reading the second's values from before the pair.
    for (int x = count - 1; x >= 0; --x) {
      if (lines[x].partner >= 0) {
        keep(lines[x]);
        pass(x, nullptr, false);
        pass(lines[x].partner, &lines[x], false);
        x = lines[x].partner;
        continue;
      }
      pass(x, nullptr, false);
    }
  }
}

}  // namespace

namespace {

void SerialSweeps(int sweeps) {
  if (MultiNeighbourGrid() || !Cbedcell || !Bkooj) {
    SolveGaussSeidel(FirstCell, LastCell, sweeps);
    return;
  }
  const bool second = SecondOrderScheme(EquationNo);
  if (second && SecondNeighbourArrays()) {
    LinePairSweeps<kPoint12>(FirstCell, LastCell, sweeps);
    return;
  }
  if (second) {
    LogOnce("gs-second-order", "Warning: equation %d asks for the second-order scheme, but its second-neighbour "
                               "coefficients do not exist; solved with six neighbours\n",
            EquationNo);
  }
  LinePairSweeps<kPoint6>(FirstCell, LastCell, sweeps);
}

}  // namespace

void SolveCurrentEquation() { Solve(nullptr); }

bool ChunkedSweepsSolve() {
  // The forms that Solve takes before the chunked one.
  if (GroupSweepsCover()) return false;
  if (SlideOption > 0 && FlowSlideFlag.load() == 1 && Cslidecount) return false;
  if (F164_1 > 20 || OpenMPOptions[8] == 1) return false;
  return NoThreads > 0;
}

GaussSeidelChunksRecord ChunkedSweepsRecord(const double* floor) {
  if (SweepCopy.size() < static_cast<size_t>(LastCell) + 1) SweepCopy.resize(static_cast<size_t>(LastCell) + 1);
  return GaussSeidelChunksRecord{FirstCell,        LastCell,         NoThreads, (LastCell - FirstCell + 1) / NoThreads,
                                 SolverSweepCount(EquationNo), SweepCopy.data(), floor != nullptr, floor ? *floor : 0.0};
}

void SolveCurrentEquationAtLeast(double floor) { Solve(&floor); }

namespace {

void Solve(const double* floor) {
  const int sweeps = SolverSweepCount(EquationNo);
  if (GroupSweepsCover()) {
    SolveByGroups(sweeps);
    RaiseToFloor(floor);
    return;
  }

  // Slide computations always take the serial sweeps.
  if (SlideOption > 0 && FlowSlideFlag.load() == 1 && Cslidecount) {
    SerialSweeps(sweeps);
    RaiseToFloor(floor);
    return;
  }
  if (F164_1 > 20) {
    SolveParallelVariant(FirstCell, LastCell, sweeps);
    RaiseToFloor(floor);
    return;
  }
  if (NoThreads <= 0 && SegregatedWaterSolver()) {
    SerialSweeps(sweeps);
    RaiseToFloor(floor);
    return;
  }
  if (OpenMPOptions[8] == 1) {
    SerialSweeps(sweeps);
    RaiseToFloor(floor);
    return;
  }
  // The coupled form serves only the five-variable solve of the fast driver; its pressure
  // correction and water-quality constituents (and any other driver's equations) are single
  // variables in Cf and take the sweeps of rule 3.
  if (NoThreads <= 0 && FastWaterSolver() && CoupledFiveSolve == 1) {
    // The fast driver fills the five-variable arrays; without them there is nothing to solve.
    if (!CoupledFiveArraysExist())
      LogAndExit(1, "Error for F 170 in control: the coupled five-variable arrays do not exist\n");
    SolveCoupledFiveGaussSeidel(FirstCell, LastCell, sweeps);
    RaiseToFloor(floor);
    return;
  }
  if (NoThreads > 0) {
    const GaussSeidelChunksRecord rec = ChunkedSweepsRecord(floor);
#pragma omp parallel
    SolveGaussSeidelChunks(&rec);
    return;
  }
  // F 170 other than 0 and 1 without threads: the sweeps of the single variable.
  SerialSweeps(sweeps);
  RaiseToFloor(floor);
}

}  // namespace
