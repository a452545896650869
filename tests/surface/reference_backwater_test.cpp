// F 36 10 continued from a restored steady flow: the levels it takes from the pressure of the
// reference column's bottom cell, read as a head from zero, do not hang on the constant the
// restored pressure carries.
//
// The channel: 12 x 6 grid points 8 m x 2 m apart, bed slope 1/1000, a bank line 0.4 m up and a
// dry one 1.2 m up (j = 5 and 6), 4 m3/s in and out, its steady surface under F 36 2 (task W from
// a level 1 m over the deepest line), and its mirror image across the centre line. The flow
// hangs on differences of the pressure only, and which constant a steady run leaves in it is the
// order of its cells' choice: the two mirror images of one drawn river bed restored 0.83 and
// 13.27 Pa at the reference column's bottom cell, and under F 36 10 one ended 0 and the other -13
// (-0.75 and -11.47 m3 in 100 s). Here the restored pressure of the channel gets a constant
// added (+25 Pa, -25 Pa), and the transient run of 60 steps of 1 s must end as the channel's own
// and its mirror image's do: the same exit, every level within 0.5 mm, the water within 0.02 %.
// Before, the channel ended -13 (-1.73 m3) and its mirror image 0 (+0.39 m3); with +25 Pa the
// mirror image lost 7.70 m3, with -25 Pa the channel gained 6.37 m3. Now each gains 0.47 m3,
// the levels within 0.03 mm, and each is stopped by its water balance alike (-13), which holds
// the transient levels of F 36 10 to 1e-6 of the water.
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

std::string Lines(bool mirrored) { return bank_channel::Lines("reference backwater", SourceJ(2, mirrored)); }

// The steady start of an image, in its own folder.
std::string SteadyStart(bool mirrored) {
  return bank_channel::SteadyStart("reference-backwater", mirrored, Lines(mirrored));
}


struct Outcome {
  int exit = 0;
  double gained = 0.0;  // m3, the water budget's "the grid gained"
  std::map<std::pair<int, int>, std::pair<double, double>> levels;
  std::string log;
};

Outcome Continue(const std::string& start, bool mirrored, double shift) {
  const std::string dir = MakeTempCase("reference-backwater-t");
  WriteFile(dir + "/koosurf", ReadFile(start + "/koosurf"));
  WriteFile(dir + "/bedres", ReadFile(start + "/bedres.t"));
  WriteFile(dir + "/result", ShiftedPressure(ReadFile(start + "/result.end"), shift));
  WriteFile(dir + "/control", Lines(mirrored) + "F 36 10\nF 33 1 20\nK 1 60\nF 2 YRWMHX\n");
  Outcome o;
  o.exit = RunBatch(dir);
  o.log = ReadFile(dir + "/boogie");
  const size_t at = o.log.find("water budget: the grid gained ");
  if (at != std::string::npos) o.gained = std::stod(o.log.substr(at + 30));
  // A run the water balance stopped writes no "koosurf.t"; its levels are in "bedres.csh".
  o.levels = FileExists(dir + "/koosurf.t") ? EndLevels(dir) : BedresLevels(dir + "/bedres.csh");
  return o;
}

struct ShiftRow {
  const char* name;
  bool mirrored;
  double shift;
};

const ShiftRow kRows[] = {
    {"ChannelRaised", false, 25.0},
    {"ChannelLowered", false, -25.0},
    {"Mirror", true, 0.0},
    {"MirrorRaised", true, 25.0},
};

void PrintTo(const ShiftRow& row, std::ostream* os) { *os << row.name; }

class RestoredPressureConstant : public ::testing::TestWithParam<ShiftRow> {};

TEST_P(RestoredPressureConstant, ReferenceBackwaterEndsAsTheChannel) {
  const ShiftRow& row = GetParam();
  static const std::string channelStart = SteadyStart(false);
  static const Outcome channel = Continue(channelStart, false, 0.0);
  // The channel's own restored pressure (it ended -13, 1.73 m3 short, on the constant its steady
  // run had left, 6.78 Pa there, while its mirror image ended 0, +0.39 m3). Its transient levels
  // keep no water, and the balance holds the run to 1e-6 of it: it gains 0.47 m3 of 699 m3 and
  // stops, as every image does.
  EXPECT_EQ(channel.exit, ExitStatus(-13)) << "the grid gained " << channel.gained << " m3";
  const std::string start = row.mirrored ? SteadyStart(true) : channelStart;
  const Outcome image = Continue(start, row.mirrored, row.shift);
  EXPECT_EQ(image.exit, channel.exit) << "the grid gained " << image.gained << " m3, the channel " << channel.gained;
  EXPECT_NEAR(image.gained, channel.gained, 0.14) << "0.02 % of the channel's 699 m3";
  ASSERT_FALSE(channel.levels.empty());
  ASSERT_EQ(image.levels.size(), channel.levels.size());
  int wet = 0;
  double apart = 0.0;
  for (const auto& [ij, level] : image.levels) {
    const auto& source = channel.levels.at({ij.first, SourceJ(ij.second, row.mirrored)});
    if (!(source.second > source.first + 0.01)) continue;
    ++wet;
    apart = std::max(apart, std::fabs(level.second - source.second));
    EXPECT_NEAR(level.second, source.second, 5e-4) << "at " << ij.first << " " << ij.second;
  }
  EXPECT_GE(wet, kNi * (kNj - 2));
  std::printf("channel: exit %d, gained %.4f m3; %s: exit %d, gained %.4f m3, levels %.2e m apart\n", channel.exit,
              channel.gained, row.name, image.exit, image.gained, apart);
}

INSTANTIATE_TEST_SUITE_P(ReferenceBackwater, RestoredPressureConstant, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ShiftRow>& info) { return std::string(info.param.name); });

}  // namespace
