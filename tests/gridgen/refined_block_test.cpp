// The refined nested block of F 130 on the sloping channel: its block record, fine points,
// column marks and corner connections, added once per case; the grid it gives is whole.
#include <array>
#include <vector>

#include "common/sound_grid.h"
#include "grid/grid_checks.h"
#include "gridgen_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Unequal columns, and the corner links of the refined block: the two fine columns beside a
// corner meet there side to side (the south side of one on the west side of the other).
bool RefinedBlockCode(int code, int c) { return UnequalColumnCode(code, c) || CornerLink(code, c); }

int BlockCells(int b) { return BlockTable[b].lastcell - BlockTable[b].firstcell + 1; }

}  // namespace

// F 130 3 5 3 4 on the channel of 19 x 5 columns (block 1 ends at j = 6), with water in the
// refined block (F 238 1): the new block has i lines 1..16 and j lines 7..19; the coarse
// columns i = 2..6, j = 2..5 lie under it, and the five columns i = 2..6 at j = 6, with one
// neighbour in their own block, stay: across the block edge they meet the refined block.
TEST_F(GridgenCase, RefinedBlockOfTheChannel) {
  Load("G 1 22 21 6 1\nF 130 3 5 3 4\nF 238 1 2.9\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  const BlockRecord& r = BlockTable[2];
  EXPECT_EQ(r.istart, 2);
  EXPECT_EQ(r.iend, 16);
  EXPECT_EQ(r.jstart, 8);
  EXPECT_EQ(r.jend, 19);
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.ownlevels, 1);
  EXPECT_EQ(r.nlayers, 6);
  ASSERT_EQ(NoConnections, 12);
  // (iA, iB, jA, jB): at each corner the two fine positions beside the inner corner point,
  // linked to each other and to the coarse corner (1, 1), (6, 1), (6, 5) or (1, 5).
  const std::array<int, 4> expected[12] = {{3, 2, 8, 9},     {3, 1, 8, 1},     {2, 1, 9, 1},
                                           {15, 14, 17, 18}, {15, 6, 17, 5},   {14, 6, 18, 5},
                                           {14, 15, 8, 9},   {14, 6, 8, 1},    {15, 6, 9, 1},
                                           {2, 3, 17, 18},   {2, 1, 17, 5},    {3, 1, 18, 5}};
  for (int k = 0; k < 12; ++k) {
    const BlockConnection& c = BlockConnections[k];
    EXPECT_EQ((std::array<int, 4>{c.ia, c.ib, c.ja, c.jb}), expected[k]) << "record " << k + 1;
  }
  EXPECT_EQ(BlockCells(1), 300);
  for (int i = 2; i <= 20; ++i)
    for (int j = 2; j <= 6; ++j) {
      const bool gone = i <= 6 && j <= 5;
      EXPECT_EQ(NoCellsColumn[i][j], gone ? 0 : 4) << i << " " << j;
    }
  // Fine points on the coarse lines: the south-west corner pair, the first south point and the
  // first east point take the coarse positions.
  EXPECT_EQ(xcoord[3][8], xcoord[1][1]);
  EXPECT_EQ(ycoord[2][9], ycoord[1][1]);
  EXPECT_EQ(xcoord[4][8], xcoord[2][1]);
  EXPECT_EQ(zval[4][8][1], zval[2][1][1]);
  EXPECT_EQ(xcoord[15][10], xcoord[6][2]);
  EXPECT_EQ(ycoord[15][10], ycoord[6][2]);
  EXPECT_EQ(RegionFlag[6][8], 0);   // open ring column on the south side
  EXPECT_EQ(RegionFlag[5][8], 1);   // closed ring column
  EXPECT_EQ(RegionFlag[3][9], 1);   // inner corner
  EXPECT_EQ(RegionFlag[4][9], 0);   // interior

  // A later generation finds the block: neither a block nor connections are added.
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(NoConnections, 12);
  EXPECT_EQ(BlockCells(1), 300);
}

