// The vertex updates and the neighbour weights of the water-level equations on small box
// grids: the grid-point levels from the solved column values against hand-computed means,
// the damping of falling levels, the rise against walls, the weight table of F 278 and the
// failures of bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "model/runstate.h"
#include "surface/level_equations.h"
#include "surface/still_box.h"

namespace {

class VertexUpdates : public ::testing::Test {
 protected:
  void SetUp() override { ResetSurfaceTestState(); }
  BoxGrid Box(int nx = 4, int ny = 3, int nz = 1) { return g_ = StillBox(nx, ny, nz); }
  int Bottom(int i, int j) const { return g_.Cell(i, j, 1); }
  // Cf of the bottom cell of every column from f(i, j).
  template <class F>
  void Columns(F f) {
    for (int i = 1; i <= g_.nx; ++i)
      for (int j = 1; j <= g_.ny; ++j) Cf[Bottom(i, j)] = f(i, j);
  }
  BoxGrid g_;
};

// Every row of the weight table at chosen (c, Fr, L) against the values of its formula
// worked out by hand; the F 278 0 forms for F 36 7 and for the other equations, and the
// additions of F 154 5 and F 406.
TEST_F(VertexUpdates, SlopeFroudeWeightTable) {
  const double T1 = (std::tanh(10.0) + 1.0) / 2.0;  // the smooth step at c = -0.5
  const double T0 = (std::tanh(-10.0) + 1.0) / 2.0;  // ... at c = 0.5
  struct Row {
    int f278, f36;
    double c, Fr, L, w;
  } rows[] = {
      {0, 9, -0.5, 1.5, 0, 0.75},    {0, 9, -0.1, 2.0, 0, 0.1},    {0, 9, 0.5, 0.5, 0, 1.03},
      {0, 9, 0.05, 0.5, 0, 0.08},    {0, 9, 0.5, 1.5, 0, 0.0},     {0, 7, -0.5, 1.5, 0, 0.25},
      {0, 7, -0.5, 3.0, 0, 0.5},     {0, 7, 0.5, 0.5, 0, 1.03},    {0, 7, 0.5, 0.8, 0, 0.53},
      {3, 0, 0.5, 0.5, 0.7, 0.7},    {22, 9, 0.5, 0.5, -0.3, -0.3}, {1, 9, 0.5, 0.5, 0, 0.25},
      {1, 9, -0.5, 0.5, 0, 0.0},     {2, 9, 0.5, 0.5, 0, 0.35},    {3, 9, 0.5, 0.5, 0, 0.4},
      {4, 9, 0.5, 0.5, 0, 0.75},     {5, 9, -0.9, 3.0, 0, 1.0},    {9, 9, 0.9, 0.1, 0, 1.0},
      {6, 9, -0.2, 1.0, 0, 0.0},     {6, 9, 0.0, 1.0, 0, 1.0},     {7, 9, 0.0, 1.5, 0, 0.5},
      {7, 9, -0.6, 3.0, 0, 0.72},    {7, 9, -0.3, 3.0, 0, 0.0},    {8, 9, -0.5, 1.5, 0, 1.0},
      {8, 9, 0.5, 1.5, 0, 0.0},      {10, 9, 0.5, 0.7, 0, 5.5},    {10, 9, -0.5, 0.1, 0, 0.0},
      {11, 9, -0.5, 1.5, 0, 35.0},   {12, 9, -0.5, 1.5, 0, 0.0},   {12, 9, 0.5, 0.7, 0, 5.5},
      {13, 9, 0.5, 1.0, 0, 0.5},     {13, 9, 0.5, 0.4, 0, 2.0},    {13, 9, -0.5, 0.4, 0, T1},
      {14, 9, -0.5, 0.4, 0, 2.0},    {14, 9, 0.5, 2.0, 0, 1.0 / 2.1}, {15, 9, 0.5, 1.5, 0, 0.5 / (1.0 + 1e-8)},
      {15, 9, 0.5, 0.4, 0, 2.2},     {15, 9, 0.5, 2.5, 0, T0},     {16, 9, 0.5, 1.05, 0, 0.5},
      {16, 9, 0.5, 0.4, 0, 2.2},     {17, 9, 0.5, 0.4, 0, 2.2},    {17, 9, 0.5, 1.5, 0, T0},
      {18, 9, -0.5, 1.5, 0, (std::tanh(4.0) + 1.0) / 2.0},         {19, 9, 0.5, 0.5, 0, 1.0},
      {19, 9, 0.3, 1.1, 0, 0.5},     {20, 9, 0.3, 0.9, 0, 1.1},    {21, 9, 0.3, 0.5, 0, 0.3},
      {21, 9, -0.3, 0.5, 0, 0.0},
      // Slow flow across: the neighbour at right angles to the flow keeps 0.03 whichever way
      // the lateral velocity points, fading out to 0 at a cosine of -0.1 and upstream of it.
      {0, 9, 0.0, 0.5, 0, 0.03},     {0, 9, -0.05, 0.5, 0, 0.015}, {0, 9, -0.1, 0.5, 0, 0.0},
      {0, 9, -0.5, 0.5, 0, 0.0},     {0, 7, 0.0, 0.5, 0, 0.03},    {0, 7, -0.05, 0.5, 0, 0.015},
      {0, 9, 1e-9, 0.5, 0, 0.03 + 2e-17}, {0, 9, -1e-9, 0.5, 0, 0.03 - 3e-10},
  };
  F351Value = 2.0;  // V of F 278 15
  // Still water: the slow-flow weight divides by a Froude number of at least 1e-3, not by 0.
  F278_1 = 0;
  FreeSurfaceOption = 9;
  EXPECT_NEAR(SlopeFroudeWeight(0.5, 0.0, 0.0), 0.5 / 1e-3 + 0.03, 1e-9);
  for (const Row& r : rows) {
    F278_1 = r.f278;
    FreeSurfaceOption = r.f36;
    EXPECT_NEAR(SlopeFroudeWeight(r.c, r.Fr, r.L), r.w, 1e-12) << "F 278 " << r.f278 << ", F 36 " << r.f36 << ", c " << r.c
                                                            << ", Fr " << r.Fr;
  }
  F278_1 = 5;
  F154_1 = 5;
  F154_2 = 0.2;
  F406_1 = 0.1;
  EXPECT_NEAR(SlopeFroudeWeight(0.3, 0.5, 0.0), 1.3, 1e-12);
  // F 278 14 without the additions is never below 1 / (Fr + 0.1).
  F154_1 = 0;
  F406_1 = 0.0;
  F278_1 = 14;
  for (double c = -1.0; c <= 1.0; c += 0.05)
    for (double Fr = 0.0; Fr <= 3.0; Fr += 0.05) EXPECT_GE(SlopeFroudeWeight(c, Fr, 0.0), 1.0 / (Fr + 0.1)) << c << " " << Fr;
}

// F 36 9: a point takes the mean of its columns' levels, a point on the edge between two
// wet columns and two without cells the mean of the two wet ones; plane 4 of Surfaces holds
// the change against the copy, which then holds the new level.
TEST_F(VertexUpdates, MeanOfTheColumns) {
  Box();
  FreeSurfaceOption = 9;
  Columns([](int i, int j) { return i == 2 && j == 1 ? 1.2 : (i == 3 && j == 1 ? 1.6 : 1.0); });
  Zc(2, 0) = 0.9;
  surfaceUpdate();
  EXPECT_NEAR(Z(2, 0), 1.4, 1e-12);  // columns (2, 1) and (3, 1); (2, 0) and (3, 0) have no cell
  EXPECT_NEAR(Surfaces[4][2][0], 0.5, 1e-12);
  EXPECT_EQ(Zc(2, 0), Z(2, 0));
  EXPECT_NEAR(Z(2, 1), (1.2 + 1.6 + 1.0 + 1.0) / 4, 1e-12);
  EXPECT_NEAR(Z(0, 0), 1.0, 1e-12);
  // A point whose columns have no cell keeps its level: column (1, 1) made dry leaves the
  // corner point (0, 0) without any.
  zval[1][1][0] = 0.0;
  Z(0, 0) = Zc(0, 0) = 0.7;
  Columns([](int, int) { return 1.5; });
  surfaceUpdate();
  EXPECT_EQ(Z(0, 0), 0.7);
  EXPECT_EQ(Z(1, 0), 1.5);
  zval[1][1][0] = Bottom(1, 1);
  // A correction (F 36 4) moves by RefRelax times the mean.
  FreeSurfaceOption = 4;
  RefRelax = 0.1;
  Columns([](int, int) { return 0.3; });
  const double before = Z(3, 2);
  surfaceUpdate();
  EXPECT_NEAR(Z(3, 2), before + 0.03, 1e-12);
}

// The columns see a grid point only through the means of their corners, so a saw-tooth of
// the levels along a line is invisible to a correction equation: each update of corrections
// relaxes it by RefRelax, measured by the fourth difference along the line. A cubic surface
// (and so uniform flow and a backwater curve) keeps its levels; the two points at each end of
// a line and any point whose stencil reaches a dry point are left alone; levels (F 36 9) are
// never touched.
TEST_F(VertexUpdates, SawToothOfCorrectionsRelaxed) {
  auto cubic = [](int i, int j) {
    const double x = 2.0 * i;
    return 1.0 + 0.01 * x - 0.002 * x * x + 0.0001 * x * x * x + 0.003 * j;
  };
  auto saw = [](int i) { return i % 2 ? -0.02 : 0.02; };
  for (int f36 : {4, 9}) {
    Box(8, 5);
    FreeSurfaceOption = f36;
    RefRelax = 0.5;
    F466_1 = 1.0;  // F 36 9: the levels stay
    Columns([](int, int) { return 0.0; });
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 5; ++j) Z(i, j) = Zc(i, j) = cubic(i, j);
    surfaceUpdate();
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 5; ++j) EXPECT_NEAR(Z(i, j), cubic(i, j), 1e-12) << f36 << " cubic " << i << " " << j;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 5; ++j) Z(i, j) = Zc(i, j) = cubic(i, j) + saw(i);
    Z(4, 5) = Zc(4, 5) = -0.1;  // below the bed at 0: dry
    surfaceUpdate();
    // Rows 3 and 4 see the row of the dry point across (along j) and are not checked here.
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 2; ++j) {
        const double kept = f36 == 4 && i >= 2 && i <= 6 ? 0.5 : 1.0;
        EXPECT_NEAR(Z(i, j), cubic(i, j) + kept * saw(i), 1e-12) << f36 << " saw " << i << " " << j;
        EXPECT_EQ(Zc(i, j), Z(i, j));
        EXPECT_NEAR(Surfaces[4][i][j], (kept - 1.0) * saw(i), 1e-12) << f36 << " change " << i << " " << j;
      }
    for (int i = 0; i <= 8; ++i)
      if (i != 4) {
        EXPECT_NEAR(Z(i, 5), cubic(i, 5) + saw(i), 1e-12) << f36 << " dry stencil " << i;
      }
  }
}

