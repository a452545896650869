// The alternative driver (F 328 1) under the transient surface-cell methods F 36 11 and 12,
// each a fresh korvu-batch run against the default driver on the same bed: a channel of
// 12 x 4 columns of 2 m x 1 m, 4 cells deep, bed 9.4 - 0.001 x with a bump of up to 0.375 m
// at x = 12 m that rises across the channel, water at 10.0 m, 1 m3/s, 40 steps of 0.5 s.
//
// Both methods set F 181 1: the top cells take the surface condition in the pressure
// correction. The alternative driver took it for F 36 13 to 19 only, so under 11 and 12 its
// top cells kept a closed top while the surface cells moved their levels: its end levels stood
// 4.1 and 6.0 cm from the default driver's on this bed (on the sweep's drawn beds one mirror
// image diverged while the other ended 0, and levels stood up to 0.28 m apart). Now 1e-6 and
// 1.8e-3 m. Below it, a steady reach cut by a line with a gap of one column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"

namespace {

constexpr int kNx = 12, kNy = 4;

std::string BumpKoosurf() {
  std::string out;
  for (int i = 1; i <= kNx + 1; ++i)
    for (int j = 1; j <= kNy + 1; ++j) {
      const double x = (i - 1) * 2.0, y = (j - 1) * 1.0;
      const double bed = 9.4 - 0.001 * x + 0.25 * std::exp(-(x - 12.0) * (x - 12.0) / 6.0) * (0.5 + y / kNy);
      char line[120];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.000000\n", i, j, x, y, bed);
      out += line;
    }
  return out;
}

std::string Control(int method, const std::string& driver) {
  char text[600];
  std::snprintf(text, sizeof text,
                "T bump\nG 1 %d %d 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 1.0\nF 237 2 1.0\nW 1 40\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 12 2\nG 6 1 0 0 0.5 0.01\nF 33 0.5 10\n"
                "K 1 40\nF 36 %d\n",
                kNx + 3, kNy + 3, method);
  return text + driver;
}

// The end levels of "koosurf.t", by grid point.
std::map<std::pair<int, int>, double> EndLevels(const std::string& dir) {
  std::map<std::pair<int, int>, double> levels;
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
  while (in >> i >> j >> x >> y >> bed >> level) levels[{i, j}] = level;
  return levels;
}

std::map<std::pair<int, int>, double> RunCase(const std::string& name, int method, const std::string& driver) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", BumpKoosurf());
  WriteFile(dir + "/control", Control(method, driver));
  EXPECT_EQ(RunBatch(dir), 0) << name << "\n" << Tail(dir + "/boogie", 1500);
  return EndLevels(dir);
}

struct MethodRow {
  int method;
  double within;  // m, the alternative driver's end levels against the default driver's
};

class AlternativeDriverSurfaceCells : public ::testing::TestWithParam<MethodRow> {};

TEST_P(AlternativeDriverSurfaceCells, EndLevelsFollowTheDefaultDriver) {
  const MethodRow row = GetParam();
  const std::string tag = "f36_" + std::to_string(row.method);
  const auto base = RunCase(tag + "_default", row.method, "");
  const auto alt = RunCase(tag + "_f328", row.method, "F 328 1\n");
  ASSERT_EQ(base.size(), static_cast<size_t>((kNx + 1) * (kNy + 1)));
  ASSERT_EQ(alt.size(), base.size());
  double apart = 0.0, moved = 0.0;
  for (const auto& [point, level] : base) {
    apart = std::max(apart, std::fabs(alt.at(point) - level));
    moved = std::max(moved, std::fabs(level - 10.0));
  }
  // The surface did move, so agreeing levels are not both the start.
  EXPECT_GT(moved, 0.01);
  EXPECT_LT(apart, row.within) << "F 36 " << row.method;
}

INSTANTIATE_TEST_SUITE_P(Methods, AlternativeDriverSurfaceCells,
                         ::testing::Values(MethodRow{11, 5e-4}, MethodRow{12, 3e-3}),
                         [](const ::testing::TestParamInfo<MethodRow>& info) {
                           return "F36_" + std::to_string(info.param.method);
                         });

// A reach of 20 x 11 points at 1.5 m x 0.5 m (bed 4.0 - 0.0008 x, water 4.6 m, 0.6 m3/s, 4
// cells a column) cut by grid line i = 9 raised to 4.75 m but at its points j = 3 and 4: the
// water passes a gap of one column. The default driver converges in 670 iterations; the
// alternative driver settled into a cycle (largest residual 4.6e3 for 12 000 iterations,
// sections 0.47 % off, the images 0.11 to 3.05 apart): it relaxed epsilon's fixed wall values
// like free ones and had no under-relaxed face smoothing. It now ends on the default driver's
// field.
std::string GapKoosurf() {
  std::string out;
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 11; ++j) {
      const double x = (i - 1) * 1.5, y = (j - 1) * 0.5;
      const double bed = i == 9 && j != 3 && j != 4 ? 4.75 : 4.0 - 0.0008 * x;
      char line[120];
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f 4.60000\n", i, j, x, y, bed);
      out += line;
    }
  return out;
}

TEST(AlternativeDriverGap, ConvergesToTheDefaultDriversField) {
  std::map<int, std::vector<double>> fields[2];
  for (int k = 0; k < 2; ++k) {
    const std::string dir = MakeTempCase(k == 0 ? "gap_default" : "gap_f328");
    WriteFile(dir + "/koosurf", GapKoosurf());
    WriteFile(dir + "/control", std::string("T gap\nG 1 22 13 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 0.600\nF 237 2 0.600\n"
                                            "W 1 40\nK 1 1500\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n") +
                                    (k == 1 ? "F 328 1\n" : ""));
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Solution converged"), std::string::npos) << k << "\n" << Tail(dir + "/boogie", 1500);
    fields[k] = ResultCellValues(dir + "/result.end");
  }
  ASSERT_FALSE(fields[0].empty());
  ASSERT_EQ(fields[0].size(), fields[1].size());
  double speed = 0.0, apart = 0.0;
  for (const auto& [c, v] : fields[0]) {
    ASSERT_GE(v.size(), 3u);
    const std::vector<double>& w = fields[1].at(c);
    speed += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int e = 0; e < 3; ++e) apart = std::max(apart, std::fabs(v[e] - w[e]));
  }
  speed /= static_cast<double>(fields[0].size());
  EXPECT_LT(apart / speed, 1e-6);
}

}  // namespace
