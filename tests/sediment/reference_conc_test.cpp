// Van Rijn's reference concentration and its bed-load variants on a box of water columns with
// the bed shear set through k of the bottom cells: the formula in every bed cell, the bed-load
// figure of van Rijn's formula, the variants below the critical shear, the upper limit, the
// grain statistics of the bed, the Rouse conversion of F 60 and the fraction checks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "model/process.h"
#include "sediment/critical_shear.h"
#include "sediment/reference_conc.h"
#include "sediment/sediment_fixture.h"

using namespace sediment_test;

namespace {

constexpr double kD = 0.0003;  // 0.3 mm sand
constexpr double kW = 0.03;

// Van Rijn's critical shear of 0.3 mm sand from the Shields curve at Re = u* D / nu.
double CriticalShearOf(double tau, double D) {
  return ShieldsParameter(0, std::sqrt(0.001 * tau) * D / 1e-6) * kGp * 9810.0 * D + 1e-20;
}

// One column of three cells of 1/3 m over 0.3 mm sand, speed u and bed shear tau.
BoxGrid SandColumn(double u, double tau) {
  BoxSpec spec;
  spec.nz = 3;
  const BoxGrid g = MakeBed(spec, {{kD, kW, 1.0}});
  SetColumn(g, 1, 1, u, 0.0, tau);
  return g;
}

// A 4 x 3 box, 3 cells of 1/3 m per column: bed shears from well below to far above the
// critical shear, one per column.
BoxGrid ShearBox(std::initializer_list<Grain> grains, double thick = 0.0) {
  BoxSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = 3;
  BoxGrid g = MakeBed(spec, grains, thick);
  int n = 0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j, ++n) SetColumn(g, i, j, 0.8, 0.1, 0.05 * n * n);  // tau 0 .. 6.05 Pa
  return g;
}

// Every bed cell: Bconc = 0.015 D T^1.5 / (a D*^0.3), a = half the bottom-cell height, and 0
// where the shear does not exceed the critical shear.
TEST(ReferenceConcentration, VanRijnInEveryBedCell) {
  const BoxGrid g = ShearBox({{kD, kW, 1.0}});
  concRijn();
  int below = 0, above = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int c = Bcellb[b];
    const double tau = 300.0 * Ckinen[c], tau_c = CriticalShearOf(tau, kD);
    const double a = Ckdist[c];
    ASSERT_NEAR(a, 1.0 / 6.0, 1e-12);
    if (tau - tau_c <= 1e-6) {
      EXPECT_EQ(Bconc[1][b], 0.0) << "tau " << tau;
      ++below;
      continue;
    }
    const double T = (tau - tau_c) / tau_c;
    const double expected = std::min(0.015 * kD * std::pow(T, 1.5) / (a * std::pow(Dstar(kD), 0.3)), 0.1);
    EXPECT_NEAR(Bconc[1][b], expected, 1e-6 * expected) << "tau " << tau;
    ++above;
  }
  EXPECT_GE(below, 2);
  EXPECT_GE(above, 8);
}

// Van Rijn's bed-load formula (F 84 1) at tau = 1 Pa: the bed-load flux through the bottom cell
// q_b = 0.053 sqrt(g' g) D^1.5 T^2.1 / D*^0.3 = 1.7620e-5 m2/s with T = 4.98656.
TEST(ReferenceConcentration, VanRijnBedLoadFigure) {
  const BoxGrid g = SandColumn(1.2, 1.0);
  F84Option = 1;
  concRijn();
  const int b = BedOfColumnCell(g, 1, 1), c = Bcellb[b];
  const double tau_c = CriticalShearOf(1.0, kD);
  const double T = (1.0 - tau_c) / tau_c;
  EXPECT_NEAR(T, 4.98656, 1e-5);
  const double flux = Bconc[1][b] * 2.0 * Ckdist[c] * 1.2;
  EXPECT_NEAR(flux, 1.7620e-5, 1e-4 * 1.7620e-5);
  const double formula = 0.053 * std::sqrt(kGp * kG) * std::pow(kD, 1.5) * std::pow(T, 2.1) / std::pow(Dstar(kD), 0.3);
  EXPECT_NEAR(flux, formula, 1e-9 * formula);
}

