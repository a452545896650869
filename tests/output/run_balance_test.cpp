// The end-of-run balance on states made right and wrong by hand: a box channel whose faces carry
// the inflow exactly holds, and each wrong state (a face flux scaled by 0.999, a level raised by
// 2 cm with no inflow, a bed point raised with nothing booked, a size's suspension short by
// 0.5 %, a bed an outflow edge rule moved) fails its row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/boxgrid.h"
#include "control/params.h"
#include "flow/driver_state.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "output/run_balance.h"
#include "sediment/sediment_state.h"

namespace {

constexpr double kInflow = 250.0;  // l/s, i.e. kg/s of water

// A channel of nx x ny columns (nz layers) carrying kInflow along i: group 1 lets it in through
// the west faces of the first line, group 2 takes it out through the east faces of the last;
// every east face carries its column share, every other face nothing.
BoxGrid Channel(int nx, int ny, int nz, double depth = 1.0) {
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  spec.depth = depth;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  for (int g2 = 1; g2 <= 9; ++g2) {
    DischargeGroups[g2].surfaces = 0;
    GroupDischarge[g2] = 0.0;
  }
  DischargeGroup& in = DischargeGroups[1];
  DischargeGroup& out = DischargeGroups[2];
  in.inflow = 1;
  out.inflow = 0;
  in.discharge = out.discharge = kInflow;
  in.area = out.area = 0.0;
  const double share = kInflow / (ny * nz);
  for (int j = 1; j <= ny; ++j)
    for (int k = 1; k <= nz; ++k) {
      const int w = Csurfw[g.Cell(1, j, k)], e = Csurfe[g.Cell(nx, j, k)];
      in.surf[in.surfaces++] = w;
      out.surf[out.surfaces++] = e;
      in.area += Fareas[w];
      out.area += Fareas[e];
      for (int i = 1; i < nx; ++i) Fflux[Csurfe[g.Cell(i, j, k)]] = share;
    }
  return g;
}

const BalanceRow* Row(const std::vector<BalanceRow>& rows, const std::string& name) {
  for (const BalanceRow& r : rows)
    if (r.name == name) return &r;
  return nullptr;
}

class RunBalance : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    TimeStep = 0.0;
    FlowStopReason = kFlowStopConverged;
  }
};

TEST_F(RunBalance, SteadyChannelHoldsAndAScaledFaceFails) {
  // One column across, one layer: the section through i = 2 is one face.
  BoxGrid g = Channel(4, 1, 1);
  BalanceRunStarts(kBalanceWaterRun);
  std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water sections");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->computed);
  EXPECT_FALSE(r->failed) << r->figure;
  EXPECT_LT(std::fabs(r->figure), 1e-9);

  Fflux[Csurfe[g.Cell(2, 1, 1)]] *= 0.999;
  rows = ComputeBalanceRows();
  r = Row(rows, "water sections");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->failed);
  EXPECT_NEAR(r->figure, -0.1, 1e-9);
  EXPECT_EQ(r->where, "block 1, section i = 2");
}

TEST_F(RunBalance, SteadySectionsCountEachFaceOnceOnAWiderChannel) {
  BoxGrid g = Channel(4, 3, 2);
  BalanceRunStarts(kBalanceWaterRun);
  EXPECT_FALSE(Row(ComputeBalanceRows(), "water sections")->failed);
  // Half a per cent off one section of six faces: 0.5 % / 6 of the inflow, within the limit;
  // the same on every face of the section fails.
  Fflux[Csurfe[g.Cell(3, 2, 1)]] *= 0.995;
  EXPECT_FALSE(Row(ComputeBalanceRows(), "water sections")->failed);
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 2; ++k)
      if (!(j == 2 && k == 1)) Fflux[Csurfe[g.Cell(3, j, k)]] *= 0.995;
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water sections");
  EXPECT_TRUE(r->failed);
  EXPECT_EQ(r->where, "block 1, section i = 3");
}

TEST_F(RunBalance, SteadyRunThatDidNotConvergeIsPrintedNotJudged) {
  BoxGrid g = Channel(4, 1, 1);
  FlowStopReason = kFlowStopNone;
  BalanceRunStarts(kBalanceWaterRun);
  Fflux[Csurfe[g.Cell(2, 1, 1)]] *= 0.5;
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water sections");
  EXPECT_FALSE(r->judged);
  EXPECT_FALSE(r->failed);
}

