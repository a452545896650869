// Discharge-group surfaces, flow initialisation and the relaxation factors.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/discharge_surfaces.h"
#include "flow/init_flow.h"
#include "flow_fixture.h"
#include "grid/discharge_groups.h"
#include "model/log.h"

using namespace flow_test;

namespace {

// 10 x 4 columns of 5 cells, 2 m by 1.5 m columns, 1 m deep: a cross-section B h = 6 m2.
BoxGrid Channel() {
  BoxSpec spec;
  spec.nx = 10;
  spec.ny = 4;
  spec.nz = 5;
  spec.dx = 2.0;
  spec.dy = 1.5;
  spec.depth = 1.0;
  BoxGrid g = MakeGrid(spec);
  // The options and discharges are globals, put in place before the two calls below read the
  // groups. No side points are set here: SetDefaultDischargeGroups supplies them, and
  // SetAllDischargeSurfaces then turns them into face lists, group 1 on the west end and group 2
  // on the east.
  DischargeGroupOption = 1;
  F314Option2 = 1;
  DischargeGroups[1].discharge = 200.0;  // 0.2 m3/s held in l/s
  DischargeGroups[2].discharge = 200.0;
  SetDefaultDischargeGroups();
  SetAllDischargeSurfaces();
  return g;
}

TEST(DischargeSurfaces, DefaultGroupsListTheirSideFaces) {
  const BoxGrid g = Channel();
  const DischargeGroup& in = DischargeGroups[1];
  const DischargeGroup& out = DischargeGroups[2];
  // 4 columns of 5 cells give 20 faces, each 1.5 m wide and 0.2 m high, so 20 x 0.3 = 6 m2.
  ASSERT_EQ(in.surfaces, 20);
  ASSERT_EQ(out.surfaces, 20);
  EXPECT_NEAR(in.area, 4 * 1.5 * 1.0, 1e-12);
  EXPECT_NEAR(out.area, 4 * 1.5 * 1.0, 1e-12);
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 5; ++k) {
      const int w = g.Cell(1, j, k), e = g.Cell(10, j, k);
      // The mark is the group number with a sign: positive for inflow, negative for outflow, and 0
      // for a cell that borders no group.
      EXPECT_EQ(CgroupMark[w], 1);
      EXPECT_EQ(CgroupMark[e], -2);
      EXPECT_EQ(Fflagflow[Csurfw[w]], 1);
      EXPECT_EQ(Fflagflow[Csurfe[e]], 1);
      EXPECT_EQ(Fflagflow[Csurfs[g.Cell(1, 1, k)]], -1);  // the side walls stay walls
    }
  // Every listed surface once per column point, each from the top of its column down.
  EXPECT_EQ(in.surf[0], Csurfw[g.Cell(1, 1, 5)]);
  // Index 4 is the bed cell of the same column, so a list runs through one whole column of 5
  // before the next.
  EXPECT_EQ(in.surf[4], Csurfw[g.Cell(1, 1, 1)]);
  EXPECT_EQ(CgroupMark[g.Cell(5, 2, 3)], 0);
}

TEST(DischargeSurfaces, GroupsDealtToThreadsGiveTheSameLists) {
  // The returned grid is dropped because the case itself lives in the global arrays.
  Channel();
  // The serial results are copied first, since the second call rebuilds the same lists in place.
  // If it appended to them instead, the count would be 40 and the area 12.
  const int serial1 = DischargeGroups[1].surfaces, serial2 = DischargeGroups[2].surfaces;
  const int first1 = DischargeGroups[1].surf[0], first2 = DischargeGroups[2].surf[0];
  NoThreads = 3;
  F269_1 = 0;
  SetAllDischargeSurfaces();
  EXPECT_EQ(DischargeGroups[1].surfaces, serial1);
  EXPECT_EQ(DischargeGroups[2].surfaces, serial2);
  EXPECT_EQ(DischargeGroups[1].surf[0], first1);
  EXPECT_EQ(DischargeGroups[2].surf[0], first2);
  EXPECT_DOUBLE_EQ(DischargeGroups[2].area, 6.0);
  // These globals outlive the test. EXPECT does not leave the function, so they are put back even
  // after a mismatch.
  NoThreads = 0;
  F269_1 = 1;
}

TEST(DischargeSurfaces, LevelRangesAndRepeatedPoints) {
  Channel();
  DischargeGroup& grp = DischargeGroups[3];
  grp.inflow = 1;
  grp.discharge = 10.0;
  grp.xyno = 2;
  grp.x[0] = grp.x[1] = 0.0;  // twice the same west face midpoint
  grp.y[0] = grp.y[1] = 0.75;
  // Levels are counted so that level 2 is the bed cell. The range 2 to 3 therefore takes the
  // lowest two cells, 0.2 m each.
  grp.lowlevel = 2;
  grp.levels = 3;
  SetDischargeSurfaces(3);
  EXPECT_EQ(grp.surfaces, 4);  // levels 2 and 3, twice
  // A repeated point is not merged: its faces enter both the list and the area again, here 2 x 2 x
  // 0.3 = 1.2 m2.
  EXPECT_NEAR(grp.area, 4 * 1.5 * 0.2, 1e-12);
  grp.levels = 2;  // the bed cell only
  SetDischargeSurfaces(3);
  EXPECT_EQ(grp.surfaces, 2);
  EXPECT_NEAR(grp.area, 2 * 1.5 * 0.2, 1e-12);
}

