// A converged steady surface continued from its own files (task R reading "result.end" and
// "bedres.t") stays where it is. A channel 52 m x 6 m (14 x 5 grid points 4 m x 1.5 m apart,
// the bed falling 1/500 and rising 0.35 (y / 6)^2 m towards one bank, a 0.25 m mound at x = 40
// m), 2 m3/s, the reference column of F 91 at the outlet. The first update of a run takes its
// reference level from the top of the reference cell: from rest that is the start level, from
// the restored surface a level 2.6 mm under the one the run converged against, and the
// continued run lowered the whole surface by 1.9 to 2.9 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"

namespace {

std::string MoundKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 14; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double x = (i - 1) * 4.0, y = (j - 1) * 1.5;
      const double bed = 9.0 - x / 500.0 + 0.35 * (y / 6.0) * (y / 6.0) +
                         0.25 * std::exp(-((x - 40.0) * (x - 40.0) + (y - 3.0) * (y - 3.0)) / 8.0);
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, x, y, bed, 9.6 - x / 1000.0);
      text += line;
    }
  return text;
}

// Water level by grid point of a "koosurf.t".
std::map<std::pair<int, int>, double> Levels(const std::string& text) {
  std::map<std::pair<int, int>, double> z;
  std::istringstream in(text);
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> i >> j >> x >> y >> bed >> water) z[{i, j}] = water;
  return z;
}

struct RestartRow {
  const char* name;
  const char* lines;  // the level method and its reference update
};

class SteadySurfaceRestart : public ::testing::TestWithParam<RestartRow> {};

TEST_P(SteadySurfaceRestart, ConvergedSurfaceContinuedFromItsFilesStays) {
  const RestartRow& row = GetParam();
  const std::string control = std::string(
                                  "T restart\nG 1 16 7 5 1\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nW 1 50\nF 70 1\n"
                                  "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 14 3\nF 148 0.7\nK 1 2000 20\n") +
                              row.lines;
  const std::string dir = MakeTempCase("steadyrestart");
  WriteFile(dir + "/koosurf", MoundKoosurf());
  WriteFile(dir + "/control", control + "F 2 YWHX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  const auto converged = Levels(ReadFile(dir + "/koosurf.t"));
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  WriteFile(dir + "/control", control + "F 2 YRWHX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  const auto continued = Levels(ReadFile(dir + "/koosurf.t"));
  ASSERT_EQ(continued.size(), 70u);
  ASSERT_EQ(converged.size(), 70u);
  double largest = 0.0;
  for (const auto& [point, z] : converged) largest = std::max(largest, std::fabs(continued.at(point) - z));
  // What the two runs' convergence leaves (each settles its levels within a few tenths of a
  // millimetre), far below the 1.9 mm the whole surface moved by.
  EXPECT_LT(largest, 0.0005) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, SteadySurfaceRestart,
    ::testing::Values(RestartRow{"corner_levels", "F 36 2\nG 6 1 0 0 0.5 0.01\n"},
                      RestartRow{"lid_reference", "F 36 0\nG 6 1 0 0 0.1 0.01\n"}),
    [](const ::testing::TestParamInfo<RestartRow>& i) { return std::string(i.param.name); });

}  // namespace
