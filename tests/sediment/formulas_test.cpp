// The published transport formulas of F 10 as bed concentrations, checked through the flux they
// carry: with a fall velocity of 0 (or a column of one cell) the concentration profile is
// uniform and the profile integral K_s is V h, so Bconc V h is the formula's transport rate.
// Also the bed-form height and roughness steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "model/process.h"
#include "sediment/bed_forms.h"
#include "sediment/critical_shear.h"
#include "sediment/reference_conc.h"
#include "sediment/sediment_fixture.h"
#include "sediment/transport_formulas.h"

using namespace sediment_test;

namespace {

constexpr double kS = 2.65;

// A column of nz equal cells of a 1 m deep box with the given speeds from the bed up, and
// the bed shear tau of its bottom cell.
BoxGrid Column(int nz, std::initializer_list<double> speeds, double tau, Grain grain) {
  BoxSpec spec;
  spec.nx = 1;
  spec.nz = nz;
  const BoxGrid g = MakeBed(spec, {grain});
  int k = 1;
  for (double u : speeds) Cxvel[g.Cell(1, 1, k++)] = u;
  Ckinen[g.Cell(1, 1, 1)] = tau / 300.0;
  return g;
}

// Engelund and Hansen: q = 0.05 V^2 sqrt(D / (g' g)) theta'^1.5 with V the depth-averaged speed.
TEST(TransportFormulas, EngelundHansen) {
  const double D = 0.0003, tau = 1.0;
  Column(3, {0.2, 0.4, 0.6}, tau, {D, 0.0, 1.0});
  SedimentFormula = 'E';
  EquilibriumConcFormulas();
  const double V = 0.4, theta = tau / (kGp * 9810.0 * D);
  const double q = 0.05 * V * V * std::sqrt(D / (kGp * kG)) * std::pow(theta, 1.5);
  EXPECT_NEAR(Bconc[1][1] * V * 1.0, q, 1e-9 * q);
}

// Meyer-Peter and Mueller with the constant Shields parameter 0.047, D = 1 mm, tau' = 2 Pa:
// q = 8 sqrt(g' g D^3) (theta - 0.047)^1.5 = 2.578e-5 / 1.65 (2 - 0.76077)^1.5 = 2.1554e-5 m2/s.
TEST(TransportFormulas, MeyerPeterMueller) {
  Column(2, {0.5, 0.5}, 2.0, {0.001, 0.0, 1.0});
  SedimentFormula = 'M';
  CriticalShields = 0.047;
  EquilibriumConcFormulas();
  const double q = Bconc[1][1] * 0.5 * 1.0;
  EXPECT_NEAR(q, 2.1554e-5, 1e-4 * 2.1554e-5);
  const double formula = kS / kGp * 0.02578 * std::pow(2.0 - 0.047 * kGp * 9810.0 * 0.001, 1.5) / (1000.0 * kS);
  EXPECT_NEAR(q, formula, 1e-9 * formula);
  // Below the critical shear: nothing moves.
  Ckinen[Bcellb[1]] = 0.5 / 300.0;
  EquilibriumConcFormulas();
  EXPECT_EQ(Bconc[1][1], 0.0);
}

// Ackers and White for coarse grains (D_gr above 60: n 0, A 0.17, C 0.025, m 1.5): the
// concentration X in parts per million of the flow's weight moves X 1e-6 / s V h per metre.
TEST(TransportFormulas, AckersWhiteCoarseGrains) {
  const double D = 0.003, V = 1.5, h = 1.0, tau = 4.0;
  Column(1, {V}, tau, {D, 0.0, 1.0});
  SedimentFormula = 'A';
  EquilibriumConcFormulas();
  const double Dgr = std::pow(kG * kGp, 0.33333) * D * 9999.907897020428;
  ASSERT_GT(Dgr, 60.0);
  const double Fgr = 1.0 / std::sqrt(kG * D * kGp) * V / (std::log10(10.0 * h / D) * std::sqrt(32.0));
  const double G = Fgr / 0.17 - 1.0;
  ASSERT_GT(G, 0.0);
  const double ppm = 0.025 * std::pow(G, 1.5) * 1e6 * kS * D / h;
  const double q = ppm * 1e-6 / kS * V * h;
  EXPECT_NEAR(Bconc[1][1] * V * h, q, 1e-9 * q);
  // Slower than the threshold of motion of the formula: nothing.
  Cxvel[1] = 0.5;
  EquilibriumConcFormulas();
  EXPECT_EQ(Bconc[1][1], 0.0);
}

// Shen and Hung, and Yang: the parts per million of the formula as a transported volume, not
// C / (1000 s) (a column of one cell: the profile is uniform whatever the fall velocity).
TEST(TransportFormulas, ShenHungAndYangAsTransportRates) {
  const double D = 0.0005, w = 0.07, V = 1.5, h = 1.0, tau = 3.0;
  Column(1, {V}, tau, {D, w, 1.0});
  const double ustar = std::sqrt(0.001 * (tau + 1e-20)), S = tau / (9810.0 * h + 1e-20);

  SedimentFormula = 'S';
  EquilibriumConcFormulas();
  const double Y = std::pow(3.28 * V * std::pow(S, 0.57) / std::pow(3.28 * w, 0.32), 0.0075);
  const double shen = std::pow(10.0, -107404.5 + 324214.7 * Y - 326309.6 * Y * Y + 109503.9 * Y * Y * Y);
  EXPECT_NEAR(Bconc[1][1], shen * 1e-6 / kS, 1e-6 * shen * 1e-6 / kS);

  SedimentFormula = 'Y';
  EquilibriumConcFormulas();
  const double Re = D * ustar / 1e-6;
  ASSERT_LT(Re, 70.0);
  const double Vcr = (2.5 / (std::log10(Re) - 0.06) + 0.66) * w;
  const double a = std::log10(w * D / 1e-6), b = std::log10(ustar / w);
  const double yang = std::pow(10.0, 5.435 - 0.286 * a - 0.457 * b + (1.799 - 0.409 * a - 0.314 * b) * std::log10((V - Vcr) * S / w));
  EXPECT_NEAR(Bconc[1][1], yang * 1e-6 / kS, 1e-9 * yang * 1e-6 / kS);
  // Not above the critical velocity, or a grain Reynolds number at or below 10^0.06: 0.
  Cxvel[1] = 0.9 * Vcr;
  EquilibriumConcFormulas();
  EXPECT_EQ(Bconc[1][1], 0.0);
  Cxvel[1] = V;
  SedimentSize[1] = 0.00002;
  Ckinen[1] = 0.1 / 300.0;  // Re* = 0.2
  EquilibriumConcFormulas();
  EXPECT_EQ(Bconc[1][1], 0.0);
}

// Einstein's bed load over the bottom cell: q = 40 theta^3 F1 sqrt(g' g D^3) through 2 kd |u|.
TEST(TransportFormulas, EinsteinBedLoad) {
  const double D = 0.001, tau = 2.0;
  Column(2, {0.4, 0.8}, tau, {D, 0.1, 1.0});
  SedimentFormula = 'I';
  EquilibriumConcFormulas();
  const double theta = tau / (kGp * 9810.0 * D);
  const double Z = 3.6e-11 / (kG * D * D * D * kGp);
  const double q = 40.0 * std::pow(theta, 3) * (std::sqrt(0.66667 + Z) - std::sqrt(Z)) * std::sqrt(kGp * kG * D * D * D);
  EXPECT_NEAR(Bconc[1][1] * 0.5 * 0.4, q, 1e-9 * q);
  // Still water: the profile integral is 0 and so is the concentration, no stop.
  Cxvel[1] = Cxvel[2] = 0.0;
  EquilibriumConcFormulas();
  EXPECT_EQ(Bconc[1][1], 0.0);
}

void ShowLog(int) { std::fputs(TestLog().c_str(), stderr); }

TEST(TransportFormulasDeathTest, EinsteinWithAStillBottomCellStops) {
  Column(2, {0.0, 0.8}, 2.0, {0.001, 0.1, 1.0});
  SedimentFormula = 'I';
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        EquilibriumConcFormulas();
      },
      ::testing::ExitedWithCode(1), "Einsteins formula not valid for this situation");
}

