// Sediment runs with the layered bed (F 37 3): the refusals of the set-up and of the transport
// variants, and whole runs of the example channel whose bed is taken from the layer stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

struct ExitCase {
  const char* name;
  std::string extra;
  int code;
  const char* line;
};

void PrintTo(const ExitCase& e, std::ostream* os) { *os << e.name; }

class LayeredBedExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(LayeredBedExits, EndWithTheirCodeAndMessage) {
  const ExitCase& e = GetParam();
  const std::string dir = SedimentCase("K 1 2\nF 33 10 20\n" + e.extra);
  EXPECT_EQ(RunBatch(dir), ExitStatus(e.code)) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find(e.line), std::string::npos) << Tail(dir + "/boogie", 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, LayeredBedExits,
    ::testing::Values(
        ExitCase{"cohesion_file_missing", "F 37 2\nF 255 2\nF 385 2 3.0\n", -5,
                 "\nError: F 385 2 data set is specified in 'control' file and 'cohesion' file can not be read\n\n"},
        ExitCase{"f414_without_layers", "F 37 2\nF 255 2\nF 414 1\n", 1,
                 "Error in control file: F 414 is only used in combination with the F 37 3 data set\n\n"
                 "F 414, F 37: read 1 2, rule broken: F 414 above 0 only with F 37 3\n"},
        // Without the layered bed the per-size coefficients of F 78 5 to 9 do not exist.
        ExitCase{"f78_5_without_layers", "F 37 2\nF 255 2\nF 78 5 0.6\n", 1,
                 "Error in control file: F 78 5 solves each size with coefficients of its own, which only the "
                 "layered bed of F 37 3 has; F 37 is 2 here\n"},
        ExitCase{"f78_9_without_layers", "F 37 1\nF 255 2\nF 78 9 0.6\n", 1, "F 37 is 1 here\n"},
        ExitCase{"f78_11_with_layers", "F 37 3\nF 255 2\nF 78 11 0.6\n", -8, "F 78 between 11 and 19 does not work\n\n"},
        // The multi-neighbour columns take the bed change from the bottom cell's mass balance,
        // which only F 37 1 solves: under F 37 2 and 3 the bed changed by what the suspension never
        // gave (one size on a banked channel: 11.5 kg deposited of 9.5 kg fed in 30 steps, -13).
        ExitCase{"f137_with_bed_flux", "F 37 2\nF 255 2\nF 137 1\n", -1,
                 "Error in control file: F 137 (the multi-neighbour columns) takes each column's bed change from the "
                 "mass balance of its bottom cell, which only F 37 1 solves\nUse F 37 1 with F 137, or leave out "
                 "F 137\nF 137, F 37: read 1 2, rule broken: F 137 above 0 only with F 37 0 or 1\n"},
        ExitCase{"f137_with_layers", "F 37 3\nF 255 5\nF 137 1\n", -1,
                 "F 137, F 37: read 1 3, rule broken: F 137 above 0 only with F 37 0 or 1\n"},
        // A flow's "bedres" holds two layers a bed cell; five layers are read with F 134 5.
        ExitCase{"two_layer_bedres_with_five_layers", "F 37 3\nF 134 5\nF 255 5\n", -1,
                 "With F 37 3 and F 134 5 every bed-cell line of 'bedres' is read with 5 layers of 2 values each"},
        // The refusal names the count the file holds, the options that write it and this run's
        // (before: "the bed-cell line is cut short: it holds fewer than its 13 values and took the
        // last of them from line ...", naming neither).
        ExitCase{"two_layer_bedres_with_four_layers", "F 37 3\nF 134 4\nF 255 1\n", -1,
                 ": the bed-cell line holds 9 values: 2 layers, as F 37 1 or 2, F 37 3 with F 134 2 or a flow run "
                 "write them; this run (F 37 3, F 134 4) reads 4 layers (13 values)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class ExampleLayered : public ::testing::TestWithParam<int> {};

// The run ends with 0; every bed-cell line of "bedres.t" carries five layers (thickness and two
// fractions each); each size's defect stays below 2 % of the sediment moved; the stacks, metres
// thick, never run out (no "Bvollefttot" line).
TEST_P(ExampleLayered, RunsWithTwoSizesAndFiveLayers) {
  const Files files = ExampleTwoSizes(GetParam());
  const std::string dir = CaseWith(files.at("control"), files, "layered");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Time: 100.000000 seconds\n"), std::string::npos) << Tail(dir + "/boogie", 2000);
  EXPECT_EQ(log.find("Bvollefttot["), std::string::npos);
  // The layered bed reports the worst fraction sum of its layers with every table.
  EXPECT_EQ(Count(log, "Max def. fractions: "), 10u) << Tail(dir + "/boogie", 2000);
  for (int s = 1; s <= 2; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_EQ(rows.size(), 10u) << "size " << s;
    for (const std::vector<double>& r : rows) EXPECT_LT(std::fabs(r[7]), 2.0) << "size " << s;
  }
  const std::vector<std::vector<double>> cells = BedCellLines(ReadFile(dir + "/bedres.t"));
  for (const std::vector<double>& v : cells) {
    ASSERT_EQ(v.size(), 5u + 5u * 3u) << "bed cell " << v[0];
    // Top-down: every layer's fractions sum to 1 and the deepest layers hold the most.
    for (int l = 0; l < 5; ++l) EXPECT_NEAR(v[5 + 3 * l + 1] + v[5 + 3 * l + 2], 1.0, 1e-5) << "bed cell " << v[0];
    EXPECT_GT(v[5 + 3 * 4], v[5]) << "bed cell " << v[0];
  }
  EXPECT_EQ(cells.size(), 120u);
}

INSTANTIATE_TEST_SUITE_P(BedFromStacks, ExampleLayered, ::testing::Values(4, 5),
                         [](const auto& info) { return "F255_" + std::to_string(info.param); });

// F 264 -1 packs each layer by the spread of its own sizes: 40 mm and 20 mm gravel in equal
// parts lie 1 apart in log2, variance 0.25, solid fraction 0.64 + 0.06 x 0.25 = 0.655 in every
// layer of the fresh stack. Under the example's 1.7 Pa the gravel does not move and none is fed,
// so the first step leaves the bed and every layer of the stacks as the set-up built them: the
// top layer 0.05 m (F 106), the other 9.95 m of the 10 m movable bed shared equally.
class SpreadPackedStack : public ::testing::TestWithParam<int> {};

TEST_P(SpreadPackedStack, FirstStepKeepsTheBedWhenNothingMoves) {
  const int layers = GetParam();
  Files files = ExampleTwoSizes(5);
  std::string& control = files["control"];
  for (const auto& [a, b] : {std::pair<std::string, std::string>{"S 1 0.0004 0.05\nS 2 0.0002 0.025",
                                                                   "S 1 0.04 0.6\nS 2 0.02 0.4"},
                             {"M 1 1 0.00073", "M 1 1 0\nM 1 2 0"},
                             {"F 134 5", "F 134 " + std::to_string(layers)},
                             {"K 1 10", "K 1 1"}}) {
    const size_t at = control.find(a);
    ASSERT_NE(at, std::string::npos) << a;
    control.replace(at, a.size(), b);
  }
  control += "F 264 -1\n";
  const std::string shipped = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/bedres");
  // The stacks of the restart empty, as a flow run writes them before any sediment run: the
  // set-up builds them afresh from the N data sets.
  std::string restart = TwoSizeFiveLayerBedres(shipped, layers);
  for (size_t at = restart.find("0.1 0.5 0.5 "); at != std::string::npos; at = restart.find("0.1 0.5 0.5 ", at))
    restart.replace(at, 12, "0 0 0 ");
  files["bedres"] = restart;
  const std::string dir = CaseWith(control, files, "spread-packed");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  for (double v : ValuesAfter(log, "Average bedchange: ")) EXPECT_EQ(v, 0.0);
  const std::vector<double> total = ValuesAfter(log, "Total change in bed levels: ");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(total[0], 0.0);
  const std::string written = ReadFile(dir + "/bedres.t");
  const auto before = BedLevels(shipped), after = BedLevels(written);
  ASSERT_FALSE(after.empty());
  for (const auto& [i, row] : after)
    for (const auto& [j, z] : row) EXPECT_NEAR(z, before.at(i).at(j), 1e-12) << i << " " << j;
  const std::vector<std::vector<double>> cells = BedCellLines(written);
  for (const std::vector<double>& v : cells) {
    ASSERT_EQ(v.size(), 5u + 3u * layers) << "bed cell " << v[0];
    // Written with six decimals; the top layer first.
    EXPECT_NEAR(v[5], 0.05, 1e-6) << "bed cell " << v[0];
    for (int l = 1; l < layers; ++l)
      EXPECT_NEAR(v[5 + 3 * l], 9.95 / (layers - 1), 1e-6) << "bed cell " << v[0] << ", layer " << l;
  }
  EXPECT_EQ(cells.size(), 120u);
}

INSTANTIATE_TEST_SUITE_P(Layers, SpreadPackedStack, ::testing::Values(5, 10),
                         [](const auto& info) { return std::to_string(info.param) + "Layers"; });

// The size-1 mass balance of "profiles" (F 453 5) in the layered run: rewritten every fifth
// step, so after ten steps of 10 s it holds the state at 100 s; one line of seven numbers per
// cross-section of block 1; its "Total defect" is the sum of the printed sdef column (within
// the six decimals of each line).
TEST(ExampleLayeredProfiles, TotalDefectIsTheSumOfItsSections) {
  Files files = ExampleTwoSizes(5);
  files["control"] += "F 453 5\n";
  const std::string dir = CaseWith(files.at("control"), files, "profiles");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  std::istringstream in(ReadFile(dir + "/profiles"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find("X, LB, zval[1], wl, LB+BSed[0], sdef [kg]"), std::string::npos) << line;
  EXPECT_NE(line.find("time = 100.000000 sec"), std::string::npos) << line;
  int sections = 0;
  double sum = 0.0, total = std::nan("");
  while (std::getline(in, line)) {
    if (line.rfind("Total defect: ", 0) == 0) {
      total = std::stod(line.substr(14));
      continue;
    }
    std::istringstream words(line);
    std::vector<double> v;
    for (double x; words >> x;) v.push_back(x);
    if (v.size() != 7) continue;
    ++sections;
    sum += v[1];
  }
  EXPECT_EQ(sections, 60);  // i = 2 .. 61 of G 1 62 4
  EXPECT_NEAR(total, sum, 60 * 5e-7 + 1e-9);
}

}  // namespace
