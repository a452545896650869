// Shore corners of generated grids, checked against positions worked out by hand from the
// grid points and the depths: the slide along a grid line to the contour of the shore depth,
// the default pull of a convex corner, the contour corners, the smaller variants, the inflow
// reset and the cell-type codes; and on a grid with a diagonal shore, that no variant breaks
// the grid.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/sound_grid.h"
#include "gridgen_fixture.h"

namespace {

// Flat blocks of ni x nj points, dx = 4 m in i and dy = 2 m in j, so that along a column's
// S line the grid points are twice as far apart as along its W line.
constexpr double kDx = 4.0, kDy = 2.0;
// Shore depth a of F 102 1 (the first F 94 value).
constexpr double kA = 0.2;

class Corners : public GridgenCase {
 public:
  // Generates the grid without any corner adjustment, then sets the options for the routine
  // under test: F 102 1 (a = 0.2 m).
  void Generate(int ni, int nj, std::function<double(int, int)> depth, const std::string& extra = "") {
    Load("G 1 12 10 6 1\nF 94 0.2 0.5\n" + extra + "F 2 YX\n", Koosurf(ni, nj, kDx, kDy, 0.0, depth));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_GT(NoCells, 0);
    F102_1 = 1;
    F533_1 = 1;
    F493_1 = 0;
    F235Option = 0;
    saved_.assign(Px, Px + NoPoints + 1);
    savedY_.assign(Py, Py + NoPoints + 1);
    savedZ_.assign(Pz, Pz + NoPoints + 1);
  }
  // Sets the water depth of grid point (i, j) by moving its surface (the points stay).
  void SetDepth(int i, int j, double d) { zval[i][j][znumber] = zval[i][j][1] + d; }
  int Bottom(int i, int j) const { return static_cast<int>(zval[i][j][0]); }
  int CornerPoint(int i, int j, int corner) const {
    int* const t[4] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4};
    return t[corner - 1][Bottom(i, j)];
  }
  double X(int i, int j) const { return xcoord[i][j]; }
  double Y(int i, int j) const { return ycoord[i][j]; }
  // Every corner point of every cell of column (i, j) at that corner stands at (x, y).
  void ExpectCornerEdgeAt(int i, int j, int corner, double x, double y) {
    int* const lower[4] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4};
    int* const upper[4] = {Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    int c = Bottom(i, j);
    ASSERT_GT(c, 0);
    for (int n = 0; c > 0 && n < 50; ++n, c = Ccellt[c])
      for (int p : {lower[corner - 1][c], upper[corner - 1][c]}) {
        EXPECT_NEAR(Px[p], x, 1e-12) << "cell " << c;
        EXPECT_NEAR(Py[p], y, 1e-12) << "cell " << c;
      }
  }
  // The points that moved in plan since generation.
  std::vector<int> Moved() const {
    std::vector<int> m;
    for (int p = 1; p <= NoPoints; ++p)
      if (Px[p] != saved_[p] || Py[p] != savedY_[p]) m.push_back(p);
    return m;
  }
  // Grid point (i, j) of a moved point: where it stood before.
  bool StoodAt(int p, int i, int j) const { return saved_[p] == X(i, j) && savedY_[p] == Y(i, j); }
  std::vector<double> saved_, savedY_, savedZ_;
};

// Every point of the list stood on grid point (i, j) before.
void ExpectAllFrom(const Corners& t, const std::vector<int>& moved, int i, int j) {
  for (int p : moved) EXPECT_TRUE(t.StoodAt(p, i, j)) << "point " << p;
}

}  // namespace

