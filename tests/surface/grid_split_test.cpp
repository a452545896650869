// The lowest water levels that keep the grid whole (F 371), in process on small box grids
// (2 m x 1 m columns, 1 m deep on a bed at 0): each algorithm against levels worked out by
// hand from its beds, velocities and pressures, and the critical depth of a cross-section.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/surface_state.h"
#include "still_box.h"
#include "surface/surface.h"

namespace {

class GridSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSurfaceTestState();
    for (double& q : GroupDischarge) q = 0.0;
    F94Value1 = 0.1;
    F94Value2 = 0.2;
    FroudeSplit = 1.0;
  }
  void TearDown() override {
    F371Option = 1;
    F371_2 = F423_1 = F444_1 = F407_1 = 0;
    F420_1 = -1.0;
  }
  BoxGrid Box(int nx, int ny, int nz = 1) { return g_ = StillBox(nx, ny, nz); }
  int Bed(int i, int j) const { return BedCellOf[i][j]; }
  double Level(int i, int j) const { return Bwlevel[Bed(i, j)]; }
  void Speed(int i, int j, double u) {
    for (int k = 1; k <= g_.nz; ++k) Cxvel[g_.Cell(i, j, k)] = u;
  }
  BoxGrid g_;
};

// (A) Fewer than three flowing points in a cross-section: every column gets -10 + f as its
// lowest level and as its smallest correction. With four flowing points at the beds 0.3,
// 0.1, 0.2 and 0.4: the third-lowest bed plus f, and the second-lowest plus f less the water
// level at its point.
TEST_F(GridSplit, LowestBedsOfTheFlowingPoints) {
  Box(3, 5);
  F371Option = 1;  // f = 1.5 x 0.1
  const double f = 0.15;
  NoGridSplit();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_NEAR(Level(i, j), -10.0 + f, 1e-12);
      EXPECT_NEAR(Bwlevel2[Bed(i, j)], -10.0 + f, 1e-12);
    }
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  const double beds[5] = {0.3, 0.1, 0.2, 0.4, 0.0};  // points j = 1 .. 4 are walked
  for (int j = 1; j <= 5; ++j) zval[2][j][1] = beds[j - 1];
  zval[2][3][znumber] = 1.25;
  NoGridSplit();
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(Level(2, j), 0.3 + f, 1e-12);
    EXPECT_NEAR(Bwlevel2[Bed(2, j)], 0.2 + f - 1.25, 1e-12);
  }
  // Cross-section 1: every point at the bed 0, so the three lowest are 0.
  EXPECT_NEAR(Level(1, 3), f, 1e-12);
}

// (B) A column at Froude number 2 keeps the depth at which its discharge per width flows at
// Froude number 1, h 2^(2/3); its side neighbours 0.6 of it. Option 11 takes the mean
// corner bed.
TEST_F(GridSplit, SupercriticalColumns) {
  Box(3, 3);
  F371Option = 11;
  Bfroude[Bed(2, 2)] = 2.0;
  Bdepth[Bed(2, 2)] = 0.8;
  for (int q : {1, 2}) zval[q][1][1] = zval[q][2][1] = 0.2;  // corner beds of (2, 2): 0.2 x 4
  NoGridSplit();
  const double d = Bdepth[Bed(2, 2)] * std::pow(2.0, 2.0 / 3.0);
  EXPECT_NEAR(Level(2, 2), 0.2 + d, 1e-9);
  for (auto ij : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) EXPECT_NEAR(Level(ij.first, ij.second), 0.2 + 0.6 * d, 1e-9);
  EXPECT_EQ(Level(1, 1), -1000.0);
}