// F 346 1: at Froude number 1 or above a falling level keeps 1e-4 of its fall; a rise is
// never damped. The same for a correction (F 36 4).
TEST_F(VertexUpdates, FallDampedByTheFroudeNumber) {
  struct Case {
    int f36;
    double value, froude, level;
  } cases[] = {
      {9, 0.5, 1.0, 1.0 - 0.5 * 1e-4}, {9, 0.5, 1.5, 1.0 - 0.5 * 1e-4}, {9, 1.5, 1.0, 1.5},
      {9, 0.5, 0.25, 1.0 - 0.5 * 0.75}, {4, -0.5, 1.0, 1.0 - 0.05 * 1e-4}, {4, 0.5, 1.0, 1.05},
  };
  for (const Case& c : cases) {
    Box();
    F346_1 = 1;
    RefRelax = 0.1;
    FreeSurfaceOption = c.f36;
    for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = c.froude;
    Columns([&](int, int) { return c.value; });
    surfaceUpdate();
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) EXPECT_NEAR(Z(i, j), c.level, 1e-12) << c.f36 << " " << c.value << " " << c.froude;
  }
}

// F 466 1 keeps every F 36 9 level, 0 takes the solved mean, 0.25 a quarter of the old level.
// The convergence test of F 36 9 (summed levels against the summed depths below the top
// cells, within 0.1 %) leaves every level.
TEST_F(VertexUpdates, LevelRelaxationAndConvergence) {
  for (double f466 : {1.0, 0.0, 0.25}) {
    Box();
    FreeSurfaceOption = 9;
    F466_1 = f466;
    Columns([](int, int) { return 1.8; });
    surfaceUpdate();
    EXPECT_NEAR(Z(2, 2), f466 * 1.0 + (1.0 - f466) * 1.8, 1e-12) << f466;
  }
  // 12 columns of two cells of 0.5 m: the cells below the tops sum to 6 m, as do 12 levels
  // of 0.5 m.
  Box(4, 3, 2);
  FreeSurfaceOption = 9;
  F466_1 = 0.0;
  Columns([](int, int) { return 0.5; });
  surfaceUpdate();
  EXPECT_EQ(Z(2, 2), 1.0);
  Columns([](int, int) { return 0.6; });
  surfaceUpdate();
  EXPECT_NEAR(Z(2, 2), 0.6, 1e-12);
}

