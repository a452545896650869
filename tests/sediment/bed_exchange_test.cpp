// The exchange between a column's bottom cell and its layered bed (settling against pick-up),
// and the sideways transfer of suspended sediment down a sloping bed: hand-computed changes and
// the balance of the moved sediment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "sediment/bed_exchange.h"
#include "sediment/sediment_fixture.h"
#include "sediment/sediment_state.h"
#include "sediment/stack_fixture.h"

using namespace sediment_test;

namespace {

// A box of columns with a two-layer stack in every bed cell and a pick-up flux array of its own.
class Exchange : public ::testing::Test {
 protected:
  void Build(std::function<double(int, int)> bed = nullptr, double thick = 0.5) {
    BoxSpec spec;
    spec.nx = 3;
    spec.ny = 3;
    spec.dx = 1.0;
    spec.dy = 1.0;
    spec.bed = bed;
    g_ = MakeBed(spec, {{0.002, 0.02, 0.5}, {0.0005, 0.005, 0.5}}, thick);
    if (stack_) Bupflux = saved_up_;
    stack_.reset();
    // The stack fixture takes the layer arrays over; it resets the controls, so the sizes and
    // the active range are set again after it.
    stack_ = std::make_unique<stack_test::Stack>(NoBedCells, 2, 2);
    SedimentSize[1] = 0.002;
    SedimentSize[2] = 0.0005;
    FallVelocity[1] = 0.02;
    FallVelocity[2] = 0.005;
    FirstBedCell = 1;
    LastBedCell = NoBedCells;
    for (int b = 1; b <= NoBedCells; ++b) {
      stack_->Set(b, 0, thick, {0.5, 0.5}, 0.6);
      stack_->Set(b, 1, 0.01, {0.5, 0.5}, 0.6);
      BlayerTop[b] = 1;
    }
    up_.assign(3, std::vector<double>(NoBedCells + 1, 0.0));
    up_ptrs_ = {up_[0].data(), up_[1].data(), up_[2].data()};
    saved_up_ = Bupflux;
    Bupflux = up_ptrs_.data();
    TimeStep = 10.0;
  }
  void TearDown() override {
    if (stack_) Bupflux = saved_up_;
  }
  BoxGrid g_;
  std::unique_ptr<stack_test::Stack> stack_;
  std::vector<std::vector<double>> up_;
  std::vector<double*> up_ptrs_;
  double** saved_up_ = nullptr;
};

// Settling of 0.001 x 0.02 m/s over the 1 m2 bed face for 10 s, no pick-up: 2e-4 m3 of solids,
// 2e-4 / 0.6 m of bed at the top layer's solid fraction; with the pick-up equal to the
// settling flux (in kg/s) the change is 0.
TEST_F(Exchange, SettlingAgainstPickUp) {
  Build();
  const int b = BedOfColumnCell(g_, 2, 2), c = Bcellb[b];
  Cconc[1][c] = 0.001;
  Cconc[2][c] = 0.0;
  BedchangeMassStep = 0.0;
  computeBedmove(b);
  EXPECT_NEAR(Bbedchange[1][b], 0.001 * 0.02 * 10.0 / 0.6, 1e-15);
  EXPECT_EQ(Bbedchange[2][b], 0.0);
  EXPECT_NEAR(Bedmove[b], 0.001 * 0.02 * 10.0 / 0.6, 1e-15);
  EXPECT_NEAR(BedchangeMassStep, 0.001 * 0.02 * 10.0 * 1000.0 * 2.65, 1e-12);
  // Pick-up in kg/s equal to the settling flux 1000 x c w A.
  Bupflux[1][b] = 1000.0 * 0.001 * 0.02 * 1.0;
  Cconc[2][c] = 0.003;
  Bupflux[2][b] = 1000.0 * 0.003 * 0.005 * 1.0;
  computeBedmove(b);
  EXPECT_EQ(Bbedchange[1][b], 0.0);
  EXPECT_EQ(Bbedchange[2][b], 0.0);
  EXPECT_EQ(Bedmove[b], 0.0);
}

// A bed cell whose column has no bottom cell changes by nothing, whatever it held.
TEST_F(Exchange, ColumnWithoutBottomCell) {
  Build();
  const int b = BedOfColumnCell(g_, 1, 1);
  Bcellb[b] = 0;
  Bbedchange[1][b] = Bbedchange[2][b] = 0.3;
  Bedmove[b] = 0.3;
  computeBedmove(b);
  EXPECT_EQ(Bbedchange[1][b], 0.0);
  EXPECT_EQ(Bbedchange[2][b], 0.0);
  EXPECT_EQ(Bedmove[b], 0.0);
}

double SumSources(int s) {
  double sum = 0.0;
  for (int c = 1; c <= NoCells; ++c) sum += Csourcem[s][c];
  return sum;
}

// Flow along x over a bed that rises in y by `rise` per metre; every column has the bed shear
// tau at its bottom cell and a concentration of 0.01 of both sizes.
void FlowOverBed(const BoxGrid& g, double u, double tau) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) SetColumn(g, i, j, u, 0.0, tau);
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= NoCells; ++c) {
      Cconc[s][c] = 0.01;
      Csourcem[s][c] = 1.0;
    }
}