// Column (3, 2) at the south edge: its W column is present, S and SW are absent. The SW
// corner (grid point (2, 1), depth 0) slides up the W line towards the NW grid point (2, 2)
// of depth 3a, to where the interpolated depth is a: a third of the way (F 89 0.5). With 0.9a
// at the far end nothing moves.
TEST_F(Corners, ShoreCornerSlidesToTheContourAlongItsGridLine) {
  struct Case {
    double far;
    double fraction;
  };
  for (const Case& k : {Case{3 * kA, 1.0 / 3.0}, Case{0.9 * kA, 0.0}}) {
    SCOPED_TRACE(k.far);
    Generate(5, 4, [](int, int) { return 1.0; });
    SetDepth(2, 1, 0.0);
    SetDepth(2, 2, k.far);
    AdjustPointsF533();
    const double y = Y(2, 1) + k.fraction * (Y(2, 2) - Y(2, 1));
    ExpectCornerEdgeAt(3, 2, 1, X(2, 1), y);
    // Column (2, 2) shares that point as its SE corner and slides it along the same line.
    ExpectCornerEdgeAt(2, 2, 2, X(2, 1), y);
    ExpectAllFrom(*this, Moved(), 2, 1);
    EXPECT_EQ(Moved().empty(), k.fraction == 0.0);
  }
  // A smaller F 89 value caps the slide.
  Generate(5, 4, [](int, int) { return 1.0; });
  SetDepth(2, 1, 0.0);
  SetDepth(2, 2, 3 * kA);
  F89_1 = 0.25;
  AdjustPointsF533();
  ExpectCornerEdgeAt(3, 2, 1, X(2, 1), Y(2, 1) + 0.25 * kDy);
}

// F 102 2: the surfaces of the block's points without its last i line and its first j line
// are lifted to at least bed + the first F 94 value before any slide; a is then half of it.
TEST_F(Corners, LiftOfTheSurfacesWithF102Two) {
  Generate(5, 4, [](int, int) { return 1.0; });
  F102_1 = 2;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) SetDepth(i, j, i == 3 && j == 3 ? 0.05 : 0.0);
  AdjustPointsF533();
  const BlockRecord& b = BlockTable[1];
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) {
      const double d = zval[i][j][znumber] - zval[i][j][1];
      const bool lifted = i <= b.iend - 1 && j >= b.jstart;
      EXPECT_NEAR(d, lifted ? 0.2 : 0.0, 1e-12) << i << " " << j;
    }
  // Then the slides with a = 0.1: the first j line stayed dry, so the SW corner of column
  // (3, 2) slides up its W line towards (2, 2), now 0.2 deep: G = min(0.5, 0.1 / 0.2).
  ExpectCornerEdgeAt(3, 2, 1, X(2, 1), Y(2, 1) + 0.5 * kDy);
}

// The default variant on the block's south-west column (2, 2), whose S, W and SW columns are
// absent: with dNW = dSE = 0.25a, w = 0.45 and the SW corner moves 55 % of the way to the NE
// corner; with 0.8a, w = 0.72 and it moves 28 %. A negative depth at SW makes it take the
// position and level of the nearer of SE (4 m away) and NW (2 m away): NW.
TEST_F(Corners, DefaultVariantPullsTheConvexCorner) {
  struct Case {
    double side, corner;
    double moved;  // fraction of the way to NE; -1: onto NW
  };
  for (const Case& k : {Case{0.25 * kA, 0.0, 0.55}, Case{0.8 * kA, 0.0, 0.28}, Case{0.25 * kA, -0.1, -1}}) {
    SCOPED_TRACE(k.side);
    Generate(5, 4, [](int, int) { return 1.0; });
    SetDepth(1, 2, k.side);
    SetDepth(2, 1, k.side);
    SetDepth(1, 1, k.corner);
    SmoothShorePoints0();
    const int p = CornerPoint(2, 2, 1), nw = CornerPoint(2, 2, 4);
    if (k.moved > 0) {
      ExpectCornerEdgeAt(2, 2, 1, X(1, 1) + k.moved * (X(2, 2) - X(1, 1)), Y(1, 1) + k.moved * (Y(2, 2) - Y(1, 1)));
      EXPECT_EQ(Pz[p], savedZ_[p]);
    } else {
      ExpectCornerEdgeAt(2, 2, 1, X(1, 2), Y(1, 2));
      EXPECT_EQ(Pz[p], savedZ_[nw]);
    }
    ExpectAllFrom(*this, Moved(), 1, 1);
    EXPECT_EQ(Ctrekant[Bottom(2, 2)], 0);  // a column of several cells is never marked
  }
}

