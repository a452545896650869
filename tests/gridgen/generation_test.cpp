// Grids generated from "koosurf": counts, watertight topology, positive volumes and the
// volume of every column equal to its plan area times its mean depth.
#include <cmath>
#include <string>
#include <vector>

#include "common/sound_grid.h"
#include "gridgen_fixture.h"

namespace {

struct Counts {
  const char* options;
  int cells, surfaces, points;
};

// 19 x 5 columns 1 m deep. F 64 11: 5 levels per point (4 cells); F 64 5: 6 levels (5 cells).
// Surfaces: i faces 20 x 5 x n, j faces 19 x 6 x n, horizontal 95 x (n + 1).
const Counts kCounts[] = {
    {"", 380, 20 * 5 * 4 + 19 * 6 * 4 + 95 * 5, 20 * 6 * 5},
    {"F 64 5\n", 475, 20 * 5 * 5 + 19 * 6 * 5 + 95 * 6, 20 * 6 * 6},
    {"F 64 6\n", 475, 20 * 5 * 5 + 19 * 6 * 5 + 95 * 6, 20 * 6 * 6},
    // Equal depths everywhere: no steep point, no step face, no dry corner, no cut column,
    // so every point-count family gives the F 64 5 grid.
    {"F 64 7\n", 475, 1640, 720},
    {"F 64 37\n", 475, 1640, 720},
    {"F 64 9\n", 475, 1640, 720},
    {"F 64 9\nF 232 1 1 0\n", 475, 1640, 720},
    {"F 64 10\n", 475, 1640, 720},
    {"F 64 14\n", 475, 1640, 720},
    {"F 64 15\n", 475, 1640, 720},
    {"F 64 3\n", 475, 1640, 720},
    {"F 64 33\n", 475, 1640, 720},
    {"F 64 4\n", 475, 1640, 720},
    {"F 137 1\n", 475, 1640, 720},
    // The depth divisor of F 64 2 carries 1e-10: the deepest point gets one level less.
    {"F 64 2\n", 380, 1331, 600},
    {"F 64 32\n", 380, 1331, 600},
};

class Generation : public GridgenCase, public ::testing::WithParamInterface<Counts> {};

// Largest |column volume - plan area x mean corner depth| over the columns (a corner whose
// surface lies below its bed has no depth).
double WorstColumnVolumeError() {
  double worst = 0.0;
  const BlockRecord& b = BlockTable[1];
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j) {
      if (NoCellsColumn[i][j] == 0) continue;  // an outblocked or dry column
      double v = 0.0;
      int c = static_cast<int>(zval[i][j][0]);
      for (int n = 0; c > 0 && n < 50; ++n, c = Ccellt[c]) v += Cvolume[c];
      double mean = 0.0;
      for (int a = i - 1; a <= i; ++a)
        for (int d = j - 1; d <= j; ++d) mean += 0.25 * std::max(zval[a][d][znumber] - zval[a][d][1], 0.0);
      worst = std::max(worst, std::fabs(v - ColumnArea[i][j] * mean));
    }
  return worst;
}

// The grid checks report nothing, every cell has volume, every cell is closed and every
// face is one face of both its cells (area vectors from the cells' own corner points), and
// every column holds its plan area times its mean depth.
void ExpectSoundGrid() {
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  EXPECT_LT(g.worstClosure, 1e-12) << "cell " << g.worstClosureCell;
  EXPECT_LT(g.worstSharedFace, 1e-12) << "surface " << g.worstSharedSurface;
  EXPECT_LT(WorstColumnVolumeError(), 1e-9);
}

}  // namespace

