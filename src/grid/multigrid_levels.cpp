// Coarse cells of the multigrid correction (F 168): level 2 holds one cell per water column
// of the computational blocks, each further level one cell per 2 x 2 cells of the level
// below. The coarse cells carry no geometry: they are cell numbers beyond NoCells with
// horizontal neighbours, child lists and one block record per level beyond NoBlocks, so
// every loop over the grid's own cells and blocks passes them by.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

namespace {

using namespace appended;

const char* const kRoutine = "BuildMultigridLevels";

bool Eligible(const BlockRecord& b) {
  return b.appendkind == 0 && b.gridlevel == 0 && b.active == 1 && b.special == 0;
}

[[noreturn]] void Overflow() {
  Log("Error: Number of cells in the unstructured arrays are too small\n");
  Log("when using the multi-grid solver, as it needs extra arrays. \n");
  Log("Increase the array sizes on the F 65 data set.\n");
  Log("Current value that needs increase: %d\n", MaxCeller);
  EndProcess(-1);
}

// Numbers the coarse cells after the grid's cells; each starts without neighbours or children.
class CellNumbers {
 public:
  int last = NoCells;
  int Next() {
    if (last + 1 >= CellCapacity) Overflow();
    const int n = ++last;
    Ccells[n] = Ccelle[n] = Ccelln[n] = Ccellw[n] = Ccellt[n] = Ccellb[n] = 0;
    for (int k = 0; k < ChildListWidth; ++k) ChildLists[n][k] = 0;
    Ccelltype[n] = 1;
    return n;
  }
};

// The record of level L: an appended block of cells only.
BlockRecord& OpenLevel(int b, int level, int firstcell) {
  BlockRecord& r = BlockTable[b];
  r.appendkind = 2;
  r.gridlevel = level;
  r.level = 0;
  r.active = 0;
  r.special = 0;
  r.firstcell = firstcell;
  r.lastcell = firstcell - 1;
  r.firstsurface = NoSurfaces + 1;
  r.lastsurface = NoSurfaces;
  r.firstpoint = r.lastpoint = NoPoints;
  return r;
}

int* const* SideTable(int code) {
  static int* const* const t[5] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw};
  return code >= 1 && code <= 4 ? t[code] : nullptr;
}

// Level 2. In slide runs a column takes part from its lowest cell whose slide counter is
// above 1, and not at all without one.
void ColumnLevel(int nblocks, CellNumbers& numbers) {
  const bool slides = SlideOption > 5 && SlideOption != 100 && Cslidecount != nullptr;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!Eligible(blk)) continue;
    CheckBlockColumns(kRoutine, bl);
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        LevelCellTable[i][j][1] = 0;
        const int bottom = ColumnBottomCell(kRoutine, i, j);
        if (bottom <= 0) continue;
        int first = bottom;
        if (slides) {
          first = 0;
          WalkColumnUp(kRoutine, bottom, [&](int c) {
            if (first == 0 && Cslidecount[c] > 1) first = c;
          });
          if (first == 0) continue;
        }
        const int n = numbers.Next();
        LevelCellTable[i][j][1] = n;
        ChildLists[n][1] = first;
        int top = first;
        WalkColumnUp(kRoutine, first, [&](int c) {
          ChildLists[c][0] = n;
          top = c;
        });
        ChildLists[n][2] = top;
      }
  }
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!Eligible(blk)) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        const int n = LevelCell(i, j, 1);
        if (n <= 0) continue;
        Ccelle[n] = LevelCell(i + 1, j, 1);
        Ccellw[n] = LevelCell(i - 1, j, 1);
        Ccells[n] = LevelCell(i, j - 1, 1);
        Ccelln[n] = LevelCell(i, j + 1, 1);
      }
  }
}

// Level-2 cells beside a block interface take the column cell of the neighbour that their
// bottom cell has there.
void LinkAcrossBlocks(int nblocks) {
  if (nblocks <= 1 || NoBedCells <= 0 || !Cbedcell || !Bkooi || !Bkooj) return;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!Eligible(blk)) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        const int n = LevelCell(i, j, 1);
        if (n <= 0) continue;
        const int bottom = ColumnBottomCell(kRoutine, i, j);
        for (int side = 1; side <= 4; ++side) {
          int* table = *SideTable(side);
          const int nb = table[bottom];
          if (table[n] != 0 || nb <= 0) continue;
          const int bed = Cbedcell[nb];
          if (bed < 1 || bed > NoBedCells) continue;
          table[n] = LevelCell(Bkooi[bed], Bkooj[bed], 1);
        }
      }
  }
}

