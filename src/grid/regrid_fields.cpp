// Moving the fields onto a regenerated grid. The cells of every water column are numbered
// consecutively upward from its bottom cell in the old grid and in the new one, so a column
// is the range bottom .. bottom + count - 1 in both.
#include "grid/regrid_fields.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"

namespace {

constexpr int kVars = 7;  // U, V, W, p, k, epsilon, 1/aP; the first three are velocities

// The fields of the grid before the regeneration, by its cell numbers: the old-time arrays of
// a transient run; in a steady run, which keeps no old time level, copies of the current
// arrays, which still hold the old grid's values until the transfer writes over them. The
// water-quality constituents are always copied from the current arrays: their old time level
// is only kept by some of the transport schemes.
struct OldGrid {
  double* flow[kVars] = {};
  double** conc = nullptr;  // sizes 1..NoSizes, null when the run carries no concentrations
  double** wq = nullptr;    // constituents 0..NoConstituents-1, null without any
  std::vector<std::vector<double>> copies;
  std::vector<double*> concRows, wqRows;
};
OldGrid Old;
const RunStartReset kFreshRun([] {
  Old = OldGrid();
});

// Cells 0 .. count - 1 of a current array kept in a copy.
double* Copy(OldGrid& g, const double* from, size_t count) {
  g.copies.emplace_back(from, from + count);
  return g.copies.back().data();
}

// Sets Old for this transfer; count covers every cell number of the old grid.
void KeepOldGrid(size_t count) {
  Old.copies.clear();
  Old.copies.reserve(kVars + static_cast<size_t>(std::max(NoSizes, 0) + std::max(NoConstituents, 0)) + 1);
  double* const now[kVars] = {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, CinvAp};
  double* const old[kVars] = {Cxvel_old, Cyvel_old, Czvel_old, Cpres_old, Ckinen_old, Cepsilon_old, Cextra_old};
  const bool transient = Cxvel_old != nullptr;
  for (int v = 0; v < kVars; ++v) Old.flow[v] = transient ? old[v] : Copy(Old, now[v], count);
  Old.conc = Cconc_old;
  if (!Old.conc && Cconc && NoSizes > 0) {
    Old.concRows.assign(static_cast<size_t>(NoSizes) + 1, nullptr);
    for (int s = 1; s <= NoSizes; ++s) Old.concRows[s] = Copy(Old, Cconc[s], count);
    Old.conc = Old.concRows.data();
  }
  Old.wq = nullptr;
  if (Cwq && NoConstituents > 0) {
    Old.wqRows.assign(static_cast<size_t>(NoConstituents), nullptr);
    for (int m = 0; m < NoConstituents; ++m) Old.wqRows[m] = Cwq[m] ? Copy(Old, Cwq[m], count) : nullptr;
    Old.wq = Old.wqRows.data();
  }
}

// One past the highest cell number of the old grid's columns, at least NoCells + 1, within
// the cell arrays.
size_t OldCellCount() {
  long top = NoCells;
  for (int b = 1; b <= NoBedCells; ++b)
    if (Bnocells_old[b] > 0) top = std::max<long>(top, static_cast<long>(Bcellt_old[b]) + Bnocells_old[b] - 1);
  return static_cast<size_t>(std::min<long>(top + 1, CellCapacity));
}

struct Fields {
  double* now[kVars];
  double* old[kVars];
};

Fields FlowFields() {
  return {{Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, CinvAp},
          {Old.flow[0], Old.flow[1], Old.flow[2], Old.flow[3], Old.flow[4], Old.flow[5], Old.flow[6]}};
}

bool ConcOld() { return Old.conc != nullptr; }

// The constituents that exist in both the new and the old arrays.
template <class Each>
void ForConstituents(Each each) {
  if (!Old.wq) return;
  for (int m = 0; m < NoConstituents; ++m)
    if (Cwq[m] && Old.wq[m]) each(Cwq[m], Old.wq[m]);
}

// New cell n takes old cell o: velocities times fvel, concentrations times fconc; the
// constituents (temperature among them) as they were.
void Take(const Fields& F, int n, int o, double fvel, double fconc) {
  for (int v = 0; v < kVars; ++v) F.now[v][n] = F.old[v][o] * (v < 3 ? fvel : 1.0);
  if (ConcOld())
    for (int s = 1; s <= NoSizes; ++s) Cconc[s][n] = Old.conc[s][o] * fconc;
  ForConstituents([&](double* now, const double* old) { now[n] = old[o]; });
}

// New cell n takes w x old a + (1 - w) x old b of every variable, concentration and
// constituent.
void Blend(const Fields& F, int n, int a, int b, double w) {
  for (int v = 0; v < kVars; ++v) F.now[v][n] = w * F.old[v][a] + (1.0 - w) * F.old[v][b];
  if (ConcOld())
    for (int s = 1; s <= NoSizes; ++s) Cconc[s][n] = w * Old.conc[s][a] + (1.0 - w) * Old.conc[s][b];
  ForConstituents([&](double* now, const double* old) { now[n] = w * old[a] + (1.0 - w) * old[b]; });
}

// Heights of the cell faces of a column above its bed (count + 1 of them, from 0 to 1), as
// fractions of its depth, from the half heights of its count cells from first.
void RelativeFaces(const double* half, int first, int count, std::vector<double>* out) {
  out->assign(static_cast<size_t>(count) + 1, 0.0);
  double depth = 0.0;
  for (int i = 0; i < count; ++i) depth += 2.0 * half[first + i];
  double below = 0.0;
  for (int i = 0; i < count; ++i) {
    below += 2.0 * half[first + i];
    (*out)[i + 1] = depth > 0.0 ? below / depth : (i + 1.0) / count;
  }
  (*out)[count] = 1.0;
}

// The relative faces of the new and the old column, when the old half heights were kept.
bool ColumnShapes(int k0, int n, int j0, int m, std::vector<double>* now, std::vector<double>* old) {
  if (Ckdist_old == nullptr || F147Option2 != 2) return false;
  RelativeFaces(Ckdist, k0, n, now);
  RelativeFaces(Ckdist_old, j0, m, old);
  return true;
}

// Every new cell of the column takes the mean of the old column over its own share of the
// depth: what the old cells carried over each fraction of the depth, the new ones carry over
// the same fraction, so the column's discharge changes with its depth alone (velocities also
// times f).
void AverageByShare(const Fields& F, int k0, int n, int j0, int m, const std::vector<double>& sNew,
                    const std::vector<double>& sOld, double f) {
  std::vector<double> conc(static_cast<size_t>(std::max(NoSizes, 0)) + 1);
  std::vector<double> wq(static_cast<size_t>(std::max(NoConstituents, 0)));
  for (int k = 0; k < n; ++k) {
    const double lo = sNew[k], hi = sNew[k + 1], width = hi - lo;
    double sum[kVars] = {0, 0, 0, 0, 0, 0, 0};
    std::fill(conc.begin(), conc.end(), 0.0);
    std::fill(wq.begin(), wq.end(), 0.0);
    double total = 0.0;
    for (int t = 0; t < m; ++t) {
      // The share of old cell t in new cell k; a new cell of no height takes the old cell
      // at its level.
      double w = std::min(hi, sOld[t + 1]) - std::max(lo, sOld[t]);
      if (width <= 0.0) w = (lo >= sOld[t] && (lo < sOld[t + 1] || t == m - 1)) ? 1.0 : 0.0;
      if (!(w > 0.0)) continue;
      total += w;
      const int o = j0 + t;
      for (int v = 0; v < kVars; ++v) sum[v] += w * F.old[v][o];
      if (ConcOld())
        for (int s = 1; s <= NoSizes; ++s) conc[s] += w * Old.conc[s][o];
      if (Old.wq)
        for (int q = 0; q < NoConstituents; ++q)
          if (Old.wq[q]) wq[q] += w * Old.wq[q][o];
    }
    if (!(total > 0.0)) {
      Take(F, k0 + k, j0 + std::min(k * m / std::max(n, 1), m - 1), f, 1.0);
      continue;
    }
    const int c = k0 + k;
    for (int v = 0; v < kVars; ++v) F.now[v][c] = sum[v] / total * (v < 3 ? f : 1.0);
    if (ConcOld())
      for (int s = 1; s <= NoSizes; ++s) Cconc[s][c] = conc[s] / total;
    if (Old.wq)
      for (int q = 0; q < NoConstituents; ++q)
        if (Cwq[q] && Old.wq[q]) Cwq[q][c] = wq[q] / total;
  }
}

// The suspended mass of every size in the column is what it was (sum of concentration times
// half height).
void KeepSuspendedMass(int k0, int n, int j0, int m) {
  if (!ConcOld() || Ckdist_old == nullptr) return;
  for (int s = 1; s <= NoSizes; ++s) {
    double before = 0.0, after = 0.0;
    for (int i = 0; i < m; ++i) before += Old.conc[s][j0 + i] * Ckdist_old[j0 + i];
    for (int i = 0; i < n; ++i) after += Cconc[s][k0 + i] * Ckdist[k0 + i];
    const double factor = before / (after + 1e-30);
    for (int i = 0; i < n; ++i) Cconc[s][k0 + i] *= factor;
  }
}

// One column with n new cells from k0 and m old cells from j0 (n, m above 0).
void MapColumn(const Fields& F, int k0, int n, int j0, int m, double r, double f) {
  // Where the old half heights are known, a column whose cells were laid out anew (a layer
  // added or dropped, or cells joined or split differently because a neighbour gained or lost
  // one) takes the old column's values by share of depth: it keeps its velocity profile and,
  // depth for depth, its discharge. Cell positions alone would move a slow bed layer into a
  // thick cell, or a fast surface layer into several.
  std::vector<double> sNew, sOld;
  const bool shapes = ColumnShapes(k0, n, j0, m, &sNew, &sOld);
  bool sameShape = n == m;
  if (sameShape && shapes)
    for (int i = 0; i <= n; ++i) sameShape = sameShape && std::fabs(sNew[i] - sOld[i]) < 1e-9;
  if (sameShape) {
    for (int i = 0; i < n; ++i) Take(F, k0 + i, j0 + i, f, r);
    return;
  }
  if (shapes && m > 1) {
    AverageByShare(F, k0, n, j0, m, sNew, sOld, f);
    KeepSuspendedMass(k0, n, j0, m);
    return;
  }
  if (m == 1) {
    for (int i = 0; i < n; ++i) Take(F, k0 + i, j0, f, r);
    return;
  }
  if (n == 1) {
    for (int v = 0; v < kVars; ++v) {
      double sum = 0.0;
      for (int i = 0; i < m; ++i) sum += F.old[v][j0 + i];
      F.now[v][k0] = sum / m * f;
    }
    if (ConcOld())
      for (int s = 1; s <= NoSizes; ++s) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i) sum += Old.conc[s][j0 + i];
        // Scaled by the depth ratio only, as in the other rules: a velocity factor here
        // would lose suspended mass in a column that got deeper.
        Cconc[s][k0] = sum / m * r;
      }
    ForConstituents([&](double* now, const double* old) {
      double sum = 0.0;
      for (int i = 0; i < m; ++i) sum += old[j0 + i];
      now[k0] = sum / m;
    });
    return;
  }
  Take(F, k0, j0, 1.0, 1.0);
  Take(F, k0 + n - 1, j0 + m - 1, 1.0, 1.0);
  const int mapping = F147Option2;
  for (int c = 1; c <= n - 2; ++c) {
    const int k = k0 + c;
    if (mapping == 0 && Czcenter_old != nullptr) {
      // By levels: the first old centre above the new centre; none above: the old top cell.
      int a = m - 1;
      double w = 0.0;
      for (int t = 1; t <= m - 1; ++t)
        if (Czcenter_old[j0 + t] > Czcenter[k]) {
          a = t;
          const double dz = Czcenter_old[j0 + t] - Czcenter_old[j0 + t - 1];
          w = dz != 0.0 ? std::clamp((Czcenter_old[j0 + t] - Czcenter[k]) / dz, 0.0, 1.0) : 0.0;
          break;
        }
      Blend(F, k, j0 + a - 1, j0 + a, w);
    } else if (mapping == 1) {
      const double K = std::clamp(static_cast<double>(c + 1) * m / n, 1.0, static_cast<double>(m - 1));
      const int a = static_cast<int>(K);
      const double w = 1.0 - (K - a);
      Blend(F, k, j0 + a - 1, j0 + a, w);
    } else {
      const double L = (c + 0.5) * m / n + 0.5;
      const int a = std::clamp(static_cast<int>(L), 1, m - 1);
      const double w = std::clamp(L - a, 0.0, 1.0);
      Blend(F, k, j0 + a, j0 + a - 1, w);
    }
  }
  if (mapping == 2) KeepSuspendedMass(k0, n, j0, m);
}