// F 381 clamps the levels of block 1 after the update; the copy keeps the updated level.
TEST_F(VertexUpdates, ClampOfF381) {
  Box();
  FreeSurfaceOption = 9;
  F381Given = 1;
  F381_1 = 0.0;
  F381_2 = 1.5;
  Columns([](int, int) { return 2.0; });
  surfaceUpdate();
  EXPECT_EQ(Z(2, 2), 1.5);
  EXPECT_EQ(Zc(2, 2), 2.0);
}

// With all four columns flowing away from the point the upwind update averages them
// equally; a column whose flow runs toward the point takes the weight.
TEST_F(VertexUpdates, UpwindVertexUpdate) {
  Box();
  RefRelax = 0.1;
  const int cols[4][2] = {{2, 1}, {2, 2}, {3, 2}, {3, 1}};
  for (int k = 0; k < 4; ++k) {
    const int c = Bottom(cols[k][0], cols[k][1]);
    Cxvel[c] = Cxcenter[c] - xcoord[2][1];
    Cyvel[c] = Cycenter[c] - ycoord[2][1];
    Cf[c] = k + 1.0;
  }
  UpwindVertexUpdate();
  EXPECT_NEAR(Z(2, 1), 1.0 + 0.1 * 2.5, 1e-9);
  EXPECT_EQ(Zc(2, 1), Z(2, 1));
  // Column (2, 1) (value 1) now flows toward the point: its weight 1.25 against 3e-10.
  const int c = Bottom(2, 1);
  Cxvel[c] = 1.0;
  Cyvel[c] = 0.5;
  Z(2, 1) = 1.0;
  UpwindVertexUpdate();
  EXPECT_NEAR(Z(2, 1), 1.0 + 0.1 * 1.0, 1e-9);
}

