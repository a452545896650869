// Default discharge groups on the upstream and downstream grid lines of block 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/discharge_groups.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"

namespace {

class DischargeGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    DischargeGroupOption = 0;
    F314Option2 = 0;
    F94Value1 = 0.1;
    for (int g = 1; g <= 9; ++g) {
      DischargeGroup& d = DischargeGroups[g];
      d.inflow = d.zerograd = d.lowlevel = d.levels = d.surfaces = d.xyno = 0;
      d.discharge = d.wqconc = 0.0;
    }
    // 3 x 2 columns, dx 1.5, dy 0.8, depth 1: upstream line x = 0, downstream line x = 4.5.
    BoxSpec s;
    s.nx = 3, s.ny = 2, s.nz = 2, s.dx = 1.5, s.dy = 0.8;
    BuildBoxGrid(s);
    metric();
    BedMake();
  }
};

TEST_F(DischargeGroupsTest, EverySegmentOfBothLines) {
  DischargeGroupOption = 1;
  F314Option2 = 1;
  F237Discharge[1] = 2.5;
  F263Value[2] = 1;
  SetDefaultDischargeGroups();
  const DischargeGroup& g1 = DischargeGroups[1];
  EXPECT_EQ(g1.inflow, 1);
  EXPECT_EQ(g1.zerograd, 0);
  EXPECT_EQ(g1.lowlevel, 1);
  EXPECT_EQ(g1.levels, 999);
  EXPECT_DOUBLE_EQ(g1.discharge, 2500.0);
  ASSERT_EQ(g1.xyno, 2);
  EXPECT_DOUBLE_EQ(g1.x[0], 0.0);
  EXPECT_DOUBLE_EQ(g1.y[0], 0.4);
  EXPECT_DOUBLE_EQ(g1.x[1], 0.0);
  EXPECT_DOUBLE_EQ(g1.y[1], 1.2);
  const DischargeGroup& g2 = DischargeGroups[2];
  EXPECT_EQ(g2.inflow, 0);
  EXPECT_EQ(g2.zerograd, 1);
  EXPECT_EQ(g2.lowlevel, 1);
  EXPECT_EQ(g2.levels, 999);
  EXPECT_DOUBLE_EQ(g2.discharge, 0.0);  // F 237 names no group 2
  ASSERT_EQ(g2.xyno, 2);
  EXPECT_DOUBLE_EQ(g2.x[0], 4.5);
  EXPECT_DOUBLE_EQ(g2.y[1], 1.2);
  // The surfaces found for the points: the W faces of the first i line's cells (4 of
  // 0.8 x 0.5 m2), the E faces of the last one.
  ASSERT_EQ(g1.surfaces, 4);
  ASSERT_EQ(g2.surfaces, 4);
  EXPECT_NEAR(g1.area, 1.6, 1e-12);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Fflagflow[g1.surf[k]], 1);
    EXPECT_EQ(Ftype2[g1.surf[k]], 4);
    EXPECT_EQ(Ftype1[g2.surf[k]], 2);
  }
}

TEST_F(DischargeGroupsTest, BottomCellsOnlyOnTheDownstreamLine) {
  F314Option2 = 3;
  SetDefaultDischargeGroups();
  const DischargeGroup& g2 = DischargeGroups[2];
  EXPECT_EQ(g2.lowlevel, 2);
  EXPECT_EQ(g2.levels, 2);
  ASSERT_EQ(g2.surfaces, 2);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(Ccellb[Fcell1[g2.surf[k]]], 0);
}

TEST_F(DischargeGroupsTest, WetSegmentsOnly) {
  DischargeGroupOption = 2;
  // Grid points (0, 1) and (0, 2) dry: segment 2 joins them, segment 1 has one wet end.
  zval[0][1][znumber] = zval[0][1][1];
  zval[0][2][znumber] = zval[0][2][1];
  SetDefaultDischargeGroups();
  ASSERT_EQ(DischargeGroups[1].xyno, 1);
  EXPECT_DOUBLE_EQ(DischargeGroups[1].y[0], 0.4);
  EXPECT_EQ(DischargeGroups[2].xyno, 0);  // group 2 is not rebuilt
}

