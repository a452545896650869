// The surface-cell balance rules settle on the backwater curve of their discharge. The inflow
// and outflow lines that F 353 sets from the lines inside them add or take water at every step;
// that water went onto the whole surface, and the columns gave it back through their surfaces,
// so the discharge grew along the channel and the surface sloped as the larger discharge asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "common/standard_step.h"

namespace {

constexpr int kLines = 25, kAcross = 5;
constexpr double kDx = 10.0, kDy = 2.0, kWidth = 8.0, kSlope = 1.0 / 800.0, kStrickler = 50.0, kQ = 6.0;

double Bed(int i) { return 10.0 - (i - 1) * kDx * kSlope; }

// F 36 11 on a channel 240 m x 8 m (25 x 5 grid points 10 m x 2 m apart), slope 1/800,
// Strickler 50, 6 m3/s, started 0.75 m deep parallel to the bed: 1 200 steps of 1 s. It moves a
// column by a tenth (F 175) of its top cell's balance, so the water the boundary lines took at
// every step came back through the columns' surfaces ten times as strongly: the discharge rose
// from 6 m3/s at the inflow to 7.25 m3/s at the outflow column, and the middle line lay 3.0 cm
// above a standard step up from the line before the outlet. Every level of the middle line
// now lies within 2 cm of it.
TEST(BalanceLevels, TopBalanceRuleFollowsAStandardStep) {
  const std::string dir = MakeTempCase("balance-levels");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kAcross; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy, Bed(i),
                    Bed(i) + 0.75);
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control", "T balance\nG 1 27 7 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\nF 91 25 3\n"
                              "K 1 1200 20\nF 33 1 30\nF 36 11\nF 179 0 0\nF 2 YWHX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Iter: 1200,"), std::string::npos) << Tail(dir + "/boogie", 1500);
  std::map<std::pair<int, int>, double> level;
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, z = 0.0;
  while (in >> i >> j >> x >> y >> bed >> z) level[{i, j}] = z;
  ASSERT_EQ(level.size(), static_cast<size_t>(kLines * kAcross));
  const int middle = (kAcross + 1) / 2;
  // A standard step of the energy equation (velocity head included, Strickler's friction slope
  // of the bed the mean of both ends) up from the line before the outlet.
  const std::map<int, double> step =
      StandardStepLevels(Bed, kQ, kWidth, kStrickler, kDx, kLines - 1, level[{kLines - 1, middle}] - Bed(kLines - 1));
  for (int k = 1; k < kLines - 1; ++k) EXPECT_NEAR((level[{k, middle}]), step.at(k), 0.02) << "line " << k;
}

}  // namespace
