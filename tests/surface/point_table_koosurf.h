// A "koosurf" from a table of grid points ("i j x y bed level" a line), or its mirror image: the
// line j takes the points of nj + 1 - j and y is measured from the other bank (width - y).
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

inline std::string PointTableKoosurf(const char* table, double width, int nj, bool mirror) {
  std::map<std::pair<int, int>, std::string> rows;
  std::istringstream in(table);
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
  while (in >> i >> j >> x >> y >> bed >> level) {
    char line[160];
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f\n", x, mirror ? width - y : y, bed, level);
    rows[{i, mirror ? nj + 1 - j : j}] = line;
  }
  std::string text;
  for (const auto& [key, rest] : rows) text += std::to_string(key.first) + " " + std::to_string(key.second) + " " + rest;
  return text;
}
