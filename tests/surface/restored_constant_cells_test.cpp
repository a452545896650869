// The surface-cell methods continued from a restored steady flow: the flow hangs on differences
// of the pressure only, so the constant the restored pressure carries must not move the levels.
//
// The channel: 12 x 6 grid points 8 m x 2 m apart, bed slope 1/1000, a bank line 0.4 m up and a
// dry one 1.2 m up (j = 5 and 6), 4 m3/s in and out, its steady surface under F 36 2, and its
// mirror image across the centre line. A steady run refers its pressure corrections to the cell
// numbered last, a corner of the grid, so the two images' steady pressures differ by a constant
// (13.3 Pa on a drawn river bed of the option sweep, 18 x 5 points with a bank). F 36 12 and 16
// tie the top cells to the cells below so that the pressure falls to zero at the surface, which
// a restored constant misses: the first corrections took it out of the top cells alone. Each
// rule runs 20 steps of 1 s from the channel's start as it is and with 25 Pa added to its
// pressure: every level within 1e-6 m of the channel's own run. Before, 25 Pa put the levels
// 1.3 mm off (F 36 12 and 16); now they end at the same levels to the file's last digit.
// F 323 2 (here with F 36 21) raises every level by a tenth of the top cells' pressure head
// measured from zero and took the constant into the water: the channel gained 0.62 m3 in 20 s
// from its own start and 1.02 m3 (ending -13 on the water balance) with 25 Pa more, and its
// mirror image's levels ended 0.13 mm off the channel's; now the same levels, and the mirror
// image's 3e-6 m off (a run without the surface condition refers its pressure corrections to the
// cell numbered last at every iteration, a corner the mirror image has on the other bank).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "bank_channel.h"
#include "end_levels.h"

namespace {

using bank_channel::Bed;
using bank_channel::Koosurf;
using bank_channel::kNi;
using bank_channel::kNj;
using bank_channel::ShiftedPressure;
using bank_channel::SourceJ;

// The reference column (F 91) at (kNi - 1, 2) of the grid's columns, and at the mirror of that
// column in the mirror image: the columns 1 .. kNj + 1 of the G 1 grid, column j opposite
// column kNj + 2 - j.
std::string Lines(bool mirrored) { return bank_channel::Lines("restored constant", mirrored ? kNj : 2); }

std::string SteadyStart(bool mirrored) {
  return bank_channel::SteadyStart("restored-constant", mirrored, Lines(mirrored));
}


std::map<std::pair<int, int>, std::pair<double, double>> Continue(const std::string& start, bool mirrored,
                                                                  double shift, const char* rule) {
  const std::string dir = MakeTempCase("restored-constant-t");
  WriteFile(dir + "/koosurf", ReadFile(start + "/koosurf"));
  WriteFile(dir + "/bedres", ReadFile(start + "/bedres.t"));
  WriteFile(dir + "/result", ShiftedPressure(ReadFile(start + "/result.end"), shift));
  WriteFile(dir + "/control", Lines(mirrored) + rule + "F 33 1 20\nK 1 20\nF 2 YRWMHX\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  return EndLevels(dir);
}

struct Row {
  const char* name;
  const char* rule;  // control lines of the level rule
  bool mirrored;
  double shift;
  double tol;  // m
};

const Row kRows[] = {
    {"Rule12Raised", "F 36 12\n", false, 25.0, 1e-6},
    {"Rule16Raised", "F 36 16\n", false, 25.0, 1e-6},
    {"FromZeroRaised", "F 36 21\nF 323 2\n", false, 25.0, 1e-6},
    {"FromZeroMirror", "F 36 21\nF 323 2\n", true, 0.0, 1e-5},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class RestoredConstantCells : public ::testing::TestWithParam<Row> {};

TEST_P(RestoredConstantCells, LevelsEndAsTheChannelsOwn) {
  const Row& row = GetParam();
  static const std::string channelStart = SteadyStart(false);
  static const std::string mirrorStart = SteadyStart(true);
  const auto own = Continue(channelStart, false, 0.0, row.rule);
  const auto other = Continue(row.mirrored ? mirrorStart : channelStart, row.mirrored, row.shift, row.rule);
  ASSERT_FALSE(own.empty());
  ASSERT_EQ(other.size(), own.size());
  double apart = 0.0;
  for (const auto& [ij, level] : other) {
    const auto& source = own.at({ij.first, SourceJ(ij.second, row.mirrored)});
    apart = std::max(apart, std::fabs(level.second - source.second));
  }
  std::printf("%s: levels %.2e m apart\n", row.name, apart);
  EXPECT_LT(apart, row.tol);
}

INSTANTIATE_TEST_SUITE_P(SurfaceCells, RestoredConstantCells, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
