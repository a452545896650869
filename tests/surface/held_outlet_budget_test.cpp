// The water budget of a transient run in "boogie": what the grid gained against what the groups
// let in and out and what a held outlet level set into the grid. A channel of 150 m x 8 m (26 x 5
// grid points 6 m x 2 m apart, bed slope 1/1000, Strickler 45) with a sill 0.11, 0.22, 0.22 and
// 0.11 m high on the grid lines 12 to 15, 3.5 m3/s in and out, the reference cell of G 6: the
// steady F 36 2 surface, then from its restored flow F 36 16 with 0.69 s steps for 69 s, the
// outlet held at 10.75 m by "timei" or free. A held level sets the outflow line back to its
// level after the columns moved; the water that sets came in (or went out) beside the outflow
// group's own discharge. The balance counted it and its line said only "holds": over the sill
// of 0.28 m of the other sill tests the held run gained 1.725 m3 (0.18 % of its water, the
// groups 241.5 m3 in and out) and "boogie" had no figure of it; that run now stops on its crest
// (sill_crest_test.cpp), and over this lower sill the held run gains 0.594 m3. The budget line
// now gives the gain and its parts; the gain is checked here against the water of the grid's end
// and start levels, each column's plan area times the mean wet depth of its four corners, and the
// parts against the gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "end_levels.h"
#include "sill_channel.h"

namespace {

// The reference cell of G 6 besides the channel's own lines.
const std::string kCommon = std::string(kSillChannelLines) + "G 6 1 0 0 0.5 0.01\n";

// The water of the 25 x 4 columns of 12 m2 from a "koosurf.t".
double Water(const std::map<std::pair<int, int>, std::pair<double, double>>& level) {
  double v = 0.0;
  for (int i = 2; i <= 26; ++i)
    for (int j = 2; j <= 5; ++j) {
      double d = 0.0;
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q) {
          const auto& [bed, surface] = level.at({p, q});
          d += std::max(surface - bed, 0.0);
        }
      v += 12.0 * 0.25 * d;
    }
  return v;
}

struct BudgetRow {
  const char* name;
  bool held;
};

class HeldOutletBudget : public ::testing::TestWithParam<BudgetRow> {};

TEST_P(HeldOutletBudget, BoogieSaysWhatTheGridGainedAndFromWhere) {
  const BudgetRow& row = GetParam();
  const std::string steady = MakeTempCase("budget-steady");
  WriteFile(steady + "/koosurf", SillChannelKoosurf(0.22 / 0.28));
  WriteFile(steady + "/control", std::string("T steady\n") + kCommon + "K 1 20000 20\nF 2 YWHX\nF 36 2\nF 148 0.7\n");
  ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase("budget");
  WriteFile(dir + "/koosurf", ReadFile(steady + "/koosurf.t"));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
  if (row.held) WriteFile(dir + "/timei", "D 0 3.5 3.5 0 0 0 0 0 0 0 10.7500\nD 100000 3.5 3.5 0 0 0 0 0 0 0 10.7500\n");
  WriteFile(dir + "/control", std::string("T budget\n") + kCommon +
                                  "K 1 100 20\nF 33 0.69 30\nF 179 0 0\nF 2 YRWHX\nF 36 16\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("water budget: the grid gained ");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  double gained = 0.0, start = 0.0, end = 0.0, seconds = 0.0, in = 0.0, out = 0.0, faces = 0.0, heldIn = 0.0,
         heldOut = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "water budget: the grid gained %lf m3 (%lf m3 at the start, %lf m3 at %lf s); the groups let "
                        "in %lf m3 and out %lf m3, the boundary faces %lf m3 net, the held levels let in %lf m3 and "
                        "took out %lf m3",
                        &gained, &start, &end, &seconds, &in, &out, &faces, &heldIn, &heldOut),
            9)
      << log.substr(at, 400);
  const double before = Water(EndLevels(steady)), after = Water(EndLevels(dir));
  EXPECT_NEAR(start, before, 1e-3);
  EXPECT_NEAR(end, after, 1e-3);
  EXPECT_NEAR(gained, after - before, 2e-3);
  EXPECT_NEAR(seconds, 69.0, 1e-6);
  EXPECT_NEAR(in, 3.5 * 69.0, 1e-3);
  EXPECT_NEAR(out, 3.5 * 69.0, 1e-3);
  EXPECT_NEAR(faces, 0.0, 1e-3);
  // The gain is what came in and went out.
  EXPECT_NEAR(gained, in - out + faces + heldIn - heldOut, 2e-3);
  if (row.held) {
    // The flow settles from the steady surface toward its own, and the held outlet level supplies
    // the water for it: 0.594 m3 in 69 s.
    EXPECT_GT(heldIn - heldOut, 0.5);
  } else {
    EXPECT_EQ(heldIn, 0.0);
    EXPECT_EQ(heldOut, 0.0);
    EXPECT_NEAR(gained, 0.0, 2e-3);
  }
}

const BudgetRow kRows[] = {{"HeldOutlet", true}, {"FreeOutlet", false}};

INSTANTIATE_TEST_SUITE_P(Sill, HeldOutletBudget, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
