// The bed-layer stack: deposits, erosion, merging, splitting and the composition of the top
// of the stack, checked against hand-computed layers and against the solid volume of every
// size, which no operation may create or lose.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/batch.h"
#include "sediment/bed_layers.h"
#include "sediment/stack_fixture.h"

using stack_test::Stack;

namespace {

constexpr int kB = 1;

// Two default layers and a deposit of 0.01 m of size 1: the old active layer goes into
// layer 0 (fractions weighed by solid volume, solid fraction by thickness), the deposit is the
// new active layer with the solid fraction its change was given at, the old active layer's.
TEST(BedStack, DepositOnTheDefaultTwoLayers) {
  Stack st(1, 2, 2);
  SolidFraction = 0.5;
  SedimentSize[1] = 0.002;
  SedimentSize[2] = 0.0005;
  st.Set(kB, 0, 0.5, {0.3, 0.7}, 0.5);
  st.Set(kB, 1, 0.002, {0.6, 0.4}, 0.4);
  BlayerTop[kB] = 1;
  Bbedchange[1][kB] = 0.01;
  ChangeLayers(kB, 0.01);
  EXPECT_EQ(BlayerTop[kB], 1);
  EXPECT_NEAR(BSedDistrib[0][0][kB], 0.502, 1e-15);
  const double solid = 0.5 * 0.5 + 0.002 * 0.4;
  EXPECT_NEAR(BSedDistrib[0][1][kB], (0.3 * 0.5 * 0.5 + 0.6 * 0.002 * 0.4) / solid, 1e-14);
  EXPECT_NEAR(BSedDistrib[0][2][kB], (0.7 * 0.5 * 0.5 + 0.4 * 0.002 * 0.4) / solid, 1e-14);
  EXPECT_NEAR(Bsolidfraction[0][kB], (0.5 * 0.5 + 0.4 * 0.002) / 0.502, 1e-14);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][0][kB], 0.01);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][1][kB], 1.0);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][2][kB], 0.0);
  EXPECT_DOUBLE_EQ(Bsolidfraction[1][kB], 0.4);
}

// Two layers packed differently (solid fractions 0.5 and 0.8) merge into one that holds each
// size's solid volume of both; a deposit on a stack whose top is packed at 0.8 while F 26 says
// 0.5 holds the solid volume the change stood for (bulk thickness at the top's packing).
TEST(BedStack, MergeAndDepositKeepEverySizesSolid) {
  Stack st(1, 3, 2);
  SolidFraction = 0.5;
  st.Set(kB, 0, 0.1, {1.0, 0.0}, 0.5);
  st.Set(kB, 1, 0.1, {0.0, 1.0}, 0.8);
  BlayerTop[kB] = 1;
  MergeLayerBelow(kB, 1);
  EXPECT_EQ(BlayerTop[kB], 0);
  EXPECT_NEAR(Stack::Solid(kB, 1), 0.05, 1e-15);
  EXPECT_NEAR(Stack::Solid(kB, 2), 0.08, 1e-15);
  st.Set(kB, 1, 0.1, {0.0, 1.0}, 0.8);
  BlayerTop[kB] = 1;
  Bbedchange[1][kB] = 0.01;
  Bbedchange[2][kB] = 0.0;
  ChangeLayers(kB, 0.01);
  EXPECT_NEAR(Stack::Solid(kB, 1), 0.05 + 0.01 * 0.8, 1e-15);
  EXPECT_NEAR(Stack::Solid(kB, 2), 0.08 + 0.08, 1e-15);
}