// One-cell columns (every point between the two F 94 depths) get the cut-corner mark only
// with F 235 1 to 28; with F 235 0 the corner still moves, above 28 a one-cell column is left.
TEST_F(Corners, CutCornerMarksOfOneCellColumns) {
  struct Case {
    int f235;
    bool moves;
    int mark;
  };
  for (const Case& k : {Case{0, true, 0}, Case{1, true, 1}, Case{28, true, 1}, Case{29, false, 0}}) {
    SCOPED_TRACE(k.f235);
    Generate(5, 4, [](int, int) { return 0.3; });
    ASSERT_EQ(NoCellsColumn[2][2], 1);
    F235Option = k.f235;
    SetDepth(1, 2, 0.25 * kA);
    SetDepth(2, 1, 0.25 * kA);
    SetDepth(1, 1, 0.0);
    SmoothShorePoints0();
    EXPECT_EQ(Moved().empty(), !k.moves);
    EXPECT_EQ(Ctrekant[Bottom(2, 2)], k.mark);
    for (int c = 1; c <= NoCells; ++c)
      if (c != Bottom(2, 2)) { EXPECT_EQ(Ctrekant[c], 0) << c; }
  }
}

// The contour variant (F 493 1) on the free SW corner of column (2, 2), depth 0: with
// dNW = 3a and dSE = 0.5a it slides a third of the way towards NW; with dSE = 2a as well it
// slides towards the nearer grid point (NW, 2 m against 4 m) by that line's G = 1/3 again.
// All three shallow: with F 456 1 it goes to the midpoint of SE and NW, with F 456 2 halfway
// to it, with F 456 0 it stays, and in the block's first column it stays in any case.
TEST_F(Corners, ContourVariantOnAFreeCorner) {
  Generate(5, 4, [](int, int) { return 1.0; });
  SetDepth(1, 1, 0.0);
  SetDepth(1, 2, 3 * kA);
  SetDepth(2, 1, 0.5 * kA);
  SmoothShorePoints1();
  ExpectCornerEdgeAt(2, 2, 1, X(1, 1), Y(1, 1) + kDy / 3);

  Generate(5, 4, [](int, int) { return 1.0; });
  SetDepth(1, 1, 0.0);
  SetDepth(1, 2, 3 * kA);
  SetDepth(2, 1, 2 * kA);
  SmoothShorePoints1();
  ExpectCornerEdgeAt(2, 2, 1, X(1, 1), Y(1, 1) + kDy / 3);

  // Column (5, 4) at the north-east of the block: its NE corner (5, 4) is free. Along the E
  // line (towards SE, 2 m) it is 2a deep, along the N line (towards NW, 4 m) 3a: it goes to
  // the nearer, SE, by G = min(0.5, (a - 0) / (2a - 0)) = 0.5.
  Generate(5, 4, [](int, int) { return 1.0; });
  SetDepth(5, 4, 0.0);
  SetDepth(5, 3, 2 * kA);
  SetDepth(4, 4, 3 * kA);
  SmoothShorePoints1();
  ExpectCornerEdgeAt(5, 4, 3, X(5, 4), Y(5, 4) - 0.5 * kDy);

  struct Case {
    int f456;
    int i, j;  // the column; its free corner is the block's outer corner
    int corner;
    double fx, fy;  // expected position as fractions between the corner's grid point and the midpoint
  };
  // Column (5, 2): the SE corner (5, 1); column (2, 2) is the block's first column.
  for (const Case& k : {Case{1, 5, 2, 2, 1.0, 1.0}, Case{2, 5, 2, 2, 0.5, 0.5}, Case{0, 5, 2, 2, 0.0, 0.0},
                        Case{1, 2, 2, 1, 0.0, 0.0}}) {
    SCOPED_TRACE(std::to_string(k.f456) + " column " + std::to_string(k.i));
    Generate(5, 4, [](int, int) { return 1.0; });
    F456_1 = k.f456;
    const int gi = k.corner == 1 ? k.i - 1 : k.i, gj = k.j - 1;
    const int ai = k.corner == 1 ? k.i : k.i - 1;  // the adjacent point along the S line
    SetDepth(gi, gj, 0.0);
    SetDepth(ai, gj, 0.5 * kA);
    SetDepth(gi, gj + 1, 0.5 * kA);
    SmoothShorePoints1();
    const double mx = 0.5 * (X(ai, gj) + X(gi, gj + 1)), my = 0.5 * (Y(ai, gj) + Y(gi, gj + 1));
    ExpectCornerEdgeAt(k.i, k.j, k.corner, X(gi, gj) + k.fx * (mx - X(gi, gj)), Y(gi, gj) + k.fy * (my - Y(gi, gj)));
  }
}

