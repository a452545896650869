// The soil block of the slide and groundwater computations built by the grid generator
// itself (F 262 without a second F 289 value), on the sloping channel of 19 x 5 columns of
// 4 cells (cells 1 .. 380, points 1 .. 600).
#include <cmath>

#include "common/sound_grid.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gridgen/slide_block.h"
#include "gridgen_fixture.h"
#include "model/process.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double Bed(int i) { return 2.0 - (i - 1) * 16.0 / 1024.0; }

// Sum of the cell volumes of column (i, j): its bottom cell and the cells above it.
double ColumnVolume(int i, int j) {
  double v = 0.0;
  int c = static_cast<int>(zval[i][j][0]);
  for (int n = 0; c > 0 && n < 50; ++n, c = Ccellt[c]) v += Cvolume[c];
  return v;
}

class SoilBlockOfTheGenerator : public GridgenCase {
 protected:
  void Generate(const std::string& extra = "", const std::string& g1 = "G 1 22 16 6 1\n") {
    Load(g1 + "F 262 1 5.3e-6\n" + extra + "F 2 YX\n", ChannelKoosurf());
    ReadKoosurf();
    SoilBlockInitialised = 0;  // as in a fresh run
  }
};

}  // namespace

// First generation: the slide level starts at the bed, so the soil above it is empty and
// every one of the 95 soil columns has only its thin bottom cell, 1 mm below the bed.
TEST_F(SoilBlockOfTheGenerator, FirstGenerationHasOneBottomCellPerColumn) {
  Generate();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_TRUE(Has(Log(), "Warning: F 262 data is set without setting slide data set F 236\n")) << Log();
  EXPECT_TRUE(Has(Log(), "End Unstructure 475 cells\n")) << Log();
  ASSERT_EQ(NoBlocks, 2);
  const BlockRecord& b = BlockTable[2];
  EXPECT_EQ(b.jstart, 9);
  EXPECT_EQ(b.jend, 13);
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 20);
  EXPECT_EQ(b.special, 1);
  EXPECT_EQ(G26Flags[2], 0);
  EXPECT_EQ(b.firstcell, 381);
  EXPECT_EQ(b.lastcell, 475);
  EXPECT_EQ(NoCells, 475);
  // 120 grid points of two levels each beside the 600 points of block 1.
  EXPECT_EQ(NoPoints, 840);
  EXPECT_EQ(b.lastpoint, 840);
  for (int j = 8; j <= 13; ++j)
    for (int i = 1; i <= 20; ++i) {
      const int ja = j - 7;
      EXPECT_EQ(zval[i][j][znumber], zval[i][ja][1]) << i << " " << j;
      EXPECT_EQ(Surfaces[5][i][j], zval[i][ja][1]);
      EXPECT_EQ(Surfaces[5][i][ja], zval[i][ja][1]);
      EXPECT_NEAR(zval[i][j][1], std::min(Surfaces[3][i][ja], Bed(i) - 0.001), 1e-12);
      EXPECT_EQ(xcoord[i][j], xcoord[i][ja]);
      EXPECT_EQ(ycoord[i][j], ycoord[i][ja]);
    }
  EXPECT_EQ(SoilBlockInitialised, 1);
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_GT(g.smallestVolume, 0.0);
  for (int j = 9; j <= 13; ++j)
    for (int i = 2; i <= 20; ++i) {
      const int c = static_cast<int>(zval[i][j][0]);
      ASSERT_GT(c, 380);
      EXPECT_EQ(Ccellt[c], 0);
      // 16 m x 2 m times the mean height at the corners, from the soil bottom to the bed.
      double h = 0.0;
      for (int pi = i - 1; pi <= i; ++pi)
        for (int pj = j - 1; pj <= j; ++pj) h += 0.25 * (zval[pi][pj][znumber] - zval[pi][pj][1]);
      EXPECT_NEAR(Cvolume[c], 32.0 * h, 1e-9) << i << " " << j;
    }

  // A second generation keeps the block and its bed cells.
  const int bedCells = NoBedCells;
  ASSERT_GT(bedCells, 0);
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(NoBedCells, bedCells);
  EXPECT_EQ(NoCells, 475);
  EXPECT_EQ(BlockTable[2].jstart, 9);
}