// The profile integral: speed x height x the Rouse profile ((h - z) / z x z_c / (h - z_c))^e at
// the cell centres, e = w / (0.4 u*).
TEST(TransportFormulas, ProfileIntegralOverCellCentres) {
  Column(2, {0.3, 0.6}, 1.0, {0.0003, 0.03, 1.0});
  const double ustar = 0.03, e = 0.03 / (0.4 * ustar);
  const double upper = (1.0 - 0.75) / 0.75 * (0.25 / 0.75);
  EXPECT_NEAR(ProfileIntegral(1, 1.0, 0.03, ustar), 0.3 * 0.5 + 0.6 * 0.5 * std::pow(upper, e), 1e-14);
}

// Bed forms: none above a mean transport stage of 25; F 476 0 never higher than half the top
// two layers or three depths.
TEST(BedForms, HeightAndItsLimits) {
  BedFormInput in;
  in.h = 1.0;
  in.dm = 0.0005;
  in.thick = 10.0;
  in.stage = 30.0;
  EXPECT_EQ(BedFormHeight(0, in), 0.0);
  EXPECT_EQ(BedFormHeight(1, in), 0.0);
  in.stage = 5.0;
  const double free = 0.11 * 1.0 * std::pow(0.0005, 0.3) * (1.0 - std::exp(-2.5)) * 20.0;
  EXPECT_NEAR(BedFormHeight(0, in), free, 1e-15);
  in.thick = 0.1;
  EXPECT_NEAR(BedFormHeight(0, in), 0.05, 1e-15);
  EXPECT_NEAR(BedFormHeight(1, in), free, 1e-15);
  in.h = 0.001;
  in.dm = 0.01;
  in.thick = 10.0;
  EXPECT_NEAR(BedFormHeight(0, in), 0.003, 1e-15);
}

