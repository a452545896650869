// The channel of the restart tests and its runs: 12 x 6 grid points 10 m x 2 m apart, 5 m3/s in
// and out through the first and last lines, started from rest, 0.9 s steps, the solver lines of
// cases/channel. Each test gives its bed and start levels, the task letters, the steps and inner
// iterations and its level rule.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/batch.h"

namespace restart_channel {

constexpr int kPointsI = 12, kPointsJ = 6;

// "koosurf": every grid point (i, j) at x = 10 (i - 1), y = 2 (j - 1), its bed and its start level.
template <class BedLevel, class StartLevel>
std::string Koosurf(BedLevel bed, StartLevel start) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kPointsI; ++i)
    for (int j = 1; j <= kPointsJ; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 10.0, (j - 1) * 2.0, bed(i, j),
                    start(i, j));
      text += line;
    }
  return text;
}

// A run of `steps` time steps of `inner` inner iterations with the task letters `tasks` and the
// level rule's lines `rule`, the reference column on the last line.
inline std::string Control(const char* title, const char* tasks, int steps, int inner, const std::string& rule) {
  char text[600];
  std::snprintf(text, sizeof text,
                "T %s\nG 1 %d %d 6 1\nW 1 50\nF 70 1\nF 237 1 5\nF 237 2 5\nF 91 %d 3\nK 1 %d 20\nF 33 0.9 %d\n"
                "F 2 %s\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n",
                title, kPointsI + 2, kPointsJ + 2, kPointsI, steps, inner, tasks);
  return text + rule;
}

// A case directory holding the grid made from `koosurf` (tasks Y and H).
inline std::string GridCase(const char* name, const std::string& koosurf) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", koosurf);
  char text[200];
  std::snprintf(text, sizeof text, "T grid\nG 1 %d %d 6 1\nF 70 1\nF 314 1 1\nF 237 1 5\nF 237 2 5\nF 2 YHX\n",
                kPointsI + 2, kPointsJ + 2);
  WriteFile(dir + "/control", text);
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1000);
  return dir;
}

}  // namespace restart_channel
