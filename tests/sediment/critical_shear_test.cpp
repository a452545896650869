// Critical bed shear stress of a size fraction: the Shields curves against their published
// values, the constant Shields parameter, hiding in mixtures, the textbook bed-slope factor of
// a grain on a slope with the flow down or up the slope, and the additions.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/critical_shear.h"
#include "sediment/reference_conc.h"
#include "sediment/sediment_fixture.h"

using namespace sediment_test;

namespace {

struct ShieldsCase {
  int curve;
  double Re, theta;
};

// Curve 0 is the cubic fit in log10 Re (0.6 below Re 0.2 and 0.0624927 above 500, the fit
// itself at 500); curves
// 1 to 3 are a (1 - 0.699 exp(-0.015 R)) + b / (c + R) with R held within 0.01 .. 1e5.
TEST(ShieldsCurve, PublishedValues) {
  const ShieldsCase cases[] = {
      {0, 0.1, 0.6},          {0, 1000.0, 0.0624927},       {0, 9.486833, 0.03439921},
      {0, 500.0, 0.06249268}, {1, 10.0, 0.01909381088},     {2, 10.0, 0.03237738434},
      {3, 10.0, 0.0360132525}, {1, 0.001, 0.1560919688},   {3, 1e6, 0.04750187998},
  };
  for (const ShieldsCase& c : cases)
    EXPECT_NEAR(ShieldsParameter(c.curve, c.Re), c.theta, 1.5e-7 * c.theta) << "curve " << c.curve << " Re " << c.Re;
}

TEST(ShieldsCurve, CosineOfPlanAngle) {
  EXPECT_NEAR(CosAngle2D(1, 0, 0, 1), 0.0, 1e-15);
  EXPECT_NEAR(CosAngle2D(1, 1, 2, 0), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(CosAngle2D(-3, 4, 3, -4), -1.0, 1e-12);
  EXPECT_EQ(CosAngle2D(0, 0, 1, 0), 0.0);  // a still bottom cell: no direction, no division
}

// The default F 11 second value (-0.047) selects the curve; +0.047 is the constant parameter.
TEST(CriticalShear, ConstantOrCurveParameter) {
  BoxSpec spec;
  MakeBed(spec, {{0.001, 0.1, 1.0}});
  const int b = 1, c = Bcellb[b];
  const double tau = 2.0;
  CriticalShields = 0.047;
  EXPECT_NEAR(CriticalShearStress(b, c, 1, tau, 0.001, 1, 0).tau_c, 0.76077, 1e-5);
  CriticalShields = -0.047;
  const double Re = std::sqrt(0.001 * tau) * 0.001 / 1e-6;  // 44.72
  const double x = std::log10(Re);
  const double theta = std::pow(10.0, -0.99863612 - 0.92539586 * x + 0.54283631 * x * x - 0.084544063 * x * x * x);
  EXPECT_NEAR(CriticalShearStress(b, c, 1, tau, 0.001, 1, 0).tau_c, theta * kGp * 9810.0 * 0.001, 1e-12);
}

// Hiding of the coarse and fine grains of a 2 mm / 0.5 mm mixture by (D / d50)^e (F 169 2),
// and none for one size under F 169 4.
TEST(CriticalShear, HidingInAMixture) {
  BoxSpec spec;
  MakeBed(spec, {{0.002, 0.2, 0.5}, {0.0005, 0.07, 0.5}});
  CriticalShields = 0.05;
  F169_1 = 2;
  F169_2 = -0.8;
  const GrainSizes g = GrainStatistics(1, 1);
  ASSERT_NEAR(g.d50, 0.00125, 1e-15);
  for (int s = 1; s <= 2; ++s) {
    const double D = SedimentSize[s];
    const double H = std::pow(D / 0.00125, -0.8);
    EXPECT_NEAR(CriticalShearStress(1, Bcellb[1], s, 3.0, g.d50, 1, 0).tau_c, 0.05 * kGp * 9810.0 * D * H, 1e-12) << s;
  }
  MakeBed(spec, {{0.002, 0.2, 1.0}});
  F169_1 = 4;
  F169_2 = 1.0;
  EXPECT_DOUBLE_EQ(HidingFactor(1, 1, 0.002, 1), 1.0);
}

// A bed falling 1 in 10 along x with the flow down the slope: K = cos a (1 - tan a / tan phi)
// with 1 / tan phi = 0.78 (F 109 second value); up the slope K = cos a (1 + 1.23 tan a). A bed
// with less material than one coarsest grain gets no slope factor.
TEST(CriticalShear, SlopeFactorOfAGrainOnASlope) {
  BoxSpec spec;
  spec.nx = 3;
  spec.bed = [](int i, int) { return -0.1 * 2.0 * i; };
  const double D = 0.001;
  MakeBed(spec, {{D, 0.1, 1.0}}, 0.1);
  F182Option = 3;
  CriticalShields = 0.05;
  const int b = BedCellOf[2][1], c = Bcellb[b];
  ASSERT_GT(Fvec_x[Csurfb[c]], 0.0);  // the bed normal leans down the slope
  const double a = std::atan(0.1);
  struct Case {
    double u, K;
  } cases[] = {{1.0, std::cos(a) * (1.0 - 0.78 * std::tan(a))}, {-1.0, std::cos(a) * (1.0 + 1.23 * std::tan(a))}};
  for (const Case& k : cases) {
    Cxvel[c] = k.u;
    Cyvel[c] = 0.0;
    const CriticalShear cs = CriticalShearStress(b, c, 1, 2.0, D, 1, 0);
    EXPECT_NEAR(cs.K, k.K, 1e-9) << "u " << k.u;
    EXPECT_NEAR(cs.tau_c, 0.05 * kGp * 9810.0 * D * k.K, 1e-9);
  }
  // Even options act only beside dry columns.
  F182Option = 4;
  EXPECT_DOUBLE_EQ(CriticalShearStress(b, c, 1, 2.0, D, 1, 0).K, 1.0);
  // Less than one grain of loose material.
  F182Option = 3;
  BSedDistrib[0][0][b] = BSedDistrib[1][0][b] = 0.4 * D;
  EXPECT_DOUBLE_EQ(CriticalShearStress(b, c, 1, 2.0, D, 1, 0).K, 1.0);
}

TEST(CriticalShear, CohesionAndDryNeighbourAdditions) {
  BoxSpec spec;
  MakeBed(spec, {{0.001, 0.1, 1.0}});
  CriticalShields = 0.05;
  const double base = 0.05 * kGp * 9810.0 * 0.001;
  CohesiveShear[1] = 0.5;
  F411_1 = 0.25;
  const int c = Bcellb[1];
  EXPECT_NEAR(CriticalShearStress(1, c, 1, 2.0, 0.001, 1, 0).tau_c, base + 0.5, 1e-12);
  EXPECT_NEAR(CriticalShearStress(1, c, 1, 2.0, 0.001, 1, 1).tau_c, base + 0.75, 1e-12);
}

}  // namespace
