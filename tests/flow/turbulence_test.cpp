// Eddy viscosity of the F 24 models, turbulence sources in a linear shear, and the wall laws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"

#include "flow/eddy_viscosity.h"
#include "flow/near_wall.h"
#include "flow/turbulence_sources.h"
#include "flow/wall_laws.h"
#include "flow_fixture.h"

using namespace flow_test;

namespace {

BoxGrid SmallBox(int nz = 3, double depth = 1.5) {
  BoxSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = nz;
  spec.dx = 1.0;
  spec.dy = 1.0;
  spec.depth = depth;
  return MakeGrid(spec);
}

void SetTurbulence(double k, double eps) {
  for (int c = 1; c <= NoCells; ++c) {
    Ckinen[c] = k;
    Cepsilon[c] = eps;
  }
}

struct ViscosityCase {
  int model;
  int equation;
  double expected;  // Cgamma with k = 0.01, epsilon = 0.001
};

TEST(EddyViscosity, ModelsOfF24) {
  const double standard = 90.0 * 0.01 * 0.01 / 0.001 + 0.001;  // 9.001
  const ViscosityCase cases[] = {
      {0, 1, standard},          {0, 6, standard * 0.7692}, {1, 1, 84.5 * 1e-4 / 1e-3 + 0.001},
      {1, 6, 8.451},             {2, 6, standard * 0.7692}, {3, 6, standard},
      {4, 1, 0.001},             {5, 1, 0.001},             {6, 5, 0.001},
      {7, 1, 0.001},             {8, 6, standard * 0.7692}, {14, 6, standard},
      {15, 1, 1000.0 * 0.01 / 0.001}, {16, 6, 1.0e4},  // rho k / omega             {17, 1, 0.09 * 1000.0 * 1e-4 / 1e-3},
      {18, 6, standard},         {20, 1, standard},
  };
  SmallBox();
  for (const ViscosityCase& vc : cases) {
    TurbulenceModel = vc.model;
    EquationNo = vc.equation;
    SetTurbulence(0.01, 0.001);
    ComputeEddyViscosity(1, NoCells);
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_NEAR(Cgamma[c], vc.expected, 1e-12) << "model " << vc.model << " cell " << c;
      if (vc.model < 8 || vc.model > 13) {
        ASSERT_EQ(Cgammav[c], Cgamma[c]);
      }
    }
  }
}

TEST(EddyViscosity, LimitsRelaxedValueAndFactors) {
  SmallBox();
  EquationNo = 1;
  SetTurbulence(1.0, 1e-6);
  TurbulenceModel = 0;
  ComputeEddyViscosity(1, NoCells);
  EXPECT_EQ(Cgamma[5], 1000.0);  // MaxGamma
  TurbulenceModel = 15;
  ComputeEddyViscosity(1, NoCells);
  EXPECT_NEAR(Cgamma[5], 1e9, 1.0);  // no limit for k-omega: rho k / omega

  // F 235 = 24: half the standard value plus half the previous one, model 17 included.
  SetTurbulence(0.01, 0.001);
  F235Option = 24;
  for (int model : {0, 17}) {
    TurbulenceModel = model;
    for (int c = 1; c <= NoCells; ++c) Cgamma[c] = 1.0;
    ComputeEddyViscosity(1, NoCells);
    EXPECT_NEAR(Cgamma[5], 0.5 * 9.001 + 0.5, 1e-12);
  }
  F235Option = 0;
  TurbulenceModel = 0;
  F149_1 = 0.995;
  F149_2 = 1.005;
  ComputeEddyViscosity(1, NoCells);
  EXPECT_NEAR(Cgamma[5], 9.001, 1e-12);
  F149_1 = 1.02;
  F149_2 = 1.02;
  ComputeEddyViscosity(1, NoCells);
  EXPECT_NEAR(Cgamma[5], 9.001 * 1.02, 1e-12);
  EXPECT_NEAR(Cgammav[5], 9.001 * 1.02, 1e-12);  // each factor scales its own value
}

// A box four cells deep in linear shear U = G z, k 0.01 and epsilon 0.001, under turbulence
// model `model`.
BoxGrid LinearShearBox(double G, int model) {
  BoxGrid g = SmallBox(4, 2.0);
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = G * Czcenter[c];
  SetTurbulence(0.01, 0.001);
  TurbulenceModel = model;
  return g;
}

