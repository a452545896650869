// Blocks appended by grid generation: the column block of the depth-averaged (F 68) and
// shallow-water (F 311) solvers and the soil block under block 1 (F 262 with a second F 289
// value), on the sloping channel of 19 x 5 columns of 4 cells (cells 1 .. 380).
#include <cmath>
#include <vector>

#include "flow/discharge_surfaces.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "common/sound_grid.h"
#include "gridgen_fixture.h"
#include "model/process.h"
#include "solver/active_range.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sum of the cell volumes of column (i, j), walked up from its bottom cell.
double ColumnVolume(int i, int j) {
  double v = 0.0;
  int c = static_cast<int>(zval[i][j][0]);
  for (int n = 0; c > 0 && n < 50; ++n, c = Ccellt[c]) v += Cvolume[c];
  return v;
}

// Geometry and bed cells, then the grid checks and the closure of every cell and face over
// the whole grid: no check error, every cell with volume, closed and sharing its faces.
void ExpectSoundGrid() {
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  EXPECT_LT(g.worstClosure, 1e-12) << "cell " << g.worstClosureCell;
  EXPECT_LT(g.worstSharedFace, 1e-12) << "surface " << g.worstSharedSurface;
}

// Column cell of column (i, j) of the channel: numbered j outer, i inner after cell 380.
int ColumnCell(int i, int j) { return 380 + (j - 2) * 19 + (i - 2) + 1; }

}  // namespace

TEST_F(GridgenCase, DepthAveragedBlockHasOneCellPerColumn) {
  Load("G 1 22 8 6 1\nF 68 3\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  const BlockRecord& b = BlockTable[2];
  EXPECT_EQ(b.appendkind, 1);
  EXPECT_EQ(b.firstcell, 381);
  EXPECT_EQ(b.lastcell, 475);
  EXPECT_EQ(NoCells, 475);
  EXPECT_EQ(b.firstpoint, BlockTable[1].lastpoint);  // the point count before the block
  EXPECT_EQ(b.firstsurface, BlockTable[1].lastsurface + 1);
  EXPECT_EQ(NoCellsGrid, 380);
  EXPECT_EQ(FirstCell, 381);
  EXPECT_EQ(LastCell, 475);
  ExpectSoundGrid();
  for (int j = 2; j <= 6; ++j)
    for (int i = 2; i <= 20; ++i) {
      const int c = ColumnCell(i, j);
      ASSERT_EQ(LevelCellTable[i][j][1], c);
      EXPECT_EQ(Ccelltype[c], 1);
      EXPECT_NEAR(Cvolume[c], ColumnVolume(i, j), 1e-9) << i << " " << j;
      EXPECT_EQ(Ccelle[c], i < 20 ? ColumnCell(i + 1, j) : 0);
      EXPECT_EQ(Ccellw[c], i > 2 ? ColumnCell(i - 1, j) : 0);
      EXPECT_EQ(Ccelln[c], j < 6 ? ColumnCell(i, j + 1) : 0);
      EXPECT_EQ(Ccells[c], j > 2 ? ColumnCell(i, j - 1) : 0);
      EXPECT_EQ(Ccellt[c], 0);
      EXPECT_EQ(Ccellb[c], 0);
    }
  // The columns keep their own bottom cells.
  EXPECT_EQ(static_cast<int>(zval[2][2][0]), 1);

  // A new generation replaces the block.
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(NoCells, 475);
  EXPECT_EQ(BlockTable[2].firstcell, 381);
}

// A column whose four corners are dry gets no cell, and its neighbours a wall there.
TEST_F(GridgenCase, DryColumnGetsNoColumnCell) {
  auto depth = [](int i, int j) { return (i == 5 || i == 6) && (j == 3 || j == 4) ? 0.0 : 1.0; };
  Load("G 1 22 8 6 1\nF 68 1\nF 2 YX\n", Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, depth));
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(zval[6][4][0], 0.0);
  EXPECT_EQ(LevelCellTable[6][4][1], 0);
  EXPECT_EQ(BlockTable[2].lastcell - BlockTable[2].firstcell + 1, 94);
  EXPECT_EQ(Ccelle[LevelCellTable[5][4][1]], 0);
  EXPECT_EQ(Ccellw[LevelCellTable[7][4][1]], 0);
  EXPECT_EQ(Ccelln[LevelCellTable[6][3][1]], 0);
  EXPECT_EQ(Ccells[LevelCellTable[6][5][1]], 0);
  ExpectSoundGrid();
  for (int j = 2; j <= 6; ++j)
    for (int i = 2; i <= 20; ++i)
      if (const int c = LevelCellTable[i][j][1]) { EXPECT_NEAR(Cvolume[c], ColumnVolume(i, j), 1e-9); }
}

