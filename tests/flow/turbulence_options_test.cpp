// Wind and column models of the eddy viscosity, algebraic epsilon, and wall-law options.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/eddy_viscosity.h"
#include "flow/turbulence_sources.h"
#include "flow/wall_laws.h"
#include "flow_fixture.h"
#include "model/log.h"
#include "model/process.h"
#include "solver/active_range.h"

using namespace flow_test;

namespace {

BoxGrid Wide(double dx, int nz, double depth) {
  BoxSpec spec;
  spec.nx = 3;
  spec.ny = 2;
  spec.nz = nz;
  spec.dx = spec.dy = dx;
  spec.depth = depth;
  BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) {
    Ckinen[c] = 0.01;
    Cepsilon[c] = 0.001;
  }
  return g;
}

TEST(EddyViscosityOptions, WindModels) {
  const BoxGrid g = Wide(1.0, 3, 1.5);
  Wind[0] = 10.0;
  F73Option = 1;
  const double us = std::sqrt(0.0012 * 0.001 * 1.1 * 100.0);
  EquationNo = 1;
  TurbulenceModel = 7;  // parabolic value per column: half depth 0.75
  ComputeEddyViscosity(1, NoCells);
  for (int c = 1; c <= NoCells; ++c) ASSERT_NEAR(Cgamma[c], 0.75 * 0.11 * 2.0 * 1000.0 * us + 0.001, 1e-12);
  TurbulenceModel = 5;  // one value from the first surface cell (half height 0.25)
  ComputeEddyViscosity(1, NoCells);
  EXPECT_NEAR(Cgamma[g.Cell(3, 2, 1)], us * 400.0 * 0.25 * 0.5477 + 0.001, 1e-12);
  Wind[0] = 0.0;
  ComputeEddyViscosity(1, NoCells);
  EXPECT_EQ(Cgamma[2], 0.001);
}

TEST(EddyViscosityOptions, ShallowColumnModels) {
  // Columns 20 m wide and 1.5 m deep: hh / sqrt(bed area) = 0.0375.
  const BoxGrid g = Wide(20.0, 3, 1.5);
  EquationNo = 1;
  const double ustar = std::sqrt(0.3 * 0.01);
  const double D = 0.11 * ustar * 2.0 * 0.75 * 1000.0;
  TurbulenceModel = 10;
  ComputeEddyViscosity(1, NoCells);
  const int c = g.Cell(2, 1, 2);
  EXPECT_NEAR(Cgamma[c], 9.001, 1e-12);
  EXPECT_NEAR(Cgammav[c], std::sqrt(9.001 * D) + 0.001, 1e-12);
  TurbulenceModel = 11;  // r < 0.05: the depth-averaged value
  ComputeEddyViscosity(1, NoCells);
  EXPECT_NEAR(Cgammav[c], D + 0.001, 1e-12);
  // A chunk that starts inside a column uses the quantities of the whole column.
  Cgammav[c] = 0.0;
  ComputeEddyViscosity(c, NoCells);
  EXPECT_NEAR(Cgammav[c], D + 0.001, 1e-12);
}

TEST(EpsilonFromK, AlgebraicModelsAndRefusal) {
  Wide(1.0, 2, 1.0);
  TurbulenceModel = 18;
  F527_1 = 1.0;
  for (int c = 1; c <= NoCells; ++c) Cgamma[c] = 2.0;
  SetEpsilonFromK();
  EXPECT_NEAR(Cepsilon[FirstCell], 0.01 * 0.01 / 2.0, 1e-15);
  TurbulenceModel = 20;
  SetEpsilonFromK();
  EXPECT_NEAR(Cepsilon[FirstCell], std::pow(0.01, 1.5) / Bdepth[Cbedcell[FirstCell]], 1e-12);
  TurbulenceModel = 2;
  EXPECT_EXIT(SetEpsilonFromK(), ::testing::ExitedWithCode(static_cast<unsigned char>(-8)), "");
  EXPECT_TRUE(Contains(TestLog(), "Error in combination of F 24 and F 328 in control file\n\n"));
}

TEST(WallLawOptions, ThinSingleCellColumnAndFixedK) {
  BoxSpec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.dx = spec.dy = 1.0;
  spec.depth = 0.002;  // y = 0.001 m
  MakeGrid(spec);
  const int c = 1;
  for (int s : {Csurfe[c], Csurfw[c], Csurfs[c], Csurfn[c], Csurft[c]}) Fflagflow[s] = 0;
  Croughness[c] = 0.05;
  Ckinen[c] = 0.002;
  Cxvel[c] = 0.5;
  const double y = 0.001, ks = 0.05, k = 0.002;
  EquationNo = 1;
  ApplyWallLaws(c, c);
  const double base = Cap[c];
  EXPECT_NEAR(base, 31.62 * std::sqrt(300.0 * k) / F139_1, 1e-12);  // u+ limited by F 139
  F397_1 = 1;  // extra friction of a single-cell column thinner than 0.1 ks
  ApplyWallLaws(c, c);
  EXPECT_NEAR(Cap[c] - base, 1000.0 * y * 1e-6 / 1e-10 * std::min(1.0, 0.01 * ks / y), 1e-6);
  // Law 11 fixes k at 3.33333 (|U| / u+)^2 with 1e20.
  F397_1 = 0;
  F15_1 = 11;
  EquationNo = 5;
  ApplyWallLaws(c, c);
  const double up = std::max(F139_2, 2.5 * std::log(30.0 * y / ks));
  EXPECT_EQ(Cap[c], 1e20);
  EXPECT_NEAR(Csource[c] / Cap[c], 3.33333 * std::pow(0.5 / up, 2), 1e-12);
}

TEST(WallLawOptions, ShallowColumnTerms) {
  BoxSpec spec;
  spec.nx = spec.ny = 1;
  spec.nz = 2;
  spec.depth = 0.004;  // half depth 0.002 below F 86 = 0.003
  spec.dx = spec.dy = 1.0;
  const BoxGrid g = MakeGrid(spec);
  for (int s = 1; s <= NoSurfaces; ++s) Fflagflow[s] = 0;
  F92Option = 1;
  F86Value = 0.003;
  for (int c = 1; c <= NoCells; ++c) {
    Croughness[c] = 0.001;
    Ckinen[c] = 0.001;
    Cxvel[c] = 0.2;
    Cap[c] = Csource[c] = 3.0;
  }
  EquationNo = 6;
  ApplyWallLaws(1, 1);  // the range holds the bottom cell only; its column is served whole
  const int top = g.Cell(1, 1, 2);
  const double yc = 0.001 + 0.002;  // its half height plus the full cell below
  EXPECT_NEAR(Csource[top] / Cap[top], std::pow(0.09, 0.75) * std::pow(0.001, 1.5) / (0.4 * yc), 1e-12);
  EXPECT_NEAR(Cap[top], 1e30, 1e15);
}

}  // namespace
