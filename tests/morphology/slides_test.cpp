// Sand slides by the angle of repose, bank failure and the smoothing of the bed: the slopes
// they leave against the angle they keep, the volume they move against the volume they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "morphology/bank_failure.h"
#include "morphology/bed_fixture.h"
#include "morphology/sand_slide.h"
#include "morphology/slope_smoothing.h"
#include "sediment/stack_fixture.h"

using namespace bed_test;
using stack_test::Stack;

namespace {

// Sum over the grid points of the box of (plan area around the point x bed level).
double PointVolume(const BoxGrid& g) {
  double v = 0.0;
  for (int i = g.i0; i <= g.i0 + g.nx; ++i)
    for (int j = g.j0; j <= g.j0 + g.ny; ++j) {
      double a = 0.0;
      for (int ci = i; ci <= i + 1; ++ci)
        for (int cj = j; cj <= j + 1; ++cj)
          if (ci >= g.i0 + 1 && ci <= g.i0 + g.nx && cj >= g.j0 + 1 && cj <= g.j0 + g.ny) a += ColumnArea[ci][cj];
      v += a * zval[i][j][1];
    }
  return v;
}

// A ridge of slope 1.2 five spacings wide on each side of its crest, one size, 100 repetitions
// of the point smoothing with tan(phi) = 0.6: every edge is at most at the angle of repose and
// the volume under the bed is the same.
TEST(SandSlide, RidgeSpreadsToTheAngleOfRepose) {
  const BoxGrid g = BedBox(30, 2, 1.0, 1.0, [](int i, int) { return 1.2 * std::max(0.0, 5.0 - std::abs(i - 15)); }, 20.0);
  NoSizes = 1;
  F56_1 = 100;
  F56_2 = 0.6;
  const double volume = PointVolume(g);
  SandSlideRepose();
  double worst = 0.0;
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 2; ++j) {
      // The allowed step is the plan distance of the points times tan(phi), however steep.
      const double ai = 1.0 * 0.6, aj = 1.0 * 0.6;
      worst = std::max(worst, std::fabs(zval[i][j][1] - zval[i - 1][j][1]) - ai);
      worst = std::max(worst, std::fabs(zval[i][j - 1][1] - zval[i - 1][j - 1][1]) - ai);
      worst = std::max(worst, std::fabs(zval[i - 1][j][1] - zval[i - 1][j - 1][1]) - aj);
      worst = std::max(worst, std::fabs(zval[i][j][1] - zval[i][j - 1][1]) - aj);
    }
  EXPECT_LE(worst, 1e-6);
  EXPECT_NEAR(PointVolume(g), volume, 1e-9 * std::fabs(volume));
  EXPECT_LT(zval[15][1][1], 6.0 - 1.0);  // the crest came down
}

// Option 200 on a column at 45 degrees with ample movable sediment: afterwards the column lies
// at the angle of repose and its mean level is the same.
TEST(SandSlide, PlaneRotationSetsTheAngleOfRepose) {
  BedBox(1, 1, 1.0, 1.0, [](int i, int) { return 1.0 * i; }, 10.0);
  F56_1 = 200;
  F56_2 = 0.6;
  SandSlideRepose();
  const double z00 = zval[0][0][1], z10 = zval[1][0][1], z11 = zval[1][1][1], z01 = zval[0][1][1];
  // Normal of the bed plane through the corners: (d2 x d1) with d1 = P11 - P00, d2 = P10 - P01.
  const double d1[3] = {1.0, 1.0, z11 - z00}, d2[3] = {1.0, -1.0, z10 - z01};
  const double n[3] = {d2[1] * d1[2] - d2[2] * d1[1], d2[2] * d1[0] - d2[0] * d1[2], d2[0] * d1[1] - d2[1] * d1[0]};
  const double cz = n[2] / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  EXPECT_NEAR(cz, 0.857493, 1e-6);
  EXPECT_NEAR(cz, std::cos(std::atan(0.6)), 1e-9);
  EXPECT_NEAR(0.25 * (z00 + z10 + z11 + z01), 0.5, 1e-12);
  EXPECT_NEAR(Surfaces[1][1][1], z11 - 1.0, 1e-12);
}

