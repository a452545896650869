// Filters between the depths and the cells: point-count corrections and the removal of
// shallow, cut-off and new columns, checked on small blocks against hand-worked counts.
#include <cmath>
#include <functional>

#include "gridgen_fixture.h"
#include "model/shared_values.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A flat block of 6 x 6 points, 2 m apart (columns 2..6 x 2..6), depth given per point.
std::string Square(std::function<double(int, int)> depth) {
  return Koosurf(6, 6, 2.0, 2.0, 0.0, depth);
}

class Filters : public GridgenCase {
 protected:
  // The block read, the counts and columns cleared; nothing generated.
  void Block(const std::string& control = "G 1 8 8 6 1\nF 2 YX\n") {
    Load(control, Square([](int, int) { return 1.0; }));
    ReadKoosurf();
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) PointLayers[i][j] = NoCellsColumn[i][j] = 0;
  }
  void SetCounts(int p) {
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) PointLayers[i][j] = p;
  }
  void SetDepth(int i, int j, double d) { zval[i][j][1] = zval[i][j][znumber] - d; }
  double DepthAt(int i, int j) const { return zval[i][j][znumber] - zval[i][j][1]; }
};

}  // namespace

// Only point (3, 3) is wet: rule 11 dries it and no cell is made; without the rule the point
// gives its four columns their cells.
TEST_F(GridgenCase, IsolatedWetPoint) {
  const std::string koosurf = Square([](int i, int j) { return i == 3 && j == 3 ? 0.5 : 0.0; });
  Load("G 1 8 8 6 1\nF 2 YX\n", koosurf);
  ReadKoosurf();
  ExpectNoCellsEndTheRun();
  EXPECT_TRUE(Has(Log(), "Warning: No cells were generated in grid\n"));

  Load("G 1 8 8 6 1\nF 183 2\nF 2 YX\n", koosurf);
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 16);
  EXPECT_TRUE(Has(Log(), "End Unstructure 16 cells\n"));
  for (int i = 3; i <= 4; ++i)
    for (int j = 3; j <= 4; ++j) EXPECT_EQ(NoCellsColumn[i][j], 4) << i << " " << j;
}

// Rule 2: a point keeps half of its count plus the smallest count of the columns around it,
// and at most one cell when that sum is below 6.
TEST_F(Filters, CountsLimitedByTheShallowestColumnAround) {
  Block();
  SetCounts(10);
  PointLayers[2][2] = 1;
  PointLayers[3][3] = 4;
  F383_1 = 2;
  F183Option = 2;
  CorrectPointLevelCounts(2, 6, 2, 6);
  EXPECT_EQ(PointLayers[3][3], 2);  // m = 1, c = 5
  EXPECT_EQ(PointLayers[2][2], 1);  // m = 1, c = 2
  EXPECT_EQ(PointLayers[4][4], 7);  // m = 4 (the corner of 4 at (3, 3)), c = 14
  EXPECT_EQ(PointLayers[5][5], 10); // m = 10, c = 20
  EXPECT_EQ(PointLayers[6][6], 10); // the block's last line is not limited
  for (int i = 2; i <= 6; ++i)
    for (int j = 2; j <= 6; ++j) EXPECT_EQ(PointLayersMin[i][j], 0);
}

// Rule 8: two neighbouring points on both sides of the shore line, together hardly wet, are
// both dry; two wet points are left alone.
TEST_F(Filters, PointsAcrossTheShoreLineDried) {
  struct Case {
    double a, b;
    int expected;
  };
  for (const Case& k : {Case{0.3, -0.4, 1}, Case{0.3, 0.4, 3}}) {
    Block();
    SetCounts(1);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) SetDepth(i, j, 0.0);
    SetDepth(3, 3, k.a);
    SetDepth(4, 3, k.b);
    PointLayers[3][3] = PointLayers[4][3] = 3;
    F159Option2 = 3;
    CorrectPointLevelCounts(2, 6, 2, 6);
    EXPECT_EQ(PointLayers[3][3], k.expected) << k.a << " " << k.b;
    EXPECT_EQ(PointLayers[4][3], k.expected) << k.a << " " << k.b;
  }
}

