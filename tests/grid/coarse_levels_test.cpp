// Coarse levels on box grids: the grid levels of the nested grid-level solver (real cells
// whose volumes add up level by level) and the coarse cells of the multigrid correction
// (cell numbers beyond the grid with neighbours and child lists only).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "solver/active_range.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The test box: 10 x 4 columns of 4 cells, 2 m x 1 m x 1 m cells; cells 1 .. 160.
BoxGrid TenByFour(int levels) {
  ResetTestControls();
  NoConnections = NoConnectionsGrid = NoLinkedPairs = NoLinkedPairsGrid = 0;
  BoxSpec spec;
  spec.nx = 10;
  spec.ny = 4;
  spec.nz = 4;
  spec.depth = 4.0;
  BoxGrid g = BuildBoxGrid(spec);
  NoGridLevels = levels;
  return g;
}

double Volume(int first, int last) {
  double v = 0.0;
  for (int c = first; c <= last; ++c) v += Cvolume[c];
  return v;
}

// In a death test the child shows its log on stderr as it ends.
void ShowLog(int) {
  std::fputs(TestLog().c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

// F 152 = 3: level 2 one cell per column, level 3 one per 2 x 2 columns.
TEST(GridLevels, LevelVolumesAddUpAndNeighboursShareOneSurface) {
  const BoxGrid g = TenByFour(3);
  const int gridSurfaces = NoSurfaces;
  BuildGridLevels();
  metric();
  ASSERT_EQ(NoBlocks, 3);
  const BlockRecord &two = BlockTable[2], &three = BlockTable[3];
  EXPECT_EQ(two.gridlevel, 2);
  EXPECT_EQ(three.gridlevel, 3);
  EXPECT_EQ(two.appendkind, 0);
  EXPECT_EQ(two.firstcell, 161);
  EXPECT_EQ(two.lastcell - two.firstcell + 1, 40);
  EXPECT_EQ(three.lastcell - three.firstcell + 1, 10);
  EXPECT_EQ(NoCells, 210);
  EXPECT_EQ(two.firstsurface, gridSurfaces + 1);
  EXPECT_EQ(two.firstpoint, g.lastpoint);  // no points are added
  EXPECT_EQ(three.lastpoint, g.lastpoint);
  // Level 2 surfaces: 11 x 4 east-west, 10 x 5 south-north, 40 bottom and 40 top faces.
  EXPECT_EQ(two.lastsurface - two.firstsurface + 1, 44 + 50 + 80);
  EXPECT_EQ(three.lastsurface - three.firstsurface + 1, 6 * 2 + 5 * 3 + 20);

  // Every level cell holds exactly its children: 2 m3 per grid cell.
  const double total = Volume(1, 160);
  EXPECT_NEAR(total, 320.0, 1e-9);
  EXPECT_NEAR(Volume(two.firstcell, two.lastcell), total, 1e-9);
  EXPECT_NEAR(Volume(three.firstcell, three.lastcell), total, 1e-9);
  for (int n = two.firstcell; n <= two.lastcell; ++n) {
    double v = 0.0;
    for (int c = ChildLists[n][1]; c > 0; c = Ccellt[c]) {
      EXPECT_EQ(ChildLists[c][0], n);
      v += Cvolume[c];
    }
    EXPECT_NEAR(Cvolume[n], v, 1e-9) << "level-2 cell " << n;
    EXPECT_EQ(ChildLists[n][4], ChildLists[n][1] + 3);  // the top cell of the column
  }
  for (int n = three.firstcell; n <= three.lastcell; ++n) {
    double v = 0.0;
    for (int k = 1; k <= 4; ++k) {
      const int c = ChildLists[n][k];
      ASSERT_GE(c, two.firstcell);
      EXPECT_EQ(ChildLists[c][0], n);
      v += Cvolume[c];
    }
    EXPECT_NEAR(Cvolume[n], v, 1e-9) << "level-3 cell " << n;
  }
  // The level-2 cell of column (3, 2) and its neighbours; the level-3 cell of anchor (3, 1).
  const int n32 = ChildLists[g.Cell(3, 2, 1)][0];
  EXPECT_EQ(Ccelle[n32], ChildLists[g.Cell(4, 2, 1)][0]);
  EXPECT_EQ(Ccelln[n32], ChildLists[g.Cell(3, 3, 1)][0]);
  EXPECT_EQ(Ccellt[n32], 0);
  EXPECT_EQ(Ccellb[n32], 0);
  const int m = ChildLists[n32][0];
  EXPECT_EQ(ChildLists[m][1], ChildLists[g.Cell(3, 1, 1)][0]);
  EXPECT_EQ(ChildLists[m][2], n32);
  EXPECT_EQ(ChildLists[m][3], ChildLists[g.Cell(4, 2, 1)][0]);
  EXPECT_EQ(ChildLists[m][4], ChildLists[g.Cell(4, 1, 1)][0]);
  // Two neighbouring level cells share one surface, the west one being its first cell.
  for (int n : {n32, m}) {
    const int e = Ccelle[n];
    ASSERT_GT(e, 0);
    EXPECT_EQ(Csurfe[n], Csurfw[e]);
    EXPECT_EQ(Fcell1[Csurfe[n]], n);
    EXPECT_EQ(Fcell2[Csurfe[n]], e);
    EXPECT_NEAR(Fareas[Csurfe[n]], n == m ? 2.0 * 4.0 : 1.0 * 4.0, 1e-12);
  }
  // The active range ends on the coarsest level; its cells and faces pass the grid checks.
  EXPECT_EQ(FirstCell, three.firstcell);
  EXPECT_EQ(LastCell, three.lastcell);
  for (auto [first, last] : {std::pair{two.firstcell, two.lastcell}, std::pair{three.firstcell, three.lastcell}}) {
    FirstCell = first;
    LastCell = last;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    CheckUnstructuredGrid();
    CheckGridConnectivity();
  }
  EXPECT_FALSE(Has(TestLog(), "rror")) << TestLog();
}

// A 2 x 2 group with a dry column makes no level-3 cell, and the cells beside it see a wall.
TEST(GridLevels, DryColumnLeavesItsGroupOutAndAWallBesideIt) {
  const BoxGrid g = TenByFour(3);
  zval[5][2][0] = 0;  // column (5, 2) holds no water
  BuildGridLevels();
  metric();
  EXPECT_EQ(BlockTable[2].lastcell - BlockTable[2].firstcell + 1, 39);
  EXPECT_EQ(BlockTable[3].lastcell - BlockTable[3].firstcell + 1, 9);
  EXPECT_EQ(LevelCellTable[5][1][2], 0);
  const int west = LevelCellTable[3][1][2], east = LevelCellTable[7][1][2];
  ASSERT_GT(west, 0);
  ASSERT_GT(east, 0);
  EXPECT_EQ(Ccelle[west], 0);
  EXPECT_EQ(Ccellw[east], 0);
  EXPECT_EQ(Fcell2[Csurfe[west]], 0);
  EXPECT_EQ(Fcell1[Csurfw[east]], 0);
  // Level 2: the columns around (5, 2) have a wall there.
  EXPECT_EQ(Ccelle[LevelCellTable[4][2][1]], 0);
  EXPECT_EQ(Ccells[LevelCellTable[5][3][1]], 0);
  (void)g;
}

// F 152 = 2 builds level 2 only, without the top-cell entry; a second call replaces the
// levels of the first.
TEST(GridLevels, TwoLevelsAndARebuild) {
  TenByFour(2);
  BuildGridLevels();
  const int cells = NoCells, surfaces = NoSurfaces;
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(cells, 200);
  for (int n = 161; n <= 200; ++n) EXPECT_EQ(ChildLists[n][4], 0);
  BuildGridLevels();
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(NoSurfaces, surfaces);
  EXPECT_EQ(FirstCell, 161);
}

TEST(GridLevels, FullCellArraysStopTheRun) {
  TenByFour(3);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        CellCapacity = 190;  // room for 29 of the 40 level-2 cells: refused before numbering
        BuildGridLevels();
      },
      ::testing::ExitedWithCode(ExitStatus(-5)),
      "Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.\n"
      " \t\t\t\tNoPoints, NoSurfaces, NoCells = 275 [0-9]+ 160\n");
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        SurfaceCapacity = NoSurfaces + 40;
        BuildGridLevels();
      },
      ::testing::ExitedWithCode(ExitStatus(-5)),
      "Increase NoSurfaces with the F 65 data set.\n \t\t\t\t\tNoPoints");
}