// Option 201 mixes the two tangents by the flow direction: flow along the horizontal part of
// the bed normal (down the slope) takes F 56's tangent, flow against it F 270's second.
TEST(SandSlide, PlaneRotationByFlowDirection) {
  for (double u : {1.0, -1.0}) {
    const BoxGrid g = BedBox(1, 1, 1.0, 1.0, [](int i, int) { return 1.0 * i; }, 10.0);
    const int c = g.Cell(1, 1, 1);
    const int f = Csurfb[c];
    ASSERT_GE(f, 1);
    // The bed rises with i: the horizontal part of its normal points along -i or +i.
    const double along = Fvec_x[f] < 0.0 ? -1.0 : 1.0;
    Cxvel[c] = u * along;
    Cyvel[c] = 0.0;
    F56_1 = 201;
    F56_2 = 0.6;
    F270_2 = 0.3;
    SandSlideRepose();
    const double z00 = zval[0][0][1], z10 = zval[1][0][1], z11 = zval[1][1][1], z01 = zval[0][1][1];
    const double slope = 0.5 * ((z10 - z00) + (z11 - z01));
    EXPECT_NEAR(std::fabs(slope), u > 0 ? 0.6 : 0.3, 1e-9) << "u " << u;
  }
}

// A bed of slope tan(phi) = 0.5 built exactly: no option moves a point by more than 1e-12.
TEST(SandSlide, BedAtTheAngleOfReposeStays) {
  struct Case {
    int option, sizes, tsc;
  };
  for (const Case& c : {Case{200, 1, 2}, Case{201, 1, 2}, Case{10, 1, 2}, Case{10, 2, 2}}) {
    const BoxGrid g = BedBox(6, 2, 1.0, 1.0, [](int i, int) { return 0.5 * i; }, 10.0);
    const Stack st(NoBedCells, 2, c.sizes);
    FlagTSC = c.tsc;
    F56_1 = c.option;
    F56_2 = 0.5;
    F270_2 = 0.5;
    for (int b = 1; b <= NoBedCells; ++b)
      for (int l = 0; l <= 1; ++l) {
        BSedDistrib[l][0][b] = 0.5;
        for (int s = 1; s <= c.sizes; ++s) BSedDistrib[l][s][b] = 1.0 / c.sizes;
      }
    const std::vector<double> before = Levels(g);
    SandSlideRepose();
    const std::vector<double> after = Levels(g);
    for (size_t k = 0; k < after.size(); ++k)
      EXPECT_LE(std::fabs(after[k] - before[k]), 1e-12) << "option " << c.option << " point " << k;
  }
}

// The point smoothing has no rule for several sizes in the multi-layer bed (F 37 3): a bed far
// steeper than the angle of repose keeps its levels and its stacks.
TEST(SandSlide, PointSmoothingLeavesTheMultiLayerBed) {
  const BoxGrid g = BedBox(6, 2, 1.0, 1.0, [](int i, int) { return 2.0 * i; }, 20.0);
  Stack st(NoBedCells, 2, 2);
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l <= 1; ++l) st.Set(b, l, 0.5, {0.5, 0.5}, 0.6);
  FlagTSC = 3;
  F56_1 = 10;
  F56_2 = 0.5;
  const std::vector<double> before = Levels(g);
  SandSlideRepose();
  EXPECT_EQ(Levels(g), before);
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l <= 1; ++l) EXPECT_EQ(BSedDistrib[l][0][b], 0.5) << b << " " << l;
}

