// Nested blocks: the cell map, the coupling after a solve and the pressure shift.
#include "grid/nested.h"
#include "grid/read_unstruc.h"
#include "grid_fixture.h"

namespace {

// Block 1 (level 0): cells 1 and 2, unit cubes side by side at x 0.5 and 1.5.
// Block 2 (level 1): cells 3..6, half-size cubes over cell 1 (x 0.25, 0.75) and one far
// away (x 9.25, 9.75); block 3 is a last block that is never a candidate.
class Nested : public GridCase {
 protected:
  void SetUp() override {
    Load("G 1 6 5 3 1\n");
    SetBlock(1, 2, 3, 2, 2);
    SetBlock(2, 2, 3, 3, 3);
    SetBlock(3, 4, 4, 2, 2);
    BlockTable[1].firstcell = 1, BlockTable[1].lastcell = 2;
    BlockTable[2].firstcell = 3, BlockTable[2].lastcell = 6;
    BlockTable[2].level = 1;
    BlockTable[3].firstcell = 7, BlockTable[3].lastcell = 6;
    NoCells = 6;
    const double x[7] = {0, 0.5, 1.5, 0.25, 0.75, 9.25, 9.75};
    for (int c = 1; c <= NoCells; ++c) {
      const double h = c <= 2 ? 0.5 : 0.25;
      Cxcenter[c] = x[c];
      Cycenter[c] = h;
      Czcenter[c] = h;
      Cidist[c] = Cjdist[c] = Ckdist[c] = h;
      Cvolume[c] = 8 * h * h * h;
    }
    MaxBlockLevel = 2;
  }
};

TEST_F(Nested, CellsMapToTheNearestCoarserCellWithinTheirBound) {
  MapNestedCells();
  EXPECT_EQ(CellNearest[1], 0);
  EXPECT_EQ(CellNearest[3], 1);
  EXPECT_EQ(CellNearest[4], 1);
  EXPECT_EQ(CellNearest[5], 0);  // farther than its own bound
  EXPECT_EQ(CellNearest[6], 0);
}

TEST_F(Nested, ParallelMapGivesTheSameCells) {
  NoThreads = 2;
  F269_2 = 0;
  MapNestedCells();
  EXPECT_EQ(CellNearest[3], 1);
  EXPECT_EQ(CellNearest[4], 1);
  EXPECT_EQ(CellNearest[5], 0);
  NoThreads = 0;
}

TEST_F(Nested, CouplingMovesACoveredCellTowardTheNestedMean) {
  MaxBlockLevel = 1;
  F261_2 = 0.5;
  CellNearest[3] = CellNearest[4] = 1;
  static double field[8];
  Cf = field;
  field[1] = 10.0, field[2] = 7.0, field[3] = 2.0, field[4] = 4.0;
  // Cell 1 is covered by 2 x 0.125 of its volume 1: it keeps 0.75 of its own value.
  CoupleNestedBlocks();
  const double mix = (0.125 * 2.0 + 0.125 * 4.0 + 0.75 * 10.0) / 1.0;
  EXPECT_DOUBLE_EQ(field[1], 0.5 * mix + 0.5 * 10.0);
  EXPECT_DOUBLE_EQ(field[2], 7.0);  // uncovered
  EXPECT_DOUBLE_EQ(field[3], 2.0);  // the nested cells are not changed

  // Fully covered: t = 0, the cell moves toward the mean of the nested cells alone.
  Cvolume[1] = 0.25;
  field[1] = 10.0;
  CoupleNestedBlocks();
  EXPECT_DOUBLE_EQ(field[1], 0.5 * 3.0 + 0.5 * 10.0);
}

TEST_F(Nested, PressureShiftRaisesTheNestedBlockOntoItsParent) {
  CellNearest[3] = CellNearest[4] = CellNearest[5] = CellNearest[6] = 1;
  Cpres[1] = 105.0;
  for (int c = 3; c <= 6; ++c) Cpres[c] = 100.0;
  ShiftNestedBlockPressure();
  for (int c = 3; c <= 6; ++c) EXPECT_DOUBLE_EQ(Cpres[c], 105.0);
  EXPECT_DOUBLE_EQ(Cpres[1], 105.0);
}

TEST_F(Nested, WithoutNestedBlocksNothingChanges) {
  BlockTable[2].level = 0;
  MaxBlockLevel = 0;
  MapNestedCells();
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(CellNearest[c], 0);
  Cpres[3] = 1.0;
  ShiftNestedBlockPressure();
  EXPECT_DOUBLE_EQ(Cpres[3], 1.0);
}

}  // namespace
