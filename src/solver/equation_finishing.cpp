#include "solver/equation_finishing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "flow/flow_state.h"    // KinenRelaxation, EpsilonRelaxation
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/nested.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "model/surfaces.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/interface_lists.h"
#include "solver/body_chunks.h"
#include "solver/stencil.h"
#include "solver/equation_checks.h"
#include "solver/fluxes.h"           // InvVelocityRelaxation
#include "solver/pressure_state.h"   // VelocityRelaxation
#include "solver/residual.h"
#include "solver/transient.h"

namespace {

bool Transient() { return TimeStep > 1e-8; }

// The velocity component of equation 1, 2 or 3.
double* VelocityOf(int equation) {
  return equation == 1 ? Cxvel : equation == 2 ? Cyvel : equation == 3 ? Czvel : nullptr;
}

// Residuals of the chunks: one slot per chunk, added in chunk order once all chunks are
// done. Up to kSlots chunks the slots are fixed: each thread clears those of its own chunks,
// and the thread that finishes last adds them all, so that the team waits for none of it.
// More chunks take a vector sized in a single construct (all threads wait at its end).
constexpr int kSlots = 256;
double ChunkResidualSlots[kSlots];
std::vector<double> ChunkResiduals;
std::atomic<int> ThreadsDone{0};

void PrepareChunkResiduals(int chunks) {
  if (chunks > kSlots) {
#pragma omp single
    ChunkResiduals.assign(static_cast<size_t>(chunks), 0.0);
    return;
  }
  int from, count;
  OwnChunkNumbers(std::max(chunks, 1), TeamSize(), TeamThread(), &from, &count);
  for (int k = from; k < from + count; ++k) ChunkResidualSlots[k - 1] = 0.0;
}

double& ChunkResidual(int chunks, int k) {
  return chunks > kSlots ? ChunkResiduals[static_cast<size_t>(k - 1)] : ChunkResidualSlots[k - 1];
}

// Once the calling thread's chunks hold their residuals: the residuals in chunk order, added
// to *sum by the thread that comes last (for more than kSlots chunks by one thread in a
// single construct after a barrier).
void AddChunkResidualsInOrder(double* sum, int chunks) {
  if (chunks > kSlots) {
#pragma omp barrier
#pragma omp single
    {
      double total = 0.0;
      for (double r : ChunkResiduals) total += r;
      *sum += total;
    }
    return;
  }
  if (ThreadsDone.fetch_add(1, std::memory_order_acq_rel) + 1 < TeamSize()) return;
  ThreadsDone.store(0, std::memory_order_relaxed);
  double total = 0.0;
  for (int k = 0; k < std::max(chunks, 1); ++k) total += ChunkResidualSlots[k];
  *sum += total;
}

// ---- pressure correction

void RaiseHorizontalCoefficients(int first, int last) {
  for (int c = first; c <= last; ++c) {
    const double m = 0.05 * Cap[c];
    if (Ccellw[c] > 0) Caw[c] = std::max(Caw[c], m);
    if (Ccells[c] > 0) Cas[c] = std::max(Cas[c], m);
    if (Ccelle[c] > 0) Cae[c] = std::max(Cae[c], m);
    if (Ccelln[c] > 0) Can[c] = std::max(Can[c], m);
    Cap[c] = std::max(Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c] + InterfaceListSum(c, false), 1e-10);
  }
}

// The slide block's cells within first..last, when the slide flow is solved and the last
// block is a special block that starts inside the active range.
bool SlideBlockPart(int first, int last, int* from, int* to) {
  if (FlowSlideFlag.load() != 1 || NoBlocks < 1 || NoBlocks >= kBlockTableSize) return false;
  const BlockRecord& b = BlockTable[NoBlocks];
  if (b.special <= 0 || b.firstcell >= LastCell) return false;
  *from = std::max(first, b.firstcell);
  *to = std::min(last, b.lastcell);
  return *from <= *to;
}

template <class Top>
void FinishPressure(int chunksize, double* sum, bool limited, Top top) {
  const int nchunks = BodyChunkCount();
  PrepareChunkResiduals(nchunks);
  ForOwnChunks(chunksize, [&](int, int first, int last) {
    PressureCentralCoefficients(first, last);
    if (limited && F373Option == 1) RaiseHorizontalCoefficients(first, last);
  });
  // The top condition reads and writes the cell below a top cell, which may lie in the
  // chunk before.
#pragma omp barrier
  ForOwnChunks(chunksize, [&](int, int first, int last) { top(first, last); });
#pragma omp barrier
  double* pc = Cf;
  ForOwnChunks(chunksize, [&](int k, int first, int last) {
    ChunkResidual(nchunks, k) = ComputeChunkResidual(first, last);
    for (int c = first; c <= last; ++c) pc[c] = 0.0;
  });
  AddChunkResidualsInOrder(sum, nchunks);
}