// Engelund and Hansen's load with the column's velocity ratio (F 84 6, 8, 11, 12), no hiding or
// slope: 0.05 r^2 sqrt(D / (g' g)) (tau / (D g' rho g))^1.5 |u_c| / (2 kd).
double VelocityRatioLoad(double D, double tau, double r, double u, double kd) {
  return 0.05 * r * r * std::sqrt(D / (kGp * kG)) * std::pow(tau / (D * kGp * 1000.0 * kG), 1.5) * u / (2.0 * kd);
}

// Below the critical shear F 84 8 gives 0 while 6 keeps its bed load; 10 gives 0 everywhere;
// F 256 cuts what is above it.
TEST(ReferenceConcentration, VariantsBelowTheCriticalShearAndTheLimit) {
  struct Case {
    int variant;
    double tau;
    bool load;  // the velocity-ratio load expected, else 0
  } cases[] = {{6, 0.1, true}, {8, 0.1, false}, {12, 0.1, false}, {6, 2.0, true}, {8, 2.0, true}, {10, 2.0, false}, {10, 0.1, false}};
  for (const Case& k : cases) {
    // Bottom cell slower than the cells above: r = mean speed / bottom speed = 0.6 / 0.3.
    const BoxGrid g = SandColumn(0.75, k.tau);
    Cxvel[g.Cell(1, 1, 1)] = 0.3;
    F84Option = k.variant;
    concRijn();
    const int b = BedOfColumnCell(g, 1, 1);
    const double r = (0.3 + 0.75 + 0.75) / 3.0 / 0.3;
    const double expected = k.load ? VelocityRatioLoad(kD, k.tau, r, 0.3, 1.0 / 6.0) : 0.0;
    EXPECT_NEAR(Bconc[1][b], expected, 1e-9 * expected) << "F 84 " << k.variant << " tau " << k.tau;
  }
  BoxSpec spec;
  const BoxGrid g = MakeBed(spec, {{kD, kW, 1.0}});
  SetColumn(g, 1, 1, 1.0, 0.0, 1000.0);
  concRijn();
  EXPECT_EQ(Bconc[1][BedOfColumnCell(g, 1, 1)], 0.1);
  F256Value = 0.02;
  concRijn();
  EXPECT_EQ(Bconc[1][BedOfColumnCell(g, 1, 1)], 0.02);
}

// F 84 9: the sizes of a mixture scaled together so that the mixture carries the load of its d50.
TEST(ReferenceConcentration, MixtureScaledToTheD50Load) {
  BoxSpec spec;
  spec.nz = 3;
  const BoxGrid g = MakeBed(spec, {{0.002, 0.2, 0.5}, {0.0005, 0.07, 0.5}});
  SetColumn(g, 1, 1, 1.0, 0.0, 5.0);
  F84Option = 9;
  concRijn();
  const int b = BedOfColumnCell(g, 1, 1);
  const double kd = 1.0 / 6.0;
  const double q2 = VelocityRatioLoad(0.002, 5.0, 1.0, 1.0, kd), q05 = VelocityRatioLoad(0.0005, 5.0, 1.0, 1.0, kd);
  const double q50 = VelocityRatioLoad(0.00125, 5.0, 1.0, 1.0, kd);
  const double factor = q50 / (0.5 * q2 + 0.5 * q05);
  EXPECT_NEAR(Bconc[1][b], q2 * factor, 1e-9 * q2 * factor);
  EXPECT_NEAR(Bconc[2][b], q05 * factor, 1e-9 * q05 * factor);
  EXPECT_NEAR(0.5 * Bconc[1][b] + 0.5 * Bconc[2][b], q50, 1e-9 * q50);
}