// F 311 = 1: the column cells span bed to water level, and block 1's columns point at them.
TEST_F(GridgenCase, ShallowWaterBlockTakesOverTheColumns) {
  Load("G 1 22 8 6 1\nF 311 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  const BlockRecord& b = BlockTable[2];
  EXPECT_EQ(b.appendkind, 1);
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 20);
  EXPECT_EQ(b.jstart, 2);
  EXPECT_EQ(b.jend, 6);
  EXPECT_EQ(NoCells, 475);
  ExpectSoundGrid();
  for (int j = 2; j <= 6; ++j)
    for (int i = 2; i <= 20; ++i) {
      const int c = ColumnCell(i, j);
      EXPECT_EQ(static_cast<int>(zval[i][j][0]), c);
      double depth = 0.0;
      for (int a = i - 1; a <= i; ++a)
        for (int d = j - 1; d <= j; ++d) depth += 0.25 * (zval[a][d][znumber] - zval[a][d][1]);
      EXPECT_NEAR(Cvolume[c], 32.0 * depth, 1e-9);
      EXPECT_EQ(Ccelle[c], i < 20 ? ColumnCell(i + 1, j) : 0);
    }
}

TEST_F(GridgenCase, FullArraysStopTheColumnBlock) {
  // Room for the grid's 380 cells but not for its 95 column cells.
  Load("G 1 22 8 6 1\nF 65 420 80000 50000 10000 1000\nF 68 3\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-5)), "");
  EXPECT_TRUE(Has(Log(), "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
                         " \t\t\t\tNoPoints, NoSurfaces, NoCells = 600 "))
      << Log();
}

TEST_F(GridgenCase, FullBlockTableStopsTheColumnBlock) {
  Load("G 1 22 8 6 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  NoBlocks = 99;
  EXPECT_EXIT(AddDepthAveragedBlock(), ::testing::ExitedWithCode(ExitStatus(-2)), "");
  EXPECT_TRUE(Has(Log(), "Error: too many blocks, at most 99\n"));
}

// The grid levels go with the grid: a regeneration drops them, and building them again
// gives the same levels.
TEST_F(GridgenCase, RegenerationReplacesTheGridLevels) {
  Load("G 1 22 8 6 1\nF 152 3\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  BuildGridLevels();
  // 95 columns, then anchors every 2 columns: 10 x 3 groups of which 9 x 2 are whole.
  ASSERT_EQ(NoBlocks, 3);
  EXPECT_EQ(BlockTable[2].lastcell - BlockTable[2].firstcell + 1, 95);
  EXPECT_EQ(BlockTable[3].lastcell - BlockTable[3].firstcell + 1, 18);
  const int cells = NoCells, surfaces = NoSurfaces;
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(NoCells, 380);
  BuildGridLevels();
  EXPECT_EQ(NoBlocks, 3);
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(NoSurfaces, surfaces);
  metric();
  double grid = 0.0, two = 0.0, three = 0.0;
  for (int c = 1; c <= 380; ++c) grid += Cvolume[c];
  for (int c = BlockTable[2].firstcell; c <= BlockTable[2].lastcell; ++c) two += Cvolume[c];
  for (int c = BlockTable[3].firstcell; c <= BlockTable[3].lastcell; ++c) three += Cvolume[c];
  EXPECT_NEAR(two, grid, 1e-9);
  EXPECT_LT(three, grid);  // the last row and column of columns are in no whole group
}

namespace {

// Soil thickness (bed minus lowest movable level) at grid point i of the channel.
double Thickness(int i) {
  if (i <= 3) return 0.01;  // thinner than the first F 94 value, 0.028 m
  if (i <= 7) return 0.3;   // 2 levels
  if (i <= 11) return 0.8;  // 2 + (int) (0.8^0.6 x 4) = 5 levels
  return 2.0;               // 2 + min(2^0.6 x 4, 4) = 6 levels
}
double Uniform(int) { return 2.0; }

}  // namespace

// The channel with a soil block: F 262 and a second F 289 value, the lowest movable bed
// (plane 3) the given thickness below the bed, G 1 with room for the block in j.
class SoilBlock : public GridgenCase {
 protected:
  void Generate(const std::string& extra, int jnumber = 16, double (*thickness)(int) = Thickness) {
    Load("G 1 22 " + std::to_string(jnumber) + " 6 1\nF 262 1 0\nF 289 0 1 0 0\n" + extra + "F 2 YX\n",
         ChannelKoosurf());
    ReadKoosurf();
    for (int i = 1; i <= 20; ++i)
      for (int j = 1; j <= 6; ++j) Surfaces[3][i][j] = zval[i][j][1] - thickness(i);
  }
};

// Two empty lines beyond block 1 in j; layers by the depth rule with the soil thickness;
// each column filled from plane 3 to the bed.
TEST_F(SoilBlock, ColumnsFillTheSoilUnderTheBed) {
  Generate("");
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  const BlockRecord& b = BlockTable[2];
  EXPECT_EQ(b.special, 1);
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 20);
  EXPECT_EQ(b.jstart, 9);
  EXPECT_EQ(b.jend, 13);
  EXPECT_EQ(b.firstcell, 381);
  EXPECT_EQ(b.firstpoint, BlockTable[1].lastpoint + 1);
  // Per row: columns 2, 3 none; 4..7 one cell; 8..11 four; 12..20 five.
  const int expected[21] = {0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  for (int j = 9; j <= 13; ++j)
    for (int i = 2; i <= 20; ++i) {
      EXPECT_EQ(NoCellsColumn[i][j], expected[i]) << i << " " << j;
      if (expected[i] == 0) { EXPECT_EQ(zval[i][j][0], 0.0); }
    }
  EXPECT_EQ(NoCells, 380 + 5 * 65);
  EXPECT_EQ(b.lastcell, NoCells);
  // The soil block's plan grid and levels: block 1's points, from plane 3 to the bed.
  EXPECT_EQ(xcoord[7][10], xcoord[7][3]);
  EXPECT_EQ(ycoord[7][10], ycoord[7][3]);
  EXPECT_EQ(zval[7][10][znumber], zval[7][3][1]);
  EXPECT_EQ(zval[7][10][1], Surfaces[3][7][3]);
  ExpectSoundGrid();
  for (int j = 9; j <= 13; ++j)
    for (int i = 4; i <= 20; ++i) {
      const double mean = 0.5 * (Thickness(i - 1) + Thickness(i));
      EXPECT_NEAR(ColumnVolume(i, j), 16.0 * 2.0 * mean, 1e-9) << i << " " << j;
      EXPECT_EQ(ColumnArea[i][j], 32.0);
    }

  // A second generation rebuilds the block in place, the water grid unchanged.
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(BlockTable[2].special, 1);
  EXPECT_EQ(BlockTable[2].jstart, 9);
  EXPECT_EQ(BlockTable[1].lastcell, 380);
  EXPECT_EQ(NoCells, 380 + 5 * 65);
  ExpectSoundGrid();
}

// Five layers of 0.4 m under every column: the whole grid passes the grid checks, also
// after a second generation.
TEST_F(SoilBlock, UniformSoilPassesTheGridChecks) {
  Generate("", 16, Uniform);
  for (int pass = 1; pass <= 2; ++pass) {
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, 380 + 95 * 5);
    ExpectSoundGrid();
    for (int j = 9; j <= 13; ++j)
      for (int i = 2; i <= 20; ++i) EXPECT_NEAR(ColumnVolume(i, j), 32.0 * 2.0, 1e-9) << i << " " << j;
    }
}

// A G 13 area over block 1 leaves the soil under it without cells.
TEST_F(SoilBlock, OutblockedAreaHasNoSoilCells) {
  Generate("G 13 1 14 15 3 4 2 6\n");
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCellsColumn[14][3], 0);
  for (int i = 14; i <= 15; ++i)
    for (int j = 10; j <= 11; ++j) EXPECT_EQ(NoCellsColumn[i][j], 0) << i << " " << j;
  EXPECT_EQ(NoCellsColumn[14][9], 5);
  EXPECT_EQ(NoCellsColumn[13][10], 5);
  EXPECT_EQ(NoCells, 380 - 16 + 5 * 65 - 20);
  ExpectSoundGrid();
}

TEST_F(SoilBlock, NoRoomInJEndsTheRun) {
  Generate("", 13);  // the block would end on grid line 13
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-44)), "");
  EXPECT_TRUE(EndsWith(Log(), "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n")) << Log();
}

