// Inflow terms of the discharge groups, discharges from the time series and reservoir control.
#include <gtest/gtest.h>

#include <cmath>

#include "control/timei.h"
#include "flow/discharge_surfaces.h"
#include "flow/inflow.h"
#include "flow/init_flow.h"
#include "flow_fixture.h"
#include "grid/discharge_groups.h"
#include "model/shared_values.h"
#include "model/surface_state.h"

using namespace flow_test;

namespace {

BoxGrid Channel(double q_in = 200.0) {
  BoxSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = 2;
  spec.dx = 2.0;
  spec.dy = 1.0;
  spec.depth = 1.0;
  BoxGrid g = MakeGrid(spec);
  DischargeGroupOption = 1;
  F314Option2 = 1;
  DischargeGroups[1].discharge = q_in;
  DischargeGroups[2].discharge = q_in;
  SetDefaultDischargeGroups();
  SetAllDischargeSurfaces();
  InitFlowComputation();
  return g;
}

double Sum(const double* a) {
  double s = 0.0;
  for (int c = 1; c <= NoCells; ++c) s += a[c];
  return s;
}

TEST(Inflow, UniformInflowCarriesTheDischarge) {
  const BoxGrid g = Channel();
  const DischargeGroup& in = DischargeGroups[1];
  const double area = 3.0 * 1.0;
  const double h = 200.0 / area;  // kg/s per m2
  for (int eq : {1, 2, 3, 5, 6}) {
    EquationNo = eq;
    ZeroCells(Cap);
    ZeroCells(Csource);
    ApplyInflowBoundary();
    EXPECT_NEAR(Sum(Cap), 200.0, 1e-9) << "equation " << eq;  // the mass balance of the inflow
    const int c = g.Cell(1, 2, 1);
    const double A = Fareas[Csurfw[c]];
    switch (eq) {
      case 1: EXPECT_NEAR(Csource[c], 0.001 * h * h * A, 1e-12); break;  // inflow velocity 0.0667 m/s
      case 5: EXPECT_NEAR(Csource[c], in.kinen * h * A, 1e-15); break;
      case 6: EXPECT_NEAR(Csource[c], in.epsilon * h * A, 1e-15); break;
      default: EXPECT_EQ(Csource[c], 0.0); break;
    }
  }
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(CgroupMark[g.Cell(1, j, 2)], 1);
    EXPECT_EQ(CgroupMark[g.Cell(4, j, 2)], -2);
    EXPECT_EQ(CgroupMark[g.Cell(2, j, 2)], 0);
    EXPECT_EQ(Cap[g.Cell(4, j, 2)], 0.0);  // the outflow is only marked
  }
  // No momentum flux with F 366 = 1; a negative discharge is an outflow.
  F366_1 = 1;
  EquationNo = 1;
  ZeroCells(Csource);
  ApplyInflowBoundary();
  EXPECT_EQ(Sum(Csource), 0.0);
  DischargeGroups[1].discharge = -50.0;
  ZeroCells(Cap);
  ApplyInflowBoundary();
  EXPECT_EQ(Sum(Cap), 0.0);
  EXPECT_EQ(CgroupMark[g.Cell(1, 1, 1)], -1);
}

TEST(Inflow, LogarithmicProfileKeepsTheDischarge) {
  const BoxGrid g = Channel();
  F202Option = 1;
  InflowRoughness = 0.01;
  EquationNo = 5;
  ZeroCells(Cap);
  ApplyInflowBoundary();
  EXPECT_NEAR(Sum(Cap), 200.0, 1e-9);
  // More flux through the upper cell: ln(0.75 x 30 / 0.01) against ln(0.25 x 30 / 0.01).
  const double lower = Cap[g.Cell(1, 2, 1)], upper = Cap[g.Cell(1, 2, 2)];
  EXPECT_NEAR(upper / lower, std::log(2250.0) / std::log(750.0), 1e-12);
}

TEST(Inflow, LinearProfileWeightsTheLowerCells) {
  const BoxGrid g = Channel();
  F524Option = 1;
  EquationNo = 1;
  ZeroCells(Cap);
  ApplyInflowBoundary();
  EXPECT_NEAR(Sum(Cap), 200.0, 1e-9);
  // Weights min(1, 2 (top - z) / depth): 1 for the lower cell, 0.5 for the upper one.
  EXPECT_NEAR(Cap[g.Cell(1, 2, 2)] / Cap[g.Cell(1, 2, 1)], 0.5, 1e-12);
  EXPECT_EQ(CgroupMark[g.Cell(4, 1, 1)], -2);
}

