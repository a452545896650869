// Bed roughness from the bed points (task letter K) on the sloping channel of 20 x 6 grid
// points 16 m by 2 m apart (bed 2 - (i - 1) / 64, 1 m of water), columns i 2..20, j 2..6.
// Column (i, j) spans x 16 (i - 2) .. 16 (i - 1) and y 2 (j - 2) .. 2 (j - 1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "gridgen_fixture.h"

namespace {

double BedAt(double x) { return 2.0 - x / 1024.0; }

// Four points in column (i, j), `above` metres above the bed vertically.
std::string PointsIn(int i, int j, double above) {
  std::string text;
  char line[120];
  const double x0 = 16.0 * (i - 2), y0 = 2.0 * (j - 2);
  for (auto [dx, dy] : {std::pair{4.0, 0.5}, std::pair{12.0, 0.5}, std::pair{4.0, 1.5}, std::pair{12.0, 1.5}}) {
    std::snprintf(line, sizeof line, "E %.9f %.9f %.12f\n", x0 + dx, y0 + dy, BedAt(x0 + dx) + above);
    text += line;
  }
  return text;
}

using ColumnRoughness = std::map<std::pair<int, int>, double>;

ColumnRoughness ReadBedrough(const std::string& path, int* lines) {
  ColumnRoughness r;
  std::istringstream in(ReadFile(path));
  std::string tag;
  int i = 0, j = 0;
  double v = 0.0;
  *lines = 0;
  while (in >> tag >> i >> j >> v) {
    EXPECT_EQ(tag, "B");
    r[{i, j}] = v;
    ++*lines;
  }
  return r;
}

std::string RoughnessCase(const std::string& name, const std::string& f295, const std::string& geodata,
                          const std::string& koosurf = ChannelKoosurf()) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control", "G 1 22 8 6 1\n" + f295 + "F 2 YKX\n");
  if (!geodata.empty()) WriteFile(dir + "/geodata", geodata + "Z 0 0 0\n");
  return dir;
}

}  // namespace

// Points on the bed plane give 0, fixed for the spreading; points 0.1 m above the sloping
// bed give F 295 (here 2) times their distance from the plane, 0.1 m times the cosine of
// the slope; the columns between take values between the two.
TEST(BedRoughnessFromPoints, ScatterAndSpreading) {
  const std::string dir =
      RoughnessCase("rough_spread", "F 295 2\n", PointsIn(5, 3, 0.0) + PointsIn(12, 4, 0.1));
  ASSERT_EQ(RunBatch(dir), 0) << ReadFile(dir + "/boogie");
  int lines = 0;
  const ColumnRoughness r = ReadBedrough(dir + "/bedrough.new", &lines);
  EXPECT_EQ(lines, 95);
  EXPECT_EQ(r.at({5, 3}), 0.0);
  const double cosine = 1.0 / std::sqrt(1.0 + 1.0 / (1024.0 * 1024.0));
  EXPECT_NEAR(r.at({12, 4}), 2.0 * 0.1 * cosine, 2e-6);
  for (int i = 6; i <= 11; ++i) {
    EXPECT_GT(r.at({i, 3}), 0.0) << i;
    EXPECT_LT(r.at({i, 3}), r.at({12, 4})) << i;
  }
  // Farther from the zero column, closer to the rough one.
  EXPECT_LT(r.at({7, 3}), r.at({10, 3}));
}

// With F 295 0 every column with points is fixed at 0, and so is everything spread from them.
TEST(BedRoughnessFromPoints, ZeroFactorGivesZero) {
  const std::string dir = RoughnessCase("rough_zero", "F 295 0\n", PointsIn(12, 4, 0.1) + PointsIn(15, 2, 0.3));
  ASSERT_EQ(RunBatch(dir), 0);
  int lines = 0;
  const ColumnRoughness r = ReadBedrough(dir + "/bedrough.new", &lines);
  EXPECT_EQ(r.at({12, 4}), 0.0);
  EXPECT_EQ(r.at({15, 2}), 0.0);
  EXPECT_EQ(r.at({3, 6}), 0.0);
}

// Dry columns (no cells) get no line; without bed points nothing is made.
TEST(BedRoughnessFromPoints, DryColumnsAndNoPoints) {
  // The points i >= 18 lie 0.5 m above the water: columns 19 and 20 are dry.
  const std::string koosurf =
      Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, [](int i, int) { return i >= 18 ? -0.5 : 1.0; });
  std::string dir = RoughnessCase("rough_dry", "F 295 1\n", PointsIn(12, 4, 0.1), koosurf);
  ASSERT_EQ(RunBatch(dir), 0);
  int lines = 0;
  const ColumnRoughness r = ReadBedrough(dir + "/bedrough.new", &lines);
  for (int j = 2; j <= 6; ++j) {
    EXPECT_EQ(r.count({19, j}), 0u) << j;
    EXPECT_EQ(r.count({20, j}), 0u) << j;
    EXPECT_EQ(r.count({17, j}), 1u) << j;
  }

  dir = RoughnessCase("rough_none", "F 295 1\n", "");
  ASSERT_EQ(RunBatch(dir), 0);
  EXPECT_FALSE(FileExists(dir + "/bedrough.new"));
  EXPECT_NE(ReadFile(dir + "/boogie").find("Task letter K: no bed points, no bed roughness made\n"), std::string::npos);
}

// Points in every column of the lines i = 5 (on the bed) and i = 12 (0.1 m above it, F 295
// 2): between them the spreading is one-dimensional on equal faces, so the roughness rises
// linearly, 1/7 of 0.2 m per column.
TEST(BedRoughnessFromPoints, SpreadingBetweenTwoFixedLinesIsLinear) {
  std::string points;
  for (int j = 2; j <= 6; ++j) points += PointsIn(5, j, 0.0) + PointsIn(12, j, 0.1);
  const std::string dir = RoughnessCase("rough_linear", "F 295 2\n", points);
  ASSERT_EQ(RunBatch(dir), 0);
  int lines = 0;
  const ColumnRoughness r = ReadBedrough(dir + "/bedrough.new", &lines);
  const double top = r.at({12, 4});
  for (int j = 2; j <= 6; ++j)
    for (int i = 6; i <= 11; ++i) EXPECT_NEAR(r.at({i, j}), top * (i - 5) / 7.0, 1e-3 * top) << i << " " << j;
}
