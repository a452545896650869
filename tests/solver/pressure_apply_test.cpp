// Pressure-correction coefficients, the application of p' to fluxes, velocities and pressures
// with its variants, and the pressure limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/log.h"
#include "model/runstate.h"
#include "pressure_fixture.h"
#include "solver/pressure_apply.h"
#include "solver/pressure_coefficients.h"
#include "solver/pressure_limits.h"

namespace {

int ExitStatus(int code) { return code & 0xff; }

class PressureApply : public ::testing::Test {
 protected:
  void SetUp() override { g = PressureChannel(); }
  void Apply(int n = 1) { ApplyPressureCorrection(n, FirstSurface, LastSurface, FirstCell, LastCell); }
  // p' = f(x, y, z) of the cell centres.
  template <class F>
  void SetP(F f) {
    for (int c = 1; c <= NoCells; ++c) Cf[c] = f(Cxcenter[c], Cycenter[c], Czcenter[c]);
  }
  BoxGrid g;
};

TEST_F(PressureApply, CoefficientsAreFaceFluxPerUnitDifference) {
  const int c = g.Cell(2, 2, 1);
  ComputePressureCorrectionCoefficients();
  // East face 1 m x 0.5 m: 1000 x 1e-3 x 0.25; top face 2 m x 1 m: 1000 x 1e-3 x 4.
  EXPECT_DOUBLE_EQ(Cae[c], 0.25);
  EXPECT_DOUBLE_EQ(Caw[c], 0.25);
  EXPECT_DOUBLE_EQ(Can[c], 1.0);  // north face 2 m x 0.5 m
  EXPECT_DOUBLE_EQ(Cat[c], 4.0);
  EXPECT_DOUBLE_EQ(Cab[c], 0.0);  // the bed
  EXPECT_DOUBLE_EQ(Caw[g.Cell(1, 2, 1)], 0.0);  // the outer west side
  EXPECT_DOUBLE_EQ(Cat[g.Cell(1, 2, 2)], 0.0);  // the water surface
}

TEST_F(PressureApply, FaceValueOfInverseApIsDistanceWeighted) {
  const int a = g.Cell(2, 2, 1), b = g.Cell(3, 2, 1);
  CinvAp[a] = 1e-3;
  CinvAp[b] = 3e-3;
  ComputePressureCorrectionCoefficients();
  EXPECT_DOUBLE_EQ(Cae[a], 1000.0 * 2e-3 * 0.25);
  EXPECT_DOUBLE_EQ(Caw[b], Cae[a]);
}

TEST_F(PressureApply, StorageBodyAddsTermBetweenColumnsOnly) {
  F271Option = 1;
  TimeStep = 10.0;
  const int c = g.Cell(2, 2, 1);
  ComputePressureCorrectionCoefficients();
  const double storage = (2.0 + 2.0) * 0.125 / (10.0 * 9.81) / 2.0;
  EXPECT_DOUBLE_EQ(Cae[c], 0.25 + storage);
  EXPECT_DOUBLE_EQ(Cat[c], 4.0);  // face between two cells of one column
}

TEST_F(PressureApply, AreaVariantsOfF184) {
  const int a = g.Cell(2, 2, 1);
  F184Option = 1;  // floor: 0.2 x mean of the interior east and north faces
  ComputePressureCorrectionCoefficients();
  double sum = 0.0;
  int n = 0;
  for (int s = 1; s <= NoSurfaces; ++s)
    if (Fcell1[s] > 0 && Fcell2[s] > 0 && (Ftype1[s] == 2 || Ftype1[s] == 3)) {
      sum += Fareas[s];
      ++n;
    }
  const double floor = 0.2 * sum / n;
  ASSERT_GT(floor, 0.0);
  EXPECT_DOUBLE_EQ(Cae[a], 1000.0 * 1e-3 * std::max(0.5, floor) * std::max(0.5, floor));
  EXPECT_DOUBLE_EQ(Caw[g.Cell(1, 2, 1)], 0.0);  // boundary: 0 whatever F 184 says

  g = PressureChannel(3, 1, 1);  // single-layer columns, side faces 1 m x 1 m
  F184Option = 2;
  ComputePressureCorrectionCoefficients();
  const int c = g.Cell(1, 1, 1);
  EXPECT_DOUBLE_EQ(Cae[c], std::max(1.0, 1.0 / std::sqrt(9810.0 * 1.0)));
  CinvAp[c] = CinvAp[g.Cell(2, 1, 1)] = 1e-6;
  ComputePressureCorrectionCoefficients();
  EXPECT_DOUBLE_EQ(Cae[c], 1.0 / std::sqrt(9810.0 * Fheight[Csurfe[c]]));
}

TEST_F(PressureApply, SeveralNeighboursOnOneSide) {
  F137Option = 1;
  ASSERT_NE(Cnbno_e, nullptr);
  const int c = g.Cell(2, 1, 1), e = g.Cell(3, 1, 1);
  CinvAp[e] = 2e-3;
  for (int k = 1; k <= NoCells; ++k) Cnbno_e[k] = Cnbno_w[k] = Cnbno_n[k] = Cnbno_s[k] = 0;
  // Cell c faces the two stacked cells e and e + 1 on its east side.
  Cnbno_e[c] = 2;
  Cnbcell_e[c][0] = e;
  ComputePressureCorrectionCoefficients();
  EXPECT_DOUBLE_EQ(Cae[c], 0.0);
  const double m = 1000.0 * 1.5e-3 * 0.25;
  EXPECT_DOUBLE_EQ(Cae_k[c][0], m);
  EXPECT_DOUBLE_EQ(Caw[e], m);
  EXPECT_DOUBLE_EQ(Cae_k[c][1], Caw[e + 1]);
  Cnbno_e[c] = 0;
}

TEST_F(PressureApply, UniformCorrectionOnlyRaisesPressure) {
  UniformInteriorFluxes(1.0, 0.0, 0.0);
  std::vector<double> flux(Fflux, Fflux + NoSurfaces + 1);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 1.0;
    Cpres[c] = 100.0;
  }
  SetP([](double, double, double) { return 5.0; });
  Apply();
  for (int s = 1; s <= NoSurfaces; ++s) ASSERT_DOUBLE_EQ(Fflux[s], flux[s]) << s;
  for (int c = 1; c <= NoCells; ++c) {
    ASSERT_DOUBLE_EQ(Cxvel[c], 1.0);
    ASSERT_DOUBLE_EQ(Cyvel[c], 0.0);
    ASSERT_DOUBLE_EQ(Czvel[c], 0.0);
    ASSERT_DOUBLE_EQ(Cpres[c], 100.0 + 0.2 * 5.0);
  }
}

