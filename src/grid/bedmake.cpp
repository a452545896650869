#include "grid/bedmake.h"

#include "control/params.h"
#include "grid/discharge_groups.h"
#include "grid/grid_index.h"
#include "grid/grid_services.h"
#include "grid/nested.h"
#include "grid/regrid_fields.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

const char* const kRoutine = "BedMake";

bool Computational(const BlockRecord& b) { return b.appendkind == 0 && b.gridlevel == 0; }

// Waits at checkpoint n with its status text; never waits on the window thread.
void Checkpoint(int n, const char* text) {
  if (PauseFlag.load() != n) return;
  if (!OnWindowThread()) SetStatusText(text);
  PauseCheckpoint(n);
}

// Step 4: numbers the bed cells of the computational blocks (i outer, j inner).
void NumberBedCells(int nblocks) {
  long total = 0;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& b = BlockTable[bl];
    if (!Computational(b)) continue;
    CheckBlockColumns(kRoutine, bl);
    total += static_cast<long>(b.iend - b.istart + 1) * (b.jend - b.jstart + 1);
  }
  if (total > BedCellCapacity - 1) {
    Log("Grid error in BedMake: %ld water columns, the bed-cell arrays hold %d\n", total,
        BedCellCapacity > 0 ? BedCellCapacity - 1 : 0);
    EndProcess(-1);
  }
  NoBedCells = static_cast<int>(total);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) BedCellOf[i][j] = 0;
  int n = 0;
  for (int bl = 1; bl <= nblocks; ++bl) {
    BlockRecord& b = BlockTable[bl];
    b.firstbed = n + 1;
    if (Computational(b)) {
      for (int i = b.istart; i <= b.iend; ++i)
        for (int j = b.jstart; j <= b.jend; ++j) {
          ++n;
          BedCellOf[i][j] = n;
          Barea[n] = ColumnArea[i][j];
          Bkooi[n] = i;
          Bkooj[n] = j;
          Bnocells[n] = 0;
          Bcellb[n] = 0;
          Bdepth[n] = 0.0;
        }
    }
    b.lastbed = n;
  }
  Cbedcell[0] = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    Bsedbalance[b] = 0.0;
    Bflag[b] = 0;
  }
}

// The bed cell of column (i, j), checked against the numbering.
int BedCellOfColumn(int i, int j) {
  const int b = BedCellOf[i][j];
  if (b < 1 || b > NoBedCells) {
    Log("Grid error in BedMake: column (%d, %d) has bed cell %d, outside 1 to %d\n", i, j, b,
        NoBedCells);
    EndProcess(-1);
  }
  return b;
}

// Step 7: bottom cell, cell count and depth of every column, and the bed cell of its cells.
void LinkColumns(int nblocks) {
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!Computational(blk)) continue;
    CheckBlockColumns(kRoutine, bl);
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        const int b = BedCellOfColumn(i, j);
        const int bottom = ColumnBottomCell(kRoutine, i, j);
        Bcellb[b] = bottom;
        Bnocells[b] = 0;
        double sum = 0.0;
        Bnocells[b] = WalkColumnUp(kRoutine, bottom, [&](int c) {
          Cbedcell[c] = b;
          sum += Ckdist[c];
        });
        Bdepth[b] = 2.0 * sum;
      }
  }
}

// Step 9: the cells of the depth-averaged column block take the bed cells of their columns.
void LinkColumnBlockCells(int nblocks) {
  if (!(Hydrostatic == 1 || Hydrostatic > 2)) return;
  if (nblocks < 1 || !Computational(BlockTable[1]) || !LevelCellTable) return;
  if (LevelTableDepth < 2) return;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& blk = BlockTable[bl];
    if (!Computational(blk)) continue;
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        const int cc = LevelCellTable[i][j][1];
        if (cc <= 0) continue;
        if (cc > NoCells) GridIndexError(kRoutine, "column-block entry of column i", i, "cell", cc, NoCells);
        Cbedcell[cc] = BedCellOf[i][j];
      }
  }
}

