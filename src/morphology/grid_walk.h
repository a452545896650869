// Small bounded accessors of the structured grid shared by the bed-level routines: which
// blocks take part, the bottom cell and bed cell of a column, and the grid-point levels.
// Every index is checked, so a column at the edge of the tables reads as missing.
#pragma once

#include <algorithm>

#include "model/arrays.h"
#include "model/blocks.h"

namespace morphology {

// A block of the computational grid that takes part in this step (not appended, not a grid
// level, active).
inline bool TakesPart(const BlockRecord& r) { return r.appendkind == 0 && r.gridlevel == 0 && r.active == 1; }
inline int BlockCount() { return NoBlocks < kBlockTableSize ? NoBlocks : kBlockTableSize - 1; }

inline bool PointInTable(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }
inline bool CellValid(int c) { return c >= 1 && c <= NoCells; }
inline bool BedValid(int b) { return b >= 1 && b <= NoBedCells; }

// Bottom cell of column (i, j) from level 0 of zval, 0 when there is none.
inline int ColumnCell(int i, int j) {
  if (!PointInTable(i, j)) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return CellValid(c) ? c : 0;
}
// Bed cell of column (i, j) from the table of bed cells, 0 when there is none.
inline int ColumnBed(int i, int j) {
  if (!PointInTable(i, j) || !BedCellOf) return 0;
  const int b = BedCellOf[i][j];
  return BedValid(b) ? b : 0;
}
// Bed cell of the column of cell c, 0 when there is none.
inline int BedOfCell(int c) {
  if (!CellValid(c)) return 0;
  const int b = Cbedcell[c];
  return BedValid(b) ? b : 0;
}

// Bed level of grid point (i, j), and the water level.
inline double& Bed(int i, int j) { return zval[i][j][1]; }
inline double Water(int i, int j) { return zval[i][j][znumber]; }
inline double Plane(int p, int i, int j) { return p < SurfacesPlanes ? Surfaces[p][i][j] : 0.0; }
// Adds a bed-level change at a grid point to the bed level and the bed-movement plane.
inline void MoveBed(int i, int j, double d) {
  zval[i][j][1] += d;
  Surfaces[1][i][j] += d;
}

// Plan area of the existing columns around grid point (i, j): (i, j), (i+1, j), (i, j+1) and
// (i+1, j+1). A change dz of the point's level changes the bed volume by dz times a quarter of
// it, so level moves that keep the volume sum to zero weighed by it.
inline double CarriedArea(int i, int j) {
  double a = 0.0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj)
      if (const int b = ColumnBed(i + di, j + dj)) a += Barea[b];
  return a;
}

// Water depth of the column of cell c: twice the half heights of its cells from c upward.
inline double ColumnDepthFrom(int c) {
  double h = 0.0;
  for (int k = 0; CellValid(c) && k <= znumber + 2; ++k, c = Ccellt[c]) h += 2.0 * Ckdist[c];
  return h;
}

// Calls each(r, i, j, c) for every column (i, j) with a bottom cell c of the blocks that take
// part (and are not the special block, when asked), blocks in order, i outer, j inner.
template <class F>
void ForEachWetColumn(F&& each, bool skip_special = false) {
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || (skip_special && r.special != 0)) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j)
        if (const int c = ColumnCell(i, j)) each(r, i, j, c);
  }
}

}  // namespace morphology
