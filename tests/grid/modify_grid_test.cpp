// The grid change at the largest k residual on a 3 x 3 box: bed at 9.8 m (one grid point at
// 9.0 m) under a water level of 10.0 m, depth to keep 0.5 m.
#include <gtest/gtest.h>

#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "grid/modify_grid.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace {

class ModifyGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    BoxSpec spec;
    spec.nx = spec.ny = 3;
    spec.nz = 2;
    spec.dx = spec.dy = 1.0;
    spec.zbed = 9.0;
    spec.depth = 1.0;  // water level 10.0 at every grid point
    spec.bed = [](int i, int j) { return i == 2 && j == 1 ? 9.0 : 9.8; };
    grid_ = BuildBoxGrid(spec);
    metric();
    BedMake();
    saved_ = CresK;
    residual_.assign(CellCapacity, 0.0);
    CresK = residual_.data();
    F395_3 = 0.5;
  }
  void TearDown() override { CresK = saved_; }
  double BedAt(int i, int j) const { return Pz[grid_.Point(i, j, 0)]; }

  BoxGrid grid_;
  double* saved_ = nullptr;
  std::vector<double> residual_;
};

TEST_F(ModifyGridTest, LowersTheCornersOfTheWorstCellOnly) {
  F395Option = 1;
  residual_[grid_.Cell(2, 2, 1)] = 3.0;
  residual_[grid_.Cell(1, 1, 1)] = 2.0;
  residual_[grid_.Cell(2, 2, 2)] = 5.0;  // not a bottom cell
  ModifyGrid();
  // Column (2, 2) has the grid points (1, 1), (2, 1), (2, 2), (1, 2) as its corners.
  EXPECT_EQ(BedAt(1, 1), 9.5);
  EXPECT_EQ(BedAt(2, 2), 9.5);
  EXPECT_EQ(BedAt(1, 2), 9.5);
  EXPECT_EQ(BedAt(2, 1), 9.0);  // already deeper
  for (auto [i, j] : {std::pair{3, 1}, {3, 2}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {1, 3}, {2, 3}, {0, 0}, {3, 3}})
    EXPECT_EQ(BedAt(i, j), 9.8) << i << " " << j;
  // The geometry follows the moved corners: the bottom cell of (2, 2) has the heights 0.4,
  // 0.5, 0.4, 0.4 m over 1 m2 (0.1, 0.5, 0.1, 0.1 before).
  EXPECT_NEAR(Cvolume[grid_.Cell(2, 2, 1)], 0.425, 1e-12);
  EXPECT_EQ(MetricDone.load(), 1);
}

TEST_F(ModifyGridTest, SecondOptionAlsoLowersTheNeighboursOuterCorners) {
  F395Option = 2;
  residual_[grid_.Cell(2, 2, 1)] = 1.0;
  ModifyGrid();
  for (auto [i, j] : {std::pair{1, 1}, {2, 2}, {1, 2}, {3, 1}, {3, 2}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {1, 3}, {2, 3}})
    EXPECT_EQ(BedAt(i, j), 9.5) << i << " " << j;
  EXPECT_EQ(BedAt(2, 1), 9.0);
  for (auto [i, j] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}}) EXPECT_EQ(BedAt(i, j), 9.8) << i << " " << j;
  // West neighbour (1, 2): all four corners now 0.4 m below the first level.
  EXPECT_NEAR(Cvolume[grid_.Cell(1, 2, 1)], 0.4, 1e-12);
}

TEST_F(ModifyGridTest, NoResidualLeavesTheGridAsItIs) {
  F395Option = 2;
  residual_[grid_.Cell(2, 2, 2)] = 4.0;  // only above the bed
  residual_[grid_.Cell(1, 1, 1)] = -1.0;
  std::vector<double> before(Pz, Pz + NoPoints + 1);
  ModifyGrid();
  EXPECT_EQ(std::vector<double>(Pz, Pz + NoPoints + 1), before);
}

}  // namespace
