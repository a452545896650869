// The free-surface driver's own water-level equations on small box grids (2 m x 1 m columns,
// 1 m deep, flow 1 m/s east): the four-neighbour corrections of F 36 4 with their options,
// the start values of the corrections from the line pressures, the depth an outflow column
// keeps, and the eight-neighbour forms of F 36 7 and 9.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/surface_state.h"
#include "still_box.h"
#include "surface/level_equations.h"
#include "surface/surface.h"

namespace {

class DriverEquations : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSurfaceTestState();
    for (double& q : GroupDischarge) q = 0.0;
    FlagTSC = 1;
    F166_1 = 0;
  }
  void TearDown() override {
    if (Cpres_res == residuals_.data()) Cpres_res = nullptr;
    FlagTSC = 0;
  }
  // nx x ny columns flowing east at 1 m/s, the pressure falling by 98.1 Pa per column.
  BoxGrid Box(int nx, int ny) {
    g_ = StillBox(nx, ny, 1);
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = 1.0;
      Cpres[c] = -98.1 * Cxcenter[c] / 2.0;
    }
    // The Froude number of 1 m/s at 1 m depth (the slow-flow weights divide by it).
    for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 1.0 / std::sqrt(9.81);
    iPres = nx, jPres = 1;
    GlobZRef = 1.0;
    return g_;
  }
  int P(int i, int j) const { return g_.Cell(i, j, 1); }
  void Residuals(double value) {
    residuals_.assign(NoCells + 1, value);
    Cpres_res = residuals_.data();
  }
  BoxGrid g_;
  std::vector<double> residuals_;
};

// F 427 4 drops the pressure-slope term where the residuals of the two cells add up to more
// than 0.005, F 427 5 where they exceed the threshold handed in; the weights stay.
TEST_F(DriverEquations, ResidualOptionsDropThePressureTermOnly) {
  Box(3, 3);
  FreeSurfaceOption = 4;
  FourNeighbourLevelEquation(4, P(3, 1), 0.0);
  const int c = P(2, 2);
  const double cae = Cae[c], source = Csource[c];
  ASSERT_GT(cae, 0.0);
  ASSERT_NE(source, 0.0);
  Residuals(0.003);
  EXPECT_NEAR(PressureResidualLimit(), 0.009, 1e-15);
  for (int option : {4, 5}) {
    F427_1 = option;
    FourNeighbourLevelEquation(4, P(3, 1), option == 5 ? 0.004 : 0.0);
    EXPECT_EQ(Cae[c], cae) << option;
    EXPECT_EQ(Csource[c], 0.0) << option;
    FourNeighbourLevelEquation(4, P(3, 1), option == 5 ? 0.007 : 0.0);
    EXPECT_EQ(Csource[c], option == 5 ? source : 0.0) << option;
  }
  F427_1 = 0;
}

// F 438 above 2 selects no velocity norm: it counts as 0 (said once in the log).
TEST_F(DriverEquations, UnknownVelocityNormCountsAsZero) {
  Box(3, 3);
  FreeSurfaceOption = 4;
  const int c = P(2, 2);
  FourNeighbourLevelEquation(4, P(3, 1), 0.0);
  const double cae = Cae[c], caw = Caw[c], source = Csource[c];
  F438_1 = 7;
  FourNeighbourLevelEquation(4, P(3, 1), 0.0);
  EXPECT_EQ(Cae[c], cae);
  EXPECT_EQ(Caw[c], caw);
  EXPECT_EQ(Csource[c], source);
  EXPECT_NE(TestLog().find("F 438 7 selects no velocity norm; the top-cell velocity is used (as F 438 0)\n"),
            std::string::npos);
  F438_1 = 0;
}

// A column without neighbours keeps the diagonal 1e-20 plus the optional terms.
TEST_F(DriverEquations, ColumnWithoutNeighbours) {
  struct Case {
    int f246_1, f246_2, f322;
    double cap;
  } cases[] = {{0, 0, 0, 1e-20}, {0, 2, 0, 1.0}, {0, 0, 5, 1.0 + 1e-20}, {8, 0, 0, 0.1 + 1e-20}, {0, 5, 0, 1.0}};
  for (const Case& k : cases) {
    Box(1, 1);
    iPres = 5, jPres = 5;
    FreeSurfaceOption = 4;
    F246_1 = k.f246_1, F246_2 = k.f246_2, F322_1 = k.f322;
    FourNeighbourLevelEquation(4, 0, 0.0);
    EXPECT_EQ(Cap[P(1, 1)], k.cap) << k.f246_1 << " " << k.f246_2 << " " << k.f322;
    EXPECT_EQ(Cae[P(1, 1)] + Caw[P(1, 1)] + Can[P(1, 1)] + Cas[P(1, 1)], 0.0);
  }
  F246_1 = F246_2 = F322_1 = 0;
}

// The start values of F 343 4: 0 on the downstream line; upstream of it the pressure step
// between the lines (100 Pa per line here) as head, less the line's height above the
// reference level.
TEST_F(DriverEquations, RowLevelGuess) {
  Box(4, 3);
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 100.0 * (5 - (Cxcenter[c] + 1.0) / 2.0);
  GlobZRef = 0.9;
  for (int c = 1; c <= NoCells; ++c) Cf[c] = 7.0;
  RowLevelGuess();
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(Cf[P(4, j)], 0.0);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(Cf[P(i, j)], 100.0 / 9810.0 - (1.0 - 0.9), 1e-12) << i << " " << j;
  }
}