// ---- scalars

void FinishScalar(int chunksize, double a, const double* phi, bool keep_fixed, double* sum,
                  void (*before)(int, int) = nullptr) {
  const int nchunks = BodyChunkCount();
  PrepareChunkResiduals(nchunks);
  const bool second = solver_detail::SecondOrderScheme(EquationNo);
  const bool transient = Transient();
  ForOwnChunks(chunksize, [&](int k, int first, int last) {
    if (before) before(first, last);
    if (transient) AddTransientTerm(first, last);
    SumNeighbourCoefficients(first, last, second);
    RelaxScalarEquation(first, last, a, phi, keep_fixed);
    RelaxDeadEndTurbulence(first, last, a, phi, keep_fixed);
    ChunkResidual(nchunks, k) = ComputeChunkResidual(first, last);
  });
  AddChunkResidualsInOrder(sum, nchunks);
}

// ---- velocities

void FinishVelocity(int chunksize, double* sum) {
  const int eq = EquationNo;
  double* u = VelocityOf(eq);
  if (!u) {
#pragma omp critical(finish_velocity_error)
    {
      Log("Internal error: velocity finishing called for equation %d\n", eq);
      EndProcess(-1);
    }
  }
  const int nchunks = BodyChunkCount();
  PrepareChunkResiduals(nchunks);
  const bool second = solver_detail::SecondOrderScheme(eq);
  const bool transient = Transient();
  const bool corner = F382Option > 0;
  auto before_corner = [&](int, int first, int last) {
    if (transient && F74_1 == 0) AddTransientTerm(first, last);
    const bool simplec = SimplecCoupling() && eq == 1 && CinvApRelax;
    if (simplec) KeepSourceCentral(first, last);
    SumNeighbourCoefficients(first, last, second);
    if (simplec) SimplecCoefficients(first, last);
    AddNetOutflowToCentral(first, last);
  };
  auto after_corner = [&](int k, int first, int last) {
    RelaxVelocityEquation(first, last, u);
    if (transient && F74_1 != 0) AddTransientTerm(first, last);
    if (eq == 1) StoreInverseCentral(first, last);
    RelaxDeadEndVelocities(first, last, u);
    ChunkResidual(nchunks, k) = ComputeChunkResidual(first, last);
  };
  if (corner) {
    // Corner cells compare their Cap with their neighbours', which must all hold the sums.
    ForOwnChunks(chunksize, before_corner);
#pragma omp barrier
    ForOwnChunks(chunksize, [&](int, int first, int last) { RaiseCornerCellCoefficient(first, last); });
#pragma omp barrier
    ForOwnChunks(chunksize, after_corner);
  } else {
    ForOwnChunks(chunksize, [&](int k, int first, int last) {
      before_corner(k, first, last);
      after_corner(k, first, last);
    });
  }
  if (eq == 1 && F327_1 == 1) {
    // A column may run into the next chunk: the means are formed once every chunk holds
    // its CinvAp.
#pragma omp barrier
    ForOwnChunks(chunksize, [&](int, int first, int last) { AverageInverseCentralOfFlatColumns(first, last); });
  }
  AddChunkResidualsInOrder(sum, nchunks);
}

}  // namespace

// ---- steps

void SumNeighbourCoefficients(int first, int last, bool second) {
  const bool lists = MultiNeighbourGrid();
  second = second && Caee && Caww && Cann && Cass && Catt && Cabb;
  for (int c = first; c <= last; ++c) {
    double a = Cap[c] + Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    if (second) a += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
    if (lists) a += InterfaceListSum(c, second);
    Cap[c] = a;
  }
}