// F 229 1: column (2, 2) with a dry column north of it. Flow into the wall raises its two
// north points toward the wall level 1 - 0.5 / (1^(2/3) 30 / |v|)^2 (the top less the
// Strickler loss over the half cell), by the share k = |c| min(1, dt |v| / 0.5); a level above
// the wall level stays; flow 70 degrees from the wall's normal, or away from it, does nothing.
TEST_F(VertexUpdates, WallRise) {
  const double zw = 1.0 - 0.5 / std::pow(std::pow(1.0, 0.666667) * 30.0, 2.0);
  struct Case {
    double angle;  // degrees from north
    double start, expected;
  } cases[] = {
      {0.0, 0.9, zw},
      {45.0, 0.9, 0.9 + (zw - 0.9) * std::cos(M_PI / 4)},
      {0.0, 1.2, 1.2},
      {70.0, 0.9, 0.9},
      {180.0, 0.9, 0.9},
  };
  for (const Case& k : cases) {
    Box();
    zval[2][3][0] = 0.0;  // column (2, 3) dry
    F229_1 = 1;
    TimeStep = 1.0;
    Strickler = 30.0;
    const int t = Bottom(2, 2);
    Cxvel[t] = std::sin(k.angle * M_PI / 180.0);
    Cyvel[t] = std::cos(k.angle * M_PI / 180.0);
    Z(2, 2) = Z(1, 2) = Zc(2, 2) = Zc(1, 2) = k.start;
    WallRiseUpdate();
    EXPECT_NEAR(Z(2, 2), k.expected, 1e-9) << k.angle << " " << k.start;
    EXPECT_NEAR(Z(1, 2), k.expected, 1e-9) << k.angle << " " << k.start;
    EXPECT_EQ(Zc(2, 2), Z(2, 2));
    EXPECT_EQ(Z(2, 1), 1.0);
  }
  // F 229 2: a nearly dry fast column between two dry ones fills to F 94 + 1e-5.
  Box(4, 3, 1);
  zval[2][3][0] = zval[2][1][0] = 0.0;
  F229_1 = 2;
  F94Value1 = 0.25;
  for (int p = 1; p <= 2; ++p)
    for (int q = 1; q <= 2; ++q) Z(p, q) = 0.1;
  Bfroude[Cbedcell[Bottom(2, 2)]] = 0.5;
  Cyvel[Bottom(2, 2)] = 1.0;
  WallRiseUpdate();
  EXPECT_NEAR(Z(2, 2), 0.25 + 1e-5, 1e-12);
  EXPECT_NEAR(Z(1, 1), 0.25 + 1e-5, 1e-12);
}