// F 476 2: the Froude number of the depth-averaged speed (0.4 m/s here, the bottom cell 0.2).
TEST(BedForms, FroudeFormulaUsesTheDepthAveragedSpeed) {
  const double D = 0.0003, tau = 5.0;
  const BoxGrid g = Column(3, {0.2, 0.4, 0.6}, tau, {D, 0.03, 1.0});
  F476_1 = 2;
  F476Coef = 0.085;
  concRijn();
  const double Fr2 = 0.4 * 0.4 / 9.81;
  const double X = tau / 9810.0 - 0.0168 * std::pow(D, 0.33) * Fr2;
  const double height = std::min(std::pow(std::pow(6.28 * Fr2, 1.2) * X / (0.085 * Fr2), 0.73), 2.0);
  EXPECT_NEAR(Bformheight[1], height, 1e-12);
}

// Roughness: 3 d90 where the bed is thicker than d90; F 103 1 gives F 16 where it is not.
// F 460 smooths only when F 90 is above 1.
TEST(BedForms, RoughnessAndItsSmoothing) {
  const double D = 0.002;
  Column(2, {0.5, 0.5}, 1.0, {D, 0.2, 1.0});
  BedroughFlag = 2;
  F103_1 = 1;
  Roughness = 0.05;
  BSedDistrib[1][0][1] = BSedDistrib[0][0][1] = 0.1;
  concRijn();
  EXPECT_NEAR(Broughness[1], 3.0 * D, 1e-15);
  BSedDistrib[1][0][1] = BSedDistrib[0][0][1] = 0.0005;
  concRijn();
  EXPECT_EQ(Broughness[1], 0.05);

  BoxSpec spec;
  spec.nx = 4;
  MakeBed(spec, {{D, 0.2, 1.0}});
  const double before[5] = {0.0, 1.0, 2.0, 3.0, 10.0};
  auto fill = [&]() {
    for (int b = 1; b <= 4; ++b) Broughness[b] = before[b];
  };
  fill();
  F460_1 = 1;
  BedroughFlag = 1;
  SmoothBedRoughness();
  for (int b = 1; b <= 4; ++b) EXPECT_EQ(Broughness[b], before[b]);
  BedroughFlag = 2;
  SmoothBedRoughness();
  EXPECT_NEAR(Broughness[2], 2.0, 1e-15);
  EXPECT_NEAR(Broughness[3], 5.0, 1e-15);
  EXPECT_EQ(Broughness[1], 1.0);
  EXPECT_EQ(Broughness[4], 10.0);
}

}  // namespace

namespace {

// suspinit names the formula of F 10 and computes the first bed concentrations; a size without
// a diameter stops it before any formula runs.
TEST(SedimentStart, FormulaLinesAndDiameterCheck) {
  struct Case {
    char letter;
    const char* line;
  } cases[] = {{'R', "Using van Rijn's method with parameters: 0.015000 1.500000 0.300000\n"},
               {'E', "Using Engelund-Hansen's total load formula\n"},
               {'Y', "Using Yang's streampower formula\n"}};
  for (const Case& k : cases) {
    const BoxGrid g = Column(2, {0.5, 0.5}, 2.0, {0.001, 0.1, 1.0});
    SedimentFormula = k.letter;
    DebugLetter = ' ';  // the default 'N' keeps the log quiet
    suspinit();
    const std::string log = TestLog();
    EXPECT_NE(log.find(std::string(" In suspinit\n\n") + k.line), std::string::npos) << log;
    EXPECT_NE(log.find("Have calculated bed sediment concentration\n"), std::string::npos);
    EXPECT_GT(Bconc[1][1], 0.0) << k.letter;
    EXPECT_EQ(GetStatusText(), " Initializing sediment conc.");
  }
  Column(2, {0.5, 0.5}, 2.0, {0.0, 0.1, 1.0});
  suspinit();
  EXPECT_NE(TestLog().find("Error, diameter for size 1 = 0.000000\n"), std::string::npos);
  EXPECT_EQ(TestLog().find("Have calculated"), std::string::npos);
  EXPECT_EQ(Bconc[1][1], 0.0);
}

}  // namespace