bool NewlyWet(int b) { return Bnocells_old[b] == 0 && Bnocells[b] >= 1 && Bcellb[b] >= 1; }

// Copies the bottom cell's flow values into every cell above it and clears the column's
// concentrations.
void FinishColumn(int b) {
  const int k0 = Bcellb[b], n = Bnocells[b];
  const Fields F = FlowFields();
  for (int i = 1; i < n; ++i)
    for (int v = 0; v < kVars; ++v) F.now[v][k0 + i] = F.now[v][k0];
  for (int i = 0; i < n; ++i)
    for (int s = 0; s <= NoSizes; ++s) Cconc[s][k0 + i] = 0.0;
}

// Sums of the contributors of one newly wet column.
struct Contributions {
  double sum[kVars] = {0, 0, 0, 0, 0, 0, 0};
  int count = 0;
  void Add(const Fields& F, int cell, bool old) {
    for (int v = 0; v < kVars; ++v) sum[v] += (old ? F.old[v] : F.now[v])[cell];
    ++count;
  }
  // Sets the bottom cell from the sums; false when nobody contributed.
  bool Apply(const Fields& F, int k0) const {
    if (count == 0) return false;
    const double factor[kVars] = {F147_4, F147_4, F147_4, 1.0 / count, F147_5 / count, F147_6 / count, 1.0 / count};
    for (int v = 0; v < kVars; ++v) F.now[v][k0] = sum[v] * factor[v];
    return true;
  }
};