TEST_F(SoilBlock, FullArraysStopTheRun) {
  Generate("F 65 600 80000 50000 10000 1000\n");
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-5)), "");
  EXPECT_TRUE(Has(Log(), "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
                         " \t\t\t\tNoPoints, NoSurfaces, NoCells = 600 "))
      << Log();
}

// The slide column nearest a level: the top faces of the soil columns lie at the bed of
// block 1, 2 - (i - 1.5) / 64 m at the centre of column i.
TEST_F(SoilBlock, NearestLevelColumnOfASlide) {
  Generate("");
  ASSERT_EQ(Unstructure(), 1);
  ExpectSoundGrid();
  auto top = [](int i) { return 2.0 - (i - 1.5) / 64.0; };
  for (int b = 1; b <= NoBedCells; ++b) Bflag[b] = 0;
  for (auto [i, j] : {std::pair{15, 11}, std::pair{15, 10}, std::pair{16, 10}, std::pair{12, 12}})
    Bflag[BedCellOf[i][j]] = 7;
  Bflag[BedCellOf[15][3]] = 7;  // a column of block 1 does not count
  BVal[0] = 7;
  BVal[1] = 99;
  BVal[2] = 0;
  ASSERT_LT(BedCellOf[15][10], BedCellOf[15][11]);
  EXPECT_EQ(FindNearestLevelColumn(0, top(15) + 0.001), BedCellOf[15][10]);  // first of a tie
  EXPECT_EQ(FindNearestLevelColumn(0, top(16) - 0.001), BedCellOf[16][10]);
  EXPECT_EQ(FindNearestLevelColumn(0, 5.0), BedCellOf[12][12]);
  EXPECT_EQ(FindNearestLevelColumn(1, top(15)), 0);  // no column carries the label
  EXPECT_EQ(FindNearestLevelColumn(2, top(15)), 0);  // an empty slot
  NoBlocks = 1;
  EXPECT_EQ(FindNearestLevelColumn(0, top(15)), 0);  // no block 2
  NoBlocks = 2;
  BVal[0] = BVal[1] = 0;
}
