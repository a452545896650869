// Water density, the stratification factor, the buoyancy gradient and the elastic coefficients.
#include <gtest/gtest.h>

#include <cmath>

#include "coefficients_fixture.h"
#include "solver/coefficients.h"
#include "solver/density.h"

using namespace assembly_test;

namespace {

TEST(WaterDensity, LargestAtFourDegrees) {
  EXPECT_EQ(WaterDensity(4.029325), 0.9999726);
  EXPECT_LT(WaterDensity(20.0), WaterDensity(10.0));
  EXPECT_LT(WaterDensity(0.0), WaterDensity(4.0));
  EXPECT_NEAR(WaterDensity(20.0), 0.99821, 5e-5);  // tables: 998.2 kg/m3 at 20 degrees
}

// One column of two cells 0.5 m high: their centres are dz = 0.5 m apart (half heights 0.25).
struct Column {
  int lower, upper;
};

Column TwoLayers() {
  BoxSpec spec;
  spec.nx = 1;
  spec.nz = 2;
  const BoxGrid g = MakeGrid(spec);
  ZeroCells(Cwq[0]);
  return {g.Cell(1, 1, 1), g.Cell(1, 1, 2)};
}

TEST(Stratification, NeutralAndUnstableGiveOne) {
  const Column c = TwoLayers();
  StratAlpha = -0.5;
  StratBeta = 10.0;
  Cwq[0][c.lower] = Cwq[0][c.upper] = 15.0;
  EXPECT_EQ(StratificationFactor(c.lower, c.upper), 1.0);
  EXPECT_EQ(BuoyancyGradient(c.lower, c.upper), 0.0);
  Cwq[0][c.lower] = 20.0;  // warm under cold: unstable
  Cwq[0][c.upper] = 10.0;
  EXPECT_EQ(StratificationFactor(c.lower, c.upper), 1.0);
  EXPECT_GT(BuoyancyGradient(c.lower, c.upper), 0.0);
}

TEST(Stratification, WarmOverColdDampsVerticalDiffusion) {
  const Column c = TwoLayers();
  StratAlpha = -1.0;
  StratBeta = 10.0;
  F82Value5 = 1.0;  // equal velocities: L = dz / u0 = 0.5 m
  Cwq[0][c.lower] = 10.0;
  Cwq[0][c.upper] = 20.0;
  const double drho = WaterDensity(20.0) - WaterDensity(10.0);
  ASSERT_LT(drho, 0.0);
  // Ri = 9.81 |drho| / dz x L^2 with dz = 0.5 (two half heights of 0.25).
  const double ri = 9.81 * -drho / 0.5 * 0.25;
  EXPECT_NEAR(StratificationFactor(c.lower, c.upper), 1.0 / (1.0 + 10.0 * ri), 1e-12);
  EXPECT_NEAR(BuoyancyGradient(c.lower, c.upper), 9.81 * drho / 0.5, 1e-12);
  // Shear between the layers shortens L = dz / (|du| + u0): the damping weakens.
  Cxvel[c.upper] = 1.0;
  const double ri2 = 9.81 * -drho / 0.5 * 0.0625;  // L = 0.5 / 2
  EXPECT_NEAR(StratificationFactor(c.lower, c.upper), 1.0 / (1.0 + 10.0 * ri2), 1e-12);
}

TEST(Stratification, SedimentConcentrationSetsTheDensityWithSediment) {
  const Column c = TwoLayers();
  FlagTSC = 1;
  SedimentDensity = 2.0;
  StratAlpha = -1.0;
  StratBeta = 1.0;
  F82Value5 = 1.0;
  ZeroCells(Cconc[0]);
  Cconc[0][c.lower] = 0.002;
  Cconc[0][c.upper] = 0.001;  // drho = -0.001 x 2
  const double ri = 9.81 * 0.002 / 0.5 * 0.25;
  EXPECT_NEAR(StratificationFactor(c.lower, c.upper), 1.0 / (1.0 + ri), 1e-12);
  FlagTSC = 0;
}

// The coefficient routine damps the vertical faces by the factor with F 71 = 1.
TEST(Stratification, DampsTheVerticalConductance) {
  const Column c = TwoLayers();
  Cwq[0][c.lower] = 10.0;
  Cwq[0][c.upper] = 20.0;
  StratAlpha = -1.0;
  StratBeta = 10.0;
  ComputeCoefficients(FirstSurface, LastSurface);
  const double plain = Cat[c.lower];
  TurbDensFlag = 1;
  const double factor = StratificationFactor(c.lower, c.upper);
  ComputeCoefficients(FirstSurface, LastSurface);
  EXPECT_LT(factor, 1.0);
  EXPECT_DOUBLE_EQ(Cat[c.lower], plain * factor);
  EXPECT_DOUBLE_EQ(Cab[c.upper], plain * factor);
}

TEST(ElasticCoefficients, DefaultFormSplitsSideAndVerticalModuli) {
  const BoxGrid g = MakeGrid(BoxSpec());  // E-W faces 0.5 m2 with centres 2 m apart
  const int w = g.Cell(1, 1, 1), e = g.Cell(2, 1, 1), up = g.Cell(1, 1, 2);
  const double m1 = 6.5e7 * 0.5 / ((1.0 - 0.16) * 2.0), m2 = 6.5e7 * 0.5 / (2.4 * 2.0);
  const double v1 = 6.5e7 * 2.0 / ((1.0 - 0.16) * 0.5), v2 = 6.5e7 * 2.0 / (2.4 * 0.5);
  for (int kind : {1, 3}) {
    EquationNo = kind;
    ComputeElasticCoefficients(kind, FirstSurface, LastSurface);
    EXPECT_DOUBLE_EQ(Cae[w], kind == 3 ? m2 : m1) << kind;
    EXPECT_DOUBLE_EQ(Caw[e], kind == 3 ? m2 : m1) << kind;
    EXPECT_DOUBLE_EQ(Cat[w], kind == 3 ? v1 : v2) << kind;
    EXPECT_DOUBLE_EQ(Cab[up], kind == 3 ? v1 : v2) << kind;
    EXPECT_EQ(Caw[w], 0.0) << kind;  // outer face: no cell on the other side
  }
}

}  // namespace