// (C) The fastest column of each cross-section (j = 5) keeps f above its bottom face; the
// level falls by 0.2 f per column, so that the fourth column to each side stands 0.2 f above.
// A cross-section without any column is skipped.
TEST_F(GridSplit, FastestColumnOfEachCrossSection) {
  Box(3, 9);
  F371Option = 12;  // f = 0.15
  const double f = 0.15;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  for (int i = 1; i <= 3; ++i) Speed(i, 5, 2.0);
  NoGridSplit();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 9; ++j) EXPECT_NEAR(Level(i, j), (1.0 - 0.2 * std::abs(j - 5)) * f, 1e-12) << i << " " << j;
  // F 444 1: the reference bed is the mean of the corner beds of the fastest column.
  F444_1 = 1;
  for (int q : {1, 2}) zval[q][4][1] = zval[q][5][1] = 0.4;
  NoGridSplit();
  EXPECT_NEAR(Level(2, 5), 0.4 + f, 1e-12);
  // Cross-section 2 dry: its neighbours still set its bed cells, and the log says so once.
  for (int j = 1; j <= 9; ++j) zval[2][j][0] = 0;
  NoGridSplit();
  EXPECT_NE(TestLog().find("NoGridSplit: a cross-section without a column is left without lowest levels\n"),
            std::string::npos);
}

// (E) Pressure slopes: the row of cells at j = 1 of column line 2 at 20000 Pa. At column
// (2, 1) the missing south side repeats the north slope 20000 / (20 x 0.5 x 9810) = 0.2039,
// above f = 0.15: f becomes 0.2039 - 0.15 = 0.0539 for the rest of the call; a later slope
// of the same size never raises it again.
TEST_F(GridSplit, PressureSlopesOnlyLowerTheDepth) {
  const BoxGrid g = Box(3, 4);
  F371Option = 36;
  Cpres[g.Cell(2, 1, 1)] = 20000.0;
  NoGridSplit();
  const double s = 20000.0 / (20.0 * 0.5 * 9810.0), f1 = s - 0.15;
  EXPECT_NEAR(Level(1, 1), 0.15, 1e-12);  // visited before the slope
  EXPECT_NEAR(Level(1, 3), 0.15, 1e-12);
  EXPECT_NEAR(Level(3, 3), f1, 1e-12);  // visited last
  EXPECT_NEAR(Level(2, 3), 0.075, 1e-12);  // half the first f from column (1, 3)
}

// (F) The path walk follows the flow east from the fastest column of the first cross-section;
// the deepest neighbour is taken only when deeper than F 420. Path columns stand f above
// their mean corner bed, columns the walk never reached keep -1000.
TEST_F(GridSplit, PathWalkAlongTheCurrent) {
  Box(5, 3);
  F371Option = 48;  // f = 0.05
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  Speed(1, 2, 2.0);
  Bdepth[Bed(2, 3)] = 1.5;
  for (double limit : {2.0, 1.2}) {
    F420_1 = limit;
    NoGridSplit();
    std::vector<std::pair<int, int>> path = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}};
    if (limit < 1.5) path = {{1, 2}, {2, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
    for (size_t k = 0; k < path.size(); ++k) {
      EXPECT_EQ(NoGridSplitPath[k], Bed(path[k].first, path[k].second)) << limit << " " << k;
      EXPECT_NEAR(Level(path[k].first, path[k].second), 0.05, 1e-12);
    }
    EXPECT_EQ(NoGridSplitPath[path.size()], 0);
    EXPECT_EQ(Level(5, 1), -1000.0);
  }
  // F 423 1: the side neighbours of every path column at least 0.8 f above its bed.
  F423_1 = 1;
  F420_1 = 2.0;
  NoGridSplit();
  EXPECT_EQ(NoGridSplitPath[0], Bed(1, 2));
  EXPECT_NEAR(Level(1, 1), 0.04, 1e-12);
  // No flow in the first cross-section: no walk.
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.0;
  NoGridSplit();
  EXPECT_EQ(NoGridSplitPath[0], 0);
  EXPECT_NE(TestLog().find("NoGridSplit: the first cross-section has no flowing column; no path is walked\n"),
            std::string::npos);
}

