#include "solver/surface_equation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "solver/stencil.h"
#include "surface/level_equations.h"  // CheckSurfaceCoefficients

namespace {

const char* const kRoutine = "SolveSurfaceEquation";

bool TakesPart(int b) {
  const BlockRecord& r = BlockTable[b];
  return r.gridlevel == 0 && b < 100 && G26Flags[b] == 1;
}

bool BottomCell(int c) { return c >= 1 && c <= NoCells && Ccellb[c] == 0; }

// The lower bound of a column's level (methods 43 and 83): its energy level, where kept.
double EnergyBound(int c, double v) {
  if (!Benergy) return v;
  const int bed = Cbedcell[c];
  if (bed < 1 || bed > NoBedCells) return v;
  return std::max(v, Benergy[bed]);
}

double FivePoint(int c) {
  const double* f = Cf;
  return solver_detail::StencilSum<solver_detail::kPoint4>(solver_detail::SharedCoefs(), c, f, f, f) / Cap[c];
}

// The diagonal neighbour reached through two sides, or through them in the other order.
int Diagonal(int c, const int* first, const int* second) {
  const int a = first[c] > 0 ? second[first[c]] : 0;
  if (a > 0) return a;
  return second[c] > 0 ? first[second[c]] : 0;
}

double NinePoint(int c) {
  const double* f = Cf;
  double s = solver_detail::StencilSum<solver_detail::kPoint4>(solver_detail::SharedCoefs(), c, f, f, f);
  if (Caee && Cass && Cann && Caww)
    s += Caee[c] * f[Diagonal(c, Ccelln, Ccelle)] + Cass[c] * f[Diagonal(c, Ccells, Ccelle)] +
         Cann[c] * f[Diagonal(c, Ccelln, Ccellw)] + Caww[c] * f[Diagonal(c, Ccells, Ccellw)];
  return s / Cap[c];
}

// Updates bottom cell c in place; returns |new - old|.
template <bool kNine, bool kEnergy>
double Update(int c) {
  if (Cap[c] == 0.0) {
    LogOnce("surface-zero-cap", "Warning: central coefficient 0 in the water-level equation of cell %d, the cell keeps its value\n", c);
    return 0.0;
  }
  double v = kNine ? NinePoint(c) : FivePoint(c);
  if constexpr (kEnergy) v = EnergyBound(c, v);
  const double change = std::fabs(v - Cf[c]);
  Cf[c] = v;
  return change;
}

// The cell range of block b bounded by the cell table.
void CellRange(int b, int* first, int* last) {
  *first = std::max(BlockTable[b].firstcell, 1);
  *last = std::min(BlockTable[b].lastcell, NoCells);
}

// The order of the passes of methods 4 and 43. In cell order a pass ran across the channel
// from the first grid line j, each cell taking the values its neighbours on that side got in the
// same pass, so a bed and its mirror image, whose cells are numbered from opposite banks, were
// swept from opposite banks; the cycles stop where the mean change of a backward pass falls
// below F 345, which leaves the common height of the levels, their slowest part, where the
// order led it: with the outlet level held by the reference column, the whole surface of a
// drawn sill bed stood 2.4 to 3.7 mm from its mirror image's (F 36 4). A forward pass now takes
// the grid lines i of each block in turn and on each line the columns j and jstart + jend - j
// together, from both banks towards the middle, each of a pair from the values before either
// moves; the backward pass is the same in reverse. The order is its own mirror image. Bottom
// cells that no grid column of a block names follow in cell order.
struct SweepStep {
  int first, second;  // second 0: a single cell
};

std::vector<SweepStep> MirrorSweepOrder(int nblocks) {
  std::vector<SweepStep> order;
  std::vector<char> placed(static_cast<size_t>(NoCells) + 1, 0);
  for (int b = 1; b <= nblocks; ++b) {
    if (!TakesPart(b)) continue;
    int first, last;
    CellRange(b, &first, &last);
    const BlockRecord& r = BlockTable[b];
    CheckBlockColumns(kRoutine, b);
    auto take = [&](int c) {
      if (c < first || c > last || !BottomCell(c) || placed[static_cast<size_t>(c)]) return 0;
      placed[static_cast<size_t>(c)] = 1;
      return c;
    };
    for (int i = r.istart; i <= r.iend; ++i)
      for (int k = 0; r.jstart + k <= r.jend - k; ++k) {
        const int c1 = take(ColumnBottomCell(kRoutine, i, r.jstart + k));
        const int c2 = r.jstart + k == r.jend - k ? 0 : take(ColumnBottomCell(kRoutine, i, r.jend - k));
        if (c1 && c2) order.push_back({c1, c2});
        else if (c1 || c2) order.push_back({c1 ? c1 : c2, 0});
      }
    for (int c = first; c <= last; ++c)
      if (take(c)) order.push_back({c, 0});
  }
  return order;
}

// One step of a pass: a single cell, or a pair from the values before either moves. Returns
// the number of cells updated and adds their changes to *sum.
template <bool kEnergy>
int UpdateStep(const SweepStep& step, double* sum) {
  if (step.second == 0 || Cap[step.first] == 0.0 || Cap[step.second] == 0.0) {
    *sum += Update<false, kEnergy>(step.first);
    if (step.second) *sum += Update<false, kEnergy>(step.second);
    return step.second ? 2 : 1;
  }
  double v1 = FivePoint(step.first), v2 = FivePoint(step.second);
  if constexpr (kEnergy) {
    v1 = EnergyBound(step.first, v1);
    v2 = EnergyBound(step.second, v2);
  }
  *sum += std::fabs(v1 - Cf[step.first]) + std::fabs(v2 - Cf[step.second]);
  Cf[step.first] = v1;
  Cf[step.second] = v2;
  return 2;
}

// Methods 4 and 43: cycles of a forward and a backward pass in the order above.
template <bool kEnergy>
void NumberOrderCycles(int nblocks) {
  const std::vector<SweepStep> order = MirrorSweepOrder(nblocks);
  for (int cycle = 0; cycle < F239_2; ++cycle) {
    double ignored = 0.0;
    for (const SweepStep& step : order) UpdateStep<kEnergy>(step, &ignored);
    double sum = 0.0;
    int count = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) count += UpdateStep<kEnergy>(*it, &sum);
    if (sum / (count + 1e-15) < F345_1) break;
  }
}

