#include "solver/column_tdma.h"

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "solver/active_range.h"
#include "solver/stencil.h"

namespace {

// The work arrays exist whenever an option that solves along the columns is set; a call
// without them is a fault of the allocation, never a reason to write elsewhere.
void RequireWork(const char* routine) {
  if (TdmaWork1 && TdmaWork2) return;
  Log("Error in %s: the work arrays of the column solver were not allocated\n", routine);
  EndProcess(-1);
}

// Cells first..last as one tridiagonal system along the cell numbers.
void ThomasRange(int first, int last) {
  if (first < 1 || last < first || last >= CellCapacity) return;
  double* P = TdmaWork1;
  double* Q = TdmaWork2;
  double* f = Cf;
  const solver_detail::Coefs k = solver_detail::SharedCoefs();
  P[first - 1] = 0.0;
  Q[first - 1] = 0.0;
  for (int c = first; c <= last; ++c) {
    const double h = solver_detail::StencilSum<solver_detail::kPoint4>(k, c, f, f, f);
    const double d = Cap[c] - Cab[c] * P[c - 1] + 1e-20;
    P[c] = Cat[c] / d;
    Q[c] = (h + Cab[c] * Q[c - 1]) / d;
  }
  // Above the last cell lies the next column's bottom cell (or nothing); the top cell's Cat
  // of 0 makes its value irrelevant.
  const double above = last + 1 < CellCapacity ? f[last + 1] : 0.0;
  f[last] = P[last] * above + Q[last];
  for (int c = last - 1; c >= first; --c) f[c] = P[c] * f[c + 1] + Q[c];
}

}  // namespace

void SolveVerticalTdma() {
  RequireWork("SolveVerticalTdma");
  int first = FirstCell, last = LastCell;
  if (solver_detail::SecondOrderScheme(EquationNo) && Caee) {
    first = 1;
    last = NoCells;
  }
  ThomasRange(first, last);
}

void SolveColumnsTdma() {
  static const char* const kRoutine = "SolveColumnsTdma";
  RequireWork(kRoutine);
  const int nblocks = CheckedNoBlocks(kRoutine);
  for (int b = 1; b <= nblocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel != 0 || r.appendkind != 0) continue;
    CheckBlockColumns(kRoutine, b);
    for (int i = r.iend; i >= r.istart; --i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int c0 = ColumnBottomCell(kRoutine, i, j);
        if (c0 < 1) continue;
        int top = c0;
        WalkColumnUp(kRoutine, c0, [&](int c) { top = c; });
        if (top - c0 < 4) continue;
        ThomasRange(c0, top);
      }
  }
}