TEST_F(PressureApply, LinearCorrectionMovesFluxesAndVelocities) {
  SetP([](double x, double, double) { return x; });
  Apply();
  const int a = g.Cell(2, 2, 1), b = g.Cell(3, 2, 1);
  const int s = Csurfe[a];
  // m (p'1 - p'2) = 0.25 x (-2).
  EXPECT_DOUBLE_EQ(Fflux[s], -0.5);
  // Outer faces keep their flux.
  EXPECT_DOUBLE_EQ(Fflux[Csurfw[g.Cell(1, 2, 1)]], 0.0);
  EXPECT_DOUBLE_EQ(Fflux[Csurfe[g.Cell(4, 2, 1)]], 0.0);
  // dU = -(1 / V) Cdxdi CinvAp Careax^2 di with di = 2 inside, one-sided 2 at both ends.
  const double du = -(1.0 / Cvolume[b]) * Cdxdi[b] * 1e-3 * Careax[b] * Careax[b] * 2.0;
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(Cxvel[g.Cell(i, 2, 1)], du, 1e-15) << i;
  EXPECT_DOUBLE_EQ(Cyvel[b], 0.0);
  EXPECT_DOUBLE_EQ(Czvel[b], 0.0);
}

TEST_F(PressureApply, WestNeighbourOnlyUsesOneSidedDifference) {
  const int c = g.Cell(4, 2, 1), w = g.Cell(3, 2, 1);
  Cf[w] = 1.0;  // p'[c] - p'[west] = -1
  Apply();
  EXPECT_NEAR(Cxvel[c], (1.0 / Cvolume[c]) * Cdxdi[c] * 1e-3 * Careax[c] * Careax[c], 1e-15);
  // No neighbour above or below changes p' in the j direction: no V correction.
  EXPECT_DOUBLE_EQ(Cyvel[c], 0.0);
}

