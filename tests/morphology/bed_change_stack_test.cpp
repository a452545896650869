// Bed levels from the layer stacks (F 255 4 and 5): every grid point against the mean level of
// the columns around it, the lateral edge lines of F 255 4, the bed-movement plane on the first
// step, the NaN exits, and the layer exchange between columns (F 451) against the total
// thickness it must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "morphology/bed_change_variants.h"
#include "morphology/bed_fixture.h"
#include "sediment/stack_fixture.h"

using namespace bed_test;
using stack_test::Stack;

namespace {

// A box of nx x ny columns of 1 m x 1 m with a four-layer stack in every bed
// cell, an uneven lowest movable level and uneven layer thicknesses.
class StackBed : public ::testing::Test {
 protected:
  void Build(int nx, int ny) {
    nx_ = nx;
    ny_ = ny;
    g_ = BedBox(nx, ny, 1.0, 1.0);
    // One size: the test model's concentration rows hold one.
    stack_ = std::make_unique<Stack>(NoBedCells, 4, 1);
    // The stack fixture starts the controls afresh: no regeneration, no edge treatment.
    Iter = 2;
    F99_1 = 1000;
    F222_1 = 0;
    FirstBedCell = 1;
    LastBedCell = NoBedCells;
    SedimentSize[1] = 0.002;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) Surfaces[3][i][j] = -0.5 - 0.2 * u(rng);
    for (int b = 1; b <= NoBedCells; ++b) {
      BlayerTop[b] = 3;
      for (int l = 0; l <= 3; ++l) {
        stack_->Set(b, l, 0.05 + 0.2 * u(rng), {1.0}, 0.5);
      }
      Bedmove[b] = 0.02 * (u(rng) - 0.5);
    }
  }
  double Thick(int b) {
    double t = 0.0;
    for (int l = 0; l <= BlayerTop[b]; ++l) t += BSedDistrib[l][0][b];
    return t;
  }
  double Level(int i, int j) {
    const int b = BedAt(i, j);
    return 0.25 * (Surfaces[3][i][j] + Surfaces[3][i - 1][j] + Surfaces[3][i - 1][j - 1] + Surfaces[3][i][j - 1]) +
           Thick(b);
  }
  // Mean level of the columns around grid point (i, j); false when there is none.
  bool MeanAround(int i, int j, double* mean) {
    double sum = 0.0;
    int n = 0;
    for (int a = i; a <= i + 1; ++a)
      for (int c = j; c <= j + 1; ++c)
        if (a >= 1 && a <= nx_ && c >= 1 && c <= ny_) {
          sum += Level(a, c);
          ++n;
        }
    *mean = n ? sum / n : 0.0;
    return n > 0;
  }
  int nx_ = 0, ny_ = 0;
  BoxGrid g_;
  std::unique_ptr<Stack> stack_;
};

// F 255 5: every grid point takes the mean column level around it, and plane 1 records the
// change.
TEST_F(StackBed, Bedchange5TakesTheMeanLevelEverywhere) {
  Build(4, 3);
  double before[5][4];
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) before[i][j] = zval[i][j][1];
  bedchange5();
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) {
      double mean;
      ASSERT_TRUE(MeanAround(i, j, &mean));
      EXPECT_NEAR(zval[i][j][1], mean, 1e-12) << i << " " << j;
      EXPECT_NEAR(Surfaces[1][i][j], mean - before[i][j], 1e-12) << i << " " << j;
    }
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bbedchange[1][b], 0.0);
}

