// Level methods that can no longer hold their surface stop or are refused instead of ending 0
// with it: the surface-cell continuity rules at a time step whose flow does not settle,
// F 36 21 without a level it holds, and F 36 10 and F 323 2, whose levels drift. And the flux
// level change F 36 5, which tilted a bend's surface without end, keeps its start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"

namespace {

// A straight channel of ni x nj grid points dx x dy apart on a bed falling by `slope` from
// 10 m, started `depth` deep parallel to the bed.
std::string ChannelKoosurf(int ni, int nj, double dx, double dy, double slope, double depth) {
  std::string text;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double bed = 10.0 - (i - 1) * dx * slope;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * dx, (j - 1) * dy, bed,
                    bed + depth);
      text += line;
    }
  return text;
}

// A straight channel 240 m x 8 m, 25 x 5 grid points 10 m x 2 m apart, bed slope 1/800,
// Strickler 50, 6 m3/s, started 0.75 m deep parallel to the bed (the steady depths are 0.59 to
// 0.85 m, a backwater curve to the outlet's level).
std::string Koosurf() { return ChannelKoosurf(25, 5, 10.0, 2.0, 1.0 / 800.0, 0.75); }

std::string Control(const std::string& extra) {
  return "T holds\nG 1 27 7 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\nF 91 25 3\n" + extra;
}

int RunHolds(const std::string& control, std::string* dir) {
  *dir = MakeTempCase("surface-holds");
  WriteFile(*dir + "/koosurf", Koosurf());
  WriteFile(*dir + "/control", control);
  return RunBatch(*dir);
}

// F 36 16 and 18 with 2 s steps (30 inner iterations): the level updates grow waves of three to
// eight columns that the flow of a step does not follow, and the run ended 0 after 600 s with
// depths of 0.47 to 1.42 m along the channel (alternating nowhere strictly, so the
// alternation stop never fired). They now stop, naming the column and the time, within the
// first minute or two, without a result. With 1.5 s steps the same runs hold their surface and
// end 0.
TEST(SurfaceHolds, ContinuityRulesStopWhereTheStepIsTooLong) {
  for (const char* method : {"16", "18"}) {
    std::string dir;
    const std::string lines = std::string("F 36 ") + method + "\nF 179 0 0\nF 2 YWX\n";
    EXPECT_EQ(RunHolds(Control("K 1 90 20\nF 33 2 30\n" + lines), &dir), ExitStatus(-1)) << method;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error in surface_tfs: the water surface departs from a smooth shape"), std::string::npos)
        << method << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(log.find("Iter: 90,"), std::string::npos) << method;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << method;
  }
  std::string dir;
  EXPECT_EQ(RunHolds(Control("K 1 120 20\nF 33 1.5 30\nF 36 16\nF 179 0 0\nF 2 YWX\n"), &dir), 0)
      << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(ReadFile(dir + "/boogie").find("departs from a smooth shape"), std::string::npos);
}

// F 36 21 holds only the columns of a reference group (G 6 third value): without one it
// raised a channel's water without bound and ended 0 with it written as the result. It is
// refused before the first iteration, with the reason; with a reference group it runs.
TEST(SurfaceHolds, LevelEquationWithoutAHeldLevelIsRefused) {
  std::string dir;
  EXPECT_EQ(RunHolds(Control("G 6 1 0 0 0.1 1000000\nF 36 21\nK 1 40 20\nF 2 YWX\n"), &dir), 1);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error: F 36 = 21 solves the column levels from the pressures and holds no level but those of a "
                     "reference group (G 6 or G 62 third value), and this run gives none"),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(log.find("Iter: 1,"), std::string::npos);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
  EXPECT_EQ(RunHolds(Control("G 6 1 0 2 0.1 1000000\nF 36 21\nK 1 40 20\nF 2 YWX\n"), &dir), 0) << Tail(dir + "/boogie", 1500);
}

