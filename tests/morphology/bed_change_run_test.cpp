// Sediment runs with the bed change by column continuity (F 255 0): a trench that fills and
// moves downstream while the sediment mass balances, the regeneration interval of the grid,
// and the refusal of the along-i slide options on a wide block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

// The trench channel: 30 m x 1 m x 0.2 m in 60 x 2 columns of 0.5 m, 8 cells, 0.1 m3/s, a trench
// 0.15 m deep with 1:7 side slopes and a 1 m bottom centred 10 m from the inlet.
ChannelCase TrenchChannel() {
  ChannelCase c;
  c.nx = 60;
  c.ny = 2;
  c.nz = 8;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.2;
  c.discharge = 100.0;
  c.bed_at = [](double x) { return -std::clamp((0.5 + 1.05 - std::fabs(x - 10.0)) / 7.0, 0.0, 0.15); };
  return c;
}

// A simulated hour of a sand-fed channel over a trench: the upstream slope rises, the deepest
// point moves downstream by at least one column and the trench gets shallower; the bed change
// (from the written bed levels) is the inflow less the outflow less the sediment in suspension.
TEST(BedChangeRun, TrenchFillsAndMigrates) {
  const ChannelCase c = TrenchChannel();
  // The flow starts from rest with the run: the grid the run regenerates from the trench's
  // levels is not the grid of the file, so no flow restart of the file's grid can serve it.
  const std::string dir = CaseWith(
      Control(c, "USX",
              "S 1 0.0002 0.025\nN 0 1 1.0\nF 106 0.05\nM 1 1 0.001\nF 37 2\nF 33 10 20\nF 255 0\nF 1 J\nK 1 "
              "361\n"),
      {{"unstruc", ChannelUnstruc(c)}}, "trench");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  ASSERT_NE(log.find("Time: 3610.000000 seconds\n"), std::string::npos) << Tail(dir + "/boogie", 2000);
  auto z = BedLevels(ReadFile(dir + "/bedres.t"));
  ASSERT_EQ(z.size(), 61u);
  // Profiles along the channel: mean of the grid lines j over each grid point i (x = (i-1) dx).
  auto before = [&](int i) { return c.bed_at((i - 1) * c.dx); };
  auto after = [&](int i) { return (z[i][1] + z[i][2] + z[i][3]) / 3.0; };
  // The trench lies between x = 5 m and 25 m (grid lines 11 to 51); the inlet, where the
  // suspended load adapts to the flow, is left out.
  int deepest0 = 11, deepest1 = 11;
  for (int i = 11; i <= 51; ++i) {
    if (before(i) < before(deepest0)) deepest0 = i;
    if (after(i) < after(deepest1)) deepest1 = i;
  }
  // Depth below the bed upstream of the trench (grid line 11, x = 5 m).
  const double depth0 = before(11) - before(deepest0), depth1 = after(11) - after(deepest1);
  EXPECT_GE(deepest1 - deepest0, 1) << "deepest point at grid line " << deepest1 << " from " << deepest0;
  EXPECT_LT(depth1, depth0) << "trench depth " << depth1;
  // The upstream slope (x = 8.45 .. 9.5 m, grid lines 18 .. 20) rises.
  for (int i = 18; i <= 20; ++i) EXPECT_GT(after(i), before(i)) << "grid line " << i;
  // Bed change as mass, from the bed levels written: each column's area times the mean
  // change of its corners.
  double volume = 0.0;
  for (int i = 2; i <= 61; ++i)
    for (int j = 2; j <= 3; ++j)
      volume += c.dx * c.dy * 0.25 *
                (z[i][j] - before(i) + z[i - 1][j] - before(i - 1) + z[i][j - 1] - before(i) + z[i - 1][j - 1] -
                 before(i - 1));
  const double bed = volume * 0.5 * 1000.0 * 2.65;
  const std::vector<std::vector<double>> rows = TableRows(log, 1);
  ASSERT_FALSE(rows.empty());
  // The table of the last step: inflow, outflow, suspension (which started at 0).
  const std::vector<double>& r = rows.back();
  EXPECT_NEAR(bed, r[0] - r[1] - r[2], 0.02 * r[0]) << "inflow " << r[0] << " outflow " << r[1] << " suspended " << r[2];
}

