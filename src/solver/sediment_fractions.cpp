/*
 * Iterates the concentration of one grain size in place in Cf, with a fixed number of cycles and
 * no convergence test. The three solver entry points pick a form from the scheme, F 164, F 253 or
 * the thread count. The sequential forms combine shared and per-size coefficients and update cell
 * by cell through Update, while the parallel forms pass a small record to sweep kernels run by a
 * thread team. The result depends on the form, since the order in which cells see new neighbour
 * values differs.
 */
#include "solver/sediment_fractions.h"

#include <algorithm>
#include <vector>

#include "control/params.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "solver/active_range.h"
#include "solver/stencil.h"
#include "solver/sweep_kernels.h"

using namespace solver_detail;

namespace {

constexpr int kCycles = 5;

// Threads (and chunks) of the parallel forms: F 206 unless the G 50 ninth value keeps the
// solver in the calling thread.
int Team() { return OpenMPOptions[8] == 0 && NoThreads > 0 ? NoThreads : 1; }

// Starts from a copy of the shared set and replaces only the per-size rows, so the shared set
// stays as it was. Without `full` the horizontal coefficients remain the shared ones.
Coefs SizeCoefs(int s, bool full) {
  Coefs k = SharedCoefs();
  k.at = Catm[s];
  k.ab = Cabm[s];
  k.src = Csourcem[s];
  k.ap = Capm[s];
  if (full) {
    k.ae = Caem[s];
    k.aw = Cawm[s];
    k.an = Canm[s];
    k.as = Casm[s];
  }
  return k;
}

// Each thread of the team runs the whole body with the same record, so the body must divide the
// cells itself. The region ends with a barrier: the next pass starts only when the last thread has
// finished, and a record on the caller's stack stays valid throughout.
template <class R>
void Region(void (*body)(const R*), const R* rec) {
#pragma omp parallel num_threads(Team())
  body(rec);
}

// One in-place update of cell c; `extra` is added to the numerator.
template <int S>
inline void Update(const Coefs& k, int c, double extra) {
  double* f = Cf;
  if (k.ap[c] == 0.0) {
    ZeroCentralCoefficient(c);
    return;
  }
  // Cf is passed for all three field arguments, so a cell uses the values already renewed in this
  // pass. A stencil sum of 6 with extra 2 and a central coefficient of 4 gives 2.
  f[c] = (StencilSum<S>(k, c, f, f, f) + extra) / k.ap[c];
}

// The flag passed to `cell` is true on the downward pass. An empty range, first > last, does
// nothing.
template <int S, class Cell>
void SequentialCycles(int first, int last, Cell cell) {
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    for (int c = first; c <= last; ++c) cell(c, false);
    for (int c = last; c >= first; --c) cell(c, true);
  }
}

void SequentialSize(int s, bool full) {
  const Coefs k = SizeCoefs(s, full);
  SequentialCycles<kPoint6>(FirstCell, LastCell, [&](int c, bool) { Update<kPoint6>(k, c, 0.0); });
}

void SequentialSecondOrder() {
  const Coefs k = SharedCoefs();
  if (SecondNeighbourArrays())
    SequentialCycles<kPoint12>(FirstCell, LastCell, [&](int c, bool) { Update<kPoint12>(k, c, 0.0); });
  else
    SequentialCycles<kPoint6>(FirstCell, LastCell, [&](int c, bool) { Update<kPoint6>(k, c, 0.0); });
}

void SequentialWithPickup(int s) {
  const Coefs k = SizeCoefs(s, false);
  SequentialCycles<kPoint6>(FirstCell, LastCell, [&](int c, bool backward) {
    double p = 0.0;
    if (Ccellb[c] == 0) {
      // The pick-up has to be taken before Update, because its settling part uses the old value of
      // the cell. Only bottom cells get one; the others keep p = 0.
      p = BedPickup(s, c, Cf[c]);
      const int b = Cbedcell ? Cbedcell[c] : 0;
      // Each backward pass overwrites the entry, so the value of the last cycle is what remains.
      if (backward && Bsource && Bsource[s] && b >= 1 && b <= NoBedCells) Bsource[s][b] = p;
    }
    Update<kPoint6>(k, c, p);
  });
}

void SequentialBottom(int s) {
  Coefs k = SharedCoefs();
  k.src = Csourcem[s];
  k.ap = Capm[s];
  SequentialCycles<kPoint4>(FirstCell, LastCell, [&](int c, bool) {
    if (Ccellb[c] == 0) Update<kPoint4>(k, c, 0.0);
  });
}

