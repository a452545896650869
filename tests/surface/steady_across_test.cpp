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

// A bar that rises out of the water in the middle of a reach, and its mirror image across: 24 x
// 5 grid points 4 m x 1.5 m apart, the bed falling 1/1000 from 9.274 m, 2.151 m3/s, the water
// 0.7 m deep; a scour hole 0.35 to 0.5 m deep on the lines i = 9 and 10 at j = 2 and 3, then a
// bar on j = 2 (0.5, 0.75, 0.62, 0.3 m high on the lines i = 11 to 14, its crest grid point 12 2
// dry) and lower beside it on j = 3; the reference column at grid point 20 2 (20 4 on the
// image). The columns beside the dry point lose the links along the flow that hold them: F 36 4
// and F 36 9 settled with the point before the bar's head 2 cm above its neighbours across and
// the one behind it (13 2, 4 cm deep) 2.1 cm below them, 4.2 times the larger of 5 mm and 2 % of
// the depth, and ended 0, as the check across took every point with a dry one among its eight
// neighbours for the water's edge. They now stop with the method and the figure; F 36 2 stays
// within 1 times there and ends 0.
double BarBed(int i, int j) {
  double b = 9.274 - 0.004 * (i - 1);
  if ((i == 9 || i == 10) && (j == 2 || j == 3)) b -= (i == 9 && j == 3) ? 0.5 : 0.35;
  const double bar[4] = {0.5, 0.75, 0.62, 0.3};  // lines 11 to 14
  if (i >= 11 && i <= 14) {
    if (j == 2) b += bar[i - 11];
    if (j == 3) b += 0.8 * bar[i - 11] * (i > 11 ? 0.9 : 0.2);
  }
  return b;
}

std::string BarKoosurf(bool mirrored) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 24; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double x = (i - 1) * 4.0;
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, x, (j - 1) * 1.5,
                    BarBed(i, mirrored ? 6 - j : j), 10.0 - 0.001 * x);
      text += line;
    }
  return text;
}

struct BarRow {
  const char* name;
  const char* method;
  bool mirrored;
  bool stops;
};

class BarHeadAcross : public ::testing::TestWithParam<BarRow> {};

TEST_P(BarHeadAcross, PointsBesideTheDryHeadAreMeasured) {
  const BarRow& row = GetParam();
  const std::string dir = MakeTempCase("steady-across-bar");
  WriteFile(dir + "/koosurf", BarKoosurf(row.mirrored));
  WriteFile(dir + "/control",
            std::string("T bar\nG 1 26 7 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 2.151\nF 237 2 2.151\nW 1 50\nF 70 1\n"
                        "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\nK 1 2000 20\n") +
                (row.mirrored ? "F 91 20 4\n" : "F 91 20 2\n") + "F 36 " + row.method + "\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  const int j = row.mirrored ? 4 : 2;  // the bar's line
  if (row.stops) {
    EXPECT_EQ(code, ExitStatus(-1)) << row.name << Tail(dir + "/boogie", 1500);
    char where[96];
    std::snprintf(where, sizeof where, "at grid point 13 %d (its level", j);
    EXPECT_NE(log.find(where), std::string::npos) << row.name << Tail(dir + "/boogie", 1500);
    std::snprintf(where, sizeof where, "deep, beside the dry grid point 12 %d; 4.", j);
    EXPECT_NE(log.find(where), std::string::npos) << row.name << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find(std::string("above 3 times): the levels of F 36 ") + row.method + " settled"),
              std::string::npos)
        << row.name;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << row.name;
    return;
  }
  ASSERT_EQ(code, 0) << row.name << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("Solution converged"), std::string::npos) << row.name;
  std::map<std::pair<int, int>, std::pair<double, double>> pts;  // bed, water
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int pi = 0, pj = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> pi >> pj >> x >> y >> bed >> water) pts[{pi, pj}] = {bed, water};
  ASSERT_EQ(pts.size(), 120u);
  EXPECT_LE(pts.at({12, j}).second, pts.at({12, j}).first) << row.name << ": the crest is dry";
  for (int i : {11, 13}) {
    const double z = pts.at({i, j}).second, depth = z - pts.at({i, j}).first;
    const double off = std::fabs(z - 0.5 * (pts.at({i, j - 1}).second + pts.at({i, j + 1}).second));
    EXPECT_LT(off / std::max(0.005, 0.02 * depth), 1.0) << row.name << " at " << i << " " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Images, BarHeadAcross,
    ::testing::Values(BarRow{"corrections", "4", false, true}, BarRow{"corrections_mirror", "4", true, true},
                      BarRow{"conveyance", "9", false, true}, BarRow{"conveyance_mirror", "9", true, true},
                      BarRow{"corner_levels", "2", false, false}, BarRow{"corner_levels_mirror", "2", true, false}),
    [](const ::testing::TestParamInfo<BarRow>& i) { return std::string(i.param.name); });