// The layered options on a stack: two columns of one grid line, each level the lowest movable
// level (0) plus its layers; the allowed difference is 1 m x 0.5.
class LayeredSlide : public ::testing::Test {
 protected:
  void Build(double upper0, double lower0) {
    BedBox(2, 1, 1.0, 1.0, nullptr, 10.0);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 1; ++j) Surfaces[3][i][j] = 0.0;
    st.reset();  // the previous stack gives the model its arrays back first
    st = std::make_unique<Stack>(NoBedCells, 4, 2);
    SolidFraction = 0.5;
    FlagTSC = 3;
    F56_2 = 0.5;
    a = BedCellOf[1][1];
    b = BedCellOf[2][1];
    st->Set(a, 0, upper0, {0.5, 0.5}, 0.5);
    st->Set(a, 1, 0.2, {1.0, 0.0}, 0.5);
    st->Set(b, 0, lower0, {0.5, 0.5}, 0.5);
    st->Set(b, 1, 0.2, {0.0, 1.0}, 0.5);
    BlayerTop[a] = BlayerTop[b] = 1;
  }
  static double Level(int bed) {
    double z = 0.0;
    for (int l = 0; l <= BlayerTop[bed]; ++l) z += BSedDistrib[l][0][bed];
    return z;
  }
  std::unique_ptr<Stack> st;
  int a = 0, b = 0;
};

// 202 and 204: half the excess (levels 2.0 and 1.0, 0.5 allowed: 0.25 m) moves from the higher
// to the lower column, taken from the top of the higher.
TEST_F(LayeredSlide, TransferOfHalfTheExcess) {
  for (int option : {202, 204}) {
    Build(1.8, 0.8);  // levels 2.0 and 1.0
    F56_1 = option;
    const double solid1 = Stack::Solid(a, 1) + Stack::Solid(b, 1), solid2 = Stack::Solid(a, 2) + Stack::Solid(b, 2);
    SandSlideRepose();
    EXPECT_NEAR(Level(a), 1.75, 1e-12) << option;
    EXPECT_NEAR(Level(b), 1.25, 1e-12) << option;
    // The top 0.25 m of the higher column were 0.2 m of size 1 and 0.05 m of the mixture.
    EXPECT_NEAR(BSedDistrib[BlayerTop[b]][1][b], (0.2 + 0.025) / 0.25, 1e-12) << option;
    EXPECT_NEAR(Stack::Solid(a, 1) + Stack::Solid(b, 1), solid1, 1e-12) << option;
    EXPECT_NEAR(Stack::Solid(a, 2) + Stack::Solid(b, 2), solid2, 1e-12) << option;
  }
}

// 203: the whole top layer of the higher column goes onto the lower one.
TEST_F(LayeredSlide, TopLayerMoves) {
  Build(1.8, 0.8);
  F56_1 = 203;
  SandSlideRepose();
  EXPECT_EQ(BlayerTop[a], 0);
  EXPECT_EQ(BlayerTop[b], 2);
  EXPECT_NEAR(Level(a), 1.8, 1e-12);
  EXPECT_NEAR(Level(b), 1.2, 1e-12);
  EXPECT_DOUBLE_EQ(BSedDistrib[2][1][b], 1.0);
}