// Calls f(bottom cell) for the grid columns of block b in the given directions (i outer).
template <class F>
void GridColumns(int b, bool iup, bool jup, F&& f) {
  const BlockRecord& r = BlockTable[b];
  CheckBlockColumns(kRoutine, b);
  for (int ii = 0; ii <= r.iend - r.istart; ++ii) {
    const int i = iup ? r.istart + ii : r.iend - ii;
    for (int jj = 0; jj <= r.jend - r.jstart; ++jj) {
      const int j = jup ? r.jstart + jj : r.jend - jj;
      const int c = ColumnBottomCell(kRoutine, i, j);
      if (BottomCell(c)) f(c);
    }
  }
}

// Methods 8 and 83: four passes over the grid columns per cycle, nine-point stencil.
template <bool kEnergy>
void NinePointCycles(int nblocks) {
  for (int cycle = 0; cycle < F239_1; ++cycle)
    for (const auto& [iup, jup] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true},
                                  std::pair{false, false}})
      for (int b = 1; b <= nblocks; ++b)
        if (TakesPart(b)) GridColumns(b, iup, jup, [](int c) { Update<true, kEnergy>(c); });
}

// Method 42: three cycles; per i-line from the last down, j up and then down.
void LineCycles(int nblocks) {
  for (int cycle = 0; cycle < 3; ++cycle)
    for (int b = 1; b <= nblocks; ++b) {
      if (!TakesPart(b)) continue;
      const BlockRecord& r = BlockTable[b];
      CheckBlockColumns(kRoutine, b);
      for (int i = r.iend; i >= r.istart; --i) {
        for (int j = r.jstart; j <= r.jend; ++j) {
          const int c = ColumnBottomCell(kRoutine, i, j);
          if (BottomCell(c)) Update<false, false>(c);
        }
        for (int j = r.jend; j >= r.jstart; --j) {
          const int c = ColumnBottomCell(kRoutine, i, j);
          if (BottomCell(c)) Update<false, false>(c);
        }
      }
    }
}