void ClearNewColumns(bool all) {
  const Fields F = FlowFields();
  for (int b = 1; b <= NoBedCells; ++b) {
    if (!NewlyWet(b)) continue;
    for (int i = 0; i < Bnocells[b]; ++i) {
      const int c = Bcellb[b] + i;
      if (all)
        for (int v = 0; v < kVars; ++v) F.now[v][c] = 0.0;
      else
        Cpres[c] = 0.0;
    }
  }
}

// Neighbour cell of k0 on side 0 E, 1 W, 2 N, 3 S.
int NeighbourCell(int k0, int side) {
  switch (side) {
    case 0: return Ccelle[k0];
    case 1: return Ccellw[k0];
    case 2: return Ccelln[k0];
    default: return Ccells[k0];
  }
}
constexpr int kDi[4] = {1, -1, 0, 0};
constexpr int kDj[4] = {0, 0, 1, -1};

int BedCellAt(int i, int j) {
  if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) return 0;
  return BedCellOf[i][j];
}

// j-direction pressure copy inside block 1 (third value of F 147 at 3 or 4).
void CopyPressureAlongJ() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int b = BedCellAt(i, j);
      if (b == 0 || !NewlyWet(b)) continue;
      const int step = j > r.jend / 2 + 1 ? -1 : 1;
      for (int jj = j + step; jj >= r.jstart && jj <= r.jend; jj += step) {
        const int nb = BedCellAt(i, jj);
        if (nb == 0 || Bnocells_old[nb] == 0 || Bcellb[nb] < 1) continue;
        Cpres[Bcellb[b]] = Cpres[Bcellb[nb]];
        break;
      }
    }
}

