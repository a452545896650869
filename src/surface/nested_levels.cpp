// Levels of nested blocks (F 238 3 and 5): every grid point of a finer block takes the water
// level of the nearest parent column, and the copied levels are smoothed, so that the nested
// surface continues the parent's.
#include <algorithm>

#include "grid/nested.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// Parent bed cell of column (i, j): Bparent of the bed cell of its bottom cell (0 when dry).
int ParentOf(int i, int j) {
  if (!InStructuredTables(i, j)) return 0;
  const int bed = Cbedcell[Bottom(i, j)];
  if (bed < 0 || bed > NoBedCells) return 0;
  const int w = Bparent[bed];
  return w >= 1 && w <= NoBedCells ? w : 0;
}

void Smooth(int p, int q) {
  Z(p, q) = 0.5 * Z(p, q) + 0.125 * (Z(p - 1, q) + Z(p + 1, q) + Z(p, q - 1) + Z(p, q + 1));
}

}  // namespace

void SurfaceFromParentBlock() {
  if (!Bparent || !Cbedcell) return;
  Bparent[0] = 0;
  if (F238Option == 5) MapNestedBedCells();
  for (int b = 2; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level <= 0) continue;
    // Copy the top level of the parent column, trying the four neighbour columns of a
    // column without a parent.
    for (int q = r.jstart - 1; q <= r.jend; ++q)
      for (int p = r.istart - 1; p <= r.iend; ++p) {
        const int pc = std::max(p, r.istart), qc = std::max(q, r.jstart);
        int w = ParentOf(pc, qc);
        const int tries[4][2] = {{pc + 1, qc}, {pc - 1, qc}, {pc, qc + 1}, {pc, qc - 1}};
        for (int t = 0; t < 4 && w == 0; ++t) w = ParentOf(tries[t][0], tries[t][1]);
        if (w == 0 || Bcellb[w] < 1) continue;
        const int T = Top(Bcellb[w]);
        Z(p, q) = TopLevel(T);
      }
    // Two sweeps over the inner points, forward and back, in place.
    for (int q = r.jstart; q <= r.jend - 1; ++q)
      for (int p = r.istart; p <= r.iend - 1; ++p) Smooth(p, q);
    for (int q = r.jend - 1; q >= r.jstart; --q)
      for (int p = r.iend - 1; p >= r.istart; --p) Smooth(p, q);
  }
}