TEST_F(DischargeGroupsTest, LayersByMode) {
  struct Case {
    int mode1, mode2;
    int low1, high1, low2, high2;
  } cases[] = {{3, 3, 19, 20, 2, 2}, {5, 2, 17, 19, 1, 999}, {6, 0, 1, 36, 0, 0},
               {7, 0, 1, 70, 0, 0},  {12, 0, 12, 12, 0, 0},  {1000, 0, 1000, 1000, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode1);
    DischargeGroups[2].lowlevel = DischargeGroups[2].levels = 0;
    DischargeGroupOption = k.mode1;
    F314Option2 = k.mode2;
    SetDefaultDischargeGroups();
    EXPECT_EQ(DischargeGroups[1].lowlevel, k.low1);
    EXPECT_EQ(DischargeGroups[1].levels, k.high1);
    EXPECT_EQ(DischargeGroups[1].xyno, 2);
    EXPECT_EQ(DischargeGroups[2].lowlevel, k.low2);
    EXPECT_EQ(DischargeGroups[2].levels, k.high2);
  }
}

TEST_F(DischargeGroupsTest, ModesEightToTenLeaveGroupOne) {
  DischargeGroups[1].lowlevel = 4;
  DischargeGroups[1].xyno = 3;
  for (int mode : {8, 9, 10}) {
    DischargeGroupOption = mode;
    SetDefaultDischargeGroups();
    EXPECT_EQ(DischargeGroups[1].lowlevel, 4);
    EXPECT_EQ(DischargeGroups[1].xyno, 3);
  }
}

TEST_F(DischargeGroupsTest, ModeFourKeepsItsPointsAfterTheFirstIteration) {
  DischargeGroupOption = 4;
  Iter = 0;
  SetDefaultDischargeGroups();
  ASSERT_EQ(DischargeGroups[1].xyno, 2);
  DischargeGroups[1].x[0] = 99.0;
  DischargeGroups[1].surfaces = 5;
  Iter = 3;
  SetDefaultDischargeGroups();
  EXPECT_DOUBLE_EQ(DischargeGroups[1].x[0], 99.0);
  EXPECT_EQ(DischargeGroups[1].xyno, 2);
  EXPECT_EQ(DischargeGroups[1].surfaces, 2);  // searched again: the far point finds nothing
  Iter = 0;
}

TEST_F(DischargeGroupsTest, DischargeFromTheEditorIsKept) {
  DischargeGroupOption = 1;
  F237Discharge[1] = 2.5;
  DischargeGroups[1].discharge = 800.0;
  SetDefaultDischargeGroups();
  EXPECT_DOUBLE_EQ(DischargeGroups[1].discharge, 800.0);
}

// The start check of the flow drivers: a group whose faces on one grid line have no wetted
// area (the bed at or above the water there) but which is wet on another line gets a warning
// naming that line; a group with no wetted area at all ends the run with 1, naming its lines.
TEST_F(DischargeGroupsTest, DryLineOfAGroupIsAWarningAndADryGroupEndsTheRun) {
  // The log of this test alone, in the directory the test runs in (a directory of its own,
  // entered and never left, sent the logs of the tests after it there).
  LogTruncate();
  DischargeGroupOption = 1;
  F237Discharge[1] = 2.5;
  SetDefaultDischargeGroups();
  DischargeGroup& g = DischargeGroups[1];
  ASSERT_EQ(g.surfaces, 4);  // the W faces on the upstream grid line
  const BlockRecord& b = BlockTable[1];
  const std::string west = "i = " + std::to_string(b.istart - 1), south = "j = " + std::to_string(b.jstart - 1);
  // The south faces of the second column of the first j line, on the south grid line, join
  // the group.
  for (int c = static_cast<int>(zval[b.istart + 1][b.jstart][0]); c > 0; c = Ccellt[c]) {
    ASSERT_EQ(Fcell1[Csurfs[c]], 0);
    g.surf[g.surfaces++] = Csurfs[c];
  }
  ASSERT_EQ(g.surfaces, 6);
  for (int k = 0; k < 4; ++k) Fareas[g.surf[k]] = 0.0;
  RefuseGroupsWithoutWettedArea();
  const std::string log = ReadFile("boogie");
  EXPECT_NE(log.find("Warning: the inflow faces of discharge group 1 on grid line " + west + " have no wetted area"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("grid line " + south), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  for (int k = 4; k < 6; ++k) Fareas[g.surf[k]] = 0.0;
  EXPECT_EXIT(RefuseGroupsWithoutWettedArea(), ::testing::ExitedWithCode(1), "");
  const std::string end = ReadFile("boogie");
  for (const std::string& line : {west, south})
    EXPECT_NE(end.find("Error: discharge group 1 carries 2500.000000 l/s, but its inflow faces on grid line " + line +
                       " have no wetted area"),
              std::string::npos)
        << end;
}

}  // namespace
