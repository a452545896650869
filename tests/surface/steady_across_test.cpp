// The steady levels across the flow. A riffle channel 100 m x 8 m (26 x 5 grid points 4 m x 2 m
// apart, the water falling 1/1000 from 10 m, pools 1.15 m and riffles 0.45 m deep in turn every
// 50 m, level across), 5 m3/s, Strickler 50, the reference column of G 6 at grid point 20 4.
// The conveyance levels F 36 9 converge with the grid line of the reference column standing
// 2.1 cm above the mean of its neighbours across on a bed that is level across; such a run stops
// at the end, before anything is written. The level-correction equations F 36 4, 7 and 8 stood
// 5.2, 2.3 and 2.3 cm off there (5.1 times the larger of 5 mm and 2 % of the depth for F 36 4)
// and stopped too: the columns below the reference column reach no held column through their
// equations, and the reach followed the constant the solver's sweeps left in it. That reach now
// takes the height at which the reference column's own equation holds, and the three end level
// across as the corner-level update F 36 2 does.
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

constexpr double kPi = 3.14159265358979323846;

std::string RiffleKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 26; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double x = (i - 1) * 4.0, water = 10.0 - 0.001 * x;
      const double depth = 0.8 + 0.35 * std::cos(2.0 * kPi * x / 50.0);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 2.0, water - depth, water);
      text += line;
    }
  return text;
}

std::string Control(const char* method) {
  return std::string("T riffle\nG 1 28 7 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 5.000\nF 237 2 5.000\nW 1 50\nF 70 1\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 20 4\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n"
                     "K 1 2000 20\nF 36 ") +
         method + "\n";
}

// Largest |level - mean of its two neighbours across| over the larger of 5 mm and 2 % of the
// depth, over the grid points of "koosurf.t" inside the lines 2 .. 25 and 2 .. 4.
double AcrossDeparture(const std::string& koosurf) {
  std::map<std::pair<int, int>, std::pair<double, double>> pts;  // bed, water
  std::istringstream in(koosurf);
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> i >> j >> x >> y >> bed >> water) pts[{i, j}] = {bed, water};
  double worst = 0.0;
  for (i = 2; i <= 25; ++i)
    for (j = 2; j <= 4; ++j) {
      const double z = pts.at({i, j}).second, depth = z - pts.at({i, j}).first;
      const double off = std::fabs(z - 0.5 * (pts.at({i, j - 1}).second + pts.at({i, j + 1}).second));
      worst = std::max(worst, off / std::max(0.005, 0.02 * depth));
    }
  return worst;
}

TEST(SteadyAcross, ConveyanceLevelsStopWithALineOffItsNeighbours) {
  const std::string dir = MakeTempCase("steady-across-9");
  WriteFile(dir + "/koosurf", RiffleKoosurf());
  WriteFile(dir + "/control", Control("9"));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error in surface update: at the end of the steady run (iteration "), std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("the water surface departs across the flow from a smooth shape by "), std::string::npos);
  EXPECT_NE(log.find("above 2 times): the levels of F 36 9 settled with a grid line standing off its neighbours"),
            std::string::npos);
  EXPECT_EQ(log.find("Solution converged"), std::string::npos);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

class LevelCorrectionsAcross : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelCorrectionsAcross, EndLevelAcross) {
  const std::string dir = MakeTempCase("steady-across-c");
  WriteFile(dir + "/koosurf", RiffleKoosurf());
  WriteFile(dir + "/control", Control(GetParam()));
  ASSERT_EQ(RunBatch(dir), 0) << "F 36 " << GetParam() << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  EXPECT_LT(AcrossDeparture(ReadFile(dir + "/koosurf.t")), 0.1) << "F 36 " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Methods, LevelCorrectionsAcross, ::testing::Values("4", "7", "8"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string("F36_") + i.param; });

TEST(SteadyAcross, CornerLevelsEndLevelAcross) {
  const std::string dir = MakeTempCase("steady-across-2");
  WriteFile(dir + "/koosurf", RiffleKoosurf());
  WriteFile(dir + "/control", Control("2"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  EXPECT_LT(AcrossDeparture(ReadFile(dir + "/koosurf.t")), 0.1);
}

}  // namespace
