#include "solver/multigrid_correction.h"

#include <algorithm>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "solver/column_tdma.h"
#include "solver/parallel_variants.h"
#include "solver/residual.h"
#include "solver/stencil.h"

namespace {

constexpr double kFixed = 1e15;

bool LevelMark(int b, int level) {
  if (b < 1 || b >= kBlockTableSize) return false;
  const BlockRecord& r = BlockTable[b];
  return r.appendkind == 2 && r.gridlevel == level && r.firstcell >= 1 && r.lastcell < CellCapacity;
}

// A child or column cell number that can be used as an index.
bool ValidCell(int c) { return c >= 1 && c < CellCapacity; }

// The column of a column-level cell: its first and last cell (consecutive numbers), or false
// when the record does not describe one.
bool ColumnRange(int C, int* bottom, int* top) {
  *bottom = ChildLists[C][1];
  *top = ChildLists[C][2];
  return *bottom >= 1 && *top >= *bottom && *top <= NoCells && *top - *bottom <= znumber + 2;
}

// Level cells are solved with the four horizontal neighbours: the second-neighbour
// coefficients of a second-order equation take no part there.
void ClearSecondNeighbours(int first, int last) {
  if (!solver_detail::SecondNeighbourArrays()) return;
  for (int C = first; C <= last; ++C) Caee[C] = Caww[C] = Cann[C] = Cass[C] = 0.0;
}

// The coarse neighbour coefficients of a 2 x 2 cell from its children (0 = missing) and their
// sum A (100 when it nearly vanishes).
double CoarseCouplings(int C, const int ch[5]) {
  auto a = [](const double* v, int c) { return c > 0 ? v[c] : 0.0; };
  Caw[C] = a(Caw, ch[1]) + a(Caw, ch[2]);
  Cas[C] = a(Cas, ch[1]) + a(Cas, ch[4]);
  Can[C] = a(Can, ch[2]) + a(Can, ch[3]);
  Cae[C] = a(Cae, ch[3]) + a(Cae, ch[4]);
  const double A = Caw[C] + Can[C] + Cas[C] + Cae[C];
  return A < 1e-15 ? 100.0 : A;
}

// The children of cell C, entries 1..4, each 0 when missing.
void Children(int C, int ch[5]) {
  ch[0] = 0;
  for (int k = 1; k <= 4; ++k) {
    const int c = ChildLists[C][k];
    ch[k] = ValidCell(c) ? c : 0;
  }
}

// Coarsest first: every 2 x 2 level solved with F 520 sweeps, its values given to its
// children (which were 0, so this both carries the solution down and starts the next level).
void SolveMergedLevels(const MultigridLevelBlocks& lv) {
  for (int b = lv.column + lv.count; b >= lv.column + 1; --b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel <= 2 || r.lastcell < r.firstcell) continue;
    SolveHorizontalSweeps(r.firstcell, r.lastcell, F520_1);
    for (int C = r.firstcell; C <= r.lastcell; ++C) {
      int ch[5];
      Children(C, ch);
      for (int k = 1; k <= 4; ++k)
        if (ch[k] > 0) Cf[ch[k]] = Cf[C];
    }
  }
}

// The cell residual (imbalance over Cap) of the current equation, formed here when the
// residual pass kept no field (F 153 other than 1); fixed cells count 0, as in the field.
double CellResidual(const double* field, int c) {
  if (field) return field[c];
  if (Cap[c] >= kFixed || Cap[c] == 0.0) return 0.0;
  const double* f = Cf;
  double r = Csource[c] - Cap[c] * f[c] + Cae[c] * f[Ccelle[c]] + Caw[c] * f[Ccellw[c]] + Can[c] * f[Ccelln[c]] +
             Cas[c] * f[Ccells[c]] + Cat[c] * f[Ccellt[c]] + Cab[c] * f[Ccellb[c]];
  if (solver_detail::SecondOrderScheme(EquationNo) && solver_detail::SecondNeighbourArrays()) {
    auto nb2 = [](const int* t, int c2) { return c2 > 0 ? t[c2] : 0; };
    r += Caee[c] * f[nb2(Ccelle, Ccelle[c])] + Caww[c] * f[nb2(Ccellw, Ccellw[c])] +
         Cann[c] * f[nb2(Ccelln, Ccelln[c])] + Cass[c] * f[nb2(Ccells, Ccells[c])] +
         Catt[c] * f[nb2(Ccellt, Ccellt[c])] + Cabb[c] * f[nb2(Ccellb, Ccellb[c])];
  }
  return r / Cap[c];
}

void PressureCorrectionLevels(const MultigridLevelBlocks& lv) {
  const BlockRecord& col = BlockTable[lv.column];
  const bool fixedOut = SurfaceMethodIs(kTopContinuityCells);
  // 1. Column level: the sum of the column's equations.
  for (int C = col.firstcell; C <= col.lastcell; ++C) {
    int bottom, top;
    Cf[C] = 0.0;
    Csource[C] = Caw[C] = Cae[C] = Can[C] = Cas[C] = 0.0;
    if (ColumnRange(C, &bottom, &top))
      for (int ch = bottom; ch <= top; ++ch) {
        if (!fixedOut || Cap[ch] < kFixed) Csource[C] += Csource[ch];
        Caw[C] += Caw[ch];
        Cae[C] += Cae[ch];
        Can[C] += Can[ch];
        Cas[C] += Cas[ch];
      }
    const double A = Caw[C] + Cae[C] + Can[C] + Cas[C];
    Cap[C] = A < 1e-15 ? 100.0 : A;
  }
  // 2. 2 x 2 levels, finest first: the sums of the children.
  for (int b = lv.column + 1; b <= lv.column + lv.count; ++b) {
    const BlockRecord& r = BlockTable[b];
    for (int C = r.firstcell; C <= r.lastcell; ++C) {
      int ch[5];
      Children(C, ch);
      Csource[C] = 0.0;
      for (int k = 1; k <= 4; ++k)
        if (ch[k] > 0) Csource[C] += Csource[ch[k]];
      Cap[C] = CoarseCouplings(C, ch);
      Cf[C] = 0.0;
    }
  }
  // 3. and 4. Solve, coarsest first.
  if (MergedMultigridLevels()) SolveMergedLevels(lv);
  SolveColumnLevel(lv.column, F374_1);
  // 5. The column values replace the fine values.
  for (int C = col.firstcell; C <= col.lastcell; ++C) {
    int bottom, top;
    if (!ColumnRange(C, &bottom, &top)) continue;
    for (int ch = bottom; ch <= top; ++ch) Cf[ch] = Cf[C];
  }
}