// F 255 4 on the first step: every grid point takes the mean column level, the lateral edge lines
// j = 0 and j = 3 included, and plane 1 takes only the step's bed change (the mean move of the
// columns around the point), not the bringing of the grid to the stacks. The grid then holds the
// volume of the stacks, each column's plan area times its level: with the edge lines left where
// they stood, it held the edge points' offset from their mean besides. From the second step on
// the edge lines move by the bed moves along them.
TEST_F(StackBed, Bedchange4FirstStep) {
  Build(4, 3);
  bedchange4(0);
  double grid = 0.0, stacks = 0.0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      grid += 0.25 * (zval[i][j][1] + zval[i - 1][j][1] + zval[i - 1][j - 1][1] + zval[i][j - 1][1]);
      stacks += Level(i, j);
    }
  EXPECT_NEAR(grid, stacks, 1e-12);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) {
      double mean;
      ASSERT_TRUE(MeanAround(i, j, &mean));
      EXPECT_NEAR(zval[i][j][1], mean, 1e-12) << i << " " << j;
      double moves = 0.0;
      int n = 0;
      for (int ci = i; ci <= i + 1; ++ci)
        for (int cj = j; cj <= j + 1; ++cj)
          if (ci >= 1 && ci <= 4 && cj >= 1 && cj <= 3) moves += Bedmove[BedAt(ci, cj)], ++n;
      EXPECT_NEAR(Surfaces[1][i][j], moves / n, 1e-15) << i << " " << j;
    }
  // From the second step on the edge lines move by the bed moves along them, and plane 1 with them.
  double before[5][4];
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) before[i][j] = zval[i][j][1];
  const double first = Surfaces[1][2][0];
  bedchange4(1);
  for (int jl : {0, 3}) {
    const int jc = jl == 0 ? 1 : 3;
    auto m = [&](int i) { return Bedmove[BedAt(i, jc)]; };
    EXPECT_NEAR(zval[0][jl][1] - before[0][jl], m(1), 1e-15);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(zval[i][jl][1] - before[i][jl], 0.5 * (m(i) + m(i + 1)), 1e-15);
    EXPECT_NEAR(zval[4][jl][1] - before[4][jl], m(4), 1e-15);
  }
  EXPECT_NEAR(Surfaces[1][2][0] - first, 0.5 * (Bedmove[BedAt(2, 1)] + Bedmove[BedAt(3, 1)]), 1e-15);
}

// A block one column wide in j is averaged on its lines 0 and 1; no edge-line treatment.
TEST_F(StackBed, Bedchange4OneColumnWide) {
  Build(3, 1);
  bedchange4(1);
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 1; ++j) {
      double mean;
      ASSERT_TRUE(MeanAround(i, j, &mean));
      EXPECT_NEAR(zval[i][j][1], mean, 1e-12) << i << " " << j;
    }
}

struct NaNCase {
  const char* name;
  int f255;
  const char* first;
};

class StackBedNaN : public StackBed, public ::testing::WithParamInterface<NaNCase> {};

// A layer thickness that is not a number ends the run with -4 after its three lines (F 255 4
// meets column (1, 1) first as the second column around point (0, 1)).
TEST_P(StackBedNaN, EndsWithItsLines) {
  Build(2, 2);
  const NaNCase& nc = GetParam();
  BSedDistrib[1][0][BedAt(1, 1)] = std::nan("");
  EXPECT_EXIT(nc.f255 == 4 ? bedchange4(1) : bedchange5(), ::testing::ExitedWithCode(ExitStatus(-4)), "");
  const std::string log = TestLog();
  EXPECT_NE(log.find(nc.first), std::string::npos) << log;
  EXPECT_NE(log.find("Iter = 2, b=" + std::to_string(BedAt(1, 1)) + ", i,j = ("), std::string::npos) << log;
  EXPECT_NE(log.find("BSedDistrib[0][b] = "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Levels, StackBedNaN,
                         ::testing::Values(NaNCase{"bedchange4", 4, "Error in bedchange4: NAN2: "},
                                           NaNCase{"bedchange5", 5, "Error in bedchange5: NAN5: "}),
                         [](const auto& info) { return std::string(info.param.name); });

// F 451 with slope 0 on columns of equal area and one solid fraction: sediment moves between columns that differ from
// the mean of their neighbours, and the total thickness stays within 1e-12.
TEST_F(StackBed, LayerSmoothingKeepsTheTotalThickness) {
  Build(5, 4);
  F451_1 = 1;
  F451_2 = 0.0;
  F412_1 = 1;
  double before = 0.0;
  std::vector<double> each(NoBedCells + 1);
  for (int b = 1; b <= NoBedCells; ++b) {
    each[b] = Thick(b);
    before += each[b];
  }
  SmoothBedLayers();
  double after = 0.0;
  int changed = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    after += Thick(b);
    if (std::fabs(Thick(b) - each[b]) > 1e-9) ++changed;
  }
  EXPECT_NEAR(after, before, 1e-12 * before);
  EXPECT_GT(changed, NoBedCells / 2);
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l <= BlayerTop[b]; ++l) EXPECT_GE(BSedDistrib[l][0][b], 0.0);
}

}  // namespace
