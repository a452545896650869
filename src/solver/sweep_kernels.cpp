/*
 * Relaxes the assembled linear equation of the current variable Cf, with Cf_new as the second
 * array and each thread handling its own share. The kernels in the lower half pick a stencil, a
 * coefficient set and a partition, and hand them to a few templates: Jacobi halves between the two
 * arrays, in-place passes on Cf, and column sweeps that go up into Cf_new and down into Cf. A
 * partition is either a plain share of first..last or chunks read from a bounds table, which must
 * be built before a chunk kernel runs. Only the cycle kernels contain barriers; between other
 * passes the caller must synchronise the team.
 */
#include "solver/sweep_kernels.h"

#include <cmath>

#include "control/params.h"
#include "model/cells.h"
#include "model/equations.h"
#include "solver/chunks.h"
#include "solver/stencil.h"

using namespace solver_detail;

// The whole team reads these tables without locking, so they may change only outside the sweeps.
// The chunk count given to a kernel has to match the last build of its table. The 16 kernels read
// this same table with a fixed count.
std::vector<int> SweepChunkBounds;
std::vector<int> SedimentChunkBounds;
std::vector<int> SedimentFullChunkBounds;
std::vector<int> BottomChunkBounds;

namespace {

// Room for 32 chunks plus entry 0.
constexpr int kMinChunkTable = 33;

// Moves a cut up to the top cell of its column: at most znumber steps, never beyond last.
int MoveToColumnTop(int cut, int last) {
  // Relies on the cells of a column being numbered consecutively upward, so that the next number
  // is the cell above. A cut below 1 is returned as it is, which keeps Ccellt from being read at a
  // negative index. With columns of five cells starting at cell 1, cut 12 moves to 15.
  for (int step = 0; step < znumber && cut >= 1 && cut < last && Ccellt[cut] > 0; ++step) ++cut;
  return cut;
}

void SizeTable(std::vector<int>& table, int nchunks) {
  // 16 chunks give 33 entries, 40 chunks give 41. The table never shrinks, so after a smaller
  // build the entries beyond its count still hold old cuts and must not be read.
  const size_t need = static_cast<size_t>(nchunks < kMinChunkTable - 1 ? kMinChunkTable : nchunks + 1);
  if (table.size() < need) table.resize(need, 0);
}

// Keeps the cuts inside first - 1 .. last and ascending, so that no chunk reaches past the
// range even when the range does not end at a column top.
void Normalise(std::vector<int>& table, int first, int last, int nchunks) {
  for (int k = 1; k <= nchunks; ++k) {
    // The upper limit comes first and the ascending rule second, so the second one wins. If last
    // lies below first - 1, every cut ends at first - 1 and all chunks are empty.
    if (table[k] > last) table[k] = last;
    if (table[k] < table[k - 1]) table[k] = table[k - 1];
  }
  (void)first;
}

// ---- shares of a range

template <class Body>
void ForwardCells(int first, int last, Body body) {
  int a, b;
  // A false result means that this thread has no cells in the pass; a and b are not used then.
  if (!ForwardShare(first, last, TeamSize(), TeamThread(), &a, &b)) return;
  for (int c = a; c <= b; ++c) body(c);
}

template <class Body>
void BackwardCells(int first, int last, Body body) {
  int a, b;
  // Here a is the upper end of the share and b the lower one.
  if (!BackwardShare(first, last, TeamSize(), TeamThread(), &a, &b)) return;
  for (int c = a; c >= b; --c) body(c);
}

// The chunks of a table dealt to the calling thread, in increasing order of the dealt
// numbers; mirrored16 walks chunk 15 - k for the dealt number k (the highest first).
// Cells of a chunk ascend, or descend when down is set.
template <class Body>
void ChunkCellsOfThread(const std::vector<int>& table, int nchunks, bool mirrored16, bool down,
                        Body body) {
  if (nchunks < 1) return;
  // Chunk j needs entry j + 1, so the count is limited to what the table can hold.
  if (static_cast<size_t>(nchunks) + 1 > table.size()) nchunks = static_cast<int>(table.size()) - 1;
  const Share share = DealShare(nchunks, TeamSize(), TeamThread());
  for (int j = share.begin; j < share.begin + share.count; ++j) {
    // A share with begin 0 and count 4 of sixteen covers chunks 0 to 3 normally and 15 down to 12
    // when mirrored. A thread may therefore get other columns in the down pass than in the up
    // pass, and the up pass has to be complete first.
    const int chunk = mirrored16 ? nchunks - 1 - j : j;  // 0-based
    // Two equal neighbouring cuts give from = to + 1, and neither loop runs.
    const int from = table[chunk] + 1;
    const int to = table[chunk + 1];
    if (down) {
      for (int c = to; c >= from; --c) body(c);
    } else {
      for (int c = from; c <= to; ++c) body(c);
    }
  }
}

// ---- the update forms

template <int S>
void JacobiHalf(const Coefs& k, int first, int last, const double* from, double* to) {
  // All neighbours come from the array that is not written, so the result depends neither on the
  // cell order nor on the team size.
  ForwardCells(first, last, [&](int c) { Store(to, c, NewValue<S>(k, c, from, from, from)); });
}

template <int S>
void JacobiCycles(const Coefs& k, const RangeCyclesRecord* r) {
  double* f = Cf;
  double* w = Cf_new;
  for (int cycle = 0; cycle < r->cycles; ++cycle) {
    // One cycle is two Jacobi updates, and the result is back in Cf at its end. The second half
    // reads Cf_new also at neighbours outside first..last, which this half does not write, so
    // those entries must already hold usable values. All threads must run the same number of
    // cycles, or the barriers would not match.
    JacobiHalf<S>(k, r->first, r->last, f, w);
#pragma omp barrier
#pragma omp barrier
    JacobiHalf<S>(k, r->first, r->last, w, f);
#pragma omp barrier
  }
}

template <int S>
void InPlaceForward(const Coefs& k, int first, int last) {
  double* f = Cf;
  // Gauss-Seidel inside a share: neighbours with lower numbers are already new. Across a share
  // border the value may be old or new depending on timing, so results can differ slightly between
  // runs and team sizes.
  ForwardCells(first, last, [&](int c) { Store(f, c, NewValue<S>(k, c, f, f, f)); });
}

template <int S>
void InPlaceBackward(const Coefs& k, int first, int last) {
  double* f = Cf;
  // Mirrors the forward pass: here the higher-numbered neighbours in the share are already new.
  BackwardCells(first, last, [&](int c) { Store(f, c, NewValue<S>(k, c, f, f, f)); });
}

// Up sweep: writes Cf_new, the bottom neighbours from Cf_new, the others from Cf.
template <int S>
double UpValue(const Coefs& k, int c) {
  // Ascending order makes the value below ready before it is needed, so a change travels up the
  // whole column in one pass.
  return NewValue<S>(k, c, Cf, Cf, Cf_new);
}
// Down sweep: writes Cf, the top neighbours from Cf, the others from Cf_new.
template <int S>
double DownValue(const Coefs& k, int c) {
  // Only the top value comes from the array being written. Descending order has it ready, and the
  // horizontal neighbours keep the values of the finished up sweep.
  return NewValue<S>(k, c, Cf_new, Cf, Cf_new);
}

void CopyRange(int first, int last) {
  const double* f = Cf;
  double* w = Cf_new;
  // Gives the up sweep a defined value in Cf_new where the cell below belongs to another thread's
  // share and may not have been updated yet.
  ForwardCells(first, last, [&](int c) { Store(w, c, Load(f, c)); });
}

void CopyChunks(const std::vector<int>& table, int nchunks) {
  const double* f = Cf;
  double* w = Cf_new;
  ChunkCellsOfThread(table, nchunks, false, false, [&](int c) { Store(w, c, Load(f, c)); });
}

template <int S>
void ColumnUpRange(const Coefs& k, int first, int last) {
  double* w = Cf_new;
  ForwardCells(first, last, [&](int c) { Store(w, c, UpValue<S>(k, c)); });
}

template <int S>
void ColumnDownRange(const Coefs& k, int first, int last) {
  double* f = Cf;
  // Plain shares may cut through a column. The first cell of the lower part then reads a top value
  // in Cf that the other thread may or may not have renewed.
  BackwardCells(first, last, [&](int c) { Store(f, c, DownValue<S>(k, c)); });
}

template <int S>
void ColumnUpChunks(const Coefs& k, const std::vector<int>& table, int nchunks) {
  double* w = Cf_new;
  ChunkCellsOfThread(table, nchunks, false, false, [&](int c) { Store(w, c, UpValue<S>(k, c)); });
}

template <int S>
void ColumnDownChunks(const Coefs& k, const std::vector<int>& table, int nchunks, bool mirrored16) {
  double* f = Cf;
  ChunkCellsOfThread(table, nchunks, mirrored16, true, [&](int c) { Store(f, c, DownValue<S>(k, c)); });
}

// Runs body<12> when the second-neighbour coefficients exist, else body<6>.
#define WITH_SECOND_ORDER(CALL12, CALL6) \
  do {                                   \
    if (SecondNeighbourArraysPresent()) { \
      CALL12;                            \
    } else {                             \
      CALL6;                             \
    }                                    \
  } while (0)

// Takes the vertical coefficients, source and Cap of size s and keeps the shared horizontal ones.
// Only the coefficients are switched: the sweeps still work on the global Cf, which has to be
// aimed at the field of the same size.
Coefs SedimentCoefs(int s) {
  Coefs k = SharedCoefs();
  k.at = Catm[s];
  k.ab = Cabm[s];
  k.src = Csourcem[s];
  k.ap = Capm[s];
  return k;
}

Coefs SedimentFullCoefs(int s) {
  // Builds on the set above and replaces the four horizontal coefficients too.
  Coefs k = SedimentCoefs(s);
  k.ae = Caem[s];
  k.aw = Cawm[s];
  k.an = Canm[s];
  k.as = Casm[s];
  return k;
}

Coefs BottomCoefs(int s) {
  // The vertical coefficients stay the shared ones, which does no harm because the bottom kernels
  // use the 4-point stencil.
  Coefs k = SharedCoefs();
  k.src = Csourcem[s];
  k.ap = Capm[s];
  return k;
}

}  // namespace