// F 99 5: the grid is regenerated at steps 1, 6 and 11 only, and the suspended volume defect
// of the regeneration changes at those steps only.
TEST(BedChangeRun, RegridEveryFifthStep) {
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\nF 255 0\nF 99 5\nK 1 12\nF 1 D\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t start = log.find("***** In morphology_tsc");
  ASSERT_NE(start, std::string::npos);
  // Per step: its text from the end of the previous step's defect line.
  std::vector<int> regrid_steps;
  std::vector<double> defects;
  size_t at = start;
  for (int step = 1; step <= 12; ++step) {
    const size_t end = log.find("Susp. volume change defect: ", at);
    ASSERT_NE(end, std::string::npos) << "step " << step;
    if (log.substr(at, end - at).find("End Unstructure") != std::string::npos) regrid_steps.push_back(step);
    double d;
    ASSERT_EQ(std::sscanf(log.c_str() + end, "Susp. volume change defect: %lf", &d), 1);
    defects.push_back(d);
    at = log.find('\n', end);
  }
  EXPECT_EQ(regrid_steps, (std::vector<int>{1, 6, 11}));
  for (int step = 2; step <= 12; ++step)
    if (step != 6 && step != 11) { EXPECT_EQ(defects[step - 1], defects[step - 2]) << "step " << step; }
}

// The along-i slide options on a block two grid lines wide are refused.
TEST(BedChangeRun, AlongISlideOnAWideBlockIsRefused) {
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\nF 255 0\nF 56 206 0.6\nK 1 2\n");
  EXPECT_EQ(RunBatch(dir), 1);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error for F 56 203-206: is only coded for a 2D case\n"), std::string::npos)
      << Tail(dir + "/boogie", 1000);
}

// F 222 1 lowers the outflow edge of the bed back under the outflow columns' water (here the
// deposit of one step of sand settling from a suspension of 0.005 everywhere), and books the
// sediment it takes away. Each point of the east edge but the two end ones is a corner of two
// outflow columns, so the volume is a quarter of both columns' plan areas times the lowering.
// The reference is the grid: the same step without F 222 leaves the deposit, and the volume
// between the two beds, from the grid points' levels, is what the edge lost. No sediment left
// the model for it, so the run ends with its bed balance failed, naming the rule and the volume
// (it ended 0, the balance counting the lowering as sediment gone out through the outflow).
TEST(BedChangeRun, OutflowEdgeBookingIsTheGridsVolume) {
  ChannelCase c = SmallChannel();
  c.ny = 4;
  c.discharge = 400.0;
  const std::string sand = "S 1 0.0002 0.025\nN 0 1 1.0\n";
  Files files = ConvergedFlow(c, sand, "outflow-edge-flow");
  files["con2res"] = Con2res(std::vector<double>(ChannelCells(c), 0.005));
  auto run = [&](const std::string& f222, int code, std::string* log) {
    const std::string dir = CaseWith(
        Control(c, "UROSX", sand + "M 1 1 0.005\nF 37 1\nF 255 0\nF 33 10 20\nK 1 1\n" + f222), files, "outflow-edge");
    EXPECT_EQ(RunBatch(dir), code) << Tail(dir + "/boogie", 2000);
    *log = ReadFile(dir + "/boogie");
    return BedLevels(ReadFile(dir + (code == 0 ? "/bedres.t" : "/bedres.csh")));
  };
  std::string with_log, without_log;
  const auto with = run("", 243, &with_log), without = run("F 222 0\n", 0, &without_log);
  ASSERT_FALSE(with.empty());
  double volume = 0.0;  // m3 the edge lost
  for (int i = c.istart; i < c.istart + c.nx; ++i)
    for (int j = c.jstart; j < c.jstart + c.ny; ++j) {
      double d = 0.0;
      for (const auto& [a, b] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}})
        d += without.at(a).at(b) - with.at(a).at(b);
      volume += c.dx * c.dy * d / 4.0;
    }
  const std::vector<double> booked = ValuesAfter(with_log, "Bed outflow move defect: ");
  ASSERT_FALSE(booked.empty());
  ASSERT_GT(volume, 1e-6) << "the edge was not lowered";
  // kg at 2650 kg/m3 and the solid fraction 0.5.
  EXPECT_NEAR(booked.back(), volume * 2650.0 * 0.5, 1e-3 * volume * 2650.0 * 0.5) << "m3 " << volume;
  const size_t failed = with_log.find("Balance failed: bed volume ");
  ASSERT_NE(failed, std::string::npos) << Tail(with_log, 1500);
  const std::vector<double> lowered =
      ValuesAfter(with_log.substr(failed), "the outflow edge rule F 222 1 (the default) lowered the outflow edge by ");
  ASSERT_FALSE(lowered.empty()) << with_log.substr(failed, 800);
  EXPECT_NEAR(lowered.front(), volume, 1e-3 * volume);
}