// Step 12: the bed cells under the bottom-cell surfaces of the discharge groups (F 394).
void GroupBedCells() {
  if (F394Option <= 0 || DischargeGroups[1].bedcells[0] != 0) return;
  CollectGroupBedCells(kRoutine);
}

}  // namespace

void CollectGroupBedCells(const char* routine) {
  for (int g = 1; g <= 9; ++g) {
    DischargeGroup& grp = DischargeGroups[g];
    if (grp.surfaces <= 0) continue;
    if (grp.surfaces > kGroupMaxSurfaces) {
      Log("Grid error in %s: discharge group %d lists %d surfaces, at most %d\n", routine, g,
          grp.surfaces, kGroupMaxSurfaces);
      EndProcess(-1);
    }
    int n = 0;
    for (int k = 0; k < grp.surfaces; ++k) {
      const int s = grp.surf[k];
      if (s < 1 || s > NoSurfaces) GridIndexError(routine, "discharge group", g, "surface", s, NoSurfaces);
      const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
      if (c > 0 && Ccellb[c] == 0) {
        if (n + 1 > kGroupMaxBedCells - 1) {
          Log("Error in %s: discharge group %d has more than %d bed cells\n", routine, g,
              kGroupMaxBedCells - 1);
          EndProcess(-1);
        }
        grp.bedcells[++n] = Cbedcell[c];
      }
    }
    grp.bedcells[0] = n;
  }
}

void BedMake() {
  if (OnWindowThread() && ComputingFlag.load() != 0) {
    LogTry("The bed cells are not rebuilt on the window thread while a computation runs\n");
    return;
  }
  const bool first = NoBedCells == 0;
  if (DebugTrace == 1) Log("Start BedMake\n");
  Checkpoint(5, "PauseFlag = 5, before interpolation");

  CheckGridIndexes(kRoutine);
  const int nblocks = CheckedNoBlocks(kRoutine);
  if (NoBedCells < 0 || NoBedCells > BedCellCapacity - 1) {
    Log("Grid error in BedMake: %d bed cells, the bed-cell arrays hold %d\n", NoBedCells,
        BedCellCapacity > 0 ? BedCellCapacity - 1 : 0);
    EndProcess(-1);
  }
  if (first) NumberBedCells(nblocks);

  if (SaveColumnsFlag.load() == 1) {
    for (int b = 1; b <= NoBedCells; ++b) {
      Bcellt_old[b] = Bcellb[b];
      Bnocells_old[b] = Bnocells[b];
      Bdepth_old[b] = Bdepth[b];
    }
  }
  SaveColumnsFlag = 0;
  for (int c = 0; c < CellCapacity; ++c) Cbedcell[c] = 0;

  LinkColumns(nblocks);
  Cbedcell[0] = 0;
  if (first && Bparent && NoNestSurf > 1) MapNestedBedCells();
  LinkColumnBlockCells(nblocks);
  if (Bdzsurface)
    for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.0;

  // After a regeneration the fields and the discharge surfaces follow the new cell numbers in
  // steady runs as in transient ones: a steady run keeps no old time level, and the transfer
  // then takes the old grid's values from the current fields. Before a steady flow has started
  // there is no field to carry: the first grid of a run starts from the initial conditions.
  if (Bnocells && RegridFieldsFlag.load() == 1 && (Cxvel_old || FluxesInitialised)) {
    RegridFields();
    FindGroupFacesAgain();
    RegridFieldsFlag = 0;
    StopWhenAGroupLostItsFaces();
  }
  GroupBedCells();
  Checkpoint(6, "PauseFlag = 6, after interpolation");

  if (F147Option2 == 0 && Czcenter_old) {
    for (int c = 1; c <= NoCells; ++c) Czcenter_old[c] = Czcenter[c];
  } else if (F147Option2 == 2 && Ckdist_old) {
    for (int c = 1; c <= NoCells; ++c) Ckdist_old[c] = Ckdist[c];
  }
  if (DebugTrace == 1) Log("End BedMake\n");
}
