#include "grid/modify_grid.h"

#include <algorithm>

#include "control/params.h"
#include "grid/grid_index.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

const char* const kRoutine = "ModifyGrid";

// Lowers point p to at least depth d below the water level at grid point (a, b).
void KeepBelowSurface(int p, int a, int b, double d) {
  if (p < 1 || p > NoPoints || !InStructuredTables(a, b)) return;
  Pz[p] = std::min(Pz[p], zval[a][b][znumber] - d);
}

}  // namespace

void ModifyGrid() {
  if (!Bkooi || !Bkooj || !CresK) return;

  // 1. The bottom cell with the largest residual (the first one wins a tie).
  int m = 0;
  double largest = 0.0;
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c)
    if (Ccellb[c] == 0 && CresK[c] > largest) {
      largest = CresK[c];
      m = c;
    }
  if (m == 0) return;

  const int b = Cbedcell[m];
  if (b < 1 || b > NoBedCells) GridIndexError(kRoutine, "bottom cell", m, "bed cell", b, NoBedCells);
  const int i = Bkooi[b], j = Bkooj[b];
  const double d = F395_3;

  // 2. The cell's own four bottom corners.
  KeepBelowSurface(Cpoint1[m], i - 1, j - 1, d);
  KeepBelowSurface(Cpoint2[m], i, j - 1, d);
  KeepBelowSurface(Cpoint3[m], i, j, d);
  KeepBelowSurface(Cpoint4[m], i - 1, j, d);

  // 3. The outer bottom corners of the four neighbours.
  if (F395Option > 1) {
    if (const int e = Ccelle[m]; e > 0 && e <= NoCells) {
      KeepBelowSurface(Cpoint2[e], i + 1, j - 1, d);
      KeepBelowSurface(Cpoint3[e], i + 1, j, d);
    }
    if (const int w = Ccellw[m]; w > 0 && w <= NoCells) {
      KeepBelowSurface(Cpoint1[w], i - 2, j - 1, d);
      KeepBelowSurface(Cpoint4[w], i - 2, j, d);
    }
    if (const int s = Ccells[m]; s > 0 && s <= NoCells) {
      KeepBelowSurface(Cpoint1[s], i - 1, j - 2, d);
      KeepBelowSurface(Cpoint2[s], i, j - 2, d);
    }
    if (const int n = Ccelln[m]; n > 0 && n <= NoCells) {
      KeepBelowSurface(Cpoint3[n], i, j + 1, d);
      KeepBelowSurface(Cpoint4[n], i - 1, j + 1, d);
    }
  }

  // 4. The corners moved: volumes, areas and centres must follow them now, not only after
  // the next grid generation.
  MetricDone = 0;
  metric();

  if (DebugLetter == 'D') Log("ModifyGrid algorithm: %d cells, maxresidualcell = %lf\n", m, largest);
}
