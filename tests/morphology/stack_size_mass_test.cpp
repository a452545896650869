// The mass of each size under the stack rules (F 255 4 and 5), where the grid is the mean of the
// bed layers around each point and the layers are the bed. A bed of 20 x 10 points (0.5 x 0.4 m)
// with a bank of 1 in 5 that crosses the water between the grid lines j = 1 and 2, a pool in the
// middle and a steep bank on the last line; 0.12 m3/s. Its converged flow is computed once per
// set of sizes ("F 2 YWX"), and the sediment runs restore it ("F 2 YRSX").
//
// What each size's balance of the written state says ("sediment size s  defect kg") is read from
// the log: inflow less outflow, less the change of the suspension, less the change of the mass in
// the bed layers.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

double BankAndPool(int i, int j) {
  double z = 20.0 - 0.001 * 0.5 * (i - 1);
  if (j <= 4) z += (5 - j) * 0.08;
  if (i >= 8 && i <= 12 && j >= 5 && j <= 7) z -= 0.05;
  if (j == 10) z += 0.45;
  return z;
}

std::string Koosurf() {
  std::string out;
  char line[120];
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 10; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 0.5 * (i - 1), 0.4 * (j - 1),
                    BankAndPool(i, j), 20.30);
      out += line;
    }
  return out;
}

const char* const kOneSize = "S 1 0.0003 0.035\nN 0 1 1.0\n";
const char* const kThreeSizes = "S 1 0.004 0.3\nS 2 0.0008 0.1\nS 3 0.0002 0.025\nN 0 1 0.3\nN 0 2 0.4\nN 0 3 0.3\n";

std::string Control(int sizes, const std::string& extra) {
  return "T stack size mass\nG 1 22 12 8 " + std::to_string(sizes) +
         "\nF 314 1 1\nF 237 1 0.12\nF 237 2 0.12\nW 1 50\nF 70 1\nF 106 0.05\nF 1 J\n" +
         (sizes == 1 ? kOneSize : kThreeSizes) + extra;
}

// The converged flow of the bed with `sizes` sizes; `grid` adds grid options (F 137) to both runs.
const Files& Flow(int sizes, const std::string& grid = "") {
  static std::map<std::string, Files> flows;
  const std::string key = std::to_string(sizes) + grid;
  if (auto it = flows.find(key); it != flows.end()) return it->second;
  const std::string dir = MakeTempCase("stack-mass-flow");
  WriteFile(dir + "/koosurf", Koosurf());
  std::string none;
  for (int s = 1; s <= sizes; ++s) none += "M 1 " + std::to_string(s) + " 0\n";
  WriteFile(dir + "/control", Control(sizes, none + grid + "K 1 5000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return flows[key] = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

struct Case {
  int sizes;
  const char* options;   // the rule lines and the feed
  const char* grid = "";  // grid options of the flow and the sediment run
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.sizes << " sizes " << c.options; }

std::string CaseName(const ::testing::TestParamInfo<Case>& p) {
  std::string out = std::to_string(p.param.sizes) + "sizes";
  for (const std::string text : {p.param.options, p.param.grid})
    for (const char c : text)
      if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The two-layer bed of F 37 1 and 2 left a change within 1e-9 m out of its layers (the grid
// took it from the column's bed move), and a size that eroded more than the active layer held was
// clipped there (the suspension took what the bed never lost). Under F 255 4 and 5 the layers
// are the bed, so each of these was mass made or lost: one size without feed, where the water
// hardly moves the bed, ended -13 after 30 steps at 0.3 % of what moved (3.6e-5 to 4.4e-5 kg of
// 0.013 kg), and the finest of three sizes stood 3.8e-5 kg off with feed and ended -13 at 6.4e-5 kg
// without. Now every change goes into the
// layers and a size's shortfall in the active layer comes from the layer under it: each size
// closes to the rounding of its sums.
class StackSizeMass : public ::testing::TestWithParam<Case> {};

TEST_P(StackSizeMass, EverySizeClosesAfterThirtySteps) {
  const Case& c = GetParam();
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(c.sizes, c.grid));
  const std::string dir = CaseWith(
      Control(c.sizes, std::string(c.options) + c.grid + "F 33 6 40\nK 1 30\nF 2 YRSX\n"), files, "stack-mass");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  for (int s = 1; s <= c.sizes; ++s) {
    const std::vector<double> defect = ValuesAfter(log, "sediment size " + std::to_string(s) + " ");
    ASSERT_FALSE(defect.empty()) << Tail(log, 1500);
    EXPECT_LT(std::fabs(defect.front()), 1e-7) << "size " << s;
  }
  // Something moved: the sediment's bed change of the run is not nothing.
  const std::vector<double> bed = ValuesAfter(log, "Continuity: Bedchange ");
  ASSERT_FALSE(bed.empty());
  EXPECT_GT(std::fabs(bed.back()), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(BankAndPool, StackSizeMass,
                         ::testing::Values(Case{1, "M 1 1 0\nF 37 1\nF 255 5\n"}, Case{1, "M 1 1 0\nF 37 1\nF 255 4\n"},
                                           Case{1, "M 1 1 0\nF 37 2\nF 255 4\n"},
                                           Case{3, "M 1 1 0.00005\nM 1 2 0.00015\nM 1 3 0.0002\nF 37 2\nF 255 4\n"},
                                           Case{3, "M 1 1 0\nM 1 2 0\nM 1 3 0\nF 37 1\nF 255 5\n"}),
                         CaseName);

// Under the rules that move the grid by each column's bed move (F 255 0 to 3) the two layers of
// F 37 1 and 2 still keep each size's books, and they too left a change within 1e-9 m out: the
// slow deposits of the finest size where the water hardly moves were lost from the layers every
// step while the suspension had given them. Three sizes without feed ended 30 steps -13 on the
// finest size; two sizes the same. Now the layers take every change.
INSTANTIATE_TEST_SUITE_P(GridRules, StackSizeMass,
                         ::testing::Values(Case{3, "M 1 1 0\nM 1 2 0\nM 1 3 0\nF 37 2\nF 255 0\n"},
                                           Case{3, "M 1 1 0\nM 1 2 0\nM 1 3 0\nF 37 1\nF 255 0\n"},
                                           Case{3, "M 1 1 0\nM 1 2 0\nM 1 3 0\nF 37 2\nF 255 3\n"},
                                           Case{3, "M 1 1 0\nM 1 2 0\nM 1 3 0\nF 37 1\nF 255 1\n"}),
                         CaseName);

// The multi-neighbour columns (F 137 1, only with F 37 1) keep their own two-layer update, which
// left a change within 1e-9 m out of the layers too and took the active layer's composition from
// the step with its thickness kept: here size 3 ended 30 steps -13 at 4.3e-5 kg (limit 1.1e-5 kg).
INSTANTIATE_TEST_SUITE_P(MultiNeighbour, StackSizeMass,
                         ::testing::Values(Case{3, "M 1 1 0\nM 1 2 0\nM 1 3 0\nF 37 1\nF 255 0\n", "F 137 1\n"}),
                         CaseName);

}  // namespace