// A channel 25 m x 3 m, 11 x 4 grid points 2.5 m x 1 m apart, bed slope 1/1100, Strickler 50,
// 0.9 m3/s, started 0.42 m deep parallel to the bed: F 36 2 settles 0.41 to 0.42 m deep in 300
// iterations. F 36 10 and F 323 2 take the levels from the pressure as a head from zero; they
// ended 0 after 20000 iterations 0.87 to 0.90 m deep (F 36 10) and 2.37 m deep at the inflow
// (F 323 2), with those levels in "result.end". A steady run of them stops once the water is
// half as deep again as the deepest of the start (0.63 m), before it builds a grid on it.
TEST(SurfaceHolds, LevelsFromAPressureWithoutZeroStopWhenTheyDrift) {
  for (const char* method : {"F 36 10\n", "F 36 2\nF 323 2 0.3\n"}) {
    const std::string dir = MakeTempCase("surface-drift");
    WriteFile(dir + "/koosurf", ChannelKoosurf(11, 4, 2.5, 1.0, 1.0 / 1100.0, 0.42));
    WriteFile(dir + "/control", std::string("T drift\nG 1 13 6 4 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 0.9\n"
                                            "F 237 2 0.9\nF 91 11 2\nG 6 1 0 0 0.5 0.01\nK 1 20000\nF 2 YWX\n") +
                                    method);
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << method << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find(" m deep, more than 0.630 m (1.5 times the largest depth of the start, 0.420 m): the levels of "),
              std::string::npos)
        << method << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(log.find("Iter: 20000,"), std::string::npos) << method;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << method;
  }
}

// A 90-degree left bend 8 m wide, 33 x 5 grid points (2 m across): a straight reach of 40 m
// (8 columns), an arc of 20 m radius on the centre line (8 columns of 11.25 degrees) and a
// straight reach of 80 m (16 columns), bed slope 1/800 along the centre line, 6 m3/s,
// Strickler 50, started 0.75 m deep parallel to the bed. Line j = 1 is the outer bank.
std::string BendKoosurf() {
  std::string text;
  char line[160];
  const double pi = std::acos(-1.0), radius = 20.0;
  int i = 0;
  const auto write = [&](double s, double cx, double cy, double angle) {
    ++i;
    for (int j = 1; j <= 5; ++j) {
      const double off = -4.0 + (j - 1) * 2.0, bed = 10.0 - s / 800.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, cx - off * std::sin(angle),
                    cy + off * std::cos(angle), bed, bed + 0.75);
      text += line;
    }
  };
  for (int k = 0; k < 8; ++k) write(k * 5.0, k * 5.0, 0.0, 0.0);
  for (int k = 0; k < 8; ++k) {
    const double a = k * pi / 16.0;
    write(40.0 + radius * a, 40.0 + radius * std::sin(a), radius - radius * std::cos(a), a);
  }
  for (int k = 0; k <= 16; ++k) write(40.0 + radius * pi / 2.0 + k * 5.0, 40.0 + radius, radius + k * 5.0, pi / 2.0);
  return text;
}

// F 36 5 moves each column by what its whole depth gains through its sides, so in a bend it
// keeps the surface it starts with. It moved them by their top cells' balances, which the
// bend's secondary current (outwards at the surface, down at the outer bank) keeps positive
// at the outer bank: after 120 s (1 s steps, 10 inner iterations) the straight reach after
// the bend stood 1.5 to 1.6 cm higher at its outer bank than at its inner one, and growing
// (15.8 cm after 1 200 s). Now within 0.01 cm of the start's level line across.
TEST(SurfaceHolds, FluxLevelsKeepTheirStartAcrossABend) {
  const std::string dir = MakeTempCase("surface-bend");
  WriteFile(dir + "/koosurf", BendKoosurf());
  WriteFile(dir + "/control", "T bend\nG 1 35 7 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\nF 36 5\n"
                              "F 91 33 3\nG 6 1 0 0 0.5 0.01\nK 1 120 20\nF 33 1 10\nF 2 YWHX\nK 5 0 0 0 1 0 0\n"
                              "K 3 0.5 0.5 0.5 0.1 0.5 0.5\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Iter: 120,"), std::string::npos) << Tail(dir + "/boogie", 1500);
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  std::map<std::pair<int, int>, double> level;
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, z = 0.0;
  while (in >> i >> j >> x >> y >> bed >> z) level[{i, j}] = z;
  ASSERT_EQ(level.size(), 165u);
  for (int k = 20; k <= 33; ++k) EXPECT_NEAR((level[{k, 1}]), (level[{k, 5}]), 0.001) << "line " << k;
}

}  // namespace