// F 371: no bottom cell of block 1 below its lowest level.
void LowestLevels() {
  if (F371Option <= 0 || !Bwlevel || NoBlocks < 1) return;
  GridColumns(1, true, true, [](int c) {
    const int bed = Cbedcell[c];
    if (bed >= 1 && bed <= NoBedCells) Cf[c] = std::max(Cf[c], Bwlevel[bed]);
  });
}

// The bottom cells of the columns of i-line i of block 1.
template <class F>
void LineCells(int i, F&& f) {
  const BlockRecord& r = BlockTable[1];
  for (int j = r.jstart; j <= r.jend; ++j) {
    const int c = ColumnBottomCell("SurfaceBlockSolver", i, j);
    if (BottomCell(c)) f(c);
  }
}

}  // namespace

void SolveSurfaceEquation(int method) {
  const int nblocks = CheckedNoBlocks(kRoutine);
  switch (method) {
    case 4:
      if (F369Option == 1) CheckSurfaceCoefficients(8);
      if (MultigridCorrections() && F343Option > 2) {
        if (SurfaceMethodIs(kConveyanceLevels) && F486_1 == 0) SurfaceMultilevelPresolveAveraged();
        else SurfaceMultilevelPresolve();
      }
      if (F369Option == 1) CheckSurfaceCoefficients(9);
      NumberOrderCycles<false>(nblocks);
      break;
    case 43:
      if (MultigridCorrections() && (F239_2 < 10 || F343Option == 3)) SurfaceMultilevelPresolve();
      NumberOrderCycles<true>(nblocks);
      break;
    case 8: NinePointCycles<false>(nblocks); break;
    case 83: NinePointCycles<true>(nblocks); break;
    case 42: LineCycles(nblocks); break;
    default:
      Log("Error in %s: method %d is not one of 4, 8, 42, 43 and 83\n", kRoutine, method);
      EndProcess(1);
  }
  LowestLevels();
}

void SurfaceBlockSolver() {
  if (CheckedNoBlocks("SurfaceBlockSolver") < 1) return;
  const BlockRecord& r = BlockTable[1];
  CheckBlockColumns("SurfaceBlockSolver", 1);
  if (r.iend < r.istart) return;
  if (!TdmaWork1 || !TdmaWork2 || r.iend >= CellCapacity) {
    Log("Error in SurfaceBlockSolver: the work arrays of the line solver were not allocated\n");
    EndProcess(-1);
  }
  double* P = TdmaWork1;
  double* Q = TdmaWork2;
  P[r.istart - 1] = Q[r.istart - 1] = 0.0;
  const double* f = Cf;
  for (int i = r.istart; i <= r.iend; ++i) {
    double A = 0.0, W = 0.0, E = 0.0, R = 0.0;
    LineCells(i, [&](int c) {
      A += Cap[c] - Can[c] - Cas[c];
      W += Caw[c];
      E += Cae[c];
      R += Csource[c] - Cap[c] * f[c] + Can[c] * f[Ccelln[c]] + Cas[c] * f[Ccells[c]] + Cae[c] * f[Ccelle[c]] +
           Caw[c] * f[Ccellw[c]];
    });
    const double d = P[i - 1] * W - A + 1e-30;
    P[i] = -E / d;
    Q[i] = -(W * Q[i - 1] + R) / d;
  }
  double delta = 0.0;
  for (int i = r.iend; i >= r.istart; --i) {
    delta = P[i] * delta + Q[i];
    const double add = delta;
    LineCells(i, [&](int c) { Cf[c] += add; });
  }
}

