// The backwater water level of F 36 = 10.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "solver/active_range.h"
#include "solver/surface_equation.h"

namespace {

const char* const kRoutine = "SurfaceBackwater";
constexpr double kHeadPerPascal = 0.0001019;  // metres of water per Pa

bool TakesPart(int b) { return BlockTable[b].gridlevel == 0 && b < 100 && G26Flags[b] == 1; }

// The bottom cell of column (i, j), 0 outside the tables or without a column.
int BottomAt(int i, int j) { return InStructuredTables(i, j) ? ColumnBottomCell(kRoutine, i, j) : 0; }

int TopOf(int c) {
  int top = c;
  WalkColumnUp(kRoutine, c, [&](int k) { top = k; });
  return top;
}

// The weight of the side towards nb: how far the top cell's velocity points at it.
double Weight(int c, int nb, int top) {
  if (nb <= 0) return 0.0;
  return std::max(1e-20, (Cxcenter[nb] - Cxcenter[c]) * Cxvel[top] + (Cycenter[nb] - Cycenter[c]) * Cyvel[top]);
}

// Calls f(i, j) for the grid points of the taking-part blocks, one line before each block's
// first line in both directions.
template <class F>
void BlockPoints(int nblocks, F&& f) {
  for (int b = 1; b <= nblocks; ++b) {
    if (!TakesPart(b)) continue;
    CheckBlockColumns(kRoutine, b);
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) f(i, j);
  }
}

}  // namespace

void SurfaceBackwater(int refcell, double level) {
  const int nblocks = CheckedNoBlocks(kRoutine);
  Cpres[0] = 0.0;
  Cf[0] = 0.0;
  // 2. Every bottom cell starts at the reference level with a weak equation of its own.
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    Caw[c] = Cas[c] = Can[c] = Cae[c] = Csource[c] = 0.0;
    Cap[c] = 0.0001;
    Cf[c] = level;
  }
  // 3. Weights that make a column follow its downstream neighbours; supercritical columns
  // held at the level of critical depth.
  BlockPoints(nblocks, [&](int i, int j) {
    const int c = BottomAt(i, j);
    if (c < 1) return;
    const int top = TopOf(c);
    Caw[c] = Weight(c, Ccellw[c], top);
    Can[c] = Weight(c, Ccelln[c], top);
    Cae[c] = Weight(c, Ccelle[c], top);
    Cas[c] = Weight(c, Ccells[c], top);
    Cap[c] = Caw[c] + Cae[c] + Cas[c] + Can[c];
    const int bed = Cbedcell[c];
    if (!Bfroude || bed < 1 || bed > NoBedCells) return;
    const double fr = Bfroude[bed];
    if (fr <= 1.0) return;
    double h = 0.0;
    WalkColumnUp(kRoutine, c, [&](int k) { h += 2.0 * Ckdist[k]; });
    const double q = fr * std::sqrt(9.81 * h) * h;
    const double yc = std::pow(q * q / 9.81, 0.3333333);
    const double zc = yc + (Czcenter[c] - Ckdist[c]) - kHeadPerPascal * Cpres[top];
    Cap[c] = 1e20;
    Csource[c] = std::max(zc, level) * 1e20;
  });
  // 4. The reference column holds the level.
  if (refcell >= 1 && refcell <= NoCells) {
    const int b = BottomCellOf(kRoutine, refcell);
    Cap[b] = 1e20;
    Csource[b] = level * 1e20;
  }
  // 5. Solve.
  SolveSurfaceEquation(42);
  // 6. to 9. Each grid point moves toward the mean level of its columns.
  BlockPoints(nblocks, [&](int i, int j) {
    int c1 = BottomAt(i, j), c2 = BottomAt(i, j + 1), c3 = BottomAt(i + 1, j + 1), c4 = BottomAt(i + 1, j);
    if (c1 == 0 && c2 == 0 && c3 == 0 && c4 == 0) return;
    if (nblocks > 1) {
      if (c2 != 0 && c1 == 0) c1 = Ccells[c2];
      if (c1 == 0 && c4 != 0) c1 = Ccellw[c4];
      if (c1 != 0 && c2 == 0) c2 = Ccelln[c1];
      if (c2 == 0 && c3 != 0) c2 = Ccellw[c3];
      if (c2 != 0 && c3 == 0) c3 = Ccelle[c2];
      if (c3 == 0 && c4 != 0) c3 = Ccelln[c4];
      if (c1 != 0 && c4 == 0) c4 = Ccelle[c1];
      if (c4 == 0 && c3 != 0) c4 = Ccells[c3];
    }
    int cells[4] = {c1, c2, c3, c4};
    if (F64Flag == 1)
      for (int& c : cells)
        if (c != 0) c = TopOf(c);
    int n = 0;
    double sum = 0.0;
    for (const int c : cells) {
      if (c == 0) continue;
      ++n;
      sum += Cpres[c] * kHeadPerPascal + Cf[c];
    }
    if (n == 0) return;
    const double old = zval[i][j][znumber];
    const double now = old + RefRelax * (sum / n - old);
    zval[i][j][znumber] = now;
    zval[i][j][znumber + 1] = now;
  });
}
