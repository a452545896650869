// The level-correction equations F 36 4, 7 and 8 with the reference column above the outflow
// line and no reference group, on a channel 40 m x 8 m with an island (17 x 9 grid points
// 2.5 m x 1 m apart, the bed falling 1/800 and rising 0.9 m to a mound 7 m x 2.6 m off the
// middle, dry at its crest), 2.5 m3/s, Strickler 50, the reference column four lines above the
// outflow beside the island's bank, and its mirror image across the channel. A column's
// equation links it to its downstream and side neighbours, so the columns below the reference
// column reach no held column: the last ones hold each other across the flow and their
// correction was settled only to within a constant, which the solver's sweeps, numbered from
// the other bank on the image, put one way or the other. F 36 4 ended with the images up to
// 18 mm apart (the bed's run not converged in 2 000 iterations), F 36 8 4.1 mm apart, and
// F 36 7 and 8 7 mm under the corner-level update F 36 2 on the mean of the levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "surface/end_levels.h"

namespace {

constexpr int kI = 17, kJ = 9;

// "koosurf" of the channel, or of its image (grid line j of the image lies where line
// 10 - j of the bed does).
std::string IslandKoosurf(bool mirrored) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kI; ++i)
    for (int j = 1; j <= kJ; ++j) {
      const int jj = mirrored ? kJ + 1 - j : j;
      const double x = (i - 1) * 2.5, y = (jj - 1) * 1.0;
      const double r2 = (x - 17.5) * (x - 17.5) / (3.5 * 3.5) + (y - 2.6) * (y - 2.6) / (1.3 * 1.3);
      const double bed = 9.0 - x / 800.0 + 0.9 * std::max(0.0, 1.0 - r2);
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, x, mirrored ? 8.0 - y : y, bed,
                    9.75 - x / 1000.0);
      text += line;
    }
  return text;
}

// Runs F 36 `method` on the bed or its image; the case directory is returned.
std::string RunIsland(int method, bool mirrored) {
  const std::string dir = MakeTempCase("island");
  WriteFile(dir + "/koosurf", IslandKoosurf(mirrored));
  WriteFile(dir + "/control",
            std::string("T island\nG 1 19 11 5 1\nF 2 YWHX\nF 314 1 1\nF 237 1 2.5\nF 237 2 2.5\nW 1 50\nF 70 1\n"
                        "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\nK 1 2000 20\n") +
                (mirrored ? "F 91 14 8\n" : "F 91 14 3\n") + "F 36 " + std::to_string(method) + "\n");
  EXPECT_EQ(RunBatch(dir), 0) << method << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos)
      << "F 36 " << method << (mirrored ? " image" : " bed") << Tail(dir + "/boogie", 1500);
  return dir;
}

// Mean water level over the wet grid points (2 cm deep or more).
double MeanLevel(const std::string& dir) {
  double sum = 0.0;
  int n = 0;
  for (const auto& [point, level] : EndLevels(dir))
    if (level.second - level.first >= 0.02) {
      sum += level.second;
      ++n;
    }
  return n > 0 ? sum / n : 0.0;
}

class FreeReach : public ::testing::TestWithParam<int> {};

TEST_P(FreeReach, BedAndImageEndAlikeAtTheReferenceLevel) {
  const int method = GetParam();
  const std::string bed = RunIsland(method, false), image = RunIsland(method, true);
  const auto a = EndLevels(bed), b = EndLevels(image);
  ASSERT_EQ(a.size(), static_cast<size_t>(kI * kJ));
  ASSERT_EQ(b.size(), static_cast<size_t>(kI * kJ));
  double apart = 0.0;
  for (const auto& [point, level] : a)
    apart = std::max(apart, std::fabs(b.at({point.first, kJ + 1 - point.second}).second - level.second));
  // Each converged run settles its levels within a few hundredths of a millimetre here.
  EXPECT_LT(apart, 0.0005) << "F 36 " << method;
  // The surface stands where the reference column puts it: the corner-level update F 36 2,
  // which holds the reference column's level directly, on the same bed (0.1 mm apart on the
  // mean now; 7 to 8 mm before).
  static const double corner = MeanLevel(RunIsland(2, false));
  EXPECT_NEAR(MeanLevel(bed), corner, 0.002) << "F 36 " << method;
  EXPECT_NEAR(MeanLevel(image), corner, 0.002) << "F 36 " << method;
  EXPECT_NE(ReadFile(bed + "/boogie").find("reach no held column"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LevelCorrections, FreeReach, ::testing::Values(4, 7, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return "F36_" + std::to_string(i.param); });

}  // namespace
