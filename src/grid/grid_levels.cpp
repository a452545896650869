// Coarse grid levels of the nested grid-level solver (F 152). Level 2 has one cell per water
// column from the bed to the water surface; each further level merges 2 x 2 cells of the
// level below. The level cells reuse the corner points of the grid, so the geometry routine
// computes their volumes and faces like those of any other cell, and a level cell's volume
// is the sum of its children's.
#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/block_range.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

using namespace appended;

const char* const kRoutine = "BuildGridLevels";

// The F 65 messages of the level builder; the run stops after them.
[[noreturn]] void Overflow(const char* advice, const char* tabs) {
  if (!LogTry("Error: Unstructured arrays are too small. Increase %s the F 65 data set.\n %s"
              "NoPoints, NoSurfaces, NoCells = %d %d %d\n",
              advice, tabs, NoPoints, NoSurfaces, NoCells))
    SetStatusText("cannot open file 'boogie' ");
  // The level is half built: no solver may use it.
  EndProcess(-5);
}
void RequireCells(int count) {
  if (static_cast<long>(NoCells) + count > static_cast<long>(CellCapacity) - 1)
    Overflow("cell numbers in", "\t\t\t\t");
}
// Room for the six faces one level cell may make.
void RequireSurfaces(int level) {
  if (NoSurfaces + 6 > SurfaceCapacity - 1) Overflow("NoSurfaces with", level == 2 ? "\t\t\t\t\t" : "\t\t\t\t\t\t");
}

// A level cell starts without neighbours, faces or children: the numbers beyond the grid's
// cells may hold those of an earlier grid.
void ClearCell(int n) {
  Ccells[n] = Ccelle[n] = Ccelln[n] = Ccellw[n] = Ccellt[n] = Ccellb[n] = 0;
  Csurfs[n] = Csurfe[n] = Csurfn[n] = Csurfw[n] = Csurfb[n] = Csurft[n] = 0;
  for (int k = 0; k < ChildListWidth; ++k) ChildLists[n][k] = 0;
  if (Cbedcell) Cbedcell[n] = 0;
}

int NewSurface(int cell1, int cell2, int p1, int p2, int p3, int p4) {
  const int s = ++NoSurfaces;
  Fcell1[s] = cell1;
  Fcell2[s] = cell2;
  Fpoint1[s] = p1;
  Fpoint2[s] = p2;
  Fpoint3[s] = p3;
  Fpoint4[s] = p4;
  return s;
}

// The faces of level cell n whose corner points and neighbours are set: a side face shared
// with a neighbour is made once, by whichever of the two comes first; the bottom and top
// faces are its own. Corners in the order of the grid checks, normals east, north and up.
void MakeFaces(int n) {
  const int p1 = Cpoint1[n], p2 = Cpoint2[n], p3 = Cpoint3[n], p4 = Cpoint4[n];
  const int p5 = Cpoint5[n], p6 = Cpoint6[n], p7 = Cpoint7[n], p8 = Cpoint8[n];
  if (Csurfe[n] == 0) {
    const int e = Ccelle[n];
    Csurfe[n] = NewSurface(n, e, p2, p3, p7, p6);
    if (e > 0) Csurfw[e] = Csurfe[n];
  }
  if (Csurfw[n] == 0) {
    const int w = Ccellw[n];
    Csurfw[n] = NewSurface(w, n, p1, p4, p8, p5);
    if (w > 0) Csurfe[w] = Csurfw[n];
  }
  if (Csurfs[n] == 0) {
    const int s = Ccells[n];
    Csurfs[n] = NewSurface(s, n, p1, p5, p6, p2);
    if (s > 0) Csurfn[s] = Csurfs[n];
  }
  if (Csurfn[n] == 0) {
    const int m = Ccelln[n];
    Csurfn[n] = NewSurface(n, m, p4, p8, p7, p3);
    if (m > 0) Csurfs[m] = Csurfn[n];
  }
  Csurfb[n] = NewSurface(0, n, p1, p2, p3, p4);
  Csurft[n] = NewSurface(n, 0, p5, p6, p7, p8);
}

// Ends the level: its last cell, surface and point, the active range, the links to the
// level cells of other blocks.
void CloseLevel(int b) {
  BlockRecord& r = BlockTable[b];
  CloseBlockRange(r);
  FirstCell = r.firstcell;
  LastCell = NoCells;
  ConnectFreeSides(r.firstcell, r.lastcell);
}

void OpenLevel(int b, int level) {
  BlockRecord& r = BlockTable[b];
  r.firstcell = NoCells + 1;
  r.firstsurface = NoSurfaces + 1;
  r.firstpoint = NoPoints;
  r.appendkind = 0;
  r.special = 0;
  r.gridlevel = level;
  r.level = 0;
}

