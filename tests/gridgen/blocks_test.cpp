// Several blocks: the editor's block readers, connections between blocks that meet, and the
// nested-block boundary lists; full lists stop the run after their message.
#include <vector>

#include "gridgen_fixture.h"
#include "model/shared_values.h"

namespace {

// A block of 5 x 3 grid points, 4 m by 2 m, its first grid line across at y = y0.
std::string Block(double y0, double depth) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 4.0 * (i - 1),
                    y0 + 2.0 * (j - 1), 0.0, depth);
      text += line;
    }
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Cells of the column from the bottom up.
std::vector<int> ColumnCells(int i, int j) {
  std::vector<int> cells;
  for (int c = static_cast<int>(zval[i][j][0]); c > 0 && cells.size() < 20; c = Ccellt[c]) cells.push_back(c);
  return cells;
}

}  // namespace

class TwoBlocks : public GridgenCase {
 protected:
  // Block 1 from "koosurf"; block 2 from the editor's reader, its south line on block 1's north line.
  void Build(const std::string& control, double depth1, double depth2) {
    Load(control, Block(0.0, depth1));
    ReadKoosurf();
    WriteFile("koosurf", Block(4.0, depth2));
    AddBlockFromKoosurf();
  }
};

TEST_F(TwoBlocks, EditorBlockIsPlacedAfterTheLastOne) {
  Build("G 1 10 12 8 1\nF 2 YX\n", 1.0, 1.0);
  ASSERT_EQ(NoBlocks, 2);
  EXPECT_EQ(BlockTable[2].istart, 2);
  EXPECT_EQ(BlockTable[2].iend, 5);
  EXPECT_EQ(BlockTable[2].jstart, 5);  // shift 3: file line 1 on grid line 4
  EXPECT_EQ(BlockTable[2].jend, 6);
  EXPECT_EQ(BlockTable[2].refsearch, 1);
  EXPECT_DOUBLE_EQ(ycoord[3][4], 4.0);
  EXPECT_DOUBLE_EQ(ycoord[3][3], 4.0);
  EXPECT_EQ(BlockID, 2);
}

TEST_F(TwoBlocks, EqualColumnsAreLinkedLayerByLayer) {
  Build("G 1 10 12 8 1\nF 2 YX\n", 1.0, 1.0);
  NoConnections = 1;
  ASSERT_EQ(Unstructure(), 1);
  NoConnections = 0;
  const int n = NoCellsColumn[3][3];
  ASSERT_GT(n, 1);
  EXPECT_EQ(NoLinkedPairs, 4 * n);  // four columns along the meeting line
  EXPECT_EQ(NoLinkedPairsGrid, NoLinkedPairs);
  const auto south = ColumnCells(3, 3), north = ColumnCells(3, 5);
  for (int r = 0; r < n; ++r) {
    EXPECT_EQ(Ccelln[south[r]], north[r]);
    EXPECT_EQ(Ccells[north[r]], south[r]);
  }
  // Each pair keeps two surfaces, each naming both cells (the south cell first).
  const int s0 = LinkedPairs[1][0], s1 = LinkedPairs[1][1];
  EXPECT_NE(s0, s1);
  EXPECT_EQ(Fcell2[s0], Fcell2[s1]);
  EXPECT_EQ(Fcell1[s0], Fcell1[s1]);
}

TEST_F(TwoBlocks, UnequalColumnsJoinTheirBottomCells) {
  // Depth 1 gives 6 levels (5 cells), depth 0.3 gives 4 levels (3 cells) with G 1 ... 7.
  Build("G 1 10 12 7 1\nF 2 YX\n", 1.0, 0.3);
  NoConnections = 1;
  ASSERT_EQ(Unstructure(), 1);
  NoConnections = 0;
  const auto deep = ColumnCells(3, 3), shallow = ColumnCells(3, 5);
  ASSERT_EQ(deep.size(), 5u);
  ASSERT_EQ(shallow.size(), 3u);
  EXPECT_EQ(Ccelln[deep[4]], shallow[2]);  // top cells by rank
  EXPECT_EQ(Ccelln[deep[3]], shallow[1]);
  EXPECT_EQ(Ccelln[deep[2]], 0);  // unlinked again
  EXPECT_EQ(Ccelln[deep[1]], 0);
  EXPECT_EQ(Ccelln[deep[0]], shallow[0]);  // bottom cells joined
  EXPECT_EQ(Ccells[shallow[0]], deep[0]);
  EXPECT_EQ(NoLinkedPairs, 4 * 3);
}

TEST_F(TwoBlocks, FullPairListStopsTheRun) {
  Build("G 1 10 12 8 1\nF 65 50000 80000 50000 10000 3\nF 2 YX\n", 1.0, 1.0);
  NoConnections = 1;
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-5)), "");
  NoConnections = 0;
  EXPECT_TRUE(Has(Log(), "Error, increase 5th integer on F 65 data set, now at: 3\n"));
}

TEST_F(TwoBlocks, NestedBlockListsItsOuterFaces) {
  Build("G 1 10 12 8 1\nF 2 YX\n", 1.0, 1.0);
  BlockTable[2].level = 1;
  ASSERT_EQ(Unstructure(), 1);
  const int n = NoCellsColumn[3][5];
  // Columns 2..5 x 5..6: west and east sides 2 columns each, south and north 4 each.
  EXPECT_EQ(NoNestSurf, (2 + 2 + 4 + 4) * n);
  for (int m = 1; m <= NoNestSurf; ++m) {
    EXPECT_EQ(NestBlock[m], 2);
    EXPECT_EQ(Ccelltype[NestCell[m]], 2);
  }
  EXPECT_EQ(Ccelltype[static_cast<int>(zval[3][3][0])], 0);
}