// The same deposit under every bed-change rule that moves the grid. With F 222 1, the default,
// the outflow edge loses its share of the deposit, which no sediment carried out: the run ends
// with its bed balance failed and names the rule (it ended 0, "Bed outflow move defect" booking
// the lowering as sediment gone out). With F 222 0 the grid's bed holds the sediment's bed change
// (the volume between the written bed and the start bed, against "Continuity: Bedchange" at 2650
// kg/m3 and the solid fraction 0.5) within 0.5 % and 1e-5 m3, after one and after three steps.
class OutflowEdgeLedger : public ::testing::TestWithParam<int> {};

TEST_P(OutflowEdgeLedger, EdgeLoweringFailsTheBalanceAndNoEdgeRuleKeepsTheBed) {
  ChannelCase c = SmallChannel();
  c.ny = 4;
  c.discharge = 400.0;
  const std::string sand = "S 1 0.0002 0.025\nN 0 1 1.0\n";
  static const Files flow = ConvergedFlow(c, sand, "outflow-ledger-flow");
  Files files = flow;
  files["con2res"] = Con2res(std::vector<double>(ChannelCells(c), 0.005));
  const auto start = BedLevels(files.at("bedres"));
  const std::string f255 = "F 255 " + std::to_string(GetParam()) + "\n";
  for (int steps : {1, 3}) {
    const std::string what = f255 + std::to_string(steps) + " steps";
    const std::string options = sand + "M 1 1 0.005\nF 37 1\n" + f255 + "F 33 10 20\nF 1 J\nK 1 " + std::to_string(steps) + "\n";
    const std::string lowered = CaseWith(Control(c, "UROSX", options), files, "outflow-ledger");
    EXPECT_EQ(RunBatch(lowered), ExitStatus(-13)) << what << "\n" << Tail(lowered + "/boogie", 1500);
    const std::string log = ReadFile(lowered + "/boogie");
    EXPECT_NE(log.find("Balance failed: bed volume "), std::string::npos) << what;
    EXPECT_NE(log.find("the outflow edge rule F 222 1 (the default) lowered the outflow edge by "), std::string::npos)
        << what;
    const std::string kept = CaseWith(Control(c, "UROSX", options + "F 222 0\n"), files, "outflow-ledger");
    ASSERT_EQ(RunBatch(kept), 0) << what << "\n" << Tail(kept + "/boogie", 1500);
    const auto z = BedLevels(ReadFile(kept + "/bedres.t"));
    double grid = 0.0;
    for (int i = c.istart; i < c.istart + c.nx; ++i)
      for (int j = c.jstart; j < c.jstart + c.ny; ++j)
        for (const auto& [a, b] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}})
          grid += c.dx * c.dy * (z.at(a).at(b) - start.at(a).at(b)) / 4.0;
    const std::vector<double> bed = ValuesAfter(ReadFile(kept + "/boogie"), "Continuity: Bedchange ");
    ASSERT_FALSE(bed.empty()) << what;
    const double booked = bed.back() / (2650.0 * 0.5);
    ASSERT_GT(booked, 1e-4) << what;
    EXPECT_NEAR(grid, booked, 1e-5 + 5e-3 * booked) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(BedChangeRules, OutflowEdgeLedger, ::testing::Values(0, 1, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& p) { return "F255_" + std::to_string(p.param); });

}  // namespace