TEST_F(PressureApply, AlternativeUpdateAndNoPressureUpdate) {
  SetP([](double x, double, double) { return x; });
  for (int c = 1; c <= NoCells; ++c) Csource[c] = 10.0;
  F258Option = 100;
  Apply();
  for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(Cpres[c], 2.0);
  for (int s = 1; s <= NoSurfaces; ++s) ASSERT_DOUBLE_EQ(Fflux[s], 0.0);
  for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(Cxvel[c], 0.0);

  ClearPressureFields();
  F258Option = 0;
  F171Option = 2;
  SetP([](double x, double, double) { return x; });
  Apply();
  EXPECT_NE(Fflux[Csurfe[g.Cell(2, 2, 1)]], 0.0);
  EXPECT_NE(Cxvel[g.Cell(2, 2, 1)], 0.0);
  for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(Cpres[c], 0.0);
}

TEST_F(PressureApply, ParallelChunksGiveTheSerialResult) {
  SetP([](double x, double y, double z) { return x * x + 3 * y - z * x; });
  Apply();
  std::vector<double> flux(Fflux, Fflux + NoSurfaces + 1), u(Cxvel, Cxvel + NoCells + 1),
      w(Czvel, Czvel + NoCells + 1), p(Cpres, Cpres + NoCells + 1);
  for (int threads : {2, 3, 7, -3}) {
    ClearPressureFields();
    // The edge limit walks all of block 1 from every chunk; far from binding here, it must
    // leave the result of the serial correction.
    F372Option = threads < 0 ? 1 : 0;
    threads = threads < 0 ? -threads : threads;
    SetP([](double x, double y, double z) { return x * x + 3 * y - z * x; });
    NoThreads = threads;
    SetChunkSizes();
    PressureCorrectionChunks data{1, 0, 0};
    ApplyPressureCorrectionParallel2(&data);
    for (int s = 1; s <= NoSurfaces; ++s) ASSERT_DOUBLE_EQ(Fflux[s], flux[s]) << threads;
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_DOUBLE_EQ(Cxvel[c], u[c]);
      ASSERT_DOUBLE_EQ(Czvel[c], w[c]);
      ASSERT_DOUBLE_EQ(Cpres[c], p[c]);
    }
  }
}

TEST_F(PressureApply, EdgeCellLimitKeepsCorrectionNearNeighbours) {
  F372Option = 1;
  const int c = g.Cell(1, 2, 1);  // west edge
  Cf[c] = 1e5;
  Apply();
  const double d = 981.0 * std::sqrt(2.0);
  EXPECT_NEAR(Cf[c], d, 1e-9);
  EXPECT_NEAR(Cpres[c], 0.2 * d, 1e-9);
}

TEST_F(PressureApply, OutwardCellIsReversedAndReported) {
  g = PressureChannel(3, 3, 3);
  const int c = g.Cell(2, 2, 2);
  F7CorrectFlag = 1;
  NoInnerIter = 2;
  Fflux[Csurfs[c]] = -1.0;
  Fflux[Csurfw[c]] = -1.0;
  Fflux[Csurfb[c]] = -1.0;
  Fflux[Csurfn[c]] = 1.0;
  Fflux[Csurfe[c]] = 1.0;
  Fflux[Csurft[c]] = 1.0;
  Apply(2);
  EXPECT_DOUBLE_EQ(Fflux[Csurfs[c]], 0.01);
  EXPECT_DOUBLE_EQ(Fflux[Csurfw[c]], -1.0);
  const std::string line = "[2,2], corrected direction of flows(" + std::to_string(c) + ")\n";
  EXPECT_NE(TestLog().find(line), std::string::npos) << TestLog();
}

TEST_F(PressureApply, VariantFactorsAgainstTheDefault) {
  auto du = [this](auto setup) {
    ClearPressureFields();
    F157_1 = 0;
    F69_3 = 0;
    F86Value = 0.2;
    setup();
    SetP([](double x, double, double z) { return x + z; });
    Apply();
    return Cxvel[g.Cell(2, 2, 1)];
  };
  const double base = du([] {});
  ASSERT_NE(base, 0.0);
  // Depth 1 m against F 86 = 2 m: (1/2)^2.
  EXPECT_NEAR(du([] { F157_1 = 6; F86Value = 2.0; }), 0.25 * base, 1e-15);
  // F 157 51 with F 94 = 10: L51 = 3 / (2 x 1 x 10) = 0.15 below 1 / V = 1.
  EXPECT_NEAR(du([] { F157_1 = 51; F94Value1 = 10.0; }), 0.15 * base, 1e-15);
  // F 157 30 without F 36 = 11: no velocity and no flux.
  EXPECT_DOUBLE_EQ(du([] { F157_1 = 30; }), 0.0);
  EXPECT_DOUBLE_EQ(Fflux[Csurfe[g.Cell(2, 2, 1)]], 0.0);
  // F 69 third value 1 with F 157 0: U and V only.
  du([] { F69_3 = 1; });
  EXPECT_DOUBLE_EQ(Czvel[g.Cell(2, 2, 1)], 0.0);
  du([] {});
  EXPECT_NE(Czvel[g.Cell(2, 2, 1)], 0.0);
}

