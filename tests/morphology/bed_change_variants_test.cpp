// The bed-level updates of F 255 1 (in passes) and 3 (corner-averaged): the order of the
// passes seen through what a clipped column can still take, the volume of the moved bed, and
// the corner means with their lower limit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "morphology/bed_change_variants.h"
#include "morphology/bed_fixture.h"

using namespace bed_test;

namespace {

// Two columns in a row of 1 m2 share the grid points (1, 0) and (1, 1). No movable sediment
// anywhere but what the test gives.
class Passes : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ = BedBox(2, 1, 1.0, 1.0);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 1; ++j) Surfaces[3][i][j] = zval[i][j][1];
    for (int b = 1; b <= NoBedCells; ++b) {
      BSedDistrib[0][0][b] = 1.0;
      BSedDistrib[1][0][b] = 0.01;
    }
  }
  BoxGrid g_;
};

// Column 1 erodes 4 mm, column 2 (later in the sweep) deposits 4 mm. Deposition goes first: the
// shared points are raised by 2 mm each, which column 1 then takes, so only its outer half is
// left over. Eroding first would have found nothing to take.
TEST_F(Passes, DepositionBeforeErosion) {
  Bedmove[BedAt(1, 1)] = -0.004;
  Bedmove[BedAt(2, 1)] = 0.004;
  BedChangePasses();
  const double mass = 1000.0 * 2.65 * SolidFraction;
  EXPECT_NEAR(BedMoveDefectAbs, 0.002 * mass, 1e-9 * mass);
  EXPECT_NEAR(zval[1][0][1], 0.0, 1e-15);
  EXPECT_NEAR(zval[2][0][1], 0.004, 1e-15);
  EXPECT_NEAR(zval[0][0][1], 0.0, 1e-15);
}

// Both columns erode 4 mm; the shared points hold 1 mm each. Column 2 erodes more than 0.9 of
// its two lowest layers, so it goes before column 1 and takes the shared millimetres: its rest
// is 3 mm, column 1's all 4 mm (the F 1 S lines show the order and the rests).
TEST_F(Passes, DeepErosionBeforeOtherErosion) {
  DebugLetter = 'S';
  Surfaces[3][1][0] = Surfaces[3][1][1] = -0.001;
  const int deep = BedAt(2, 1);
  BSedDistrib[0][0][deep] = 0.0;
  BSedDistrib[1][0][deep] = 0.004;
  Bedmove[BedAt(1, 1)] = -0.004;
  Bedmove[deep] = -0.004;
  BedChangePasses();
  const std::string log = TestLog();
  const size_t second = log.find("Warning in bed change, i,j,ii,Bedmove,rest,dz,area = 2 1 ");
  const size_t first = log.find("Warning in bed change, i,j,ii,Bedmove,rest,dz,area = 1 1 ");
  ASSERT_NE(second, std::string::npos) << log;
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_LT(second, first);
  double rest2 = 0.0, rest1 = 0.0;
  std::sscanf(log.c_str() + second, "Warning in bed change, i,j,ii,Bedmove,rest,dz,area = %*d %*d %*d %*g %lg", &rest2);
  std::sscanf(log.c_str() + first, "Warning in bed change, i,j,ii,Bedmove,rest,dz,area = %*d %*d %*d %*g %lg", &rest1);
  EXPECT_NEAR(rest2, 0.003, 1e-12);
  EXPECT_NEAR(rest1, 0.004, 1e-12);
}

// Random moves on columns of unequal areas, nothing clipped: the volume of the moved bed is the
// volume of the column changes.
TEST(PassesVolume, NothingClippedKeepsTheVolume) {
  BoxGrid g = BedBox(6, 5, 1.0, 1.0);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> area(0.5, 2.0), dz(-0.01, 0.01);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) ColumnArea[i][j] = area(rng);
  double expected = 0.0, scale = 0.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double d = dz(rng);
      Bedmove[BedAt(i, j)] = d;
      BSedDistrib[0][0][BedAt(i, j)] = 1.0;
      expected += d * ColumnArea[i][j];
      scale += std::fabs(d) * ColumnArea[i][j];
    }
  const CornerLevels before;
  BedChangePasses();
  EXPECT_NEAR(before.VolumeMoved(), expected, 1e-9 * scale);
  EXPECT_NEAR(BedMoveDefectAbs, 0.0, 1e-12);
  // Plane 1 carries the same moves.
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 5; ++j) EXPECT_NEAR(Surfaces[1][i][j], before.Rise(i, j), 1e-15);
}

// F 255 3: the interior point (1, 1) among moves 0.1, 0.2, 0.3, 0.4 rises by 0.25; a point
// whose mean move would take it below the lowest movable level stops there and plane 1 holds
// only the change made; points on the block's outer lines take their inner columns.
TEST(Corners, MeanOfTheColumnsAroundAPoint) {
  BoxGrid g = BedBox(2, 2, 1.0, 1.0);
  Bedmove[BedAt(1, 1)] = 0.1;
  Bedmove[BedAt(2, 1)] = 0.2;
  Bedmove[BedAt(2, 2)] = 0.3;
  Bedmove[BedAt(1, 2)] = 0.4;
  BedChangeCorners();
  EXPECT_NEAR(zval[1][1][1], 0.25, 1e-15);
  EXPECT_NEAR(Surfaces[1][1][1], 0.25, 1e-15);
  // On the first grid line in i a point moves with the column it belongs to, (1, 1); across the
  // j edge there is nothing to link to.
  EXPECT_NEAR(zval[0][0][1], 0.1, 1e-15);
  EXPECT_NEAR(zval[0][1][1], 0.25, 1e-15);  // (1, 1) and (1, 2)
  EXPECT_NEAR(zval[1][0][1], 0.15, 1e-15);
  EXPECT_NEAR(zval[2][2][1], 0.3, 1e-15);  // (2, 2) alone, on the last line
  for (int b = 1; b <= NoBedCells; ++b) Bedmove[b] = -0.5;
  Surfaces[3][1][1] = zval[1][1][1] - 0.2;
  const double level = zval[1][1][1], plane = Surfaces[1][1][1];
  BedChangeCorners();
  EXPECT_NEAR(zval[1][1][1], level - 0.2, 1e-15);
  EXPECT_NEAR(Surfaces[1][1][1], plane - 0.2, 1e-15);
}

// F 255 3 with random moves on a uniform grid, nothing clipped: the grid gains what the
// columns gain, the inlet and outlet rows included.
TEST(Corners, GridVolumeIsTheColumnsVolume) {
  BedBox(6, 5, 1.0, 1.0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dz(-0.01, 0.01);
  double expected = 0.0, scale = 0.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double d = i == 1 ? -0.01 : dz(rng);  // the inlet row scours
      Bedmove[BedAt(i, j)] = d;
      expected += d * ColumnArea[i][j];
      scale += std::fabs(d) * ColumnArea[i][j];
    }
  const CornerLevels before;
  BedChangeCorners();
  EXPECT_NEAR(before.VolumeMoved(), expected, 1e-12 * scale);
  for (int j = 0; j <= 5; ++j) EXPECT_NEAR(before.Rise(0, j), -0.01, 1e-15) << j;
}

}  // namespace
