// Grids generated from "koosurf": counts, watertight topology, positive volumes and the
// volume of every column equal to its plan area times its mean depth.
#include <cmath>

#include "gridgen_fixture.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "solver/active_range.h"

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
};

class Generation : public GridgenCase, public ::testing::WithParamInterface<Counts> {};

// Sum over the columns of |column volume - plan area x mean corner depth|, largest value.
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
        for (int d = j - 1; d <= j; ++d) mean += 0.25 * (zval[a][d][znumber] - zval[a][d][1]);
      worst = std::max(worst, std::fabs(v - ColumnArea[i][j] * mean));
    }
  return worst;
}

void ExpectSoundGrid(const std::string& log) {
  metric();
  BedMake();
  CheckUnstructuredGrid();
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  for (int c = 1; c <= NoCells; ++c) ASSERT_GT(Cvolume[c], 0.0) << "cell " << c;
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
  ExpectSoundGrid(Log());
  CheckUnstructuredGrid();
  EXPECT_EQ(Log().find("Error"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, Generation, ::testing::ValuesIn(kCounts));

// A channel whose depth varies across (deep in the middle, shallow at the banks) gives
// columns of unequal counts: still watertight, every cell with volume, columns full.
TEST_F(GridgenCase, UnequalColumnsStayWatertight) {
  const double depth[7] = {0, 0.3, 1.2, 2.5, 2.5, 1.2, 0.3};
  for (int algorithm : {11, 5, 6}) {
    char options[64];
    std::snprintf(options, sizeof options, "G 1 22 9 8 1\nF 64 %d\nF 2 YX\n", algorithm);
    Load(options, Koosurf(8, 6, 4.0, 2.0, 0.0, [&](int, int j) { return depth[j]; }));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    int fewest = 100, most = 0;
    for (int j = 2; j <= 6; ++j) {
      fewest = std::min(fewest, NoCellsColumn[4][j]);
      most = std::max(most, NoCellsColumn[4][j]);
    }
    EXPECT_LT(fewest, most) << "F 64 " << algorithm;
    SCOPED_TRACE(algorithm);
    ExpectSoundGrid(Log());
  }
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
  ExpectSoundGrid(Log());
}
