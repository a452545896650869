// Column blocks: one cell spanning the whole depth of each water column, appended after the
// grid's own blocks for the depth-averaged and shallow-water solvers. The column cells are
// real hexahedra with faces and corner points of their own, so the geometry routines treat
// them like any other cell.
#include <algorithm>

#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/grid_index.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/block_range.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace appended {

void RequireBlockRecords(int last) {
  if (last <= kBlockTableSize - 1) return;
  Log("Error: too many blocks, at most %d\n", kBlockTableSize - 1);
  EndProcess(-2);
}

void RequireRoomInJ(int b) {
  if (BlockTable[b].jend < jnumber) return;
  Log("Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
  EndProcess(-44);
}

void SoilBlockRows(const BlockRecord& from, int* jstart, int* jend) {
  *jstart = from.jend + 3;
  *jend = *jstart + from.jend - from.jstart;
  if (*jend < jnumber) return;
  Log("Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
  EndProcess(-44);
}

void StartSoilBlockRecord(BlockRecord& r, const BlockRecord& from, int jstart, int jend) {
  r.istart = from.istart;
  r.iend = from.iend;
  r.jstart = jstart;
  r.jend = jend;
  r.special = 1;
  r.appendkind = 0;
  r.gridlevel = 0;
  r.level = 0;
  r.firstcell = NoCells + 1;
  r.firstsurface = NoSurfaces + 1;
  r.firstpoint = NoPoints + 1;
}

void ColumnBlockOverflow() {
  if (!LogTry("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
              " \t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n",
              NoPoints, NoSurfaces, NoCells))
    SetStatusText("cannot open file 'boogie' ");
  // A block that cannot be finished must not reach a solver.
  EndProcess(-5);
}

void RequireRoomForCell(int cell) {
  if (!RoomForCell(cell)) ColumnBlockOverflow();
}

void RequireRoomForCells(int count) {
  if (static_cast<long>(NoCells) + count > static_cast<long>(CellCapacity) - 1) ColumnBlockOverflow();
}

void ConnectFreeSides(int first, int last) {
  if (NoConnections <= 0) return;
  for (int c = first; c <= last; ++c) {
    if (Ccellt[c] != 0) continue;
    if (Ccells[c] == 0) AddConnection(Cpoint1[c], Cpoint2[c], c, kSouth);
    if (Ccelle[c] == 0) AddConnection(Cpoint2[c], Cpoint3[c], c, kEast);
    if (Ccelln[c] == 0) AddConnection(Cpoint3[c], Cpoint4[c], c, kNorth);
    if (Ccellw[c] == 0) AddConnection(Cpoint4[c], Cpoint1[c], c, kWest);
  }
}

bool GridBlock(const BlockRecord& b) { return b.appendkind == 0 && b.gridlevel == 0; }

int CountWetColumns(const char* routine, int nblocks) {
  int count = 0;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    CheckBlockColumns(routine, bl);
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i)
        if (ColumnBottomCell(routine, i, j) > 0) ++count;
  }
  return count;
}

int LevelCell(int i, int j, int k) {
  if (i < 0 || j < 0 || k < 0 || i >= StructRows || j >= StructCols || k >= LevelTableDepth) return 0;
  return LevelCellTable[i][j][k];
}

}  // namespace appended

namespace {

using namespace appended;

// Drops a trailing column block of an earlier call and opens record NoBlocks + 1 for the new
// one: its first cell, surface and point (the point count before the block, not one more).
int OpenColumnBlock(const char* routine) {
  const int nb = CheckedNoBlocks(routine);
  if (nb > 0 && BlockTable[nb].appendkind == 1) --NoBlocks;
  const int b = NoBlocks + 1;
  RequireBlockRecords(b);
  BlockRecord& r = BlockTable[b];
  r.firstcell = NoCells + 1;
  r.appendkind = 1;
  r.level = 0;
  // A record beyond the table's end may still carry the marks of a multigrid level.
  r.gridlevel = 0;
  r.special = 0;
  r.firstsurface = NoSurfaces + 1;
  r.firstpoint = NoPoints;
  return b;
}

// Counts the block in NoBlocks and makes it the active cell range; links its free sides.
void CloseColumnBlock(int b) {
  NoBlocks = b;
  BlockRecord& r = BlockTable[b];
  CloseBlockRange(r);
  FirstCell = r.firstcell;
  LastCell = NoCells;
  ConnectFreeSides(r.firstcell, r.lastcell);
}

// The neighbours of the column cell of (i, j), and the faces already made by the west and
// south column cells of the same block.
void SideLinks(const BlockRecord& blk, int i, int j) {
  NewCellRecord.i = i;
  NewCellRecord.j = j;
  NewCellRecord.cell[kSouth] = LevelCell(i, j - 1, 1);
  NewCellRecord.cell[kEast] = LevelCell(i + 1, j, 1);
  NewCellRecord.cell[kNorth] = LevelCell(i, j + 1, 1);
  NewCellRecord.cell[kWest] = LevelCell(i - 1, j, 1);
  NewCellRecord.cell[kBottom] = NewCellRecord.cell[kTop] = 0;
  for (int s = 0; s <= 6; ++s) NewCellRecord.surf[s] = 0;
  const int w = NewCellRecord.cell[kWest], s = NewCellRecord.cell[kSouth];
  if (i > blk.istart && w > 0) NewCellRecord.surf[kWest] = Csurfe[w];
  if (j > blk.jstart && s > 0) NewCellRecord.surf[kSouth] = Csurfn[s];
}

}  // namespace

