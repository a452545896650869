/*
 * Improves the unknown Cf of the current equation over a range of cells by one of several
 * iteration schemes, chosen by F164_1 and the order of the equation's scheme. The calling thread
 * prepares small records and shared tables, then opens team regions for the sweep bodies; a region
 * ends with a barrier, so the next one sees its complete result. Choices without a team form are
 * swept serially. Cf, Cf_new and SweepChunkBounds are shared state, so two solves of the same
 * range must not overlap in time.
 */
#include "solver/parallel_variants.h"

#include <algorithm>

#include "control/params.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/chunks.h"
#include "solver/stencil.h"
#include "solver/sweep_kernels.h"

using namespace solver_detail;

namespace {

// ---- the fallback, in the calling thread

// 1/Cap of the range into CinvApSolver; a cell whose Cap is 0 gets 0 and keeps its value in
// the sweeps (logged once).
void Reciprocals(int first, int last) {
  double* r = CinvApSolver;
  // Must run before the first use of Multiplied, which reads the reciprocal and not Cap. Once per
  // solve is enough, because the sweeps leave Cap alone. A Cap of 4 stores 0.25; the stored 0
  // doubles as the mark for a cell to skip.
  for (int p = first; p <= last; ++p) r[p] = Cap[p] != 0.0 ? 1.0 / Cap[p] : 0.0;
}

// Returns the new value without storing it, so the caller fixes the scheme: writing to Cf gives
// Gauss-Seidel, writing to Cf_new gives Jacobi. A skipped cell returns its old value, so the work
// array holds a usable number there when it is copied back.
template <int S>
inline double Multiplied(const Coefs& k, int p, const double* vh, const double* vt, const double* vb) {
  const double r = CinvApSolver[p];
  if (r == 0.0) {
    ZeroCentralCoefficient(p);
    return vh[p];
  }
  return StencilSum<S>(k, p, vh, vt, vb) * r;
}

void CopyBack(int first, int last) {
  for (int p = first; p <= last; ++p) Cf[p] = Cf_new[p];
}

void Fallback(int first, int last, int n) {
  if (first > last) return;
  Reciprocals(first, last);
  // A second-order equation whose second-neighbour arrays were not made is swept with the
  // six-point stencil.
  const bool second = SecondOrderScheme(EquationNo) && SecondNeighbourArrays();
  double* f = Cf;
  double* w = Cf_new;
  if (MultiNeighbourGrid()) {
    // The interface-list stencil: the sweeps of the equation, at least one.
    for (int s = 0; s < std::max(n, 1); ++s)
      for (int half = 0; half < 2; ++half) {
        // The visiting order has no effect here, since f stays unchanged until CopyBack. With n =
        // 3 this makes six half-steps, with n = 0 still two.
        for (int p = first; p <= last; ++p) {
          const double r = CinvApSolver[p];
          w[p] = r == 0.0 ? f[p] : InterfaceSum(f, p, SecondOrderScheme(EquationNo), true) * r;
        }
        CopyBack(first, last);
      }
    return;
  }
  const Coefs k = SharedCoefs();
  if (!second) {
    for (int s = 0; s < n; ++s) {
      // In place: each cell already uses the new values of the cells before it, and the descending
      // pass then carries changes the other way.
      for (int p = first; p <= last; ++p) f[p] = Multiplied<kPoint6>(k, p, f, f, f);
      for (int p = last; p >= first; --p) f[p] = Multiplied<kPoint6>(k, p, f, f, f);
    }
    return;
  }
  for (int s = 0; s < n; ++s) {
    for (int p = first; p <= last; ++p) w[p] = Multiplied<kPoint12>(k, p, f, f, f);
    // The second half-step reads f, so without this copy it would repeat the first one.
    CopyBack(first, last);
    for (int p = last; p >= first; --p) w[p] = Multiplied<kPoint12>(k, p, f, f, f);
    CopyBack(first, last);
  }
}

// ---- the regions

// Runs body(rec) in one region of the solver team.
template <class R>
void Region(void (*body)(const R*), const R* rec) {
#pragma omp parallel num_threads(SolverTeamSize())
  // Each thread makes this call in full, so the body itself has to pick its part of the work. The
  // record may live on the caller's stack, because the region ends before Region returns.
  body(rec);
}
void Region(void (*body)()) {
#pragma omp parallel num_threads(SolverTeamSize())
  body();
}

void ColumnChunks(int first, int last, int n, bool second) {
  // A missing neighbour has cell number 0, so entry 0 of both arrays must be 0 for its term to
  // vanish.
  Cf[0] = Cf_new[0] = 0.0;
  const int wanted = OpenMPOptions[8] == 1 ? 1 : std::max(NoThreads, 1);
  // The record carries the number of chunks the builder returns, not the number wanted. The bounds
  // are built before any region opens, as all threads share them.
  const ChunkRecord rec{BuildColumnChunkBounds(SweepChunkBounds, first, last, wanted)};
  Region(second ? CopyToWorkChunks12 : CopyToWorkChunks, &rec);
  for (int s = 0; s < n; ++s) {
    Region(second ? SweepColumnUpChunks12 : SweepColumnUpChunks, &rec);
    Region(second ? SweepColumnDownChunks12 : SweepColumnDownChunks, &rec);
  }
}

void SixteenChunks(int first, int last, int n, bool second) {
  Cf[0] = Cf_new[0] = 0.0;
  BuildSixteenChunkBounds(SweepChunkBounds, first, last);
  Region(second ? CopyToWork16x12 : CopyToWork16);
  for (int s = 0; s < n; ++s) {
    Region(second ? SweepColumnUp16x12 : SweepColumnUp16);
    Region(second ? SweepColumnDown16x12 : SweepColumnDown16);
  }
}

// ---- the horizontal stencil in the calling thread

void HorizontalSerial(int first, int last, int n) {
  double* f = Cf;
  const bool second = SecondOrderScheme(EquationNo);
  if (MultiNeighbourGrid()) {
    auto update = [&](int p) {
      if (Cap[p] == 0.0) {
        ZeroCentralCoefficient(p);
        return;
      }
      // Divides by Cap directly, so this path does not depend on Reciprocals having run.
      Store(f, p, InterfaceSum(f, p, second, false) / Cap[p]);
    };
    for (int s = 0; s < std::max(n, 1); ++s) {
      for (int p = first; p <= last; ++p) update(p);
      for (int p = last; p >= first; --p) update(p);
    }
    return;
  }
  const Coefs k = SharedCoefs();
  if (second && SecondNeighbourArrays()) {
    for (int s = 0; s < n; ++s) {
      for (int p = first; p <= last; ++p) Store(f, p, NewValue<kPoint8>(k, p, f, f, f));
      for (int p = last; p >= first; --p) Store(f, p, NewValue<kPoint8>(k, p, f, f, f));
    }
  } else {
    for (int s = 0; s < n; ++s) {
      for (int p = first; p <= last; ++p) Store(f, p, NewValue<kPoint4>(k, p, f, f, f));
      for (int p = last; p >= first; --p) Store(f, p, NewValue<kPoint4>(k, p, f, f, f));
    }
  }
}

}  // namespace

