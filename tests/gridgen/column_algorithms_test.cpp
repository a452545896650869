// The column-layer algorithms on small hand-made grids: level planes (F 64 0, 1), depth
// fractions (2, 3, 4), steep-bed points (7), step faces (9), shore corners (10), level points
// (14, 15) and the multi-neighbour generator (F 137). Expected values are worked out by hand
// from the depths, the level counts and the grid spacing.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/sound_grid.h"
#include "gridgen_fixture.h"
#include "model/shared_values.h"

namespace {

using Field = std::function<double(int, int)>;

// ni x nj grid points, dx by dy apart, with the bed and water level of every point.
std::string Points(int ni, int nj, double dx, double dy, const Field& bed, const Field& surface) {
  std::string text;
  char line[200];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * dx, (j - 1) * dy, bed(i, j),
                    surface(i, j));
      text += line;
    }
  return text;
}

// Flat bed at 0: the water level is the depth.
std::string Depths(int ni, int nj, double dx, double dy, const Field& depth) {
  return Points(ni, nj, dx, dy, [](int, int) { return 0.0; }, depth);
}

// The cells of column (i, j) from the bottom up.
std::vector<int> Column(int i, int j) {
  std::vector<int> cells;
  int c = static_cast<int>(zval[i][j][0]);
  for (int n = 0; c > 0 && n < 50; ++n, c = Ccellt[c]) cells.push_back(c);
  return cells;
}

class ColumnAlgorithms : public GridgenCase {
 protected:
  void Generate(const std::string& control, const std::string& koosurf) {
    Load(control + "F 2 YX\n", koosurf);
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1) << Log();
  }
};

}  // namespace

// A point with bed 0.33 and water level 0.9 among planes 0, 0.1, .., 1 (11 levels).
TEST_F(ColumnAlgorithms, LevelPlanesSnapOrKeepTheBed) {
  const std::string planes = "G 3 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1\n";
  const std::string grid = Points(3, 3, 2.0, 2.0, [](int, int) { return 0.33; }, [](int, int) { return 0.9; });
  for (const int algorithm : {0, 1, 30, 31}) {
    SCOPED_TRACE(algorithm);
    Generate("G 1 6 6 11 1\n" + planes + "F 64 " + std::to_string(algorithm) + "\n", grid);
    const bool snap = algorithm % 30 == 0;
    const double* z = zval[2][2];
    EXPECT_EQ(PointLayers[2][2], 8);
    EXPECT_NEAR(z[11], 1.0, 1e-12);
    for (int k = 5; k <= 11; ++k) EXPECT_NEAR(z[k], 0.1 * (k - 1), 1e-12) << k;
    if (snap) {
      for (int k = 1; k <= 4; ++k) EXPECT_NEAR(z[k], 0.3, 1e-12) << k;
    } else {
      for (int k = 1; k <= 4; ++k) EXPECT_NEAR(z[k], 0.33, 1e-12) << k;
    }
    // 7 layers in each of the 4 columns, the lowest from the (snapped) bed to 0.4.
    EXPECT_EQ(NoCells, 4 * 7);
    const std::vector<int> col = Column(2, 2);
    ASSERT_EQ(col.size(), 7u);
    EXPECT_NEAR(Pz[Cpoint3[col[0]]], snap ? 0.3 : 0.33, 1e-12);
    EXPECT_NEAR(Pz[Cpoint7[col[0]]], 0.4, 1e-12);
    EXPECT_NEAR(Pz[Cpoint7[col[6]]], 1.0, 1e-12);
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(g.checkErrors, "");
    EXPECT_GT(g.smallestVolume, 0.0);
  }
}

// One column 2 m by 4 m: two corners 10 m deep (10 levels of 11), two 5 m deep (6 levels).
// The depth falls by 5 m across a column whose shorter side is 2 m: it loses
// trunc(10 x (10 - 5 - 2) / 10) = 3 of its 9 cells; 4 m short, it loses 1; 8 m by 8 m, none.
TEST_F(ColumnAlgorithms, DepthFractionsLoseCellsInSteepColumns) {
  struct Case {
    double dx, dy;
    int cells;
  };
  for (const Case c : {Case{2.0, 4.0, 6}, Case{8.0, 4.0, 8}, Case{8.0, 8.0, 9}}) {
    SCOPED_TRACE(c.dx);
    Generate("G 1 6 6 11 1\nF 64 2\nF 87 1\n",
             Depths(2, 2, c.dx, c.dy, [](int, int j) { return j == 1 ? 10.0 : 5.0; }));
    EXPECT_EQ(PointLayers[1][1], 10);
    EXPECT_EQ(PointLayers[1][2], 6);
    EXPECT_EQ(NoCells, c.cells);
  }
}