// Variant 2 on an interior column (3, 3) whose S, SW and W columns are dry: only its SW
// corner moves, to 0.35/0.25/0.25/0.15 of its own, the two adjacent and the opposite grid
// point; with no E neighbour either, still only the SW corner.
TEST_F(Corners, VariantTwoMovesOneCorner) {
  for (bool eastDry : {false, true}) {
    SCOPED_TRACE(eastDry);
    // Points with i or j up to 2 are dry. A column with cells on its N side only is taken
    // away by the generator's filters, so the dry E side is drawn into the neighbour tables.
    Generate(7, 6, [](int i, int j) { return i <= 2 || j <= 2 ? -0.5 : (i == 3 && j == 3 ? 3.0 : 1.0); });
    ASSERT_GT(NoCellsColumn[3][3], 0);
    ASSERT_EQ(NoCellsColumn[3][2] + NoCellsColumn[2][3] + NoCellsColumn[2][2], 0);
    if (eastDry)
      for (int c = Bottom(3, 3), n = 0; c > 0 && n < 50; c = Ccellt[c], ++n) Ccelle[c] = 0;
    F493_1 = 2;
    SmoothShorePoints2();
    const double x = 0.35 * X(2, 2) + 0.25 * (X(3, 2) + X(2, 3)) + 0.15 * X(3, 3);
    const double y = 0.35 * Y(2, 2) + 0.25 * (Y(3, 2) + Y(2, 3)) + 0.15 * Y(3, 3);
    ExpectCornerEdgeAt(3, 3, 1, x, y);
    ExpectAllFrom(*this, Moved(), 2, 2);
  }
}

// Dispatch: F 102 0 runs nothing whatever F 533 and F 493 say; F 493 7 runs no variant.
TEST_F(Corners, DispatchByF102AndF493) {
  struct Case {
    const char* options;
    bool moves;
  };
  auto koosurf = [](int i, int j) { return i == 1 && j == 1 ? 0.0 : (i == 1 || j == 1 ? 0.05 : 1.0); };
  for (const Case& k : {Case{"F 102 0\nF 533 1\nF 493 0\n", false}, Case{"F 102 1\nF 533 0\nF 493 7\n", false},
                        Case{"F 102 1\nF 533 0\nF 493 0\n", true}}) {
    SCOPED_TRACE(k.options);
    Load(std::string("G 1 12 10 6 1\nF 94 0.2 0.5\nF 64 11\n") + k.options + "F 2 YX\n",
         Koosurf(5, 4, kDx, kDy, 0.0, koosurf));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    const int p = Cpoint1[static_cast<int>(zval[2][2][0])];
    EXPECT_EQ(Px[p] != xcoord[1][1] || Py[p] != ycoord[1][1], k.moves);
  }
}

// F 493 5: the corner of a column whose side and diagonal columns are empty and whose grid
// point has at most two levels moves towards the opposite grid point by r = (0.2 D - d) / D
// (at most 0.5) when 0.2 D - d is positive; a corner deeper than 0.2 D keeps its place.
TEST_F(Corners, VariantFiveKeepsADeepCornerInPlan) {
  struct Case {
    double d;
    double r;
  };
  // D = 1 (the other three corners of column (3, 2)); its SW corner (2, 1), on the block's
  // south line, with columns (2, *) emptied so that S, W and SW have no cells.
  for (const Case& k : {Case{0.3, 0.0}, Case{0.1, 0.1}, Case{-1.0, 0.5}}) {
    SCOPED_TRACE(k.d);
    Generate(6, 4, [](int i, int) { return i <= 2 ? -0.5 : 1.0; }, "F 183 2\n");
    for (int j = 0; j <= 4; ++j) NoCellsColumn[2][j] = 0;
    PointLayers[2][1] = 2;
    SetDepth(2, 1, k.d);
    SmoothShorePoints5();
    ExpectCornerEdgeAt(3, 2, 1, X(2, 1) + k.r * (X(3, 2) - X(2, 1)), Y(2, 1) + k.r * (Y(3, 2) - Y(2, 1)));
  }
}

