// The levels a case ends with, from its "koosurf.t" (task H).
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"

// (i, j) -> (bed, surface) of every grid point of "koosurf.t" in case folder `dir`.
inline std::map<std::pair<int, int>, std::pair<double, double>> EndLevels(const std::string& dir) {
  std::map<std::pair<int, int>, std::pair<double, double>> level;
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, surface = 0.0;
  while (in >> i >> j >> x >> y >> bed >> surface) level[{i, j}] = {bed, surface};
  return level;
}