TEST_F(RunBalance, NoInflowGroupSaysSoAndDoesNotJudge) {
  Channel(4, 1, 1);
  DischargeGroups[1].surfaces = 0;
  DischargeGroups[2].surfaces = 0;
  BalanceRunStarts(kBalanceWaterRun);
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water sections");
  EXPECT_FALSE(r->computed);
  EXPECT_FALSE(r->failed);
  EXPECT_EQ(BalanceRunEnds(), 0);
}

TEST_F(RunBalance, TransientLevelRaisedWithoutInflowFails) {
  TimeStep = 1.0;
  Channel(4, 3, 2);
  DischargeGroups[1].surfaces = DischargeGroups[2].surfaces = 0;
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  BalanceRunStarts(kBalanceWaterRun);
  BalanceTimeStepBegins();
  BalanceTimeStepBegins();
  std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water volume");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->computed);
  EXPECT_FALSE(r->failed) << r->figure;
  // The same grid 2 cm deeper, no water let in: 0.02 m x 24 m2 more than came in.
  Channel(4, 3, 2, 1.02);
  DischargeGroups[1].surfaces = DischargeGroups[2].surfaces = 0;
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  rows = ComputeBalanceRows();
  const BalanceRow* r2 = Row(rows, "water volume");
  EXPECT_TRUE(r2->failed);
  EXPECT_NEAR(r2->figure, 0.02 * 4 * 3 * 2.0, 1e-9);
}

TEST_F(RunBalance, TransientInflowBookedStepByStepHolds) {
  // 250 l/s in, nothing out, for two steps of 2 s: 1 m3 more water, which the grid of 24 m2
  // made 1/24 m deeper holds.
  TimeStep = 2.0;
  Channel(4, 3, 2);
  DischargeGroups[2].surfaces = 0;
  BalanceRunStarts(kBalanceWaterRun);
  BalanceTimeStepBegins();
  BalanceTimeStepBegins();
  Channel(4, 3, 2, 1.0 + 1.0 / 24.0);
  DischargeGroups[2].surfaces = 0;
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water volume");
  EXPECT_FALSE(r->failed) << r->figure << " " << r->detail;
  EXPECT_NEAR(r->figure, 0.0, 1e-9);
}

// The water of a transient run is judged at its end whatever state its levels end in. A grid
// left empty, or with a level that is no finite number, has no water to measure: its row said
// "cannot be computed: the grid holds no water" and the run ended 0, though the 24 m3 it started
// with had gone with nothing let out (or the levels belonged to no flow). The emptied grid holds
// where the outflow group let the 24 m3 out over two steps of 48 s (250 l/s).
struct EndStateRow {
  const char* name;
  double out;       // l/s the outflow group lets out (0: it takes nothing)
  bool not_finite;  // one level ends as no number; otherwise every level ends on its bed
  bool fails;
  double figure;    // m3 (not compared where the level is no number)
};

class RunBalanceEndState : public RunBalance, public ::testing::WithParamInterface<EndStateRow> {};

TEST_P(RunBalanceEndState, WaterIsJudgedWhateverTheLevelsEndIn) {
  const EndStateRow& row = GetParam();
  TimeStep = 48.0;
  Channel(4, 3, 2);
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  DischargeGroups[1].surfaces = 0;
  if (row.out > 0.0) DischargeGroups[2].discharge = row.out;
  else DischargeGroups[2].surfaces = 0;
  BalanceRunStarts(kBalanceWaterRun);
  BalanceTimeStepBegins();
  BalanceTimeStepBegins();
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = zval[i][j][1];
  if (row.not_finite) {
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = zval[i][j][1] + 1.0;
    zval[2][1][znumber] = zval[2][1][znumber + 1] = std::nan("");
  }
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "water volume");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->computed) << r->detail;
  EXPECT_EQ(r->failed, row.fails) << r->figure << " " << r->detail;
  if (row.not_finite)
    EXPECT_NE(r->detail.find("the level or bed of 1 grid points is no finite number (the first at grid point 2 1)"),
              std::string::npos)
        << r->detail;
  else
    EXPECT_NEAR(r->figure, row.figure, 1e-9) << r->detail;
}