void ResidualLevels(const MultigridLevelBlocks& lv) {
  const BlockRecord& col = BlockTable[lv.column];
  const double* field = F153Option == 1 ? ResidualField(EquationNo) : nullptr;
  // 1. Column level: the mean residual of the column times the coupling sum A, central
  // coefficient 2 A.
  for (int C = col.firstcell; C <= col.lastcell; ++C) {
    int bottom, top;
    double S = 0.0;
    int m = 0;
    Caw[C] = Cae[C] = Can[C] = Cas[C] = 0.0;
    if (ColumnRange(C, &bottom, &top))
      for (int ch = bottom; ch <= top; ++ch, ++m) {
        S += CellResidual(field, ch);
        Caw[C] += Caw[ch];
        Cae[C] += Cae[ch];
        Can[C] += Can[ch];
        Cas[C] += Cas[ch];
      }
    double A = Caw[C] + Cae[C] + Can[C] + Cas[C];
    if (A < 1e-15) A = 100.0;
    Csource[C] = m > 0 ? S / m * A : 0.0;
    Cf[C] = 0.0;
    Cap[C] = 2.0 * A;
  }
  if (MergedMultigridLevels()) {
    // 2a. 2 x 2 levels, finest first: the mean of the children's corrections as source.
    for (int b = lv.column + 1; b <= lv.column + lv.count; ++b) {
      const BlockRecord& r = BlockTable[b];
      for (int C = r.firstcell; C <= r.lastcell; ++C) {
        int ch[5];
        Children(C, ch);
        int k = 0;
        double q = 0.0;
        for (int e = 1; e <= 4; ++e)
          if (ch[e] > 0) {
            ++k;
            if (Cap[ch[e]] != 0.0) q += Csource[ch[e]] / Cap[ch[e]];
          }
        const double A = CoarseCouplings(C, ch);
        Csource[C] = A / (k + 1e-20) * q;
        Cap[C] = 2.0 * A;
        Cf[C] = 0.0;
      }
    }
    // 2b. Solve, coarsest first.
    SolveMergedLevels(lv);
  }
  // 3. Column level, in the calling thread.
  SolveHorizontalSweeps(col.firstcell, col.lastcell, 1);
  // 4. The column values are added to the fine values.
  for (int C = col.firstcell; C <= col.lastcell; ++C) {
    int bottom, top;
    if (!ColumnRange(C, &bottom, &top)) continue;
    for (int ch = bottom; ch <= top; ++ch) Cf[ch] += Cf[C];
  }
}

}  // namespace

MultigridLevelBlocks FindMultigridLevelBlocks() {
  MultigridLevelBlocks lv;
  for (int b = 1; b < kBlockTableSize; ++b)
    if (LevelMark(b, 2)) {
      lv.column = b;
      break;
    }
  if (lv.column == 0 || !ChildLists || ChildListWidth < 5) {
    lv.column = 0;
    return lv;
  }
  for (int level = 3; level <= NoMultigridLevels; ++level) {
    if (!LevelMark(lv.column + level - 2, level)) break;
    lv.count = level - 2;
  }
  return lv;
}

void SolveColumnLevel(int block, int sweeps) {
  const BlockRecord& r = BlockTable[block];
  if (r.lastcell < r.firstcell) return;
  if (NoThreads == 0 || OpenMPOptions[8] == 1 || F164_1 > 26) {
    SolveHorizontalSweeps(r.firstcell, r.lastcell, sweeps);
    return;
  }
  const HorizontalBlockRecord rec{block, (r.lastcell - r.firstcell + 1) / NoThreads, sweeps};
#pragma omp parallel num_threads(SolverTeamSize())
  SolveHorizontalBlockParallel(&rec);
}

void MultigridCorrection() {
  const MultigridLevelBlocks lv = FindMultigridLevelBlocks();
  if (lv.column == 0) {
    LogOnce("multigrid-no-levels", "MultigridCorrection: no multigrid levels were built, no correction is applied\n");
    return;
  }
  Caw[0] = Cae[0] = Can[0] = Cas[0] = 0.0;
  ClearSecondNeighbours(BlockTable[lv.column].firstcell, BlockTable[lv.column + lv.count].lastcell);
  if (EquationNo == 4) PressureCorrectionLevels(lv);
  else if (EquationNo >= 1 && EquationNo <= 6) ResidualLevels(lv);
  else {
    LogOnce("multigrid-equation", "MultigridCorrection: equation %d has no coarse form, no correction is applied\n",
            EquationNo);
    return;
  }
  if (F344_1 == 1) SolveColumnsTdma();
  else if (F344_1 == 2) SolveVerticalTdma();
}
