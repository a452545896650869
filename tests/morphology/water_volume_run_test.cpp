// The water of a sediment run: each morphology step is a time step of the flow, and its water is
// judged as a transient water run's, against what the groups let in and out and what the bed
// change moved out of the water (a bed that rises under a level displaces the water over it). The
// channel starts from its converged flow under a fixed lid; the feed is ten times its capacity, so
// the bed rises by millimetres within seconds and the water it displaces is several times the
// row's allowance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

// 20 x 3 columns of 0.5 m x 0.4 m, 6 cells over 0.2 m, falling 1/1000, 0.12 m3/s.
ChannelCase WideChannel() {
  ChannelCase c;
  c.nx = 20;
  c.ny = 3;
  c.nz = 6;
  c.dx = 0.5;
  c.dy = 0.4;
  c.depth = 0.2;
  c.slope = 0.001;
  c.discharge = 120.0;
  return c;
}

const char* const kSand = "S 1 0.0002 0.025\nN 0 1 1.0\nF 263 2 1\n";

const Files& WideChannelFlow() {
  static const Files files = ConvergedFlow(WideChannel(), kSand, "water-volume-flow");
  return files;
}

// The figure after `label` in the log, or NaN.
double FigureAfter(const std::string& log, const std::string& label) {
  const size_t at = log.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::stod(log.substr(at + label.size()));
}

struct WaterRow {
  const char* name;
  const char* options;  // level method and bed rule
  int steps;
  bool displaces;       // the bed moves the grid under the water
  int code;             // 0, or the balance's -13
};

void PrintTo(const WaterRow& row, std::ostream* os) { *os << row.name; }

class SedimentRunWater : public ::testing::TestWithParam<WaterRow> {};

TEST_P(SedimentRunWater, GridWaterIsTheStartPlusTheBooks) {
  const WaterRow& row = GetParam();
  Files files;
  [&] { ASSERT_NO_FATAL_FAILURE(files = WideChannelFlow()); }();
  const std::string dir =
      CaseWith(Control(WideChannel(), "URSX",
                       std::string(kSand) + "M 1 1 0.03\nF 37 2\nF 106 0.05\nF 1 J\nF 91 20 2\nF 33 0.3 20\nK 1 " +
                           std::to_string(row.steps) + "\n" + row.options),
               files, "water-volume");
  EXPECT_EQ(RunBatch(dir), ExitStatus(row.code)) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  ASSERT_NE(log.find("\nwater volume "), std::string::npos) << Tail(dir + "/boogie", 3000);
  if (row.code != 0) {
    EXPECT_NE(log.find("Balance failed: water volume "), std::string::npos) << Tail(dir + "/boogie", 3000);
    return;
  }
  // The groups let in and out 0.12 m3/s alike: what the grid gained is what the bed gave up.
  const double gained = FigureAfter(log, "water budget: the grid gained ");
  const double displaced = FigureAfter(log, "the bed change displaced ");
  ASSERT_TRUE(std::isfinite(gained) && std::isfinite(displaced)) << Tail(dir + "/boogie", 3000);
  EXPECT_NEAR(gained + displaced, 0.0, 2e-4) << Tail(dir + "/boogie", 3000);
  EXPECT_NEAR(FigureAfter(log, "\nwater volume "), 0.0, 1e-6);
  // The flux level change's sections over the run: the water the bed displaced left the columns
  // upstream of a line without crossing it (unbooked, up to 3 % of the inflow here).
  if (std::string(row.options).find("F 36 5") != std::string::npos) {
    EXPECT_NEAR(FigureAfter(log, "\nwater sections "), 0.0, 0.1) << Tail(dir + "/boogie", 3000);
  }
  if (row.displaces) {
    // The bed rose by several millimetres: its water is several times the allowance of 1 mm
    // over the wet 12 m2.
    EXPECT_GT(displaced, 0.03);
  } else {
    EXPECT_EQ(displaced, 0.0);
  }
}

// The flux level change keeps the water to rounding with the grid held or moved by the bed; under
// a fixed lid only the bed moves the water; the rules of the surface cells keep it as in a water
// run, with the grid's bed held or moved (the continuity rule under a held grid bed made 0.022 m3
// in 9 s, 0.40 m3 or 16 % in 30 s, before its flow kept the water the outflow line's rule took).
const WaterRow kRows[] = {
    {"FluxLevelsMovingBed", "F 36 5\nF 255 0\n", 40, true, 0},
    {"FixedLidMovingBed", "F 255 0\n", 40, true, 0},
    {"FluxLevelsHeldGrid", "F 36 5\nF 255 2\n", 40, false, 0},
    {"ContinuityRuleHeldGrid", "F 36 16\nF 255 2\n", 30, false, 0},
    {"ContinuityRuleMovingBed", "F 36 16\nF 255 0\n", 40, true, 0},
    {"ColumnBalanceHeldGrid", "F 36 12\nF 255 2\n", 30, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Morphology, SedimentRunWater, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<WaterRow>& info) { return std::string(info.param.name); });

}  // namespace