// F 64 3 on one column whose corners carry 4, 4, 4 and 2 levels: 3 cells bottom-aligned; at
// the 2-level corner the lowest spans bed to surface and the two above lie flat on the surface.
TEST_F(ColumnAlgorithms, BottomUpFractionsCollapseOntoTheSurface) {
  Generate("G 1 6 6 4 1\nF 64 3\nF 87 1\nF 94 0.001 0.1\n",
           Depths(2, 2, 4.0, 4.0, [](int i, int j) { return i == 1 && j == 1 ? 0.05 : 1.0; }));
  ASSERT_EQ(PointLayers[1][1], 2);
  ASSERT_EQ(PointLayers[2][2], 4);
  const std::vector<int> col = Column(2, 2);
  ASSERT_EQ(col.size(), 3u);
  EXPECT_EQ(LevelCellTable[2][2][1], col[0]);  // layers counted from the bed
  EXPECT_NEAR(Pz[Cpoint1[col[0]]], 0.0, 1e-12);
  // (the top fraction 1 - 1 / (1 + 1e-10) is just above the 1e-10 clamp)
  EXPECT_NEAR(Pz[Cpoint5[col[0]]], 0.05, 1e-9);
  for (int r = 1; r < 3; ++r) {
    EXPECT_NEAR(Pz[Cpoint1[col[r]]], 0.05, 1e-9);
    EXPECT_NEAR(Pz[Cpoint5[col[r]]], 0.05, 1e-9);
  }
  // At a 4-level corner the three cells share the depth evenly.
  EXPECT_NEAR(Pz[Cpoint7[col[0]]], 1.0 / 3, 1e-9);
  EXPECT_NEAR(Pz[Cpoint7[col[1]]], 2.0 / 3, 1e-9);
  EXPECT_NEAR(Pz[Cpoint7[col[2]]], 1.0, 1e-12);
}

// F 64 4: a 3-cell column west of a 1-cell column. The bottom cells are joined; the cells
// above have no height at the points the columns share and no neighbour on that side: the
// 1-cell column's face belongs to one cell on each side. Beside a 2-cell column the top cells
// are joined.
TEST_F(ColumnAlgorithms, JoinedTopCellsOfUnequalColumns) {
  Generate("G 1 6 6 4 1\nF 64 4\nF 87 1\nF 94 0.001 0.1\n",
           Depths(3, 2, 4.0, 4.0, [](int i, int) { return i == 1 ? 1.0 : 0.05; }));
  const std::vector<int> deep = Column(2, 2), shallow = Column(3, 2);
  ASSERT_EQ(deep.size(), 3u);
  ASSERT_EQ(shallow.size(), 1u);
  EXPECT_EQ(Ccelle[deep[0]], shallow[0]);
  EXPECT_EQ(Ccelle[deep[1]], 0);
  EXPECT_EQ(Ccelle[deep[2]], 0);
  EXPECT_EQ(Ccellw[shallow[0]], deep[0]);
  GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_LT(g.worstSharedFace, 1e-12);

  Generate("G 1 6 6 4 1\nF 64 4\nF 87 1\nF 94 0.001 0.1\n",
           Depths(3, 2, 4.0, 4.0, [](int i, int j) { return i == 1 ? 1.0 : i == 3 && j == 1 ? 0.5 : 0.05; }));
  const std::vector<int> three = Column(2, 2), two = Column(3, 2);
  ASSERT_EQ(three.size(), 3u);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(Ccelle[three[2]], two[1]);
  g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_LT(g.worstSharedFace, 1e-12);
}

// Variant 4 of the default algorithm (F 159 fifth value 4). One column 1 m square whose corner 2
// stands 1.3 m above the others (3 m of water elsewhere, 8 levels): the bed normal, across the
// two diagonals, is (-1.3, 1.3, 2) / 2.743, so corners 2 and 4 stand 1.3 / 2.743 = 0.478 m above
// the plane through corner 1. Corner 2 has 5 levels 0.425 m apart: one layer of offset, and the
// bottom cell's lower corner there lies one step (the depth over the level count, 1.7 / 5 m)
// below the bed; corner 4 has 7 levels 0.5 m apart and none. On the plane bed of the channel the
// grid is the standard one.
TEST_F(ColumnAlgorithms, LayersFollowTheBedPlaneWithVariantFour) {
  Generate("G 1 6 6 8 1\nF 159 1 0 0 1 4\nF 87 1\nF 94 0.001 0.01\n",
           Points(2, 2, 1.0, 1.0, [](int i, int j) { return i == 2 && j == 1 ? 1.3 : 0.0; },
                  [](int, int) { return 3.0; }));
  ASSERT_EQ(PointLayers[2][1], 5);
  ASSERT_EQ(PointLayers[1][2], 7);
  EXPECT_EQ(PointMark[2][2], 1);
  const std::vector<int> col = Column(2, 2);
  ASSERT_EQ(col.size(), 6u);
  EXPECT_NEAR(Pz[Cpoint2[col[0]]], 1.3 - 1.7 / 5, 1e-9);
  EXPECT_NEAR(Pz[Cpoint6[col[0]]], 0.75 * 1.3 + 0.25 * 3.0, 1e-9);  // its upper corner as usual
  EXPECT_NEAR(Pz[Cpoint4[col[0]]], 0.0, 1e-12);
  EXPECT_NEAR(Pz[Cpoint1[col[0]]], 0.0, 1e-12);

  Generate("G 1 22 8 6 1\n", ChannelKoosurf());
  const int cells = NoCells;
  std::vector<double> standard(Pz + 1, Pz + NoPoints + 1);
  Generate("G 1 22 8 6 1\nF 159 1 0 0 1 4\n", ChannelKoosurf());
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(std::vector<double>(Pz + 1, Pz + NoPoints + 1), standard);
}