void SurfaceBlockSolverMultilevel() {
  if (CheckedNoBlocks("SurfaceBlockSolverMultilevel") < 1) return;
  const BlockRecord& r = BlockTable[1];
  CheckBlockColumns("SurfaceBlockSolverMultilevel", 1);
  if (r.iend < r.istart) return;
  // Line sums of all levels one after the other: level 0 at the lines' own indexes.
  const size_t size = static_cast<size_t>(inumber + 2) * 3;
  std::vector<double> W(size, 0.0), E(size, 0.0), D(size, 0.0), S(size, 0.0), X(size, 0.0);
  struct Level {
    int first, last;
  };
  std::vector<Level> levels{{r.istart, r.iend}};
  while (levels.size() <= 10) {
    const Level& fine = levels.back();
    const int n = fine.last - fine.first + 1;
    if (n < 4 && levels.size() > 1) break;
    const int m = n / 2;
    if (m < 1 || static_cast<size_t>(fine.last + m) >= size) break;
    levels.push_back({fine.last + 1, fine.last + m});
    if (m < 4) break;
  }
  // Level 0: the summed equation of each line, its mean level as the start.
  for (int i = r.istart; i <= r.iend; ++i) {
    int count = 0;
    double sum = 0.0;
    LineCells(i, [&](int c) {
      W[i] += Caw[c];
      E[i] += Cae[c];
      D[i] += Cap[c] - Can[c] - Cas[c];
      S[i] += Csource[c];
      sum += Cf[c];
      ++count;
    });
    X[i] = count > 0 ? sum / count : 0.0;  // a line without columns has no level to average
  }
  auto coarse_of = [&](size_t k, int i) {
    const int m = i - levels[k].first;
    return std::min(levels[k + 1].first + m / 2, levels[k + 1].last);
  };
  // Coarsening: pairs of lines merged, their mutual couplings taken off the central sum.
  for (size_t k = 0; k + 1 < levels.size(); ++k) {
    const Level& fine = levels[k];
    for (int i = fine.first; i <= fine.last; ++i) {
      const int m = i - fine.first, c = coarse_of(k, i);
      D[c] += D[i];
      S[c] += S[i];
      if (m % 2 == 0) {
        W[c] = W[i] / 2;
        D[c] -= W[i] / 2 + E[i];
        X[c] = X[i];
      } else {
        E[c] = E[i] / 2;
        D[c] -= E[i] / 2 + W[i];
      }
    }
    if ((fine.last - fine.first + 1) % 2 == 0) E[levels[k + 1].last] = E[fine.last];
  }
  // Gauss-Seidel on one level, neighbours outside it taken as 0.
  auto cycles = [&](const Level& lv) {
    auto update = [&](int i) {
      const double east = i < lv.last ? X[i + 1] : 0.0, west = i > lv.first ? X[i - 1] : 0.0;
      X[i] = (E[i] * east + W[i] * west + S[i]) / (D[i] + 1e-30);
    };
    for (int cycle = 0; cycle < 2; ++cycle) {
      for (int i = lv.first; i <= lv.last; ++i) update(i);
      for (int i = lv.last; i >= lv.first; --i) update(i);
    }
  };
  for (size_t k = levels.size() - 1; k >= 1; --k) {
    const Level& lv = levels[k];
    if (lv.last - lv.first + 1 < 3) continue;
    cycles(lv);
    for (int i = levels[k - 1].first; i <= levels[k - 1].last; ++i) X[i] = X[coarse_of(k - 1, i)];
  }
  cycles(levels[0]);
  for (int i = r.istart; i <= r.iend; ++i) {
    const double x = X[i];
    LineCells(i, [&](int c) { Cf[c] = x; });
  }
}
