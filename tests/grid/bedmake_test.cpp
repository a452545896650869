// Bed cells of the water columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/runstate.h"

namespace {

class BedMakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    DebugTrace = 0;
    F394Option = 0;
    DischargeGroupOption = 0;
    F314Option2 = 0;
  }
};

// Two computational blocks of 3 x 2 and 4 x 1 columns, the second beyond the first in i,
// with 2 and 3 cells per column and different depths.
void BuildTwoBlocks(BoxGrid* a, BoxGrid* b) {
  BoxSpec s1;
  s1.nx = 3, s1.ny = 2, s1.nz = 2, s1.dx = 2.0, s1.dy = 1.0, s1.depth = 1.0;
  *a = BuildBoxGrid(s1);
  BoxSpec s2;
  s2.nx = 4, s2.ny = 1, s2.nz = 3, s2.dx = 1.0, s2.dy = 0.5, s2.depth = 1.5;
  s2.i0 = 5, s2.j0 = 0, s2.x0 = 10.0;
  *b = AddBoxBlock(s2);
}

TEST_F(BedMakeTest, NumbersTheColumnsOfTwoBlocks) {
  BoxGrid a, b;
  BuildTwoBlocks(&a, &b);
  // An appended column block gets an empty bed-cell range after the others.
  NoBlocks = 3;
  BlockTable[3].appendkind = 1;
  metric();
  BedMake();
  EXPECT_EQ(NoBedCells, 10);
  EXPECT_EQ(BlockTable[1].firstbed, 1);
  EXPECT_EQ(BlockTable[1].lastbed, 6);
  EXPECT_EQ(BlockTable[2].firstbed, 7);
  EXPECT_EQ(BlockTable[2].lastbed, 10);
  EXPECT_EQ(BlockTable[3].firstbed, 11);
  EXPECT_EQ(BlockTable[3].lastbed, 10);
  // Block 1: i outer, j inner.
  const int ij1[6][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
  for (int n = 0; n < 6; ++n) {
    const int bed = n + 1, i = ij1[n][0], j = ij1[n][1];
    SCOPED_TRACE(bed);
    EXPECT_EQ(Bkooi[bed], i);
    EXPECT_EQ(Bkooj[bed], j);
    EXPECT_EQ(BedCellOf[i][j], bed);
    EXPECT_EQ(Bcellb[bed], a.Cell(i, j, 1));
    EXPECT_EQ(Bnocells[bed], 2);
    EXPECT_DOUBLE_EQ(Bdepth[bed], 1.0);
    EXPECT_DOUBLE_EQ(Barea[bed], 2.0);
    EXPECT_EQ(Cbedcell[a.Cell(i, j, 1)], bed);
    EXPECT_EQ(Cbedcell[a.Cell(i, j, 2)], bed);
  }
  for (int n = 0; n < 4; ++n) {
    const int bed = 7 + n, i = 6 + n, j = 1;
    SCOPED_TRACE(bed);
    EXPECT_EQ(Bkooi[bed], i);
    EXPECT_EQ(Bkooj[bed], j);
    EXPECT_EQ(Bcellb[bed], b.Cell(i, j, 1));
    EXPECT_EQ(Bnocells[bed], 3);
    EXPECT_DOUBLE_EQ(Bdepth[bed], 1.5);
    EXPECT_DOUBLE_EQ(Barea[bed], 0.5);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Cbedcell[b.Cell(i, j, k)], bed);
  }
  EXPECT_EQ(BedCellOf[4][1], 0);  // between the blocks
  EXPECT_EQ(Cbedcell[0], 0);
}

TEST_F(BedMakeTest, DepthIsTwiceTheSumOfHalfHeights) {
  // Three cells of half heights 0.1, 0.2 and 0.3 give a depth of 1.2.
  BoxSpec s;
  s.nx = 1, s.ny = 1, s.nz = 3, s.depth = 1.2;
  BoxGrid g = BuildBoxGrid(s);
  const double levels[4] = {0.0, 0.2, 0.6, 1.2};
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 1; ++j)
      for (int k = 0; k <= 3; ++k) Pz[g.Point(i, j, k)] = levels[k];
  metric();
  BedMake();
  EXPECT_DOUBLE_EQ(Ckdist[g.Cell(1, 1, 2)], 0.2);
  EXPECT_NEAR(Bdepth[1], 1.2, 1e-15);
}

