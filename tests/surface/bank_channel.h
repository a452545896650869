// The bank channel of the restored-pressure tests: 12 x 6 grid points 8 m x 2 m apart, a bed
// falling 1/1000 with its last two lines j raised 0.4 m and 1.2 m (the last one dry), the
// water 1 m over the first line; `mirrored` gives its mirror image across the channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "common/batch.h"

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

// The channel's lines: 4 m3/s in and out, Strickler 50, frictionless walls, the reference
// column (F 91) at (kNi - 1, f91_j) of the grid's columns.
inline std::string Lines(const char* title, int f91_j) {
  char text[400];
  std::snprintf(text, sizeof text,
                "T %s\nG 1 %d %d 6 1\nF 314 1 1\nF 237 1 4\nF 237 2 4\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 %d %d\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n",
                title, kNi + 2, kNj + 2, kNi - 1, f91_j);
  return text;
}

// The converged steady F 36 2 surface of an image under `lines`, in a folder of its own.
inline std::string SteadyStart(const char* name, bool mirrored, const std::string& lines) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", Koosurf(mirrored));
  WriteFile(dir + "/control", lines + "F 36 2\nK 1 4000 20\nF 2 YWHX\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Converged at iteration"), std::string::npos) << Tail(dir + "/boogie", 1500);
  return dir;
}

// "result" with `shift` Pa added to the pressure (the last value) of every cell line.
inline std::string ShiftedPressure(const std::string& result, double shift) {
  std::string out;
  std::istringstream in(result);
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 2 && line[0] == 'C' && line[1] == ' ') {
      const size_t last = line.find_last_of(' ');
      const double p = std::stod(line.substr(last + 1));
      char value[40];
      std::snprintf(value, sizeof value, "%.8e", p + shift);
      line = line.substr(0, last + 1) + value;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace bank_channel