int SolverTeamSize() { return NoThreads > 0 ? NoThreads : 1; }

void SolveParallelVariant(int first, int last, int n) {
  if (first > last) return;
  const bool second = SecondOrderScheme(EquationNo);
  const RangeCyclesRecord cycles{first, last, n};
  const RangeRecord range{first, last};
  switch (F164_1) {
    case 27:
      // The sweep count travels in the record and the whole iteration stays in one region; the
      // cases that loop here open new regions for every sweep.
      Region(second ? SweepJacobiCycles12 : SweepJacobiCycles, &cycles);
      return;
    case 28:
      // Leaves the switch, not the function, and so reaches the fallback below.
      if (second) break;
      Region(SweepSymmetricCycles, &cycles);
      return;
    case 29:
      Cf_new[0] = 0.0;
      for (int s = 0; s < n; ++s) {
        Region(second ? SweepJacobiToWork12 : SweepJacobiToWork, &range);
        Region(second ? SweepJacobiFromWork12 : SweepJacobiFromWork, &range);
      }
      return;
    case 30:
      Cf[0] = Cf_new[0] = 0.0;
      Region(second ? CopyToWork12 : CopyToWork, &range);
      for (int s = 0; s < n; ++s) {
        Region(second ? SweepColumnUp12 : SweepColumnUp, &range);
        Region(second ? SweepColumnDown12 : SweepColumnDown, &range);
      }
      return;
    case 31:
    case 33:
      ColumnChunks(first, last, n, second);
      return;
    case 32:
      SixteenChunks(first, last, n, second);
      return;
    default:
      break;
  }
  Fallback(first, last, n);
}

void SolveHorizontalSweeps(int first, int last, int n) {
  if (first > last) return;
  const bool second = SecondOrderScheme(EquationNo);
  // SolveColumnLevel calls this function directly when F164_1 is above 26, so the regions opened
  // here are not nested in one of its own.
  if (F164_1 == 27) {
    const RangeCyclesRecord cycles{first, last, n};
    Region(second ? SweepJacobiCycles8 : SweepJacobiCycles4, &cycles);
    return;
  }
  // Cells 1 to 301 give a difference of 300 and stay serial; 1 to 302 go to the team.
  if ((F164_1 == 29 || F164_1 == 30 || F164_1 == 33) && !second && last - first > 300) {
    const RangeRecord range{first, last};
    for (int s = 0; s < n; ++s) {
      Region(SweepJacobiToWork4, &range);
      Region(SweepJacobiFromWork4, &range);
    }
    return;
  }
  HorizontalSerial(first, last, n);
}

void SolveHorizontalBlockParallel(const HorizontalBlockRecord* rec) {
  // The level blocks of the multigrid correction lie beyond NoBlocks and their cells beyond
  // NoCells: the record's block and cells are bounded by the tables themselves.
  if (rec->block < 1 || rec->block >= kBlockTableSize) return;
  const BlockRecord& b = BlockTable[rec->block];
  const int first = std::max(b.firstcell, 1), last = std::min(b.lastcell, CellCapacity - 1);
  if (first > last) return;
  const int nchunks = std::max(NoThreads, 1);
  // Chunks are counted from 1 but shares from 0: begin 2 with count 2 means chunks 3 and 4. Ten
  // cells on four threads get chunk size 2 from SolveColumnLevel, and the last chunk takes the
  // remaining four cells.
  const Share share = DealShare(nchunks, TeamSize(), TeamThread());
  for (int k = share.begin + 1; k <= share.begin + share.count; ++k) {
    int from, to;
    ChunkBySize(first, last, nchunks, std::max(rec->chunksize, 0), k, &from, &to);
    to = std::min(to, last);
    if (from <= to) SolveHorizontalSweeps(from, to, rec->sweeps);
  }
}