void Passes(bool (*fill)(int b, int pass), bool backward, bool stopEarly) {
  for (int pass = 1; pass <= F147_1; ++pass) {
    bool filled = false;
    for (int b = 1; b <= NoBedCells; ++b)
      if (NewlyWet(b) && fill(b, pass)) filled = true;
    if (backward)
      for (int b = NoBedCells; b >= 1; --b)
        if (NewlyWet(b) && fill(b, pass)) filled = true;
    if (stopEarly && !filled) break;
  }
}

bool FillFromOldColumns(int b, int pass) {
  const Fields F = FlowFields();
  const int k0 = Bcellb[b];
  Contributions sum;
  for (int side = 0; side < 4; ++side) {
    const int nb = BedCellAt(Bkooi[b] + kDi[side], Bkooj[b] + kDj[side]);
    const bool hasNeighbour = NeighbourCell(k0, side) > 0;
    if (nb == 0 || !hasNeighbour) continue;
    if (Bnocells_old[nb] > 0 && Bnocells[nb] > 0 && Bcellt_old[nb] >= 1) {
      sum.Add(F, Bcellt_old[nb], true);
    } else if (F147_3 == 1 && pass >= 2 && Bcellb[nb] >= 1 && std::fabs(Cpres[Bcellb[nb]]) > 1e-8) {
      sum.Add(F, Bcellb[nb], false);
    }
  }
  if (!sum.Apply(F, k0)) return false;
  FinishColumn(b);
  return true;
}