// F 64 7: a bed that rises by more than 2 per metre of plan length marks its upper point.
TEST_F(ColumnAlgorithms, SteepPointsAboveTwoPerMetre) {
  struct Case {
    double rise;
    bool steep;
  };
  for (const Case c : {Case{3.0, true}, Case{2.0, false}}) {
    SCOPED_TRACE(c.rise);
    Generate("G 1 6 6 6 1\nF 64 7\n",
             Points(3, 2, 1.0, 1.0, [&](int i, int) { return i == 3 ? c.rise : 0.0; }, [](int, int) { return 6.0; }));
    EXPECT_EQ(PointMark[3][1] == 1, c.steep);
    EXPECT_EQ(PointMark[3][2] == 1, c.steep);
    EXPECT_NE(PointMark[2][1], 1);
  }
}

// F 64 7: columns of 6 and 3 cells (7 levels of 7 at 6 m, 4 at 3 m) meet at a corner whose bed
// rises 3 m over 1 m. They are linked on every level where both have cells; the three lower
// cells of the deep column have no neighbour there, and the shallow column's bottom cell faces
// the deep column's cell on its own level.
TEST_F(ColumnAlgorithms, SteepCornersLinkColumnsLevelByLevel) {
  Generate("G 1 6 6 7 1\nF 64 7\nF 87 1\nF 94 0.001 0.1\n",
           Points(3, 2, 1.0, 1.0, [](int i, int) { return i == 1 ? 0.0 : 3.0; }, [](int, int) { return 6.0; }));
  const std::vector<int> deep = Column(2, 2), shallow = Column(3, 2);
  ASSERT_EQ(deep.size(), 6u);
  ASSERT_EQ(shallow.size(), 3u);
  ASSERT_EQ(PointMark[2][1], 1);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Ccelle[deep[r]], 0) << r;
  // At the steep point (3 m bed, 4 levels, 1 m layers) the deep column keeps its layer
  // spacing below the point's bed: its lowest cell's corner reaches 6 - 6 x 1 = 0 m, and its
  // third cell's top is the point's bed.
  EXPECT_NEAR(Pz[Cpoint2[deep[0]]], 0.0, 1e-9);
  EXPECT_NEAR(Pz[Cpoint6[deep[2]]], 3.0, 1e-9);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Ccelle[deep[3 + r]], shallow[r]) << r;
    EXPECT_EQ(Ccellw[shallow[r]], deep[3 + r]) << r;
  }
}

// A block with its own fixed levels (ownlevels 0: 3 layers 2 m thick below 5 m): F 64 7 and 9
// give every wet column 3 cells and write the levels to the column's grid point; F 64 2 gives
// its points 4 levels, so the cells have thickness; F 64 5, 6 and 12 give it no cells and say so.
TEST_F(ColumnAlgorithms, BlocksWithFixedLevels) {
  struct Case {
    int algorithm;
    int cells;
  };
  for (const Case c :
       {Case{7, 3 * 4}, Case{9, 3 * 4}, Case{2, 3 * 4}, Case{32, 3 * 4}, Case{5, 0}, Case{6, 0}, Case{12, 0}}) {
    SCOPED_TRACE(c.algorithm);
    Load("G 1 6 6 6 1\nF 64 " + std::to_string(c.algorithm) + "\nF 2 YX\n",
         Depths(3, 3, 4.0, 4.0, [](int, int) { return 1.0; }));
    ReadKoosurf();
    BlockRecord& b = BlockTable[1];
    b.ownlevels = 0;
    b.nlayers = 3;
    b.height = 2.0;
    b.toplevel = 5.0;
    if (c.cells == 0) {
      ExpectNoCellsEndTheRun();
      EXPECT_NE(Log().find("Grid generation: block 1 has its own fixed levels; F 64 " + std::to_string(c.algorithm) +
                           " gives it no cells\n"),
                std::string::npos);
      continue;
    }
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, c.cells);
    EXPECT_EQ(zval[2][2][6], 5.0);
    EXPECT_EQ(zval[2][2][1], 3.0);
    const GridSoundness g = MeasureGrid();
    EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  }
}

