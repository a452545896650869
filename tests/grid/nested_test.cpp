// Nested blocks: the cell map, the coupling after a solve and the pressure shift.
#include <cmath>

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

namespace {

void NestedOptions() { F261Option = 1; }

// A parent block (level 0) of two 2 m columns and a nested block (level 1) of two 1 m
// columns over the south-west corner of the first parent column.
class NestedBeds : public GridCase {
 protected:
  void SetUp() override {
    Load("G 1 8 4 3 1\nF 261 1 0.5\n", {}, NestedOptions);
    ASSERT_NE(Bparent, nullptr);
    ASSERT_NE(ParentPoint, nullptr);
    SetBlock(1, 2, 3, 2, 2);
    SetBlock(2, 5, 6, 2, 2);
    BlockTable[2].level = 1;
    BlockTable[1].firstbed = 1, BlockTable[1].lastbed = 2;
    BlockTable[2].firstbed = 3, BlockTable[2].lastbed = 4;
    BlockTable[1].firstcell = 1, BlockTable[1].lastcell = 2;
    BlockTable[2].firstcell = 3, BlockTable[2].lastcell = 4;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) xcoord[i][j] = 2.0 * (i - 1), ycoord[i][j] = 2.0 * (j - 1);
    for (int i = 4; i <= 6; ++i)
      for (int j = 1; j <= 2; ++j) xcoord[i][j] = 1.0 * (i - 4), ycoord[i][j] = 1.0 * (j - 1);
    const int col[5][2] = {{0, 0}, {2, 2}, {3, 2}, {5, 2}, {6, 2}};
    const double cx[5] = {0, 1.0, 3.0, 0.5, 1.5}, half[5] = {0, 1.0, 1.0, 0.5, 0.5};
    NoCells = NoBedCells = 4;
    for (int c = 1; c <= 4; ++c) {
      zval[col[c][0]][col[c][1]][0] = c;
      Cbedcell[c] = c;
      Bkooi[c] = col[c][0];
      Bkooj[c] = col[c][1];
      Cxcenter[c] = cx[c];
      Cycenter[c] = half[c];
      Czcenter[c] = half[c];
      Cidist[c] = Cjdist[c] = Ckdist[c] = half[c];
    }
    Ccelle[1] = 2, Ccellw[2] = 1;
    ColumnArea[2][1] = 4.0;
  }
};

TEST_F(NestedBeds, BedCellsAndPointsMapToTheirParents) {
  MapNestedBedCells();
  EXPECT_EQ(Bparent[1], 0);
  EXPECT_EQ(Bparent[2], 0);
  EXPECT_EQ(Bparent[3], 1);
  EXPECT_EQ(Bparent[4], 1);
  // Points of the parent block get the nearest point of the nested block within 2 m.
  EXPECT_EQ(ParentPoint[1][1][0], 4);
  EXPECT_EQ(ParentPoint[1][1][1], 1);
  EXPECT_EQ(ParentPoint[2][2][0], 6);
  EXPECT_EQ(ParentPoint[2][2][1], 2);
  EXPECT_EQ(ParentPoint[3][2][0], 0);  // 2.24 m from the nearest
  EXPECT_EQ(ParentPoint[5][2][0], 0);  // no block one level finer than the nested one

  MapNestedCells();  // with bed cells: through the parent columns
  EXPECT_EQ(CellNearest[3], 1);
  EXPECT_EQ(CellNearest[4], 1);
  EXPECT_EQ(CellNearest[1], 0);
}

TEST_F(NestedBeds, VolumeWeightedCouplingTerms) {
  F261Option = 16;
  F261_2 = 0.5;
  CellNearest[3] = CellNearest[4] = 1;
  static double field[8];
  Cf = field;
  field[3] = 2.0, field[4] = 6.0;
  Cvolume[1] = Cvolume[2] = 8.0;
  Cvolume[3] = Cvolume[4] = 1.0;
  Cap[1] = 2.0;
  Csource[1] = 0.0;
  CoupleNestedBlockTerms();
  // Each nested cell adds d = its volume x Cap / parent volume, and d x value x w.
  const double d3 = 1.0 * 2.0 / 8.0, d4 = 1.0 * (2.0 + d3) / 8.0;
  EXPECT_DOUBLE_EQ(Cap[1], 2.0 + d3 + d4);
  EXPECT_DOUBLE_EQ(Csource[1], d3 * 2.0 * 0.5 + d4 * 6.0 * 0.5);
}

}  // namespace

namespace {

class NestBoundary : public GridCase {};

// Block 1: three columns at x = 0.5, 1.5, 2.5 of two cells (centres at 0.25 and 0.75 m).
// A nested boundary face at x = 1 faces east, away from its nested cell: its parents are
// the nearest top cells east of it, each moved down to the level of the face centre.
TEST_F(NestBoundary, ParentsLieBeyondTheFaceAtItsLevel) {
  Load("G 1 6 5 3 1\n");
  SetBlock(1, 2, 4, 2, 2);
  BlockTable[1].firstcell = 1, BlockTable[1].lastcell = 6;
  NoCells = 7;  // cell 7: the nested cell
  for (int col = 0; col < 3; ++col)
    for (int k = 0; k < 2; ++k) {
      const int c = 2 * col + 1 + k;
      Cxcenter[c] = 0.5 + col;
      Cycenter[c] = 0.5;
      Czcenter[c] = 0.25 + 0.5 * k;
      Ccellb[c] = k ? c - 1 : 0;
      Ccellt[c] = k ? 0 : c + 1;
    }
  NoPoints = 4;
  const double px[5] = {0, 1, 1, 1, 1}, py[5] = {0, 0, 1, 1, 0}, pz[5] = {0, 0, 0, 0.6, 0.6};
  for (int p = 1; p <= 4; ++p) Px[p] = px[p], Py[p] = py[p], Pz[p] = pz[p];
  NoSurfaces = 1;
  Fpoint1[1] = 1, Fpoint2[1] = 2, Fpoint3[1] = 3, Fpoint4[1] = 4;
  Fvec_x[1] = 1.0;
  Fcell1[1] = 7;
  NoNestSurf = 1;
  NestSurface[1] = 1;
  NestCell[1] = 7;
  FindNestBoundaryParents();
  // Face centre (1, 0.5, 0.3): the bottom cells (0.25) lie nearer in height than the tops.
  EXPECT_EQ(NestParent[1][0], 3);
  EXPECT_EQ(NestParent[1][1], 5);
  EXPECT_EQ(NestParent[1][2], 0);
  EXPECT_EQ(NestParent[1][3], 0);
  const double len = std::sqrt(0.25 + 0.05 * 0.05);
  EXPECT_NEAR(NestVector[1][0][0], 0.5 / len, 1e-9);
  EXPECT_NEAR(NestVector[1][0][2], -0.05 / len, 1e-9);
  EXPECT_EQ(NestVector[1][2][0], 0.0);
}

}  // namespace