void BuildColumnLevel(int nblocks) {
  RequireCells(CountWetColumns(kRoutine, nblocks));
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        const int bottom = ColumnBottomCell(kRoutine, i, j);
        if (bottom <= 0) continue;
        const int n = ++NoCells;
        ClearCell(n);
        LevelCellTable[i][j][1] = n;
        ChildLists[n][1] = bottom;
        int top = bottom;
        WalkColumnUp(kRoutine, bottom, [&](int c) {
          ChildLists[c][0] = n;
          top = c;
        });
        Ccelltype[n] = 0;
        if (NoGridLevels > 2) ChildLists[n][4] = top;
      }
  }
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        const int n = LevelCell(i, j, 1);
        if (n <= 0) continue;
        const int bottom = ChildLists[n][1];
        int top = bottom;
        WalkColumnUp(kRoutine, bottom, [&](int c) { top = c; });
        Cpoint1[n] = Cpoint1[bottom];
        Cpoint2[n] = Cpoint2[bottom];
        Cpoint3[n] = Cpoint3[bottom];
        Cpoint4[n] = Cpoint4[bottom];
        Cpoint5[n] = Cpoint5[top];
        Cpoint6[n] = Cpoint6[top];
        Cpoint7[n] = Cpoint7[top];
        Cpoint8[n] = Cpoint8[top];
        Ccells[n] = LevelCell(i, j - 1, 1);
        Ccelln[n] = LevelCell(i, j + 1, 1);
        Ccellw[n] = LevelCell(i - 1, j, 1);
        Ccelle[n] = LevelCell(i + 1, j, 1);
        Ccellt[n] = Ccellb[n] = 0;
        RequireSurfaces(2);
        MakeFaces(n);
      }
  }
}

// Level L >= 3: anchors every s columns, children h = s / 2 apart on level L - 1.
void BuildMergedLevel(int nblocks, int level) {
  const int s = 1 << (level - 2), h = s / 2;
  const int below = level - 2, slot = level - 1;
  auto child = [&](int i, int j) { return LevelCell(i, j, below); };
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    for (int i = blk.istart; i <= blk.iend; i += s)
      for (int j = blk.jstart; j <= blk.jend; j += s) {
        const int c1 = child(i, j), c2 = child(i, j + h), c3 = child(i + h, j + h), c4 = child(i + h, j);
        if (c1 <= 0 || c2 <= 0 || c3 <= 0 || c4 <= 0) continue;
        RequireCells(1);
        const int n = ++NoCells;
        ClearCell(n);
        LevelCellTable[i][j][slot] = n;
        ChildLists[c1][0] = ChildLists[c2][0] = ChildLists[c3][0] = ChildLists[c4][0] = n;
        ChildLists[n][1] = c1;
        ChildLists[n][2] = c2;
        ChildLists[n][3] = c3;
        ChildLists[n][4] = c4;
        Ccelltype[n] = 0;
      }
  }
  auto at = [&](int i, int j) {
    if (i < 0) i = 0;
    if (j < 0) j = 0;
    if (i > inumber + 1) i = inumber + 1;
    if (j > jnumber + 1) j = jnumber + 1;
    return LevelCell(i, j, slot);
  };
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!GridBlock(blk)) continue;
    for (int i = blk.istart; i <= blk.iend; i += s)
      for (int j = blk.jstart; j <= blk.jend; j += s) {
        const int n = LevelCell(i, j, slot);
        if (n <= 0) continue;
        const int sw = ChildLists[n][1], nw = ChildLists[n][2], ne = ChildLists[n][3], se = ChildLists[n][4];
        Cpoint1[n] = Cpoint1[sw];
        Cpoint5[n] = Cpoint5[sw];
        Cpoint2[n] = Cpoint2[se];
        Cpoint6[n] = Cpoint6[se];
        Cpoint3[n] = Cpoint3[ne];
        Cpoint7[n] = Cpoint7[ne];
        Cpoint4[n] = Cpoint4[nw];
        Cpoint8[n] = Cpoint8[nw];
        Ccells[n] = at(i, j - s);
        Ccelln[n] = at(i, j + s);
        Ccellw[n] = at(i - s, j);
        Ccelle[n] = at(i + s, j);
        Ccellt[n] = Ccellb[n] = 0;
        RequireSurfaces(level);
        MakeFaces(n);
      }
  }
}

}  // namespace

void BuildGridLevels() {
  NoBlocks = NoBlocksGrid;
  NoConnections = NoConnectionsGrid;
  NoSurfaces = NoSurfacesGrid;
  NoLinkedPairs = NoLinkedPairsGrid;
  // The cells of a column block or of earlier levels go with their records and surfaces;
  // kept, they would be cells of no block with faces that the levels overwrite.
  if (NoCellsGrid > 0 && NoCellsGrid <= NoCells) NoCells = NoCellsGrid;
  const int nblocks = CheckedNoBlocks(kRoutine);
  const int top = NoGridLevels > 2 ? NoGridLevels : 2;
  RequireBlockRecords(nblocks + top - 1);
  if (!ChildLists || top > LevelTableDepth - 1 || (NoGridLevels > 2 && ChildListWidth < 5)) {
    Log("Error in %s: the level tables do not hold %d grid levels (F 152)\n", kRoutine, top);
    EndProcess(-1);
  }
  CheckGridIndexes(kRoutine);

  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j)
      for (int k = 0; k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;

  int b = nblocks + 1;
  OpenLevel(b, 2);
  BuildColumnLevel(nblocks);
  NoBlocks = b;
  CloseLevel(b);
  for (int level = 3; level <= NoGridLevels; ++level) {
    b = ++NoBlocks;
    OpenLevel(b, level);
    BuildMergedLevel(nblocks, level);
    CloseLevel(b);
  }
}