// Fills the column of bed cell b from the cells cellOf(k0, side) of its four sides (0 or a
// number outside the grid for none) that hold a pressure.
template <class CellOf>
bool FillFromSides(int b, CellOf cellOf) {
  const Fields F = FlowFields();
  const int k0 = Bcellb[b];
  Contributions sum;
  for (int side = 0; side < 4; ++side) {
    const int c = cellOf(k0, side);
    if (c > 0 && c <= NoCells && std::fabs(Cpres[c]) > 1e-8) sum.Add(F, c, false);
  }
  if (!sum.Apply(F, k0)) return false;
  FinishColumn(b);
  return true;
}

bool FillFromNeighbourCells(int b, int) { return FillFromSides(b, NeighbourCell); }

bool FillFromNeighbourColumns(int b, int) {
  return FillFromSides(b, [b](int, int side) {
    const int i = Bkooi[b] + kDi[side], j = Bkooj[b] + kDj[side];
    if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) return 0;
    return static_cast<int>(zval[i][j][0]);
  });
}

// Hydrostatic pressure down the column from top cell c: 9810 x (full heights of the cells
// above plus the cell's own half height).
void HydrostaticFromTop(int c) {
  double above = 0.0;
  for (int steps = 0; c > 0 && c <= NoCells && steps <= znumber + 2; ++steps) {
    Cpres[c] = 9810.0 * (above + Ckdist[c]);
    above += 2.0 * Ckdist[c];
    c = Ccellb[c];
  }
}

void SlideRules() {
  const int last = NoBlocks;
  if (Iter > 0 && Bslidelevel != nullptr && Cslidecount != nullptr && Cslideratio != nullptr)
    for (int blk = 1; blk <= NoBlocks; ++blk) {
      const BlockRecord& r = BlockTable[blk];
      if (r.special <= 0) continue;
      for (int b = std::max(r.firstbed, 1); b <= std::min(r.lastbed, NoBedCells); ++b)
        for (int i = 0; i < Bnocells[b]; ++i) {
          const int c = Bcellb[b] + i;
          const bool moving = Czcenter[c] > Bslidelevel[b];
          Cslidecount[c] = moving ? NoInnerIter / 2 : -2;
          Cslideratio[c] = moving ? 1.2 : 0.0;
        }
    }
  if (last >= 2 && BlockTable[last].special > 0) {
    const int lastFirst = BlockTable[last].firstcell;
    for (int c = std::max(BlockTable[2].firstcell, 1); c <= std::min(BlockTable[last].lastcell, NoCells); ++c)
      if (Ccellt[c] < lastFirst) HydrostaticFromTop(c);
  }
  if (SlideOption != 1 && F339Option > 0 && NoBlocks >= 2 && Bregridmark != nullptr) {
    const BlockRecord& r = BlockTable[2];
    for (int b = std::max(r.firstbed, 1); b <= std::min(r.lastbed, NoBedCells); ++b) {
      const int k0 = Bcellb[b], n = Bnocells[b], m = Bnocells_old[b];
      if (k0 < 1 || n < 2) continue;
      const int s = Bregridmark[b];
      if (n == m) {
        for (int i = 1; i < n; ++i) {
          Cxvel[k0 + i] = Old.flow[0][s + i - 1];
          Cyvel[k0 + i] = Old.flow[1][s + i - 1];
          Czvel[k0 + i] = Old.flow[2][s + i - 1];
          Cpres[k0 + i] = Old.flow[3][s + i - 1];
        }
      } else if (s <= 1) {
        const double top = Czcenter[k0 + n - 1] + Ckdist[k0 + n - 1];
        for (int i = n - 1; i >= 0; --i) {
          const int c = k0 + i;
          Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
          Cpres[c] = 9810.0 * (top - Czcenter[c]);
        }
      } else {
        double mean[3] = {0, 0, 0};
        const int count = m - 1;
        for (int o = s; o <= s + m - 2; ++o) {
          mean[0] += Old.flow[0][o];
          mean[1] += Old.flow[1][o];
          mean[2] += Old.flow[2][o];
        }
        for (double& v : mean) {
          v /= count;
          if (std::isnan(v)) LogAndExit(-8, "Error in extrapolation, AAA\n\n");
        }
        for (int i = n - 1; i >= 1; --i) {
          Cxvel[k0 + i] = mean[0];
          Cyvel[k0 + i] = mean[1];
          Czvel[k0 + i] = mean[2];
        }
        Cxvel[k0] = Cyvel[k0] = Czvel[k0] = 0.0;
      }
    }
  }
}