void MergedLevel(int nblocks, int level, CellNumbers& numbers) {
  const int s = static_cast<int>(std::pow(2.0, level - 2)), h = s / 2;
  const int below = level - 2, slot = level - 1;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!Eligible(blk)) continue;
    for (int j = blk.jstart; j <= blk.jend; j += s)
      for (int i = blk.istart; i <= blk.iend; i += s) {
        const bool north = j + h <= blk.jend, east = i + h <= blk.iend;
        const int c1 = LevelCell(i, j, below);
        const int c2 = north ? LevelCell(i, j + h, below) : 0;
        const int c3 = north && east ? LevelCell(i + h, j + h, below) : 0;
        const int c4 = east ? LevelCell(i + h, j, below) : 0;
        if (c1 + c2 + c3 + c4 <= 0) continue;
        const int n = numbers.Next();
        LevelCellTable[i][j][slot] = n;
        for (int c : {c1, c2, c3, c4})
          if (c > 0) ChildLists[c][0] = n;
        ChildLists[n][1] = c1;
        ChildLists[n][2] = c2;
        ChildLists[n][3] = c3;
        ChildLists[n][4] = c4;
        if (i - s > 0) {
          const int w = LevelCell(i - s, j, slot);
          if (w > 0 && ((c1 > 0 && ChildLists[w][4] > 0) || (c2 > 0 && ChildLists[w][3] > 0))) {
            Ccellw[n] = w;
            Ccelle[w] = n;
          }
        }
        if (j - s > 0) {
          const int v = LevelCell(i, j - s, slot);
          if (v > 0 && ((c1 > 0 && ChildLists[v][2] > 0) || (c4 > 0 && ChildLists[v][3] > 0))) {
            Ccells[n] = v;
            Ccelln[v] = n;
          }
        }
      }
  }
}

// The surface pairs that join columns of two blocks join their coarse cells on every level.
void LinkThroughPairs() {
  for (int p = 1; p <= NoLinkedPairs && p < LinkedPairCapacity; ++p) {
    const int s = LinkedPairs[p][0];
    if (s < 1 || s > NoSurfaces) continue;
    int a = Fcell1[s], d = Fcell2[s];
    if (a < 1 || a > NoCells || d < 1 || d > NoCells) continue;
    if (Ccellb[a] != 0 && Ccellb[d] != 0) continue;
    int* const* sideA = SideTable(Ftype1[s]);
    int* const* sideD = SideTable(Ftype2[s]);
    for (int up = 0; up < NoMultigridLevels; ++up) {
      a = ChildLists[a][0];
      d = ChildLists[d][0];
      if (a <= 0 || d <= 0) break;
      if (sideA) (*sideA)[a] = d;
      if (sideD) (*sideD)[d] = a;
    }
  }
}

}  // namespace

void BuildMultigridLevels() {
  const int nblocks = CheckedNoBlocks(kRoutine);
  for (int b = 1; b <= nblocks; ++b) RequireRoomInJ(b);
  int e = 0;
  for (int b = 1; b <= nblocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (Eligible(r)) e = std::max({e, r.iend - r.istart + 2, r.jend - r.jstart + 2});
  }
  if (e < 1) {
    // No computational block: the grid itself is the only level.
    NoMultigridLevels = 1;
    LogOnce("multigrid-no-block", "No block for the multi-grid levels: F 168 acts on the grid only\n");
    return;
  }
  NoMultigridLevels = static_cast<int>(std::log(static_cast<double>(e))) + 3;
  RequireBlockRecords(nblocks + NoMultigridLevels - 1);
  if (!ChildLists || ChildListWidth < 5 || NoMultigridLevels > LevelTableDepth - 1) {
    Log("Error in %s: the level tables do not hold %d multi-grid levels (F 168)\n", kRoutine,
        NoMultigridLevels);
    EndProcess(-1);
  }
  CheckGridIndexes(kRoutine);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j)
      for (int k = 0; k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
  // Parents of an earlier build (of cells that take no part now) must not lead anywhere; the
  // F 152 levels keep theirs.
  if (NoGridLevels <= 0)
    for (int c = 1; c <= NoCells; ++c) ChildLists[c][0] = 0;

  CellNumbers numbers;
  BlockRecord& two = OpenLevel(nblocks + 1, 2, NoCells + 1);
  ColumnLevel(nblocks, numbers);
  LinkAcrossBlocks(nblocks);
  two.lastcell = numbers.last;
  for (int level = 3; level <= NoMultigridLevels; ++level) {
    BlockRecord& r = OpenLevel(nblocks + level - 1, level, numbers.last + 1);
    MergedLevel(nblocks, level, numbers);
    r.lastcell = numbers.last;
  }
  BlockRecord& coarsest = BlockTable[nblocks + NoMultigridLevels - 1];
  if (NoMultigridLevels > 2 && coarsest.firstcell == coarsest.lastcell) {
    const int n = coarsest.firstcell;
    for (int k = 1; k <= 4; ++k)
      if (ChildLists[n][k] > 0) ChildLists[ChildLists[n][k]][0] = 0;
    coarsest.appendkind = 0;
    coarsest.gridlevel = 0;
    --NoMultigridLevels;
  }
  LinkThroughPairs();
}