TEST_F(GridSplit, PathNeighbours) {
  Box(3, 3);
  for (int b = 1; b <= NoBedCells; ++b) Bwlevel[b] = -1000.0;
  F423_1 = 1;
  RaisePathNeighbours(2, 2, 0.5, 1.0);
  EXPECT_NEAR(Level(1, 2), 1.3, 1e-12);
  EXPECT_NEAR(Level(2, 3), 1.3, 1e-12);
  EXPECT_EQ(Level(1, 1), -1000.0);
  EXPECT_EQ(Level(2, 2), -1000.0);
  F423_1 = 2;
  RaisePathNeighbours(2, 2, 0.0, 1.0);
  EXPECT_NEAR(Level(1, 1), 0.8, 1e-12);
  EXPECT_NEAR(Level(3, 3), 0.8, 1e-12);
  EXPECT_NEAR(Level(1, 2), 1.3, 1e-12);  // never lowered
}

// F 371 7: each run of wet columns at the critical depth of its discharge per width,
// (q^2 / g)^(1/3), at Froude number 1 and 2 and without flow.
TEST_F(GridSplit, RunFroudeLevels) {
  Box(2, 3, 2);
  F371Option = 7;
  for (double Fr : {1.0, 2.0, 0.5}) {
    const double u = Fr * std::sqrt(9.81);
    for (int c = 1; c <= NoCells; ++c) Fflux[Csurfe[c]] = Fflux[Csurfw[c]] = 1000.0 * u * 0.5;
    NoGridSplit();
    const double hc = std::pow(u * u / 9.81, 1.0 / 3.0);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(Level(i, j), hc, 1e-5) << Fr;
  }
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  NoGridSplit();
  EXPECT_NEAR(Level(1, 1), 0.0, 1e-12);  // no flow: the bed
}

// F 371 9: every cross-section at the level where the discharge of group 1 (3 m3/s over 3 m)
// flows at Froude number 1, the critical depth (1 / 9.81)^(1/3) within the 0.01 tolerance
// of the iteration; the old levels stay as the start. A cross-section whose columns all show
// a level above 10000 still gets its level, with a warning per column. Without discharge the
// iteration fails: the warning and twice the lower wet/dry depth.
TEST_F(GridSplit, CrossSectionFroudeLevels) {
  Box(4, 3);
  F371Option = 9;
  GroupDischarge[1] = 3000.0;
  for (int j = 0; j <= 3; ++j) zval[2][j][znumber] = 20000.0;
  NoGridSplit();
  const double hc = std::pow(1.0 / 9.81, 1.0 / 3.0);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(Level(i, j), hc, 0.007 * hc) << i << " " << j;
  const std::string log = TestLog();
  EXPECT_NE(log.find("Warning, F 371 9 has too high water level as input for time 0.000000 cross-section 2, point 1, "
                     "wlevel = 10000.500000\n"),
            std::string::npos);
  EXPECT_NE(log.find("cross-section 3, point 3, wlevel = 10000.500000\n"), std::string::npos);
  GroupDischarge[1] = 0.0;
  NoGridSplit();
  EXPECT_NEAR(Level(4, 2), 0.2, 1e-12);
  EXPECT_NE(TestLog().find("Warning, F 371 9 algorithm failed for time 0.000000 cross-section 4, wlevel = "),
            std::string::npos);
}

// The critical depth of the larger of the cross-section's flux and 0.9 of the discharge of
// group 1 over its width, above its lowest bottom face.
TEST_F(GridSplit, CrossSectionDischargeLevels) {
  Box(2, 3);
  GroupDischarge[1] = 3000.0;
  CrossSectionDischargeLevels();
  const double level = std::pow(2.7 * 2.7 / (9.0 * 9.81), 1.0 / 3.0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(Level(i, j), level, 1e-7);
}

// Every call starts from no levels (F 371 9 keeps the old ones as its start).
TEST_F(GridSplit, LevelsAreResetPerCall) {
  Box(2, 2);
  for (int b = 1; b <= NoBedCells; ++b) Bwlevel[b] = 5.0;
  F371Option = 48;  // no flow, no walk: nothing set
  NoGridSplit();
  EXPECT_EQ(Level(1, 1), -1000.0);
  EXPECT_EQ(Bwlevel2[Bed(1, 1)], -10.0);
  EXPECT_EQ(Benergy[Bed(1, 1)], -1000.0);
}

}  // namespace