TEST_P(Generation, ChannelCountsAndSoundGrid) {
  const Counts& k = GetParam();
  Load(std::string("G 1 22 8 6 1\n") + k.options + "F 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, k.cells);
  EXPECT_EQ(NoSurfaces, k.surfaces);
  EXPECT_EQ(NoPoints, k.points);
  EXPECT_EQ(BlockTable[1].firstcell, 1);
  EXPECT_EQ(BlockTable[1].lastcell, k.cells);
  EXPECT_EQ(BlockTable[1].lastsurface, k.surfaces);
  EXPECT_EQ(BlockTable[1].lastpoint, k.points);
  // Column areas 16 m x 2 m; the default F 94 thresholds derived from them.
  EXPECT_DOUBLE_EQ(ColumnArea[2][2], 32.0);
  EXPECT_DOUBLE_EQ(F94Value2, 0.1 * std::sqrt(32.0));
  EXPECT_DOUBLE_EQ(F94Value1, 0.005 * std::sqrt(32.0));
  ExpectSoundGrid();
}

INSTANTIATE_TEST_SUITE_P(Algorithms, Generation, ::testing::ValuesIn(kCounts));

// Grids that real rivers give: columns of unequal cell counts (deep in the middle, shallow
// at the banks), a blocked-out hole whose corners touch diagonally, dry points at both banks,
// a single dry column in the middle. Each with every layer algorithm it names, with and
// without F 299: watertight, every cell with volume, columns full.
struct RiverGrid {
  const char* name;
  const char* options;
  std::string koosurf;
  int i, j1, j2;  // a cross-section whose columns must differ in cell count (0: none)
};

std::vector<RiverGrid> RiverGrids() {
  const double across[7] = {0, 0.3, 1.2, 2.5, 2.5, 1.2, 0.3};
  const std::string unequal = Koosurf(8, 6, 4.0, 2.0, 0.0, [&](int, int j) { return across[j]; });
  const double banks[7] = {0, -0.2, 0.4, 1.0, 1.0, 0.4, -0.2};
  const std::string dryBanks = Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, [&](int, int j) { return banks[j]; });
  const std::string dryColumn = Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, [](int i, int j) {
    return (i == 10 || i == 11) && (j == 3 || j == 4) ? -0.3 : 1.0;
  });
  return {
      {"unequal columns, F 64 11", "G 1 22 9 8 1\nF 64 11\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 5", "G 1 22 9 8 1\nF 64 5\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 6", "G 1 22 9 8 1\nF 64 6\n", unequal, 4, 2, 6},
      {"hole in the sloping channel", "G 1 22 8 6 1\nG 13 1 6 7 3 4 2 6\n", ChannelKoosurf(), 0, 0, 0},
      {"dry points at both banks", "G 1 22 8 6 1\n", dryBanks, 10, 2, 6},
      {"dry points at both banks, F 64 5", "G 1 22 8 6 1\nF 64 5\n", dryBanks, 10, 2, 6},
      {"dry column in the middle", "G 1 22 8 6 1\n", dryColumn, 0, 0, 0},
  };
}

TEST_F(GridgenCase, RiverGridsStayWatertight) {
  for (const RiverGrid& g : RiverGrids())
    for (int f299 : {0, 1}) {
      SCOPED_TRACE(std::string(g.name) + ", F 299 " + std::to_string(f299));
      Load(std::string(g.options) + "F 299 " + std::to_string(f299) + "\nF 2 YX\n", g.koosurf);
      ReadKoosurf();
      ASSERT_EQ(Unstructure(), 1);
      if (g.i > 0) {
        int fewest = 100, most = 0;
        for (int j = g.j1; j <= g.j2; ++j) {
          fewest = std::min(fewest, NoCellsColumn[g.i][j]);
          most = std::max(most, NoCellsColumn[g.i][j]);
        }
        EXPECT_LT(fewest, most);
      }
      ExpectSoundGrid();
    }
}

// One point per grid point and level: the hole's corner (7, 4) is touched by the columns
// (8, 4) and (7, 5) only diagonally, yet both name one point there at every level, and the
// grid has exactly as many points as its grid points have levels in use.
TEST_F(GridgenCase, DiagonalNeighboursShareTheirCornerPoints) {
  Load("G 1 22 8 6 1\nG 13 1 6 7 3 4 2 6\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int south = static_cast<int>(zval[8][4][0]), west = static_cast<int>(zval[7][5][0]);
  ASSERT_GT(south, 0);
  ASSERT_GT(west, 0);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Cpoint4[south + r], Cpoint2[west + r]) << "rank " << r + 1;
    EXPECT_EQ(Cpoint8[south + r], Cpoint6[west + r]) << "rank " << r + 1;
  }
  // 20 x 6 grid points with 5 levels each, less grid point (6, 3): the hole's columns
  // 6..7 x 3..4 are the only ones around it.
  EXPECT_EQ(NoPoints, (20 * 6 - 1) * 5);
}

// A second run on the same levels numbers the cells the same way; the old bottom cells are
// those of the first run.
TEST_F(GridgenCase, SecondRunRepeatsTheNumbering) {
  Load("G 1 22 8 6 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int cells = NoCells, surfaces = NoSurfaces, top = Csurft[7];
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(NoSurfaces, surfaces);
  EXPECT_EQ(Csurft[7], top);
  EXPECT_EQ(OldBottomCell[5][3], static_cast<int>(zval[5][3][0]));
  EXPECT_GT(OldBottomCell[5][3], 0);
}

// F 64 20 names no algorithm: no cells, the warning, result 1.
TEST_F(GridgenCase, NoAlgorithmGivesNoCells) {
  Load("G 1 22 8 6 1\nF 64 20\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 0);
  EXPECT_NE(Log().find("Warning: No cells were generated in grid\n"), std::string::npos);
  EXPECT_EQ(GetStatusText(), "Warning: No cells generated in grid. For 2D: remember F 159");
}

// A G 13 area leaves its columns without cells; their neighbours see no cell there.
TEST_F(GridgenCase, OutblockedAreaHasNoCells) {
  Load("G 1 22 8 6 1\nG 13 1 6 7 3 4 2 6\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 380 - 4 * 4);
  EXPECT_EQ(NoCellsColumn[6][3], 0);
  const int west = static_cast<int>(zval[5][3][0]);
  ASSERT_GT(west, 0);
  EXPECT_EQ(Ccelle[west], 0);
  ExpectSoundGrid();
}
