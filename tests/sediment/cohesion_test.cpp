// Cohesion of the bed layers: the erosion-depth table of F 330, the start values of F 385
// (constant, by water depth, from the file "cohesion") and the renewal modes after a bed change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/batch.h"
#include "model/log.h"
#include "sediment/cohesion.h"
#include "sediment/sediment_fixture.h"

using namespace sediment_test;

namespace {

// A 3 x 2 box whose cohesion arrays (two layers, and the lowest level) belong to the test.
class Cohesion : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxSpec spec;
    spec.nx = 3;
    spec.ny = 2;
    spec.dx = 1.0;
    spec.dy = 1.0;
    spec.depth = 0.5;
    g_ = MakeBed(spec, {{0.001, 0.01, 1.0}});
    rows_.assign(LayerRows, std::vector<double>(BedCellCapacity, -1.0));
    for (auto& r : rows_) ptrs_.push_back(r.data());
    lowest_.assign(BedCellCapacity, 0.0);
    saved_ = Bcohesion;
    saved2_ = Bcohesion2;
    Bcohesion = ptrs_.data();
    Bcohesion2 = lowest_.data();
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) Surfaces[0][i][j] = zval[i][j][1];
    for (int b = 1; b <= NoBedCells; ++b) BlayerTop[b] = 1;
    std::remove((TestDir() + "/cohesion").c_str());
  }
  void TearDown() override {
    Bcohesion = saved_;
    Bcohesion2 = saved2_;
  }
  // Lowers (negative d: raises) the four corners of column (i, j) by d.
  void Erode(int i, int j, double d) {
    for (int a = i - 1; a <= i; ++a)
      for (int c = j - 1; c <= j; ++c) zval[a][c][1] -= d;
  }
  int Bed(int i, int j) { return BedCellOf[i][j]; }
  BoxGrid g_;
  std::vector<std::vector<double>> rows_;
  std::vector<double*> ptrs_;
  std::vector<double> lowest_;
  double** saved_ = nullptr;
  double* saved2_ = nullptr;
};

// F 330 (0, 5), (1, 1): 0.5 m of erosion gives 3, more than 1 m gives 1, a deposit gives 5.
TEST_F(Cohesion, TableOfErosionDepth) {
  F330Count = 2;
  F330Depth[0] = 0.0;
  F330Cohesion[0] = 5.0;
  F330Depth[1] = 1.0;
  F330Cohesion[1] = 1.0;
  Erode(1, 1, 0.5);  // columns (1, 1) ...
  Erode(3, 2, -0.2);  // ... and (3, 2) do not share a corner
  UpdateCohesion();
  EXPECT_NEAR(Bcohesion[1][Bed(1, 1)], 3.0, 1e-12);
  EXPECT_NEAR(Bcohesion[1][Bed(3, 2)], 5.0, 1e-12);
  Erode(1, 1, 0.7);
  UpdateCohesion();
  EXPECT_NEAR(Bcohesion[1][Bed(1, 1)], 1.0, 1e-12);
  EXPECT_EQ(Bcohesion[0][Bed(1, 1)], -1.0);  // only the top layer changes
}

// Mode 4 at the start: columns deeper than F 94 1st start without cohesion; mode 1 gives the
// constant to every layer.
TEST_F(Cohesion, StartValues) {
  CohesionOption = 4;
  F385_2 = 2.5;
  F94Value1 = 0.3;
  Erode(3, 2, -0.3);  // raises the corners of (3, 2) by 0.3: the mean depth there stays < 0.3
  EXPECT_EQ(InitCohesion(), 1);
  EXPECT_EQ(Bcohesion[0][Bed(1, 1)], 0.0);
  EXPECT_EQ(Bcohesion[1][Bed(1, 1)], 0.0);
  EXPECT_EQ(Bcohesion[1][Bed(3, 2)], 2.5);
  CohesionOption = 1;
  EXPECT_EQ(InitCohesion(), 1);
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bcohesion[0][b], 2.5);
  CohesionOption = 0;
  EXPECT_EQ(InitCohesion(), 0);
}

// Mode 2: an empty file keeps the constant everywhere; records name column, top and lower
// layer; a record outside the grid is skipped with a warning, reading stops at the first
// malformed record, and the log gets the number of records used. No file: -20.
TEST_F(Cohesion, FileOfColumns) {
  CohesionOption = 2;
  F385_2 = 4.0;
  EXPECT_EQ(InitCohesion(), -20);
  WriteFile(TestDir() + "/cohesion", "");
  EXPECT_EQ(InitCohesion(), 1);
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bcohesion[1][b], 4.0);
  WriteFile(TestDir() + "/cohesion", "2 1 7.0 8.0\n9 9 1.0 1.0\n3 2 6.0 5.5\nx 1 2.0 2.0\n1 1 3.0 3.0\n");
  LogTruncate();
  EXPECT_EQ(InitCohesion(), 1);
  EXPECT_EQ(Bcohesion[1][Bed(2, 1)], 7.0);
  EXPECT_EQ(Bcohesion[0][Bed(2, 1)], 8.0);
  EXPECT_EQ(Bcohesion[1][Bed(3, 2)], 6.0);
  EXPECT_EQ(Bcohesion[0][Bed(3, 2)], 5.5);
  EXPECT_EQ(Bcohesion[1][Bed(1, 1)], 4.0);  // after the malformed record
  const std::string log = TestLog();
  EXPECT_NE(log.find("i = 9, j = 9"), std::string::npos) << log;
  EXPECT_NE(log.find("Read 2 records of the 'cohesion' file"), std::string::npos) << log;
}

// Modes 3 and 6 after a bed change: 3 removes the top layer's cohesion where the shallowest
// corner is deeper than twice F 94 2nd; 6 where the bed has risen above its lowest level.
TEST_F(Cohesion, RenewalModes) {
  CohesionOption = 3;
  F94Value2 = 0.2;  // 0.5 m of water > 0.4
  for (int b = 1; b <= NoBedCells; ++b) Bcohesion[1][b] = 3.0;
  Erode(3, 2, -0.2);  // (3, 2): shallowest corner 0.3 m
  UpdateCohesion();
  EXPECT_EQ(Bcohesion[1][Bed(1, 1)], 0.0);
  EXPECT_EQ(Bcohesion[1][Bed(3, 2)], 3.0);
  CohesionOption = 6;
  F385_2 = 3.0;
  F94Value2 = 0.01;
  for (int b = 1; b <= NoBedCells; ++b) Bcohesion2[b] = 0.0;
  UpdateCohesion();
  EXPECT_EQ(Bcohesion[1][Bed(3, 2)], 0.0);  // mean bed 0.2 above its lowest level 0
  EXPECT_EQ(Bcohesion[1][Bed(1, 1)], 3.0);
  EXPECT_EQ(Bcohesion2[Bed(1, 1)], 0.0);
}

}  // namespace
