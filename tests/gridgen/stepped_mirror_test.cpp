// The stepped column layers (F 64 9) on a bank with a bar beside it, 4 x 5 grid points, and on
// its mirror image across the channel. A step line of the cell counts turns at a grid point
// where a column of 7 cells and a column of 6 meet across a face that is no step: one holds
// its corner there below the bed by the step, the other does not, and their bottom cells are
// joined across it. Which column took the other's corner points depended on the building
// order: one image failed the grid checks (errors 20 and 22), its mirror image was built with
// folded cells and ran. A river and its mirror image are the same river: both are refused now,
// each with a sentence that names the two columns, their grid point and what to use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

// Bed levels (m) of the 4 x 5 points, [i][j], j across the channel; water at 10.0 m.
constexpr double kBed[4][5] = {{8.43, 8.55, 9.25, 9.96, 10.78},
                               {8.43, 9.35, 10.05, 9.96, 10.78},
                               {8.51, 9.43, 10.13, 10.02, 10.78},
                               {8.43, 8.78, 9.48, 9.96, 10.78}};

std::string Koosurf(bool mirror) {
  std::string text;
  char line[120];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) {
      const double z = kBed[i][mirror ? 4 - j : j];
      std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.3f 10.0\n", i + 1, j + 1, 2.0 * i, 1.15 * j, z);
      text += line;
    }
  return text;
}

class SteppedMirror : public ::testing::TestWithParam<bool> {};

TEST_P(SteppedMirror, BothImagesRefusedNamingTheColumns) {
  const bool mirror = GetParam();
  const std::string dir = MakeTempCase(mirror ? "stepped-mirror" : "stepped");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/control", "T bank with a bar\nG 1 6 7 8 1\nF 64 9\nF 2 YX\n");
  ASSERT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("Error: F 64 9 cannot build the columns at");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  int i1 = 0, j1 = 0, i2 = 0, j2 = 0, pi = 0, pj = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "Error: F 64 9 cannot build the columns at i=%d, j=%d and i=%d, j=%d: a step line of the "
                        "cell counts turns at their common grid point (%d, %d)",
                        &i1, &j1, &i2, &j2, &pi, &pj),
            6)
      << log.substr(at, 300);
  // The two columns are neighbours, and the grid point is a corner of both.
  EXPECT_EQ(std::abs(i1 - i2) + std::abs(j1 - j2), 1);
  for (int i : {i1, i2}) EXPECT_TRUE(pi == i || pi == i - 1) << pi << " " << i;
  for (int j : {j1, j2}) EXPECT_TRUE(pj == j || pj == j - 1) << pj << " " << j;
  EXPECT_NE(log.find("Use F 64 11 (the default) on this bed", at), std::string::npos);
  // Refused before any cell check or flow.
  EXPECT_EQ(log.find("in grid for cell"), std::string::npos) << Tail(dir + "/boogie", 1500);
}

INSTANTIATE_TEST_SUITE_P(BankWithBar, SteppedMirror, ::testing::Bool());

// Beds of a few columns on which the cells of the stepped (F 64 9) and steep (F 64 7, 37) layers
// are joined across faces whose corners the corner rules put at different levels in the two
// columns. Left to the cell assembly, whichever column was built second took the other's
// corners; on some of the four images of each bed (as it stands, mirrored along the reach,
// across it, both) that column's cells could then not be closed and the grid checks failed.
// Every image must now give the grid of the bed as it stands, mirrored, with no cell folded (a
// top corner below its bottom corner). The water stands at 10.0 m; grid points 2 m apart along
// the reach (i) and 1 m across (j).
// - The head of an island, 3 x 3 points: the cell counts step down across the reach from 5 to 3
//   and 2 along a straight step line, which passes a point 0.02 m under water (one layer). The
//   shallower column beside it (3 cells) continues below the bed there by two of that point's
//   layers; the deeper column (5 cells), joined to it level by level across the step face, holds
//   all but its bottom cell one layer below the bed (error 20 on two images). The same bed
//   turned, so that the step line runs across the reach.
// - A steep bank, 3 x 2 points: a dry crest (10.69 m) beside a bed falling from 8.88 to 6.89 m,
//   one column per step of the bed (the grid checks failed on two images).
struct JoinedCase {
  const char* name;
  int algorithm, levels, ni, nj;
  double bed[4][4];
};

class JoinedCorners : public ::testing::TestWithParam<JoinedCase> {};

constexpr double kDx = 2.0, kDy = 1.0;