// One size: d50 = d90 = dm = D. 2 mm / 0.5 mm at 0.5 / 0.5: d50 halfway between the sizes
// (the cumulative fraction passes 0.5 at the middle of the coarse size, t = 0.5), d90 the
// coarse size (no middle passes 0.9), dm the mean.
TEST(ReferenceConcentration, GrainStatisticsOfTheSurfaceLayer) {
  BoxSpec spec;
  MakeBed(spec, {{kD, kW, 1.0}});
  GrainSizes one = GrainStatistics(1, 1);
  EXPECT_EQ(one.d50, kD);
  EXPECT_EQ(one.d90, kD);
  EXPECT_EQ(one.dm, kD);
  MakeBed(spec, {{0.002, 0.2, 0.5}, {0.0005, 0.07, 0.5}});
  const GrainSizes two = GrainStatistics(1, 1);
  EXPECT_NEAR(two.d50, 0.00125, 1e-15);
  EXPECT_EQ(two.d90, 0.002);
  EXPECT_NEAR(two.dm, 0.00125, 1e-15);
  // Three sizes 4 / 2 / 1 mm at 0.2 / 0.3 / 0.5: the middles lie at 0.25, 0.65 and 0.9 (not
  // above 0.9) going up from the fine end, so d90 = D_1 and d50 lies between 1 and 2 mm at
  // t = 2 (0.65 - 0.5) / (0.5 + 0.3).
  MakeBed(spec, {{0.004, 0.3, 0.2}, {0.002, 0.2, 0.3}, {0.001, 0.1, 0.5}});
  const GrainSizes three = GrainStatistics(1, 1);
  const double t = 2.0 * 0.15 / 0.8;
  EXPECT_NEAR(three.d50, (1.0 - t) * 0.002 + t * 0.001, 1e-15);
  EXPECT_EQ(three.d90, 0.004);
  concRijn();
  EXPECT_EQ(Bd90[1], 0.004);
}

// F 60 1: the concentration at the reference level a = max(3 d90, bed form / 2, 0.01 h) moved to
// the bottom-cell centre along a Rouse profile of exponent min(F 110, 2.5 w / u*).
TEST(ReferenceConcentration, RouseConversionToTheCellCentre) {
  const BoxGrid g = SandColumn(1.0, 1.0);
  F60_1 = 1;
  F110_2 = 0.001;
  concRijn();
  const int b = BedOfColumnCell(g, 1, 1);
  const double h = 1.0, kd = 1.0 / 6.0, a = 0.01;
  const double tau_c = CriticalShearOf(1.0, kD), T = (1.0 - tau_c) / tau_c;
  const double ca = 0.015 * kD * std::pow(T, 1.5) / (a * std::pow(Dstar(kD), 0.3));
  const double z = std::min(2.0, 2.5 * kW / std::sqrt(0.001 * 1.0));
  const double rouse = std::pow((h - kd) / kd * a / (h - a), z);
  EXPECT_NEAR(Bconc[1][b], ca * rouse, 1e-9 * ca * rouse);
}

// The standard normal distribution of the probability factor (F 90 5).
TEST(ReferenceConcentration, NormalProbability) {
  EXPECT_NEAR(NormalProbability(0.0), 0.5, 1e-7);
  EXPECT_NEAR(NormalProbability(1.959964), 0.975, 1e-7);
  EXPECT_NEAR(NormalProbability(1.0), 0.8413447, 1e-7);
}

