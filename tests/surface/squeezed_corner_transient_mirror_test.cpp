// A reach with a bank on one side, 12 x 8 grid points 2 m x 1 m apart, its bed falling 1/500,
// and its mirror image across the channel: F 36 16 moves the levels by the flow of each time
// step of 0.3 s, whose 20 inner iterations end far from converged. What a step leaves
// unsolved is mirrored in both images, and so are the levels it moves, to the rounding of the
// sums, over the first steps; a step that ends unfinished carries any difference of the grids
// on, growing it step by step.
//
// Where a column of more cells meets a shallow grid point, its layers above the bottom cell
// close at that corner on the point's lowest level above the bed; the corner lay 1e-10 of the
// depth off that level, and the shared point took the level of whichever column the generator
// made first, from the j = 1 bank. The bed and its mirror image then ran on grids 1e-11 m apart
// and their levels stood 9.8e-12 m apart after four steps (1e-14 on the same grid), growing
// by a factor of 100 in a step at times, until on a drawn bend they ended 0 and -1 on the
// sections' check after 125 steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "flow/mirror_pair.h"
#include "bedres_levels.h"

namespace {

constexpr int kNi = 12, kNj = 8;
constexpr double kDx = 2.0, kDy = 1.0;

struct Bank {
  const char* name;
  double crest;  // bed of the last line across at the upstream end (m)
};

// The line beside the bank under 0.1 m of water (two levels: bed and surface), the last line
// across a dry crest 0.4 m above the water, or under 0.1 m too (the shallow lines at the edge
// of the grid); the water stands at 10 m.
const Bank kBanks[] = {{"dry_crest", 10.4}, {"wet_edge", 9.9}};

double BedLevel(const Bank& b, int i, int j) {
  const double fall = 0.002 * kDx * (i - 1);
  if (j == kNj) return b.crest - fall;
  if (j == kNj - 1) return 9.9 - fall;
  if (j == kNj - 2) return 9.25 - fall;
  return (j == 2 && i >= 4 && i <= 6 ? 8.7 : 9.0) - fall;
}


class SqueezedCornerSteps : public ::testing::TestWithParam<int> {};

TEST_P(SqueezedCornerSteps, LevelsOfTheFirstStepsMirrored) {
  const Bank& bank = kBanks[GetParam()];
  // The reference column of the level (F 91) in the middle of the outflow line, its own mirror.
  char control[400];
  std::snprintf(control, sizeof control,
                "G 1 %d %d 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 %d %d\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n"
                "F 36 16\nF 33 0.3 20\nK 1 4\n",
                kNi + 2, kNj + 2, kNi, (kNj + 2) / 2);
  std::map<std::pair<int, int>, double> levels[2];
  for (int m = 0; m < 2; ++m) {
    const std::string dir = MakeTempCase(m == 0 ? "bank" : "bank-mirror");
    WriteFile(dir + "/koosurf", mirror_pair::Koosurf(
                                    kNi, kNj, kDx, kDy, [&bank](int i, int j) { return BedLevel(bank, i, j); }, m == 1));
    WriteFile(dir + "/control", control);
    ASSERT_EQ(RunBatch(dir), 0) << (m ? "mirror image" : "bed") << "\n" << Tail(dir + "/boogie", 1500);
    levels[m] = BedresLevels(dir + "/bedres.t", m == 1, kNj);
    ASSERT_FALSE(levels[m].empty()) << Tail(dir + "/boogie", 1500);
  }
  ASSERT_EQ(levels[0].size(), levels[1].size());
  double worst = 0.0, moved = 0.0;
  for (const auto& [key, z] : levels[0]) {
    const auto it = levels[1].find(key);
    ASSERT_NE(it, levels[1].end()) << "grid point " << key.first << " " << key.second;
    worst = std::max(worst, std::fabs(z - it->second));
    moved = std::max(moved, std::fabs(z - 10.0));
  }
  std::printf("%s: levels moved up to %.3e m in four steps, the images %.2e m apart\n", bank.name, moved, worst);
  EXPECT_GT(moved, 1e-4);
  EXPECT_LT(worst, 2e-13);
}

INSTANTIATE_TEST_SUITE_P(Banks, SqueezedCornerSteps, ::testing::Range(0, static_cast<int>(std::size(kBanks))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kBanks[info.param].name); });

}  // namespace
