// The end of a transient run of the driver's level methods, measured across the flow beside a
// point that stands dry in the water. A straight reach of 17 x 7 grid points (3.37 m x 2.3 m
// apart, bed falling 0.0033 m a grid line, 1.08 m deep, Strickler 50, 5.62 m3/s) with a deep
// channel along one bank and a shelf over the rest of the width: a bar whose head (grid point 7 3)
// stands 1.7 cm under the water, an island behind it and a low shelf on the far bank. The steady
// surface of the corner-level update F 36 2, then 100 steps of 0.544 s at a constant discharge
// with the outlet's level held. The steady start stands 0.8 cm under the mean of its neighbours
// across at grid point 8 3 behind the bar's head (1.7 times the larger of 5 mm and 2 % of the
// depth); F 36 4 ended 0 with that point 1.9 cm under them (3.8 times), where a steady run of
// F 36 4 stops on such a grid line, because the end check took every point beside a dry one for
// the water's edge and measured the rest across the flow beyond the start's own departure. It
// now stops and names the point, the dry one and the figure, its mirror image the mirrored points
// with the same figures; the corner-level update and the lid from the same start end 0.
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
#include "common/uneven_beds.h"

namespace {

constexpr int kNi = 17, kNj = 7;

// The bar, the island and the shelf as departures from the sloping bed (m).
double Departure(int i, int j) {
  struct Point {
    int i, j;
    double dz;
  };
  const Point shape[] = {{6, 3, 0.754},  {7, 3, 1.048},  {8, 3, 0.821},  {9, 3, 0.017},  {6, 4, 0.584},
                         {7, 4, 0.886},  {8, 4, 0.857},  {9, 4, 0.833},  {10, 4, 0.839}, {11, 4, 0.543},
                         {7, 5, 0.259},  {8, 5, 0.458},  {9, 5, 1.084},  {10, 5, 1.090}, {11, 5, 0.794},
                         {12, 5, 0.084}, {9, 6, 0.477},  {10, 6, 0.477}, {11, 6, 0.477}, {9, 7, 0.477},
                         {10, 7, 0.477}, {11, 7, 0.477}};
  for (const Point& p : shape)
    if (p.i == i && p.j == j) return p.dz;
  return 0.0;
}

std::string Koosurf(bool mirror) { return SlopingReachKoosurf(kNi, kNj, 3.37, 2.3, 8.922, 10.0, 0.0033, Departure, mirror); }

// Column j across, on the bed or mirrored (a column spans the grid lines j - 1 and j).
int Column(int j, bool mirror) { return mirror ? kNj + 2 - j : j; }
// Grid line j across, on the bed or mirrored.
int Line(int j, bool mirror) { return mirror ? kNj + 1 - j : j; }

std::string Common() {
  return "G 1 19 9 6 1\nF 314 1 1\nF 237 1 5.62\nF 237 2 5.62\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
         "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n";
}

// The water levels (i, j) -> m of a bed restart file.
std::map<std::pair<int, int>, double> Levels(const std::string& path) {
  std::map<std::pair<int, int>, double> z;
  std::istringstream in(ReadFile(path));
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2) continue;
    std::istringstream l(line);
    int i = 0, j = 0;
    double cell = 0.0, bed = 0.0, level = 0.0;
    if (l >> i >> j >> cell >> bed >> level) z[{i, j}] = level;
  }
  return z;
}

// The level at grid point (i, j) against the mean of its two neighbours across.
double AcrossOffset(const std::map<std::pair<int, int>, double>& z, int i, int j) {
  return z.at({i, j}) - 0.5 * (z.at({i, j - 1}) + z.at({i, j + 1}));
}

// The steady surface of the reach (or of its mirror image).
std::string SteadyCase(bool mirror) {
  const std::string dir = MakeTempCase("across-dry-steady");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/control", "T steady\nF 2 YWMHX\n" + Common() + "F 36 2\nF 91 13 " +
                                  std::to_string(Column(2, mirror)) + "\nK 1 2000 20\n");
  const int code = RunBatch(dir);
  EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  return code == 0 ? dir : std::string();
}

// The transient run on from the steady surface, the outlet column's level held at the level it
// starts with (the mean of its four corners).
std::string ContinuedRun(const std::string& steady, bool mirror, const char* method, int* code) {
  const std::string dir = MakeTempCase("across-dry");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
  const auto z = Levels(steady + "/bedres.t");
  const int c = Column(2, mirror);
  const double held = 0.25 * (z.at({kNi, c}) + z.at({kNi, c - 1}) + z.at({kNi - 1, c}) + z.at({kNi - 1, c - 1}));
  char timei[200];
  std::snprintf(timei, sizeof timei, "D 0 5.62 5.62 0 0 0 0 0 0 0 %.4f\nD 100000 5.62 5.62 0 0 0 0 0 0 0 %.4f\n", held,
                held);
  WriteFile(dir + "/timei", timei);
  WriteFile(dir + "/control", "T continued\nF 2 YRWMHX\n" + Common() + method + "F 91 17 " + std::to_string(c) +
                                  "\nF 33 0.544 20\nK 1 100\n");
  *code = RunBatch(dir);
  return dir;
}