TEST_F(PressureApply, CornerClipOfVariantFive) {
  g = PressureChannel(3, 3, 1);
  F157_1 = 5;
  const int c = g.Cell(1, 1, 1);
  for (int k = 1; k <= NoCells; ++k) Cxvel[k] = 1.0;
  CinvAp[c] = 1e3;
  SetP([](double x, double y, double) { return 100.0 * x + 10.0 * y; });
  Apply();
  EXPECT_NEAR(Cxvel[c], 0.8, 1e-12);
}

TEST(PressureApplyExit, Variant51RefusesNonPositiveF94) {
  PressureChannel();
  F157_1 = 51;
  F94Value1 = 0.0;
  EXPECT_EXIT(ApplyPressureCorrection(1, FirstSurface, LastSurface, FirstCell, LastCell),
              ::testing::ExitedWithCode(ExitStatus(1)), "");
  EXPECT_NE(TestLog().find("F 157 51 needs a first value of F 94 above 0"), std::string::npos);
}

class PressureLimits : public ::testing::Test {};

TEST_F(PressureLimits, CornerCellPressureAndVerticalVelocity) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = spec.ny = 3;
  spec.nz = 1;
  spec.dx = spec.dy = 1.0;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  ClearPressureFields();
  const int c = g.Cell(1, 1, 1);
  Cpres[c] = 100.0;
  Cpres[g.Cell(2, 1, 1)] = 0.0;
  Cpres[g.Cell(1, 2, 1)] = 50.0;
  ApplyFlowLimiters();  // F 136 = 0: nothing
  EXPECT_DOUBLE_EQ(Cpres[c], 100.0);
  F136_1 = 0.001;
  ApplyFlowLimiters();
  EXPECT_NEAR(Cpres[c], 50.0 + 9.81, 1e-12);

  g = PressureChannel(2, 1, 2);
  F203_1 = 1;
  const int lo = g.Cell(1, 1, 1), hi = g.Cell(1, 1, 2);
  Cxvel[lo] = Cxvel[hi] = 1.0;
  Czvel[lo] = 0.5;
  Czvel[hi] = -0.5;
  Fflux[Csurft[lo]] = 1e6;
  ApplyFlowLimiters();
  EXPECT_DOUBLE_EQ(Czvel[lo], 0.1);
  EXPECT_DOUBLE_EQ(Czvel[hi], -0.1);
  EXPECT_DOUBLE_EQ(Fflux[Csurft[lo]], 100.0 * Fareas[Csurft[lo]]);
}

TEST_F(PressureLimits, ReferenceAndFastForces) {
  BoxGrid g = PressureChannel();
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 1e5 + c;
  LimitPressureToReference();  // no reference column
  for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(Cpres[c], 1e5 + c);
  F317Table[1] = 1;
  Cpres[g.Cell(1, 1, 1)] = 0.0;
  LimitPressureToReference();
  EXPECT_DOUBLE_EQ(Cpres[g.Cell(4, 3, 2)], 0.0);

  if (!Csourcem) {  // the coupled solver's sources exist only with F 170
    Csourcem = new double*[3];
    for (int r = 0; r < 3; ++r) Csourcem[r] = new double[CellCapacity]();
  }
  for (int c = 1; c <= NoCells; ++c) {
    Cpres[c] = 500.0;
    for (int r = 0; r < 3; ++r) Csourcem[r][c] = 7.0;
  }
  AddPressureForcesFast();
  for (int c = 1; c <= NoCells; ++c)
    for (int r = 0; r < 3; ++r) ASSERT_DOUBLE_EQ(Csourcem[r][c], 7.0);
}

}  // namespace
