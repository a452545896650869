// The grid editor's fill algorithms on block 1 of a 9 x 5 point grid (istart 2, iend 9,
// jstart 2, jend 5; grid lines i 1..9, j 1..5), 10 m by 5 m apart.
#include <cmath>

#include "gridgen/grid_editing.h"
#include "gridgen_fixture.h"
#include "model/shared_values.h"

namespace {

constexpr double kDx = 10.0, kDy = 5.0;

class GridEditing : public GridgenCase {
 protected:
  void SetUp() override {
    Load("G 1 12 8 6 1\nF 2 X\n", Koosurf(9, 5, kDx, kDy, 0.0, [](int, int) { return 1.0; }));
    ReadKoosurf();
    ASSERT_EQ(BlockTable[1].istart, 2);
    ASSERT_EQ(BlockTable[1].iend, 9);
    ASSERT_EQ(BlockTable[1].jstart, 2);
    ASSERT_EQ(BlockTable[1].jend, 5);
    BlockID = 0;
    NoMovePointCount = 0;
    NoConnections = 0;
    W7Count = 0;
    MPIBlocks = 0;
  }
  void TearDown() override {
    NoMovePointCount = 0;
    MPIBlocks = 0;
    GridgenCase::TearDown();
  }
  static void Fix(int i, int j) {
    ++NoMovePointCount;
    NoMovePointsI[NoMovePointCount] = i;
    NoMovePointsJ[NoMovePointCount] = j;
  }
  static void Scramble(int i, int j) {
    xcoord[i][j] = ycoord[i][j] = 999.0;
    zval[i][j][1] = zval[i][j][znumber] = 999.0;
  }
  static void Place(int i, int j, double x, double y, double bed, double surface) {
    xcoord[i][j] = x;
    ycoord[i][j] = y;
    zval[i][j][1] = bed;
    zval[i][j][znumber] = surface;
  }
  static void ExpectPoint(int i, int j, double x, double y, double bed, double surface) {
    EXPECT_NEAR(xcoord[i][j], x, 1e-12) << i << " " << j;
    EXPECT_NEAR(ycoord[i][j], y, 1e-12) << i << " " << j;
    EXPECT_NEAR(zval[i][j][1], bed, 1e-12) << i << " " << j;
    EXPECT_NEAR(zval[i][j][znumber], surface, 1e-12) << i << " " << j;
  }
};

}  // namespace

// The side j = 1 with the fixed point (5, 1) is filled from (1, 1) to (5, 1) and from (5, 1)
// to (9, 1) separately; a side without anchors is straight in index space; the end of a
// block connection anchors a side too; the ends never change.
TEST_F(GridEditing, SidesRunBetweenTheirAnchors) {
  Place(1, 1, 0, 0, 0, 1);
  Place(5, 1, 30, 5, 2, 3);
  Place(9, 1, 80, 0, 0, 1);
  for (int i : {2, 3, 4, 6, 7, 8}) Scramble(i, 1);
  Fix(5, 1);
  // The west side i = 1 with a connection end at (1, 3).
  Place(1, 3, -4, 12, 1, 1);
  Scramble(1, 2);
  Scramble(1, 4);
  BlockConnections[0] = BlockConnection{1, 7, 3, 3, 1, 1};
  NoConnections = 1;
  // The north side j = 5 has no anchor.
  Place(9, 5, 90, 40, 4, 5);
  for (int i = 2; i <= 8; ++i) Scramble(i, 5);
  GenerateSides();
  EXPECT_EQ(BlockID, 1);
  ExpectPoint(3, 1, 15, 2.5, 1, 2);
  ExpectPoint(2, 1, 7.5, 1.25, 0.5, 1.5);
  ExpectPoint(7, 1, 55, 2.5, 1, 2);
  ExpectPoint(5, 1, 30, 5, 2, 3);
  ExpectPoint(1, 2, -2, 6, 0.5, 1);
  ExpectPoint(1, 4, -2, 16, 1.5, 2);  // to (1, 5) = (0, 20, 2, 3)
  // (1, 5) = (0, 20, 2, 3) to (9, 5) = (90, 40, 4, 5).
  ExpectPoint(4, 5, 33.75, 27.5, 2.75, 3.75);
  ExpectPoint(9, 5, 90, 40, 4, 5);
}

// Each inner i line runs linearly between its first point, its fixed points and its last.
TEST_F(GridEditing, TransfiniteIStopsAtFixedPoints) {
  Place(4, 1, 30, 0, 0, 1);
  Place(4, 3, 36, 10, 2, 3);
  Place(4, 5, 30, 20, 0, 1);
  Scramble(4, 2);
  Scramble(4, 4);
  Scramble(6, 3);
  Fix(4, 3);
  GenerateTransfiniteI();
  ExpectPoint(4, 2, 33, 5, 1, 2);
  ExpectPoint(4, 4, 33, 15, 1, 2);
  ExpectPoint(4, 3, 36, 10, 2, 3);
  ExpectPoint(6, 3, 50, 10, 2, 3);  // (6, 1) to (6, 5) of the unchanged grid
}

// Transfinite J fills x, y and bed between the first and the last i line and leaves every
// water level; fixed points are not kept.
TEST_F(GridEditing, TransfiniteJKeepsTheWaterLevels) {
  for (int i = 2; i <= 8; ++i)
    for (int j = 2; j <= 4; ++j) Scramble(i, j);
  Place(1, 3, 0, 10, 1, 1);
  Place(9, 3, 80, 10, 5, 1);
  Fix(5, 3);
  GenerateTransfiniteJ();
  ExpectPoint(5, 3, 40, 10, 3, 999);
  ExpectPoint(3, 2, 20, 5, 2, 999);
  for (int j = 2; j <= 4; ++j) EXPECT_EQ(zval[8][j][znumber], 999.0);
}

