// Still water over a sloping dry bank with the total (hydrostatic) pressure, F 181 1 or 3, which
// the surface-cell level methods switch on. The bank's columns have fewer cells than the channel's
// and cells of unequal height, and the columns at the water's edge hold a single cell. There the
// weight of the water in the vertical equation and the hydrostatic part of the pressure gradient
// must cancel cell by cell, and the horizontal pressure force must carry no hydrostatic part:
// before they did, a single-cell column fell at the full weight of its water, the cells of unequal
// height were pushed sideways, and the first iteration put 4.7 m/s into the still water (the run
// diverged in the first step).
//
// Each row is a fresh korvu-batch run of 2 s (4 steps of 0.5 s): 10 x 6 grid points, 16 m x 2 m
// columns, a flat bed along the channel at 10 m with the bed rising 0.25 m a grid line across
// (the last two lines dry), and a horizontal surface at 11 m: a section of 4 m2. The driver needs
// a discharge: 1e-3 m3/s goes in and out, a mean speed of 2.5e-4 m/s. No current may exceed three
// times that, and every level stays within 1 mm of 11 m.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "common/batch.h"

namespace {

struct StillRow {
  const char* name;
  const char* lines;  // control lines of the level method and the pressure
};

const StillRow kStillRows[] = {
    {"FluxLevels5Total1", "F 36 5\nF 181 1\n"},
    {"FluxLevels5Total3", "F 36 5\nF 181 3\n"},
    {"SurfaceCells1", "F 36 1\nF 179 0 0\n"},
    {"SurfaceCells16", "F 36 16\nF 179 0 0\n"},
    {"SurfaceCells11", "F 36 11\nF 179 0 0\n"},
    // With the relaxation and the pressure block correction of cases/channel: the block
    // correction must keep the surface cells at their fraction of the cell below, on columns
    // of one to five cells.
    {"FluxLevels5Total1Channel", "F 36 5\nF 181 1\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n"},
    {"FluxLevels5Total3Channel", "F 36 5\nF 181 3\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n"},
    {"SurfaceCells1Channel", "F 36 1\nF 179 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n"},
    {"SurfaceCells16Channel", "F 36 16\nF 179 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n"},
};

void PrintTo(const StillRow& row, std::ostream* os) { *os << row.name; }

std::string BankKoosurf() {
  std::string text;
  char line[200];
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 6; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 16.0, (j - 1) * 2.0,
                    10.0 + 0.25 * (j - 1), 11.0);
      text += line;
    }
  return text;
}

class StillWaterOnABank : public ::testing::TestWithParam<StillRow> {};

TEST_P(StillWaterOnABank, StaysAtRest) {
  const StillRow& row = GetParam();
  const std::string dir = MakeTempCase("still_bank");
  WriteFile(dir + "/koosurf", BankKoosurf());
  WriteFile(dir + "/control", std::string("T still water on a bank\nG 1 12 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\n"
                                          "F 237 1 0.001\nF 237 2 0.001\nF 91 10 4\nK 1 4 20\n"
                                          "F 2 YWMHX\nF 33 0.5 10\n") +
                                  row.lines);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Iter: 4,"), std::string::npos);
  const double mean = 0.001 / 4.0;
  double vmax = 0.0;
  const auto cells = ResultCells(dir + "/result.end");
  for (const auto& v : cells) vmax = std::max(vmax, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  const int fields = static_cast<int>(cells.size());
  EXPECT_GT(fields, 50);
  EXPECT_LE(vmax, 3.0 * mean);
  std::istringstream levels(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0, points = 0;
  double x = 0.0, y = 0.0, b = 0.0, z = 0.0;
  while (levels >> i >> j >> x >> y >> b >> z) {
    ++points;
    if (b < 11.0) {
      EXPECT_NEAR(z, 11.0, 0.001) << i << " " << j;
    }
  }
  EXPECT_EQ(points, 60);
}

INSTANTIATE_TEST_SUITE_P(Flow, StillWaterOnABank, ::testing::ValuesIn(kStillRows),
                         [](const ::testing::TestParamInfo<StillRow>& info) { return std::string(info.param.name); });

}  // namespace