// F 493 6 moves only shore corners. On a bed wet everywhere no point moves or changes
// level, though every corner column of the block has no column around its outer corner.
// With grid point (1, 1) dry, the SW corner of column (2, 2) moves 80 % of the way to the
// midpoint of its adjacent bottom corners, and its edge gets levels evenly spaced from a
// below the surface at the opposite grid point up to that surface; the block's other
// corners stay.
TEST_F(Corners, VariantSixMovesOnlyShoreCorners) {
  Generate(5, 4, [](int, int) { return 1.0; });
  F493_1 = 6;
  SmoothShorePoints6();
  EXPECT_TRUE(Moved().empty());
  for (int p = 1; p <= NoPoints; ++p) EXPECT_EQ(Pz[p], savedZ_[p]) << "point " << p;

  Generate(5, 4, [](int i, int j) { return i == 1 && j == 1 ? 0.05 : 1.0; });
  ASSERT_GT(NoCellsColumn[2][2], 0);
  const int n = NoCellsColumn[2][2];
  F493_1 = 6;
  SmoothShorePoints6();
  const double x = 0.2 * X(1, 1) + 0.4 * (X(2, 1) + X(1, 2)), y = 0.2 * Y(1, 1) + 0.4 * (Y(2, 1) + Y(1, 2));
  ExpectCornerEdgeAt(2, 2, 1, x, y);
  ExpectAllFrom(*this, Moved(), 1, 1);
  // The dry grid point has one level: its edge is one point, which ends at the top of the
  // evenly spaced levels, the surface at the opposite grid point.
  int c = Bottom(2, 2);
  for (int m = 0; m + 1 < n; ++m) c = Ccellt[c];
  EXPECT_NEAR(Pz[Cpoint5[c]], zval[2][2][znumber] - kA + n * (kA / n), 1e-12);
  EXPECT_NE(Pz[Cpoint5[c]], savedZ_[Cpoint5[c]]);
}

// F 390 1: an inflow polygon point on the midpoint of a segment of block 1's first grid line
// puts the west corners of that column back on their grid points; 0.002 m away from it,
// nothing is reset.
TEST_F(Corners, InflowBoundaryReset) {
  for (double off : {0.0, 0.002}) {
    SCOPED_TRACE(off);
    Generate(5, 4, [](int, int) { return 1.0; });
    const int j = 3;
    const int sw = CornerPoint(2, j, 1), nw = CornerPoint(2, j, 4);
    Px[sw] += 0.5;
    Py[nw] -= 0.3;
    DischargeGroups[1].inflow = 1;
    DischargeGroups[1].xyno = 1;
    DischargeGroups[1].x[0] = X(1, j) + off;
    DischargeGroups[1].y[0] = 0.5 * (Y(1, j - 1) + Y(1, j));
    AdjustPointsF390();
    EXPECT_EQ(Px[sw] == X(1, j - 1), off == 0.0);
    EXPECT_EQ(Py[nw] == Y(1, j), off == 0.0);
  }
}

namespace {

// A 4 x 3 grid of one-cell columns (i 2..5, j 2..4) drawn by hand: the cut-corner marks given
// per column, and the codes expected after the recoding.
struct Drawing {
  const char* name;
  std::vector<std::vector<int>> before, after;  // [row j = 4, 3, 2 top down][column i = 2..5]
};

const Drawing kDrawings[] = {
    {"1 and 2 side by side in i: a pair", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 5, 6, 0}}},
    {"1 with 4 to the north", {{0, 0, 0, 0}, {4, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}}},
    {"1, 2 to the east and 4 to the north", {{0, 0, 0, 0}, {0, 4, 0, 0}, {0, 1, 2, 0}}, {{0, 0, 0, 0}, {0, 24, 0, 0}, {0, 13, 14, 0}}},
    {"1, 4 to the north and 3 north-east", {{0, 0, 0, 0}, {0, 0, 4, 3}, {0, 0, 1, 0}}, {{0, 0, 0, 0}, {0, 0, 22, 21}, {0, 0, 23, 0}}},
    {"3 with 2 south and 4 west", {{0, 4, 3, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}}, {{0, 20, 19, 0}, {0, 0, 18, 0}, {0, 0, 0, 0}}},
    // The 1 | 2 pair below comes first in the cell order and takes the 2: the 3 stays alone.
    {"3 above a pair of 1 and 2", {{0, 0, 0, 3}, {0, 0, 1, 2}, {0, 0, 0, 0}}, {{0, 0, 0, 3}, {0, 0, 5, 6}, {0, 0, 0, 0}}},
    {"3 with 2 south", {{0, 0, 0, 0}, {0, 0, 0, 3}, {0, 0, 0, 2}}, {{0, 0, 0, 0}, {0, 0, 0, 8}, {0, 0, 0, 7}}},
    {"3 with 4 west", {{0, 0, 0, 0}, {4, 3, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0, 0}, {10, 9, 0, 0}, {0, 0, 0, 0}}},
    {"3 with 2 south and 4 west beside a 3", {{4, 3, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}}, {{20, 19, 0, 0}, {0, 18, 0, 0}, {0, 0, 0, 0}}},
    {"lone triangles stay", {{1, 0, 2, 0}, {0, 3, 0, 0}, {2, 0, 0, 4}}, {{1, 0, 2, 0}, {0, 3, 0, 0}, {2, 0, 0, 4}}},
};

}  // namespace

