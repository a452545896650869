// Steps that every column-layer generator takes in the same way: the block's ranges of cells,
// surfaces and points, the plan corners of a column, the faces a new cell takes over from the
// cells built before it, and the adding of the cell itself.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/block_range.h"

namespace gridgen {

void CornerPoint(int i, int j, int c, int* pi, int* pj) {
  static constexpr int di[5] = {0, -1, 0, 0, -1};
  static constexpr int dj[5] = {0, -1, -1, 0, 0};
  *pi = i + di[c];
  *pj = j + dj[c];
}

void BeginBlockRanges(BlockRecord& blk) {
  blk.firstcell = NoCells + 1;
  blk.firstsurface = NoSurfaces + 1;
  blk.firstpoint = NoPoints + 1;
}

void EndBlockRanges(BlockRecord& blk) {
  CloseBlockRange(blk);
}

int DepthLevelCount(double d, double largest, int least) {
  if (d < F94Value1) return 1;
  if (d < F94Value2) return 2;
  // A grid without depth (all points dry) has no ratio.
  const double ratio = largest > 0.0 ? std::clamp(d / largest, 0.0, 1.0) : 0.0;
  return static_cast<int>(std::pow(ratio, F87Value) * (znumber - least)) + least;
}

void PlaceColumnCorners(int i, int j) {
  NewCellRecord.i = i;
  NewCellRecord.j = j;
  for (int c = 1; c <= 4; ++c) {
    int pi, pj;
    CornerPoint(i, j, c, &pi, &pj);
    NewCellRecord.x[c] = NewCellRecord.x[c + 4] = xcoord[pi][pj];
    NewCellRecord.y[c] = NewCellRecord.y[c + 4] = ycoord[pi][pj];
  }
}

void ShareEarlierFaces(bool west, bool south, bool below) {
  for (int s = 1; s <= 6; ++s) NewCellRecord.surf[s] = 0;
  const int w = NewCellRecord.cell[kWest], s = NewCellRecord.cell[kSouth];
  const int b = NewCellRecord.cell[kBottom];
  if (west && w > 0 && w < CellCapacity) NewCellRecord.surf[kWest] = Csurfe[w];
  if (south && s > 0 && s < CellCapacity) NewCellRecord.surf[kSouth] = Csurfn[s];
  if (below && b > 0 && b < CellCapacity) NewCellRecord.surf[kBottom] = Csurft[b];
}

ColumnSide Beside(const BlockRecord& blk, int i, int j, int side) {
  switch (side) {
    case kSouth: return {i, j - 1, j == blk.jstart};
    case kEast: return {i + 1, j, i == blk.iend};
    case kNorth: return {i, j + 1, j == blk.jend};
    default: return {i - 1, j, i == blk.istart};
  }
}

void NumberColumnCells(int i, int j, int first, int n) {
  zval[i][j][0] = NoCells + 1;
  for (int k = first; k < first + n; ++k) LevelCellTable[i][j][k] = ++NoCells;
}

bool AddColumnCell(int i, int j, int k, bool byPosition) {
  const int cell = LevelCellTable[i][j][k];
  if (!RoomForCell(cell)) return false;
  if (byPosition)
    AddCellAt(cell, i, j, k);
  else
    AddCell(cell);
  return !GridFull();
}

}  // namespace gridgen