// A column that has just become wet takes the mean constituents (temperature, water quality)
// of the bottom cells of its wet side neighbours, passes repeated so that a wetted strip
// fills from its edges; a column without any keeps what its cells hold.
void FillNewColumnConstituents() {
  if (!Old.wq) return;
  std::vector<char> filled(static_cast<size_t>(NoBedCells) + 1, 0);
  for (int pass = 1; pass <= std::max(F147_1, 1); ++pass) {
    bool any = false;
    for (int b = 1; b <= NoBedCells; ++b) {
      if (!NewlyWet(b) || filled[b]) continue;
      int count = 0;
      std::vector<double> sum(static_cast<size_t>(NoConstituents), 0.0);
      for (int side = 0; side < 4; ++side) {
        const int nb = BedCellAt(Bkooi[b] + kDi[side], Bkooj[b] + kDj[side]);
        if (nb == 0 || Bcellb[nb] < 1 || Bcellb[nb] > NoCells || (NewlyWet(nb) && !filled[nb])) continue;
        for (int m = 0; m < NoConstituents; ++m)
          if (Cwq[m]) sum[m] += Cwq[m][Bcellb[nb]];
        ++count;
      }
      if (count == 0) continue;
      for (int m = 0; m < NoConstituents; ++m)
        if (Cwq[m])
          for (int i = 0; i < Bnocells[b]; ++i) Cwq[m][Bcellb[b] + i] = sum[m] / count;
      filled[b] = 1;
      any = true;
    }
    if (!any) break;
  }
}

// The fields of a column that fell dry go into the per-size bed value (F 417).
void DriedColumns() {
  if (Bsizevalue == nullptr || Old.conc == nullptr) return;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int old = Bcellt_old[b];
    if (old < 1 || Bcellb[b] != 0) continue;
    // Half height of the old bottom cell, from the geometry saved before the regeneration.
    const double half = Ckdist_old != nullptr ? Ckdist_old[old]
                                              : Bdepth_old[b] / (2.0 * std::max(Bnocells_old[b], 1));
    for (int s = 1; s <= NoSizes; ++s) Bsizevalue[s][b] += Old.conc[s][old] * 2.0 * half * SedimentDensity * 1000.0;
  }
}

// Old cell ranges must lie in the arrays; a column that does not is left alone.
bool ColumnFits(int k0, int n, int j0, int m) {
  if (k0 < 1 || k0 + n - 1 > NoCells) return false;
  if (m > 0 && (j0 < 1 || j0 + m - 1 >= MaxCeller)) return false;
  return true;
}

}  // namespace

void ExtrapolateFromOldColumns() {
  ClearNewColumns(false);
  Passes(FillFromOldColumns, false, false);
}

void ExtrapolateFromNeighbourCells() {
  ClearNewColumns(true);
  if (F147_3 == 4 && Iter > 0) CopyPressureAlongJ();
  Passes(FillFromNeighbourCells, true, true);
  if (F147_3 == 3 && Iter > 0) CopyPressureAlongJ();
}