// The box 10 x 4: e = 11, (int) ln 11 + 3 = 5 levels of 40, 10, 3 and 2 cells, numbered
// after the grid's cells, the records after its block; neither count grows.
TEST(MultigridLevels, BoxGivesFiveLevels) {
  const BoxGrid g = TenByFour(0);
  metric();
  BuildMultigridLevels();
  EXPECT_EQ(NoMultigridLevels, 5);
  EXPECT_EQ(NoCells, 160);
  EXPECT_EQ(NoBlocks, 1);
  const int sizes[6] = {0, 0, 40, 10, 3, 2};
  int next = 161;
  for (int level = 2; level <= 5; ++level) {
    const BlockRecord& r = BlockTable[level];
    EXPECT_EQ(r.appendkind, 2);
    EXPECT_EQ(r.gridlevel, level);
    EXPECT_EQ(r.firstcell, next);
    EXPECT_EQ(r.lastcell - r.firstcell + 1, sizes[level]) << "level " << level;
    next = r.lastcell + 1;
    for (int n = r.firstcell; n <= r.lastcell; ++n) {
      EXPECT_EQ(Ccelltype[n], 1);
      EXPECT_EQ(Ccellt[n], 0);
      EXPECT_EQ(Ccellb[n], 0);
    }
  }
  EXPECT_EQ(BlockTable[2].active, 0);
  EXPECT_EQ(BlockTable[2].lastsurface, NoSurfaces);
  // Level 2: bottom and top cells of each column, its neighbours.
  const int n = LevelCellTable[3][2][1];
  EXPECT_EQ(ChildLists[n][1], g.Cell(3, 2, 1));
  EXPECT_EQ(ChildLists[n][2], g.Cell(3, 2, 4));
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(ChildLists[g.Cell(3, 2, k)][0], n);
  EXPECT_EQ(Ccelle[n], LevelCellTable[4][2][1]);
  EXPECT_EQ(Ccellw[n], LevelCellTable[2][2][1]);
  EXPECT_EQ(Ccells[n], LevelCellTable[3][1][1]);
  EXPECT_EQ(Ccelln[n], LevelCellTable[3][3][1]);
  // Level 5: anchors (1, 1) with children at (1, 1) and (5, 1) of level 4, and (9, 1) with one.
  const int a = LevelCellTable[1][1][4], b = LevelCellTable[9][1][4];
  EXPECT_EQ(ChildLists[a][1], LevelCellTable[1][1][3]);
  EXPECT_EQ(ChildLists[a][2], 0);
  EXPECT_EQ(ChildLists[a][3], 0);
  EXPECT_EQ(ChildLists[a][4], LevelCellTable[5][1][3]);
  EXPECT_EQ(ChildLists[b][1], LevelCellTable[9][1][3]);
  EXPECT_EQ(ChildLists[b][4], 0);
  EXPECT_EQ(Ccelle[a], b);
  EXPECT_EQ(Ccellw[b], a);
  // Level 3: the 2 x 2 cells are neighbours in both directions.
  const int c = LevelCellTable[3][1][2];
  EXPECT_EQ(Ccelle[c], LevelCellTable[5][1][2]);
  EXPECT_EQ(Ccellw[c], LevelCellTable[1][1][2]);
  EXPECT_EQ(Ccelln[c], LevelCellTable[3][3][2]);
  EXPECT_EQ(Ccells[LevelCellTable[3][3][2]], c);
}

