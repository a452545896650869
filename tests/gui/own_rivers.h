// Two small rivers for the window checks, each a "koosurf" text and a "control":
// - a meander: an S-bend whose inner banks carry point bars that rise out of the water at the
//   bends' apexes, so that wet bank columns meet dry bar columns both along and across the
//   flow;
// - a shallow reach with two dry islands and a dry ridge across part of its width.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"

namespace own_rivers {

// Grid points 31 x 11 along an S-shaped centre line 60 m long (one full wave 8 m high), 10 m
// wide, the water at 10 m falling 0.06 m over the reach. Across the channel n runs from -1
// (right bank) to +1 (left bank); the deepest water lies at the outer bank of each bend and the
// inner bank rises into a point bar, dry over the inner two grid lines at the apexes. The banks
// are steep: every grid point is at least 0.25 m deep or lies at the water line.
inline std::string MeanderKoosurf() {
  constexpr double kPi = 3.14159265358979;
  std::string text;
  char line[160];
  const int ni = 31, nj = 11;
  for (int i = 0; i < ni; ++i)
    for (int j = 0; j < nj; ++j) {
      const double s = 2.0 * i, n = (j - 5) / 5.0;
      const double k = 2.0 * kPi / 60.0;
      // Centre line y = 4 sin(k s); its left normal.
      const double yc = 4.0 * std::sin(k * s), slope = 4.0 * k * std::cos(k * s);
      const double norm = std::sqrt(1.0 + slope * slope);
      const double x = s - 5.0 * n * slope / norm, y = yc + 5.0 * n / norm;
      // The centre line's curvature is -sin(k s) (times 4 k^2): where sin(k s) > 0 the bend
      // turns right, its inner bank is the right one (n < 0) and its outer bank the left one.
      const double q = std::sin(k * s);
      double depth = 1.0 * (1.0 - n * n) + 1.3 * q * n;
      depth = std::min(depth, 1.2);
      // Both banks rise out of the water.
      if (std::fabs(n) > 0.99) depth = std::min(depth, -0.3);
      // Steep banks: the water is at least 0.25 m deep up to the bank's foot, and the bars and
      // banks rise from there to the water line.
      if (depth < 0.25) depth = 0.0;
      const double surface = 10.0 - 0.001 * s;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i + 1, j + 1, x, y, surface - depth, surface);
      text += line;
    }
  return text;
}

inline std::string MeanderCase(const std::string& tasks, int iterations) {
  const std::string dir = MakeTempCase("gui-meander");
  WriteFile(dir + "/koosurf", MeanderKoosurf());
  WriteFile(dir + "/control", "T Meander with dry point bars\nG 1 33 13 6 1\nF 2 " + tasks +
                                  "\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nK 1 " + std::to_string(iterations) +
                                  "\nP 3 6 2 6 0\n");
  return dir;
}

// Grid points 31 x 16, 2 m along and 2 m across (60 m x 30 m), the water at 5 m, 0.6 m deep
// over a flat bed. Two islands rise 0.3 m out of the water (ellipses about x 18 m, y 10 m and
// x 40 m, y 19 m), and a dry ridge reaches from the north bank to y 24 m about x 50 m.
inline std::string IslandReachKoosurf() {
  std::string text;
  char line[160];
  for (int i = 0; i < 31; ++i)
    for (int j = 0; j < 16; ++j) {
      const double x = 2.0 * i, y = 2.0 * j;
      double depth = 0.6;
      const double a = std::hypot((x - 18.0) / 5.0, (y - 10.0) / 3.0);
      depth = std::min(depth, -0.3 + 1.0 * std::max(0.0, a - 0.8));
      const double b = std::hypot((x - 40.0) / 6.0, (y - 19.0) / 3.0);
      depth = std::min(depth, -0.3 + 1.0 * std::max(0.0, b - 0.8));
      const double r = std::hypot((x - 50.0) / 2.0, (y - 30.0) / 6.0);
      depth = std::min(depth, -0.3 + 1.0 * std::max(0.0, r - 0.8));
      if (j == 0 || j == 15) depth = -0.3;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 5.000000\n", i + 1, j + 1, x, y, 5.0 - depth);
      text += line;
    }
  return text;
}

inline std::string IslandReachCase(const std::string& tasks, int iterations) {
  const std::string dir = MakeTempCase("gui-islands");
  WriteFile(dir + "/koosurf", IslandReachKoosurf());
  WriteFile(dir + "/control", "T Shallow reach with two islands\nG 1 33 18 6 1\nF 2 " + tasks +
                                  "\nF 314 1 1\nF 237 1 1.0\nF 237 2 1.0\nK 1 " + std::to_string(iterations) +
                                  "\nK 3 0.5 0.5 0.5 0.1 0.3 0.3\nP 3 8 2 6 0\n");
  return dir;
}

// Grid points 11 x 6, 2 m along and 2 m across (20 m x 10 m), the water at 5 m, 0.5 m deep over
// a flat bed between two straight dry bank lines (the first and the last grid line across, 0.3 m
// out of the water). Its south bank is the lowest line of the picture, its north bank the
// highest.
inline std::string StraightBankKoosurf() {
  std::string text;
  char line[160];
  for (int i = 0; i < 11; ++i)
    for (int j = 0; j < 6; ++j) {
      const double depth = j == 0 || j == 5 ? -0.3 : 0.5;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 5.000000\n", i + 1, j + 1, 2.0 * i, 2.0 * j, 5.0 - depth);
      text += line;
    }
  return text;
}

inline std::string StraightBankCase(const std::string& tasks) {
  const std::string dir = MakeTempCase("gui-straight-bank");
  WriteFile(dir + "/koosurf", StraightBankKoosurf());
  WriteFile(dir + "/control", "T Straight reach between dry banks\nG 1 13 8 6 1\nF 2 " + tasks +
                                  "\nF 314 1 1\nF 237 1 1.0\nF 237 2 1.0\nK 1 10\nP 3 8 2 6 0\n");
  return dir;
}

}  // namespace own_rivers
