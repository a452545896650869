// Sediment sliding down steep lateral slopes (F 78 2 to 4, 21 to 39): which neighbour receives
// it, how much, and what the steepness thresholds and the source limit keep from moving.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "grid/bedmake.h"
#include "grid/metric.h"
#include "morphology/bed_fixture.h"
#include "morphology/side_slope.h"
#include "sediment/suspended.h"
#include "solver/active_range.h"

using namespace bed_test;

namespace {

constexpr double kD = 0.001;  // grain diameter

// A 3 x 3 box of 1 m columns whose equation rows (central coefficient and source per size)
// belong to the test; every bottom cell has 1 Pa of bed shear, 0.5 m/s and a concentration of
// 0.01 from the previous step and 0.02 now (in the pass being solved).
class SideSlope : public ::testing::Test {
 protected:
  void Build(std::function<double(int, int)> bed = nullptr, bool second_block = false) {
    ResetTestControls();
    BoxSpec spec;
    spec.nx = spec.ny = 3;
    spec.dx = spec.dy = 1.0;
    spec.depth = 3.0;
    spec.nz = 6;
    spec.bed = bed;
    g_ = BuildBoxGrid(spec);
    if (second_block) {
      spec.i0 = 5;
      g2_ = AddBoxBlock(spec);
    }
    metric();
    BedMake();
    SetActiveRange();
    ap_.assign(2, std::vector<double>(CellCapacity, 1.0));
    src_.assign(2, std::vector<double>(CellCapacity, 1.0));
    old_.assign(2, std::vector<double>(CellCapacity, 0.01));
    ap_ptrs_ = {ap_[0].data(), ap_[1].data()};
    src_ptrs_ = {src_[0].data(), src_[1].data()};
    old_ptrs_ = {old_[0].data(), old_[1].data()};
    saved_ = {Capm, Csourcem, Cconc_old};
    Capm = ap_ptrs_.data();
    Csourcem = src_ptrs_.data();
    Cconc_old = old_ptrs_.data();
    NoSizes = 1;
    SedimentSize[1] = kD;
    TimeStep = 10.0;
    ClearSideSlopeGains();
    for (int c = 1; c <= NoCells; ++c) {
      Cconc[1][c] = 0.02;
      Cxvel[c] = 0.5;
      Cyvel[c] = 0.0;
      Ckinen[c] = 1.0 / 300.0;
    }
  }
  void TearDown() override {
    if (!ap_.empty()) {
      Capm = saved_[0];
      Csourcem = saved_[1];
      Cconc_old = saved_[2];
    }
  }
  // Puts the top of the bottom cell of column (i, j) `drop` below the bottom of column (2, 2).
  void Drop(int i, int j, double drop) {
    const int c = g_.Cell(2, 2, 1), n = g_.Cell(i, j, 1);
    Czcenter[n] = Czcenter[c] - Ckdist[c] - drop - Ckdist[n];
  }
  // Column (2, 2) is the one that moves sediment: no other column has bed shear.
  void OnlyMiddle() {
    for (int x = 1; x <= NoCells; ++x) Ckinen[x] = 0.0;
    Ckinen[g_.Cell(2, 2, 1)] = 1.0 / 300.0;
  }
  double Theta() const { return 1.0 / (1.65 * kD * 9810.0); }
  BoxGrid g_, g2_;
  std::vector<std::vector<double>> ap_, src_, old_;
  std::vector<double*> ap_ptrs_, src_ptrs_, old_ptrs_;
  std::vector<double**> saved_;
};

// The first form: column (2, 2) with a corner 0.1 m higher (slope 0.1); west and east 0.3 m
// lower, south 0.1 m, north higher. The equal drops west and east take 0.3/0.4 of the transport
// in equal parts, south the next lower drop 0.1/0.4: what the central coefficient of (2, 2) lets
// out at its present concentration, not at the one of the step before.
TEST_F(SideSlope, LargestDropsShareTheTransport) {
  Build();
  F78Option = 4;
  OnlyMiddle();  // the other columns, without bed shear under code 4, move nothing
  Drop(2, 3, -0.5);
  Drop(1, 2, 0.3);
  Drop(3, 2, 0.3);
  Drop(2, 1, 0.1);
  zval[2][2][1] += 0.1;
  const int c = g_.Cell(2, 2, 1);
  SideSlopeTransport();
  for (int x = 1; x <= NoCells; ++x) EXPECT_EQ(Csourcem[1][x], 1.0);
  ApplySideSlopeGains(1, 1);
  const double X = 0.6 / std::sqrt(Theta()) * 0.1 * 2.0 * Ckdist[c] * 0.5 * 1000.0;
  EXPECT_NEAR(Capm[1][c] - 1.0, X, 1e-9 * X);
  EXPECT_NEAR(Csourcem[1][g_.Cell(1, 2, 1)] - 1.0, 0.02 * X * 0.375, 1e-9 * X);
  EXPECT_NEAR(Csourcem[1][g_.Cell(3, 2, 1)] - 1.0, 0.02 * X * 0.375, 1e-9 * X);
  EXPECT_NEAR(Csourcem[1][g_.Cell(2, 1, 1)] - 1.0, 0.02 * X * 0.25, 1e-9 * X);
  EXPECT_EQ(Csourcem[1][g_.Cell(2, 3, 1)], 1.0);
  // After the solve the sources are as they were.
  ApplySideSlopeGains(1, -1);
  for (int x = 1; x <= NoCells; ++x) EXPECT_NEAR(Csourcem[1][x], 1.0, 1e-12);
  // Slope at most 0.02: nothing.
  zval[2][2][1] -= 0.09;
  for (auto& r : ap_) std::fill(r.begin(), r.end(), 1.0);
  for (auto& r : src_) std::fill(r.begin(), r.end(), 1.0);
  ClearSideSlopeGains();
  SideSlopeTransport();
  ApplySideSlopeGains(1, 1);
  for (int x = 1; x <= NoCells; ++x) EXPECT_EQ(Capm[1][x], 1.0);
  for (int x = 1; x <= NoCells; ++x) EXPECT_EQ(Csourcem[1][x], 1.0);
}

// Without bed shear (k = 0) under a code that keeps theta as it is, the column moves nothing
// and no coefficient becomes infinite; code 2 holds theta at 0.02 and moves.
TEST_F(SideSlope, ColumnWithoutBedShear) {
  Build();
  Drop(1, 2, 0.3);
  zval[2][2][1] += 0.1;
  const int c = g_.Cell(2, 2, 1);
  for (int x = 1; x <= NoCells; ++x) Ckinen[x] = 0.0;
  F78Option = 4;
  SideSlopeTransport();
  for (int x = 1; x <= NoCells; ++x) EXPECT_EQ(Capm[1][x], 1.0);
  F78Option = 2;
  SideSlopeTransport();
  const double X = 0.6 / std::sqrt(0.02) * 0.1 * 2.0 * Ckdist[c] * 0.5 * 1000.0;
  EXPECT_NEAR(Capm[1][c] - 1.0, X, 1e-9 * X);
}

// The edge forms on a bed sloping 0.2 across the flow: the west edge column (1, 2) moves part
// of its source to its lowest neighbour, never more than the source holds (F 78 21), or lets
// out through its central coefficient what that neighbour takes at its present concentration
// (F 78 31, at most a fifth of the neighbour's central coefficient). A bed sloping 0.05 moves
// nothing; neither do the columns of the second block.
TEST_F(SideSlope, EdgeForms) {
  Build([](int, int j) { return 0.2 * j; }, true);
  const int c = g_.Cell(1, 2, 1), south = g_.Cell(1, 1, 1);
  // The south neighbour's top 0.3 m below the bottom of c; only c's water moves. The same
  // column of the second block is set up alike and must stay.
  const int c2 = g2_.Cell(6, 2, 1), south2 = g2_.Cell(6, 1, 1);
  Czcenter[south] = Czcenter[c] - Ckdist[c] - 0.3 - Ckdist[south];
  Czcenter[south2] = Czcenter[c2] - Ckdist[c2] - 0.3 - Ckdist[south2];
  for (int x = 1; x <= NoCells; ++x)
    if (x != c && x != c2) Cxvel[x] = 0.0;
  F78Option = 22;
  Csourcem[1][c] = Csourcem[1][c2] = 0.001;
  std::vector<double> src2(Csourcem[1] + g2_.firstcell, Csourcem[1] + g2_.lastcell + 1);
  SideSlopeTransport2();
  EXPECT_NEAR(Csourcem[1][c], 0.0, 1e-18);
  EXPECT_NEAR(Csourcem[1][south], 1.001, 1e-12);
  EXPECT_EQ(std::vector<double>(Csourcem[1] + g2_.firstcell, Csourcem[1] + g2_.lastcell + 1), src2);
  F78Option = 32;
  Capm[1][south] = 10.0;
  const double before = Csourcem[1][south];
  SideSlopeTransport3();
  ApplySideSlopeGains(1, 1);
  EXPECT_NEAR(Capm[1][c], 1.0 + 2.0, 1e-12);  // V is far above 0.2 x 10
  EXPECT_EQ(Capm[1][south], 10.0);
  EXPECT_NEAR(Csourcem[1][south] - before, 2.0 * 0.02, 1e-12);
  for (int x = g2_.firstcell; x <= g2_.lastcell; ++x) EXPECT_EQ(Capm[1][x], 1.0);
  for (int x = g2_.firstcell; x <= g2_.lastcell; ++x) EXPECT_EQ(Csourcem[1][x], src2[x - g2_.firstcell]);
}

TEST_F(SideSlope, GentleEdgeMovesNothing) {
  Build([](int, int j) { return 0.05 * j; });
  F78Option = 22;
  SideSlopeTransport2();
  F78Option = 32;
  SideSlopeTransport3();
  ApplySideSlopeGains(1, 1);
  for (int x = 1; x <= NoCells; ++x) {
    EXPECT_EQ(Capm[1][x], 1.0);
    EXPECT_EQ(Csourcem[1][x], 1.0);
  }
}

// A flat cross-section: the drops to the south and north neighbours are equal, and they take
// equal parts, so the sand goes down both sides alike whichever way the grid is numbered. First
// form from (2, 2) with east lower still (the next lower drop shared south and north); edge form
// F 78 32 from the west edge column (1, 2) with south and north its lowest.
TEST_F(SideSlope, EqualDropsTakeEqualParts) {
  Build();
  F78Option = 4;
  OnlyMiddle();
  Drop(1, 2, -0.5);
  Drop(3, 2, 0.3);
  Drop(2, 1, 0.1);
  Drop(2, 3, 0.1);
  zval[2][2][1] += 0.1;
  const int c = g_.Cell(2, 2, 1);
  SideSlopeTransport();
  ApplySideSlopeGains(1, 1);
  const double X = 0.6 / std::sqrt(Theta()) * 0.1 * 2.0 * Ckdist[c] * 0.5 * 1000.0;
  EXPECT_NEAR(Csourcem[1][g_.Cell(3, 2, 1)] - 1.0, 0.02 * X * 0.75, 1e-9 * X);
  EXPECT_NEAR(Csourcem[1][g_.Cell(2, 1, 1)] - 1.0, 0.02 * X * 0.125, 1e-9 * X);
  EXPECT_NEAR(Csourcem[1][g_.Cell(2, 3, 1)] - 1.0, 0.02 * X * 0.125, 1e-9 * X);

  Build([](int i, int) { return 0.2 * (3 - i); });
  const int e = g_.Cell(1, 2, 1), south = g_.Cell(1, 1, 1), north = g_.Cell(1, 3, 1);
  for (const int n : {south, north}) Czcenter[n] = Czcenter[e] - Ckdist[e] - 0.3 - Ckdist[n];
  for (int x = 1; x <= NoCells; ++x) Cxvel[x] = x == e ? 0.5 : 0.0;
  Capm[1][south] = Capm[1][north] = 10.0;
  F78Option = 32;
  SideSlopeTransport3();
  ApplySideSlopeGains(1, 1);
  EXPECT_NEAR(Capm[1][e], 1.0 + 2.0 + 2.0, 1e-12);  // each part far above 0.2 x 10
  EXPECT_DOUBLE_EQ(Csourcem[1][south], Csourcem[1][north]);
  EXPECT_NEAR(Csourcem[1][south] - 1.0, 2.0 * 0.02, 1e-12);
}

// Sand handed down a bank of edge columns, (1, 3) to (1, 2) to (1, 1) and, on the mirror image,
// (1, 1) to (1, 2) to (1, 3): each column's share is limited by what its neighbour or itself held
// before the pass, so the columns in the middle of the bank, met before or after the one above
// them, give the image's figures. The speed of the other columns is 0, so they move nothing.
TEST_F(SideSlope, EdgeFormsDoNotDependOnGridOrder) {
  for (const bool north_down : {false, true}) {
    SCOPED_TRACE(north_down ? "the bank falls to the north" : "the bank falls to the south");
    Build([north_down](int, int j) { return 0.2 * (north_down ? 4 - j : j); });
    const int top = north_down ? 1 : 3, step = north_down ? 1 : -1;
    const int chain[3] = {g_.Cell(1, top, 1), g_.Cell(1, top + step, 1), g_.Cell(1, top + 2 * step, 1)};
    for (int k = 1; k < 3; ++k) {
      const int up = chain[k - 1], c = chain[k];
      Czcenter[c] = Czcenter[up] - Ckdist[up] - 0.3 - Ckdist[c];
    }
    for (int x = 1; x <= NoCells; ++x) Cxvel[x] = 0.0;
    for (const int c : chain) Cxvel[c] = 0.5;
    // Each moves far more than the limits let: a fifth of the neighbour's central coefficient
    // (F 78 32), the cell's own source (F 78 22).
    F78Option = 32;
    SideSlopeTransport3();
    EXPECT_DOUBLE_EQ(Capm[1][chain[0]], 1.2);
    EXPECT_DOUBLE_EQ(Capm[1][chain[1]], 1.2);
    EXPECT_DOUBLE_EQ(Capm[1][chain[2]], 1.0);
    F78Option = 22;
    SideSlopeTransport2();
    EXPECT_DOUBLE_EQ(Csourcem[1][chain[0]], 0.0);
    EXPECT_DOUBLE_EQ(Csourcem[1][chain[1]], 1.0);
    EXPECT_DOUBLE_EQ(Csourcem[1][chain[2]], 2.0);
    TearDown();
  }
}

}  // namespace