// The slope asked for by the pressures between two top cells, limited by F 246 4.
TEST_F(VertexUpdates, PressureSlope) {
  Box();
  const int a = Bottom(1, 1), b = Bottom(2, 1);
  Cpres[a] = 0.0;
  Cpres[b] = 98.1;  // 0.01 m of water over 2 m
  F246_4 = 100.0;
  EXPECT_NEAR(PressureSlope(a, b, 2.0), 0.01, 1e-9);
  F246_4 = 0.001;
  EXPECT_NEAR(PressureSlope(a, b, 2.0), 0.002, 1e-12);
}

// A column value that is not a number ends the run with -99 after the three lines; a level
// outside [-1000, 10000] with F 369 1 halts for good (without a window: exit code -1).
TEST_F(VertexUpdates, BadValuesStopTheUpdate) {
  Box();
  FreeSurfaceOption = 9;
  Columns([](int, int) { return 1.0; });
  // Column (3, 3) is first reached from grid point (2, 2), between the columns a (2, 3),
  // b (2, 2), c (3, 3) and d (3, 2).
  const int a = Bottom(2, 3), b = Bottom(2, 2), c = Bottom(3, 3), d = Bottom(3, 2);
  Cpres[b] = 1.0, Cpres[a] = 2.0, Cpres[c] = 3.0, Cpres[d] = 4.0;
  Cf[c] = std::nan("");
  EXPECT_EXIT(surfaceUpdate(), ::testing::ExitedWithCode(ExitStatus(-99)), "");
  const std::string log = TestLog();
  EXPECT_NE(log.find("Error in surface update. index = 4, pres = "), std::string::npos) << log;
  const std::string where = "Location i=2, j=2, zval[0] = " + std::to_string(a) + ", " + std::to_string(b) + ", " +
                            std::to_string(c) + ", " + std::to_string(d) + "\n";
  EXPECT_NE(log.find(where + "Cpres[i1-4] = 1.000000 2.000000 3.000000 4.000000\n"), std::string::npos) << log;

  Box();
  FreeSurfaceOption = 9;
  F369Option = 1;
  Iter = 0;
  Columns([](int, int) { return 20000.0; });
  EXPECT_EXIT(surfaceUpdate(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(TestLog().find("surfaceUpdate: Bug found for z values in grid: (0,0), Iter = 0\nZ levels: 0.000000 20000.000000\n"),
            std::string::npos)
      << TestLog();
  // Without F 369 the same level is kept.
  F369Option = 0;
  surfaceUpdate();
  EXPECT_EQ(Z(0, 0), 20000.0);
}

// The checks of the equation name the cell, the caller and the coefficients; location 9
// with F 1 D adds the block table, F 36 4 the mean sums.
TEST_F(VertexUpdates, CheckSurfaceCoefficients) {
  Box();
  FreeSurfaceOption = 4;
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1.0, Csource[c] = 0.5, Cf[c] = 0.25;
  for (int c = 1; c <= NoCells; ++c) Cae[c] = Caw[c] = Can[c] = Cas[c] = 0.0;
  const int odd = Bottom(3, 2);
  Cas[odd] = -1.0;
  Bfroude[Cbedcell[odd]] = 0.7;
  DebugLetter = 'D';
  CheckSurfaceCoefficients(9);
  const std::string log = TestLog();
  EXPECT_NE(log.find("Warning, strange values in surface algorithm, F 36 4, cell " + std::to_string(odd) +
                     "\nCalled from location 9\nCap, Cae, Caw, Cas, Can, Cf, Csource = 1.000000 0.000000 0.000000 "
                     "-1.000000 0.000000 0.250000 0.500000\nFroude no.: 0.700000\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("strange values in surface algorithm, F 36 4, cell " + std::to_string(Bottom(1, 1)) + "\n"),
            std::string::npos);
  EXPECT_NE(log.find("Special data for F 369 1: \nBlock 1, cellstart 1, cellend 12\nBlock 2, cellstart "), std::string::npos);
  EXPECT_NE(log.find("Surface sums: Cap = 1.000000, Csource = 0.500000, Cf = 0.250000\n"), std::string::npos) << log;
}

}  // namespace
