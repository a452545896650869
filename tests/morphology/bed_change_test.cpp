// Bed change by column continuity: the corner moves of every column against the volume its
// bed change stands for, the defect of what cannot be placed, the refused corner weighting
// and the bed at the outflow edges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

#include "morphology/bed_change.h"
#include "morphology/bed_fixture.h"

using namespace bed_test;

namespace {

// Bedmove 0.01 in every column of one block: every grid point, edges and corners included,
// rises by 0.01, the bed-movement plane holds 0.01 and nothing is left over.
TEST(BedChange, UniformDepositRaisesEveryPoint) {
  BoxGrid g = BedBox(4, 3, 2.0, 1.0);
  for (int b = 1; b <= NoBedCells; ++b) Bedmove[b] = 0.01;
  const std::vector<double> before = Levels(g);
  bedchange();
  const std::vector<double> after = Levels(g);
  for (size_t k = 0; k < after.size(); ++k) EXPECT_NEAR(after[k] - before[k], 0.01, 1e-15) << "point " << k;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) EXPECT_NEAR(Surfaces[1][i][j], 0.01, 1e-15) << i << " " << j;
  EXPECT_EQ(BedMoveDefect, 0.0);
  EXPECT_EQ(BedMoveDefectAbs, 0.0);
}

// Random bed changes on columns of unequal plan areas, nothing clipped: the volume of the
// moved bed (each column's area times the mean change of its corners) is the volume of the
// column changes.
TEST(BedChange, VolumeOfUnequalColumnsIsKept) {
  BoxGrid g = BedBox(6, 5, 1.0, 1.0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> area(0.5, 2.0), dz(-0.01, 0.01);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) ColumnArea[i][j] = area(rng);
  double expected = 0.0, scale = 0.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double d = dz(rng);
      Bedmove[BedAt(i, j)] = d;
      expected += d * (ColumnArea[i][j] + 1e-20);
      scale += std::fabs(d) * ColumnArea[i][j];
    }
  const CornerLevels before;
  bedchange();
  EXPECT_NEAR(before.VolumeMoved(), expected, 1e-9 * scale);
  EXPECT_NEAR(BedMoveDefectAbs, 0.0, 1e-12);
}

// Erosion where no corner has movable sediment: nothing moves and the whole volume goes to the
// defect, as mass of the deposited bed.
TEST(BedChange, ErosionOfNonMovableBedGoesToTheDefect) {
  BoxGrid g = BedBox(3, 2, 2.0, 1.0);
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j) Surfaces[3][i][j] = zval[i][j][1];
  Bedmove[BedAt(2, 1)] = -0.003;
  const std::vector<double> before = Levels(g);
  bedchange();
  EXPECT_EQ(Levels(g), before);
  const double mass = 0.003 * 2.0 * SolidFraction * 1000.0 * 2.65;
  EXPECT_NEAR(BedMoveDefectAbs, mass, 1e-9 * mass);
  EXPECT_NEAR(BedMoveDefect, -mass, 1e-9 * mass);
}

// Partial clipping: a corner with less movable sediment than its share passes the rest to the
// other corners, and the volume is still placed in full.
TEST(BedChange, ClippedCornerPassesItsShareOn) {
  BoxGrid g = BedBox(1, 1, 1.0, 1.0);
  Surfaces[3][1][1] = zval[1][1][1] - 0.001;  // corner 1 may give 1 mm
  Bedmove[BedAt(1, 1)] = -0.008;
  bedchange();
  EXPECT_NEAR(zval[1][1][1], -0.001, 1e-12);
  // The column's volume is 8 mm over its area, a quarter of it at each corner: the other three
  // corners carry 4 x 8 - 1 mm between them.
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}})
    EXPECT_NEAR(zval[i][j][1], -0.031 / 3.0, 1e-8) << i << " " << j;
  EXPECT_LT(BedMoveDefectAbs, 1e-9 * 1000.0 * 2.65);
}