TEST_F(Corners, CellTypeCodesOfAHandDrawnGrid) {
  for (int f235 : {5, 0, 31})
    for (const Drawing& d : kDrawings) {
      SCOPED_TRACE(std::string(d.name) + ", F 235 " + std::to_string(f235));
      Generate(5, 4, [](int, int) { return 0.3; });
      ASSERT_EQ(NoCells, 12);
      for (int r = 0; r < 3; ++r)
        for (int i = 2; i <= 5; ++i) Ctrekant[Bottom(i, 4 - r)] = d.before[r][i - 2];
      F235Option = f235;
      SetCellTypeCodes();
      for (int r = 0; r < 3; ++r)
        for (int i = 2; i <= 5; ++i)
          EXPECT_EQ(Ctrekant[Bottom(i, 4 - r)], f235 == 5 ? d.after[r][i - 2] : d.before[r][i - 2])
              << "column " << i << " " << 4 - r;
    }
}

namespace {

// A shore running diagonally across the block: dry in the south-west, deepening to the
// north-east, so the columns along it have unequal cell counts and dry corners.
std::string DiagonalShore() {
  return Koosurf(9, 8, kDx, kDy, 0.0, [](int i, int j) { return 0.16 * (i + j) - 1.3; });
}

struct Counts {
  int cells, surfaces, points;
};

}  // namespace

// Every variant, with the slide before it and each with the level rules it carries, leaves
// the grid checks without error, every cell with a positive volume, every cell closed, and
// adds or removes no cell, surface or point.
TEST_F(GridgenCase, EveryShoreVariantKeepsTheDiagonalShoreGridSound) {
  Load("G 1 12 10 6 1\nF 2 YX\n", DiagonalShore());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const Counts plain{NoCells, NoSurfaces, NoPoints};
  ASSERT_GT(plain.cells, 20);
  const std::vector<double> x0(Px, Px + NoPoints + 1), y0(Py, Py + NoPoints + 1), z0(Pz, Pz + NoPoints + 1);
  const char* variants[] = {
      "F 493 0\n",           "F 493 0\nF 235 14\n", "F 493 0\nF 235 15\n", "F 493 0\nF 235 16\n",
      "F 493 0\nF 235 17\n", "F 493 0\nF 391 2\n",  "F 493 0\nF 245 0 1 0\n", "F 493 1\nF 456 1\n",
      "F 493 1\nF 159 0 0 0 0 7\n", "F 493 2\n",    "F 493 3\n",           "F 493 4\n",
      "F 493 6\n",           "F 533 1\nF 159 0 0 0 0 6\nF 493 7\n",
  };
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    Load(std::string("G 1 12 10 6 1\nF 102 1\n") + v + "F 2 YX\n", DiagonalShore());
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, plain.cells);
    EXPECT_EQ(NoSurfaces, plain.surfaces);
    EXPECT_EQ(NoPoints, plain.points);
    int moved = 0;
    for (int p = 1; p <= NoPoints; ++p) moved += Px[p] != x0[p] || Py[p] != y0[p] || Pz[p] != z0[p];
    EXPECT_GT(moved, 0);  // the variant did act on this shore
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(ErrorsBesides(g.checkErrors, UnequalColumnCode), "");
    EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
    EXPECT_LT(g.worstClosure, 1e-9) << "cell " << g.worstClosureCell;
    EXPECT_LT(g.worstSharedFace, 1e-9) << "surface " << g.worstSharedSurface;
  }
}