// The decimal weights of the 3 x 3 division: the coarse square (0, 0)-(3, 3) gives the fine
// points (1, 1) and (2, 2) a few millionths off.
TEST_F(GridgenCase, RefinedPointsByTheDecimalWeights) {
  Load("G 1 16 24 6 1\nF 130 3 4 3 4\nF 238 1 3.0\nF 2 YX\n",
       Koosurf(8, 8, 3.0, 3.0, 0.0, [](int, int) { return 1.0; }));
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int js = BlockTable[2].jstart;
  ASSERT_EQ(js, 10);
  EXPECT_NEAR(xcoord[2][js], 0.9999975, 1e-12);
  // 0.5 (0.33333 * 3 + 0.5 (0.33333 * 0.66667 * 3 + 0.44444 * 3))
  EXPECT_NEAR(ycoord[2][js], 0.999990833325, 1e-12);
  EXPECT_NEAR(xcoord[3][js + 1], 1.99998, 1e-12);
  EXPECT_NEAR(ycoord[3][js + 1], 1.99998333, 1e-8);
}

// Without a water level for the refined block (F 238 1), or with one below its bed, the block
// gets no cells while the coarse columns under it lose theirs: the log says that nothing is
// refined and names the rectangle, and the grid, walled off around the rectangle inside the
// river, is refused naming F 130. With water in the block nothing is said.
TEST_F(GridgenCase, DryRefinedBlockIsNamed) {
  struct Case {
    const char* level;
    const char* says;
  };
  for (const Case& k : {Case{"", "has no water level of its own"}, Case{"F 238 1 1.0\n", "lies dry under its water level 1.000 m"},
                        Case{"F 238 1 2.9\n", nullptr}}) {
    SCOPED_TRACE(k.level);
    Load(std::string("G 1 22 21 6 1\nF 130 3 5 3 4\n") + k.level + "F 2 YX\n", ChannelKoosurf());
    ReadKoosurf();
    if (k.says)
      EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
    else
      ASSERT_EQ(Unstructure(), 1);
    const std::string log = Log();
    const size_t at = log.find("F 130 refines nothing: the refined block over grid lines i 3 to 5, j 3 to 4 ");
    if (!k.says) {
      EXPECT_GT(BlockCells(2), 0);
      EXPECT_EQ(at, std::string::npos);
      continue;
    }
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(log.find(k.says, at), std::string::npos);
    EXPECT_TRUE(Has(log, "Error: F 130 3 5 3 4 joins the refined block (block 2) to the grid around it only in part: 9 "
                         "of the 9 wet columns along its edge face a wall inside the river"))
        << log;
  }
}

// With water in the refined block (F 238 1 sets its surface), the grid of both blocks is whole;
// with the dead-end removal off the ring columns stay and are joined to the coarse columns.
TEST_F(GridgenCase, RefinedBlockGridIsWhole) {
  for (const char* extra : {"", "F 159 0 0 0 1 0\n"}) {
    Load(std::string("G 1 22 21 6 1\nF 130 3 5 3 4\nF 238 1 2.9\n") + extra + "F 2 YX\n", ChannelKoosurf());
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_GT(BlockCells(2), 0) << extra;
    if (*extra) { EXPECT_GT(NoLinkedPairs, 0); }
    // The checks run after every generation accept the linked pairs and the corner links.
    EXPECT_EQ(CheckGeneratedGrid(), 0) << extra;
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(ErrorsBesides(g.checkErrors, RefinedBlockCode, LinkedPairSurface), "") << extra;
    EXPECT_GT(g.smallestVolume, 0.0) << extra << " cell " << g.smallestVolumeCell;
  }
}

// A refined block beyond the G 1 grid, connections beyond the table, or a rectangle whose
// margin leaves the grid lines of the block it refines stop the generation before any point is
// written.
TEST_F(GridgenCase, RefinedBlockBeyondTheTablesStops) {
  // Block 1 has i lines 1..20; F 130 18 20 takes lines 16..21.
  Load("G 1 24 21 6 1\nF 130 18 20 3 4\nF 238 1 2.9\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(Has(Log(), "Error for F 130: the refined block of F 130 18 20 3 4 takes grid lines i 16 to 21 and j 1 to 5 "
                         "(two lines before the first line of each range and one after the last), which no block of "
                         "the grid holds (block 1: lines i 1 to 20, j 1 to 6)\n"))
      << Log();

  Load("G 1 22 19 6 1\nF 130 3 5 3 4\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-44)), "");
  EXPECT_TRUE(Has(Log(), "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n"));
  Load("G 1 22 21 6 1\nF 130 3 5 3 4\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  for (int k = 0; k < 190; ++k) ASSERT_GE(AppendBlockConnection(1, 1, 1, 1, 0, 0), 0);
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-2)), "");
  NoConnections = 0;
}
