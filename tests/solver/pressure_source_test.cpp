// Source of the pressure-correction equation: mass imbalance, storage, group discharges from
// the time series, and the inflow and outflow rules of the discharge groups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/timei.h"
#include "model/capacity.h"
#include "model/log.h"
#include "model/runstate.h"
#include "pressure_fixture.h"
#include "solver/pressure_source.h"

namespace {

int ExitStatus(int code) { return code & 0xff; }

// Group g over the faces of column line i (west faces for an inflow, east for an outflow).
void SetLineGroup(const BoxGrid& g, int grp, int i, bool inflow, double discharge) {
  DischargeGroup& r = DischargeGroups[grp];
  r.inflow = inflow ? 1 : 0;
  r.zerograd = 0;
  r.discharge = discharge;
  r.surfaces = 0;
  r.area = 0.0;
  for (int j = 1; j <= g.ny; ++j)
    for (int k = 1; k <= g.nz; ++k) {
      const int c = g.Cell(i, j, k);
      const int s = inflow ? Csurfw[c] : Csurfe[c];
      r.surf[r.surfaces] = s;
      r.ncells[r.surfaces] = k;
      ++r.surfaces;
      r.area += Fareas[s];
    }
}

class PressureSource : public ::testing::Test {
 protected:
  void SetUp() override {
    g = PressureChannel(4, 3, 2);
    NoTimeiSteps = 0;
    TimeiSedimentInflow = 0;
  }
  BoxGrid g;
};

TEST_F(PressureSource, ChannelAtTheGroupDischargeIsBalanced) {
  UniformInteriorFluxes(1.0, 0.0, 0.0);
  const double Q = 1000.0 * 1.0 * 3.0;  // U x section of 3 m x 1 m
  SetLineGroup(g, 1, 1, true, Q);
  SetLineGroup(g, 2, 4, false, Q);
  ComputePressureCorrectionSource();
  for (int c = 1; c <= NoCells; ++c) ASSERT_NEAR(Csource[c], 0.0, 1e-9) << c;
  EXPECT_NEAR(NetGroupInflow, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(GroupDischarge[1], Q);

  // Half the discharge: each cell of the first column lacks half its 500 kg/s face flux, each
  // cell of the last column keeps half of it; the columns between stay balanced.
  SetLineGroup(g, 1, 1, true, Q / 2);
  SetLineGroup(g, 2, 4, false, Q / 2);
  ComputePressureCorrectionSource();
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(Csource[g.Cell(1, j, k)], -250.0, 1e-9);
      EXPECT_NEAR(Csource[g.Cell(2, j, k)], 0.0, 1e-9);
      EXPECT_NEAR(Csource[g.Cell(4, j, k)], 250.0, 1e-9);
    }
  double total = 0.0;
  for (int c = 1; c <= NoCells; ++c) total += Csource[c];
  EXPECT_NEAR(total, 0.0, 1e-9);
}

TEST_F(PressureSource, GroupDischargeSharedByArea) {
  DischargeGroup& r = DischargeGroups[3];
  const int a = g.Cell(1, 1, 1), b = g.Cell(1, 2, 1);
  r.inflow = 1;
  r.surfaces = 2;
  r.surf[0] = Csurfw[a];
  r.surf[1] = Csurfw[b];
  Fareas[Csurfw[a]] = 1.0;
  Fareas[Csurfw[b]] = 3.0;
  r.discharge = 400.0;
  ComputePressureCorrectionSource();
  EXPECT_NEAR(Csource[a], 100.0, 1e-9);
  EXPECT_NEAR(Csource[b], 300.0, 1e-9);
  EXPECT_DOUBLE_EQ(NetGroupInflow, 400.0);
  MPIBlocks = 2;
  ComputePressureCorrectionSource();
  EXPECT_DOUBLE_EQ(NetGroupInflow, 0.0);
}

TEST_F(PressureSource, ZeroGradientOutletWithInwardFlowChangesNothing) {
  SetLineGroup(g, 2, 4, false, 1000.0);
  DischargeGroups[2].zerograd = 1;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = -1.0;  // flowing in through the outlet
  ComputePressureCorrectionSource();
  for (int c = 1; c <= NoCells; ++c) ASSERT_NEAR(Csource[c], 0.0, 1e-9);
  // zerograd 2 with the default rule: nothing either.
  DischargeGroups[2].zerograd = 2;
  ComputePressureCorrectionSource();
  for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(Csource[c], 0.0);
}

TEST_F(PressureSource, CriticalFlowOutlet) {
  FreeSurfaceOption = 1;
  F180_1 = 1;
  // A = 3 m2, W = 2 m between the first and last cells + their half widths = 3 m:
  // r = 1000 sqrt(9.81) / Qrec.
  struct Case {
    double q, factor;
  };
  for (const Case& k : {Case{100.0, 1.316}, Case{1e5, 0.74}, Case{1000.0 * std::sqrt(9.81), 1.0}}) {
    SetLineGroup(g, 2, 4, false, k.q);
    ComputePressureCorrectionSource();
    for (int j = 1; j <= 3; ++j)
      for (int z = 1; z <= 2; ++z)
        EXPECT_NEAR(Csource[g.Cell(4, j, z)], -0.5 * k.q * k.factor / 3.0, 1e-9 * k.q) << k.q;
  }
}

TEST_F(PressureSource, FroudeSwitchedOutletInSubcriticalFlow) {
  F234_1 = 3;
  SetLineGroup(g, 2, 4, false, 3000.0);  // mean velocity 1 m/s over 1 m depth
  ComputePressureCorrectionSource();
  for (int j = 1; j <= 3; ++j)
    for (int z = 1; z <= 2; ++z) EXPECT_NEAR(Csource[g.Cell(4, j, z)], -500.0, 1e-9);
}

TEST_F(PressureSource, ColumnSumsGoIntoAppendedCells) {
  g = PressureChannel(2, 1, 2);
  BoxSpec extra;
  extra.nx = 2;
  extra.ny = 1;
  extra.nz = 1;
  extra.i0 = 3;
  const BoxGrid a = AddBoxBlock(extra);
  for (int c = a.firstcell; c <= a.lastcell; ++c) {
    Ccelltype[c] = 1;
    Csource[c] = 0.0;
    Cxvel[c] = Cyvel[c] = 0.0;
  }
  for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  FirstCell = a.firstcell;
  LastCell = a.lastcell;
  for (int c = 1; c <= g.lastcell; ++c) Csource[c] = 77.0;  // stale values of the fine cells
  SetLineGroup(g, 1, 1, true, 100.0);
  ComputePressureCorrectionSource();
  // Fine cells: cleared, then the group's inflow; appended cells: the sums of the columns.
  EXPECT_DOUBLE_EQ(Csource[g.Cell(1, 1, 1)], 50.0);
  EXPECT_DOUBLE_EQ(Csource[g.Cell(2, 1, 2)], 0.0);
  EXPECT_DOUBLE_EQ(Csource[a.firstcell], 100.0);
  EXPECT_DOUBLE_EQ(Csource[a.firstcell + 1], 0.0);
  for (int c = a.firstcell; c <= a.lastcell; ++c) Ccelltype[c] = 0;
}

TEST_F(PressureSource, TimeSeriesDischarges) {
  ASSERT_GE(TimeiCapacity, 2);
  TimeiSedimentInflow = 1;
  for (int g = 1; g <= 9; ++g) TimeiDischargeGiven[g] = true;  // as D records give them
  NoTimeiSteps = 2;
  TimeiTime[0] = 0.0;
  TimeiTime[1] = 100.0;
  TimeiQ[0][1] = 1.0;
  TimeiQ[1][1] = 3.0;
  TimeiH2[0] = 10.0;
  TimeiH2[1] = 20.0;
  struct Case {
    double t, q, h2;
  };
  for (const Case& k : {Case{25.0, 1500.0, 12.5}, Case{100.0, 3000.0, 20.0}, Case{500.0, 3000.0, 20.0}}) {
    stimet = k.t;
    UpdateGroupDischarges();
    EXPECT_NEAR(GroupDischarge[1], k.q, 1e-9) << k.t;
    EXPECT_NEAR(DownstreamLevel, k.h2, 1e-9) << k.t;
  }
  // Before the first time of the series its first discharge and level hold: a series from
  // 50 s gives at 10 s what it gives at 50 s (carried backwards from its first interval it gave
  // -600 l/s and 2 m).
  TimeiTime[0] = 50.0;
  stimet = 10.0;
  UpdateGroupDischarges();
  EXPECT_NEAR(GroupDischarge[1], 1000.0, 1e-9);
  EXPECT_NEAR(DownstreamLevel, 10.0, 1e-9);
  TimeiTime[0] = 0.0;
  // A series of a single step gives that step's discharge at every time.
  NoTimeiSteps = 1;
  for (double t : {0.0, 50.0, 1e6}) {
    stimet = t;
    UpdateGroupDischarges();
    EXPECT_DOUBLE_EQ(GroupDischarge[1], 1000.0);
    EXPECT_DOUBLE_EQ(DownstreamLevel, 10.0);
  }
  for (bool& given : TimeiDischargeGiven) given = false;
  stimet = 0.0;
}

TEST_F(PressureSource, ColumnStorageUsesTheTimeStepBeforeTheFirstUpdate) {
  ASSERT_NE(Bdzsurface, nullptr);
  F271Option = 1;
  TimeStep = 10.0;
  SurfaceUpdateTime = PrevSurfaceUpdateTime = 0.0;
  for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.0;
  const int c = g.Cell(2, 2, 1);
  Bdzsurface[Cbedcell[c]] = 0.01;  // 1 cm rise over a 2 m2 column of two cells
  ComputePressureCorrectionSource();
  EXPECT_NEAR(Csource[c], -1.0, 1e-12);
  EXPECT_NEAR(Csource[Ccellt[c]], -1.0, 1e-12);
  EXPECT_DOUBLE_EQ(Csource[g.Cell(1, 1, 1)], 0.0);
  Bdzsurface[Cbedcell[c]] = 0.0;
}

TEST_F(PressureSource, LimitAndOutletCells) {
  UniformInteriorFluxes(3.0, 0.0, 0.0);  // 1500 kg/s per side face
  F373Option = 100;
  ComputePressureCorrectionSource();
  EXPECT_DOUBLE_EQ(Csource[g.Cell(1, 1, 1)], -1.0);
  EXPECT_DOUBLE_EQ(Csource[g.Cell(4, 1, 1)], 1.0);
  F373Option = 1;
  ComputePressureCorrectionSource();
  EXPECT_DOUBLE_EQ(Csource[g.Cell(1, 1, 1)], -1500.0);

  SetLineGroup(g, 2, 4, false, 100.0);
  F181Option = 1;
  F234_1 = 1;
  ComputePressureCorrectionSource();
  const int lo = g.Cell(4, 1, 1), hi = g.Cell(4, 1, 2);
  EXPECT_DOUBLE_EQ(Csource[lo], 0.0);
  EXPECT_DOUBLE_EQ(Cpres[lo], 9810.0 * 0.75);  // 0.75 m below the surface
  EXPECT_DOUBLE_EQ(Cpres[hi], 9810.0 * 0.25);
}

TEST_F(PressureSource, LogarithmicInflowWeights) {
  SetLineGroup(g, 1, 1, true, 1000.0);
  F202Option = 1;
  InflowRoughness = 0.1;
  ComputePressureCorrectionSource();
  // Centres 0.25 and 0.75 m above the bed: weights ln(75) and ln(225).
  const double w1 = std::log(75.0), w2 = std::log(225.0);
  const double each = 1000.0 / (3 * (w1 + w2));
  EXPECT_NEAR(Csource[g.Cell(1, 2, 1)], each * w1, 1e-9);
  EXPECT_NEAR(Csource[g.Cell(1, 2, 2)], each * w2, 1e-9);
  // Within 1/30 of the roughness above the bed: the floor weight.
  InflowRoughness = 100.0;
  ComputePressureCorrectionSource();
  EXPECT_NEAR(Csource[g.Cell(1, 2, 1)], 1000.0 / 6, 1e-6);
}

TEST_F(PressureSource, LogarithmicInflowRefusesZeroRoughness) {
  SetLineGroup(g, 1, 1, true, 1000.0);
  F202Option = 1;
  InflowRoughness = 0.0;
  EXPECT_EXIT(ComputePressureCorrectionSource(), ::testing::ExitedWithCode(ExitStatus(1)), "");
  EXPECT_NE(TestLog().find("F 202 needs a roughness above 0"), std::string::npos) << TestLog();
}

}  // namespace
