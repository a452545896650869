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
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "morphology/dry_bar_fixture.h"
#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

using dry_bar::Control;
using dry_bar::Flow;

// Each size's row of the written state within a part in 1e5 of the most the size moved (in, out
// or into the bed).
void ExpectEachSizeKept(const std::string& log, int sizes) {
  for (int s = 1; s <= sizes; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    const std::vector<double> state = ValuesAfter(log, "sediment size " + std::to_string(s) + " ");
    ASSERT_FALSE(rows.empty()) << Tail(log, 1500);
    ASSERT_FALSE(state.empty()) << Tail(log, 1500);
    const std::vector<double>& last = rows.back();
    const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[3])});
    EXPECT_LT(std::fabs(state.front()), 1e-5 * largest) << "size " << s << " of " << largest << " kg";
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

}  // namespace