// ---- chunk tables

int BuildColumnChunkBounds(std::vector<int>& table, int first, int last, int nchunks) {
  if (nchunks < 1) nchunks = 1;
  SizeTable(table, nchunks);
  // 100 cells in 8 chunks give g = 12. With fewer cells than chunks g is 0, and the last chunk may
  // take the whole range.
  const int g = static_cast<int>(static_cast<double>(last - first + 1) / nchunks);
  table[0] = first - 1;
  // Short chunks can meet at one column top: with first = 1, g = 3 and columns ending at 5, 10 and
  // 15, the cuts 3, 6, 9 and 12 become 5, 10, 10 and 15, and chunk 3 is empty.
  for (int k = 1; k <= nchunks; ++k) table[k] = MoveToColumnTop(first + k * g - 1, last);
  // The last chunk takes the remainder of the division, in the example of 100 cells at least cells
  // 97 to 100.
  table[nchunks] = last;
  Normalise(table, first, last, nchunks);
  return nchunks;
}

void BuildSixteenChunkBounds(std::vector<int>& table, int first, int last) {
  SizeTable(table, 16);
  // Keeping the fraction spreads the remainder over the chunks. 100 cells give e = 6.25 and,
  // before the move to column tops, cuts at 6, 12, 18, 25 and so on, where a truncated size of 6
  // would leave ten cells to the last chunk.
  const double e = static_cast<double>(last - first + 1) * 0.0625;
  table[0] = first - 1;
  for (int k = 1; k <= 16; ++k) {
    table[k] = MoveToColumnTop(first + static_cast<int>(std::floor(k * e)) - 1, last);
  }
  table[16] = last;
  Normalise(table, first, last, 16);
}