const EndStateRow kEndStates[] = {
    {"EmptiedWithNothingLetOut", 0.0, false, true, -24.0},
    {"EmptiedThroughItsOutflowGroup", 250.0, false, false, 0.0},
    {"LevelThatIsNoNumber", 0.0, true, true, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Transient, RunBalanceEndState, ::testing::ValuesIn(kEndStates),
                         [](const auto& info) { return std::string(info.param.name); });

class RunBalanceSediment : public RunBalance {
 protected:
  void SetUp() override {
    RunBalance::SetUp();
    TimeStep = 10.0;
    grid_ = Channel(4, 3, 2);
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
    DischargeGroups[1].surfaces = DischargeGroups[2].surfaces = 0;
    for (int c = 1; c <= NoCells; ++c) Cconc[1][c] = 0.0;
    SizeInflowMass[1] = 0.0;
  }
  BoxGrid grid_;
};

TEST_F(RunBalanceSediment, SuspensionThatHoldsWhatCameInHolds) {
  BalanceRunStarts(kBalanceSedimentRun);
  // 53 kg came in and stays in suspension, spread over the 24 m3.
  SizeInflowMass[1] += 53.0;
  for (int c = 1; c <= NoCells; ++c) Cconc[1][c] = 53.0 / (24.0 * 1000.0 * SedimentDensity);
  std::vector<BalanceRow> rows = ComputeBalanceRows();
  EXPECT_FALSE(Row(rows, "sediment size 1")->failed) << Row(rows, "sediment size 1")->figure;
  EXPECT_FALSE(Row(rows, "bed volume")->failed);
  // Half a per cent short in suspension.
  for (int c = 1; c <= NoCells; ++c) Cconc[1][c] *= 0.995;
  rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "sediment size 1");
  EXPECT_TRUE(r->failed);
  EXPECT_NEAR(r->figure, 0.005 * 53.0, 1e-9);
}

TEST_F(RunBalanceSediment, BedPointRaisedWithNothingBookedFails) {
  zval[2][1][1] += 0.001;  // the grid's bed has moved before: it is not held
  BalanceRunStarts(kBalanceSedimentRun);
  EXPECT_FALSE(Row(ComputeBalanceRows(), "bed volume")->failed);
  zval[2][1][1] += 0.01;
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* r = Row(rows, "bed volume");
  EXPECT_TRUE(r->failed);
  // The point is a corner of four columns of 2 m2: a quarter of 0.01 m on each.
  EXPECT_NEAR(r->figure, 4 * 2.0 * 0.25 * 0.01, 1e-12);
  // With the sediment it took brought in, it holds.
  SizeInflowMass[1] += 0.02 * SedimentDensity * 1000.0 * SolidFraction;
  const std::vector<BalanceRow> booked = ComputeBalanceRows();
  EXPECT_FALSE(Row(booked, "bed volume")->failed) << Row(booked, "bed volume")->detail;
  EXPECT_FALSE(Row(booked, "sediment size 1")->failed) << Row(booked, "sediment size 1")->detail;
}

// The outflow edge rules (F 222) move grid points where no sediment moved them, and no sediment
// comes in or goes out for it. The grid's bed here holds 0.001 m3 of sediment brought in, less
// what an edge rule took out of it or put into it at point (2, 1), a corner of four columns of
// 2 m2 (a level change there moves twice its volume). The books are the sediment's: the rule's
// volume fails the bed volume row where it is beyond that row's 0.5 % plus 1e-5 m3, and the
// outflow edge row where it is beyond 0.5 % by itself, each point's move counted whatever its
// sign. Before, F 222 2 and 3 were booked as sediment gone out or come in and held whatever they
// moved; a lowering of 0.52 % held by the 1e-5 m3 room of the bed volume row, and a rise and a
// lowering of the same volume cancelled.
struct EdgeRuleCase {
  const char* name;
  int rule;          // F 222
  double out, in;    // m3 the rule took out of the grid's bed and put into it
  const char* fails; // the first row that fails, or "" where the run holds
};

class RunBalanceEdgeRule : public RunBalanceSediment, public ::testing::WithParamInterface<EdgeRuleCase> {};