struct TransferCase {
  const char* name;
  double rise;  // bed slope in y
  double u;     // velocity along x
  bool moves;
};

// A flat bed or still water moves nothing. Over a transverse slope the one column with bed
// shear, (2, 2), hands sediment to its lower (south) neighbour only: its own source drops by the
// hand-computed amount, no other cell loses, and the sum of all sources stays.
TEST_F(Exchange, TransferMovesDownTheSlopeAndKeepsTheSum) {
  for (const TransferCase& tc : {TransferCase{"flat", 0.0, 0.5, false}, TransferCase{"still", 0.1, 0.0, false},
                                 TransferCase{"sloping", 0.1, 0.5, true}}) {
    SCOPED_TRACE(tc.name);
    Build([&](int, int j) { return tc.rise * j; });
    FlowOverBed(g_, tc.u, 0.0);
    const int c = g_.Cell(2, 2, 1), south = g_.Cell(2, 1, 1);
    Ckinen[c] = 1.0 / 300.0;  // 1 Pa
    const double before1 = SumSources(1), before2 = SumSources(2);
    TransverseSlopeTransfer(1);
    TransverseSlopeTransfer(2);
    EXPECT_NEAR(SumSources(1), before1, 1e-12);
    EXPECT_NEAR(SumSources(2), before2, 1e-12);
    for (int s = 1; s <= 2; ++s) {
      for (int x = 1; x <= NoCells; ++x)
        if (!tc.moves || (x != c && x != south)) { EXPECT_EQ(Csourcem[s][x], 1.0) << "cell " << x; }
      if (!tc.moves) continue;
      // n = (0, -r, 1)/sqrt(1 + r^2), sin = r/sqrt(1 + r^2), f = sqrt(theta_c/theta) with 1 Pa,
      // D = 0.6 f sin, transfer through the south face q = 1000 D U Ay, amount q c.
      const double r = tc.rise, sina = r / std::sqrt(1.0 + r * r);
      const double f = std::sqrt(0.047 * SedimentSize[s] * 1.65 * 9810.0 / 1.0);
      const double q = 1000.0 * 0.6 * f * sina * tc.u * Fareay[Csurfs[c]];
      EXPECT_GT(q, 0.0);
      EXPECT_NEAR(1.0 - Csourcem[s][c], q * 0.01, 1e-9 * q);
      EXPECT_NEAR(Csourcem[s][south] - 1.0, q * 0.01, 1e-9 * q);
    }
  }
}

// A column whose layer 0 holds less of a size than one grain diameter, and one whose bottom
// cell has no turbulent kinetic energy, transfer nothing (and write no NaN).
TEST_F(Exchange, ThinBedAndNoShearMoveNothing) {
  Build([](int, int j) { return 0.1 * j; }, 0.001);
  FlowOverBed(g_, 0.5, 1.0);
  TransverseSlopeTransfer(1);  // 0.5 x 0.001 m of size 1 is below its 2 mm diameter
  for (int x = 1; x <= NoCells; ++x) EXPECT_EQ(Csourcem[1][x], 1.0);
  Build([](int, int j) { return 0.1 * j; });
  FlowOverBed(g_, 0.5, 0.0);
  TransverseSlopeTransfer(1);
  for (int x = 1; x <= NoCells; ++x) EXPECT_EQ(Csourcem[1][x], 1.0);
}

}  // namespace