// Linear shear U = G z: the interior production is G^2 per unit eddy viscosity and volume.
TEST(TurbulenceSources, LinearShearAndWallCells) {
  const double G = 0.3;
  const BoxGrid g = LinearShearBox(G, 0);
  const int inner = g.Cell(2, 2, 2), bed = g.Cell(2, 2, 1);
  const double V = Cvolume[inner];
  ASSERT_FALSE(HasWallFace(inner));
  ASSERT_TRUE(HasWallFace(bed));

  EquationNo = 5;
  ComputeEddyViscosity(1, NoCells);
  ComputeTurbulenceSources(1, NoCells);
  const double nut = Cgamma[inner];
  EXPECT_NEAR(Csource[inner], nut * G * G * V, 1e-12);
  EXPECT_NEAR(Cap[inner], V * 1000.0 * 0.001 / 0.01, 1e-9);
  EXPECT_EQ(Csource[bed], 0.0);  // no production in a wall cell, the sink stays
  EXPECT_NEAR(Cap[bed], Cvolume[bed] * 100.0, 1e-9);

  EquationNo = 6;
  ComputeEddyViscosity(1, NoCells);
  ComputeTurbulenceSources(1, NoCells);
  const double r = 0.001 / 0.01;
  EXPECT_NEAR(Csource[inner], 1.44 * r * 1.3 * Cgamma[inner] * G * G * V, 1e-12);
  EXPECT_NEAR(Cap[inner], r * V * 1920.0, 1e-9);

  // The wall law then replaces the terms of the wall cells only.
  const double keep = Csource[inner];
  ApplyWallLaws(1, NoCells);
  EXPECT_EQ(Csource[inner], keep);
  EXPECT_GE(Cap[bed], 1e30);

  // Model 3 gets no sources at all; F 121 keeps the production only.
  TurbulenceModel = 3;
  Cap[inner] = Csource[inner] = -7.0;
  ComputeTurbulenceSources(1, NoCells);
  EXPECT_EQ(Cap[inner], -7.0);
  TurbulenceModel = 0;
  F121_1 = 1;
  EquationNo = 5;
  ComputeTurbulenceSources(1, NoCells);
  EXPECT_EQ(Cap[inner], -7.0);
  EXPECT_NEAR(Csource[inner], Cgamma[inner] * G * G * V, 1e-12);
}

TEST(EddyViscosity, RealizableInLinearShear) {
  const BoxGrid g = SmallBox(4, 2.0);
  const double G = 3.0;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = G * Czcenter[c];
  SetTurbulence(0.01, 0.001);
  TurbulenceModel = 17;
  EquationNo = 1;
  ComputeEddyViscosity(1, NoCells);
  // Pure shear: S2 = G^2 / 2, the rotation adds G^2 / 4, and the third invariant is 0 (W = 0).
  const double ustar = std::sqrt(0.75) * G;
  const double cmu = 1.0 / (4.04 + 2.54 * std::cos(0.333333 * std::acos(0.0)) * 0.01 * ustar / 0.001);
  EXPECT_NEAR(Cgamma[g.Cell(2, 2, 2)], cmu * 1000.0 * 0.01 * 0.01 / 0.001, 1e-9);
  EXPECT_LT(cmu, 0.09);
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.0;  // no strain, no rotation
  ComputeEddyViscosity(1, NoCells);
  EXPECT_NEAR(Cgamma[g.Cell(2, 2, 2)], 0.09 * 100.0, 1e-9);
}

// One column of one cell, 0.1 m deep (y = 0.05 m), walls only at the bed.
BoxGrid BedCell() {
  BoxSpec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.dx = 2.0;
  spec.dy = 1.0;
  spec.depth = 0.1;
  BoxGrid g = MakeGrid(spec);
  const int c = 1;
  for (int s : {Csurfe[c], Csurfw[c], Csurfs[c], Csurfn[c], Csurft[c]}) Fflagflow[s] = 0;
  Fflagflow[Csurfb[c]] = -1;
  Roughness = -2.0;
  Strickler = 50.0;
  Croughness[c] = std::pow(26.0 / 50.0, 6.0);
  Cxvel[c] = 1.0;
  Ckinen[c] = 0.004;
  Cepsilon[c] = 0.001;
  return g;
}