// Later generations take the slide level from the bed cells that the slide flagged: with
// the slide level 0.6 m below the bed and the lowest movable bed 1 m below it, each inner
// soil column gets its bottom cell between the two and three upper cells above the slide
// level, and the column's cells fill the soil from 1 m below the bed up to the bed.
TEST_F(SoilBlockOfTheGenerator, FlaggedBedCellsCarryTheSlideLevel) {
  Generate();
  ASSERT_EQ(Unstructure(), 1);
  metric();
  BedMake();
  for (int i = 0; i <= 21; ++i)
    for (int j = 0; j <= 7; ++j) Surfaces[3][i][j] = zval[i][j][1] - 1.0;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int i = Bkooi[b], j = Bkooj[b];
    Bflag[b] = 1;
    // The soil columns lie under the water columns seven grid lines lower in j.
    Bslidelevel[b] = (j >= 9 ? 0.5 * (Bed(i - 1) + Bed(i)) : 0.0) - 0.6;
  }
  ASSERT_EQ(Unstructure(), 1);
  for (int i = 3; i <= 19; ++i)
    for (int j = 9; j <= 12; ++j) {
      // The mean of the four columns around the point, 0.6 m below their mean bed.
      const double expected = 0.25 * (Bed(i - 1) + 2 * Bed(i) + Bed(i + 1)) - 0.6;
      EXPECT_NEAR(Surfaces[5][i][j], expected, 1e-12) << i << " " << j;
    }
  metric();
  for (int j = 10; j <= 12; ++j)
    for (int i = 4; i <= 19; ++i) {
      EXPECT_EQ(NoCellsColumn[i][j], 3) << i << " " << j;
      EXPECT_NEAR(ColumnVolume(i, j), 32.0 * 1.0, 1e-9) << i << " " << j;
      // The bottom cell sees its lowest upper cell above it; that cell has none below it.
      const int c = static_cast<int>(zval[i][j][0]);
      const int up = Ccellt[c];
      ASSERT_GT(up, c);
      EXPECT_EQ(Ccellb[up], 0);
    }
}

// A grid of two computational blocks has no room for the soil block.
TEST_F(SoilBlockOfTheGenerator, SecondBlockOfTheGridIsRefused) {
  Load("G 1 10 12 7 1\nF 262 1 5.3e-6\nF 2 YX\n", Koosurf(5, 3, 4.0, 2.0, 0.0, [](int, int) { return 1.0; }));
  ReadKoosurf();
  WriteFile("koosurf", NorthBlockKoosurf(0.3));
  AddBlockFromKoosurf();
  ASSERT_EQ(NoBlocks, 2);
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_TRUE(Has(Log(), "block 2 is not the soil block and would be overwritten by it\n\n")) << Log();
}

// The soil rows 8 .. 13 need a G 1 grid of more than 13 lines in j: refused before any is written.
TEST_F(SoilBlockOfTheGenerator, NoRoomInJIsRefusedFirst) {
  Generate("", "G 1 22 13 6 1\n");
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-44)), "");
  EXPECT_TRUE(EndsWith(Log(), "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n")) << Log();
}

// Room for block 1 but not for the soil block: the F 65 report and the exports, then -1.
TEST_F(SoilBlockOfTheGenerator, FullArraysGiveTheReport) {
  Generate("F 65 420 80000 50000 10000 1000\n");
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
                       "NoPoints=")) << log;
  EXPECT_TRUE(Has(log, "MaxCeller=420\n")) << log;
  EXPECT_TRUE(EndsWith(log, "the control file.\n\n")) << log;
  EXPECT_FALSE(ReadFile(dir_ + "/koosurf.1").empty());
  EXPECT_FALSE(ReadFile(dir_ + "/control.new").empty());
}

// The plainer form: one cell per soil column from the soil bottom (0.1 m below the slide
// level) up to the bed, numbered column by column after block 1.
TEST_F(SoilBlockOfTheGenerator, PlainFormHasOneCellPerColumn) {
  Generate();
  ASSERT_EQ(Unstructure(), 1);
  for (int i = 0; i <= 21; ++i)
    for (int j = 0; j <= 7; ++j) Surfaces[3][i][j] = zval[i][j][1];
  ASSERT_EQ(AppendSlideBlock2(1), 0);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(NoCells, 475);
  metric();
  for (int j = 9; j <= 13; ++j)
    for (int i = 2; i <= 20; ++i) {
      const int c = static_cast<int>(zval[i][j][0]);
      EXPECT_EQ(c, 380 + (j - 9) * 19 + (i - 1)) << i << " " << j;
      EXPECT_EQ(Ccellt[c], 0);
      EXPECT_NEAR(Cvolume[c], 32.0 * 0.1, 1e-9) << i << " " << j;
    }
}

// A G 13 area over block 1 leaves the soil under it without cells, and without cell numbers:
// the soil cells stay numbered without gaps and every one of them has its faces.
TEST_F(SoilBlockOfTheGenerator, OutblockedAreaReservesNoSoilCells) {
  Generate("G 13 1 14 15 3 4 2 6\n");
  ASSERT_EQ(Unstructure(), 1);
  for (int i = 14; i <= 15; ++i)
    for (int j = 10; j <= 11; ++j) EXPECT_EQ(zval[i][j][0], 0.0) << i << " " << j;
  EXPECT_EQ(NoCells, 380 - 16 + 95 - 4);
  EXPECT_EQ(BlockTable[2].lastcell - BlockTable[2].firstcell + 1, 91);
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
}