// Fractions above 1 and sums away from 1 are reported; the computation goes on.
TEST(ReferenceConcentration, FractionErrorsAreReported) {
  BoxSpec spec;
  const BoxGrid g = MakeBed(spec, {{0.002, 0.2, 1.2}, {0.0005, 0.07, 0.4}}, 0.1);
  SetColumn(g, 1, 1, 1.0, 0.0, 5.0);
  Iter = 7;
  concRijn();
  const std::string log = TestLog();
  const int b = BedOfColumnCell(g, 1, 1), c = Bcellb[b];
  ASSERT_EQ(b, 1);
  EXPECT_NE(log.find("Error 1 in concRijn: One size fraction is above unity\n"), std::string::npos) << log;
  char line[200];
  std::snprintf(line, sizeof line, "At iteration 7, bed cell %d, cell %d, size 1, 2d index (1,1), Top=1\n", b, c);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("BSedDistrib[1,1] = 1.200000 0.100000 1.200000 0.100000\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Error 2 in concRijn. Fractions do not sum up to unity but to 1.600000\n"), std::string::npos);
  EXPECT_NE(log.find("BSedDistrib[1], size[2] = 0.400000 0.100000 0.400000 0.100000\n"), std::string::npos);
  EXPECT_GT(Bconc[1][b], 0.0);
}

void ShowLog(int) { std::fputs(TestLog().c_str(), stderr); }

// Curves and bed-form formulas that do not exist are refused before anything is computed.
TEST(ReferenceConcentrationDeathTest, UndefinedCurveOrFormulaIsRefused) {
  BoxSpec spec;
  MakeBed(spec, {{kD, kW, 1.0}});
  F251_1 = 4;
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        concRijn();
      },
      ::testing::ExitedWithCode(1), "F 251 = 4");
  F251_1 = 0;
  F476_1 = 5;
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        concRijn();
      },
      ::testing::ExitedWithCode(1), "F 476 = 5");
}

// Fines: a negative value (here from a negative fall velocity) is noted in "test" and gives 0;
// a "test" that cannot be opened is skipped.
TEST(ReferenceConcentration, NegativeFinesValueIsNotedAndZero) {
  ResetTestControls();
  const double fractions[3] = {0.0, 0.5, 0.5}, diameters[3] = {0.0, 0.0002, 1e-6};
  FinesInput in;
  in.tau = 5.0;
  in.tau_c = 0.2;
  in.D = 1e-6;
  in.kd = 0.1;
  in.h = 1.0;
  in.C_D = 25300.0;
  in.w_s = -0.001;
  in.d50 = 0.0001;
  in.solid = 0.6;
  in.fractions = fractions;
  in.diameters = diameters;
  in.sizes = 2;
  in.coef = 0.015;
  in.exp_T = 1.5;
  in.exp_D = 0.3;
  std::remove("test");
  EXPECT_EQ(ReferenceConcFines(in), 0.0);
  EXPECT_NE(ReadFile("test").find("Achtung: konsform < 0: -"), std::string::npos);
  std::remove("test");
  ASSERT_EQ(mkdir("test", 0700), 0);
  EXPECT_EQ(ReferenceConcFines(in), 0.0);
  rmdir("test");
  // A positive fall velocity gives the mud value (tau / tau_m - 1) 4e-6 / w / 2650.
  in.w_s = 0.001;
  const double rho = 0.4 + 2.65 * 0.6;
  const double tau_m = (51796.8 * 0.0001 + 0.029 * std::pow(std::min(rho, 1.8) / 1.8, 10.0) / 0.0001) * 0.012903225806451613;
  EXPECT_NEAR(ReferenceConcFines(in), (5.0 / tau_m - 1.0) * 4e-6 / 0.001 / 2650.0, 1e-15);
}

}  // namespace

namespace {

void ShowStatus(int) { std::fputs(GetStatusText().c_str(), stderr); }

// A log that cannot be opened for the trace line ends the run with -3 and its status text.
TEST(ReferenceConcentrationDeathTest, UnwritableLogEndsTheRun) {
  BoxSpec spec;
  MakeBed(spec, {{kD, kW, 1.0}});
  DebugTrace = 1;
  std::remove("boogie");
  ASSERT_EQ(mkdir("boogie", 0700), 0);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowStatus);
        concRijn();
      },
      ::testing::ExitedWithCode(ExitStatus(-3)), "cannot open file 'boogie' ");
  rmdir("boogie");
}

}  // namespace
