// The slide search on a planar slope and the soil stresses of the grid: which columns fail,
// how deep the slide surface goes, the safety factor per point, and task letter N.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "morphology/slide_fixture.h"
#include "morphology/slide_location.h"
#include "morphology/soil_stresses.h"

using namespace slide_test;

namespace {

double ColumnTop(int c) {
  while (Ccellt[c] > 0) c = Ccellt[c];
  return Czcenter[c] + Ckdist[c];
}

// A planar slope of tan(beta) along i, 6 x 4 columns of 1 m, 3 m of soil in 3 cells.
BoxGrid Slope(double tanb) {
  SlideLocationInit = 0;
  return SoilBox(6, 4, 3, 1.0, 1.0, [tanb](int i, int) { return 20.0 - tanb * i; },
                 [tanb](int i, int) { return 23.0 - tanb * i; });
}

// The strength source of every free column is 13600 (mu - tan(beta)): plane 7 of Surfaces, the
// safety factor of the point, is mu / tan(beta) without cohesion.
TEST(SlideLocation, SafetyFactorOfThePointsOnAPlanarSlope) {
  struct Case {
    double mu, tanb;
  };
  for (const Case& c : {Case{0.8, 0.5}, Case{0.6, 1.0}, Case{0.8, 0.3}}) {
    Slope(c.tanb);
    SlideFriction = c.mu;
    SlideCohesion = 0.0;
    ComputeSlideLocation();
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 4; ++j) EXPECT_NEAR(Surfaces[7][i][j], c.mu / c.tanb, 1e-9) << i << " " << j;
  }
}

// tan(beta) 1 against mu 0.6: the whole slope fails, one slide, its surface below the top of
// every column; tan(beta) 0.3 against mu 0.8: every column is fixed, no slide, no level moves.
TEST(SlideLocation, SteepSlopeSlidesGentleSlopeStays) {
  Slope(1.0);
  SlideFriction = 0.6;
  DebugLetter = 'D';
  ComputeSlideLocation();
  EXPECT_GT(BVal[0], 0);
  EXPECT_EQ(BVal[1], 0);
  EXPECT_NE(TestLog().find("Sand slide data, noslides = 1,"), std::string::npos) << TestLog();
  int inside = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    if (Bflag[b] != BVal[0]) continue;
    ++inside;
    const double top = ColumnTop(Bcellb[b]);
    EXPECT_LT(Bslidelevel[b], top - 1e-3) << b;
    EXPECT_LE(Bslidework1[b], Bslidelevel[b]) << b;
  }
  EXPECT_EQ(inside, 24);

  Slope(0.3);
  SlideFriction = 0.8;
  ComputeSlideLocation();
  EXPECT_EQ(BVal[0], 0);
  for (int b = 1; b <= NoBedCells; ++b) {
    EXPECT_EQ(Cap[Bcellb[b]], 1e20) << b;
    EXPECT_EQ(Bflag[b], 0) << b;
    EXPECT_DOUBLE_EQ(Bslidelevel[b], ColumnTop(Bcellb[b])) << b;
  }
}

// A slope with a steeper middle part (tan(beta) 0.2 from grid line 3 to 7) between gentle ends
// (0.02), 10 x 4 columns of 1 m, 3 m of soil in 3 cells.
BoxGrid SteepMiddle() {
  SlideLocationInit = 0;
  auto drop = [](int i) { return i <= 3 ? 0.02 * i : (i <= 7 ? 0.06 + 0.2 * (i - 3) : 0.86 + 0.02 * (i - 7)); };
  return SoilBox(10, 4, 3, 1.0, 1.0, [drop](int i, int) { return 20.0 - drop(i); },
                 [drop](int i, int) { return 23.0 - drop(i); });
}

// F 325 1 with friction 0.1: only the steeper part slides; the depth solve corrects the
// sources until the centre column lies within 2 % of the slide length of the target level
// 0.2 x length below the middle (mean correction below 0.01), and the slide stays because
// its safety factor is below 1.
TEST(SlideLocation, DepthMethodReachesTheTarget) {
  SteepMiddle();
  SlideFriction = 0.1;
  F325Option = 1;
  F159Option1 = 0;  // the length between the centres of the highest and the lowest column
  ComputeSlideLocation();
  ASSERT_GT(BVal[0], 0);
  EXPECT_EQ(BVal[1], 0);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(Bflag[BedCellOf[1][j]], 0) << j;  // gentle upper end
    EXPECT_EQ(Bflag[BedCellOf[5][j]], BVal[0]) << j;
    EXPECT_EQ(Bflag[BedCellOf[10][j]], 0) << j;  // gentle lower end
  }
  EXPECT_LT(SlideSafety[0], 1.0);
  ASSERT_GT(SlideLength[0], 0.0);
  ASSERT_GT(BCen[0], 0);
  EXPECT_LT(std::fabs(SlideTargetLevel[0] - Bslidelevel[BCen[0]]), 0.02 * SlideLength[0])
      << SlideTargetLevel[0] << " " << Bslidelevel[BCen[0]];
}

// F 410 third value 2 is taken as 0: E in every direction, the same search as with 0.
TEST(SlideLocation, UnknownStiffnessOptionIsTakenAsZero) {
  double levels[2][32] = {};
  for (int option : {0, 2}) {
    Slope(1.0);
    SlideFriction = 0.6;
    ElasticModulus2 = 1e3;  // would change the east-west stiffness with option 1
    F410_3 = option;
    ComputeSlideLocation();
    for (int b = 1; b <= NoBedCells && b < 32; ++b) levels[option / 2][b] = Bslidework2[b];
  }
  for (int b = 1; b < 25; ++b) EXPECT_DOUBLE_EQ(levels[0][b], levels[1][b]) << b;
}