// F 64 9: columns of 7 and 4 cells whose bed rises towards the 4-cell column: a step of -3;
// 7 and 6 cells differ by 1, which is never a step.
TEST_F(ColumnAlgorithms, StepFacesBetweenUnequalColumns) {
  struct Case {
    double shallowDepth;
    int shallowCells, step;
  };
  for (const Case c : {Case{3.2, 4, -3}, Case{6.4, 6, 0}}) {
    SCOPED_TRACE(c.shallowDepth);
    Generate("G 1 6 6 8 1\nF 64 9\nF 94 0.001 0.01\n",
             Points(3, 2, 4.0, 4.0, [&](int i, int) { return i == 1 ? 0.0 : 8.0 - c.shallowDepth; },
                    [](int, int) { return 8.0; }));
    ASSERT_EQ(NoCellsColumn[2][2], 7);
    ASSERT_EQ(NoCellsColumn[3][2], c.shallowCells);
    EXPECT_EQ(F64Grid9Table1[2][2], c.step);
    if (c.step == 0) continue;
    // Across the step face the columns are linked on every level where both have cells.
    const std::vector<int> deep = Column(2, 2), shallow = Column(3, 2);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Ccellw[shallow[r]], deep[3 + r]) << r;
    // The face's end points lie on the block's boundary (2 step faces' worth) with the
    // smallest step 3: the deep column's corners there go on below the step's bed (4.8 m) by
    // that point's layers of 0.8 m, at most 3 of them for the bottom cell and 2 above it.
    EXPECT_NEAR(Pz[Cpoint2[deep[0]]], 4.8 - 3 * 0.8, 1e-9);
    EXPECT_NEAR(Pz[Cpoint6[deep[0]]], 4.8 - 2 * 0.8, 1e-9);
    EXPECT_NEAR(Pz[Cpoint2[deep[2]]], 4.8 - 1 * 0.8, 1e-9);
    EXPECT_NEAR(Pz[Cpoint2[deep[3]]], 4.8, 1e-9);
    EXPECT_NEAR(Pz[Cpoint3[deep[0]]], 4.8 - 3 * 0.8, 1e-9);
  }
}

// F 64 9 with F 232 second value 1: a lone step face whose two end points lie inside the block
// is a step line of two ends, removed by the first repair pass; without the repair both ends
// keep the face and lose one level each.
TEST_F(ColumnAlgorithms, RepairRemovesALoneStepFace) {
  // Deep points (1, 2) and (3, 1) (4 m of water, 6 levels), all others 0.5 m (3 levels): the
  // columns west of the grid line i = 2 are deep in rows 2 and 3, east of it only in row 2.
  // The bed rises eastwards across that line and falls northwards across the row line
  // j = 2, so only the face between columns (2, 3) and (3, 3) is a step.
  auto bed = [](int i, int j) { return i == 3 && j == 1 ? 1.0 : (i == 3 ? 0.5 : 0.0); };
  auto surface = [&](int i, int j) { return bed(i, j) + ((i == 1 && j == 2) || (i == 3 && j == 1) ? 4.0 : 0.5); };
  for (const int repair : {0, 1}) {
    SCOPED_TRACE(repair);
    Generate("G 1 8 8 6 1\nF 64 9\nF 94 0.001 0.01\nF 232 1 " + std::to_string(repair) + " 0\n",
             Points(4, 4, 4.0, 4.0, bed, surface));
    ASSERT_EQ(NoCellsColumn[2][3], 5);
    ASSERT_EQ(NoCellsColumn[3][3], 2);
    ASSERT_EQ(NoCellsColumn[2][2], NoCellsColumn[3][2]);
    EXPECT_EQ(F64Grid9Table2[3][2], 0);
    EXPECT_EQ(F64Grid9Table1[2][3], repair ? 0 : -3);
    // The point counts from the depth are 3 at both ends; a line end has one level less.
    EXPECT_EQ(PointLayers[2][2], repair ? 3 : 2);
    EXPECT_EQ(PointLayers[2][3], repair ? 3 : 2);
  }
}

// F 64 10: the bottom cell of column (3, 2) with a dry corner 1 (point (2, 1)) and a wet
// corner 4 (point (2, 2), 2 m north), a west neighbour, no south neighbour and no column to the
// south-west: corner 1 moves towards corner 4 by the zero-depth fraction, at most F 89.
TEST_F(ColumnAlgorithms, ShoreCornersMoveTowardsTheWetLine) {
  struct Case {
    double dry, wet, y;
  };
  for (const Case c : {Case{-0.2, 0.6, 0.5}, Case{-0.6, 0.2, 1.0}, Case{0.0, 0.6, 0.0}}) {
    SCOPED_TRACE(c.dry);
    Generate("G 1 6 6 5 1\nF 64 10\nF 89 0.5\n", Depths(3, 3, 4.0, 2.0, [&](int i, int j) {
               if (i == 2 && j == 1) return c.dry;
               if (i == 2 && j == 2) return c.wet;
               return 1.0;
             }));
    const std::vector<int> col = Column(3, 2);
    ASSERT_GE(col.size(), 2u);
    ASSERT_GT(Ccellw[col[0]], 0);
    ASSERT_EQ(Ccells[col[0]], 0);
    EXPECT_NEAR(Px[Cpoint1[col[0]]], 4.0, 1e-12);
    EXPECT_NEAR(Py[Cpoint1[col[0]]], c.y, 1e-12);
    EXPECT_NEAR(Py[Cpoint5[col[0]]], c.y, 1e-12);
    // The point moves in every cell that uses it: the cells above and the west column's cells
    // stand on the moved point, so none is sheared.
    for (size_t r = 1; r < col.size(); ++r) {
      EXPECT_NEAR(Py[Cpoint1[col[r]]], c.y, 1e-12) << r;
      EXPECT_NEAR(Py[Cpoint5[col[r]]], c.y, 1e-12) << r;
      EXPECT_NEAR(Px[Cpoint5[col[r]]], 4.0, 1e-12) << r;
    }
    for (const int w : Column(2, 2)) EXPECT_NEAR(Py[Cpoint6[w]], c.y, 1e-12);
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(g.checkErrors, "");
    EXPECT_GT(g.smallestVolume, 0.0);
    EXPECT_LT(g.worstClosure, 1e-12);
  }
}