TEST_F(BedMakeTest, SecondCallRelinksWithoutRenumbering) {
  BoxGrid g = BuildBoxGrid();
  metric();
  BedMake();
  ASSERT_EQ(NoBedCells, 2);
  // The east column dries out and the west column loses its top cell.
  zval[2][1][0] = 0.0;
  Ccellt[g.Cell(1, 1, 1)] = 0;
  Bsedbalance[1] = 7.0;
  BedMake();
  EXPECT_EQ(NoBedCells, 2);
  EXPECT_EQ(Bkooi[2], 2);
  EXPECT_EQ(Bcellb[1], g.Cell(1, 1, 1));
  EXPECT_EQ(Bnocells[1], 1);
  EXPECT_DOUBLE_EQ(Bdepth[1], 0.5);
  EXPECT_EQ(Bcellb[2], 0);
  EXPECT_EQ(Bnocells[2], 0);
  EXPECT_DOUBLE_EQ(Bdepth[2], 0.0);
  EXPECT_EQ(Cbedcell[g.Cell(1, 1, 2)], 0);
  EXPECT_EQ(Cbedcell[g.Cell(2, 1, 1)], 0);
  EXPECT_DOUBLE_EQ(Bsedbalance[1], 7.0);  // set to 0 only when the bed cells are numbered
}

TEST_F(BedMakeTest, SavesOldColumnsAfterARegeneration) {
  BoxGrid g = BuildBoxGrid();
  metric();
  BedMake();
  SaveColumnsFlag = 1;
  Ccellt[g.Cell(2, 1, 1)] = 0;  // the east column now has one cell
  BedMake();
  EXPECT_EQ(SaveColumnsFlag.load(), 0);
  EXPECT_EQ(Bnocells_old[2], 2);
  EXPECT_DOUBLE_EQ(Bdepth_old[2], 1.0);
  EXPECT_EQ(Bcellt_old[2], g.Cell(2, 1, 1));
  EXPECT_EQ(Bnocells[2], 1);
}

TEST_F(BedMakeTest, OldGeometryCopyByF147) {
  BoxGrid g = BuildBoxGrid();
  metric();
  const int c = g.Cell(1, 1, 2);
  struct Case {
    int option;
    double kdist_old, zcenter_old;
  } cases[] = {{2, 0.25, 0.0}, {0, 0.0, 0.75}, {1, 0.0, 0.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.option);
    Ckdist_old[c] = 0.0;
    Czcenter_old[c] = 0.0;
    F147Option2 = k.option;
    BedMake();
    EXPECT_DOUBLE_EQ(Ckdist_old[c], k.kdist_old);
    EXPECT_DOUBLE_EQ(Czcenter_old[c], k.zcenter_old);
  }
}

TEST_F(BedMakeTest, TraceLinesAndSurfaceChangeCleared) {
  DebugTrace = 1;
  BuildBoxGrid();
  metric();
  LogTruncate();
  Bdzsurface[1] = 0.3;
  BedMake();
  EXPECT_EQ(TestLog(), "Start BedMake\nEnd BedMake\n");
  EXPECT_DOUBLE_EQ(Bdzsurface[1], 0.0);
}