TEST(WallLaws, RoughBedCell) {
  BedCell();
  const int c = 1;
  const double y = 0.05, ks = 0.019770609664, k = 0.004, A = 2.0, V = 0.2;
  const double uplus = std::log(30.0 * y / ks) / 0.4;
  const double C = 31.62 * std::sqrt(300.0 * k) * A / uplus;
  EquationNo = 1;
  ApplyWallLaws(c, c);
  EXPECT_NEAR(Cap[c], C, 1e-12);
  EXPECT_NEAR(Csource[c], 0.0, 1e-15);  // the bed-normal velocity part is 0

  EquationNo = 5;
  Cap[c] = Csource[c] = 99.0;  // the turbulence sources are discarded
  ApplyWallLaws(c, c);
  const double up = 2.5 * std::log(30.0 * y / ks);
  const double M = 1000.0 * std::pow(0.09, 0.75);
  EXPECT_NEAR(Cap[c], M * std::sqrt(k) * up / y * V, 1e-9);
  EXPECT_NEAR(Csource[c], 31.62 * std::sqrt(300.0 * k) / up * 1.0 / y * V, 1e-9);

  EquationNo = 6;
  ApplyWallLaws(c, c);
  EXPECT_NEAR(Csource[c] / Cap[c], std::pow(0.09, 0.75) * std::pow(k, 1.5) / (0.4 * y), 1e-12);
  EXPECT_NEAR(Csource[c] / Cap[c], 0.1643 * std::pow(k, 1.5) / (0.4 * y), 1e-3 * Csource[c] / Cap[c]);

  // The compact laws fix epsilon at exactly 0.1643 k^1.5 / (0.4 y).
  F305_1 = 1;
  ApplyWallLaws(c, c);
  EXPECT_DOUBLE_EQ(Csource[c] / Cap[c], 0.1643 * std::pow(k, 1.5) / (0.4 * y));
  EquationNo = 1;
  ApplyWallLaws(c, c);
  EXPECT_NEAR(Cap[c], C, 1e-12);
}

TEST(WallLaws, LawChoiceAndMeanOfTwoDirections) {
  BedCell();
  const int c = 1;
  const double k = 0.004;
  // No law for F 15 = 2: the wall cell keeps cleared terms.
  F15_1 = 2;
  EquationNo = 1;
  Cap[c] = Csource[c] = 5.0;
  ApplyWallLaws(c, c);
  EXPECT_EQ(Cap[c], 0.0);
  EXPECT_EQ(Csource[c], 0.0);
  // Law 0 with a wall to the east as well: epsilon is the mean of the two direction values.
  F15_1 = 0;
  Fflagflow[Csurfe[c]] = -1;
  EquationNo = 6;
  ApplyWallLaws(c, c);
  const double m = std::pow(0.09, 0.75) * std::pow(k, 1.5) / 0.4;
  EXPECT_NEAR(Csource[c] / Cap[c], 0.5 * (m / 0.05 + m / 1.0), 1e-12);
  // A wall on both the east and the west face counts once for k and epsilon.
  Fflagflow[Csurfw[c]] = -1;
  ApplyWallLaws(c, c);
  EXPECT_NEAR(Cap[c], 2e30, 1e16);
  // ... but twice for the momentum friction of the compact laws (one term per face).
  Fflagflow[Csurfb[c]] = 0;
  F305_1 = 1;
  EquationNo = 2;
  ApplyWallLaws(c, c);
  const double yw = 1.0, ks = Croughness[c];
  const double up = std::max(2.5 * std::log(30.0 * yw / ks), F139_1);
  EXPECT_NEAR(Cap[c], 2.0 * 31.62 * std::sqrt(300.0 * k) * 1.0 * 0.1 / up, 1e-12);
}

// Model 14 is the k-epsilon model with the k diffusion times 1.5, the epsilon viscosity not
// divided by 1.3 while its production keeps the factor 1.3 (C1 1.44 x 1.3 = 1.872 against C2
// 1.92), and no epsilon wall value: a wall cell's epsilon keeps the cleared terms and takes
// only what convection and diffusion bring from its neighbours, under the rough-wall law and
// the compact laws alike. Its k keeps the wall terms of model 0. On coarse grids whose bank
// columns are wall cells from bed to surface this lets a lee eddy stand beside a flow without
// it, both steady; a wall value for epsilon would be model 0's, not model 14's.
struct WallEpsilonCase {
  int model;
  int compact;       // F 305
  bool fixed;        // epsilon of the bed cell fixed at C_mu^0.75 k^1.5 / (kappa y)
};