// Soil stresses of a small box: every counter follows the failure ratio of its cell, and the
// east-west modulus that the slide search reads is left as the control reader derived it.
TEST(SoilStresses, CountersFollowTheRatioAndTheModulusStays) {
  SoilBox(4, 3, 4, 1.0, 1.0, nullptr, nullptr);
  iterGlobalMax = 3;
  ElasticModulus = 1e7;
  PoissonRatio = 0.25;
  ElasticModulus2 = 1e7 / (2.0 * (1.0 + 0.25));
  ComputeSoilStresses();
  EXPECT_DOUBLE_EQ(ElasticModulus2, 4e6);
  int counts[3] = {};
  for (int c = 1; c <= NoCells; ++c) {
    const double r = Cslideratio[c];
    ASSERT_TRUE(std::isfinite(r)) << c;
    EXPECT_NEAR(r, std::fabs((Csoilstress[0][c] - Csoilstress[2][c]) / (Csoilstress[0][c] + Csoilstress[2][c] + 1e-20)),
                1e-12);
    const int expected = r > 1.1 ? 2 : (r >= 0.9 ? 1 : 0);
    EXPECT_EQ(Cslidecount[c], expected) << c << " r = " << r;
    ++counts[Cslidecount[c]];
  }
  // The weight pushes the soil down: the vertical displacements are negative.
  int down = 0;
  for (int c = 1; c <= NoCells; ++c) down += Czvel[c] < 0.0;
  EXPECT_GT(down, NoCells / 2);
  EXPECT_EQ(TestLog().find("Forces cell 950"), std::string::npos);  // 48 cells only
}

// Task letter N on a grid read with F 236 1 (block 1 is the soil block).
std::string SoilCase(const ChannelCase& c, const std::string& extra, const std::string& name) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  WriteFile(dir + "/control", ChannelControl(c, "F 2 UNX\nF 1 D\n" + extra));
  return dir;
}

// A slope of tan(beta) along i with 3 m of soil, 8 x 3 columns of 1 m and 3 cells: generated
// from its plan points (task Y) and written as the grid file "unstruc" (task H).
std::string SlopeGrid(double tanb, const std::string& name) {
  const std::string dir = MakeTempCase(name);
  std::string points;
  char line[120];
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = i - 1.0, y = j - 1.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y, 50.0 - tanb * x, 53.0 - tanb * x);
      points += line;
    }
  WriteFile(dir + "/koosurf", points);
  WriteFile(dir + "/control", "T slope\nG 1 12 7 5 1\nF 2 YHX\n");
  if (RunBatch(dir) != 0) ADD_FAILURE() << "the slope grid was not made: " << Tail(dir + "/boogie", 1000);
  return dir;
}

TEST(SoilTask, SlideLocationOfF248Two) {
  struct Case {
    double tanb, mu;
    bool slides;
  };
  for (const Case& k : {Case{1.0, 0.6, true}, Case{0.3, 0.8, false}}) {
    const std::string dir = SlopeGrid(k.tanb, "soil_n2");
    char control[160];
    std::snprintf(control, sizeof control, "T slope\nG 1 12 7 5 1\nF 2 UNX\nF 1 D\nF 248 2\nF 236 1 0 0 %g\n", k.mu);
    WriteFile(dir + "/control", control);
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    int n = -1;
    const size_t at = log.find("Sand slide data, noslides = ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 2000);
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Sand slide data, noslides = %d", &n), 1);
    if (k.slides)
      EXPECT_GE(n, 1) << log.substr(at, 120);
    else
      EXPECT_EQ(n, 0) << log.substr(at, 120);
  }
}

// Task letter D on the slope (block 1 is the soil block): the soil flows with the slide time
// step of F 326, and with F 289 4 the slides are located afterwards; with F 289 0 they are not.
TEST(SoilTask, SlideMovementOfTaskD) {
  for (int option : {4, 0}) {
    const std::string dir = SlopeGrid(1.0, "soil_d");
    const std::string control = "T slope\nG 1 12 7 5 1\nF 2 UDX\nF 1 D\nF 236 1 0 0 0.6\nF 289 " +
                                std::to_string(option) + " 0 0 0\nK 1 3\nF 326 0.5 5\n";
    WriteFile(dir + "/control", control);
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_EQ(log.find("Sand slide data, noslides = 1,") != std::string::npos, option == 4) << Tail(dir + "/boogie", 2000);
    EXPECT_EQ(log.find("not prepared for slides"), std::string::npos);
  }
}

ChannelCase FlatSoil() {
  ChannelCase c;
  c.depth = 3.0;
  c.bed = 50.0;
  c.discharge = 0.0;
  return c;
}

TEST(SoilTask, StressLinesOfCell950) {
  struct Case {
    int nx, ny, nz;
    bool lines;
  };
  for (const Case& k : {Case{10, 10, 10, true}, Case{4, 3, 4, false}}) {
    ChannelCase c = FlatSoil();
    c.nx = k.nx;
    c.ny = k.ny;
    c.nz = k.nz;
    const std::string dir = SoilCase(c, "F 248 1\nK 1 2\n", "soil_n1");
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_EQ(log.find("Forces cell 950 (Newton):") != std::string::npos, k.lines) << k.nx;
    EXPECT_EQ(log.find("Stresses cell 950 (Pa):") != std::string::npos, k.lines) << k.nx;
  }
}

}  // namespace
