// A reach with a bank on one side and a block refined three times over its middle (F 130), the
// window its own mirror image across the channel, run with its mirror image and stopped after a
// few outer iterations, long before the flow has converged. The serial sweeps take the lines j
// of each block from both banks towards the middle; the refined block stands in the arrays
// beyond the lines of the grid around it (its lines j numbered on from there), so the lines of
// the two blocks were taken as one run: the first line of the reach, then the last line of the
// refined block, and so on, each pairing a line of the one block with a line of the other. Each
// image swept in that order from its own first bank: here they stood 7.5e-2 of the mean speed
// apart after 12 iterations (4.0e-2 with the fast coupled driver), on a drawn bend 0.31 after
// one iteration and still 1.2e-3 once converged with F 114 1. Each block's lines are now a run
// of their own.
//
// What is left is the refined block's grid: its points divide the coarse quadrilaterals by the
// decimal weights 0.66667, 0.33333, 0.22222 and 0.44444, which put them up to about 1e-5 of their
// own coordinates off the exact thirds, and not alike in a bed and its mirror image (a point a
// third across a quadrilateral from the one bank is two thirds across from the other). The
// cells are matched within a millimetre, and the fields agree within 5e-5 of the mean speed
// after 12 iterations; divided by exact thirds (tried on such a reach), the images agreed to 6e-10.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "common/batch.h"
#include "flow/mirror_pair.h"

namespace {

constexpr double kDx = 2.0, kDy = 1.0;

struct Reach {
  const char* name;
  int nj;             // grid points across; 12 points along
  int j1, j2;         // the refined window's lines j (F 130), its own mirror image
  const char* extra;  // further control lines
};

// A middle column of its own and a middle pair of columns in the window, and the fast coupled
// driver, whose sweeps take the lines in the same order.
const Reach kReaches[] = {
    {"middle_column", 12, 7, 7, ""},
    {"middle_pair", 11, 6, 7, ""},
    {"fast_coupled", 12, 7, 7, "F 170 1\n"},
};

// The bed falls 1/500 along the reach; the bank rises over the last three lines of j, the
// last one dry; a pit on the other side, upstream of the refined block.
double BedLevel(const Reach& r, int i, int j) {
  double z = 9.0 - 0.002 * kDx * (i - 1);
  if (j == r.nj) z += 1.4;
  else if (j == r.nj - 1) z += 0.6;
  else if (j == r.nj - 2) z += 0.25;
  if (j == 2 && i >= 2 && i <= 3) z -= 0.3;
  return z;
}

std::string Control(const Reach& r) {
  // The refined block over lines i 4..7 and j1 - 2..j2 + 1, 3 (j2 - j1) + 10 lines across
  // beyond the reach's.
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 14 %d 6 1\nF 130 6 6 %d %d\nF 238 1 10.0\nF 2 YWHX\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\n"
                "W 1 50\nF 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 12\n%s",
                r.nj + 2 + 3 * (r.j2 - r.j1) + 12, r.j1, r.j2, r.extra);
  return text;
}

class RefinedBlockMirror : public ::testing::TestWithParam<int> {};

TEST_P(RefinedBlockMirror, UnfinishedIterationsLeaveMirroredFields) {
  const Reach& reach = kReaches[GetParam()];
  ASSERT_EQ(reach.j1 + reach.j2, reach.nj + 2) << "the window is not its own mirror image";
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    dir[m] = MakeTempCase(m == 0 ? "refined" : "refined-mirror");
    WriteFile(dir[m] + "/koosurf",
              mirror_pair::Koosurf(12, reach.nj, kDx, kDy, [&reach](int i, int j) { return BedLevel(reach, i, j); },
                                   m == 1));
    WriteFile(dir[m] + "/control", Control(reach));
    RunBatch(dir[m]);
    ASSERT_TRUE(FileExists(dir[m] + "/result.end")) << Tail(dir[m] + "/boogie", 1500);
  }
  double share = 0.0;
  mirror_pair::LargestMirrorDifference(reach.name, dir[0], dir[1], kDy * (reach.nj - 1), 1e-3, &share);
  EXPECT_LT(share, 3e-4);
}

INSTANTIATE_TEST_SUITE_P(Reaches, RefinedBlockMirror, ::testing::Range(0, static_cast<int>(std::size(kReaches))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kReaches[info.param].name); });

}  // namespace