// F 64 14 and 15: one column 1 m wide with corner depths 5, 5, 1 and 1 m (9, 9, 3 and 3
// levels of 9 with F 87 0.75): the depth falls by 4 m across 1 m and the column loses
// min(9 - 3, trunc(9 x (5 - 1 - 1) / 5)) = 5 of its 8 cells.
TEST_F(ColumnAlgorithms, LevelPointsCutSteepColumns) {
  for (const int algorithm : {14, 15}) {
    SCOPED_TRACE(algorithm);
    Generate("G 1 6 6 9 1\nF 64 " + std::to_string(algorithm) + "\nF 87 0.75\nF 94 0.001 0.01\n",
             Depths(2, 2, 1.0, 1.0, [](int, int j) { return j == 1 ? 5.0 : 1.0; }));
    EXPECT_EQ(PointLayers[1][1], 9);
    EXPECT_EQ(PointLayers[1][2], 3);
    EXPECT_EQ(NoPoints, 9 + 9 + 3 + 3);
    EXPECT_EQ(NoCells, 3);
    if (algorithm == 15) { EXPECT_EQ(PointMark[2][2], 5); }
  }
}

// F 64 14 and 15 beside dry ground: water at 1 m over a bed at 0, 0.6 and 1.3 m along i (1 m
// apart; 6, 3 and 1 levels of 6). No point stands above the water level, every top face lies
// on it, and the cells hold the water between bed and level: (1 + 0.4 + 0.4 + 1) / 4 over
// the deep column's 1 m2 and (0.4 + 0 + 0 + 0.4) / 4 over the bank's, 0.9 m3.
TEST_F(ColumnAlgorithms, LevelPointsStayUnderTheWater) {
  const double bed[4] = {0.0, 0.0, 0.6, 1.3};
  for (const int algorithm : {14, 15}) {
    SCOPED_TRACE(algorithm);
    Generate("G 1 6 6 6 1\nF 64 " + std::to_string(algorithm) + "\nF 87 1\nF 94 0.001 0.01\n",
             Points(3, 2, 1.0, 1.0, [&](int i, int) { return bed[i]; }, [](int, int) { return 1.0; }));
    ASSERT_EQ(PointLayers[1][1], 6);
    ASSERT_EQ(PointLayers[2][1], 3);
    ASSERT_EQ(PointLayers[3][1], 1);
    for (int p = 1; p <= NoPoints; ++p) EXPECT_LE(Pz[p], 1.0 + 1e-12) << p;
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellt[c] != 0) continue;
      for (const int p : {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]}) EXPECT_NEAR(Pz[p], 1.0, 1e-12) << c;
    }
    EXPECT_EQ(Column(2, 2).size(), 5u);
    EXPECT_EQ(Column(3, 2).size(), 2u);
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(g.checkErrors, "");
    EXPECT_LT(g.worstClosure, 1e-12);
    double volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) volume += Cvolume[c];
    EXPECT_NEAR(volume, 0.9, 1e-12);
  }
}

// F 64 14 and 15: a column 1 m wide, 1 m deep on its west side and dry on its east side,
// where the bank stands 0, 0.2, 1 or 3 m above the water. The depth of water falls by 1 m
// across 1 m, not more than the width, so the column keeps all 5 cells (6 levels of 6 at
// the deep corners), and the grid is the same whatever the height of the dry bank.
TEST_F(ColumnAlgorithms, DryBankHeightLeavesTheWaterGrid) {
  std::vector<double> reference;
  for (const int algorithm : {14, 15})
    for (const double height : {0.0, 0.2, 1.0, 3.0}) {
      SCOPED_TRACE(testing::Message() << "F 64 " << algorithm << ", bank " << height << " m above the water");
      Generate("G 1 6 6 6 1\nF 64 " + std::to_string(algorithm) + "\nF 87 1\nF 94 0.001 0.01\n",
               Points(2, 2, 1.0, 1.0, [&](int i, int) { return i == 1 ? 0.0 : 1.0 + height; },
                      [](int, int) { return 1.0; }));
      ASSERT_EQ(PointLayers[1][1], 6);
      ASSERT_EQ(PointLayers[2][1], 1);
      EXPECT_EQ(NoCellsColumn[2][2], 5);
      EXPECT_EQ(Column(2, 2).size(), 5u);
      if (algorithm == 15) { EXPECT_EQ(PointMark[2][2], 0); }
      std::vector<double> z(Pz + 1, Pz + NoPoints + 1);
      if (reference.empty()) reference = z;
      ASSERT_EQ(z.size(), reference.size());
      for (size_t p = 0; p < z.size(); ++p) EXPECT_NEAR(z[p], reference[p], 1e-12) << p + 1;
    }
}

