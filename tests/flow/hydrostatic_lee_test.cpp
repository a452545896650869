// The 3D phase of the hydrostatic driver (F 68 1) in the lee of a dry line. A straight channel
// 15.66 m wide and 1.52 m deep (8 x 10 grid points, columns of unequal width, 1.5 to 3.7 m
// long), 10.93 m3/s, a grid line standing 0.1 m above the water from one bank over four of its
// ten points, and its mirror image across the channel. Each 3D phase convects with the face
// fluxes the phase before left; taken whole, the fluxes and the velocities behind the dry line
// swung against each other from one outer step to the next: after 400 outer steps the phase
// still changed the velocities by 0.13 of the mean speed, and neither image converged. Now
// both converge and every cell lies within 1e-3 of the mean speed of its mirror cell.
//
// A dry line along a straight channel between a deep part and a shallow one: the 3D cells
// beside it kept their links across its faces, which have no area, and took the pressure of
// the column beyond into their pressure force, where the depth-averaged phase has no link.
// The flow runs along the line; the cells beside it ran across it at up to 9.7 % of the mean
// speed, now 1.1 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "mirror_pair.h"

namespace {

constexpr int kNi = 8, kNj = 10;
constexpr double kX[kNi] = {0.0, 1.595906, 3.479623, 5.011737, 6.813178, 8.6, 10.4, 12.2};
constexpr double kY[kNj] = {0.0, 0.766518, 1.933613, 3.484388, 4.846811, 6.706883, 9.046332, 11.089111, 13.385044, 15.663262};
constexpr double kWidth = 15.663262;

// The bed of point (i, j): 0.1 m above the water on line 6 for j >= 7, 1.523 m deep elsewhere.
double Bed(int i, int j) { return i == 6 && j >= 7 ? 10.1 : 8.477; }

// The mirror image: point (i, j) takes the bed of (i, nj + 1 - j) at y reflected across the channel.
std::string Koosurf(bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const int from = mirror ? kNj + 1 - j : j;
      const double y = mirror ? kWidth - kY[from - 1] : kY[j - 1];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.000000\n", i, j, kX[i - 1], y, Bed(i, from));
      text += line;
    }
  return text;
}

constexpr const char* kControl =
    "T lee of a dry line\nG 1 10 12 7 1\nF 2 YWHX\nF 314 1 1\nF 237 1 10.931\nF 237 2 10.931\nW 1 50\nF 70 1\n"
    "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 400\nF 68 1\n";

TEST(HydrostaticLee, SettlesToTheMirrorImage) {
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m ? "mirror image" : "bed");
    dir[m] = MakeTempCase(m ? "lee-mirror" : "lee");
    WriteFile(dir[m] + "/koosurf", Koosurf(m == 1));
    WriteFile(dir[m] + "/control", kControl);
    ASSERT_EQ(RunBatch(dir[m]), 0) << Tail(dir[m] + "/boogie", 1500);
    const std::string log = ReadFile(dir[m] + "/boogie");
    EXPECT_NE(log.find("Solution converged\n"), std::string::npos) << Tail(dir[m] + "/boogie", 800);
    EXPECT_EQ(log.find("The 3D phase changed the velocities"), std::string::npos) << Tail(dir[m] + "/boogie", 800);
  }
  double share = 0.0;
  mirror_pair::LargestMirrorDifference("lee of a dry line", dir[0], dir[1], kWidth, 1e-5, &share);
  EXPECT_LT(share, 1e-3);
}

// A channel 50 m x 4 m (26 x 9 points at 2 m x 0.5 m, bed falling 1:2000), 1.5 m deep for
// y < 2 m and 0.7 m deep for y > 2 m, the line y = 2 m standing 0.1 m above the water from x =
// 10 m to 40 m, 3 m3/s.
double SplitBed(double x, double y) {
  if (std::fabs(y - 2.0) < 1e-9 && x >= 10.0 - 1e-9 && x <= 40.0 + 1e-9) return 10.1;
  return (y < 2.0 ? 8.5 : 9.3) - 0.0005 * x;
}

TEST(HydrostaticLee, FlowAlongADryLineDoesNotCrossIt) {
  const std::string dir = MakeTempCase("along-dry-line");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 26; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double x = 2.0 * (i - 1), y = 0.5 * (j - 1);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, x, y, SplitBed(x, y));
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control",
            "G 1 28 11 10 1\nF 2 YWHX\nF 314 1 1\nF 237 1 3\nF 237 2 3\nW 1 40\nK 1 300\nK 5 0 0 0 1 0 0\n"
            "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 68 1\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 800);
  const auto centre = mirror_pair::Centres(dir + "/unstruc");
  const auto field = ResultCellValues(dir + "/result.end");
  ASSERT_EQ(field.size() + 1, centre.size());
  double mean = 0.0;
  for (const auto& [c, v] : field) mean += std::hypot(v[0], v[1]);
  mean /= static_cast<double>(field.size());
  // Along the middle of the line, 6 m and more from its ends, the flow runs along it.
  double across = 0.0;
  for (const auto& [c, v] : field)
    if (centre[c][0] >= 16.0 && centre[c][0] <= 34.0) across = std::max(across, std::fabs(v[1]));
  std::printf("along a dry line: mean speed %.3f m/s, largest V beside it %.2e of it\n", mean, across / mean);
  EXPECT_LT(across / mean, 0.02);
}

}  // namespace
