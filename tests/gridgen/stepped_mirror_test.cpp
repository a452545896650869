// The stepped column layers (F 64 9) on a bank with a bar beside it, 4 x 5 grid points, and on
// its mirror image across the channel. A step line of the cell counts turns at a grid point
// where a column of 7 cells and a column of 6 meet across a face that is no step: one holds
// its corner there below the bed by the step, the other does not, and their bottom cells are
// joined across it. Which column took the other's corner points depended on the building
// order: one image failed the grid checks (errors 20 and 22), its mirror image was built with
// folded cells and ran. A river and its mirror image are the same river: both are refused now,
// each with a sentence that names the two columns, their grid point and what to use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/batch.h"

namespace {

// Bed levels (m) of the 4 x 5 points, [i][j], j across the channel; water at 10.0 m.
constexpr double kBed[4][5] = {{8.43, 8.55, 9.25, 9.96, 10.78},
                               {8.43, 9.35, 10.05, 9.96, 10.78},
                               {8.51, 9.43, 10.13, 10.02, 10.78},
                               {8.43, 8.78, 9.48, 9.96, 10.78}};

std::string Koosurf(bool mirror) {
  std::string text;
  char line[120];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) {
      const double z = kBed[i][mirror ? 4 - j : j];
      std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.3f 10.0\n", i + 1, j + 1, 2.0 * i, 1.15 * j, z);
      text += line;
    }
  return text;
}

class SteppedMirror : public ::testing::TestWithParam<bool> {};

TEST_P(SteppedMirror, BothImagesRefusedNamingTheColumns) {
  const bool mirror = GetParam();
  const std::string dir = MakeTempCase(mirror ? "stepped-mirror" : "stepped");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/control", "T bank with a bar\nG 1 6 7 8 1\nF 64 9\nF 2 YX\n");
  ASSERT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("Error: F 64 9 cannot build the columns at");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  int i1 = 0, j1 = 0, i2 = 0, j2 = 0, pi = 0, pj = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "Error: F 64 9 cannot build the columns at i=%d, j=%d and i=%d, j=%d: a step line of the "
                        "cell counts turns at their common grid point (%d, %d)",
                        &i1, &j1, &i2, &j2, &pi, &pj),
            6)
      << log.substr(at, 300);
  // The two columns are neighbours, and the grid point is a corner of both.
  EXPECT_EQ(std::abs(i1 - i2) + std::abs(j1 - j2), 1);
  for (int i : {i1, i2}) EXPECT_TRUE(pi == i || pi == i - 1) << pi << " " << i;
  for (int j : {j1, j2}) EXPECT_TRUE(pj == j || pj == j - 1) << pj << " " << j;
  EXPECT_NE(log.find("Use F 64 11 (the default) on this bed", at), std::string::npos);
  // Refused before any cell check or flow.
  EXPECT_EQ(log.find("in grid for cell"), std::string::npos) << Tail(dir + "/boogie", 1500);
}

INSTANTIATE_TEST_SUITE_P(BankWithBar, SteppedMirror, ::testing::Bool());

}  // namespace