// 205 moves pending bed change, 206 diverts pending deposition; neither touches the layers.
TEST_F(LayeredSlide, PendingChangeMoves) {
  Build(1.8, 0.8);
  F56_1 = 205;
  Bedmove[a] = 0.0;
  Bedmove[b] = 0.0;
  SandSlideRepose();
  EXPECT_NEAR(Bedmove[a], -0.25, 1e-12);
  EXPECT_NEAR(Bedmove[b], 0.25, 1e-12);
  EXPECT_NEAR(Bbedchange[1][b], 0.2 + 0.025, 1e-12);
  EXPECT_NEAR(Bbedchange[2][a], -0.025, 1e-12);
  EXPECT_NEAR(Level(a), 2.0, 1e-12);

  Build(1.8, 0.8);
  F56_1 = 206;
  zval[0][0][1] = zval[0][1][1] = 3.0;  // column a stands at 2, column b at 0.5
  zval[1][0][1] = zval[1][1][1] = 1.0;
  zval[2][0][1] = zval[2][1][1] = 0.0;
  Bedmove[a] = -0.01;  // erosion pending: nothing moves
  SandSlideRepose();
  EXPECT_DOUBLE_EQ(Bedmove[a], -0.01);
  Bedmove[a] = 0.01;
  Bbedchange[1][a] = 0.01;
  SandSlideRepose();
  EXPECT_DOUBLE_EQ(Bedmove[a], 0.0);
  EXPECT_DOUBLE_EQ(Bedmove[b], 0.01);
  EXPECT_DOUBLE_EQ(Bbedchange[1][b], 0.01);
  EXPECT_DOUBLE_EQ(Bbedchange[1][a], 0.0);
}

// Columns whose levels differ by exactly the allowed difference stay as they are under every
// layered option.
TEST_F(LayeredSlide, StackAtTheAngleOfReposeStays) {
  for (int option : {202, 203, 204, 205, 206}) {
    Build(1.3, 0.8);  // levels 1.5 and 1.0: 0.5 apart, as allowed
    zval[0][0][1] = zval[0][1][1] = 1.5;  // corner means 1.25 and 0.75 for option 206
    zval[1][0][1] = zval[1][1][1] = 1.0;
    zval[2][0][1] = zval[2][1][1] = 0.5;
    F56_1 = option;
    Bedmove[a] = Bedmove[b] = 0.01;
    SandSlideRepose();
    EXPECT_EQ(BlayerTop[a], 1) << option;
    EXPECT_EQ(BlayerTop[b], 1) << option;
    EXPECT_DOUBLE_EQ(Level(a), 1.5) << option;
    EXPECT_DOUBLE_EQ(Level(b), 1.0) << option;
    EXPECT_EQ(Bedmove[a], 0.01) << option;
    EXPECT_EQ(Bedmove[b], 0.01) << option;
  }
}

// A transfer between two grid points with only the giving column present takes a quarter of
// the thickness from it, spreads the volume over its area and leaves the fractions of both
// layers summing to 1.
TEST(SandSlide, TransferKeepsFractionsWhole) {
  BedBox(1, 1, 1.0, 1.0);
  const Stack st(NoBedCells, 2, 2);
  const int b = BedCellOf[1][1];
  BSedDistrib[0][0][b] = 0.3;
  BSedDistrib[0][1][b] = 0.2;
  BSedDistrib[0][2][b] = 0.8;
  BSedDistrib[1][0][b] = 0.1;
  BSedDistrib[1][1][b] = 0.6;
  BSedDistrib[1][2][b] = 0.4;
  SlideTransferSediment(0.04, b, 0, 0, 0, 0, 0, 1, 1, 0, 1);
  EXPECT_NEAR(zval[1][1][1], -0.04, 1e-15);
  // The volume taken (0.01 m over the column's 1 m2) raises the receiving point by four times
  // its share of the column: the point carries a quarter of the column's area.
  EXPECT_NEAR(zval[0][1][1], 0.04, 1e-15);
  for (int l = 0; l <= 1; ++l)
    EXPECT_NEAR(BSedDistrib[l][1][b] + BSedDistrib[l][2][b], 1.0, 1e-12) << "layer " << l;
  // Solid volume of size 1 in the column is kept (the deposit went back into it).
  EXPECT_NEAR(BSedDistrib[0][0][b] * BSedDistrib[0][1][b] + BSedDistrib[1][0][b] * BSedDistrib[1][1][b],
              0.3 * 0.2 + 0.1 * 0.6, 1e-12);
}