TEST(Inflow, RecirculationFeedsTheOutletValuesBack) {
  const BoxGrid g = Channel();
  F174Option1 = 5;
  Iter = 10;
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 2; ++k) {
      Ckinen[g.Cell(1, j, k)] = 0.01;
      Ckinen[g.Cell(4, j, k)] = 0.03;
    }
  EquationNo = 5;
  ZeroCells(Cap);
  ZeroCells(Csource);
  ApplyInflowBoundary();
  const int a = g.Cell(1, 3, 2), b = g.Cell(4, 3, 2);
  const double h = 200.0 / 3.0, A = Fareas[Csurfw[a]];
  EXPECT_NEAR(Sum(Cap), 200.0, 1e-9);
  EXPECT_NEAR(Csource[a], 0.5 * (0.01 + 0.03) * h * A, 1e-12);
  EXPECT_EQ(CgroupMark[a], 1);
  EXPECT_EQ(CgroupMark[b], -2);
  EXPECT_EQ(Cap[b], 0.0);
  F174Option1 = 0;
  Iter = 0;
}

TEST(Inflow, SeriesDischargesAreHeldInLitresPerSecond) {
  Channel();
  static double times[3] = {0.0, 100.0, 200.0};
  static double q0[10], q1[10], q2[10];
  static double* rows[3] = {q0, q1, q2};
  for (int g = 0; g < 10; ++g) {
    q0[g] = 0.1;
    q1[g] = 0.3;
    q2[g] = 0.3;
  }
  double* saved_time = TimeiTime;
  double** saved_q = TimeiQ;
  const int saved_n = NoTimeiSteps;
  TimeiTime = times;
  TimeiQ = rows;
  NoTimeiSteps = 3;
  for (int g = 1; g <= 9; ++g) TimeiDischargeGiven[g] = true;  // as D records give them
  stimet = 25.0;
  F435_1 = 1;
  EquationNo = 5;
  ApplyInflowBoundary();
  // A quarter of the way from 0.1 to 0.3 m3/s: 150 l/s.
  EXPECT_NEAR(GroupDischarge[1], 150.0, 1e-9);
  EXPECT_NEAR(GroupDischarge[2], 150.0, 1e-9);
  EXPECT_NEAR(DischargeGroups[1].discharge, 150.0, 1e-9);
  EXPECT_EQ(GroupDischarge[3], 0.0);  // no surfaces, not group 1 or 2
  // The fast solver falls back on the stored l/s when the series value is negative.
  q0[1] = q1[1] = -1.0;
  DischargeGroups[1].discharge = 120.0;
  if (Cap5 && Csourcem && CsourcemRows >= 5) {
    for (int r = 0; r < 5; ++r) ZeroCells(Cap5[r]);
    ApplyInflowBoundaryFast();
    EXPECT_NEAR(Sum(Cap5[0]), 120.0, 1e-9);
  }
  TimeiTime = saved_time;
  TimeiQ = saved_q;
  NoTimeiSteps = saved_n;
  for (bool& given : TimeiDischargeGiven) given = false;
  stimet = 0.0;
}

TEST(Inflow, ReservoirBalance) {
  Channel();
  for (double& q : GroupDischarge) q = 0.0;
  GroupDischarge[1] = 100.0;
  GroupDischarge[3] = 30.0;
  WaterVolumeBefore = 0.0;
  EXPECT_NEAR(ReservoirOutflowFromBalance(2), 130.0, 1e-12);  // plain sum without G 7
  G7Count = 3;
  G7Records[3].ivalue[0] = 1;  // group 3 counts against the inflow
  EXPECT_NEAR(ReservoirOutflowFromBalance(2), 70.0, 1e-12);
  GroupDischarge[3] = 300.0;
  EXPECT_EQ(ReservoirOutflowFromBalance(2), 0.0);  // never negative
  // 2 m3 lost in a 10 s step adds 200 l/s.
  GroupDischarge[3] = 30.0;
  WaterVolumeBefore = 2.0;
  TimeStep = 10.0;
  SurfaceUpdateTime = PrevSurfaceUpdateTime = 0.0;
  EXPECT_NEAR(ReservoirOutflowFromBalance(2), 270.0, 1e-9);
  G7Count = 0;
  G7Records[3].ivalue[0] = 0;
  WaterVolumeBefore = 0.0;
}

TEST(Inflow, BottomSourceOnlyInColumnsOfBlockOne) {
  const BoxGrid g = Channel();
  F367_1 = 0.5;
  EquationNo = 3;
  ZeroCells(Cap);
  ZeroCells(Csource);
  ApplyInflowBoundary();
  // Block 1 has columns i = 1..4: the source reaches i = 2, 3, 4 on line j = 2 only.
  EXPECT_NEAR(Sum(Csource), 3 * 0.5, 1e-12);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(Csource[g.Cell(i, 2, 1)], 0.5);
}

}  // namespace
