// Several sizes in a layered bed (F 37 3): the bed of each column takes what its bottom cell
// settles and picks up at the concentrations the sediment equations end the step with, so each
// size's books close only where the equations are solved. The bed: 27 x 6 points of 1.0 m x
// 0.6 m, flat at 0.32 m under the water, a shallow line (0.07 m) and a dry bank top beside it,
// and a bar whose top stands 3 to 10 cm out of the water; 0.286 m3/s; sizes of 0.5, 0.2 and
// 0.1 mm fed at the inflow. The shallow cells round the bar's dry top take many passes, and
// the solve of the last inner iteration left size 2 0.14 kg short of its sources in three steps
// of 10 s (limit 0.027 kg, -13); the rows are now solved on until they settle.
//
// The same bed with a zero-gradient outlet (F 263 2 1) under F 37 1, whose bed change is what
// the bottom cell's row receives less what it lets out: the bottom cells of the outlet let out
// the water that reaches them, as the outflow books count it. With the outlet's share of the
// group's discharge by the outward velocities instead, the first step (whose flow has not yet
// brought that share to the outlet cells) let out more than the books counted: three sizes
// 0.0016, 0.0028 and 0.0014 kg of 10 kg in three steps, 26 % of the limit of size 2, gone from
// suspension, bed and outflow alike.
//
// Under F 37 1 each size's rows are solved with the bottom cells held at the concentration the
// bed gives, which is limited again after each solve: the rows above a bottom cell that the last
// limit moved stood short of their sources by that much, in neither the water nor the bed. On a
// reach with a bar beside a dry line across the bank (27 x 6 points of 1.036 m x 0.591 m) size 2
// lost 1.9e-4 kg in five steps (size 1 7e-8 kg); the rows of the last inner iteration are now
// solved and limited on until they settle (3e-8 kg).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "morphology/dry_bar_fixture.h"
#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

using dry_bar::Control;
using dry_bar::Flow;

// Each size's row of the written state within `part` of the most the size moved (in, out or into
// the bed).
void ExpectEachSizeKept(const std::string& log, int sizes, double part = 1e-5) {
  for (int s = 1; s <= sizes; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    const std::vector<double> state = ValuesAfter(log, "sediment size " + std::to_string(s) + " ");
    ASSERT_FALSE(rows.empty()) << Tail(log, 1500);
    ASSERT_FALSE(state.empty()) << Tail(log, 1500);
    const std::vector<double>& last = rows.back();
    const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[3])});
    EXPECT_LT(std::fabs(state.front()), part * largest) << "size " << s << " of " << largest << " kg";
  }
}

// Each size's suspension against its booked bed change (the step table's second defect: what came
// in less what went out, the suspension's change and the bed change the sediment booked) within
// `part` of the most the size moved. Where a size erodes more than the active layer holds, the
// layers clip it (the line "Defect from erosion under non-movable bed") and the first defect
// holds that too.
void ExpectEachSizeBooked(const std::string& log, int sizes, double part) {
  for (int s = 1; s <= sizes; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_FALSE(rows.empty()) << Tail(log, 1500);
    const std::vector<double>& last = rows.back();
    const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[4])});
    EXPECT_LT(std::fabs(last[6]), part * largest) << "size " << s << " of " << largest << " kg";
  }
}

class SettledRows : public ::testing::TestWithParam<const char*> {};

TEST_P(SettledRows, EachSizeKeepsItsMass) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow());
  const std::string extra = std::string("F 37 3\n") + GetParam() + "F 33 10 20\nF 1 J\nK 1 3\nF 2 YRSX\n";
  const std::string dir = CaseWith(Control(extra), files, "settled-rows");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ExpectEachSizeKept(ReadFile(dir + "/boogie"), 3);
}

INSTANTIATE_TEST_SUITE_P(DryBar, SettledRows, ::testing::Values("F 255 2\n", "F 255 1\n"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return p.index == 0 ? std::string("GridKept") : std::string("GridMoved");
                         });

struct OutletCase {
  const char* name;
  int sizes;
  const char* lines;
};

class ZeroGradientOutlet : public ::testing::TestWithParam<OutletCase> {};

TEST_P(ZeroGradientOutlet, EachSizeKeepsItsMass) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow());
  const OutletCase& k = GetParam();
  const std::string extra = std::string("F 263 2 1\nF 37 1\n") + k.lines + "F 33 10 20\nF 1 J\nK 1 3\nF 2 YRSX\n";
  const std::string dir = CaseWith(Control(extra, k.sizes), files, "zero-gradient-outlet");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ExpectEachSizeKept(ReadFile(dir + "/boogie"), k.sizes);
}