// The Part's example block 2..31 x 2..11: e = 31, 6 levels with spacings 2, 4, 8 and 16; a
// 4 x 4 box ends on a single cell, which is dropped.
TEST(MultigridLevels, LevelCountFollowsTheLongestSide) {
  struct Case {
    int nx, ny, i0, j0, levels;
    int cells[7];
  };
  const Case cases[] = {{30, 10, 1, 1, 6, {0, 0, 300, 75, 24, 8, 2}},
                        {4, 4, 0, 0, 3, {0, 0, 16, 4, 0, 0, 0}},
                        {1, 1, 0, 0, 2, {0, 0, 1, 0, 0, 0, 0}}};
  for (const Case& k : cases) {
    ResetTestControls();
    BoxSpec spec;
    spec.nx = k.nx;
    spec.ny = k.ny;
    spec.nz = 1;
    spec.i0 = k.i0;
    spec.j0 = k.j0;
    BuildBoxGrid(spec);
    BuildMultigridLevels();
    EXPECT_EQ(NoMultigridLevels, k.levels) << k.nx << " x " << k.ny;
    for (int level = 2; level <= k.levels; ++level) {
      const BlockRecord& r = BlockTable[level];
      EXPECT_EQ(r.lastcell - r.firstcell + 1, k.cells[level]) << k.nx << " x " << k.ny << " level " << level;
    }
    // The dropped single-cell level no longer counts as a level block.
    const BlockRecord& dropped = BlockTable[k.levels + 1];
    if (k.nx <= 4) {
      EXPECT_EQ(dropped.appendkind, 0);
      EXPECT_EQ(dropped.gridlevel, 0);
      EXPECT_EQ(dropped.firstcell, dropped.lastcell);
      EXPECT_EQ(ChildLists[BlockTable[k.levels].firstcell][0], 0);
    }
  }
}