// The chunked column form: copy, then five cycles of an upward and a downward region.
void ChunkedColumns(std::vector<int>& table, int s, void (*copy)(const ChunkRecord*),
                    void (*up)(const SedimentChunkRecord*), void (*down)(const SedimentChunkRecord*)) {
  // Index 0 stands for a missing neighbour, so both buffers must hold zero there to contribute
  // nothing.
  Cf[0] = Cf_new[0] = 0.0;
  const int chunks = BuildColumnChunkBounds(table, FirstCell, LastCell, Team());
  const ChunkRecord copy_rec{chunks};
  Region(copy, &copy_rec);
  const SedimentChunkRecord rec{s, chunks};
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    Region(up, &rec);
    Region(down, &rec);
  }
}

// The thread-range form: five cycles of an in-place forward and backward region.
template <class R>
void ThreadRanges(const R* rec, void (*forward)(const R*), void (*backward)(const R*)) {
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    Region(forward, rec);
    Region(backward, rec);
  }
}

}  // namespace

double BedPickup(int s, int c, double phi) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  if (b < 1 || b > NoBedCells || s < 1 || s > NoSizes || s >= kSizeTable || !Barea || !BSedDistrib ||
      !BSedDistrib[1] || !BSedDistrib[1][0] || !BSedDistrib[1][s] || !Bconc || !Bconc[s]) {
    LogOnce("sediment-pickup-data", "Warning: bed pick-up of size %d skipped, the bed data are missing\n", s);
    return 0.0;
  }
  // Written as a negation so that a time step that is not a number is refused as well.
  if (!(TimeStep > 0.0)) {
    LogOnce("sediment-pickup-dt", "Warning: bed pick-up skipped, time step %g\n", TimeStep);
    return 0.0;
  }
  // Row 0 of BSedDistrib[1] holds the layer thickness, rows from 1 on the fractions of the sizes.
  const double A = Barea[b], f = BSedDistrib[1][s][b], d = BSedDistrib[1][0][b], w = FallVelocity[s];
  const double E = f * Bconc[s][b] * w * A * 1000.0;
  // With A = 2, f = 0.5, d = 0.01, SolidFraction = 0.5, TimeStep = 10, phi = 0.001 and w = 0.1, M
  // is 0.5 + 0.2 = 0.7. Bconc = 0.02 gives E = 2, so the bed supply limits the pick-up to 0.7.
  const double M = A * f * d * 1000.0 * SolidFraction / TimeStep + phi * w * 1000.0 * A;
  return std::min(E, M);
}

void SolveSedimentFraction(int s) {
  const bool second = SecondOrderScheme(EquationNo);
  // The order of the tests matters: pick-up comes before every other choice, even a second-order
  // scheme. F 164 of 31 or 33 with a second-order scheme falls through to the twelve-neighbour
  // thread ranges.
  if (F253_1 == 1) {
    SequentialWithPickup(s);
  } else if ((F164_1 == 31 || F164_1 == 33) && !second) {
    ChunkedColumns(SedimentChunkBounds, s, CopyToWorkSediment, SweepColumnUpSediment, SweepColumnDownSediment);
  } else if (F164_1 >= 21 && F164_1 <= 29) {
    if (second) SequentialSecondOrder();
    else SequentialSize(s, false);
  } else if (second) {
    const RangeRecord rec{FirstCell, LastCell};
    ThreadRanges(&rec, SweepForward12, SweepBackward12);
  } else {
    const SedimentRangeRecord rec{s, FirstCell, LastCell};
    ThreadRanges(&rec, SweepForwardSediment, SweepBackwardSediment);
  }
}

void SolveSedimentFractionFull(int s) {
  if (SecondOrderScheme(EquationNo)) {
    LogOnce("sediment-full-second-order",
            "Error: the per-size solver of all sides has no second-order form; size %d is not solved\n", s);
    // Cf keeps the values it had on entry.
    return;
  }
  if (F164_1 == 31 || F164_1 == 33) {
    ChunkedColumns(SedimentFullChunkBounds, s, CopyToWorkSedimentFull, SweepColumnUpSedimentFull,
                   SweepColumnDownSedimentFull);
  } else if (F164_1 >= 21 && F164_1 <= 29) {
    SequentialSize(s, true);
  } else {
    const SedimentRangeRecord rec{s, FirstCell, LastCell};
    ThreadRanges(&rec, SweepForwardSedimentFull, SweepBackwardSedimentFull);
  }
}

void SolveBottomCellFraction(int s) {
  if (F164_1 == 31 || F164_1 == 33) {
    ChunkedColumns(BottomChunkBounds, s, CopyToWorkBottom, SweepBottomToWork, SweepBottomFromWork);
  } else if (NoThreads >= 20 && NoThreads <= 30) {
    const SedimentRangeRecord rec{s, FirstCell, LastCell};
    ThreadRanges(&rec, SweepForwardBottom, SweepBackwardBottom);
  } else {
    SequentialBottom(s);
  }
}