INSTANTIATE_TEST_SUITE_P(DryBar, ZeroGradientOutlet,
                         ::testing::Values(OutletCase{"ThreeSizesGridKept", 3, "F 255 2\n"},
                                           OutletCase{"ThreeSizesGridMoved", 3, "F 255 1\nF 222 0\n"},
                                           OutletCase{"TwoSizes", 2, "F 255 1\nF 222 0\n"},
                                           OutletCase{"OneSize", 1, "F 255 2\n"}),
                         [](const ::testing::TestParamInfo<OutletCase>& p) { return std::string(p.param.name); });

// The reach with a bar beside a dry line: flat at 9.679 m under a water level of 10.0 m, a
// shallow line (j = 5, 9.932 m) and a dry bank top (j = 6); the bar rises from i = 8 to 17 along
// j = 3 and 4 to 10.075 m, and the points (16, 4) and (16, 5) stand 0.1 m out of the water.
std::string IslandKoosurf() {
  const std::map<std::pair<int, int>, double> bar = {
      {{8, 3}, 9.766976},  {{8, 4}, 9.693399},  {{9, 3}, 9.829193},  {{9, 4}, 9.755617},  {{10, 3}, 9.840380},
      {{10, 4}, 9.766803}, {{11, 3}, 9.800536}, {{11, 4}, 9.726959}, {{12, 3}, 9.709661}, {{13, 3}, 9.814813},
      {{14, 2}, 9.685974}, {{14, 3}, 10.026699}, {{15, 2}, 9.734320}, {{15, 3}, 10.075045}, {{16, 3}, 9.959850},
      {{16, 4}, 10.1},     {{16, 5}, 10.1},     {{17, 3}, 9.681114}};
  const double side[7] = {0.0, 9.679107, 9.679107, 9.679107, 9.679107, 9.932034, 10.663256};
  std::string out;
  char line[120];
  for (int i = 1; i <= 27; ++i)
    for (int j = 1; j <= 6; ++j) {
      const auto it = bar.find({i, j});
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, 1.036117 * (i - 1), 0.590810 * (j - 1),
                    it != bar.end() ? it->second : side[j]);
      out += line;
    }
  return out;
}

const Files& IslandFlow() {
  static Files files;
  static bool done = false;
  if (done) return files;
  done = true;
  const std::string dir = MakeTempCase("limited-rows-flow");
  WriteFile(dir + "/koosurf", IslandKoosurf());
  WriteFile(dir + "/control", Control("K 1 3000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return files = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

class LimitedRows : public ::testing::TestWithParam<OutletCase> {};

TEST_P(LimitedRows, EachSizeKeepsItsMass) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = IslandFlow());
  const OutletCase& k = GetParam();
  const std::string extra = std::string("F 263 2 1\nF 37 1\n") + k.lines + "F 33 10 20\nF 1 J\nK 1 5\nF 2 YRSX\n";
  const std::string dir = CaseWith(Control(extra, k.sizes), files, "limited-rows");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ExpectEachSizeKept(ReadFile(dir + "/boogie"), k.sizes, 1e-6);
}

// Under F 37 2 the bottom cells are free and the last inner iteration fixes their pick-up before
// its solve; the bed takes what they settle at the concentrations that solve ends with. Left
// unsettled, size 1 stood 1.1e-4 kg and size 2 3e-5 kg short of the books in five steps.
class FreeRows : public ::testing::TestWithParam<OutletCase> {};

TEST_P(FreeRows, EachSizeKeepsItsBooks) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = IslandFlow());
  const OutletCase& k = GetParam();
  const std::string extra = std::string("F 263 2 1\nF 37 2\n") + k.lines + "F 33 10 20\nF 1 J\nK 1 5\nF 2 YRSX\n";
  const std::string dir = CaseWith(Control(extra, k.sizes), files, "free-rows");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ExpectEachSizeBooked(ReadFile(dir + "/boogie"), k.sizes, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(IslandBar, LimitedRows,
                         ::testing::Values(OutletCase{"TwoSizesGridKept", 2, "F 255 2\n"},
                                           OutletCase{"ThreeSizesGridKept", 3, "F 255 2\n"},
                                           OutletCase{"TwoSizesGridMoved", 2, "F 255 1\nF 222 0\n"}),
                         [](const ::testing::TestParamInfo<OutletCase>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(IslandBar, FreeRows,
                         ::testing::Values(OutletCase{"TwoSizesGridKept", 2, "F 255 2\n"},
                                           OutletCase{"ThreeSizesGridKept", 3, "F 255 2\n"},
                                           OutletCase{"TwoSizesGridMoved", 2, "F 255 1\n"}),
                         [](const ::testing::TestParamInfo<OutletCase>& p) { return std::string(p.param.name); });

}  // namespace