void ExtrapolateFromNeighbourColumns() {
  ClearNewColumns(true);
  Passes(FillFromNeighbourColumns, true, true);
}

void CheckExtrapolatedPressure() {
  const bool debug = DebugLetter == 'D';
  const int block2First = NoBlocks >= 2 ? BlockTable[2].firstbed : NoBedCells + 1;
  const char* const names[4] = {"east", "west", "north", "south"};
  const char letters[4] = {'e', 'w', 'n', 's'};
  const int order[4] = {2, 3, 0, 1};  // report lines: north, south, east, west
  auto columnLines = [&](int b, bool withNew) {
    for (int k : order) {
      const int nb = BedCellAt(Bkooi[b] + kDi[k], Bkooj[b] + kDj[k]);
      const int old = nb > 0 ? Bcellt_old[nb] : 0, now = nb > 0 ? Bcellb[nb] : 0;
      if (withNew)
        Log("Bcellt_old, Pres_old, Pres, %c = %d, %lf %lf\n", letters[k], old, Old.flow[3][old], Cpres[now]);
      else
        Log("Bcellt_old, Pres_old, %c = %d, %lf\n", letters[k], old, Old.flow[3][old]);
    }
  };
  for (int b = 1; b <= NoBedCells; ++b) {
    const int c = Bcellb[b];
    if (c < 1 || c > NoCells) continue;
    const bool exempt = SlideOption >= 1 && G7Count == 0 && b < block2First;
    if (Bcellt_old[b] == 0 && std::fabs(Cpres[c]) < 1e-8 && debug && !exempt) {
      Log("Error in extrapolation, non-interpolated pressure\n");
      Log("The problem could be due to the choise on the F 147 data set in the control file.\n");
      Log("BCell = %d, pointbed = %d, Cellno = %d, Bponds = %d\n", b, Bcellb[b], c, Bponds ? Bponds[b] : 0);
      Log("Pres = %lf, Pres_old = %lf\n", Cpres[c], Old.flow[3][c]);
      Log("Iter %d, Grid no. [%d,%d]\n", Iter.load(), Bkooi[b], Bkooj[b]);
      Log("Bcellt_old(%d) = %d, Bnocells_old = %d, Bnocells = %d\n", b, Bcellt_old[b], Bnocells_old[b], Bnocells[b]);
      columnLines(b, true);
    }
    if (Bnocells_old[b] != 0) continue;
    for (int k : {3, 2, 0, 1}) {  // S, N, E, W
      const int nb = NeighbourCell(c, k);
      if (nb < 1 || nb > NoCells) continue;
      const double half = k >= 2 ? Cjdist[nb] + Cjdist[c] : Cidist[nb] + Cidist[c];
      if (half <= 0.0) continue;
      const double grad = std::fabs(Cpres[nb] - Cpres[c]) * 1e-4 / half;
      if (!(grad > F490_2) || !debug) continue;
      Log("Warning in extrapolation, too high pressure gradients-%s\n", names[k]);
      Log("BCell = %d, pointbed = %d, Cellno = %d, grad = %lf\n", b, Bcellb[b], c, grad);
      Log("Pres = %lf, Pres_old = %lf, Pres_%c = %lf\n", Cpres[c], Old.flow[3][c], letters[k], Cpres[nb]);
      Log("Iter %d, Grid no. [%d,%d]\n", Iter.load(), Bkooi[b], Bkooj[b]);
      Log("Bcellt_old(%d) = %d, Bnocells_old = %d, Bnocells = %d\n", b, Bcellt_old[b], Bnocells_old[b], Bnocells[b]);
      columnLines(b, false);
    }
  }
}