// F 205 12 is refused.
TEST(BedChangeDeathTest, CornerWeighting12IsRefused) {
  BoxGrid g = BedBox(2, 1, 1.0, 1.0);
  F205_1 = 12;
  Bedmove[BedAt(1, 1)] = 0.01;
  EXPECT_EXIT(bedchange(), ::testing::ExitedWithCode(ExitStatus(-3)), "");
  EXPECT_NE(TestLog().find("Error in F 205 data set. Option 12 is discontinued due to bug\n"), std::string::npos);
}

// A corner move without a value (here from a column area that has none) is reported with
// F 369 1 and not applied: the grid keeps finite levels.
TEST(BedChange, NaNMoveIsReportedAndNotApplied) {
  BoxGrid g = BedBox(2, 1, 1.0, 1.0);
  F369Option = 1;
  ColumnArea[1][1] = std::nan("");
  Bedmove[BedAt(1, 1)] = 0.01;
  bedchange();
  EXPECT_NE(TestLog().find("Bug in bedchange: i,j=(1,1), move(1) = "), std::string::npos) << TestLog();
  for (double z : Levels(g)) EXPECT_TRUE(std::isfinite(z));
  EXPECT_TRUE(std::isfinite(BedMoveDefect));
}

// The bed at the outflow edges. Column (4, 2) is an outflow column on the east boundary, column
// (2, 2) one inside the block.
class OutflowEdge : public ::testing::Test {
 protected:
  void SetUp() override {
    g = BedBox(4, 3, 1.0, 1.0);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) Surfaces[0][i][j] = -0.5;
    Bgroupflux[BedAt(4, 2)] = -1.0;
    Bgroupflux[BedAt(2, 2)] = -1.0;
    // Corner 1 of the boundary column stands 0.1 above the column's bed, corner 2 0.1 below.
    zval[4][2][1] = 0.1;
    zval[4][1][1] = -0.1;
  }
  BoxGrid g;
};

TEST_F(OutflowEdge, Mode1LowersButNeverRaises) {
  F222_1 = 1;
  const std::vector<double> before = Levels(g);
  OutflowEdgeBed();
  EXPECT_NEAR(zval[4][2][1], 0.0, 1e-12);   // lowered to the water level minus the column depth
  EXPECT_DOUBLE_EQ(zval[4][1][1], -0.1);    // never raised
  EXPECT_DOUBLE_EQ(zval[1][1][1], 0.0);     // the inner column is untouched
  EXPECT_DOUBLE_EQ(zval[2][2][1], 0.0);
  EXPECT_DOUBLE_EQ(Surfaces[1][4][2], 0.0);
  // Point (4, 2) is a corner of the columns (4, 2) and (4, 3): the grid loses 0.1 m times a
  // quarter of both plan areas.
  const double mass = 0.1 * (Barea[BedAt(4, 2)] + Barea[BedAt(4, 3)]) * 0.25 * 1000.0 * 2.65 * SolidFraction;
  EXPECT_NEAR(BedOutflowMoveDefect, mass, 1e-9 * mass);
  int changed = 0;
  const std::vector<double> after = Levels(g);
  for (size_t k = 0; k < after.size(); ++k) changed += after[k] != before[k];
  EXPECT_EQ(changed, 1);
}

TEST_F(OutflowEdge, Mode2ResetsOnlyTheOuterCorners) {
  F222_1 = 2;
  OutflowEdgeBed();
  EXPECT_DOUBLE_EQ(zval[4][2][1], -0.5);
  EXPECT_DOUBLE_EQ(zval[4][1][1], -0.5);
  EXPECT_DOUBLE_EQ(zval[3][2][1], 0.0);
  for (int i : {1, 2})
    for (int j : {1, 2}) EXPECT_DOUBLE_EQ(zval[i][j][1], 0.0) << i << " " << j;
}

TEST_F(OutflowEdge, Mode3ResetsEveryCornerOfOutflowColumns) {
  F222_1 = 3;
  OutflowEdgeBed();
  for (int i : {1, 2})
    for (int j : {1, 2}) EXPECT_DOUBLE_EQ(zval[i][j][1], -0.5) << i << " " << j;
  for (int i : {3, 4})
    for (int j : {1, 2}) EXPECT_DOUBLE_EQ(zval[i][j][1], -0.5) << i << " " << j;
  EXPECT_DOUBLE_EQ(zval[0][3][1], 0.0);
}

}  // namespace
