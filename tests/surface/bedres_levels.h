// The water levels of a "bedres" file by grid point, for comparing a bed with its mirror image.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"

// Levels by grid point (i, j); on the mirror image j is counted from the other bank
// (nj + 1 - j, nj the points across).
inline std::map<std::pair<int, int>, double> BedresLevels(const std::string& path, bool mirror, int nj) {
  std::map<std::pair<int, int>, double> out;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    // (the grid points' lines have seven numbers; the bed cells' lines after them more)
    std::istringstream words(line);
    std::string w;
    int count = 0;
    while (words >> w) ++count;
    int i = 0, j = 0;
    double mark = 0.0, bed = 0.0, level = 0.0;
    if (count != 7 || std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &mark, &bed, &level) != 5) continue;
    out[{i, mirror ? nj + 1 - j : j}] = level;
  }
  return out;
}