// Erosion deeper than the whole stack: every layer goes, layer 0 is the top and holds what
// was left, and what the stack did not hold is recorded as a negative solid volume.
TEST(BedStack, ErosionDeeperThanTheStack) {
  Stack st(1, 2, 2);
  SedimentSize[1] = SedimentSize[2] = 0.001;
  st.Set(kB, 0, 0.2, {0.5, 0.5}, 0.6);
  st.Set(kB, 1, 0.1, {0.2, 0.8}, 0.5);
  BlayerTop[kB] = 1;
  // Size 1 asks for more than the stack holds, size 2 for a part of what it holds.
  Bbedchange[1][kB] = -0.5;
  Bbedchange[2][kB] = -0.1;
  const double held1 = 0.2 * 0.5 * 0.6 + 0.1 * 0.2 * 0.5, held2 = 0.2 * 0.5 * 0.6 + 0.1 * 0.8 * 0.5;
  ChangeLayers(kB, -0.6);
  EXPECT_EQ(BlayerTop[kB], 0);
  EXPECT_NEAR(Bvolleft[1][kB], held1 - 0.5 * 0.5, 1e-15);
  EXPECT_DOUBLE_EQ(Bvolleft[2][kB], 0.0);
  EXPECT_NEAR(BSedDistrib[0][0][kB], (held2 - 0.1 * 0.5) / 0.6, 1e-14);
  EXPECT_DOUBLE_EQ(BSedDistrib[0][1][kB], 0.0);
  EXPECT_NEAR(BSedDistrib[0][2][kB], 1.0, 1e-14);
}

// Erosion of exactly the top layer's thickness consumes it (the test is strictly greater):
// the layer below becomes the top and keeps its content.
TEST(BedStack, ErosionEqualToTheTopLayer) {
  Stack st(1, 2, 2);
  SedimentSize[1] = SedimentSize[2] = 0.001;
  st.Set(kB, 0, 0.3, {0.25, 0.75}, 0.5);
  st.Set(kB, 1, 0.1, {0.5, 0.5}, 0.5);
  BlayerTop[kB] = 1;
  Bbedchange[1][kB] = -0.05;
  Bbedchange[2][kB] = -0.05;
  ChangeLayers(kB, -0.1);
  EXPECT_EQ(BlayerTop[kB], 0);
  EXPECT_NEAR(BSedDistrib[0][0][kB], 0.3, 1e-15);
  EXPECT_NEAR(BSedDistrib[0][1][kB], 0.25, 1e-15);
  EXPECT_NEAR(BSedDistrib[0][2][kB], 0.75, 1e-15);
}

