// The sill channel of the held-level tests: 150 m x 8 m, 26 x 5 grid points 6 m x 2 m apart,
// bed slope 1/1000, Strickler 45, a sill 0.14, 0.28, 0.28 and 0.14 m high (times `sill_scale`)
// on the grid lines 12 to 15, 3.5 m3/s in and out, the water at 10.75 m (0.90 m over the
// outlet's bed) and the reference column at the last column's middle.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

inline std::string SillChannelKoosurf(double sill_scale = 1.0) {
  std::string text;
  char line[160];
  const double sill[] = {0.14, 0.28, 0.28, 0.14};
  for (int i = 1; i <= 26; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double x = (i - 1) * 6.0;
      const double bed = 10.0 - x / 1000.0 + (i >= 12 && i <= 15 ? sill_scale * sill[i - 12] : 0.0);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 2.0, bed,
                    std::max(bed, 10.75));
      text += line;
    }
  return text;
}

// The lines of "control" both the steady start and the transient runs on it share.
constexpr const char* kSillChannelLines =
    "G 1 28 7 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 3.5\nF 237 2 3.5\nF 53 1 100 1 1\nF 91 26 3\n"
    "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n";
