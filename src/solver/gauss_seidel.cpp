#include "solver/gauss_seidel.h"

#include <algorithm>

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

// One forward and one backward pass over chunk from..to of first..last: the chunk's own cells
// read in place, the cells of the other chunks from the copy w made before the pass, cells
// outside first..last (never written by the solve) from Cf.
template <int S>
void ChunkPasses(int first, int last, int from, int to, const double* w, bool interface, bool second) {
  double* f = Cf;
  auto value = [=](int i) { return i >= from && i <= to ? f[i] : i >= first && i <= last ? w[i] : Load(f, i); };
  const Coefs k = SharedCoefs();
  auto update = [&](int p) {
    if (interface) {
      if (Cap[p] == 0.0) {
        ZeroCentralCoefficient(p);
        return;
      }
      f[p] = InterfaceSumOf(value, p, second, true) / Cap[p];
      return;
    }
    if (k.ap[p] == 0.0) {
      ZeroCentralCoefficient(p);
      return;
    }
    f[p] = StencilSumOf<S>(k, p, value, value, value) / k.ap[p];
  };
  for (int p = from; p <= to; ++p) update(p);
  for (int p = to; p >= from; --p) update(p);
}

}  // namespace

void SolveGaussSeidelChunks(const GaussSeidelChunksRecord* rec) {
  const Share share = DealShare(rec->chunks, TeamSize(), TeamThread());
  const bool second = SecondOrderScheme(EquationNo);
  const bool interface = MultiNeighbourGrid();
  const bool twelve = !interface && second && SecondNeighbourArrays();
  const int sweeps = interface ? std::max(rec->sweeps, 1) : rec->sweeps;
  double* w = Cf_new;
  for (int n = 0; n < sweeps; ++n) {
    for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
      int from, to;
      ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
      for (int p = from; p <= to; ++p) w[p] = Cf[p];
    }
#pragma omp barrier
    for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
      int from, to;
      ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
      if (twelve)
        ChunkPasses<kPoint12>(rec->first, rec->last, from, to, w, interface, second);
      else
        ChunkPasses<kPoint6>(rec->first, rec->last, from, to, w, interface, second);
    }
#pragma omp barrier
  }
}

void SolveCurrentEquation() {
  const int sweeps = SolverSweepCount(EquationNo);

  // Slide computations always take the serial sweeps.
  if (SlideOption > 0 && FlowSlideFlag.load() == 1 && Cslidecount) {
    SerialSweeps(sweeps);
    return;
  }
  if (F164_1 > 20) {
    SolveParallelVariant(FirstCell, LastCell, sweeps);
    return;
  }
  if (NoThreads <= 0 && SegregatedWaterSolver()) {
    SerialSweeps(sweeps);
    return;
  }
  if (OpenMPOptions[8] == 1) {
    SerialSweeps(sweeps);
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
    return;
  }
  if (NoThreads > 0) {
    GaussSeidelChunksRecord rec{FirstCell, LastCell, NoThreads, (LastCell - FirstCell + 1) / NoThreads, sweeps};
#pragma omp parallel
    SolveGaussSeidelChunks(&rec);
    return;
  }
  // F 170 other than 0 and 1 without threads: the sweeps of the single variable.
  SerialSweeps(sweeps);
}