bool SecondNeighbourArraysPresent() {
  return SecondNeighbourArrays();
}

// ---- single-equation solver

void SweepJacobiCycles(const RangeCyclesRecord* rec) { JacobiCycles<kPoint6>(SharedCoefs(), rec); }

void SweepJacobiCycles12(const RangeCyclesRecord* rec) {
  WITH_SECOND_ORDER(JacobiCycles<kPoint12>(SharedCoefs(), rec), JacobiCycles<kPoint6>(SharedCoefs(), rec));
}

void SweepSymmetricCycles(const RangeCyclesRecord* rec) {
  const Coefs k = SharedCoefs();
  for (int cycle = 0; cycle < rec->cycles; ++cycle) {
    // The backward pass must not start before every thread has finished the forward one, hence the
    // barrier after each pass.
    InPlaceForward<kPoint6>(k, rec->first, rec->last);
#pragma omp barrier
    InPlaceBackward<kPoint6>(k, rec->first, rec->last);
#pragma omp barrier
  }
}

// Leaves the new values in Cf_new only; the matching FromWork kernel brings the next update back
// into Cf and needs this pass finished by all threads.
void SweepJacobiToWork(const RangeRecord* rec) {
  JacobiHalf<kPoint6>(SharedCoefs(), rec->first, rec->last, Cf, Cf_new);
}
void SweepJacobiFromWork(const RangeRecord* rec) {
  JacobiHalf<kPoint6>(SharedCoefs(), rec->first, rec->last, Cf_new, Cf);
}
void SweepJacobiToWork12(const RangeRecord* rec) {
  WITH_SECOND_ORDER(JacobiHalf<kPoint12>(SharedCoefs(), rec->first, rec->last, Cf, Cf_new),
                    JacobiHalf<kPoint6>(SharedCoefs(), rec->first, rec->last, Cf, Cf_new));
}
void SweepJacobiFromWork12(const RangeRecord* rec) {
  WITH_SECOND_ORDER(JacobiHalf<kPoint12>(SharedCoefs(), rec->first, rec->last, Cf_new, Cf),
                    JacobiHalf<kPoint6>(SharedCoefs(), rec->first, rec->last, Cf_new, Cf));
}

