// Depth-averaged quantities of the water columns.
#include <gtest/gtest.h>

#include <cmath>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/column_averages.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace {

// Checks the per-column depth, Froude number, bed twist, energy level and mean pressure that
// ComputeColumnAverages writes to the bed-cell arrays. Each test builds a small box grid, sets
// cell velocities or pressures in the global arrays, and then calls the function for a range of
// bed cells. The controls and the iteration counter are globals too, so the fixture resets them
// before each test and puts Iter back to 0 afterwards.
class ColumnAveragesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    F351Option = 0;
    F351Value = 1.0;
    Iter = 0;
  }
  void TearDown() override { Iter = 0; }
};

// One column of two cells with half heights 0.5 and 0.25 (levels 0, 1, 1.5), dx 2, dy 1.
BoxGrid BuildColumn() {
  BoxSpec s;
  s.nx = 1, s.ny = 1, s.nz = 2, s.dx = 2.0, s.dy = 1.0, s.depth = 1.5;
  BoxGrid g = BuildBoxGrid(s);
  // The box starts with two even layers of 0.75; lifting the four middle points to 1.0 makes them
  // 1.0 and 0.5 thick. This has to come before metric(), which derives the cell geometry from the
  // points.
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 1; ++j) Pz[g.Point(i, j, 1)] = 1.0;
  metric();
  BedMake();
  // Unequal speeds tell a height-weighted mean (4/3) from a plain one (1.5).
  Cxvel[g.Cell(1, 1, 1)] = 1.0;
  Cxvel[g.Cell(1, 1, 2)] = 2.0;
  Cyvel[g.Cell(1, 1, 1)] = Cyvel[g.Cell(1, 1, 2)] = 0.0;
  return g;
}

TEST_F(ColumnAveragesTest, DepthAndFroudeNumber) {
  BuildColumn();
  ComputeColumnAverages(1, 1);
  EXPECT_NEAR(Bdepth[1], 1.5, 1e-15);
  // Depth-averaged speed (1 x 0.5 + 2 x 0.25) / 0.75 = 4/3.
  EXPECT_NEAR(Bfroude[1], (4.0 / 3.0) / std::sqrt(9.81 * 1.5), 1e-14);
  EXPECT_NEAR(Bslopediff[1], 0.0, 1e-15);
}

TEST_F(ColumnAveragesTest, DryColumn) {
  BuildColumn();
  // Cleared after BedMake() in BuildColumn(), so the column has no bottom cell. The expected depth
  // is then a tiny positive number, not zero.
  Bcellb[1] = 0;
  ComputeColumnAverages(1, 1);
  EXPECT_DOUBLE_EQ(Bdepth[1], 2e-20);
  EXPECT_DOUBLE_EQ(Bfroude[1], 0.0);
}

TEST_F(ColumnAveragesTest, BedTwist) {
  BoxSpec s;
  s.nx = 2, s.ny = 2, s.nz = 1, s.dx = 2.0, s.dy = 1.0, s.depth = 3.0;
  // Only the i * j term survives the twist difference: 0.2 / 2 = 0.1.
  s.bed = [](int i, int j) { return 0.2 * i * j + 0.1 * i - 0.3 * j; };
  BuildBoxGrid(s);
  metric();
  BedMake();
  ComputeColumnAverages(1, NoBedCells);
  // 0.5 (zb(i,j) + zb(i-1,j-1) - zb(i,j-1) - zb(i-1,j)) = 0.1 for every column; plan area 2.
  for (int b = 1; b <= 4; ++b) EXPECT_NEAR(Bslopediff[b], 0.1 / std::sqrt(2.0), 1e-14) << b;
  // A planar bed under a parallelogram gives no twist.
  s.bed = [](int i, int j) { return 0.1 * i - 0.3 * j; };
  BuildBoxGrid(s);
  metric();
  BedMake();
  ComputeColumnAverages(1, NoBedCells);
  for (int b = 1; b <= 4; ++b) EXPECT_NEAR(Bslopediff[b], 0.0, 1e-15) << b;
}

TEST_F(ColumnAveragesTest, EnergyLevelOfAlgorithmSeven) {
  BoxGrid g = BuildColumn();
  F351Option = 1;
  FreeSurfaceOption = 7;
  Cxvel[g.Cell(1, 1, 1)] = Cxvel[g.Cell(1, 1, 2)] = 0.1;  // Froude number below 0.1
  Iter = 2;
  ComputeColumnAverages(1, 1);
  EXPECT_DOUBLE_EQ(Benergy[1], -10.0);
  // The Froude number is now 2 / sqrt(9.81 x 1.5), about 0.52, so the -10 marker gives way to a
  // computed level.
  Cxvel[g.Cell(1, 1, 1)] = Cxvel[g.Cell(1, 1, 2)] = 2.0;
  ComputeColumnAverages(1, 1);
  EXPECT_NEAR(Benergy[1], 4.0 / 9.81 - 1.5, 1e-14);  // set directly after -10
  ComputeColumnAverages(1, 1);
  EXPECT_NEAR(Benergy[1], 4.0 / 9.81 - 1.5, 1e-14);  // the same value relaxed
}

TEST_F(ColumnAveragesTest, EnergyLevelOfAlgorithmNine) {
  BoxGrid g = BuildColumn();
  F351Option = 1;
  F351Value = 2.0;
  FreeSurfaceOption = 9;
  Cxvel[g.Cell(1, 1, 1)] = Cxvel[g.Cell(1, 1, 2)] = 3.0;
  Iter = 1;
  ComputeColumnAverages(1, 1);
  const double e = 9.0 / (4.0 * 9.81);  // the bed lies at 0
  EXPECT_NEAR(Benergy[1], e, 1e-14);
  // A stored level far from e makes the relaxation visible: from iteration 2 on, 0.9 of the old
  // value plus 0.1 of the new, about 0.923 here.
  Benergy[1] = 1.0;
  Iter = 2;
  ComputeColumnAverages(1, 1);
  EXPECT_NEAR(Benergy[1], 0.9 + 0.1 * e, 1e-14);
}

TEST_F(ColumnAveragesTest, MeanPressure) {
  BoxGrid g = BuildColumn();
  F233Option = 6;
  Cpres[g.Cell(1, 1, 1)] = 10.0;
  Cpres[g.Cell(1, 1, 2)] = 4.0;
  ComputeColumnAverages(1, 1);
  // The plain mean of the two cells, (10 + 4) / 2; weighting by height would give 8.
  EXPECT_DOUBLE_EQ(Bcolumnaverage[1], 7.0);
}

}  // namespace