// Bank failure without cohesion or groundwater: a boundary column (next to a missing column)
// fails exactly when the tangent of its slope exceeds the friction; a flat bed never does; no
// corner goes below the lowest movable level.
TEST(BankFailure, FailsWhenSlopeExceedsFriction) {
  for (double slope : {0.0, 0.64, 0.66}) {
    const BoxGrid g = BedBox(4, 3, 1.0, 1.0, [slope](int i, int) { return -slope * i; });
    F266_1 = 1;
    F266_2 = 0.65;
    F266_3 = 0.0;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) Surfaces[3][i][j] = zval[i][j][1] - 0.001;
    const std::vector<double> before = Levels(g);
    ComputeBankFailure();
    const std::vector<double> after = Levels(g);
    bool moved = false;
    for (size_t k = 0; k < after.size(); ++k) moved |= after[k] != before[k];
    EXPECT_EQ(moved, slope > 0.65) << "slope " << slope;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) EXPECT_GE(zval[i][j][1], Surfaces[3][i][j]) << i << " " << j;
  }
}

// Option 1 exchanges at most 1/20 of the level difference across a shared side per step
// (without dunes the time scale is below 20 time steps).
TEST(BedSmoothing, SideExchangeLimitedByTwentySteps) {
  BedBox(2, 1, 1.0, 1.0);
  F144Option = 1;
  F144Value = 1.0;
  TimeStep = 1.0;
  for (int b = 1; b <= NoBedCells; ++b) Bformheight[b] = 0.0;
  zval[1][1][1] = 0.1;
  SmoothBedLevels();
  EXPECT_NEAR(zval[1][1][1], 0.1 - 0.0025, 1e-15);
  EXPECT_NEAR(zval[1][0][1], 0.0025, 1e-15);
  EXPECT_NEAR(Surfaces[1][1][0], 0.0025, 1e-15);
}

// Option 3 moves the two levels of a shared side toward each other, whichever is higher.
TEST(BedSmoothing, TimeScaleExchangeMovesLevelsTogether) {
  for (double dz : {0.1, -0.1}) {
    const BoxGrid g = BedBox(2, 1, 1.0, 1.0);
    F144Option = 3;
    F144Value = 1.0;
    TimeStep = 1.0;
    for (int i = 1; i <= 2; ++i) {
      const int c = g.Cell(i, 1, 1);
      Bformheight[Cbedcell[c]] = 0.1;
      Cconc[0][c] = 0.01;
      Cxvel[c] = 1.0;
      Cyvel[c] = 0.0;
    }
    // K of each column: 4 C (h/2) U dt dune / (depth 7.3 area F26).
    const double K = 4.0 * 0.01 * 0.25 * 1.0 * 1.0 * 0.1 / (1.0 * 7.3 * 1.0 * 0.5);
    if (dz > 0) zval[1][1][1] = dz;
    else zval[1][0][1] = -dz;
    const double M = dz * 2.0 * K * 0.5;
    SmoothBedLevels();
    EXPECT_NEAR(zval[1][1][1], std::max(dz, 0.0) - 0.5 * M, 1e-15) << dz;
    EXPECT_NEAR(zval[1][0][1], std::max(-dz, 0.0) + 0.5 * M, 1e-15) << dz;
  }
}

// Option 6 skips a column without bed shear (k at or below 0): nothing moves, nothing is NaN.
TEST(BedSmoothing, GravityTransportSkipsColumnsWithoutShear) {
  const BoxGrid g = BedBox(3, 2, 1.0, 1.0, [](int i, int) { return -0.3 * i; });
  F144Option = 6;
  for (int c = 1; c <= NoCells; ++c) {
    Ckinen[c] = 0.0;
    Cconc[1][c] = 0.01;
    Cxvel[c] = 1.0;
  }
  const std::vector<double> before = Levels(g);
  SmoothBedLevels();
  EXPECT_EQ(Levels(g), before);
}

