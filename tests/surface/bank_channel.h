// The bank channel of the restored-pressure tests: 12 x 6 grid points 8 m x 2 m apart, a bed
// falling 1/1000 with its last two lines j raised 0.4 m and 1.2 m (the last one dry), the
// water 1 m over the first line; `mirrored` gives its mirror image across the channel.
#pragma once

#include <cstdio>
#include <string>

namespace bank_channel {

constexpr int kNi = 12, kNj = 6;

inline double Bed(int i, int j) {
  double b = 10.0 - (i - 1) * 8.0 * 0.001;
  if (j == 5) b += 0.4;
  if (j == 6) b += 1.2;
  return b;
}

inline int SourceJ(int j, bool mirrored) { return mirrored ? kNj + 1 - j : j; }

inline std::string Koosurf(bool mirrored) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 8.0, (j - 1) * 2.0,
                    Bed(i, SourceJ(j, mirrored)), Bed(i, 1) + 1.0);
      text += line;
    }
  return text;
}

}  // namespace bank_channel
