// The reusable SIMPLE steps on a small box of columns: the pressure-correction step's
// continuity record, re-referencing, F 258 and pause checkpoint, the K 5 correction table,
// the lower limit of k after the turbulence step, and when the velocity step recomputes
// the surface fluxes.
#include "flow/simple_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/driver_state.h"
#include "flow_fixture.h"
#include "model/cells.h"
#include "model/equations.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/residual.h"

using namespace flow_test;

namespace {

// A 4 x 3 box of columns of 2 cells; the residual references set, the relaxation factors of
// K 3, the pressure correction in a field of its own.
class StepBox : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxSpec spec;
    spec.nx = 4;
    spec.ny = 3;
    spec.nz = 2;
    spec.dx = spec.dy = 1.0;
    spec.depth = 1.0;
    g_ = MakeGrid(spec);
    for (int e = 1; e <= 6; ++e) ReferenceFlux[e] = 1.0;
    SetRelaxationFactors();
    pc_.assign(NoCells + 1, 0.0);
    saved_cf_ = Cf;
    Cf = pc_.data();
    for (int c = 1; c <= NoCells; ++c) {
      CinvAp[c] = 1e-3;
      Cpres[c] = 9810.0 * (1.0 - Czcenter[c]);
      Ckinen[c] = 1e-3;
      Cepsilon[c] = 1e-4;
      Croughness[c] = 0.01;  // (the flow initialisation's bed roughness)
    }
    Roughness = 0.01;
    PauseFlag = 0;
  }
  void TearDown() override {
    Cf = saved_cf_;
    PauseFlag = 0;
  }
  // A flow that does not conserve mass: U grows along the box.
  void DivergentFlow() {
    for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.05 * Cxcenter[c];
  }
  BoxGrid g_;
  std::vector<double> pc_;
  double* saved_cf_ = nullptr;
};

TEST_F(StepBox, FlowAtRestLeavesNoContinuityDefect) {
  ContinuityDefect = DefectMax = 5.0;
  DefectMaxCell = 7;
  PressureCorrectionStep(1);
  EXPECT_EQ(ContinuityDefect, 0.0);
  EXPECT_EQ(DefectMax, 0.0);
  EXPECT_EQ(DefectMaxCell, 1);
  EXPECT_EQ(EquationNo, 4);
}

// p' is referred to the last cell, which ends at -0.001; with an active range that stops
// short of the grid's last cell, to the last active cell, the cells beyond left alone.
TEST_F(StepBox, CorrectionIsReferredToTheLastActiveCell) {
  DivergentFlow();
  PressureCorrectionStep(1);
  EXPECT_GT(DefectMax, 0.0);
  EXPECT_NEAR(pc_[NoCells], -0.001, 1e-12);
  bool varies = false;
  for (int c = 1; c < NoCells; ++c) varies = varies || std::fabs(pc_[c] + 0.001) > 1e-9;
  EXPECT_TRUE(varies);

  const int last = NoCells - 2;  // the top of the second-last column is the last active cell
  LastCell = last;
  std::fill(pc_.begin(), pc_.end(), 0.0);
  pc_[NoCells] = pc_[NoCells - 1] = 42.0;
  DivergentFlow();
  PressureCorrectionStep(1);
  EXPECT_NEAR(pc_[last], -0.001, 1e-12);
  EXPECT_EQ(pc_[NoCells], 42.0);
  EXPECT_EQ(pc_[NoCells - 1], 42.0);
}

// F 258: no solve; the residual of the assembled equation is still formed and p' stays 0.
TEST_F(StepBox, NoSolveWithF258LeavesTheCorrectionAtZero) {
  DivergentFlow();
  F258Option = 100;
  MaxResidual[4] = -1.0;
  PressureCorrectionStep(1);
  EXPECT_GT(MaxResidual[4], 0.0);
  for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(pc_[c], 0.0) << c;
  F258Option = 0;
}

// PauseFlag 100 (step once) passes checkpoint 3 and leaves 3 for the next one; 101 becomes 1.
TEST_F(StepBox, StepOnceFlagsPassCheckpointThree) {
  PauseFlag = 100;
  PressureCorrectionStep(1);
  EXPECT_EQ(PauseFlag.load(), 3);
  PauseFlag = 101;
  PressureCorrectionStep(2);
  EXPECT_EQ(PauseFlag.load(), 1);
}

// K 5: 3 asks for the block correction only at the first inner iteration of Iter 1; the
// multigrid rows need F 168.
TEST_F(StepBox, CorrectionTableOfK5) {
  struct Case {
    int option, iter, n, f168, due;
  };
  const Case cases[] = {
      {3, 1, 1, 0, kBlockDue},     {3, 1, 2, 0, 0},         {3, 2, 1, 0, 0},        {2, 5, 1, 0, kBlockDue},
      {2, 5, 2, 0, 0},             {1, 5, 3, 0, kBlockDue}, {0, 1, 1, 1, 0},        {10, 4, 2, 1, kMultigridDue},
      {10, 4, 2, 0, 0},            {11, 4, 1, 1, kMultigridDue}, {11, 4, 2, 1, 0}, {12, 1, 1, 1, kMultigridDue},
      {12, 2, 1, 1, 0},            {13, 1, 1, 1, 0},
  };
  for (const Case& k : cases) {
    Iter = k.iter;
    MultigridOption = k.f168;
    EXPECT_EQ(K5CorrectionsDue(k.option, k.n), k.due) << k.option << " " << k.iter << " " << k.n;
  }
  MultigridOption = 0;
  Iter = 0;
}

// After the k step no cell lies below F 138, even where the solve took k below it.
TEST_F(StepBox, KEndsAtLeastAtItsLowerLimit) {
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.3 * Czcenter[c];
    Ckinen[c] = c % 3 == 0 ? 1e-6 : 0.02;
  }
  F138_1 = 0.015;
  SolveTurbulenceEquation(5);
  int at_limit = 0, above = 0;
  for (int c = 1; c <= NoCells; ++c) {
    ASSERT_GE(Ckinen[c], 0.015) << c;
    at_limit += Ckinen[c] == 0.015;
    above += Ckinen[c] > 0.015;
  }
  EXPECT_GT(at_limit, 0);
  EXPECT_GT(above, 0);
  EXPECT_EQ(EquationNo, 5);
  EXPECT_EQ(Cf, Ckinen);
}

// The first velocity step after "control" was read keeps the fluxes the driver computed at
// its start; from then on every step recomputes them from the velocities.
TEST_F(StepBox, FirstVelocityStepKeepsTheStartFluxes) {
  DivergentFlow();
  RecomputeFluxes = 0;
  const int s = Csurfe[g_.Cell(2, 2, 1)];  // an inner face
  Fflux[s] = 123.0;
  SolveVelocityStep(1);
  EXPECT_EQ(Fflux[s], 123.0);
  EXPECT_EQ(RecomputeFluxes, 1);
  EXPECT_EQ(EquationNo, 3);
  SolveVelocityStep(2);
  EXPECT_GT(Fflux[s], 0.0);  // from the eastward velocities
  EXPECT_LT(Fflux[s], 100.0);
}

}  // namespace