namespace {

// The kinds of the cells of first..last for the dead-end terms of the velocity equations:
// kDeadEnd where a grid line ends at the cell along i and along j (open to two horizontal
// sides at most), kLeftOut for the cells of an inflow group, kOutflowCell for those of a group
// that takes water out, kNestedSide for those of a nested-block boundary (see
// AddNetOutflowToCentral), kPlain otherwise. Under a free surface no cell is a dead end: a
// column's continuity there holds its share of the level change, so its fluxes need not balance
// while the levels move, and the dead-end terms would hold the flow of a steady run that has not
// settled; the other kinds stand.
enum CellKind : char { kPlain = 0, kDeadEnd = 1, kLeftOut = 2, kNestedSide = 3, kOutflowCell = 4 };

std::vector<char> CellKinds(int first, int last) {
  std::vector<char> kind;
  if (first > last) return kind;
  if (!Fflux || !Csurfe || !Csurfw || !Csurfn || !Csurfs || !Csurft || !Csurfb) return kind;
  const bool lid = !FreeSurface();
  kind.assign(static_cast<size_t>(last - first + 1), kPlain);
  for (int c = first; c <= last; ++c) {
    if (CgroupMark && CgroupMark[c] > 0) kind[static_cast<size_t>(c - first)] = kLeftOut;
    else if (CgroupMark && CgroupMark[c] < 0) kind[static_cast<size_t>(c - first)] = kOutflowCell;
    else if (lid && !((Ccelle[c] != 0 && Ccellw[c] != 0) || (Ccelln[c] != 0 && Ccells[c] != 0)))
      kind[static_cast<size_t>(c - first)] = kDeadEnd;
  }
  if (NoNestSurf > 0 && NestSurface) {
    const int n = std::min(NoNestSurf, NestCapacity - 1);
    for (int m = 1; m <= n; ++m) {
      const int s = NestSurface[m];
      if (s < 1 || s > NoSurfaces) continue;
      for (const int c : {Fcell1[s], Fcell2[s]})
        if (c >= first && c <= last && kind[static_cast<size_t>(c - first)] != kLeftOut &&
            kind[static_cast<size_t>(c - first)] != kOutflowCell)
          kind[static_cast<size_t>(c - first)] = kNestedSide;
    }
  }
  return kind;
}

}  // namespace

void AddNetOutflowToCentral(int first, int last) {
  // A transient run under a free surface keeps its equations as they were: the time term
  // holds every a_p, and the levels' own checks judge such a run step by step.
  if (FreeSurface() && Transient()) return;
  const std::vector<char> kind = CellKinds(first, last);
  if (kind.empty()) return;
  // On the multi-neighbour columns (F 137) the thin top cells of shallow columns, with a bed
  // face many times larger than their sides, lose water through every face in the early
  // iterations as the dead-end cells do, wherever they stand: there every cell takes the term
  // under the rigid lid (under a free surface the rule of the other cells).
  const bool everyCell = MultiNeighbourGrid() && !FreeSurface();
  for (int c = first; c <= last; ++c) {
    const char k = kind[static_cast<size_t>(c - first)];
    if (k == kLeftOut || (k == kNestedSide && !everyCell)) continue;
    const double out = Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]] + Fflux[Csurft[c]] -
                       Fflux[Csurfb[c]];
    if (!(out > 0.0)) continue;
    // Any other cell takes it once its net outflow exceeds its whole central coefficient: its
    // inflow faces have all but gone (the flow beside it turned while the pressure catches
    // up) and a_p is little more than the diffusion. So does a cell of an outflow group whose
    // faces carry water back into the grid: what it gives out came in through the outlet,
    // where the zero-gradient boundary brings in the cell's own velocity and adds nothing to
    // a_p; counted here, that water enters at rest. Under a free surface every cell of a steady
    // run takes it under this rule alone: behind a dry line, in a column with a west face of no area and the
    // bank to the south, the top cell gave out 900 kg/s more than it took in against an a_p of
    // 26 after the grid was made again from new levels, and the pressure drove it to 28 m/s.
    if (k == kOutflowCell) {
      if (out > Cap[c]) Cap[c] += out;
      continue;
    }
    if (k == kDeadEnd || everyCell || out > Cap[c]) Cap[c] += out;
  }
}

void RelaxDeadEndTurbulence(int first, int last, double a, const double* phi, bool keep_fixed) {
  // Steady runs only: in a transient run the time term damps the cell and the relaxation of
  // its inner iterations is part of the time step's result.
  if (Transient() || !(a > kDeadEndRelaxation) || !phi) return;
  const std::vector<char> kind = CellKinds(first, last);
  if (kind.empty()) return;
  // Cap and Csource hold the equation relaxed by a: a_p / a and S + (1 - a) / a a_p phi.
  // Relaxed by r instead, Cap grows by f = a / r and the source by
  // (1 / r - 1 / a) a_p phi = (f - 1) Cap phi.
  const double f = a / kDeadEndRelaxation;
  for (int c = first; c <= last; ++c) {
    if (kind[static_cast<size_t>(c - first)] != kDeadEnd) continue;
    if (keep_fixed && Cap[c] >= 1e20) continue;
    Csource[c] += (f - 1.0) * Cap[c] * phi[c];
    Cap[c] *= f;
  }
}

