// The linear solver of the current equation: the dispatcher and the symmetric point
// Gauss-Seidel sweeps over the unstructured cell list.
#pragma once

#include <vector>

// Sweeps for equation e: K 4 of the equation (equations above 6 keep the default), three
// times as many for the pressure correction (equation 4).
int SolverSweepCount(int equation);

// Improves the field `Cf` points at on FirstCell..LastCell for the equation `EquationNo`,
// by the solver form that the control parameters choose (slide runs, F 164, F 206,
// F 170, G 50 ninth value); F 164 above 20 takes the parallel variants
// (solver/parallel_variants.h), F 170 = 1 without threads, during the fast driver's coupled solve, the
// coupled five-variable sweeps (solver/coupled_gauss_seidel.h). Without threads the sweeps
// take the lines j of each block from both banks towards the middle, so that a bed and its
// mirror image across the channel make the same updates (SolveGaussSeidel keeps the cell order).
void SolveCurrentEquation();

// SolveCurrentEquation, then every cell of FirstCell..LastCell below `floor` raised to it (k
// and epsilon); on threads in the region of the sweeps, each chunk as soon as its last sweep
// is done.
void SolveCurrentEquationAtLeast(double floor);

// Sweeps in an order of groups of cells for the range first..last (every cell of it in one
// group): a forward pass updates the groups in turn, each group's cells all from the values
// before the group's update, and a backward pass takes the groups in the reverse order. While
// set, SolveCurrentEquation solves that range (and only that range) by these passes, on
// threads too. An order that maps onto itself when the grid is mirrored makes the sweeps of a
// bed and of its mirror image the mirror images of each other. `starts` holds the first entry
// of every group in `cells` and, last, the size of `cells`.
void SetGroupSweeps(int first, int last, const std::vector<int>& starts, const std::vector<int>& cells);
void ClearGroupSweeps();

// A cell placed in a mirror-symmetric sweep order: its block, its grid line i, the key of its
// pair of lines across the block (the nearer of its line j and the mirror line from the block's
// first line) and its cell number.
struct PairedCell {
  int block, i, key, cell;
};
// SetGroupSweeps for first..last with the cells grouped by (block, i, key) in that order, the
// cells of a group kept in the order given, then every cell of `loose` (whose grid line is not
// known) in a group of its own: each grid line i is taken from both banks towards the middle,
// which is its own mirror image.
void SetPairedGroupSweeps(int first, int last, std::vector<PairedCell> placed, const std::vector<int>& loose);

// Symmetric Gauss-Seidel in place on `Cf`: n times a forward pass first..last and a
// backward pass last..first. With the interface lists (F 137 above 0) exactly one
// forward and one backward pass, whatever n is.
void SolveGaussSeidel(int first, int last, int sweeps);

// Shared record of the chunked form: the range, the number of chunks, the chunk size
// (range length / chunks, integer division) and the sweeps.
struct GaussSeidelChunksRecord {
  int first;
  int last;
  int chunks;
  int chunksize;
  int sweeps;
  // A second copy of the cells first..last, or null: with it each sweep waits once, not twice.
  double* copy = nullptr;
  // With floored set, every cell ends at floor or above (SolveCurrentEquationAtLeast).
  bool floored = false;
  double floor = 0.0;
};
// Body of the parallel region of the chunked form, the same number of sweeps as
// SolveGaussSeidel: at each sweep every chunk dealt to the calling thread, in increasing chunk
// order, makes one forward and one backward pass over its cells in place, reading the cells of
// the other chunks as they were when the sweep began (in `Cf_new` and `copy` by turns, each
// left by the sweep before, so that a sweep waits for the others once). No chunk reads a value another thread is writing, so a run gives the same numbers
// every time for a given chunk count (F 206), whatever the threads' timing; within a chunk the
// update is the serial one, and one chunk is the serial solver.
void SolveGaussSeidelChunks(const GaussSeidelChunksRecord* rec);

// Whether SolveCurrentEquation solves the current equation by the chunked form (F 206 above 0
// and no other form chosen), so that a region of other work can end with its body.
bool ChunkedSweepsSolve();
// The record SolveCurrentEquation (floor null) or SolveCurrentEquationAtLeast(*floor) gives
// the chunked form, its second copy sized; called outside a region.
GaussSeidelChunksRecord ChunkedSweepsRecord(const double* floor);
