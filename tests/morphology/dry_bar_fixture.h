// A reach with a bar, flat at 0.32 m under the water, a shallow line (0.07 m) and a dry bank top
// beside it, and a bar whose top stands 3 to 10 cm out of the water: 27 x 6 points of 1.0 m x
// 0.6 m, 0.286 m3/s, sizes of 0.5, 0.2 and 0.1 mm fed at the inflow. Its converged flow once per
// test program.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "morphology/morphology_fixture.h"

namespace dry_bar {

using morphology_test::Files;

inline std::string Koosurf() {
  const std::map<std::pair<int, int>, double> bar = {{{14, 3}, 10.03}, {{15, 3}, 10.08}, {{16, 3}, 9.96},
                                                     {{16, 4}, 10.10}, {{15, 2}, 9.73},  {{13, 3}, 9.81}};
  std::string out;
  char line[120];
  for (int i = 1; i <= 27; ++i)
    for (int j = 1; j <= 6; ++j) {
      double z = 9.68 + (j == 5 ? 0.25 : 0.0) + (j == 6 ? 0.98 : 0.0);
      if (auto it = bar.find({i, j}); it != bar.end()) z = it->second;
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.4f 10.0\n", i, j, 1.0 * (i - 1), 0.6 * (j - 1), z);
      out += line;
    }
  return out;
}

// The sizes of 0.5, 0.2 and 0.1 mm (the first one or two of them with `sizes` below 3).
inline std::string Control(const std::string& extra, int sizes = 3) {
  static const char* const kSizes[] = {"S 1 0.0005 0.07\n", "S 2 0.0002 0.025\n", "S 3 0.0001 0.008\n"};
  static const char* const kFeed[] = {"M 1 1 0.0002\n", "M 1 2 0.0001\n", "M 1 3 0.0001\n"};
  static const char* const kShares[][3] = {{"N 0 1 1.0\n"}, {"N 0 1 0.5\n", "N 0 2 0.5\n"},
                                           {"N 0 1 0.4\n", "N 0 2 0.4\n", "N 0 3 0.2\n"}};
  std::string text = "T settled rows\nG 1 29 8 8 3\nF 314 1 1\nF 237 1 0.286\nF 237 2 0.286\nW 1 50\nF 70 1\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n";
  for (int s = 0; s < sizes; ++s) text += kSizes[s];
  for (int s = 0; s < sizes; ++s) text += kShares[sizes - 1][s];
  for (int s = 0; s < sizes; ++s) text += kFeed[s];
  return text + extra;
}

inline const Files& Flow() {
  static Files files;
  static bool done = false;
  if (done) return files;
  done = true;
  const std::string dir = MakeTempCase("settled-rows-flow");
  WriteFile(dir + "/koosurf", Koosurf());
  WriteFile(dir + "/control", Control("K 1 3000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return files = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

}  // namespace dry_bar
