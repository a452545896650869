// The level-plane algorithms (F 64 0 and 1) take the top plane of G 3 as the lid of every
// column, and G 1 sets how many planes are read. A reach 8 m x 4 m (5 x 5 points) with water at
// 10.0 m, its bed at 9.0 m but for a bar of 3 x 2 points at 9.8 m, off the middle, so that its
// mirror image across the channel is another bed: with planes up to 9.6 m the two columns on the
// bar, 0.2 m under water, got no cell and the flow went round them as round an island (exit 0).
// Now the run is refused and names the column, on the bed and on its mirror image alike; with
// the planes up to the water surface the bar's columns get their cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/batch.h"

namespace {

std::string Koosurf(bool mirror) {
  std::string text;
  char line[120];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const int jj = mirror ? 4 - j : j;
      const bool bar = i >= 1 && i <= 3 && jj >= 1 && jj <= 2;
      std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.3f 10.0\n", i + 1, j + 1, 2.0 * i, 1.0 * j,
                    bar ? 9.8 : 9.0);
      text += line;
    }
  return text;
}

struct PlaneCase {
  const char* algorithm;
  const char* planes;
  bool mirror;
  int exit;  // expected exit code
};

class PlanesBelowWater : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlanesBelowWater, WetColumnGetsCellsOrIsNamed) {
  const PlaneCase& p = GetParam();
  const std::string dir = MakeTempCase("planes");
  WriteFile(dir + "/koosurf", Koosurf(p.mirror));
  WriteFile(dir + "/control", std::string("T bar under the lid\nG 1 7 7 4 1\n") + p.algorithm + "\n" + p.planes +
                                  "\nF 2 YX\n");
  ASSERT_EQ(RunBatch(dir), ExitStatus(p.exit)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  if (p.exit == 0) {
    EXPECT_EQ(log.find("gets no cell"), std::string::npos) << Tail(dir + "/boogie", 1500);
    return;
  }
  int i = 0, j = 0;
  double depth = 0.0;
  const size_t at = log.find("lies below the water surface: the column at");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  ASSERT_EQ(std::sscanf(log.c_str() + at, "lies below the water surface: the column at i=%d, j=%d holds %lf m", &i, &j,
                        &depth),
            3);
  // The two columns with all four corners on the bar: i 3 and 4, j 3 (on the mirror image j 4).
  EXPECT_TRUE(i == 3 || i == 4) << i;
  EXPECT_EQ(j, p.mirror ? 4 : 3);
  EXPECT_NEAR(depth, 0.2, 1e-9);
  EXPECT_NE(log.find("top plane (9.600 m, level 4"), std::string::npos);
  EXPECT_NE(log.find("(2 columns with water get none)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Bar, PlanesBelowWater,
    ::testing::Values(PlaneCase{"F 64 1", "G 3 8.7 9.0 9.3 9.6", false, 1},
                      PlaneCase{"F 64 1", "G 3 8.7 9.0 9.3 9.6", true, 1},
                      PlaneCase{"F 64 0", "G 3 8.7 9.0 9.3 9.6", false, 1},
                      PlaneCase{"F 64 0", "G 3 8.7 9.0 9.3 9.6", true, 1},
                      // Eight values for four levels: read up to the fourth.
                      PlaneCase{"F 64 1", "G 3 8.7 9.0 9.3 9.6 9.7 9.8 9.9 10.0", false, 1},
                      PlaneCase{"F 64 1", "G 3 8.8 9.2 9.6 10.0", false, 0},
                      PlaneCase{"F 64 1", "G 3 8.8 9.2 9.6 10.0", true, 0}));

}  // namespace

// The top plane of G 3 is the water surface of every point under F 64 0 and 1: a G 3 line whose
// top plane as read lies off the water of "koosurf" computes the whole reach at another depth,
// with no column lost. A flat reach 8 m x 4 m (5 x 5 points), bed 9.0 m, water 10.0 m, 2.4 m3/s,
// frictionless side walls, the planes spaced so that the two layers are of equal height: the
// mean velocity of the cells is the discharge over the width and the top plane's depth (1.0 m/s
// at 9.6 m, 0.6 at 10.0 m), and "boogie" says how far the plane lies from the water of
// "koosurf" (before, nothing was said).
namespace {

struct SurfaceCase {
  const char* algorithm;
  const char* planes;
  double top;  // the top plane as read, m
};

class PlaneSurface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(PlaneSurface, ReachTakesTheTopPlaneAndSaysHowFarItLiesFromTheWater) {
  const SurfaceCase& p = GetParam();
  const std::string dir = MakeTempCase("plane_surface");
  std::string koosurf;
  char line[120];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.3f %.3f 9.0 10.0\n", i + 1, j + 1, 2.0 * i, 1.0 * j);
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control", std::string("T flat reach\nG 1 7 7 4 1\nF 2 YHWX\nF 314 1 1\nF 237 1 2.4\n"
                                          "F 237 2 2.4\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
                                          "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\n") +
                                  p.algorithm + "\n" + p.planes + "\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  ASSERT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 1500);
  // The flow of the reach the planes make: Q / (width x depth), the depth from the bed to the top plane.
  const auto cells = ResultCells(dir + "/result.end");
  ASSERT_FALSE(cells.empty());
  double u = 0.0;
  for (const auto& c : cells) u += c[0];
  u /= static_cast<double>(cells.size());
  EXPECT_NEAR(u, 2.4 / (4.0 * (p.top - 9.0)), 0.01 * u) << cells.size() << " cells";
  const size_t at = log.find("Warning: F 64");
  if (std::fabs(p.top - 10.0) < 1e-9) {
    EXPECT_EQ(at, std::string::npos) << log.substr(at);
    return;
  }
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  double top = 0.0, water = 0.0, off = 0.0;
  int wet = 0;
  char way[16] = "";
  const char* w = std::strstr(log.c_str() + at, "as the water surface of every grid point: ");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(std::sscanf(w, "as the water surface of every grid point: %lf m", &top), 1);
  w = std::strstr(w, "stands at ");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(std::sscanf(w, "stands at %lf m (the mean of its %d wet points", &water, &wet), 2);
  w = std::strstr(w, "the reach is computed ");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(std::sscanf(w, "the reach is computed %lf m %15s", &off, way), 2);
  EXPECT_NEAR(top, p.top, 1e-9);
  EXPECT_NEAR(water, 10.0, 1e-9);
  EXPECT_EQ(wet, 25);
  EXPECT_NEAR(off, std::fabs(10.0 - p.top), 1e-9);
  EXPECT_STREQ(way, p.top < 10.0 ? "shallower" : "deeper");
}

INSTANTIATE_TEST_SUITE_P(
    FlatReach, PlaneSurface,
    ::testing::Values(SurfaceCase{"F 64 1", "G 3 8.7 9.0 9.3 9.6", 9.6},
                      SurfaceCase{"F 64 0", "G 3 8.7 9.0 9.3 9.6", 9.6},
                      // Eight values for four levels: read up to the fourth.
                      SurfaceCase{"F 64 31", "G 3 8.7 9.0 9.3 9.6 9.8 10.0 10.2 10.4", 9.6},
                      SurfaceCase{"F 64 1", "G 3 8.6 9.0 9.65 10.3", 10.3},
                      SurfaceCase{"F 64 1", "G 3 8.5 9.0 9.5 10.0", 10.0}));

}  // namespace