void RelaxDeadEndVelocities(int first, int last, const double* u) {
  RelaxDeadEndTurbulence(first, last, VelocityRelaxation, u, false);
}

void KeepSourceCentral(int first, int last) {
  for (int c = first; c <= last; ++c) CinvApRelax[c] = Cap[c];
}

void SimplecCoefficients(int first, int last) {
  for (int c = first; c <= last; ++c) {
    const double sources = CinvApRelax[c], neighbours = Cap[c] - sources;
    double d = sources + (1.0 - VelocityRelaxation) * neighbours;
    // Without relaxation and without a source term SIMPLEC has no finite coefficient: such a
    // cell keeps the plain SIMPLE value relax / a_p.
    if (!(d > 1e-30 * Cap[c])) d = Cap[c];
    CinvApRelax[c] = VelocityRelaxation / d;
  }
}

void RelaxVelocityEquation(int first, int last, const double* u) {
  const double relax = VelocityRelaxation, inv = InvVelocityRelaxation;
  for (int c = first; c <= last; ++c) {
    Cap[c] *= inv;
    Csource[c] += (1.0 - relax) * u[c] * Cap[c];
  }
}

void RelaxScalarEquation(int first, int last, double a, const double* phi, bool keep_fixed) {
  const double inv = 1.0 / a;
  for (int c = first; c <= last; ++c) {
    if (keep_fixed && Cap[c] >= 1e20) continue;
    Cap[c] *= inv;
    Csource[c] += (1.0 - a) * phi[c] * Cap[c];
  }
}

void StoreInverseCentral(int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (!(Cap[c] >= 1e-30 && Cap[c] <= 1e20)) CapErrorExit(c);
    CinvAp[c] = 1.0 / Cap[c];
  }
}

void AverageInverseCentralOfFlatColumns(int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    const int s = Csurfb[c];
    if (s < 1 || s > NoSurfaces || !(Faz[s] > 0.0)) continue;
    if (Ckdist[c] / std::sqrt(Faz[s]) >= 0.01) continue;
    double total = 0.0;
    int count = 0;
    for (int x = c; x >= 1 && x <= NoCells && count <= znumber + 2; x = Ccellt[x]) {
      total += CinvAp[x];
      ++count;
      if (Ccellt[x] == 0) break;
    }
    const double mean = total / count;
    int k = 0;
    for (int x = c; x >= 1 && x <= NoCells && k < count; x = Ccellt[x], ++k) CinvAp[x] = mean;
  }
}

void PressureCentralCoefficients(int first, int last) {
  for (int c = first; c <= last; ++c) {
    // A cell with several neighbours on a side has them in its lists, not in its single
    // coefficient there.
    const double s = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c] + InterfaceListSum(c, false);
    Cap[c] = s < 1e-30 ? 1.0 : std::max(s, 1e-10);
  }
}

// ---- bodies

void FinishPressureCorrectionParallel(FinishRecord* rec) {
  FinishPressure(rec->chunksize, &rec->sum, false, [](int first, int last) {
    if (F181Option > 0) SetTopCellCondition(first, last);
  });
}

void FinishPressureCorrectionLimitedParallel(FinishSumRecord* rec) {
  FinishPressure(CellChunkSize, &rec->sum, true, [](int first, int last) {
    if (F181Option > 0) SetTopCellCondition(first, last);
    int from, to;
    if (SlideBlockPart(first, last, &from, &to)) SetTopCellCondition(from, to);
  });
}

void FinishScalarEquationParallel(FinishScalarRecord* rec) {
  // Epsilon's fixed wall values are not relaxed, as in the default driver's finishing.
  FinishScalar(rec->chunksize, rec->relaxation, Cf, EquationNo == 6, &rec->sum);
}

void FinishKEquationParallel(FinishSumRecord* rec) {
  FinishScalar(CellChunkSize, KinenRelaxation, Ckinen, false, &rec->sum);
}

void FinishEpsEquationParallel(FinishSumRecord* rec) {
  FinishScalar(CellChunkSize, EpsilonRelaxation, Cepsilon, true, &rec->sum);
}

void FinishEpsEquationParallelAfter(FinishSumRecord* rec, void (*before)(int, int)) {
  FinishScalar(CellChunkSize, EpsilonRelaxation, Cepsilon, true, &rec->sum, before);
}

void FinishVelocityEquationParallel(FinishRecord* rec) { FinishVelocity(rec->chunksize, &rec->sum); }

void FinishVelocityEquationParallel2(FinishSumRecord* rec) { FinishVelocity(CellChunkSize, &rec->sum); }
