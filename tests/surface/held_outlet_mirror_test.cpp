// The level corrections of F 36 4 with the outlet level held by the reference column on the
// outflow line, on a bed and its mirror image. A channel 63 m x 8.6 m (19 x 5 grid points 3.5 m
// x 2.16 m apart, 0.78 m deep, bed falling 1:2000, 2.8 m3/s), a sill 0.3 m high on the grid
// lines 6 and 7 over the two points beside one bank, and a pit 0.4 m deep on line 12 beside
// the other. The level equation is swept until the mean change of a backward pass falls below
// F 345 (1e-5 m); its passes ran in cell order, from the first grid line j, so the two images
// were swept from opposite banks and stopped with their surfaces 0.2 mm apart (on a drawn sill
// bed of the option sweep 3.7 mm). Each pass now takes each grid line from both banks at once:
// the images end on the same levels to the digits "koosurf.t" writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "common/batch.h"
#include "end_levels.h"

namespace {

constexpr int kNi = 19, kNj = 5;

double Bed(int i, int j) {
  const double x = 3.5 * (i - 1);
  double z = 9.19 - 0.0005 * x;
  if ((i == 6 || i == 7) && j >= 4) z += 0.3;  // the sill beside one bank
  if (i == 12 && (j == 2 || j == 3)) z -= 0.4;  // the pit beside the other
  return z;
}

std::string Koosurf(bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const double x = 3.5 * (i - 1);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, 2.16 * (j - 1),
                    Bed(i, mirror ? kNj + 1 - j : j), 9.97 - 0.0005 * x);
      text += line;
    }
  return text;
}

TEST(HeldOutletMirror, LevelCorrectionsEndOnTheMirrorLevels) {
  std::map<std::pair<int, int>, std::pair<double, double>> levels[2];
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m ? "mirror image" : "bed");
    const std::string dir = MakeTempCase(m ? "held-outlet-mirror" : "held-outlet");
    WriteFile(dir + "/koosurf", Koosurf(m == 1));
    // The reference column on the outflow line, column 2 and its mirror column 5.
    WriteFile(dir + "/control", std::string("G 1 21 7 5 1\nF 2 YWHX\nF 314 1 1\nF 237 1 2.8\nF 237 2 2.8\nW 1 50\n"
                                            "F 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n"
                                            "G 6 1 0 0 0.5 0.01\nF 148 0.7\nK 1 2000 20\nF 36 4\n") +
                                    (m ? "F 91 19 5\n" : "F 91 19 2\n"));
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 800);
    levels[m] = EndLevels(dir);
    ASSERT_EQ(levels[m].size(), static_cast<size_t>(kNi * kNj));
  }
  double apart = 0.0;
  for (const auto& [ij, level] : levels[0]) {
    const auto& image = levels[1].at({ij.first, kNj + 1 - ij.second});
    apart = std::max(apart, std::fabs(level.second - image.second));
  }
  std::printf("held outlet, F 36 4: the images' levels %.1e m apart\n", apart);
  EXPECT_LE(apart, 2.5e-6);  // the last digit of "koosurf.t" (1e-6 m), rounded on each side
}

}  // namespace