// With the grid split for MPI (F 308 2) the line istart - 1 is never changed and the line
// istart serves as the first line.
TEST_F(GridEditing, SplitGridLeavesTheFirstLine) {
  MPIBlocks = 2;
  for (int j = 1; j <= 5; ++j) Scramble(1, j);
  GenerateSides();
  GenerateTransfiniteI();
  Place(2, 3, 10, 10, 1, 2);
  Place(9, 3, 80, 10, 8, 2);
  Scramble(5, 3);
  GenerateTransfiniteJ();
  for (int j = 1; j <= 5; ++j) ExpectPoint(1, j, 999, 999, 999, 999);
  ExpectPoint(5, 3, 40, 10, 4, 999);
}

// The points between the last two fixed points on one grid line become fixed points, in
// rising order; two points on different lines add nothing.
TEST_F(GridEditing, FixpointsOnALine) {
  Place(3, 4, 20, 15, 1, 9);
  Place(7, 4, 60, 25, 5, 9);
  Scramble(5, 4);
  Fix(7, 4);
  Fix(3, 4);
  AddFixpointsOnLine();
  ASSERT_EQ(NoMovePointCount, 5);
  EXPECT_EQ(NoMovePointsI[3], 4);
  EXPECT_EQ(NoMovePointsI[4], 5);
  EXPECT_EQ(NoMovePointsI[5], 6);
  for (int k = 3; k <= 5; ++k) EXPECT_EQ(NoMovePointsJ[k], 4);
  ExpectPoint(5, 4, 40, 20, 3, 999);

  NoMovePointCount = 0;
  Fix(3, 4);
  Fix(7, 2);
  AddFixpointsOnLine();
  EXPECT_EQ(NoMovePointCount, 2);
}

// The fixed-point list stops at 19999 points with a message.
TEST_F(GridEditing, FullFixpointListStops) {
  NoMovePointCount = kNoMovePointCapacity - 2;
  Fix(3, 4);
  Fix(7, 4);
  AddFixpointsOnLine();
  EXPECT_EQ(NoMovePointCount, kNoMovePointCapacity);
  EXPECT_NE(Log().find("the list of fixed points (W 6) is full at 19999 points"), std::string::npos) << Log();
}

// Elliptic smoothing: a regular grid is its own solution, a displaced inner point moves back
// toward its place, a fixed point stays.
TEST_F(GridEditing, EllipticSmoothingRestoresARegularGrid) {
  GenerateElliptic();
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_NEAR(xcoord[i][j], kDx * (i - 1), 1e-9);
      EXPECT_NEAR(ycoord[i][j], kDy * (j - 1), 1e-9);
    }
  xcoord[4][3] += 6.0;
  ycoord[4][3] -= 2.0;
  xcoord[7][3] += 6.0;
  Fix(7, 3);
  GenerateElliptic();
  EXPECT_LT(std::hypot(xcoord[4][3] - 30.0, ycoord[4][3] - 10.0), 0.5);
  EXPECT_EQ(xcoord[7][3], 66.0);
  EXPECT_EQ(ycoord[7][3], 10.0);
}

// Coordinates all above 10000 stay above 10000: the lower limit of the smoothing is 10000.
TEST_F(GridEditing, EllipticKeepsLargeCoordinatesAboveTheFloor) {
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 5; ++j) {
      xcoord[i][j] += 10001.0;
      ycoord[i][j] += 10001.0;
    }
  // Strong attraction toward the south-west corner.
  W7Count = 1;
  W7Records[1] = W7Record{1, 1, 0, 50.0, 0.1};
  W7Count = 2;
  W7Records[2] = W7Record{1, 1, 1, 50.0, 0.1};
  xcoord[2][2] = 10001.0;
  ycoord[2][2] = 10001.0;
  GenerateElliptic();
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_GE(xcoord[i][j], 10000.0) << i << " " << j;
      EXPECT_GE(ycoord[i][j], 10000.0) << i << " " << j;
    }
}

// The fills no command offers.
TEST_F(GridEditing, UncommandedFills) {
  // Diagonal-mean smoothing brings a displaced point back onto the regular grid.
  xcoord[5][3] += 4.0;
  SmoothBlockLaplace();
  EXPECT_NEAR(xcoord[5][3], 40.0, 1e-6);
  // The bilinear fill of a regular grid's interior is the regular grid.
  Scramble(5, 3);
  GenerateTransfiniteBilinear();
  ExpectPoint(5, 3, 40, 10, 2, 999);
  // Surface slopes 0.01 along i and 0.04 along j at an inner point.
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 5; ++j) zval[i][j][znumber] = 3.0 + 0.01 * kDx * i + 0.04 * kDy * j;
  EXPECT_NEAR(MaxSurfaceSlopeAtPoint(4, 3), 0.04, 1e-12);
  EXPECT_NEAR(MaxSurfaceSlopeAtPoint(1, 1), 0.04, 1e-12);  // one-sided at the corner
  // Three fixed points on the circle of radius 10 about (100, 0) along line i = 6.
  Place(6, 1, 110, 0, 0, 0);
  Place(6, 3, 100, 10, 0, 0);
  Place(6, 5, 90, 0, 0, 0);
  Fix(6, 1);
  Fix(6, 3);
  Fix(6, 5);
  ArcGridLinePoints();
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(std::hypot(xcoord[6][j] - 100, ycoord[6][j]), 10.0, 1e-9) << j;
  EXPECT_NEAR(xcoord[6][2], 100 + 10 * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(ycoord[6][2], 10 * std::sin(M_PI / 4), 1e-9);
}