// In slide runs a column takes part from its lowest cell whose counter is above 1.
TEST(MultigridLevels, SlideCountersChooseTheColumnCells) {
  const BoxGrid g = TenByFour(0);
  if (!Cslidecount) Cslidecount = new int[CellCapacity]();
  for (int c = 1; c <= NoCells; ++c) Cslidecount[c] = 2;
  for (int k = 1; k <= 4; ++k) Cslidecount[g.Cell(3, 2, k)] = 1;
  const int counters[5] = {0, 1, 2, 3, 1};
  for (int k = 1; k <= 4; ++k) Cslidecount[g.Cell(4, 2, k)] = counters[k];
  SlideOption = 6;
  BuildMultigridLevels();
  SlideOption = 0;
  EXPECT_EQ(BlockTable[2].lastcell - BlockTable[2].firstcell + 1, 39);
  EXPECT_EQ(LevelCellTable[3][2][1], 0);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(ChildLists[g.Cell(3, 2, k)][0], 0);
  EXPECT_EQ(Ccelle[LevelCellTable[2][2][1]], 0);
  const int n = LevelCellTable[4][2][1];
  EXPECT_EQ(ChildLists[n][1], g.Cell(4, 2, 2));
  EXPECT_EQ(ChildLists[n][2], g.Cell(4, 2, 4));
  EXPECT_EQ(ChildLists[g.Cell(4, 2, 1)][0], 0);
  EXPECT_EQ(ChildLists[g.Cell(4, 2, 3)][0], n);
}

// Block 1 (columns 1..3) and block 2 (columns 5..7) meet in plan; their columns are joined by
// linked surface pairs, and so are their coarse cells on every level.
TEST(MultigridLevels, LinkedBlocksHaveLinkedLevelCells) {
  ResetTestControls();
  NoConnections = NoConnectionsGrid = NoLinkedPairs = 0;
  BoxSpec spec;
  spec.nx = 3;
  spec.ny = 2;
  spec.nz = 2;
  const BoxGrid one = BuildBoxGrid(spec);
  spec.i0 = 4;
  spec.x0 = 3 * spec.dx;
  const BoxGrid two = AddBoxBlock(spec);
  for (int j = 1; j <= 2; ++j) {
    const int top = one.Cell(3, j, 2);
    ASSERT_EQ(AddConnection(Cpoint2[top], Cpoint3[top], top, kEast), 1);
  }
  ASSERT_EQ(NoLinkedPairs, 4);
  metric();
  BedMake();
  BuildMultigridLevels();
  // e = 5: 4 levels; block 1 has level-3 cells at (1, 1) and (3, 1), block 2 at (5, 1), (7, 1).
  ASSERT_EQ(NoMultigridLevels, 4);
  for (int level = 2; level <= 4; ++level) {
    const int slot = level - 1;
    const int west = level < 4 ? LevelCellTable[3][1][slot] : LevelCellTable[1][1][slot];
    const int east = LevelCellTable[5][1][slot];
    ASSERT_GT(west, 0);
    ASSERT_GT(east, 0);
    EXPECT_EQ(Ccelle[west], east) << "level " << level;
    EXPECT_EQ(Ccellw[east], west) << "level " << level;
  }
  EXPECT_EQ(Ccelle[LevelCellTable[3][2][1]], LevelCellTable[5][2][1]);
  (void)two;
}

TEST(MultigridLevels, TooFewCellsEndTheRun) {
  TenByFour(0);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        CellCapacity = MaxCeller = 200;  // room for 39 level cells
        BuildMultigridLevels();
      },
      ::testing::ExitedWithCode(ExitStatus(-1)),
      "Error: Number of cells in the unstructured arrays are too small\n"
      "when using the multi-grid solver, as it needs extra arrays. \n"
      "Increase the array sizes on the F 65 data set.\n"
      "Current value that needs increase: 200\n");
}

TEST(MultigridLevels, BlockAtTheLastGridLineEndsTheRunFirst) {
  TenByFour(0);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        BlockTable[1].jend = jnumber;
        CellCapacity = 0;  // nothing may be numbered before the check
        BuildMultigridLevels();
      },
      ::testing::ExitedWithCode(ExitStatus(-44)),
      "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
}