void AddDepthAveragedBlock() {
  const char* const routine = "AddDepthAveragedBlock";
  CheckGridIndexes(routine);
  const int b = OpenColumnBlock(routine);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) LevelCellTable[i][j][1] = 0;

  RequireRoomForCells(CountWetColumns(routine, b - 1));
  for (int bl = 1; bl < b; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i)
        if (ColumnBottomCell(routine, i, j) > 0) {
          LevelCellTable[i][j][1] = ++NoCells;
          Ccelltype[NoCells] = 1;
        }
  }

  for (int bl = 1; bl < b; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    // Column cells that touch only at a corner share its points.
    BeginBlockPoints(blk.istart, blk.iend, blk.jstart, blk.jend);
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        const int bottom = ColumnBottomCell(routine, i, j);
        if (bottom <= 0) continue;
        int top = bottom;
        WalkColumnUp(routine, bottom, [&](int c) { top = c; });
        const int low[4] = {Cpoint1[bottom], Cpoint2[bottom], Cpoint3[bottom], Cpoint4[bottom]};
        const int high[4] = {Cpoint5[top], Cpoint6[top], Cpoint7[top], Cpoint8[top]};
        for (int c = 1; c <= 4; ++c) {
          NewCellRecord.x[c] = NewCellRecord.x[c + 4] = Px[low[c - 1]];
          NewCellRecord.y[c] = NewCellRecord.y[c + 4] = Py[low[c - 1]];
          NewCellRecord.z[c] = Pz[low[c - 1]];
          NewCellRecord.z[c + 4] = Pz[high[c - 1]];
        }
        SideLinks(blk, i, j);
        const int cell = LevelCellTable[i][j][1];
        RequireRoomForCell(cell);
        AddCell(cell);
      }
    EndBlockPoints();
  }
  CloseColumnBlock(b);
}

void AddShallowWaterBlock() {
  const char* const routine = "AddShallowWaterBlock";
  if (CheckedNoBlocks(routine) < 1) {
    Log("Error in %s: the grid has no block 1\n", routine);
    EndProcess(-1);
  }
  CheckBlockColumns(routine, 1);
  const int b = OpenColumnBlock(routine);
  BlockRecord& r = BlockTable[b];
  const BlockRecord& one = BlockTable[1];
  r.istart = one.istart;
  r.iend = one.iend;
  r.jstart = one.jstart;
  r.jend = one.jend;
  // Block 1's outer sides are walls only when no old entry lies around it.
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) LevelCellTable[i][j][1] = 0;

  RequireRoomForCells((one.iend - one.istart + 1) * (one.jend - one.jstart + 1));
  for (int j = one.jstart; j <= one.jend; ++j)
    for (int i = one.istart; i <= one.iend; ++i) {
      LevelCellTable[i][j][1] = ++NoCells;
      Ccelltype[NoCells] = 1;
      zval[i][j][0] = NoCells;
    }

  BeginBlockPoints(one.istart, one.iend, one.jstart, one.jend);
  for (int j = one.jstart; j <= one.jend; ++j)
    for (int i = one.istart; i <= one.iend; ++i) {
      const int cell = LevelCellTable[i][j][1];
      if (cell <= 0) continue;
      gridgen::PlaceColumnCorners(i, j);
      for (int c = 1; c <= 4; ++c) {
        int pi, pj;
        gridgen::CornerPoint(i, j, c, &pi, &pj);
        NewCellRecord.z[c] = zval[pi][pj][1];
        NewCellRecord.z[c + 4] = zval[pi][pj][znumber];
      }
      SideLinks(one, i, j);
      RequireRoomForCell(cell);
      AddCell(cell);
    }
  EndBlockPoints();
  CloseColumnBlock(b);
}