// Rules 7 and 9: a dry pair across a wet line is opened and its beds lowered below the dry
// threshold; at the grid's last line the points beyond count as dry.
TEST_F(Filters, DryPairAcrossWetWaterOpened) {
  Block();
  SetCounts(1);
  F183Option = 2;
  // Pair (3, 3)-(4, 3) between wet lines j = 2 and j = 4.
  for (int i = 3; i <= 4; ++i) PointLayers[i][2] = PointLayers[i][4] = 3;
  SetDepth(3, 3, -0.2);
  F159Option2 = 2;
  CorrectPointLevelCounts(2, 6, 2, 6);
  EXPECT_EQ(PointLayers[3][3], 2);
  EXPECT_EQ(PointLayers[4][3], 2);
  EXPECT_NEAR(DepthAt(3, 3), F94Value1 + 1e-6, 1e-12);
  EXPECT_NEAR(DepthAt(4, 3), 1.0, 1e-12);  // deep enough already: its bed is not raised

  // Rule 9 on a block whose columns reach the last grid line i = inumber.
  Block();
  SetCounts(1);
  F183Option = 2;
  F159Option2 = 12;
  const int ie = inumber;
  PointLayers[ie][3] = PointLayers[ie + 1][3] = 1;
  PointLayers[ie + 1][2] = PointLayers[ie + 1][4] = 3;
  CorrectPointLevelCounts(2, ie, 2, 6);
  EXPECT_EQ(PointLayers[ie][3], 2);
  EXPECT_EQ(PointLayers[ie + 1][3], 2);
}

// LimitCornerPointCounts: a corner that belongs to one inner column only takes the count of
// the opposite corner; a column on the block's edge is never treated.
TEST_F(Filters, CornerCountsOfLoneColumns) {
  Block();
  SetCounts(5);
  PointLayers[4][4] = 2;
  PointLayers[2][2] = 2;
  NoCellsColumn[4][4] = 3;  // inner column, alone
  NoCellsColumn[2][2] = 3;  // outermost column, alone
  LimitCornerPointCounts();
  EXPECT_EQ(PointLayers[3][3], 2);  // south-west corner of (4, 4)
  EXPECT_EQ(PointLayers[4][3], 5);  // south-east: the opposite corner (3, 4) has 5
  EXPECT_EQ(PointLayers[1][1], 5);  // the edge column's corner is left alone
}

// Rule 14, variant 1: an edge between two wet columns whose end depths sum below 1.6 times
// the first F 94 value is deepened at both ends to 0.8 times that value.
TEST_F(Filters, ShallowEdgeDeepened) {
  Block("G 1 8 8 6 1\nF 94 0.05 0.2\nF 2 YX\n");
  ASSERT_DOUBLE_EQ(F94Value1, 0.05);
  for (int i = 2; i <= 6; ++i)
    for (int j = 2; j <= 6; ++j) NoCellsColumn[i][j] = 2;
  SetCounts(3);
  SetDepth(3, 2, 0.02);
  SetDepth(3, 3, 0.03);
  F159Option1 = 0;
  F159_4 = 0;
  F159Option2 = 1;
  RemoveShallowCells(2, 6, 2, 6);
  EXPECT_NEAR(DepthAt(3, 2), 0.04, 1e-12);
  EXPECT_NEAR(DepthAt(3, 3), 0.04, 1e-12);
  EXPECT_NEAR(DepthAt(4, 3), 1.0, 1e-12);
  for (int i = 2; i <= 6; ++i)
    for (int j = 2; j <= 6; ++j) EXPECT_EQ(NoCellsColumn[i][j], 2);
}

// Rule 4 needs the bed roughness of the columns, known from the third iteration on: rough
// columns of 1 m (positive depth sum 4 m over ks 20 m = 0.2 < 0.4) are removed only then.
TEST_F(GridgenCase, RoughShallowColumnsRemovedOnlyOnceRoughnessIsKnown) {
  Load("G 1 22 8 6 1\nF 380 2\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoCells, 380);
  struct Case {
    int iter;
    double ks;
    int cells;
  };
  for (const Case& k : {Case{1, 20.0, 380}, Case{2, 1.0, 380}, Case{2, 20.0, 0}}) {
    for (int b = 1; b <= 95; ++b) Broughness[b] = k.ks;
    Iter = k.iter;
    if (k.cells == 0) {
      ExpectNoCellsEndTheRun();
      continue;
    }
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, k.cells) << "Iter " << k.iter << " ks " << k.ks;
  }
  Iter = 0;
}

// Rules 17 and 18 in the first generation of a run: every column is new.
TEST_F(GridgenCase, FirstGenerationColumnsAreNew) {
  // F 430: every inner column has four new neighbours; the ring of edge columns stays.
  Load("G 1 22 8 6 1\nF 430 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  for (int i = 2; i <= 20; ++i)
    for (int j = 2; j <= 6; ++j) {
      const bool inner = i > 2 && i < 20 && j > 2 && j < 6;
      EXPECT_EQ(NoCellsColumn[i][j], inner ? 0 : 4) << i << " " << j;
    }
  EXPECT_EQ(NoCells, 44 * 4);
  // F 529: new columns shallower than the F 162 value.
  for (const auto& [f162, cells] : {std::pair{"2.0", 0}, std::pair{"0.5", 380}}) {
    Load(std::string("G 1 22 8 6 1\nF 529 1\nF 162 ") + f162 + "\nF 2 YX\n", ChannelKoosurf());
    ReadKoosurf();
    if (cells == 0) {
      ExpectNoCellsEndTheRun();
      continue;
    }
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, cells) << f162;
  }
}

