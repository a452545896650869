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

// The same from the restart file of the bed ("bedres.t", or "bedres.csh" that a run stopped by its
// balance writes instead): its lines of seven numbers are i, j, a third, the bed and the surface.
inline std::map<std::pair<int, int>, std::pair<double, double>> BedresLevels(const std::string& path) {
  std::map<std::pair<int, int>, std::pair<double, double>> level;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double v[8];
    int n = 0;
    while (n < 8 && fields >> v[n]) ++n;
    if (n == 7) level[{static_cast<int>(v[0]), static_cast<int>(v[1])}] = {v[3], v[4]};
  }
  return level;
}
