// The surface-cell balance rules settle on the backwater curve of their discharge. The inflow
// and outflow lines that F 353 sets from the lines inside them add or take water at every step;
// that water went onto the whole surface, and the columns gave it back through their surfaces,
// so the discharge grew along the channel and the surface sloped as the larger discharge asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// "koosurf" of lines x across grid points kDx x kDy apart, the bed at line j rise(j) above the
// channel's bed and the water `start` m deep over the channel's bed, parallel to it.
template <class Rise>
std::string Koosurf(int lines, int across, Rise rise, double start) {
  std::string text;
  char line[160];
  for (int i = 1; i <= lines; ++i)
    for (int j = 1; j <= across; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy,
                    Bed(i) + rise(j), Bed(i) + start);
      text += line;
    }
  return text;
}

using Levels = std::map<std::pair<int, int>, double>;

// 1 200 steps of 1 s of F 36 11 (30 inner iterations, equal corner shares) on a channel 240 m
// long with `across` grid lines 2 m apart, whose bed at line j lies rise(j) above the channel's
// bed, started `start` m deep over the channel's bed; the grid-point levels it ends with.
template <class Rise>
Levels RunTopBalance(int across, Rise rise, double start, int referenceJ, const char* extra = "") {
  const std::string dir = MakeTempCase("balance-levels");
  WriteFile(dir + "/koosurf", Koosurf(kLines, across, rise, start));
  char line[160];
  std::snprintf(line, sizeof line, "G 1 27 %d 6 1\n", across + 2);
  std::string control = std::string("T balance\n") + line + "W 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\n";
  std::snprintf(line, sizeof line, "F 91 25 %d\n", referenceJ);
  control += line;
  WriteFile(dir + "/control", control + "K 1 1200 20\nF 33 1 30\nF 36 11\nF 179 0 0\nF 2 YWHX\n" + extra);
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
  // With the inflow and outflow lines of F 353 1 the run now stops at its end: the outflow line set
  // a friction step below the line inside it draws 2.8 % more than the inflow into the outflow
  // column (6.16 m3/s of 6 over the last minute, storage counted), which ended 0 with a warning
  // before. With the lines as their columns give them (F 353 0) it keeps its sections.
  Levels level = RunTopBalance(kAcross, rise, 0.85, 2, "F 353 0\n");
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

// The discharge (m3/s) through the east faces of every column line i = istart .. iend - 1 of
// block 1, from the grid the run ends on ("unstruc": each cell's faces and neighbours, each
// face's two cells, the bottom cell of each column) and the face fluxes of "result.end" (kg/s,
// from a face's first cell to its second).
std::vector<double> SectionDischarges(const std::string& dir) {
  std::istringstream grid(ReadFile(dir + "/unstruc"));
  int kind = 0, cells = 0, faces = 0, blocks = 0, connections = 0, pairs = 0, nests = 0, points = 0;
  grid >> kind >> cells >> faces >> blocks >> connections >> pairs >> nests >> points;
  double x = 0.0;
  for (int n = 0; n < 3 * points; ++n) grid >> x;
  std::vector<std::array<int, 20>> cell(cells + 1);
  for (int c = 1; c <= cells; ++c)
    for (int& v : cell[c]) grid >> v;
  std::vector<std::array<int, 6>> face(faces + 1);
  for (int f = 1; f <= faces; ++f)
    for (int& v : face[f]) grid >> v;
  std::array<int, 17> block{};
  for (int& v : block) grid >> v;
  for (int n = 0; n < 2 + 19 * (blocks - 1) + 4 * connections + 2 * pairs; ++n) grid >> x;
  for (int g = 0; g < 9; ++g) {
    int ints[7];
    for (int& v : ints) grid >> v;
    for (int n = 0; n < 2 + ints[5] + 2 * ints[6]; ++n) grid >> x;
  }
  for (int k = 0; k < 10; ++k) {
    int c = 0, n = 0;
    grid >> c >> n;
    for (int m = 0; m < 1 + n; ++m) grid >> x;
  }
  const int istart = block[0], iend = block[1], jstart = block[2], jend = block[3];
  std::map<std::pair<int, int>, int> bottom;
  for (int i = istart - 1; i <= iend; ++i)
    for (int j = jstart - 1; j <= jend; ++j) {
      grid >> bottom[{i, j}];
      for (int n = 0; n < 4; ++n) grid >> x;
    }
  std::map<int, double> flux;
  std::istringstream result(ReadFile(dir + "/result.end"));
  for (std::string line; std::getline(result, line);) {
    int f = 0;
    double q = 0.0;
    if (std::sscanf(line.c_str(), "F %d %lf", &f, &q) == 2) flux[f] = q;
  }
  std::vector<double> q;
  if (!grid || kind != 3) return q;
  for (int i = istart; i < iend; ++i) {
    double sum = 0.0;
    for (int j = jstart; j <= jend; ++j)
      for (int c = bottom[{i, j}], n = 0; c > 0 && c <= cells && n < 1000; c = cell[c][19], ++n) {
        const int f = cell[c][9];  // the east face
        sum += (face[f][4] == c ? 1.0 : -1.0) * flux[f] / 1000.0;
      }
    q.push_back(sum);
  }
  return q;
}

// F 36 12, 16 and 18 on a channel 80 m x 6 m (9 x 4 grid points 10 m x 2 m apart), slope
// 1/800, Strickler 50, 4.5 m3/s, started 0.75 m deep parallel to the bed: 600 steps of 1 s.
// The water the inflow and outflow lines of F 353 add and take went onto the whole surface, and
// the columns gave it back through their surfaces: the discharge grew along the channel, from
// 4.51 m3/s out of the inflow column to 4.59 through the last section inside and 4.65 into the
// outflow column. Every section inside now carries the groups' 4.5 m3/s within 0.5 %; the one
// into the outflow column carries what the rule of the outflow line leaves there (4.56 m3/s).
class BalanceDischarge : public ::testing::TestWithParam<int> {};

TEST_P(BalanceDischarge, EverySectionCarriesTheGroupsDischarge) {
  const std::string dir = MakeTempCase("balance-discharge");
  WriteFile(dir + "/koosurf", Koosurf(9, 4, [](int) { return 0.0; }, 0.75));
  char line[200];
  std::snprintf(line, sizeof line,
                "T balance\nG 1 11 6 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 4.5\nF 237 2 4.5\nF 91 9 3\n"
                "K 1 600 20\nF 33 1 20\nF 36 %d\nF 179 0 0\nF 2 YWHX\n",
                GetParam());
  WriteFile(dir + "/control", line);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::vector<double> q = SectionDischarges(dir);
  ASSERT_EQ(q.size(), 7u);
  for (size_t k = 0; k + 1 < q.size(); ++k) EXPECT_NEAR(q[k], 4.5, 0.005 * 4.5) << "section " << k + 1;
  EXPECT_NEAR(q.back(), 4.5, 0.02 * 4.5) << "into the outflow column";
}

INSTANTIATE_TEST_SUITE_P(Rules, BalanceDischarge, ::testing::Values(12, 16, 18),
                         [](const ::testing::TestParamInfo<int>& info) { return "F36_" + std::to_string(info.param); });

}  // namespace