// A block of one row of columns skips the dead-end and isolated-column removals, which would
// otherwise shorten it from its ends.
TEST_F(GridgenCase, SingleRowBlockKeepsItsColumns) {
  Load("G 1 12 4 6 1\nF 2 YX\n", Koosurf(10, 2, 4.0, 2.0, 0.0, [](int, int) { return 1.0; }));
  ReadKoosurf();
  ASSERT_EQ(BlockTable[1].jstart, BlockTable[1].jend);
  ASSERT_EQ(Unstructure(), 1);
  const int n = NoCellsColumn[2][2];
  ASSERT_GT(n, 0);
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(NoCellsColumn[i][2], n) << i;
  EXPECT_EQ(NoCells, 9 * n);
}

// Rule 7: the surface of a new column stays within 2 % of its diagonal (b = 0.02 sqrt(8) m)
// of the level at its deepest corner; a column without a wet corner is left as it is.
TEST_F(Filters, NewColumnSurfaceHeldToItsDeepestCorner) {
  Block();
  ASSERT_EQ(Unstructure(), 1);  // the generator's tables; every column is new afterwards too
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) OldBottomCell[i][j] = 0, NoCellsColumn[i][j] = 0;
  auto set = [](int i, int j, double bed, double surface) {
    zval[i][j][1] = bed;
    zval[i][j][znumber] = surface;
  };
  set(2, 2, 2.0, 3.0);   // depth 1.0: the deepest corner, L = 3.0
  set(3, 2, 2.5, 3.2);   // 0.7
  set(2, 3, 2.5, 2.9);   // 0.4
  set(3, 3, 2.8, 3.01);  // 0.21
  // A column with no wet corner.
  for (int i = 5; i <= 6; ++i)
    for (int j = 5; j <= 6; ++j) set(i, j, 2.0, 1.5);
  NoCellsColumn[3][3] = NoCellsColumn[6][6] = 1;
  F159Option1 = 0;
  F159_4 = 0;
  F380_1 = 5;
  RemoveShallowCells(2, 6, 2, 6);
  const double b = 0.02 * std::sqrt(8.0);
  EXPECT_DOUBLE_EQ(zval[2][2][znumber], 3.0);
  EXPECT_DOUBLE_EQ(zval[3][2][znumber], 3.0 + b);
  EXPECT_DOUBLE_EQ(zval[2][3][znumber], 3.0 - b);
  EXPECT_DOUBLE_EQ(zval[3][3][znumber], 3.01);
  for (int i = 5; i <= 6; ++i)
    for (int j = 5; j <= 6; ++j) EXPECT_EQ(zval[i][j][znumber], 1.5);
}

// Rules 8, 11 and 16 on hand-set columns.
TEST_F(Filters, DryingCornersProtrudingColumnsAndSingleDeepCorners) {
  // Rule 8: three corners below the dry threshold: the fourth is raised to it.
  Block("G 1 8 8 6 1\nF 94 0.01 0.2\nF 2 YX\n");
  ASSERT_DOUBLE_EQ(F94Value1, 0.01);
  for (auto [i, j] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{2, 3}}) SetDepth(i, j, 0.005);
  F159Option1 = 0;
  F159_4 = 0;
  F380_1 = 6;
  RemoveShallowCells(2, 6, 2, 6);
  EXPECT_NEAR(DepthAt(3, 3), 0.01, 1e-12);
  EXPECT_NEAR(DepthAt(4, 4), 1.0, 1e-12);
  F380_1 = 0;

  // Rule 11: a column with three dry corners and its west neighbour without cells.
  Block();
  SetCounts(3);
  PointLayers[2][2] = PointLayers[2][3] = PointLayers[3][2] = 1;
  NoCellsColumn[3][3] = 2;
  for (int i = 4; i <= 6; ++i)
    for (int j = 2; j <= 6; ++j) NoCellsColumn[i][j] = 2;
  F159Option1 = 0;
  F159_4 = 5;
  RemoveShallowCells(2, 6, 2, 6);
  EXPECT_EQ(NoCellsColumn[3][3], 0);
  EXPECT_EQ(NoCellsColumn[4][3], 2);

  // Rule 16: one deep corner (north-east) of a column whose east and north neighbours are dry.
  Block();
  SetCounts(2);
  PointLayers[4][4] = 5;
  NoCellsColumn[4][4] = 4;
  F159Option1 = 0;
  F159_4 = 0;
  F391_1 = 1;
  RemoveShallowCells(2, 6, 2, 6);
  EXPECT_EQ(PointLayers[4][4], 2);
  EXPECT_EQ(NoCellsColumn[4][4], 1);
}
