// Transient runs of the flux level change (F 36 5) whose level updates wait for the largest
// residual to fall below F 224 (100 by default). A channel of 30 x 7 grid points, 2 m x 1 m
// columns, bed 9.4 m falling 1/1000, water at 10.0 m, 0.2 m3/s in and 1.5 m3/s out for 60 steps
// of 1 s: 78 m3 leave the grid, and its levels must hold that (hand value (1.5 - 0.2) x 60).
// Before, every update waited under the default relaxation and the run ended 0 with every level
// at its start; with the relaxation of cases/channel the updates of the last 4 s still waited
// and 5.2 m3 that had left stayed in the levels written at the end. The levels take the water
// from every column alike while the faces carry 0.2 m3/s, so the run now stops on its sections
// (exit -1); the water its levels hold is in its budget.
//
// Where no update runs, the run stops once its levels have stood for longer than the fastest
// surface wave takes to cross the reach: 58 m at sqrt(9.81 x 0.658) = 2.54 m/s in the deepest
// column, 22.8 s, so at the first step after it (23 s). It stopped at 47 s, after a wave up the
// reach and back at the mean depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/batch.h"

namespace {

struct WaitingRow {
  const char* name;
  double sill;          // rise of the bed on grid lines 14 to 16 along the channel (m)
  const char* solver;   // solver lines of the case
  bool stops;           // the levels wait longer than a surface wave takes to cross the reach
  bool waits = true;    // some update waits (none where F 224 lies above every residual)
};

constexpr const char* kChannelSolver = "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n";

double Bed(int i, double sill) { return 9.4 - 0.001 * (i - 1) * 2.0 + (i >= 14 && i <= 16 ? sill : 0.0); }

double StartVolume(double sill) {
  double v = 0.0;
  for (int i = 1; i < 30; ++i) v += 2.0 * 6.0 * ((10.0 - Bed(i, sill)) + (10.0 - Bed(i + 1, sill))) / 2.0;
  return v;
}

class WaitingUpdates : public ::testing::TestWithParam<WaitingRow> {};

TEST_P(WaitingUpdates, LevelsHoldTheWaterThatLeft) {
  const WaitingRow& row = GetParam();
  const std::string dir = MakeTempCase("waiting-updates");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 7; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.000000\n", i, j, (i - 1) * 2.0, (j - 1) * 1.0,
                    Bed(i, row.sill));
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control", std::string("T waiting updates\nG 1 32 9 6 1\nF 2 YWHX\nF 314 1 1\nW 1 40\nF 36 5\n"
                                          "F 33 1 10\nF 105 1\nK 1 60\nF 91 10 4\nF 237 1 0.2\nF 237 2 1.5\n") +
                                  row.solver);
  const int code = RunBatch(dir);
  const std::string boogie = ReadFile(dir + "/boogie");
  if (row.stops) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    const size_t at = boogie.find("has not moved for ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    const double crossing = 58.0 / std::sqrt(9.81 * (10.0 - Bed(30, 0.0)));
    const double waited = std::atof(boogie.c_str() + at + 18);
    EXPECT_GT(waited, crossing) << boogie.substr(at, 300);
    EXPECT_LE(waited, crossing + 1.0) << boogie.substr(at, 300);
    // It names F 224 and how many updates waited: one a step since the start.
    char named[80];
    std::snprintf(named, sizeof named, "%d level updates waited for the largest residual to fall below F 224 (100;",
                  static_cast<int>(std::ceil(crossing)));
    EXPECT_NE(boogie.find(named), std::string::npos) << boogie.substr(at, 400);
    EXPECT_FALSE(FileExists(dir + "/koosurf.t"));
    return;
  }
  // The levels take the 78 m3 from every column alike while the faces carry 0.2 m3/s: the run
  // stops on its sections (-593 % at the line before the outflow column), naming F 36 = 5, and
  // writes no "koosurf.t"; the water its levels hold is in its budget.
  ASSERT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(boogie.find("waited for the residuals (F 224 = 100)") != std::string::npos, row.waits)
      << Tail(dir + "/boogie", 1500);
  EXPECT_NE(boogie.find("F 36 = 5 does not keep the discharge of the sections"), std::string::npos)
      << Tail(dir + "/boogie", 1500);
  const double start = StartVolume(row.sill);
  const size_t at = boogie.find("the grid gained ");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NEAR(std::atof(boogie.c_str() + at + 16), -78.0, 0.001 * start) << boogie.substr(at, 120);
}

const WaitingRow kRows[] = {
    {"Plain", 0.0, "", true},
    {"Sill", 0.2, "", true},
    {"PlainChannelSolver", 0.0, kChannelSolver, false},
    {"SillChannelSolver", 0.2, kChannelSolver, false},
    {"PlainEveryUpdate", 0.0, "F 224 1e9\n", false, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, WaitingUpdates, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A bend of a quarter circle, 30 grid lines along it and 8 across (inner radius 20 m, 1 m
// apart), and its mirror image across the channel, every update waiting (F 224 far below the
// residuals). The reach a surface wave crosses is measured along the middle of the channel; with
// an even number of lines across there are two, and the line taken was the one below the middle
// by number, so the bed measured 36.1 m along radius 23 m and its image 37.7 m along the mirror
// of radius 24 m, and at 2.48 m/s they stopped at 15 s and 16 s. The reach is now the mean of the
// two middle lines, radius 23.5 m on both: 29 chords of 2 x 23.5 sin(pi / 116) m, 36.9 m.
TEST(WaitingUpdatesBend, BedAndMirrorImageCrossTheSameReach) {
  constexpr int kNi = 30, kNj = 8;
  const double step = std::acos(-1.0) / 2.0 / (kNi - 1);
  std::string said[2];
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m ? "mirror image" : "bed");
    const std::string dir = MakeTempCase(m ? "waiting-bend-mirror" : "waiting-bend");
    std::string koosurf;
    char line[160];
    for (int i = 1; i <= kNi; ++i)
      for (int j = 1; j <= kNj; ++j) {
        const int k = m ? kNj + 1 - j : j;  // the image's line j is the bed's line kNj + 1 - j
        const double r = 20.0 + (k - 1), x = r * std::sin((i - 1) * step), y = 2.0 + r * std::cos((i - 1) * step);
        std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.000000\n", i, j, x, m ? 40.0 - y : y,
                      9.4 - 0.001 * (i - 1));
        koosurf += line;
      }
    WriteFile(dir + "/koosurf", koosurf);
    WriteFile(dir + "/control", std::string("T waiting bend\nG 1 32 10 6 1\nF 2 YWHX\nF 314 1 1\nW 1 40\nF 36 5\n"
                                            "F 33 1 10\nF 105 1\nK 1 60\nF 224 1e-9\nF 237 1 1.0\nF 237 2 1.0\n"
                                            "F 91 10 5\n"));  // the middle column, its own mirror
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    const std::string boogie = ReadFile(dir + "/boogie");
    const size_t at = boogie.find("has not moved for ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    said[m] = boogie.substr(at, boogie.find(": ", boogie.find("deepest", at)) - at);
  }
  std::printf("bed: %s\nimage: %s\n", said[0].c_str(), said[1].c_str());
  EXPECT_EQ(said[0], said[1]);
  char reach[40];
  std::snprintf(reach, sizeof reach, "(%.1f m at ", 29 * 2.0 * 23.5 * std::sin(step / 2.0));
  EXPECT_NE(said[0].find(reach), std::string::npos) << reach;
}

}  // namespace