void RegridFields() {
  if (RegridFieldsFlag != 1) return;
  const bool arrays = Bnocells != nullptr && Bnocells_old != nullptr && Bcellt_old != nullptr && Bdepth_old != nullptr;
  if (arrays) {
    KeepOldGrid(OldCellCount());
    for (int s = 1; s <= NoSizes; ++s)
      for (int c = 1; c <= NoCells; ++c) Cconc[s][c] = 0.0;
    if (Cslidecount != nullptr && Cslideratio != nullptr)
      for (int c = 1; c <= NoCells; ++c) {
        Cslidecount[c] = 0;
        Cslideratio[c] = 0.0;
      }
    const Fields F = FlowFields();
    for (int b = 1; b <= NoBedCells; ++b) {
      const int k0 = Bcellb[b], j0 = Bcellt_old[b], n = Bnocells[b], m = Bnocells_old[b];
      if (n == 0 || m == 0) continue;
      if (!ColumnFits(k0, n, j0, m)) {
        LogOnce("regrid column range", "Field transfer: column %d lies outside the cell arrays, left as it is\n", b);
        continue;
      }
      const double r = std::max(Bdepth_old[b], 0.001) / (1e-20 + Bdepth[b]);
      const double f = (F518_1 == 1 && r < 1.0) ? r : 1.0;
      MapColumn(F, k0, n, j0, m, r, f);
    }
    if (F147_3 >= 2 && F147_3 <= 4)
      ExtrapolateFromNeighbourCells();
    else if (F147_3 == 5)
      ExtrapolateFromNeighbourColumns();
    else
      ExtrapolateFromOldColumns();
    FillNewColumnConstituents();
    if (Iter > 2 && F490_1 == 1) CheckExtrapolatedPressure();
    if (SlideOption > 0) SlideRules();
  }

  if (F417Option > 0) DriedColumns();

  for (int c = 1; c <= NoCells; ++c) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Cconc[s][c];
    Cconc[0][c] = sum;
  }
  if (Cconc_old != nullptr)
    for (int s = 0; s <= NoSizes; ++s)
      for (int c = 1; c <= NoCells; ++c) Cconc_old[s][c] = Cconc[s][c];
  if (Cxvel_old != nullptr) {
    const Fields F = FlowFields();
    for (int v = 0; v < kVars - 1; ++v)
      if (F.old[v] != nullptr)
        for (int c = 1; c <= NoCells; ++c) F.old[v][c] = F.now[v][c];
  }
  // The velocities two time steps back (F 208) are numbered by the old cells. Where the cells
  // changed, the second-order time term starts afresh from the carried velocities.
  if (arrays && Cxvel_older != nullptr && Cyvel_older != nullptr && Czvel_older != nullptr) {
    bool changed = false;
    for (int b = 1; b <= NoBedCells && !changed; ++b)
      changed = Bcellb[b] != Bcellt_old[b] || Bnocells[b] != Bnocells_old[b];
    if (changed)
      for (int c = 1; c <= NoCells; ++c) {
        Cxvel_older[c] = Cxvel[c];
        Cyvel_older[c] = Cyvel[c];
        Czvel_older[c] = Czvel[c];
      }
  }
  if (Cwq_old != nullptr && Cwq != nullptr)
    for (int m = 0; m < NoConstituents; ++m)
      if (Cwq_old[m] && Cwq[m])
        for (int c = 1; c <= NoCells; ++c) Cwq_old[m][c] = Cwq[m][c];

  if (F339Option > 0 && NoBedCells > 0 && NoBlocks >= 2 && BlockTable[2].lastbed > 1 && Bregridmark != nullptr) {
    for (int b = std::max(BlockTable[1].firstbed, 1); b <= std::min(BlockTable[1].lastbed, NoBedCells); ++b)
      Bregridmark[b] = 0;
    for (int b = std::max(BlockTable[2].firstbed, 1); b <= std::min(BlockTable[2].lastbed, NoBedCells); ++b)
      Bregridmark[b] = Ccellt[Bcellt_old[b]];
  }

  if (DebugLetter == 'D')
    for (int s = 0; s <= NoSizes; ++s)
      for (int c = 1; c <= NoCells; ++c)
        if (Cconc[s][c] < 0.0 || Cconc[s][c] > 1.0)
          Log("Error in extrapolation of concentrations, Cconc[%d][%d] = %lf\n", s, c, Cconc[s][c]);

  Old = OldGrid{};
  if (PauseFlag == 40 && !OnWindowThread()) SetStatusText("PauseFlag = 40");
  PauseCheckpoint(40);
}
