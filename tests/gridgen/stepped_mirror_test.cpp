// The stepped (F 64 9) and steep (F 64 7, 37) column layers on beds of a few columns and their
// mirror images: the cells joined across a face put its corners at the same levels in every
// image, and a cell of no height is refused alike on every image.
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
// - A bank with a bar beside it, 4 x 5 points: a step line of the cell counts turns at a grid
//   point where a column of 7 cells and a column of 6 meet across a face that is no step; one
//   holds its corner there below the bed by the step, the other does not, and their bottom cells
//   are joined across it (one image failed the grid checks with errors 20 and 22, its mirror
//   image was built with folded cells and ran).
// - A steep bank, 3 x 2 points: a dry crest (10.69 m) beside a bed falling from 8.88 to 6.89 m,
//   one column per step of the bed (the grid checks failed on two images).
struct JoinedCase {
  const char* name;
  int algorithm, levels, ni, nj;
  double bed[4][5];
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
        JoinedCase{"BankWithBar", 9, 8, 4, 5,
                   {{8.43, 8.55, 9.25, 9.96, 10.78},
                    {8.43, 9.35, 10.05, 9.96, 10.78},
                    {8.51, 9.43, 10.13, 10.02, 10.78},
                    {8.43, 8.78, 9.48, 9.96, 10.78}}},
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