// The depth an outflow column keeps (F 246 third value): 0 for subcritical flow in every
// option except 10, which starts at Froude number 0.9; at Froude number 1.5 on a level bed
// the critical depth of the discharge per width (options 0 and 9), the velocity head (5).
TEST_F(DriverEquations, OutflowDischargePerWidth) {
  Box(1, 1);
  const int B = P(1, 1);
  Croughness[B] = 0.03;
  const double U = 3.0;
  for (int option : {0, 1, 2, 3, 5, 9, 10, 11, -1}) {
    F246_3 = option;
    EXPECT_EQ(OutflowDischargePerWidth(B, 0.85, U), 0.0) << option;
    if (option != 10) {
      EXPECT_EQ(OutflowDischargePerWidth(B, 0.95, U), 0.0) << option;
    }
  }
  F246_3 = 10;
  EXPECT_GT(OutflowDischargePerWidth(B, 0.95, U), 0.0);
  const double Fr = 1.5, h = U * U / (9.81 * Fr * Fr), hc = std::pow(U * h * U * h / 9.81, 1.0 / 3.0);
  for (int option : {0, 9}) {
    F246_3 = option;
    EXPECT_NEAR(OutflowDischargePerWidth(B, Fr, U), hc, 1e-9) << option;
  }
  F246_3 = 5;
  EXPECT_NEAR(OutflowDischargePerWidth(B, Fr, U), 0.5 * U * U / 9.81, 1e-12);
  F246_3 = 0;
}

// F 36 9: no neighbour coefficient; each column's correction is its own Csource / Cap, the
// reference column holds the reference level.
TEST_F(DriverEquations, NineCorrectsEachColumnAlone) {
  Box(3, 3);
  FreeSurfaceOption = 9;
  F466_1 = 1.0;  // the vertex update keeps the levels
  EightNeighbourLevelEquation(9, P(3, 1));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int c = P(i, j);
      EXPECT_EQ(Can[c] + Cas[c] + Cae[c] + Caw[c] + Cann[c] + Caww[c] + Cass[c] + Caee[c], 0.0);
      if (i == 3 && j == 1) {
        EXPECT_EQ(Cap[c], 1e20);
        EXPECT_NEAR(Cf[c], GlobZRef - 1.0, 1e-9);
        continue;
      }
      if (i < 3) {
        EXPECT_GT(Cap[c], 0.01);  // the outlet columns have no downstream neighbour
      }
      EXPECT_NEAR(Cf[c], Csource[c] / Cap[c], 1e-12) << i << " " << j;
    }
  F466_1 = 0.0;
}

// The driver's F 36 9 solves corrections of the levels (the switch's F 36 9 the levels
// themselves): the vertex update moves each grid point by the relaxed mean correction of its
// columns. Taken as levels the corrections became the water surface (about 0 m).
TEST_F(DriverEquations, NineMovesThePointsByItsCorrections) {
  Box(3, 3);
  FreeSurfaceOption = 9;
  F466_1 = 0.0;
  RefRelax = 1.0;
  PressureLevelFactor = 1.0;
  const BlockRecord& r = BlockTable[1];
  std::vector<double> before;
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) before.push_back(zval[i][j][znumber]);
  EightNeighbourLevelEquation(9, P(3, 1));
  size_t n = 0;
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j, ++n) {
      EXPECT_NEAR(zval[i][j][znumber], before[n], 0.05) << i << " " << j;  // 1 m deep, slopes of 0.5 %
    }
  // The outlet corner's only column is the reference column, corrected to GlobZRef.
  EXPECT_NEAR(zval[r.iend][r.jstart - 1][znumber], GlobZRef, 1e-9);
}

// F 36 7: the diagonal neighbours weigh by F 428 when it is set (above -0.1): 0 switches them
// off, the default -1 leaves them. F 246 second value 5 takes a column at Froude number 1 or
// above out of its neighbours' coupling while its diagonal keeps the weights.
TEST_F(DriverEquations, SevenDiagonalsAndSupercriticalCoupling) {
  Box(3, 3);
  FreeSurfaceOption = 7;
  const int c = P(2, 2);
  EightNeighbourLevelEquation(7, P(3, 1));
  const double ne = Caee[c], se = Cass[c], e = Cae[c], cap = Cap[c];
  ASSERT_GT(ne, 0.0);
  ASSERT_GT(se, 0.0);
  for (double f428 : {0.0, 0.5}) {
    F428_1 = f428;
    EightNeighbourLevelEquation(7, P(3, 1));
    EXPECT_NEAR(Caee[c], f428 * ne, 1e-15);
    EXPECT_NEAR(Cass[c], f428 * se, 1e-15);
    EXPECT_EQ(Cae[c], e);
  }
  F428_1 = -1.0;
  F246_2 = 5;
  Bfroude[Cbedcell[c]] = 1.0;
  EightNeighbourLevelEquation(7, P(3, 1));
  EXPECT_EQ(Cae[c] + Caee[c] + Cass[c] + Can[c] + Cas[c] + Caw[c] + Cann[c] + Caww[c], 0.0);
  EXPECT_NEAR(Cap[c], cap, 1e-12);
  Bfroude[Cbedcell[c]] = 0.9;
  EightNeighbourLevelEquation(7, P(3, 1));
  EXPECT_NEAR(Cae[c], 0.1 * e, 1e-12);
  F246_2 = 0;
}

}  // namespace