struct AcrossRow {
  const char* name;
  bool mirror;
  const char* method;
  int code;
};

const AcrossRow kRows[] = {
    {"LevelCorrections4", false, "F 36 4\n", -1},
    // The corner-level update reads each point from the pressures around it and the lid keeps
    // the start's levels: both end within 3 times across.
    {"CornerLevels2", false, "F 36 2\n", 0},
    {"Lid0", false, "F 36 0\n", 0},
};

void PrintTo(const AcrossRow& row, std::ostream* os) { *os << row.name; }

class TransientEndAcrossBesideDry : public ::testing::TestWithParam<AcrossRow> {};

TEST_P(TransientEndAcrossBesideDry, SurfaceEndsSmoothAcrossTheFlow) {
  const AcrossRow& row = GetParam();
  const std::string steady = SteadyCase(row.mirror);
  ASSERT_FALSE(steady.empty());
  const auto start = Levels(steady + "/bedres.t");
  const int j = Line(3, row.mirror);
  // The start behind the bar's head: under its neighbours across, within the steady allowance.
  const double startOffset = AcrossOffset(start, 8, j);
  EXPECT_LT(startOffset, -0.004);
  EXPECT_GT(startOffset, -0.015);
  int code = 0;
  const std::string dir = ContinuedRun(steady, row.mirror, row.method, &code);
  EXPECT_EQ(code, ExitStatus(row.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  if (row.code == 0) {
    EXPECT_EQ(log.find("Error in surface update"), std::string::npos) << Tail(dir + "/boogie", 1500);
    const auto end = Levels(dir + "/bedres.t");
    const double depth = end.at({8, j}) - (8.922 - 7 * 0.0033 + Departure(8, 3));
    EXPECT_LT(std::fabs(AcrossOffset(end, 8, j)), 3.0 * std::max(0.005, 0.02 * depth));
    return;
  }
  char head[160];
  std::snprintf(head, sizeof head,
                "Error in surface update: at the end of the transient run (54.400000 seconds) of F 36 4 grid point 8 %d ",
                j);
  const size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  char format[300];
  std::snprintf(format, sizeof format,
                "stands %%lf m under the mean of its two neighbours across the flow, beside the dry grid point 7 %d "
                "(%%lf m deep): %%lf m beyond the water's own shape, %%lf times",
                j);
  double offset = 0.0, depth = 0.0, beyond = 0.0, times = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at + std::string(head).size(), format, &offset, &depth, &beyond, &times), 4)
      << log.substr(at, 600);
  // Measured from a smooth surface: the whole offset lies beyond it, over 3 times the limit at
  // that depth; the bed under the point is the reach's plus the bar's 0.821 m.
  EXPECT_NEAR(beyond, offset, 1e-4);
  EXPECT_NEAR(offset / std::max(0.005, 0.02 * depth), times, 0.02);
  EXPECT_GT(times, 3.0);
  EXPECT_NEAR(depth, 0.225, 0.01);
  // F 36 4 more than doubled the start's trough there (1.9 cm against 0.8 cm).
  EXPECT_GT(offset, 2.0 * -startOffset);
  EXPECT_LT(offset, 0.03);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

INSTANTIATE_TEST_SUITE_P(BarHeadReach, TransientEndAcrossBesideDry, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<AcrossRow>& info) { return std::string(info.param.name); });

// The bed and its mirror image stop at mirrored points with the same figures.
TEST(TransientEndAcrossBesideDryMirror, StopsAtMirroredPointsWithTheSameFigures) {
  std::string lines[2];
  for (int m = 0; m < 2; ++m) {
    const std::string steady = SteadyCase(m == 1);
    ASSERT_FALSE(steady.empty());
    int code = 0;
    const std::string dir = ContinuedRun(steady, m == 1, "F 36 4\n", &code);
    ASSERT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    for (const std::string& l : TextLines(ReadFile(dir + "/boogie")))
      if (l.rfind("Error in surface update", 0) == 0) lines[m] = l;
    ASSERT_FALSE(lines[m].empty());
  }
  // The same text but for the grid lines across: 8 3 beside 7 3 on the bed, 8 5 beside 7 5 on
  // the image.
  std::string mirrored = lines[1];
  for (const char* p : {"grid point 8 5 ", "grid point 7 5 "}) {
    const size_t at = mirrored.find(p);
    ASSERT_NE(at, std::string::npos) << mirrored;
    mirrored[at + std::string(p).size() - 2] = '3';
  }
  EXPECT_EQ(mirrored, lines[0]);
}

}  // namespace