// The order of a column cycle is copy, up, down, each completed by the whole team before the next
// starts.
void CopyToWork(const RangeRecord* rec) { CopyRange(rec->first, rec->last); }
void SweepColumnUp(const RangeRecord* rec) { ColumnUpRange<kPoint6>(SharedCoefs(), rec->first, rec->last); }
void SweepColumnDown(const RangeRecord* rec) {
  ColumnDownRange<kPoint6>(SharedCoefs(), rec->first, rec->last);
}
void CopyToWork12(const RangeRecord* rec) { CopyRange(rec->first, rec->last); }
void SweepColumnUp12(const RangeRecord* rec) {
  WITH_SECOND_ORDER(ColumnUpRange<kPoint12>(SharedCoefs(), rec->first, rec->last),
                    ColumnUpRange<kPoint6>(SharedCoefs(), rec->first, rec->last));
}
void SweepColumnDown12(const RangeRecord* rec) {
  WITH_SECOND_ORDER(ColumnDownRange<kPoint12>(SharedCoefs(), rec->first, rec->last),
                    ColumnDownRange<kPoint6>(SharedCoefs(), rec->first, rec->last));
}

void CopyToWorkChunks(const ChunkRecord* rec) { CopyChunks(SweepChunkBounds, rec->chunks); }
void SweepColumnUpChunks(const ChunkRecord* rec) {
  ColumnUpChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, rec->chunks);
}
void SweepColumnDownChunks(const ChunkRecord* rec) {
  ColumnDownChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, rec->chunks, false);
}
void CopyToWorkChunks12(const ChunkRecord* rec) { CopyChunks(SweepChunkBounds, rec->chunks); }
void SweepColumnUpChunks12(const ChunkRecord* rec) {
  WITH_SECOND_ORDER(ColumnUpChunks<kPoint12>(SharedCoefs(), SweepChunkBounds, rec->chunks),
                    ColumnUpChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, rec->chunks));
}
void SweepColumnDownChunks12(const ChunkRecord* rec) {
  WITH_SECOND_ORDER(ColumnDownChunks<kPoint12>(SharedCoefs(), SweepChunkBounds, rec->chunks, false),
                    ColumnDownChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, rec->chunks, false));
}

// The table must come from BuildSixteenChunkBounds, or at least hold sixteen chunks, since no
// count is passed in.
void CopyToWork16() { CopyChunks(SweepChunkBounds, 16); }
void SweepColumnUp16() { ColumnUpChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, 16); }
void SweepColumnDown16() { ColumnDownChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, 16, true); }
void CopyToWork16x12() { CopyChunks(SweepChunkBounds, 16); }
void SweepColumnUp16x12() {
  WITH_SECOND_ORDER(ColumnUpChunks<kPoint12>(SharedCoefs(), SweepChunkBounds, 16),
                    ColumnUpChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, 16));
}
void SweepColumnDown16x12() {
  WITH_SECOND_ORDER(ColumnDownChunks<kPoint12>(SharedCoefs(), SweepChunkBounds, 16, true),
                    ColumnDownChunks<kPoint6>(SharedCoefs(), SweepChunkBounds, 16, true));
}

// ---- horizontal solver

void SweepJacobiCycles4(const RangeCyclesRecord* rec) { JacobiCycles<kPoint4>(SharedCoefs(), rec); }
void SweepJacobiCycles8(const RangeCyclesRecord* rec) {
  WITH_SECOND_ORDER(JacobiCycles<kPoint8>(SharedCoefs(), rec), JacobiCycles<kPoint4>(SharedCoefs(), rec));
}
void SweepJacobiToWork4(const RangeRecord* rec) {
  JacobiHalf<kPoint4>(SharedCoefs(), rec->first, rec->last, Cf, Cf_new);
}
void SweepJacobiFromWork4(const RangeRecord* rec) {
  JacobiHalf<kPoint4>(SharedCoefs(), rec->first, rec->last, Cf_new, Cf);
}

// ---- sediment solvers

