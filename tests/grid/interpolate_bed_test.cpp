// Bed levels from bed points on box grids, and the plane predicates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/geodata.h"
#include "geodata_fixture.h"
#include "grid/interpolate_bed.h"
#include "grid/metric.h"
#include "grid/plane_predicates.h"
#include "model/arrays.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class InterpolateBedTest : public GeodataCase {
 protected:
  // A box whose blocks take their levels from the bed points.
  static BoxGrid Box(int nx, int ny, int i0 = 0, int j0 = 0) {
    BoxSpec spec;
    spec.nx = nx;
    spec.ny = ny;
    spec.nz = 1;
    spec.dx = spec.dy = 1.0;
    spec.i0 = i0;
    spec.j0 = j0;
    BoxGrid g = BuildBoxGrid(spec);
    BlockTable[1].ownlevels = 1;
    return g;
  }
};

double Plane(double x, double y) { return 1.0 + 0.01 * x - 0.02 * y; }

TEST_F(InterpolateBedTest, PlaneFromALatticeShiftedHalfAStep) {
  // Grid points x = 0 .. 4, y = 0 .. 3; bed points at x, y = -0.5, 0.5, ... on the plane.
  std::string points;
  for (int a = 0; a <= 5; ++a)
    for (int b = 0; b <= 4; ++b) {
      const double x = a - 0.5, y = b - 0.5;
      char line[96];
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x, y, Plane(x, y));
      points += line;
    }
  WriteFile("geodatn", points);
  for (int weighting : {0, 1}) {
    SCOPED_TRACE(weighting);
    Box(4, 3);
    F129_1 = weighting;
    EXPECT_EQ(InterpolateBed(), 0);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) EXPECT_NEAR(zval[i][j][1], Plane(i, j), 1e-12) << i << " " << j;
  }
  EXPECT_EQ(NoGeoPoints, 30);
}

TEST_F(InterpolateBedTest, PointsOnlyToTheEastGiveTheirMeanAndBothWarnings) {
  Box(2, 1);
  WriteFile("geodatn", "10 1.5 2.0\n10 -0.5 4.0\n");
  InterpolateBed();
  // Grid point (1, 0) at x = 1, y = 0: NE (10, 1.5) and SE (10, -0.5).
  EXPECT_DOUBLE_EQ(zval[1][0][1], 3.0);
  EXPECT_TRUE(Contains(BedLog(), "\nWarning, using approximate value for i,j=1 0\n")) << BedLog();
  EXPECT_TRUE(Contains(BedLog(), "Warning, scewed value for i,j=1 0\n"));
}

// Grid points x = 0 .. 10 (i = 1 .. 11, j = 1 .. 2; block 1 starts at column 2); bed points
// of level 2 around x = 0 .. 1.5 and of level 5 around x = 8.5 .. 10.5; search window 3 m.
// x = 4, 5, 6 lie farther than twice the column size (1 m) from every bed point.
class DistanceTestCase : public InterpolateBedTest {
 protected:
  void Build() {
    Box(10, 1, 1, 1);
    std::string points;
    for (double x : {-0.5, 0.5, 1.5, 8.5, 9.5, 10.5})
      for (double y : {-0.5, 0.5, 1.5}) {
        char line[64];
        std::snprintf(line, sizeof line, "%g %g %g\n", x, y, x < 5 ? 2.0 : 5.0);
        points += line;
      }
    WriteFile("geodatn", points);
    F129_1 = 2;
    F47_2 = 3.0;
  }
  void ExpectFilled() {
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(zval[i][j][1], 2.0) << i;
      // Filled in place from the nearest defined levels along i: 2 at x = 3, 5 at x = 7.
      EXPECT_NEAR(zval[5][j][1], 0.75 * 2.0 + 0.25 * 5.0, 1e-12);
      EXPECT_NEAR(zval[6][j][1], 2.0 / 3.0 * 2.75 + 1.0 / 3.0 * 5.0, 1e-12);
      EXPECT_NEAR(zval[7][j][1], 0.5 * 3.5 + 0.5 * 5.0, 1e-12);
      for (int i = 8; i <= 11; ++i) EXPECT_DOUBLE_EQ(zval[i][j][1], 5.0) << i;
    }
  }
};

TEST_F(DistanceTestCase, FarPointsAreFilledAlongI) {
  Build();
  InterpolateBed();
  ExpectFilled();
}

TEST_F(DistanceTestCase, ColumnAreasAreComputedWhenNoReaderFilledThem) {
  Build();
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) ColumnArea[i][j] = 0.0;
  InterpolateBed();
  ExpectFilled();
}