// A steep bank beside a plain channel, and its mirror image across: 25 x 9 grid points 1.5 m x
// 0.875 m apart, the bed falling 1/800 from 9.1 m and rising 0.8 m per m beyond y = 4.5 m (the
// line j = 7 0.6 m up, dry at the start's level of 9.555 m), 2 m3/s, Strickler 50. The corner-
// level update F 36 2 settles with the line j = 6 standing 10.3 cm off the mean of its
// neighbours across (10.8 times the limit; the mirror image 10.2 cm, 10.6 times) and stops; its
// advice named the method that stopped ("Take F 36 2 or F 36 30"). It now names the one left,
// and the backwater levels F 36 30 end 0 on the same bed with the water level across and the
// bank line dry.
std::string SteepBankKoosurf(bool mirrored) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double x = (i - 1) * 1.5, y = (j - 1) * 0.875, across = mirrored ? 7.0 - y : y;
      const double bed = 9.1 - x / 800.0 + std::max(0.0, 0.8 * (across - 4.5));
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f %.6f\n", i, j, x, y, bed, std::max(bed, 9.555));
      text += line;
    }
  return text;
}

struct BankRow {
  const char* name;
  const char* method;
  bool mirrored;
  const char* advice;  // "" where the run ends 0
  const char* figure = "";  // the stop's point and figure
};

class SteepBankAcross : public ::testing::TestWithParam<BankRow> {};

TEST_P(SteepBankAcross, AdviceNamesAnotherMethod) {
  const BankRow& row = GetParam();
  const std::string dir = MakeTempCase("steady-across-bank");
  WriteFile(dir + "/koosurf", SteepBankKoosurf(row.mirrored));
  WriteFile(dir + "/control",
            std::string("T steep bank\nG 1 27 11 8 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 2\nF 237 2 2\n") +
                (row.mirrored ? "F 91 25 5\n" : "F 91 25 4\n") +
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 20000 20\nF 2 YWHX\nF 148 0.7\n"
                "G 6 1 0 0 0.5 0.01\nF 36 " +
                row.method + "\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  if (*row.advice) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    const size_t at = log.find("Error in surface update: at the end of the steady run");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    const std::string message = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(message.find(std::string("the levels of F 36 ") + row.method + " settled"), std::string::npos) << message;
    EXPECT_NE(message.find(row.figure), std::string::npos) << message;
    EXPECT_NE(message.find(row.advice), std::string::npos) << message;
    EXPECT_EQ(message.find(std::string("Take F 36 ") + row.method + " "), std::string::npos) << message;
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  std::map<std::pair<int, int>, std::pair<double, double>> pts;  // bed, water
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int pi = 0, pj = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> pi >> pj >> x >> y >> bed >> water) pts[{pi, pj}] = {bed, water};
  ASSERT_EQ(pts.size(), 225u);
  const int bank = row.mirrored ? 3 : 7;  // the bank's first line
  for (int i = 2; i <= 24; ++i) {
    EXPECT_LE(pts.at({i, bank}).second, pts.at({i, bank}).first) << "the bank line is dry at " << i;
    for (int j = 1; j <= 9; ++j)
      if (pts.at({i, j}).second > pts.at({i, j}).first) {
        EXPECT_NEAR(pts.at({i, j}).second, pts.at({i, row.mirrored ? 9 : 1}).second, 0.005) << i << " " << j;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Images, SteepBankAcross,
                         ::testing::Values(BankRow{"corner_levels", "2", false, "Take F 36 30 for the steady levels",
                                                   "by 0.1034 m at grid point 4 6 (its level"},
                                           BankRow{"corner_levels_mirror", "2", true,
                                                   "Take F 36 30 for the steady levels",
                                                   "by 0.1024 m at grid point 4 4 (its level"},
                                           BankRow{"backwater", "30", false, ""},
                                           BankRow{"backwater_mirror", "30", true, ""}),
                         [](const ::testing::TestParamInfo<BankRow>& i) { return std::string(i.param.name); });

}  // namespace