// In a child process: the window's thread, once marked, stays marked for the whole process, and
// every later test of the program would be that thread, whose halts are passed over.
TEST_F(BedMakeTest, CheckpointFiveHoldsTheWorker) {
  BuildBoxGrid();
  metric();
  EXPECT_EXIT(
      {
        MarkWindowThread();  // a window exists to release the worker
        PauseFlag = 5;
        std::atomic<bool> done{false};
        std::thread worker([&] {
          BedMake();
          done = true;
        });
        // Wait until the worker shows that it waits at the checkpoint; it has numbered nothing.
        while (GetStatusText() != "PauseFlag = 5, before interpolation")
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool held = !done.load() && NoBedCells == 0;
        PauseFlag = 0;
        worker.join();
        std::fprintf(stderr, "held %d, bed cells after %d\n", held ? 1 : 0, NoBedCells);
        _exit(held && NoBedCells == 2 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(BedMakeTest, GroupBedCellsUnderBottomSurfaces) {
  BoxGrid g = BuildBoxGrid();
  F394Option = 1;
  DischargeGroup& grp = DischargeGroups[2];
  DischargeGroups[1].bedcells[0] = 0;
  grp.surfaces = 3;
  grp.surf[0] = Csurfe[g.Cell(2, 1, 1)];  // Fcell1: the bottom cell of the east column
  grp.surf[1] = Csurfe[g.Cell(2, 1, 2)];  // not a bottom cell
  grp.surf[2] = Csurfw[g.Cell(1, 1, 1)];  // Fcell1 0: Fcell2 is the west bottom cell
  metric();
  BedMake();
  EXPECT_EQ(grp.bedcells[0], 2);
  EXPECT_EQ(grp.bedcells[1], 2);
  EXPECT_EQ(grp.bedcells[2], 1);
  grp.surfaces = 0;
  grp.bedcells[0] = 0;
}

TEST_F(BedMakeTest, RegenerationRebuildsTheDischargeSurfaces) {
  // After a regeneration the groups are found again: by F 314 for the default groups, else
  // from each active group's own points.
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    BoxGrid g = BuildBoxGrid();
    metric();
    BedMake();
    for (int k = 1; k <= 2; ++k) {
      DischargeGroup& d = DischargeGroups[k];
      d.surfaces = 0;
      d.discharge = 1000.0;
      d.inflow = k == 1;
      d.lowlevel = 1;
      d.levels = 999;
      d.xyno = 1;
      d.x[0] = k == 1 ? 0.0 : 4.0;
      d.y[0] = 0.5;
    }
    DischargeGroupOption = F314Option2 = mode;
    SaveColumnsFlag = 1;
    RegridFieldsFlag = 1;
    BedMake();
    EXPECT_EQ(RegridFieldsFlag.load(), 0);
    EXPECT_EQ(DischargeGroups[1].surfaces, 2);
    EXPECT_EQ(DischargeGroups[2].surfaces, 2);
    EXPECT_EQ(CgroupMark[g.Cell(1, 1, 1)], 1);
    EXPECT_EQ(CgroupMark[g.Cell(2, 1, 2)], -2);
    for (int k = 1; k <= 2; ++k) std::memset(&DischargeGroups[k], 0, sizeof(DischargeGroup));
  }
}

TEST_F(BedMakeTest, ColumnBlockCellsTakeTheBedCellsOfTheirColumns) {
  BoxGrid g = BuildBoxGrid();
  metric();
  Hydrostatic = 1;
  // A depth-averaged column block appended after the grid: one cell per column.
  LevelCellTable[1][1][1] = NoCells + 1;
  LevelCellTable[2][1][1] = NoCells + 2;
  NoCells += 2;
  BedMake();
  EXPECT_EQ(Cbedcell[LevelCellTable[1][1][1]], 1);
  EXPECT_EQ(Cbedcell[LevelCellTable[2][1][1]], 2);
  EXPECT_EQ(Cbedcell[g.Cell(2, 1, 2)], 2);
  Hydrostatic = 0;
}

TEST_F(BedMakeTest, NotOnTheWindowThreadWhileAWorkerComputes) {
  BuildBoxGrid();
  metric();
  EXPECT_EXIT(
      {
        MarkWindowThread();
        ComputingFlag = 1;
        BedMake();
        _exit(NoBedCells == 0 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(BedMakeTest, ColumnWalksAreBounded) {
  BoxGrid g = BuildBoxGrid();
  metric();
  Ccellt[g.Cell(2, 1, 2)] = g.Cell(2, 1, 1);
  EXPECT_EXIT(BedMake(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(TestLog().find("Grid error in BedMake: the column of cell 3 has more than"), std::string::npos)
      << TestLog();
}

TEST_F(BedMakeTest, BlockOutsideTheGridIsAnError) {
  BuildBoxGrid();
  metric();
  BlockTable[1].iend = inumber + 1;
  EXPECT_EXIT(BedMake(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(TestLog().find("Grid error in BedMake: block 1 has columns"), std::string::npos) << TestLog();
}

}  // namespace
