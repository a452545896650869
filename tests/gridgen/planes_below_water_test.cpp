// The level-plane algorithms (F 64 0 and 1) take the top plane of G 3 as the lid of every
// column, and G 1 sets how many planes are read. A reach 8 m x 4 m (5 x 5 points) with water at
// 10.0 m, its bed at 9.0 m but for a bar of 3 x 2 points at 9.8 m, off the middle, so that its
// mirror image across the channel is another bed: with planes up to 9.6 m the two columns on the
// bar, 0.2 m under water, got no cell and the flow went round them as round an island (exit 0).
// Now the run is refused and names the column, on the bed and on its mirror image alike; with
// the planes up to the water surface the bar's columns get their cells.
#include <gtest/gtest.h>

#include <cstdio>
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