TEST_P(RunBalanceEdgeRule, RuleVolumeIsJudgedAgainstTheSediment) {
  const EdgeRuleCase& c = GetParam();
  const double per_m3 = SedimentDensity * 1000.0 * SolidFraction;
  F222_1 = c.rule;
  BedOutflowMoveDefect = BedOutflowMoveGross = 0.0;
  zval[2][1][1] += 0.001;  // the grid's bed has moved before: it is not held
  BalanceRunStarts(kBalanceSedimentRun);
  const double booked = 0.001;
  SizeInflowMass[1] += booked * per_m3;
  zval[2][1][1] += 0.5 * (booked - c.out + c.in);
  // The bed-movement plane holds the grid's moves, but for what F 222 1 lowers.
  Surfaces[1][2][1] += 0.5 * (c.rule == 1 ? booked : booked - c.out + c.in);
  BedOutflowMoveDefect += (c.out - c.in) * per_m3;
  BedOutflowMoveGross += (c.out + c.in) * per_m3;
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  const BalanceRow* failed = nullptr;
  for (const BalanceRow& r : rows)
    if (r.failed && !failed) failed = &r;
  EXPECT_EQ(failed ? failed->name : std::string(), c.fails) << (failed ? failed->detail : std::string());
  if (failed) {
    EXPECT_NE(failed->detail.find("the outflow edge rule F 222 " + std::to_string(c.rule)), std::string::npos)
        << failed->detail;
  }
  // The grid's change is the sediment's, less what the rule moved: the bed volume row's figure.
  EXPECT_NEAR(Row(rows, "bed volume")->figure, c.in - c.out, 1e-12);
  const BalanceRow* edge = Row(rows, "outflow edge");
  ASSERT_NE(edge, nullptr);
  EXPECT_NEAR(edge->figure, c.out + c.in, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RunBalanceEdgeRule,
    ::testing::Values(EdgeRuleCase{"LoweredByLessThanTheShare", 1, 4.0e-6, 0.0, ""},
                      EdgeRuleCase{"LoweredByMoreThanTheShareWithinTheRoom", 1, 5.2e-6, 0.0, "outflow edge"},
                      EdgeRuleCase{"SetBackAtBothEnds", 2, 6.0e-4, 1.0e-4, "bed volume"},
                      EdgeRuleCase{"RiseAndLoweringCancel", 2, 4.0e-6, 4.0e-6, "outflow edge"},
                      EdgeRuleCase{"OutflowCornersSetBack", 3, 0.0, 3.0e-4, "bed volume"}),
    [](const ::testing::TestParamInfo<EdgeRuleCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

std::string FileText(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return "<none>";
  std::string text;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

void WriteText(const std::string& name, const std::string& text) {
  // As the writers do: a whole new file renamed over the old one.
  const std::string temp = name + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
  ASSERT_EQ(std::rename(temp.c_str(), name.c_str()), 0);
}

TEST_F(RunBalance, FailedRunLeavesTheRestartFromBeforeTheRunAndEndsWithItsLine) {
  BoxGrid g = Channel(4, 1, 1);
  WriteText("result.end", "good state\n");
  std::remove("bedres.t");
  std::remove("result.csh");
  BalanceRunStarts(kBalanceWaterRun);
  WriteText("result.end", "failed state\n");
  WriteText("bedres.t", "failed bed\n");
  Fflux[Csurfe[g.Cell(3, 1, 1)]] *= 0.9;
  EXPECT_EQ(BalanceRunEnds(), kBalanceExitCode);
  EXPECT_EQ(FileText("result.end"), "good state\n");
  EXPECT_EQ(FileText("result.csh"), "failed state\n");
  // No bed restart before the run: the run's own goes to its failure name all the same.
  EXPECT_EQ(FileText("bedres.t"), "<none>");
  EXPECT_EQ(FileText("bedres.csh"), "failed bed\n");
  EXPECT_EQ(FileText("result.end.before-run"), "<none>");
  const std::string log = TestLog();
  const size_t at = log.rfind("Balance failed: water sections -10");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("block 1, section i = 3", at), std::string::npos);
  EXPECT_NE(log.find("'result.csh', 'bedres.csh'", at), std::string::npos);
  EXPECT_NE(log.find("'result.end' keeps the state from before the run", at), std::string::npos);
  EXPECT_EQ(log.find('\n', at), log.size() - 1) << "the line ends the log";
}

TEST_F(RunBalance, RunThatHoldsKeepsWhatItWrote) {
  Channel(4, 1, 1);
  WriteText("result.end", "earlier state\n");
  BalanceRunStarts(kBalanceWaterRun);
  WriteText("result.end", "new state\n");
  EXPECT_EQ(BalanceRunEnds(), 0);
  EXPECT_EQ(FileText("result.end"), "new state\n");
  EXPECT_EQ(FileText("result.end.before-run"), "<none>");
  EXPECT_NE(TestLog().find("water sections"), std::string::npos);
}

}  // namespace