// F 64 15: uncut columns of 6 and 3 cells side by side (10 m wide) have their bottom cells
// linked through the deeper column's bottom-cell face; F 64 14 leaves them apart.
TEST_F(ColumnAlgorithms, HeldCornersLinkBottomCells) {
  for (const int algorithm : {14, 15}) {
    SCOPED_TRACE(algorithm);
    Generate("G 1 6 6 7 1\nF 64 " + std::to_string(algorithm) + "\nF 87 1\nF 94 0.001 0.01\n",
             Depths(3, 2, 10.0, 10.0, [](int i, int) { return i == 1 ? 6.0 : 3.5; }));
    const std::vector<int> deep = Column(2, 2), shallow = Column(3, 2);
    ASSERT_EQ(deep.size(), 6u);
    ASSERT_EQ(shallow.size(), 3u);
    if (algorithm == 14) {
      EXPECT_EQ(Ccelle[deep[0]], 0);
      EXPECT_EQ(Ccellw[shallow[0]], deep[3]);
      continue;
    }
    EXPECT_EQ(Ccelle[deep[0]], shallow[0]);
    EXPECT_EQ(Ccellw[shallow[0]], deep[0]);
    EXPECT_EQ(Csurfw[shallow[0]], Csurfe[deep[0]]);
    EXPECT_EQ(Fcell2[Csurfe[deep[0]]], shallow[0]);
    EXPECT_EQ(Fcell1[Csurfe[deep[0]]], deep[0]);
    EXPECT_EQ(Ccelle[deep[3]], 0);  // the cell beside the shallow bottom cell lost its link
    // Uncut columns hold their corners at the second level: only the bottom cell reaches the bed.
    EXPECT_NEAR(Pz[Cpoint1[deep[1]]], Pz[Cpoint5[deep[0]]], 1e-12);
    EXPECT_GT(Pz[Cpoint5[deep[0]]], 0.0);
  }
}

// F 64 14: the corner-1 point (0.5 m of 4 m, 2 levels of 6) of a single column of 5 cells: the
// cells whose corner 1 collapses to one point have triangles for their west and south faces
// (two slots hold the same point), so every cell is closed.
TEST_F(ColumnAlgorithms, CollapsedCornerGivesTriangleFaces) {
  Generate("G 1 6 6 6 1\nF 64 14\nF 94 0.001 0.01\n",
           Depths(2, 2, 10.0, 10.0, [](int i, int j) { return i == 1 && j == 1 ? 0.5 : 4.0; }));
  ASSERT_EQ(PointLayers[1][1], 2);
  const std::vector<int> col = Column(2, 2);
  ASSERT_EQ(col.size(), 5u);
  for (size_t r = 0; r < col.size(); ++r) {
    const int c = col[r];
    const bool collapsed = Cpoint1[c] == Cpoint5[c];
    EXPECT_EQ(collapsed, r < 4) << r;
    for (const int s : {Csurfw[c], Csurfs[c], Csurfb[c], Csurfe[c], Csurfn[c]}) EXPECT_GT(s, 0) << r;
    EXPECT_EQ(Fpoint1[Csurfw[c]] == Fpoint4[Csurfw[c]], collapsed) << r;  // corners 1 and 5
    EXPECT_EQ(Fpoint1[Csurfs[c]] == Fpoint2[Csurfs[c]], collapsed) << r;
  }
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_LT(g.worstClosure, 1e-12);
}

// F 137: a 2-cell column north of a 5-cell column. Its top cell (layer 3) lists the southern
// column's cells of layers 3 to 6, their north faces name it, and its own south face names
// the list entry at index 2.
TEST_F(ColumnAlgorithms, MultiNeighbourLists) {
  Generate("G 1 6 6 6 1\nF 137 1\nF 87 1\nF 94 0.001 0.01\n",
           Depths(2, 3, 4.0, 4.0, [](int, int j) { return j == 1 ? 4.0 : 1.2; }));
  ASSERT_EQ(NoCellsColumn[2][2], 5);
  ASSERT_EQ(NoCellsColumn[2][3], 2);
  const int t = LevelCellTable[2][3][3];
  ASSERT_GT(t, 0);
  EXPECT_EQ(Ccellt[t], 0);
  ASSERT_EQ(Cnbno_s[t], 4);
  for (int e = 0; e < 4; ++e) {
    const int c = LevelCellTable[2][2][3 + e];
    EXPECT_EQ(Cnbcell_s[t][e], c) << e;
    EXPECT_EQ(Fcell2[Csurfn[c]], t) << e;
  }
  EXPECT_EQ(Fcell1[Csurfs[t]], Cnbcell_s[t][2]);
  EXPECT_EQ(Finterface[Csurfs[t]], 1);
  // The cells below the top face their own layer and share its face.
  const int below = LevelCellTable[2][3][2];
  EXPECT_EQ(Ccells[below], LevelCellTable[2][2][2]);
  EXPECT_EQ(Csurfs[below], Csurfn[LevelCellTable[2][2][2]]);
  EXPECT_EQ(Cnbno_s[below], 0);
}

