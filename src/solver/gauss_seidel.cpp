#include "solver/gauss_seidel.h"

#include "control/params.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/chunks.h"
#include "solver/stencil.h"

using namespace solver_detail;

namespace {

bool SecondOrder(int equation) {
  return equation >= 1 && equation <= kMaxEquationNo && EquationScheme[equation] == 1;
}

// One side of the interface-list update: the single neighbour (count 0) with its second
// neighbour for the second-order scheme, or the listed neighbours, which are consecutive
// cells from the first entry of the side's list.
inline double SideTerms(double sum, const double* f, int p, int count, int neighbour, const int* next,
                        const double* a, const double* aa, int* const* list, double* const* ak,
                        double* const* aak, bool second) {
  if (count <= 0) {
    sum += a[p] * Load(f, neighbour);
    if (second && aa) sum += aa[p] * Load(f, next[neighbour]);
    return sum;
  }
  if (count > InterfaceWidth) count = InterfaceWidth;
  const int c0 = list[p][0];
  for (int k = 0; k < count; ++k) {
    const int m = c0 + k;
    if (m < 1 || m > NoCells) {
      LogOnce("gs-interface-list", "Warning: interface list of cell %d names cell %d outside the grid\n", p, m);
      continue;
    }
    sum += Load(f, m) * ak[p][k];
    if (second && aak) sum += aak[p][k] * Load(f, next[m]);
  }
  return sum;
}

// The update of cell p with the interface lists: top and bottom, then the sides east,
// west, south and north; no vertical second neighbours.
inline double InterfaceValue(double* f, int p, bool second) {
  if (Cap[p] == 0.0) {
    ZeroCentralCoefficient(p);
    return Load(f, p);
  }
  double sum = Cat[p] * Load(f, Ccellt[p]);
  sum += Cab[p] * Load(f, Ccellb[p]);
  sum += Csource[p];
  const auto count = [p](const int* nb) { return nb ? nb[p] : 0; };
  sum = SideTerms(sum, f, p, count(Cnbno_e), Ccelle[p], Ccelle, Cae, Caee, Cnbcell_e, Cae_k, Caee_k, second);
  sum = SideTerms(sum, f, p, count(Cnbno_w), Ccellw[p], Ccellw, Caw, Caww, Cnbcell_w, Caw_k, Caww_k, second);
  sum = SideTerms(sum, f, p, count(Cnbno_s), Ccells[p], Ccells, Cas, Cass, Cnbcell_s, Cas_k, Cass_k, second);
  sum = SideTerms(sum, f, p, count(Cnbno_n), Ccelln[p], Ccelln, Can, Cann, Cnbcell_n, Can_k, Cann_k, second);
  return sum / Cap[p];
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
  const bool second = SecondOrder(EquationNo);
  if (F137Option > 0) {
    double* f = Cf;
    for (int p = first; p <= last; ++p) Store(f, p, InterfaceValue(f, p, second));
    for (int p = last; p >= first; --p) Store(f, p, InterfaceValue(f, p, second));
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

void SolveGaussSeidelChunks(const GaussSeidelChunksRecord* rec) {
  const Share share = DealShare(rec->chunks, TeamSize(), TeamThread());
  for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
    int from, to;
    ChunkCells(rec->first, rec->last, rec->chunks, i, &from, &to);
    SolveGaussSeidel(from, to, rec->sweeps);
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
    LogAndExit(1, "Error for F 164 in control: solver variant %d is not available in this build\n", F164_1);
  }
  if (NoThreads <= 0 && F170Option == 0) {
    SerialSweeps(sweeps);
    return;
  }
  if (OpenMPOptions[8] == 1) {
    SerialSweeps(sweeps);
    return;
  }
  if (NoThreads <= 0 && F170Option == 1) {
    LogAndExit(1, "Error for F 170 in control: the coupled five-variable solver is not available in this build\n");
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
