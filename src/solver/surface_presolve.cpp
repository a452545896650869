// The multilevel pre-solvers of the water-level equation on the multigrid level blocks.
#include <algorithm>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/solver_options.h"
#include "solver/multigrid_correction.h"
#include "solver/parallel_variants.h"
#include "solver/surface_equation.h"

namespace {

constexpr double kFixed = 1e15;

struct Presolve {
  MultigridLevelBlocks lv;
  int last_block = 0;  // the coarsest level block taking part (column + L - 2)
};

int LevelCells(int b) { return BlockTable[b].lastcell - BlockTable[b].firstcell + 1; }

// Common start: the levels that take part. L = min(F 168, levels), reduced by one for each
// of the (at most two) coarsest levels of fewer than 10 cells; nothing for L of 1 or less.
bool Start(Presolve& p) {
  p.lv = FindMultigridLevelBlocks();
  if (p.lv.column == 0) return false;
  Caw[0] = Cae[0] = Can[0] = Cas[0] = 0.0;
  int L = std::min(MultigridLevelLimit(), NoMultigridLevels);
  L = std::min(L, p.lv.count + 2);
  for (int k = 0; k < 2 && L >= 2; ++k)
    if (LevelCells(p.lv.column + L - 2) < 10) --L;
  if (L <= 1) return false;
  p.last_block = p.lv.column + L - 2;
  // The levels are solved with the four horizontal neighbours only.
  if (Caee && Caww && Cann && Cass)
    for (int C = BlockTable[p.lv.column].firstcell; C <= BlockTable[p.last_block].lastcell; ++C)
      Caee[C] = Caww[C] = Cann[C] = Cass[C] = 0.0;
  return true;
}

int Child(int C, int k) {
  const int c = ChildLists[C][k];
  return c >= 1 && c < CellCapacity ? c : 0;
}

// Couplings of cell 0 are 0, so a missing child adds nothing.
double At(const double* a, int c) { return c > 0 ? a[c] : 0.0; }

double InternalCouplings(int c1, int c2, int c3, int c4) {
  return At(Caw, c4) + At(Caw, c3) + At(Can, c1) + At(Can, c4) + At(Cae, c1) + At(Cae, c2) + At(Cas, c2) +
         At(Cas, c3);
}

// Solution from the coarsest level down to the column level, then onto the bottom cells.
void Solve(const Presolve& p) {
  if (MergedMultigridLevels())
    for (int b = p.last_block; b >= p.lv.column + 1; --b) {
      const BlockRecord& r = BlockTable[b];
      if (r.gridlevel <= 2 || r.lastcell < r.firstcell) continue;
      SolveHorizontalSweeps(r.firstcell, r.lastcell, 6);
      for (int C = r.firstcell; C <= r.lastcell; ++C)
        for (int k = 1; k <= 4; ++k)
          if (const int ch = Child(C, k)) Cf[ch] = Cf[C];
    }
  SolveColumnLevel(p.lv.column, 1);
  const BlockRecord& col = BlockTable[p.lv.column];
  for (int C = col.firstcell; C <= col.lastcell; ++C)
    if (const int b = Child(C, 1); b >= 1 && b <= NoCells) Cf[b] = Cf[C];
}

// The column level: each column cell takes the equation of its bottom cell.
void ColumnLevel(const Presolve& p, bool averaged) {
  const BlockRecord& col = BlockTable[p.lv.column];
  for (int C = col.firstcell; C <= col.lastcell; ++C) {
    const int b = Child(C, 1);
    if (b < 1 || b > NoCells) continue;
    Csource[C] = Csource[b];
    Cae[C] = Cae[b];
    Caw[C] = Caw[b];
    Can[C] = Can[b];
    Cas[C] = Cas[b];
    Cap[C] = Cap[b];
    Cf[C] = averaged ? Cf[b] : 0.0;
    if (averaged && Cap[C] > kFixed) {
      // A fixed level takes no part in the coarse sums.
      Csource[C] = 0.0;
      Cap[C] = Caw[C] + Cae[C] + Can[C] + Cas[C];
    }
  }
}

}  // namespace