TEST(DischargeSurfaces, ZeroAreaIsWarnedAndTheRunGoesOn) {
  Channel();
  DischargeGroup& grp = DischargeGroups[4];
  grp.inflow = 1;
  grp.discharge = 10.0;
  grp.xyno = 1;
  grp.x[0] = 500.0;  // far from every block side
  grp.y[0] = 500.0;
  grp.lowlevel = 1;
  grp.levels = 999;
  SetDischargeSurfaces(4);
  EXPECT_EQ(grp.surfaces, 0);
  EXPECT_EQ(grp.area, 0.0);
  const std::string log = TestLog();
  // The text is matched only up to the top node, whose value is left open.
  EXPECT_TRUE(Contains(log, "\nWarning: Zero inflow/outflow area for discharge group no. 4\n"
                            "Possible problem: levels in discharge struct below bed\n"
                            "Top level group 4: 999, top node: "));
  EXPECT_TRUE(Contains(log, "Low level group 4: 1\n"));
}

TEST(DischargeSurfaces, ExactEdgeMatcher) {
  const BoxGrid g = Channel();
  DischargeGroup& grp = DischargeGroups[5];
  grp.inflow = 0;
  grp.discharge = 10.0;
  grp.xyno = 1;
  grp.x[0] = 0.0;  // the west side of column (1, 3)
  grp.y[0] = 3.75;
  grp.lowlevel = 1;
  grp.levels = 999;
  SetDischargeSurfacesByEdge(5);
  ASSERT_EQ(grp.surfaces, 5);
  EXPECT_NEAR(grp.area, 1.5, 1e-12);
  EXPECT_EQ(grp.surf[0], Csurfw[g.Cell(1, 3, 5)]);
  // Channel() had marked this cell 1 for the default inflow; the later call overwrites it with its
  // own group, negative because inflow is 0.
  EXPECT_EQ(CgroupMark[g.Cell(1, 3, 1)], -5);
  grp.x[0] = 0.01;  // a squared distance of 1e-4 is no hit
  // Emptied so that the warning found below can only come from the second call.
  LogTruncate();
  SetDischargeSurfacesByEdge(5);
  EXPECT_EQ(grp.surfaces, 0);
  EXPECT_TRUE(Contains(TestLog(), "Warning: Zero inflow/outflow area for discharge group no. 5\n"));
  EXPECT_TRUE(Contains(TestLog(), "zval[1][3][1,"));
}

TEST(InitFlow, ReferencesRelaxationAndRoughness) {
  Channel();
  InitFlowComputation();
  const double area = 6.0;
  // l/s become m3/s: 0.2 / 6.00001 is about 0.0333 m/s. That gives k0 of about 2.8e-6, just above
  // its floor of 1e-6. The small terms added to the area must match the code, as the comparisons
  // are near exact.
  const double w = 200.0 * 0.001 / (area + 1e-5);
  const double k0 = std::max(1e-6, 0.0025 * w * w);
  const double e0 = 0.8 * k0 * std::sqrt(k0 / (area + 1e-10));
  // The sums start from 10 and 0.1 and take the inflow group only; counting the outflow too would
  // give 410.
  const double Sq = 10.0 + 200.0, Sm = 0.1 + 200.0 * w;
  EXPECT_DOUBLE_EQ(ReferenceFlux[1], Sm);
  EXPECT_DOUBLE_EQ(ReferenceFlux[2], Sm);
  EXPECT_DOUBLE_EQ(ReferenceFlux[3], Sm);
  EXPECT_DOUBLE_EQ(ReferenceFlux[4], Sq);
  EXPECT_DOUBLE_EQ(ReferenceFlux[5], Sq * k0);
  EXPECT_DOUBLE_EQ(ReferenceFlux[6], Sq * e0);
  EXPECT_DOUBLE_EQ(DischargeGroups[1].kinen, k0);
  EXPECT_DOUBLE_EQ(DischargeGroups[1].epsilon, e0);
  EXPECT_TRUE(Contains(TestLog(), "Relaxation: 0.800000 0.200000 0.500000 0.500000\n"));
  for (int c = 1; c <= NoCells; ++c) {
    ASSERT_NEAR(Croughness[c], 0.019770609664, 1e-12);
    ASSERT_DOUBLE_EQ(Ckinen[c], k0);
    ASSERT_DOUBLE_EQ(Cepsilon[c], e0);
  }
  EXPECT_EQ(BlockTable[0].firstcell, 1);
  EXPECT_EQ(BlockTable[0].lastcell, NoCells);

  // A second call with fluxes in place keeps the fields and does not log the factors again.
  FluxesInitialised = 1;
  // Values the initialisation would not produce, so a reset of cell 7 would show.
  Cxvel[7] = 1.25;
  Ckinen[7] = 3.0;
  LogTruncate();
  InitFlowComputation();
  EXPECT_EQ(Cxvel[7], 1.25);
  EXPECT_EQ(Ckinen[7], 3.0);
  EXPECT_FALSE(Contains(TestLog(), "Relaxation"));
  // The references are summed afresh on each call, not added to the previous ones.
  EXPECT_DOUBLE_EQ(ReferenceFlux[4], Sq);
}