TEST(WallLaws, Model14LeavesTheEpsilonOfWallCellsToItsNeighbours) {
  const WallEpsilonCase cases[] = {{0, 0, true}, {0, 1, true}, {14, 0, false}, {14, 1, false}};
  const double k = 0.004, y = 0.05, ks = 0.019770609664, V = 0.2;
  const double up = 2.5 * std::log(30.0 * y / ks);
  const double M = 1000.0 * std::pow(0.09, 0.75);
  for (const WallEpsilonCase& wc : cases) {
    BedCell();
    TurbulenceModel = wc.model;
    F305_1 = wc.compact;
    const int c = 1;
    EquationNo = 6;
    Cap[c] = Csource[c] = 99.0;  // the turbulence sources, discarded in a wall cell
    ApplyWallLaws(c, c);
    if (wc.fixed) {
      EXPECT_GE(Cap[c], 1e30) << "model " << wc.model << " F 305 " << wc.compact;
      EXPECT_NEAR(Csource[c] / Cap[c], 0.1643 * std::pow(k, 1.5) / (0.4 * y), 1e-3 * Csource[c] / Cap[c]);
    } else {
      EXPECT_EQ(Cap[c], 0.0) << "model " << wc.model << " F 305 " << wc.compact;
      EXPECT_EQ(Csource[c], 0.0) << "model " << wc.model << " F 305 " << wc.compact;
    }
    EquationNo = 5;
    Cap[c] = Csource[c] = 99.0;
    ApplyWallLaws(c, c);
    if (wc.compact == 0) {
      EXPECT_NEAR(Cap[c], M * std::sqrt(k) * up / y * V, 1e-9) << "model " << wc.model;
      EXPECT_NEAR(Csource[c], 31.62 * std::sqrt(300.0 * k) / up * 1.0 / y * V, 1e-9) << "model " << wc.model;
    } else {
      // compact: u+ = max(2.5 ln(30 y / ks), F 139 (first value))
      const double uc = std::max(up, F139_1);
      EXPECT_NEAR(Cap[c], 164.31676725154983 * std::sqrt(k) * uc / y * V, 1e-9) << "model " << wc.model;
      EXPECT_NEAR(Csource[c], 31.62 * std::sqrt(300.0 * k) / uc * 1.0 / y * V, 1e-9) << "model " << wc.model;
    }
  }
}

// Model 14 in a linear shear U = G z: the k production of model 0, the epsilon production
// 1.44 x 1.3 x (epsilon / k) times it with the viscosity not divided by 1.3, the sink of C2 1.92.
TEST(TurbulenceSources, Model14ProductionOfEpsilon) {
  const double G = 0.3;
  const BoxGrid g = LinearShearBox(G, 14);
  const int inner = g.Cell(2, 2, 2);
  const double V = Cvolume[inner];
  const double mut = 90.0 * 0.01 * 0.01 / 0.001 + 0.001;  // standard, for k and epsilon alike
  EquationNo = 5;
  ComputeEddyViscosity(1, NoCells);
  ComputeTurbulenceSources(1, NoCells);
  EXPECT_NEAR(Csource[inner], mut * G * G * V, 1e-12);
  EXPECT_NEAR(Cap[inner], V * 1000.0 * 0.001 / 0.01, 1e-9);
  EquationNo = 6;
  ComputeEddyViscosity(1, NoCells);
  ComputeTurbulenceSources(1, NoCells);
  const double r = 0.001 / 0.01;
  EXPECT_NEAR(Csource[inner], 1.44 * 1.3 * r * mut * G * G * V, 1e-12);
  EXPECT_NEAR(Cap[inner], r * V * 1920.0, 1e-9);
}

TEST(WallLaws, RoughnessRaisedAndSmoothLaw) {
  BedCell();
  Roughness = 0.0;
  EquationNo = 1;
  ApplyWallLaws(1, 1);
  EXPECT_EQ(Roughness, 1e-6);
  EXPECT_EQ(Kappa, 0.4);
  // Smooth law 5 above the sublayer: C = 31.62 q kappa A / ln(9 y+).
  F15_1 = 5;
  const double k = 0.004, y = 0.05;
  const double yplus = std::sqrt(300.0 * k * 0.001) * y * 1e6;
  ApplyWallLaws(1, 1);
  EXPECT_NEAR(Cap[1], 31.62 * std::sqrt(300.0 * k) * 0.4 * 2.0 / std::log(9.0 * yplus), 1e-12);
}