struct MergeCase {
  const char* name;
  double t1;                 // thickness of the middle layer
  std::vector<double> f0, f1, f2;
  double merged_thickness;   // thickness of layer 0 after the deposit
  double l1_thickness;       // thickness of layer 1 after the deposit
  double l1_f1;              // fraction of size 1 in layer 1 after the deposit
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class FullStackMerge : public ::testing::TestWithParam<MergeCase> {};

// A full stack of three layers (0.3, middle, 0.1 m, reference thickness 0.1 m) takes a
// deposit: a thin middle layer takes the active layer; otherwise the most similar adjacent
// pair is merged, the lowest on a tie.
TEST_P(FullStackMerge, MergesThePairTheRuleChooses) {
  const MergeCase& c = GetParam();
  Stack st(1, 3, 2);
  LayerThickness = 0.1;
  SolidFraction = 0.5;
  st.Set(kB, 0, 0.3, c.f0, 0.5);
  st.Set(kB, 1, c.t1, c.f1, 0.5);
  st.Set(kB, 2, 0.1, c.f2, 0.5);
  BlayerTop[kB] = 2;
  Bbedchange[2][kB] = 0.02;
  ChangeLayers(kB, 0.02);
  EXPECT_EQ(BlayerTop[kB], 2);
  EXPECT_NEAR(BSedDistrib[0][0][kB], c.merged_thickness, 1e-15);
  EXPECT_NEAR(BSedDistrib[1][0][kB], c.l1_thickness, 1e-15);
  EXPECT_NEAR(BSedDistrib[1][1][kB], c.l1_f1, 1e-14);
  EXPECT_NEAR(BSedDistrib[2][0][kB], 0.02, 1e-15);
  EXPECT_DOUBLE_EQ(BSedDistrib[2][2][kB], 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Stack, FullStackMerge,
    ::testing::Values(
        // Identical fractions in layers 0 and 1: they merge, layer 2 moves down.
        MergeCase{"identical_pair", 0.2, {0.5, 0.5}, {0.5, 0.5}, {1.0, 0.0}, 0.5, 0.1, 1.0},
        // Equally similar pairs (0-1 and 1-2): the lowest pair merges.
        MergeCase{"tie_lowest", 0.2, {0.5, 0.5}, {0.75, 0.25}, {1.0, 0.0}, 0.5, 0.1, 1.0},
        // The upper pair is the more similar one.
        MergeCase{"upper_pair", 0.2, {0.0, 1.0}, {0.75, 0.25}, {1.0, 0.0}, 0.3, 0.3, (0.75 * 0.2 + 0.1) / 0.3},
        // A middle layer thinner than 1.5 reference thicknesses takes the active layer.
        MergeCase{"thin_middle", 0.1, {0.0, 1.0}, {0.0, 1.0}, {1.0, 0.0}, 0.3, 0.2, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// F 434 1 with a reference thickness of 0.05 m: a 0.2 m top layer gets a 0.05 m layer of the
// same composition split off above it; F 434 2 halves it; F 434 3 splits nothing.
TEST(BedStack, SplitOfAThickTopLayer) {
  struct Case {
    int option;
    int top;
    double lower, upper;
  };
  for (const Case& c : {Case{1, 2, 0.15, 0.05}, Case{2, 2, 0.1, 0.1}, Case{3, 1, 0.2, 0.0}}) {
    Stack st(1, 5, 2);
    LayerThickness = 0.05;
    F434_1 = c.option;
    st.Set(kB, 0, 0.1, {0.5, 0.5}, 0.5);
    st.Set(kB, 1, 0.2, {0.25, 0.75}, 0.4);
    BlayerTop[kB] = 1;
    ChangeLayers(kB, 0.0);
    EXPECT_EQ(BlayerTop[kB], c.top) << "F 434 " << c.option;
    EXPECT_NEAR(BSedDistrib[1][0][kB], c.lower, 1e-15) << "F 434 " << c.option;
    if (c.top == 2) {
      EXPECT_NEAR(BSedDistrib[2][0][kB], c.upper, 1e-15);
      EXPECT_DOUBLE_EQ(BSedDistrib[2][1][kB], 0.25);
      EXPECT_DOUBLE_EQ(BSedDistrib[2][2][kB], 0.75);
      EXPECT_DOUBLE_EQ(Bsolidfraction[2][kB], 0.4);
    }
    EXPECT_DOUBLE_EQ(BSedDistrib[0][0][kB], 0.1);
  }
}

// A layer of 1e-11 m in the middle of the stack is merged into the layer below and counted.
TEST(BedStack, ThinMiddleLayerIsMergedAndCounted) {
  Stack st(1, 4, 1);
  st.Set(kB, 0, 0.2, {1.0}, 0.5);
  st.Set(kB, 1, 1e-11, {1.0}, 0.5);
  st.Set(kB, 2, 0.1, {1.0}, 0.5);
  BlayerTop[kB] = 2;
  EXPECT_EQ(RemoveEmptyLayers(kB), 1);
  EXPECT_EQ(BlayerTop[kB], 1);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][0][kB], 0.1);
  EXPECT_NEAR(BSedDistrib[0][0][kB], 0.2 + 1e-11, 1e-17);
}

// A deposit on a column where one size erodes: with F 412 0 the eroding size is taken from the
// top layer only, what it does not hold is the shortfall; with F 412 1 deeper layers give it.
TEST(BedStack, ErodingSizeUnderDepositReachesByF412) {
  for (int option : {0, 1}) {
    Stack st(1, 4, 2);
    SolidFraction = 0.5;
    F412_1 = option;
    st.Set(kB, 0, 0.2, {0.5, 0.5}, 0.5);
    st.Set(kB, 1, 0.01, {0.5, 0.5}, 0.5);
    BlayerTop[kB] = 1;
    Bbedchange[1][kB] = -0.02;  // 0.01 m of solid asked, the top layer holds 0.0025
    Bbedchange[2][kB] = 0.03;
    const double start = Stack::Solid(kB, 1);
    ChangeLayers(kB, 0.01);
    const double expected_left = option == 0 ? 0.0025 - 0.01 : 0.0;
    EXPECT_NEAR(Bvolleft[1][kB], expected_left, 1e-15) << "F 412 " << option;
    EXPECT_NEAR(Stack::Solid(kB, 1), start - 0.01 - Bvolleft[1][kB], 1e-15) << "F 412 " << option;
  }
}

// Random deposits and erosions keep the solid volume of every size: start + deposited -
// eroded - what the stack could not supply = final, per operation; fractions of every layer
// thicker than 1e-5 m sum to 1.
TEST(BedStack, RandomSequencesConserveEverySize) {
  constexpr int kSizes = 3;
  Stack st(1, 6, kSizes);
  SolidFraction = 0.5;
  LayerThickness = 0.02;
  F412_1 = 1;
  F434_1 = 1;
  st.Set(kB, 0, 0.2, {0.2, 0.3, 0.5}, 0.6);
  st.Set(kB, 1, 0.05, {0.6, 0.3, 0.1}, 0.55);
  st.Set(kB, 2, 0.02, {0.1, 0.1, 0.8}, 0.5);
  BlayerTop[kB] = 2;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> change(-0.02, 0.015);
  for (int op = 0; op < 1000; ++op) {
    double movement = 0.0;
    for (int s = 1; s <= kSizes; ++s) movement += (Bbedchange[s][kB] = change(rng));
    if (movement == 0.0) continue;
    // The change is bulk thickness at the top layer's solid fraction, deposit or erosion.
    const double phi = Bsolidfraction[BlayerTop[kB]][kB];
    double before[kSizes + 1], total = 0.0;
    for (int s = 1; s <= kSizes; ++s) total += before[s] = Stack::Solid(kB, s);
    ChangeLayers(kB, movement);
    for (int s = 1; s <= kSizes; ++s)
      ASSERT_NEAR(Stack::Solid(kB, s), before[s] + Bbedchange[s][kB] * phi - Bvolleft[s][kB], 1e-12 * (total + 1e-3))
          << "operation " << op << " size " << s;
    for (int l = 0; l <= BlayerTop[kB]; ++l) {
      if (BSedDistrib[l][0][kB] <= 1e-5) continue;
      double sum = 0.0;
      for (int s = 1; s <= kSizes; ++s) sum += BSedDistrib[l][s][kB];
      ASSERT_NEAR(sum, 1.0, 1e-6) << "operation " << op << " layer " << l;
    }
  }
}

// A layer whose fractions no longer sum to 1 ends the run with -4 after its report.
TEST(BedStackDeathTest, CorruptedFractionSumEndsTheRun) {
  Stack st(3, 2, 2);
  st.Set(3, 0, 0.1, {0.5, 0.3}, 0.5);
  st.Set(3, 1, 0.05, {0.5, 0.5}, 0.5);
  BlayerTop[3] = 1;
  EXPECT_EXIT(ChangeLayers(3, 0.0), ::testing::ExitedWithCode(ExitStatus(-4)), "");
  EXPECT_NE(TestLog().find("Error in function ChangeLayers: sum of grain sizes layer 0 = 0.800000 for bedcell 3\n"
                           "size=1, fraction=0.5\nsize=2, fraction=0.3\n"),
            std::string::npos)
      << TestLog();
}

// The composition of the top of the stack and of what an erosion takes, by hand.
TEST(BedStack, CompositionOfTheTop) {
  Stack st(1, 3, 2);
  F445_1 = 1.0;
  st.Set(kB, 0, 0.4, {0.2, 0.8}, 0.6);
  st.Set(kB, 1, 0.1, {0.6, 0.4}, 0.5);
  BlayerTop[kB] = 1;
  double v[3];
  TopLayersComposition(v, kB, 0.3);
  EXPECT_NEAR(v[1], (0.1 * 0.6 + 0.2 * 0.2) / 0.3, 1e-14);
  EXPECT_NEAR(v[2], (0.1 * 0.4 + 0.2 * 0.8) / 0.3, 1e-14);
  ErodedComposition(kB, v, -0.3);
  EXPECT_NEAR(v[1], 0.1 * 0.6 * 0.5 + 0.2 * 0.2 * 0.6, 1e-15);
  EXPECT_NEAR(v[2], 0.1 * 0.4 * 0.5 + 0.2 * 0.8 * 0.6, 1e-15);
  ErodedCompositionPlain(kB, v, -0.3);
  EXPECT_NEAR(v[1], 0.1 * 0.6 + 0.2 * 0.2, 1e-15);
  EXPECT_NEAR(v[2], 0.1 * 0.4 + 0.2 * 0.8, 1e-15);
  ErodedComposition(kB, v, 0.1);
  EXPECT_EQ(v[1], 0.0);
  F445_1 = 0.5;
  ErodedComposition(kB, v, -0.05);
  EXPECT_NEAR(v[1], 0.5 * 0.05 * 0.6 * 0.5, 1e-15);
}

// Thickness moved between two layers keeps the solid volume of every size.
TEST(BedStack, MoveBetweenLayersKeepsSolids) {
  Stack st(1, 3, 2);
  st.Set(kB, 0, 0.4, {0.2, 0.8}, 0.6);
  st.Set(kB, 1, 0.1, {0.6, 0.4}, 0.5);
  BlayerTop[kB] = 1;
  const double s1 = Stack::Solid(kB, 1), s2 = Stack::Solid(kB, 2);
  EXPECT_NEAR(MoveThicknessBetweenLayers(0.05, 0, 1, kB), 0.15, 1e-15);
  EXPECT_NEAR(BSedDistrib[0][0][kB], 0.35, 1e-15);
  EXPECT_NEAR(Bsolidfraction[1][kB], (0.05 * 0.6 + 0.1 * 0.5) / 0.15, 1e-15);
  EXPECT_NEAR(Stack::Solid(kB, 1), s1, 1e-15);
  EXPECT_NEAR(Stack::Solid(kB, 2), s2, 1e-15);
}

// Erosion of one size from the active layer and the layers below, in bulk thickness.
TEST(BedStack, ErosionOfOneSize) {
  Stack st(1, 3, 2);
  st.Set(kB, 0, 0.4, {0.5, 0.5}, 0.5);
  st.Set(kB, 1, 0.1, {0.2, 0.8}, 0.5);
  BlayerTop[kB] = 1;
  // The active layer holds 0.02 m of size 1; 0.03 m are asked: 0.01 m comes from layer 0.
  ErosionLayers(kB, 1, -0.03);
  EXPECT_NEAR(BSedDistrib[1][0][kB], 0.08, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][1][kB], 0.0, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][2][kB], 1.0, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][0][kB], 0.39, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][1][kB], 0.19 / 0.39, 1e-12);
  // A deposit of size 2 into the active layer.
  ErosionLayers(kB, 2, 0.02);
  EXPECT_NEAR(BSedDistrib[1][0][kB], 0.1, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][2][kB], 1.0, 1e-12);
}

// The diameter below which a percentage of the material lies, each size standing at the
// middle of its own fraction.
TEST(BedStack, PercentileDiameter) {
  Stack st(1, 2, 2);
  SedimentSize[1] = 0.002;
  SedimentSize[2] = 0.0005;
  const double f[3] = {0.0, 0.4, 0.6};
  // Middles: fine 0.3, coarse 0.8.
  EXPECT_NEAR(PercentileDiameter(50.0, f), 0.6 * 0.0005 + 0.4 * 0.002, 1e-15);
  EXPECT_DOUBLE_EQ(PercentileDiameter(20.0, f), 0.0005);
  EXPECT_DOUBLE_EQ(PercentileDiameter(90.0, f), 0.002);
  NoSizes = 1;
  const double one[2] = {0.0, 1.0};
  for (double p : {1.0, 50.0, 99.0}) EXPECT_DOUBLE_EQ(PercentileDiameter(p, one), 0.002);
}

}  // namespace