TEST_F(DistanceTestCase, FarPointsOutsideBlockOneKeepTheMark) {
  Build();
  BoxSpec far;
  far.nx = 2;
  far.ny = 1;
  far.nz = 1;
  far.i0 = 13;
  far.j0 = 1;
  far.x0 = 100.0;
  AddBoxBlock(far);
  BlockTable[2].ownlevels = 1;
  InterpolateBed();
  for (int i = 13; i <= 15; ++i) EXPECT_EQ(zval[i][2][1], -1e10) << i;
  ExpectFilled();
}

TEST_F(InterpolateBedTest, DebugModeSnapsToANearbyPoint) {
  WriteFile("geodatn", "1.03 1.0 7.0\n-1 -1 1.0\n3 -1 1.0\n-1 3 1.0\n3 3 1.0\n");
  for (char letter : {'D', ' '}) {
    Box(2, 2);
    DebugLetter = letter;
    InterpolateBed();
    if (letter == 'D') {
      EXPECT_EQ(zval[1][1][1], 7.0);
      EXPECT_TRUE(Contains(BedLog(), "Using exact value for 1 1: 7.000000\n")) << BedLog();
    } else {
      EXPECT_GT(zval[1][1][1], 1.0);
      EXPECT_LT(zval[1][1][1], 7.0);
    }
  }
}

TEST_F(InterpolateBedTest, ThreadsGiveBitIdenticalLevels) {
  std::string points;
  unsigned s = 12345;
  auto next = [&] {
    s = s * 1103515245u + 12345u;
    return (s >> 8 & 0xffff) / 65536.0;
  };
  for (int k = 0; k < 200; ++k) {
    char line[96];
    std::snprintf(line, sizeof line, "%.9f %.9f %.9f\n", -1 + 9 * next(), -1 + 8 * next(), next());
    points += line;
  }
  WriteFile("geodatn", points);
  std::vector<double> levels[2];
  for (int run = 0; run < 2; ++run) {
    Box(7, 6);
    NoThreads = run == 0 ? 0 : 4;
    F129_1 = 1;
    InterpolateBed();
    for (int i = 0; i <= 7; ++i)
      for (int j = 0; j <= 6; ++j) levels[run].push_back(zval[i][j][1]);
  }
  EXPECT_EQ(levels[0], levels[1]);
}

TEST_F(InterpolateBedTest, PlanePredicates) {
  // Clockwise triangle (0,0) (0,2) (2,0).
  EXPECT_EQ(PointInTriangle(1.0, 0.0, 0, 0, 0, 2, 2, 0), 1);   // on an edge
  EXPECT_EQ(PointInTriangle(0.5, 0.5, 0, 0, 0, 2, 2, 0), 1);
  EXPECT_EQ(PointInTriangle(2.0, 2.0, 0, 0, 0, 2, 2, 0), 0);
  EXPECT_EQ(PointInTriangle(0.5, 0.5, 0, 0, 2, 0, 0, 2), -1);  // the same, counter-clockwise
  EXPECT_EQ(PointInQuadrilateral(0.5, 0.5, 0, 0, 0, 1, 1, 1, 1, 0), 1);
  EXPECT_EQ(PointInQuadrilateral(0.0, 0.5, 0, 0, 0, 1, 1, 1, 1, 0), 0);

  const BoxGrid g = Box(2, 1);  // cell of column (1, 1) covers 0 <= x <= 1, 0 <= y <= 1
  WriteFile("geodatn", "0.5 0.5 1\n1.0 0.5 1\n0.5 0.0 1\n1.5 1.5 1\n");
  ReadGeodata();
  const int c = g.Cell(1, 1, 1);
  EXPECT_EQ(GeodataPointInCell(0, c), 1);
  EXPECT_EQ(GeodataPointInCell(1, c), 0);  // on the east edge
  EXPECT_EQ(GeodataPointInCell(2, c), 0);  // on the south edge
  EXPECT_EQ(GeodataPointInCell(3, c), 0);

  const double cw[2][3] = {{0, 0, 2}, {0, 2, 0}};
  EXPECT_EQ(MarkGeodataInTriangle(cw[0], cw[1]), -1);
  EXPECT_EQ(GeoMark[0], 0);
  const double ccw[2][3] = {{0, 2, 0}, {0, 0, 2}};
  EXPECT_EQ(MarkGeodataInTriangle(ccw[0], ccw[1]), 0);
  EXPECT_EQ(GeoMark[0], 1);
  EXPECT_EQ(GeoMark[1], 1);
  EXPECT_EQ(GeoMark[2], 1);  // on the edge y = 0: inside
  EXPECT_EQ(GeoMark[3], 0);
}

}  // namespace