TEST(InitFlow, StartValuesWithoutInflowHydrostaticAndG18) {
  BoxSpec spec;
  spec.nx = 2;
  spec.ny = 1;
  spec.nz = 4;
  spec.depth = 2.0;
  const BoxGrid g = MakeGrid(spec);
  // Zeroed beforehand so that the check below can tell an untouched value from a computed one.
  ReferenceFlux[5] = ReferenceFlux[6] = 0.0;
  F181Option = 1;
  Roughness = 0.05;
  InitFlowComputation();
  EXPECT_DOUBLE_EQ(ReferenceFlux[1], 0.1);
  EXPECT_DOUBLE_EQ(ReferenceFlux[4], 10.0);
  EXPECT_EQ(ReferenceFlux[5], 0.0);  // no inflow group: left as it was
  EXPECT_DOUBLE_EQ(Ckinen[g.Cell(1, 1, 2)], 0.0001);
  EXPECT_DOUBLE_EQ(Croughness[1], 0.05);
  // Hydrostatic start: 9810 x depth of each centre below the surface (0.25, 0.75, ...).
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(Cpres[g.Cell(2, 1, k)], 9810.0 * (2.0 - (k - 0.5) * 0.5), 1e-9);

  ResetTestControls();
  F181Option = 0;
  // With this at 1 a call keeps the fields in place, so it is cleared to have them started again.
  FluxesInitialised = 0;
  G18Count = 2;
  // The record at index 2 is read back from cell 3. Its first two values become u and v, its last
  // two k and epsilon.
  G18Records[2] = {0.5, -0.25, 0.0, 0.0, 0.02, 0.003};
  InitFlowComputation();
  EXPECT_EQ(Cxvel[3], 0.5);
  EXPECT_EQ(Cyvel[3], -0.25);
  EXPECT_EQ(Ckinen[3], 0.02);
  EXPECT_EQ(Cepsilon[3], 0.003);
  G18Count = 0;
}

struct RelaxCase {
  // Copied to Relaxation[1] to [6]. Entries 1, 4, 5 and 6 give velocity, pressure, k and epsilon;
  // 2 and 3 stay at 0.8 throughout.
  double k3[6];
  double velocity, pressure, kinen, eps;
};

TEST(Relaxation, FactorsOutsideTheirRangeNeverReachZero) {
  // A factor of 2 or more is not capped at 2 but drops to the floor, like one that is too small:
  // 0.001 for velocity and pressure, 0.01 for k and epsilon. So a pressure factor of 2.5 becomes
  // 0.001, while 1.999 is kept.
  const RelaxCase cases[] = {
      {{0.8, 0.8, 0.8, 0.2, 0.5, 0.5}, 0.8, 0.2, 0.5, 0.5},
      {{0.0, 0.8, 0.8, 0.0, 0.0, 0.0}, 0.001, 0.001, 0.01, 0.01},
      {{2.0, 0.8, 0.8, 2.5, 2.0, 3.0}, 0.001, 0.001, 0.01, 0.01},
      {{0.001, 0.8, 0.8, 1.999, 0.01, 1.5}, 0.001, 1.999, 0.01, 1.5},
      {{-1.0, 0.8, 0.8, 0.0011, 0.005, 0.011}, 0.001, 0.0011, 0.01, 0.011},
  };
  for (const RelaxCase& rc : cases) {
    for (int e = 0; e < 6; ++e) Relaxation[e + 1] = rc.k3[e];
    SetRelaxationFactors();
    EXPECT_DOUBLE_EQ(VelocityRelaxation, rc.velocity);
    // The floor also keeps this reciprocal finite, at most 1000.
    EXPECT_DOUBLE_EQ(InvVelocityRelaxation, 1.0 / rc.velocity);
    EXPECT_DOUBLE_EQ(PressureRelaxation, rc.pressure);
    EXPECT_DOUBLE_EQ(KinenRelaxation, rc.kinen);
    EXPECT_DOUBLE_EQ(EpsilonRelaxation, rc.eps);
  }
}

}  // namespace