void SurfaceMultilevelPresolve() {
  Presolve p;
  if (!Start(p)) return;
  ColumnLevel(p, false);
  for (int b = p.lv.column + 1; b <= p.last_block; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.lastcell <= 0) continue;
    for (int C = r.firstcell; C <= r.lastcell; ++C) {
      const int c1 = Child(C, 1), c2 = Child(C, 2), c3 = Child(C, 3), c4 = Child(C, 4);
      Csource[C] = At(Csource, c1) + At(Csource, c2) + At(Csource, c3) + At(Csource, c4);
      Cap[C] = At(Cap, c1) + At(Cap, c2) + At(Cap, c3) + At(Cap, c4);
      Cf[C] = 0.0;
      Caw[C] = At(Caw, c1) + At(Caw, c2);
      Cas[C] = At(Cas, c1) + At(Cas, c4);
      Can[C] = At(Can, c2) + At(Can, c3);
      Cae[C] = At(Cae, c3) + At(Cae, c4);
      Cap[C] -= InternalCouplings(c1, c2, c3, c4);
      if (Cap[C] <= 1e-15) Cap[C] = 1e-15;
    }
  }
  Solve(p);
}

void SurfaceMultilevelPresolveAveraged() {
  Presolve p;
  if (!Start(p)) return;
  ColumnLevel(p, true);
  for (int b = p.lv.column + 1; b <= p.last_block; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.lastcell <= 0) continue;
    for (int C = r.firstcell; C <= r.lastcell; ++C) {
      const int ch[4] = {Child(C, 1), Child(C, 2), Child(C, 3), Child(C, 4)};
      const int c1 = ch[0], c2 = ch[1], c3 = ch[2], c4 = ch[3];
      Csource[C] = Cap[C] = 0.0;
      double sum = 0.0;
      int n = 0;
      for (const int c : ch) {
        if (c <= 0) continue;
        if (Cap[c] < kFixed) {
          Csource[C] += Csource[c];
          Cap[C] += Cap[c];
        }
        if (Cap[c] > 1e-14) {
          sum += Cf[c];
          ++n;
        }
      }
      Cf[C] = n > 0 ? sum / n : 0.0;
      Caw[C] = (At(Caw, c1) + At(Caw, c2)) / 2;
      Cas[C] = (At(Cas, c1) + At(Cas, c4)) / 2;
      Can[C] = (At(Can, c2) + At(Can, c3)) / 2;
      Cae[C] = (At(Cae, c3) + At(Cae, c4)) / 2;
      Cap[C] -= InternalCouplings(c1, c2, c3, c4) +
                (At(Caw, c1) + At(Cas, c1) + At(Can, c2) + At(Cae, c3) + At(Caw, c2) + At(Cas, c4) + At(Can, c3) +
                 At(Cae, c4)) / 2;
      if (Cap[C] <= 1e-15) Cap[C] = 1e-15;
      if (b > p.lv.column + F468_1) {
        Cap[C] -= Can[C];
        Can[C] = 0.0;
        Cap[C] -= Cas[C];
        Cas[C] = 0.0;
      }
    }
  }
  if (F343Option == 3 && InStructuredTables(iPres, jPres)) {
    // The anchor: every level tied to the level of the reference column.
    const int r = ColumnBottomCell("SurfaceMultilevelPresolveAveraged", iPres, jPres);
    if (r >= 1 && Cap[r] != 0.0) {
      Cf[r] = Csource[r] / Cap[r];
      int a = r;
      for (int b = p.lv.column; b <= p.last_block; ++b) {
        const BlockRecord& blk = BlockTable[b];
        if (blk.active != 0 || blk.lastcell <= 0) continue;
        a = ChildLists[a][0];
        if (a < 1 || a >= CellCapacity) break;
        if (Caw[a] > 0.0 && Cae[a] < 1e-15) {
          Cae[a] = Caw[a];
          Cap[a] += Caw[a];
          Ccelle[a] = r;
        }
      }
    }
  }
  Solve(p);
}