TEST_F(TwoBlocks, FullNestListStopsTheRun) {
  Build("G 1 10 12 8 1\nF 65 50000 80000 50000 5 1000\nF 2 YX\n", 1.0, 1.0);
  BlockTable[2].level = 1;
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-5)), "");
  EXPECT_TRUE(Has(Log(), "Error, increase 4th integer on F 65 data set, now at: 5\n"));
}

TEST_F(GridgenCase, NestedFileIsPlacedScaledAndOutblocked) {
  Load("G 1 10 12 8 1\nF 2 YX\n", Block(0.0, 1.0));
  ReadKoosurf();
  // Marker 999999: outblock i 3..4, j 1..2; reference point (1, 1) to (100, 50), no scaling
  // or turn; every water level 7.5.
  WriteFile("koosurf.nes", "999999 3 4 1 2 1 1 100 50 1 0 7.5\n" + Block(0.0, 1.0));
  AddNestedFromKoosurf();
  ASSERT_EQ(NoBlocks, 2);
  EXPECT_EQ(BlockTable[2].level, 1);
  EXPECT_EQ(BlockTable[2].jstart, 5);
  EXPECT_EQ(BlockTable[2].editorflag1, 0);
  EXPECT_NEAR(xcoord[1][4], 100.0, 1e-9);
  EXPECT_NEAR(ycoord[1][4], 50.0, 1e-9);
  EXPECT_NEAR(xcoord[3][5], 108.0, 1e-9);
  EXPECT_NEAR(ycoord[3][5], 52.0, 1e-9);
  EXPECT_EQ(zval[3][5][znumber], 7.5);
  EXPECT_EQ(BlockID, 0);
  ASSERT_GE(NoOutblocks, 1);
  const OutblockRecord& o = G13Records[NoOutblocks];
  EXPECT_EQ(o.j1, 4);
  EXPECT_EQ(o.j2, 5);
  EXPECT_EQ(ReadFile("control.nes"),
            "Add new data set for outblocking to control file: G 13 1 3 4 4 5 2 8\n");
  NoOutblocks = 0;
}

TEST_F(GridgenCase, FaultyPlacementRecordEndsTheRun) {
  Load("G 1 10 12 8 1\nF 2 YX\n", Block(0.0, 1.0));
  WriteFile("koosurf.nes", "999998 4 3 1 2 1 1 100 50 1 0 7.5\n" + Block(0.0, 1.0));
  EXPECT_EXIT(AddNestedFromKoosurf(), ::testing::ExitedWithCode(ExitStatus(-9999999)), "");
}

// With an algorithm that does not join bottom cells (F 64 5), the pairs by rank from the top
// stay and the lower cells of the longer column keep no neighbour on that side.
TEST_F(TwoBlocks, PointCountAlgorithmKeepsThePairsByRank) {
  Build("G 1 10 12 7 1\nF 64 5\nF 2 YX\n", 1.0, 0.3);
  NoConnections = 1;
  ASSERT_EQ(Unstructure(), 1);
  NoConnections = 0;
  const auto deep = ColumnCells(3, 3), shallow = ColumnCells(3, 5);
  ASSERT_GT(deep.size(), shallow.size());
  ASSERT_GT(shallow.size(), 0u);
  const size_t d = deep.size(), s = shallow.size();
  for (size_t r = 0; r < s; ++r) {
    EXPECT_EQ(Ccelln[deep[d - 1 - r]], shallow[s - 1 - r]) << r;
    EXPECT_EQ(Ccells[shallow[s - 1 - r]], deep[d - 1 - r]) << r;
  }
  for (size_t r = s; r < d; ++r) EXPECT_EQ(Ccelln[deep[d - 1 - r]], 0) << r;
  EXPECT_EQ(NoLinkedPairs, static_cast<int>(4 * s));
}

// Two blocks both meet block 1's north line: the one with the lower cell numbers is linked.
TEST_F(TwoBlocks, LowerCellNumberWinsAMatch) {
  Build("G 1 10 14 8 1\nF 2 YX\n", 1.0, 1.0);
  AddBlockFromKoosurf();  // block 3: the same points as block 2
  ASSERT_EQ(NoBlocks, 3);
  NoConnections = 1;
  ASSERT_EQ(Unstructure(), 1);
  NoConnections = 0;
  const int south = ColumnCells(3, 3).back();
  const int j3 = BlockTable[3].jstart;
  ASSERT_LT(ColumnCells(3, 5).back(), ColumnCells(3, j3).back());
  EXPECT_EQ(Ccelln[south], ColumnCells(3, 5).back());
  EXPECT_EQ(Ccells[ColumnCells(3, j3).back()], 0);
}

// Sides are matched in plan within the F 191 tolerance, strictly: a shift of exactly the
// tolerance is not linked, a smaller one is.
TEST_F(TwoBlocks, PlanToleranceIsStrict) {
  for (const auto& [shift, linked] : {std::pair{0.5, false}, std::pair{0.25, true}}) {
    Load("G 1 10 12 8 1\nF 191 0.5\nF 2 YX\n", Block(0.0, 1.0));
    ReadKoosurf();
    std::string north;
    char line[160];
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 3; ++j) {
        std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 4.0 * (i - 1) + shift,
                      4.0 + 2.0 * (j - 1), 0.0, 1.0);
        north += line;
      }
    WriteFile("koosurf", north);
    AddBlockFromKoosurf();
    NoConnections = 1;
    ASSERT_EQ(Unstructure(), 1);
    NoConnections = 0;
    EXPECT_EQ(Ccelln[ColumnCells(3, 3).back()] != 0, linked) << shift;
    EXPECT_EQ(NoLinkedPairs > 0, linked) << shift;
  }
}