// Option 5 smooths the column moves with their side neighbours, forward and backward; a column
// without a move keeps none.
TEST(BedSmoothing, ColumnMovesAreSmoothed) {
  BedBox(3, 1, 1.0, 1.0);
  F144Option = 5;
  F144Value = 1.0;
  const int b1 = BedCellOf[1][1], b2 = BedCellOf[2][1], b3 = BedCellOf[3][1];
  Bedmove[b1] = 0.008;
  Bedmove[b2] = 0.0;
  Bedmove[b3] = 0.016;
  SmoothBedLevels();
  // Forward: b1 += 0.125 x 0 (its neighbour b2 has no move) ; b3 += 0.125 x 0 ; backward alike.
  EXPECT_DOUBLE_EQ(Bedmove[b2], 0.0);
  EXPECT_DOUBLE_EQ(Bedmove[b1], 0.008);
  EXPECT_DOUBLE_EQ(Bedmove[b3], 0.016);
  Bedmove[b2] = 0.004;
  SmoothBedLevels();
  // Forward: b1 = 0.008 + 0.125 (0.004) = 0.0085; b2 = 0.004 + 0.125 (0.0085 + 0.016);
  // b3 = 0.016 + 0.125 b2; then backward from b3.
  double m1 = 0.008 + 0.125 * 0.004, m2 = 0.004 + 0.125 * (m1 + 0.016), m3 = 0.016 + 0.125 * m2;
  m3 += 0.125 * m2;
  m2 += 0.125 * (m1 + m3);
  m1 += 0.125 * m2;
  EXPECT_NEAR(Bedmove[b1], m1, 1e-15);
  EXPECT_NEAR(Bedmove[b2], m2, 1e-15);
  EXPECT_NEAR(Bedmove[b3], m3, 1e-15);
}

// The point rules (options 9 to 14) on a bowl with one raised point in it: what each rule does
// with the point, the volume the peak rules and the Laplacian keep (the bed under the 8 x 8
// columns of 1 m2, each the mean of its four corners: a point on the grid's edge is a corner of
// two columns, one inside of four, so the sum of the point levels is not the volume), and
// option 14, which only lifts points toward supercritical neighbours.
TEST(BedSmoothing, PointRulesOnARaisedPoint) {
  struct Case {
    int option;
    bool two_wide;      // the raised area is two points wide along i
    bool centre_moves;  // the raised point comes down
  };
  for (const Case& c : {Case{9, false, true}, Case{9, true, false}, Case{10, false, true}, Case{10, true, false},
                        Case{11, false, true}, Case{13, false, false}, Case{14, false, true}}) {
    const BoxGrid g = BedBox(8, 8, 1.0, 1.0, [](int i, int j) { return 0.01 * ((i - 4) * (i - 4) + (j - 4) * (j - 4)); });
    F144Option = c.option;
    F144Value = 0.5;
    for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 1.0;
    zval[4][4][1] = 0.1;
    if (c.two_wide) zval[5][4][1] = 0.1;
    const std::vector<double> before = Levels(g);
    auto sum = [&g] {
      const std::vector<double> z = Levels(g);
      double v = 0.0;
      for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
          v += 0.25 * (z[i * 9 + j] + z[(i - 1) * 9 + j] + z[(i - 1) * 9 + j - 1] + z[i * 9 + j - 1]);
      return v;
    };
    const double volume = sum();
    SmoothBedLevels();
    EXPECT_EQ(zval[4][4][1] < 0.1, c.centre_moves) << "option " << c.option;
    if (c.option == 14) {
      // The peak's own update moves only the peak: its neighbours, whose own means include
      // the peak, do not come down.
      const std::vector<double> after = Levels(g);
      for (int k : {3 * 9 + 4, 5 * 9 + 4, 4 * 9 + 3, 4 * 9 + 5}) EXPECT_GE(after[k], before[k]) << "point " << k;
    } else {
      // What a point gives, its four neighbours receive, by the areas they carry.
      EXPECT_NEAR(sum(), volume, 1e-12) << "option " << c.option;
    }
  }
}