// F 137 on the even channel: equal columns share every side face and get no list.
TEST_F(ColumnAlgorithms, MultiNeighbourEqualColumnsGetNoLists) {
  Generate("G 1 22 8 6 1\nF 137 1\n", ChannelKoosurf());
  ASSERT_EQ(NoCells, 475);
  int listed = 0, marked = 0;
  for (int c = 1; c <= NoCells; ++c) listed += Cnbno_s[c] + Cnbno_e[c] + Cnbno_n[c] + Cnbno_w[c];
  for (int s = 1; s <= NoSurfaces; ++s) marked += Finterface[s];
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(marked, 0);
}

// F 64 3 with F 231 1: the grid line i = 2 between two deep lines carries 2 levels at both
// ends of the east side of column (2, 2), while the columns on either side have 3 cells: the
// deeper end (0.06 m against 0.05 m) gets 3 levels. Without F 231 the counts stay.
TEST_F(ColumnAlgorithms, SidesShallowerThanTheirColumnsGetLevels) {
  for (const int f231 : {0, 1}) {
    SCOPED_TRACE(f231);
    Generate("G 1 6 6 4 1\nF 64 3\nF 87 1\nF 94 0.001 0.1\nF 231 " + std::to_string(f231) + "\n",
             Depths(3, 3, 4.0, 4.0, [](int i, int j) {
               if (i != 2) return 1.0;
               return j == 2 ? 0.06 : 0.05;
             }));
    EXPECT_EQ(PointLayers[2][1], 2);
    EXPECT_EQ(PointLayers[2][2], f231 ? 3 : 2);
    EXPECT_EQ(NoCellsColumn[2][2], 3);
    EXPECT_EQ(NoCellsColumn[3][2], 3);
  }
}

// F 64 0: the corner levels of every column are levelled to the lowest of its four corners,
// level by level, so the shared points of the columns that follow see the lowered levels.
TEST_F(ColumnAlgorithms, PlaneColumnsLevelTheirCorners) {
  // Beds 0.33 and 0.13 (planes snap them to 0.3 and 0.1); every surface becomes 1.
  Generate("G 1 6 6 11 1\nG 3 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1\nF 64 0\n",
           Points(3, 2, 2.0, 2.0, [](int i, int) { return i == 3 ? 0.13 : 0.33; }, [](int, int) { return 0.9; }));
  EXPECT_EQ(PointLayers[3][1], 10);
  EXPECT_EQ(PointLayers[2][1], 8);
  // Column (3, 2) has 9 cells on levels 3..11, bounded by levels 2..11: its corners on the
  // shared line i = 2 (snapped to 0.3 below level 4) go down to the east line's planes 0.1 and
  // 0.2 on levels 2 and 3, so its lowest cells have height at every corner.
  ASSERT_EQ(NoCellsColumn[3][2], 9);
  EXPECT_NEAR(zval[2][1][3], 0.2, 1e-12);
  EXPECT_NEAR(zval[2][1][2], 0.1, 1e-12);
  EXPECT_NEAR(zval[2][1][4], 0.3, 1e-12);
  const GridSoundness g = MeasureGrid();
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
}

// F 64 0 and 30 level every column of water to its lowest corner, so a grid point above the
// water at a corner of such a column takes its levels: a dry grid line part of the way across
// (points (2, 1) and (2, 2), bed 1.1 m under water at 0.9 m) is no obstacle on this grid, and
// the lee eddy behind it, which the default grid resolves, is gone (a drawn reach: the default
// turned 3 columns upstream behind such a line, the level planes none). "boogie" says so,
// naming the first point; where a whole column is dry (a second dry line beside the first) it
// keeps no cells.
TEST_F(ColumnAlgorithms, LevelPlanesNameTheGroundTheyFlood) {
  const std::string planes = "G 3 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1\n";
  for (const int algorithm : {0, 30}) {
    SCOPED_TRACE(algorithm);
    Generate("G 1 6 5 11 1\n" + planes + "F 64 " + std::to_string(algorithm) + "\n",
             Points(4, 3, 2.0, 1.0, [](int i, int j) { return i == 2 && j <= 2 ? 1.1 : 0.0; },
                    [](int, int) { return 0.9; }));
    // the columns (2..3, 2..3) around the two points (column (i, j) between points i - 1, i and
    // j - 1, j)
    for (int i = 2; i <= 3; ++i)
      for (int j = 2; j <= 3; ++j) EXPECT_EQ(NoCellsColumn[i][j], 10) << i << " " << j;
    // once a run (a steady run regenerates its grid at every level update)
    if (algorithm == 0) {
      EXPECT_NE(Log().find("Warning: F 64 0 levels every column of water to its lowest corner: 2 grid points above "
                           "the water (the first at i 2, j 1)"),
                std::string::npos)
          << Log();
    }
    Generate("G 1 6 5 11 1\n" + planes + "F 64 " + std::to_string(algorithm) + "\n",
             Points(4, 3, 2.0, 1.0, [](int i, int) { return i == 2 || i == 3 ? 1.1 : 0.0; },
                    [](int, int) { return 0.9; }));
    EXPECT_EQ(NoCellsColumn[3][2], 0);
    EXPECT_EQ(NoCellsColumn[3][3], 0);
  }
}