void CopyToWorkSediment(const ChunkRecord* rec) { CopyChunks(SedimentChunkBounds, rec->chunks); }
void SweepColumnUpSediment(const SedimentChunkRecord* rec) {
  ColumnUpChunks<kPoint6>(SedimentCoefs(rec->size), SedimentChunkBounds, rec->chunks);
}
void SweepColumnDownSediment(const SedimentChunkRecord* rec) {
  ColumnDownChunks<kPoint6>(SedimentCoefs(rec->size), SedimentChunkBounds, rec->chunks, false);
}
void SweepForwardSediment(const SedimentRangeRecord* rec) {
  InPlaceForward<kPoint6>(SedimentCoefs(rec->size), rec->first, rec->last);
}
void SweepBackwardSediment(const SedimentRangeRecord* rec) {
  InPlaceBackward<kPoint6>(SedimentCoefs(rec->size), rec->first, rec->last);
}
// Works with the shared coefficients, not with the rows of a sediment size, and so takes no size.
void SweepForward12(const RangeRecord* rec) {
  WITH_SECOND_ORDER(InPlaceForward<kPoint12>(SharedCoefs(), rec->first, rec->last),
                    InPlaceForward<kPoint6>(SharedCoefs(), rec->first, rec->last));
}
void SweepBackward12(const RangeRecord* rec) {
  WITH_SECOND_ORDER(InPlaceBackward<kPoint12>(SharedCoefs(), rec->first, rec->last),
                    InPlaceBackward<kPoint6>(SharedCoefs(), rec->first, rec->last));
}

void CopyToWorkSedimentFull(const ChunkRecord* rec) { CopyChunks(SedimentFullChunkBounds, rec->chunks); }
void SweepColumnUpSedimentFull(const SedimentChunkRecord* rec) {
  ColumnUpChunks<kPoint6>(SedimentFullCoefs(rec->size), SedimentFullChunkBounds, rec->chunks);
}
void SweepColumnDownSedimentFull(const SedimentChunkRecord* rec) {
  ColumnDownChunks<kPoint6>(SedimentFullCoefs(rec->size), SedimentFullChunkBounds, rec->chunks, false);
}
void SweepForwardSedimentFull(const SedimentRangeRecord* rec) {
  InPlaceForward<kPoint6>(SedimentFullCoefs(rec->size), rec->first, rec->last);
}
void SweepBackwardSedimentFull(const SedimentRangeRecord* rec) {
  InPlaceBackward<kPoint6>(SedimentFullCoefs(rec->size), rec->first, rec->last);
}

// Needed before SweepBottomToWork: a horizontal neighbour that is not a bottom cell is never
// written there, yet the pass back reads it from Cf_new.
void CopyToWorkBottom(const ChunkRecord* rec) { CopyChunks(BottomChunkBounds, rec->chunks); }

// The bottom-cell kernels update only cells without a cell below; the others keep their value.
void SweepBottomToWork(const SedimentChunkRecord* rec) {
  const Coefs k = BottomCoefs(rec->size);
  const double* f = Cf;
  double* w = Cf_new;
  ChunkCellsOfThread(BottomChunkBounds, rec->chunks, false, false, [&](int c) {
    if (Ccellb[c] == 0) Store(w, c, NewValue<kPoint4>(k, c, f, f, f));
  });
}
void SweepBottomFromWork(const SedimentChunkRecord* rec) {
  const Coefs k = BottomCoefs(rec->size);
  double* f = Cf;
  const double* w = Cf_new;
  // The descending order does not affect the values, as this pass reads only Cf_new and writes
  // only Cf.
  ChunkCellsOfThread(BottomChunkBounds, rec->chunks, false, true, [&](int c) {
    if (Ccellb[c] == 0) Store(f, c, NewValue<kPoint4>(k, c, w, w, w));
  });
}
void SweepForwardBottom(const SedimentRangeRecord* rec) {
  const Coefs k = BottomCoefs(rec->size);
  double* f = Cf;
  ForwardCells(rec->first, rec->last, [&](int c) {
    // In place, so bottom cells updated earlier in the share already count with their new values,
    // while neighbours that are not bottom cells act as fixed values.
    if (Ccellb[c] == 0) Store(f, c, NewValue<kPoint4>(k, c, f, f, f));
  });
}
void SweepBackwardBottom(const SedimentRangeRecord* rec) {
  const Coefs k = BottomCoefs(rec->size);
  double* f = Cf;
  BackwardCells(rec->first, rec->last, [&](int c) {
    if (Ccellb[c] == 0) Store(f, c, NewValue<kPoint4>(k, c, f, f, f));
  });
}
