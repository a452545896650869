#include "solver/gauss_seidel.h"

#include <algorithm>
#include <vector>

#include "control/params.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/chunks.h"
#include "solver/coupled_gauss_seidel.h"
#include "solver/parallel_variants.h"
#include "solver/stencil.h"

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
void SymmetricSweeps(int first, int last, int sweeps) {
  const Coefs k = SharedCoefs();
  double* f = Cf;
  for (int n = 0; n < sweeps; ++n) {
    for (int p = first; p <= last; ++p) Store(f, p, NewValue<S>(k, p, f, f, f));
    for (int p = last; p >= first; --p) Store(f, p, NewValue<S>(k, p, f, f, f));
  }
}

void SerialSweeps(int sweeps) { SolveGaussSeidel(FirstCell, LastCell, sweeps); }

}  // namespace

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

// A stretch of a chunk's cells: either every cell of it reads only its own chunk and the cells
// outside first..last (an inner stretch, read straight from Cf), or some cell reads another
// chunk, whose values come from the copy of the sweep.
struct Stretch {
  int from;
  int to;
  bool inner;
};

// Whether cell p of chunk from..to reads no cell of another chunk of first..last under the
// stencil S: each neighbour (and second neighbour) it reads lies in the chunk or outside
// first..last, where no thread writes during the sweeps.
template <int S>
bool InnerCell(int p, int first, int last, int from, int to) {
  auto own = [=](int i) { return (i >= from && i <= to) || i < first || i > last; };
  const int e = Ccelle[p], w = Ccellw[p], n = Ccelln[p], s = Ccells[p];
  bool inner = own(e) & own(w) & own(n) & own(s);
  if constexpr (S == kPoint6 || S == kPoint12) inner = inner & own(Ccellt[p]) & own(Ccellb[p]);
  if constexpr (S == kPoint12 || S == kPoint8)
    inner = inner & own(Ccelle[e]) & own(Ccellw[w]) & own(Ccelln[n]) & own(Ccells[s]);
  if constexpr (S == kPoint12) inner = inner & own(Ccellt[Ccellt[p]]) & own(Ccellb[Ccellb[p]]);
  return inner;
}

// The stretches of chunk from..to, in increasing cell order.
template <int S>
void ChunkStretches(int first, int last, int from, int to, std::vector<Stretch>* out) {
  out->clear();
  for (int p = from; p <= to; ++p) {
    const bool inner = InnerCell<S>(p, first, last, from, to);
    if (!out->empty() && out->back().inner == inner && out->back().to == p - 1)
      out->back().to = p;
    else
      out->push_back({p, p, inner});
  }
}

// The update of cell p in place, the neighbours' values given by the reader value.
template <int S, class V>
[[gnu::always_inline]] inline void UpdateCell(const Coefs& k, double* f, int p, V value) {
  if (k.ap[p] == 0.0) {
    ZeroCentralCoefficient(p);
    return;
  }
  f[p] = StencilSumOf<S>(k, p, value, value, value) / k.ap[p];
}

// One forward and one backward pass over chunk from..to of first..last: the chunk's own cells
// read in place, the cells of the other chunks from the copy w made before the pass, cells
// outside first..last (never written by the solve) from Cf. When next is given, the backward
// pass leaves each cell's new value there too: the copy that the next sweep reads. The inner
// stretches read every neighbour from Cf directly; the numbers are those of the reader that
// tells the chunks apart, since an inner cell reads no other chunk.
template <int S>
void ChunkPasses(int first, int last, int from, int to, const std::vector<Stretch>& stretches, const double* w,
                 double* next) {
  double* f = Cf;
  auto value = [=](int i) { return i >= from && i <= to ? f[i] : i >= first && i <= last ? w[i] : Load(f, i); };
  auto direct = [=](int i) { return f[i]; };
  const Coefs k = SharedCoefs();
  for (const Stretch& r : stretches) {
    if (r.inner)
      for (int p = r.from; p <= r.to; ++p) UpdateCell<S>(k, f, p, direct);
    else
      for (int p = r.from; p <= r.to; ++p) UpdateCell<S>(k, f, p, value);
  }
  for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
    const Stretch& r = *it;
    if (r.inner)
      for (int p = r.to; p >= r.from; --p) UpdateCell<S>(k, f, p, direct);
    else
      for (int p = r.to; p >= r.from; --p) UpdateCell<S>(k, f, p, value);
  }
  if (next)
    for (int p = from; p <= to; ++p) next[p] = f[p];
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

void RaiseOwnChunks(const GaussSeidelChunksRecord* rec, const Share& share) {
  if (!rec->floored) return;
  double* f = Cf;
  for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
    int from, to;
    ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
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
    RaiseOwnChunks(rec, share);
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
  // The stretches of the thread's chunks, found while the others make their copies.
  thread_local std::vector<std::vector<Stretch>> stretches;
  if (!interface) {
    if (stretches.size() < static_cast<size_t>(share.count)) stretches.resize(share.count);
    for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
      int from, to;
      ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
      std::vector<Stretch>* out = &stretches[i - share.begin - 1];
      if (twelve)
        ChunkStretches<kPoint12>(rec->first, rec->last, from, to, out);
      else
        ChunkStretches<kPoint6>(rec->first, rec->last, from, to, out);
    }
  }
#pragma omp barrier
  for (int n = 0; n < sweeps; ++n) {
    const double* w = copies[two ? n % 2 : 0];
    double* next = two && n + 1 < sweeps ? copies[(n + 1) % 2] : nullptr;
    for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
      int from, to;
      ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
      if (interface)
        InterfaceChunkPasses(rec->first, rec->last, from, to, w, next, second);
      else if (twelve)
        ChunkPasses<kPoint12>(rec->first, rec->last, from, to, stretches[i - share.begin - 1], w, next);
      else
        ChunkPasses<kPoint6>(rec->first, rec->last, from, to, stretches[i - share.begin - 1], w, next);
    }
    if (n + 1 == sweeps) {
      // The other threads read these cells from the copies only: the bound is set at once.
      RaiseOwnChunks(rec, share);
      break;
    }
#pragma omp barrier
    if (!two) {
      // One copy only: it is renewed between two waits.
      for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
        int from, to;
        ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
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

void SolveCurrentEquation() { Solve(nullptr); }

bool ChunkedSweepsSolve() {
  // The forms that Solve takes before the chunked one.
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