// A channel 160 m x 6 m (20 x 4 columns of 10 cells, slope 1/800, 5.85 m3/s, rigid lid,
// started level 0.8 m above the outlet bed) whose k and epsilon, relaxed at 0.85 with the
// pressure at 0.2, settle into a flip-flop between two states at the inflow column from
// about iteration 200: the residuals then repeat without falling. The end of the run names
// the swing, the inflow column and the relaxation that allows it; relaxed at 0.5 the same
// channel converges and no such line is written.
TEST(TurbulenceSteps, FlipFlopOfKAndEpsilonIsNamedAtTheEndOfTheRun) {
  ChannelCase c;
  c.nx = 20;
  c.ny = 4;
  c.nz = 10;
  c.dx = 8.0;
  c.dy = 1.5;
  c.bed = 2.0;
  c.slope = 1.0 / 800.0;
  c.depth = 0.6;  // level 0.8 m above the outlet bed, 0.2 m lower
  c.discharge = 5850.0;
  struct Row {
    const char* relax;
    bool converges;
  };
  for (const Row& row : {Row{"0.85 0.85", false}, Row{"0.5 0.5", true}}) {
    SCOPED_TRACE(row.relax);
    const std::string dir = MakeTempCase("flipflop");
    WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
    WriteFile(dir + "/control", GeneratedChannelControl(c, std::string("F 2 YWX\nF 70 1\nW 1 40\nK 1 500\n"
                                                                       "K 3 0.9 0.9 0.9 0.2 ") +
                                                               row.relax + "\nK 4 1 1 1 1 2 2\nK 5 0 0 0 1 0 0\n"));
    ASSERT_EQ(RunBatch(dir), 0);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t swing = log.find("k and epsilon alternate between two states");
    if (row.converges) {
      EXPECT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 800);
      EXPECT_EQ(swing, std::string::npos);
      continue;
    }
    EXPECT_NE(log.find("Solution not converged after 500 iterations"), std::string::npos);
    ASSERT_NE(swing, std::string::npos) << Tail(dir + "/boogie", 1500);
    const std::string line = log.substr(swing, log.find('\n', swing) - swing);
    EXPECT_NE(line.find("(column i=2, j="), std::string::npos) << line;
    EXPECT_NE(log.find("K 3 fifth and sixth values, 0.85 and 0.85", swing), std::string::npos);
  }
}

// Relaxed at the default 0.5, the swing is not the relaxation's: on a channel 26 m x 10 m whose
// bank rises from 1 m of water at y = 6 m to dry land beyond 8.67 m (14 x 11 points), F 24 2
// leaves six cells with k at its lower limit and epsilon flipping between its floor and 6.5e-5,
// and the end of the run advised lowering the factors "such as the default 0.5" that it had.
TEST(TurbulenceSteps, FlipFlopAtTheDefaultRelaxationIsNotBlamedOnIt) {
  const std::string dir = MakeTempCase("flipflop_default");
  WriteFile(dir + "/koosurf", KoosurfOfBed(14, 11, 2.0, 1.0, [](double, double y) {
              return 10.0 - (y <= 6.0 ? 1.0 : 1.0 - 1.5 * (y - 6.0) / 4.0);
            }, 10.0));
  WriteFile(dir + "/control",
            "T bank\nG 1 16 13 8 1\nF 2 YHWMHX\nF 314 1 1\nF 237 1 3.000\nF 237 2 3.000\nW 1 50\nF 70 1\n"
            "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 24 2\n");
  ASSERT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t swing = log.find("k and epsilon alternate between two states");
  ASSERT_NE(swing, std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(log.find("such as the default 0.5", swing), std::string::npos) << Tail(dir + "/boogie", 800);
  EXPECT_NE(log.find("(K 3 fifth and sixth values, 0.5 and 0.5) are not above the default 0.5", swing),
            std::string::npos)
      << Tail(dir + "/boogie", 800);
}

}  // namespace
