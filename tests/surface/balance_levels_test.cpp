// The surface-cell balance rules settle on the backwater curve of their discharge. The inflow
// and outflow lines that F 353 sets from the lines inside them add or take water at every step;
// that water went onto the whole surface, and the columns gave it back through their surfaces,
// so the discharge grew along the channel and the surface sloped as the larger discharge asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "common/standard_step.h"

namespace {

constexpr int kLines = 25;
constexpr double kDx = 10.0, kDy = 2.0, kSlope = 1.0 / 800.0, kStrickler = 50.0, kQ = 6.0;

double Bed(int i) { return 10.0 - (i - 1) * kDx * kSlope; }

using Levels = std::map<std::pair<int, int>, double>;

// 1 200 steps of 1 s of F 36 11 (30 inner iterations, equal corner shares) on a channel 240 m
// long with `across` grid lines 2 m apart, whose bed at line j lies rise(j) above the channel's
// bed, started `start` m deep over the channel's bed; the grid-point levels it ends with.
template <class Rise>
Levels RunTopBalance(int across, Rise rise, double start, int referenceJ) {
  const std::string dir = MakeTempCase("balance-levels");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= across; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy,
                    Bed(i) + rise(j), Bed(i) + start);
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  std::snprintf(line, sizeof line, "G 1 27 %d 6 1\n", across + 2);
  std::string control = std::string("T balance\n") + line + "W 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\n";
  std::snprintf(line, sizeof line, "F 91 25 %d\n", referenceJ);
  control += line;
  WriteFile(dir + "/control", control + "K 1 1200 20\nF 33 1 30\nF 36 11\nF 179 0 0\nF 2 YWHX\n");
  Levels level;
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Iter: 1200,"), std::string::npos) << Tail(dir + "/boogie", 1500);
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, z = 0.0;
  while (in >> i >> j >> x >> y >> bed >> z) level[{i, j}] = z;
  EXPECT_EQ(level.size(), static_cast<size_t>(kLines * across));
  return level;
}

// F 36 11 on a channel 240 m x 8 m (25 x 5 grid points 10 m x 2 m apart), slope 1/800,
// Strickler 50, 6 m3/s, started 0.75 m deep parallel to the bed: 1 200 steps of 1 s. It moves a
// column by a tenth (F 175) of its top cell's balance, so the water the boundary lines took at
// every step came back through the columns' surfaces ten times as strongly: the discharge rose
// from 6 m3/s at the inflow to 7.25 m3/s at the outflow column, and the middle line lay 3.0 cm
// above a standard step up from the line before the outlet. Every level of the middle line
// now lies within 2 cm of it.
TEST(BalanceLevels, TopBalanceRuleFollowsAStandardStep) {
  constexpr int kAcross = 5, kMiddle = 3;
  Levels level = RunTopBalance(kAcross, [](int) { return 0.0; }, 0.75, kMiddle);
  ASSERT_EQ(level.size(), static_cast<size_t>(kLines * kAcross));
  // A standard step of the energy equation (velocity head included, Strickler's friction slope
  // of the bed the mean of both ends) up from the line before the outlet.
  const std::map<int, double> step = StandardStepLevels(Bed, kQ, 8.0, kStrickler, kDx, kLines - 1,
                                                        level[{kLines - 1, kMiddle}] - Bed(kLines - 1));
  for (int k = 1; k < kLines - 1; ++k) EXPECT_NEAR((level[{k, kMiddle}]), step.at(k), 0.02) << "line " << k;
}

// The same channel 10 m wide with a bank: the grid lines 1 to 4 across on the channel's bed,
// line 5 0.5 m up and line 6 1.25 m up (dry), started 0.85 m deep. The bank's columns hold fewer
// cells than the main channel's, of other heights, and F 36 11's faces between the cells of a
// column took the plain difference of the total pressure, which holds the weight of the water:
// a flux between the layers that no flow had. The surface swung across the main channel by up
// to 3 cm with a period of some 18 s and the reach lay 2.4 cm above the standard step of its
// section (2.6 cm with the run's own discharge), as if it met a tenth more friction. Each line of
// the main channel now lies within 1 cm of the step up from its own level at the line before the
// outlet, and level across within the limit of a smooth surface (5 mm).
TEST(BalanceLevels, TopBalanceRuleOverABankFollowsAStandardStep) {
  constexpr int kAcross = 6;
  auto rise = [](int j) { return j == 5 ? 0.5 : j == 6 ? 1.25 : 0.0; };
  Levels level = RunTopBalance(kAcross, rise, 0.85, 2);
  ASSERT_EQ(level.size(), static_cast<size_t>(kLines * kAcross));
  auto across = [&](int i) {
    std::vector<double> beds;
    for (int j = 1; j <= kAcross; ++j) beds.push_back(Bed(i) + rise(j));
    return beds;
  };
  for (int j = 1; j <= 4; ++j) {
    const std::map<int, double> step =
        PanelStepLevels(across, kDy, kQ, kStrickler, kDx, kLines - 1, level[{kLines - 1, j}]);
    for (int k = 1; k < kLines - 1; ++k) EXPECT_NEAR((level[{k, j}]), step.at(k), 0.01) << "line " << k << " " << j;
  }
  for (int k = 2; k < kLines; ++k) {
    double low = 1e9, high = -1e9;
    for (int j = 1; j <= 4; ++j) low = std::min(low, level[{k, j}]), high = std::max(high, level[{k, j}]);
    EXPECT_LT(high - low, 0.005) << "line " << k;
  }
}

}  // namespace