// The cells of "unstruc" as their eight corners, each set sorted, mapped back from the image
// of a bed of ni x nj points.
std::vector<std::array<std::array<double, 3>, 8>> Cells(const std::string& path, int ni, int nj, bool flip_i,
                                                         bool flip_j) {
  std::istringstream in(ReadFile(path));
  int format = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, pairs = 0, nest = 0, points = 0;
  in >> format >> cells >> surfaces >> blocks >> connections >> pairs >> nest >> points;
  std::vector<std::array<double, 3>> p(static_cast<size_t>(points) + 1);
  for (int k = 1; k <= points; ++k) {
    in >> p[k][0] >> p[k][1] >> p[k][2];
    if (flip_i) p[k][0] = (ni - 1) * kDx - p[k][0];
    if (flip_j) p[k][1] = (nj - 1) * kDy - p[k][1];
  }
  std::vector<std::array<std::array<double, 3>, 8>> out;
  for (int c = 1; c <= cells && in; ++c) {
    int r[20];
    for (int& v : r) in >> v;
    std::array<std::array<double, 3>, 8> corners;
    for (int k = 0; k < 8; ++k) {
      EXPECT_TRUE(r[k] >= 1 && r[k] <= points) << "cell " << c << " corner " << k + 1 << ": point " << r[k];
      if (r[k] < 1 || r[k] > points) return {};
      corners[k] = p[r[k]];
      if (k >= 4) {
        EXPECT_GE(p[r[k]][2], p[r[k - 4]][2] - 1e-9) << path << ": cell " << c << " folded at corner " << k - 3;
      }
    }
    for (auto& q : corners)
      for (double& v : q) v = std::round(v * 1e6) / 1e6 + 0.0;
    std::sort(corners.begin(), corners.end());
    out.push_back(corners);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// "koosurf" of image m of the case: 1 mirrored along the reach, 2 across, 3 both.
std::string ImageKoosurf(const JoinedCase& c, int m) {
  std::string text;
  char line[120];
  for (int i = 0; i < c.ni; ++i)
    for (int j = 0; j < c.nj; ++j) {
      const int a = m & 1 ? c.ni - 1 - i : i, b = m & 2 ? c.nj - 1 - j : j;
      std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.3f 10.0\n", i + 1, j + 1, kDx * i, kDy * j, c.bed[a][b]);
      text += line;
    }
  return text;
}

TEST_P(JoinedCorners, EveryImageGivesTheMirroredGrid) {
  const JoinedCase& c = GetParam();
  std::vector<std::array<std::array<double, 3>, 8>> grid[4];
  for (int m = 0; m < 4; ++m) {
    const std::string dir = MakeTempCase("joined-corners");
    WriteFile(dir + "/koosurf", ImageKoosurf(c, m));
    char control[120];
    std::snprintf(control, sizeof control, "T joined corners\nG 1 %d %d %d 1\nF 64 %d\nF 2 YHX\n", c.ni + 2, c.nj + 2,
                  c.levels, c.algorithm);
    WriteFile(dir + "/control", control);
    ASSERT_EQ(RunBatch(dir), 0) << "image " << m << "\n" << Tail(dir + "/boogie", 1500);
    grid[m] = Cells(dir + "/unstruc", c.ni, c.nj, m & 1, m & 2);
    ASSERT_FALSE(grid[m].empty()) << "image " << m;
  }
  for (int m = 1; m < 4; ++m) EXPECT_TRUE(grid[m] == grid[0]) << "image " << m << " (1 along, 2 across, 3 both)";
}

INSTANTIATE_TEST_SUITE_P(
    Beds, JoinedCorners,
    ::testing::Values(
        JoinedCase{"IslandHead", 9, 6, 3, 3, {{9.15, 9.56, 9.70}, {9.15, 9.98, 10.12}, {9.15, 9.79, 9.93}}},
        JoinedCase{"IslandHeadTurned", 9, 6, 3, 3, {{9.15, 9.15, 9.15}, {9.56, 9.98, 9.79}, {9.70, 10.12, 9.93}}},
        JoinedCase{"SteepBank", 7, 6, 3, 2, {{10.69, 8.88}, {10.69, 7.49}, {10.69, 6.89}}},
        JoinedCase{"SteepBankF64_37", 37, 6, 3, 2, {{10.69, 8.88}, {10.69, 7.49}, {10.69, 6.89}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bank beside a pit, 4 x 3 points, whose stepped layers give a cell no height at any corner
// (its middle corners held at the level below them, the others on the dry crest of the bank at
// the water surface): a cell without a vertical direction or a volume, on which the flow stopped
// with a dump of its corners. Every image is refused before any cell check, naming the column
// and the count of such cells, alike.
TEST(SteppedLayers, CellOfNoHeightRefusedOnEveryImage) {
  const JoinedCase c{"BankBesidePit", 9, 7, 4, 3,
                     {{9.311, 9.528, 10.252}, {9.735, 9.735, 10.252}, {9.735, 9.735, 10.252}, {9.175, 9.528, 10.252}}};
  int counts[4] = {};
  for (int m = 0; m < 4; ++m) {
    const std::string dir = MakeTempCase("no-height");
    WriteFile(dir + "/koosurf", ImageKoosurf(c, m));
    WriteFile(dir + "/control", "T bank beside a pit\nG 1 6 5 7 1\nF 64 9\nF 2 YX\n");
    ASSERT_EQ(RunBatch(dir), ExitStatus(-1)) << "image " << m << "\n" << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t at = log.find("Error: F 64 9 builds a cell of no height in the column at");
    ASSERT_NE(at, std::string::npos) << "image " << m << "\n" << Tail(dir + "/boogie", 1500);
    int i = 0, j = 0, a = 0, n = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at,
                          "Error: F 64 9 builds a cell of no height in the column at i=%d, j=%d (cell %d of %d from the "
                          "bed): the levels of all four of its corners meet there (%d such cells",
                          &i, &j, &a, &n, &counts[m]),
              5)
        << log.substr(at, 300);
    EXPECT_TRUE(i >= 2 && i <= 4 && j >= 2 && j <= 3 && a >= 1 && a <= n) << i << " " << j << " " << a << " " << n;
    EXPECT_NE(log.find("Use F 64 11 (the default) on this bed", at), std::string::npos);
    EXPECT_EQ(log.find("in grid for cell"), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(counts[m], counts[0]) << "image " << m;
  }
}

}  // namespace
