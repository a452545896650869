// The points of a grid file "unstruc" (its header's eighth number counts them, one "x y z" line
// each after the header) gathered by plan position: per point of a plan grid of the given
// spacing, the lowest and the highest level found there (a column's bed and its top).
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>

using PlanPoint = std::pair<long, long>;

// Lowest and highest level per plan point (x / spacing, y / spacing rounded); empty when the
// file ends inside its point table.
inline std::map<PlanPoint, std::pair<double, double>> LevelSpans(const std::string& unstruc, double spacing) {
  std::istringstream in(unstruc);
  std::string header;
  std::getline(in, header);
  std::istringstream h(header);
  int v[8] = {0};
  for (int& x : v) h >> x;
  std::map<PlanPoint, std::pair<double, double>> span;
  for (int k = 0; k < v[7]; ++k) {
    double x, y, z;
    if (!(in >> x >> y >> z)) return {};
    const PlanPoint at{std::lround(x / spacing), std::lround(y / spacing)};
    auto [it, fresh] = span.try_emplace(at, z, z);
    it->second.first = std::min(it->second.first, z);
    it->second.second = std::max(it->second.second, z);
  }
  return span;
}