// F 64 10: a lone column with only corner 3 wet has no neighbour on any side and no column
// beyond any corner. Corner 1, between two dry corners, goes onto the nearer of them (corner
// 4 on a tie); corners 2 and 4, each beside the wet corner, move towards it by the zero-depth
// fraction 0.5 / (0.5 + 1.5) = 0.25 of the side.
TEST_F(ColumnAlgorithms, OuterShoreCornersCollapse) {
  struct Case {
    double dx, dy, x1, y1;
  };
  for (const Case c : {Case{4.0, 2.0, 0.0, 2.0}, Case{2.0, 4.0, 2.0, 0.0}, Case{2.0, 2.0, 0.0, 2.0}}) {
    SCOPED_TRACE(c.dx);
    Generate("G 1 6 6 5 1\nF 64 10\nF 89 0.5\n",
             Depths(2, 2, c.dx, c.dy, [](int i, int j) { return i == 2 && j == 2 ? 1.5 : -0.5; }));
    const int b = static_cast<int>(zval[2][2][0]);
    ASSERT_GT(b, 0);
    EXPECT_NEAR(Px[Cpoint1[b]], c.x1, 1e-12);
    EXPECT_NEAR(Py[Cpoint1[b]], c.y1, 1e-12);
    EXPECT_NEAR(Px[Cpoint2[b]], c.dx, 1e-12);
    EXPECT_NEAR(Py[Cpoint2[b]], 0.25 * c.dy, 1e-12);
    EXPECT_NEAR(Px[Cpoint4[b]], 0.25 * c.dx, 1e-12);
    EXPECT_NEAR(Py[Cpoint4[b]], c.dy, 1e-12);
    EXPECT_NEAR(Px[Cpoint3[b]], c.dx, 1e-12);
    EXPECT_NEAR(Py[Cpoint3[b]], c.dy, 1e-12);
  }
}

namespace {

// A reach whose columns fan out across it (their sides along i 0.5 m long at the first line
// across and 2 m at the last) with a bank that rises out of the water on the far side, and its
// mirror image: point (i, j) takes the plan position of (i, 5 - j) reflected and its bed.
std::string FanBank(bool mirror) {
  constexpr double kDepth[5] = {0.0, 2.0, 2.0, 0.3, -0.3};
  std::string text;
  char line[200];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int s = mirror ? 5 - j : j;
      const double x = (i - 1) * 0.5 * s, y = 2.0 * (s - 1);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, mirror ? 6.0 - y : y, 10.0 - kDepth[s],
                    10.0);
      text += line;
    }
  return text;
}

}  // namespace

class MirroredFan : public ColumnAlgorithms, public ::testing::WithParamInterface<int> {};

// Columns steeper across than they are long lose cells by their shortest side; the two sides
// that meet at corner (i, j) are the north and east sides of a column and the south and east
// of its mirror image, and on columns of unequal length the images lost different numbers of
// cells (9 against 7 in the bank columns). Each column of the bed keeps as many cells as its
// mirror column.
TEST_P(MirroredFan, EachColumnKeepsTheCellsOfItsMirrorColumn) {
  const int algorithm = GetParam();
  std::vector<size_t> counts[2];
  for (int image = 0; image < 2; ++image) {
    Generate("G 1 7 6 12 1\nF 64 " + std::to_string(algorithm) + "\n", FanBank(image == 1));
    for (int i = 2; i <= 5; ++i)
      for (int j = 2; j <= 4; ++j) counts[image].push_back(Column(i, image == 0 ? j : 6 - j).size());
  }
  size_t total = 0;
  for (size_t n = 0; n < counts[0].size(); ++n) {
    EXPECT_EQ(counts[0][n], counts[1][n]) << "F 64 " << algorithm << ", column " << n / 3 + 2 << " " << n % 3 + 2;
    total += counts[0][n];
  }
  EXPECT_GT(total, 0u);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, MirroredFan, ::testing::Values(2, 32, 14));