// With a bed-angle file read (F 274 2), option 200 turns each column to its own angle of repose
// and leaves the control tangent as it was for the next call.
TEST(SandSlide, PlaneRotationTakesTheColumnsOwnAngle) {
  BedBox(1, 1, 1.0, 1.0, [](int i, int) { return 1.0 * i; }, 10.0);
  std::vector<double> angles(BedCellCapacity, 0.8);
  double* saved = Bbedangle4;
  Bbedangle4 = angles.data();
  F274Option = 2;
  F56_1 = 200;
  F56_2 = 0.6;
  SandSlideRepose();
  Bbedangle4 = saved;
  const double z00 = zval[0][0][1], z10 = zval[1][0][1], z11 = zval[1][1][1], z01 = zval[0][1][1];
  const double d1[3] = {1.0, 1.0, z11 - z00}, d2[3] = {1.0, -1.0, z10 - z01};
  const double n[3] = {d2[1] * d1[2] - d2[2] * d1[1], d2[2] * d1[0] - d2[0] * d1[2], d2[0] * d1[1] - d2[1] * d1[0]};
  EXPECT_NEAR(n[2] / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), std::cos(std::atan(0.8)), 1e-9);
  EXPECT_EQ(F56_2, 0.6);
}

// Smoothing options 1, 3 and 6 and bank failure on a 6 x 5 grid of columns of unequal plan
// areas and an uneven, steep bed: the bed volume (plan area times the mean rise of the four
// corners, summed over the columns) stays the same, also where a corner stops at its lowest
// movable level.
TEST(BedSmoothing, LevelMovesKeepTheVolume) {
  struct Case {
    int smoothing, bank;
    bool shallow_floor;  // the lowest movable level 1 mm under the bed
  };
  for (const Case& k : {Case{1, 0, false}, Case{3, 0, false}, Case{6, 0, false}, Case{0, 1, false}, Case{0, 1, true}}) {
    const BoxGrid g = BedBox(6, 5, 1.0, 1.0, [](int i, int j) { return 0.9 * i + 0.05 * ((i * 7 + j * 3) % 5); }, 20.0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> area(0.5, 2.0);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 5; ++j) {
        const int c = g.Cell(i, j, 1), b = BedAt(i, j);
        ColumnArea[i][j] = Barea[b] = Careaz[c] = area(rng);
        Bformheight[b] = 0.1;
        Cconc[0][c] = 0.01;
        Cconc[1][c] = 0.01;
        Cxvel[c] = 1.0;
        Cyvel[c] = 0.3;
        Ckinen[c] = 0.01;
        BSedDistrib[1][0][b] = 0.05;
      }
    if (k.shallow_floor)
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 5; ++j) Surfaces[3][i][j] = zval[i][j][1] - 0.001;
    NoSizes = 1;
    SedimentSize[1] = 0.001;
    F144Option = k.smoothing;
    F144Value = 1.0;
    TimeStep = 1.0;
    F266_1 = k.bank;
    F266_2 = 0.3;
    F266_3 = 0.0;
    const CornerLevels before;
    double moved = 0.0;
    for (int step = 0; step < 3; ++step) {
      if (k.smoothing) SmoothBedLevels();
      if (k.bank) ComputeBankFailure();
    }
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 5; ++j) {
        moved += std::fabs(before.Rise(i, j));
        EXPECT_GE(zval[i][j][1], Surfaces[3][i][j] - 1e-15) << i << " " << j;
        EXPECT_NEAR(Surfaces[1][i][j], before.Rise(i, j), 1e-12) << i << " " << j;
      }
    EXPECT_GT(moved, 1e-4) << "smoothing " << k.smoothing << " bank " << k.bank;
    EXPECT_NEAR(before.VolumeMoved(), 0.0, 1e-12) << "smoothing " << k.smoothing << " bank " << k.bank;
  }
}

}  // namespace
