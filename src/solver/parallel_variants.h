// Solver forms built for threads (F 164 above 20): Jacobi iterations, Gauss-Seidel inside
// thread shares, and column sweeps that are Gauss-Seidel up and down each water column and
// Jacobi across columns, on thread shares or on chunks cut at column tops; a serial
// fallback for the values without a form of their own. A horizontal form with the four
// horizontal neighbours serves the coarse grid levels.
//
// Every parallel region runs with a team of max(F 206, 1) threads. The Jacobi forms (27, 29)
// read in each half-step only the buffer no thread writes in it, so their result does not
// depend on the number of threads; the in-place and column forms read neighbours of other
// threads' cells as they are at that moment (whole old or new values).
#pragma once

// Improves Cf on first..last by the form of F 164 (scheme of EquationNo from K 6):
//   27 Jacobi, n double half-steps in one region with barriers;
//   28 in-place Gauss-Seidel on thread shares (second-order equations: the fallback);
//   29 Jacobi, two regions per sweep;
//   30 column passes on thread shares;
//   31, 33 column passes on max(F 206, 1) chunks cut at column tops (one chunk with the
//      G 50 ninth value 1);
//   32 column passes on 16 chunks;
//   anything else: the fallback in the calling thread, multiplying by CinvApSolver = 1/Cap:
//   symmetric Gauss-Seidel (six neighbours), Jacobi half-steps ascending and descending
//   (twelve neighbours), or with the interface lists (F 137) two Jacobi half-steps once.
void SolveParallelVariant(int first, int last, int sweeps);

// Improves Cf on first..last with the horizontal stencil (east, west, north, south, and
// their second neighbours for a second-order equation; Cat and Cab take no part):
// F 164 27 Jacobi in one region; 29, 30, 33 for a first-order equation over more than 301
// cells Jacobi in two regions per sweep; otherwise symmetric Gauss-Seidel in the calling
// thread (with the interface lists one forward and one backward pass whatever n is).
void SolveHorizontalSweeps(int first, int last, int sweeps);

// Shared record of SolveHorizontalBlockParallel: the block, its chunk size (computed by the
// parent) and the sweeps of each chunk (1 for the water-level presolvers, F 374 for the
// multigrid correction).
struct HorizontalBlockRecord {
  int block;
  int chunksize;
  int sweeps;
};
// Parallel body: the cells firstcell..lastcell of the block cut into max(F 206, 1) chunks of
// the chunk size (the last one to lastcell); SolveHorizontalSweeps on each chunk dealt to
// the calling thread, in increasing order.
void SolveHorizontalBlockParallel(const HorizontalBlockRecord* rec);

// Team size of the solver regions: F 206, or one thread without it.
int SolverTeamSize();
