// The depth a column may erode in a step (F 447) and the lowest layer it reaches, checked
// against depths and layer sums worked out by hand; and the plan-vector helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "morphology/erosion_limit.h"
#include "sediment/critical_shear.h"
#include "sediment/stack_fixture.h"

using stack_test::Stack;

namespace {

constexpr int kB = 1;

struct LimitCase {
  int option;
  double bedmove;
  double depth;  // D worked out by hand
};

class Limit : public ::testing::TestWithParam<LimitCase> {};

// Stack of four layers 0.1, 0.2, 0.05 and 0.02 m (top), sizes of 2 and 1 mm with 0.3 and 0.7 of
// the top layer; bed change of the sizes 0.004 and -0.002 m; dref 3 mm.
TEST_P(Limit, DepthAndLowestLayer) {
  const LimitCase& lc = GetParam();
  Stack st(1, 5, 2);
  SedimentSize[1] = 0.002;
  SedimentSize[2] = 0.001;
  st.Set(kB, 0, 0.1, {0.5, 0.5}, 0.5);
  st.Set(kB, 1, 0.2, {0.5, 0.5}, 0.5);
  st.Set(kB, 2, 0.05, {0.5, 0.5}, 0.5);
  st.Set(kB, 3, 0.02, {0.3, 0.7}, 0.5);
  BlayerTop[kB] = 3;
  Bbedchange[1][kB] = 0.004;
  Bbedchange[2][kB] = -0.002;
  Bedmove[kB] = lc.bedmove;
  F447_1 = lc.option;
  BlayerLimit[kB] = -7;
  const double r = BedChangeLimit(kB, 0.003, 0.5);
  const double E = std::max(lc.depth, 0.0);
  EXPECT_NEAR(r, -E, 1e-15) << "option " << lc.option;
  // The first layer from the top where the sum of thicknesses passes E.
  const double sums[4] = {0.0, 0.27, 0.07, 0.02};  // sum from the top down to layer n
  int n = 3;
  while (n >= 1 && !(sums[n] > E)) --n;
  EXPECT_EQ(BlayerLimit[kB], n) << "option " << lc.option;
}

INSTANTIATE_TEST_SUITE_P(
    Options, Limit,
    ::testing::Values(LimitCase{0, -0.03, 0.003 + 0.03}, LimitCase{0, 0.5, 0.003 - 0.5},  // D < 0: E = 0
                      LimitCase{1, -0.1, 0.002 + 0.1}, LimitCase{2, -0.08, 0.08}, LimitCase{2, 0.01, 0.002},
                      LimitCase{3, -0.001, 0.003}, LimitCase{4, 0.0, (0.002 - 0.004) * 0.5},
                      LimitCase{5, 0.0, std::min((0.002 - 0.004) * 0.5 / 0.35, (0.001 + 0.002) * 0.5 / 0.75)},
                      LimitCase{6, 0.0, 0.002}, LimitCase{7, 0.0, 0.003}, LimitCase{8, 0.0, 0.02},
                      LimitCase{9, 0.0, 0.07}, LimitCase{10, 0.0, 0.5}, LimitCase{-1, 0.0, 0.5}));

// The fallback of an unknown option is held at 0 from below like every other depth.
TEST(LimitFallback, NegativeFallbackGivesNoErosion) {
  Stack st(1, 3, 1);
  st.Set(kB, 0, 0.1, {1.0}, 0.5);
  st.Set(kB, 1, 0.02, {1.0}, 0.5);
  BlayerTop[kB] = 1;
  F447_1 = 42;
  EXPECT_EQ(BedChangeLimit(kB, 0.003, -0.2), -0.0);
  EXPECT_EQ(BlayerLimit[kB], 1);  // E = 0: the top layer, thicker than 0, already passes it
}

// A stack of layer 0 only has the limit 0 whatever the depth; option 9 then takes the top
// layer alone.
TEST(LimitFallback, SingleLayerStack) {
  Stack st(1, 3, 1);
  st.Set(kB, 0, 0.4, {1.0}, 0.5);
  BlayerTop[kB] = 0;
  F447_1 = 9;
  EXPECT_NEAR(BedChangeLimit(kB, 0.003, 0.0), -0.4, 1e-15);
  EXPECT_EQ(BlayerLimit[kB], 0);
  F447_1 = 0;
  Bedmove[kB] = -5.0;
  BedChangeLimit(kB, 0.003, 0.0);
  EXPECT_EQ(BlayerLimit[kB], 0);
}

TEST(PlanVectors, CosineCrossAndAngle) {
  EXPECT_EQ(CosAngle2D(0.0, 0.0, 1.0, 2.0), 0.0);
  EXPECT_NEAR(CosAngle2D(1.0, 2.0, 2.0, 4.0), 1.0, 1e-15);
  EXPECT_NEAR(CosAngle2D(1.0, 0.0, 0.0, 3.0), 0.0, 1e-15);
  EXPECT_EQ(CrossProduct2D(1.0, 2.0, 3.0, 4.0), 1.0 * 4.0 - 2.0 * 3.0);
  // a = 1, b = 0, c = 1, d = 0, e = 1: asin(1 / sqrt(1 + 0 + 1)) = 45 degrees.
  EXPECT_NEAR(AngleFromComponents(1.0, 0.0, 1.0, 0.0, 1.0), std::atan(1.0), 1e-12);
  EXPECT_EQ(AngleFromComponents(0.0, 0.0, 0.0, 0.0, 0.0), 0.0);
  EXPECT_NEAR(AngleFromComponents(1.0, 0.0, 0.0, 0.0, 1.0), std::asin(1.0), 1e-9);
}

}  // namespace
