// Point-sweep kernels of the parallel linear solvers.
//
// Every kernel is the body of one OpenMP parallel region: the solver opens the region
// and every thread of the team calls the kernel with the same argument record. A kernel
// asks the runtime for the team size and its own thread number and works out its share
// itself (DealShare of solver/chunks.h): an ascending pass walks the thread's share of
// first..last upward, a descending pass walks the mirrored share from the top end down.
//
// The cell update is the point relaxation of the assembled equation of the current
// variable `Cf`:
//   new(c) = (Cae v(E) + Caw v(W) + Can v(N) + Cas v(S) + Cat v(T) + Cab v(B)
//             [+ Caee v(EE) + Caww v(WW) + Cann v(NN) + Cass v(SS) + Catt v(TT) + Cabb v(BB)]
//             + Csource) / Cap
// added in exactly that order. The horizontal stencils keep east, west, north and south
// (and their second neighbours for the 8-point form); the sediment stencils take the
// per-size rows of `Capm`, `Csourcem`, `Catm`, `Cabm` (and `Caem`.. for the full form).
//
// Values that another thread may write during the same pass are read and written
// through relaxed atomic references, so a read returns a whole old or new value.
#pragma once

#include <vector>

// Argument records, one shared record per region.
struct RangeCyclesRecord {
  int first;
  int last;
  int cycles;
};
struct RangeRecord {
  int first;
  int last;
};
struct ChunkRecord {
  int chunks;
};
struct SedimentChunkRecord {
  int size;
  int chunks;
};
struct SedimentRangeRecord {
  int size;
  int first;
  int last;
};

// Chunk-bound tables: entry 0 is the cell before the first chunk, entry k the last cell
// of chunk k, so chunk k (1-based) holds entries[k - 1] + 1 .. entries[k]. The builders
// below size them for the chunks they make (at least 33 entries), fill them in the
// calling thread before the first region, and keep every bound but the last at the top
// cell of a water column, so that a column never spans two chunks.
extern std::vector<int> SweepChunkBounds;         // single-equation solver
extern std::vector<int> SedimentChunkBounds;      // per-size sediment solver
extern std::vector<int> SedimentFullChunkBounds;  // full per-size sediment solver
extern std::vector<int> BottomChunkBounds;        // bottom-cell sediment solver

// Cuts first..last into nchunks chunks of (last - first + 1) / nchunks cells (truncated),
// each cut moved up to the top cell of its column (at most `znumber` steps), the last
// chunk ending at last. Cuts are kept inside first - 1 .. last and ascending; chunks
// whose cuts meet are empty. Returns the number of chunks (at least 1).
int BuildColumnChunkBounds(std::vector<int>& table, int first, int last, int nchunks);
// The sixteen-chunk form: cut k at first + floor(k (last - first + 1) / 16) - 1, moved up
// to a column top; cut 16 = last.
void BuildSixteenChunkBounds(std::vector<int>& table, int first, int last);

// True when the second-neighbour coefficients exist (the 12- and 8-point stencils need
// them); the 12- and 8-point kernels run the 6- and 4-point update without them.
bool SecondNeighbourArraysPresent();

// Single-equation solver, 6-point stencil unless named 12.
void SweepJacobiCycles(const RangeCyclesRecord* rec);
void SweepJacobiCycles12(const RangeCyclesRecord* rec);
void SweepSymmetricCycles(const RangeCyclesRecord* rec);
void SweepJacobiToWork(const RangeRecord* rec);
void SweepJacobiFromWork(const RangeRecord* rec);
void SweepJacobiToWork12(const RangeRecord* rec);
void SweepJacobiFromWork12(const RangeRecord* rec);
void CopyToWork(const RangeRecord* rec);
void SweepColumnUp(const RangeRecord* rec);
void SweepColumnDown(const RangeRecord* rec);
void CopyToWork12(const RangeRecord* rec);
void SweepColumnUp12(const RangeRecord* rec);
void SweepColumnDown12(const RangeRecord* rec);
void CopyToWorkChunks(const ChunkRecord* rec);
void SweepColumnUpChunks(const ChunkRecord* rec);
void SweepColumnDownChunks(const ChunkRecord* rec);
void CopyToWorkChunks12(const ChunkRecord* rec);
void SweepColumnUpChunks12(const ChunkRecord* rec);
void SweepColumnDownChunks12(const ChunkRecord* rec);
void CopyToWork16();
void SweepColumnUp16();
void SweepColumnDown16();
void CopyToWork16x12();
void SweepColumnUp16x12();
void SweepColumnDown16x12();

// Horizontal solver of the coarse grid levels (no vertical neighbours).
void SweepJacobiCycles4(const RangeCyclesRecord* rec);
void SweepJacobiCycles8(const RangeCyclesRecord* rec);
void SweepJacobiToWork4(const RangeRecord* rec);
void SweepJacobiFromWork4(const RangeRecord* rec);

// Sediment solvers, one size per call.
void CopyToWorkSediment(const ChunkRecord* rec);
void SweepColumnUpSediment(const SedimentChunkRecord* rec);
void SweepColumnDownSediment(const SedimentChunkRecord* rec);
void SweepForwardSediment(const SedimentRangeRecord* rec);
void SweepBackwardSediment(const SedimentRangeRecord* rec);
void SweepForward12(const RangeRecord* rec);
void SweepBackward12(const RangeRecord* rec);
void CopyToWorkSedimentFull(const ChunkRecord* rec);
void SweepColumnUpSedimentFull(const SedimentChunkRecord* rec);
void SweepColumnDownSedimentFull(const SedimentChunkRecord* rec);
void SweepForwardSedimentFull(const SedimentRangeRecord* rec);
void SweepBackwardSedimentFull(const SedimentRangeRecord* rec);
void CopyToWorkBottom(const ChunkRecord* rec);
void SweepBottomToWork(const SedimentChunkRecord* rec);
void SweepBottomFromWork(const SedimentChunkRecord* rec);
void SweepForwardBottom(const SedimentRangeRecord* rec);
void SweepBackwardBottom(const SedimentRangeRecord* rec);
