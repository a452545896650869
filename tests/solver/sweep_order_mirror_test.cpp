// A reach with a bank on one side and its mirror image across the channel, stopped after a
// few outer iterations, long before the flow has converged: what the linear sweeps leave
// unsolved in each iteration is then still in the fields. Whatever that is, a bed and its
// mirror image must leave it mirrored. The sweeps took the grid lines j one after another
// from the j = 1 bank, so each image kept a lean towards the bank its sweeps started from:
// after 12 iterations the images stood 4.7e-3 to 5.0e-3 of the mean speed apart. Taken from both
// banks towards the middle, they agree to the rounding of the sums (3e-9 here).
//
// The fast coupled driver (F 170 1) solves U, V, W, k and epsilon together by sweeps of its
// own, which kept the cell order after the single-variable sweeps had left it: its images
// stood 1.28e-3 of the mean speed apart after 12 iterations (1.41e-3 with an even count of
// lines across, 2.01e-3 with the second-order scheme), and a converged free surface over a
// bend with a bank 8.3e-3. Its sweeps now take the lines in the same order (3e-9).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "flow/mirror_pair.h"

namespace {

constexpr double kDx = 2.0, kDy = 1.0;

struct Reach {
  const char* name;
  int ni, nj;           // grid points
  const char* extra;    // further control lines
};

// An odd and an even count of lines across (a middle line of its own, or a middle pair), and
// the second-order scheme, whose sweeps read the second neighbours too.
const Reach kReaches[] = {
    {"lines_odd", 12, 8, ""},
    {"lines_even", 12, 9, ""},
    {"second_order", 12, 8, "K 6 1 1 1 0 0 0\n"},
    {"fast_coupled_odd", 12, 8, "F 170 1\n"},
    {"fast_coupled_even", 12, 9, "F 170 1\n"},
    {"fast_coupled_second_order", 12, 8, "K 6 1 1 1 0 0 0\nF 170 1\n"},
};

// The bed falls 1/500 along the reach; the bank rises over the last three lines of j, the
// last one dry; a pit on the other side.
double BedLevel(const Reach& r, int i, int j) {
  double z = 9.0 - 0.002 * kDx * (i - 1);
  if (j == r.nj) z += 1.4;
  else if (j == r.nj - 1) z += 0.6;
  else if (j == r.nj - 2) z += 0.25;
  if (j == 2 && i >= 4 && i <= 6) z -= 0.3;
  return z;
}

std::string Koosurf(const Reach& r, bool mirror) {
  return mirror_pair::Koosurf(r.ni, r.nj, kDx, kDy, [&r](int i, int j) { return BedLevel(r, i, j); }, mirror);
}

std::string Control(const Reach& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 12\n%s",
                r.ni + 2, r.nj + 2, r.extra);
  return text;
}

class SweepOrderMirror : public ::testing::TestWithParam<int> {};

TEST_P(SweepOrderMirror, UnfinishedIterationsLeaveMirroredFields) {
  const Reach& reach = kReaches[GetParam()];
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    dir[m] = MakeTempCase(m == 0 ? "reach" : "reach-mirror");
    WriteFile(dir[m] + "/koosurf", Koosurf(reach, m == 1));
    WriteFile(dir[m] + "/control", Control(reach));
    RunBatch(dir[m]);
    ASSERT_TRUE(FileExists(dir[m] + "/result.end")) << Tail(dir[m] + "/boogie", 1500);
  }
  // u, v, w: v turns its sign in the mirror image.
  double share = 0.0;
  mirror_pair::LargestMirrorDifference(reach.name, dir[0], dir[1], kDy * (reach.nj - 1), 1e-6, &share);
  EXPECT_LT(share, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Reaches, SweepOrderMirror, ::testing::Range(0, static_cast<int>(std::size(kReaches))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kReaches[info.param].name); });

}  // namespace
