// A bed and its mirror image across the channel run as two fresh cases, and their converged
// fields compared cell by mirrored cell: u and w equal, v opposite.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"

namespace mirror_pair {

// "koosurf" of a reach of ni x nj points dx by dy apart with the water at 10 m over bed(i, j),
// or of its mirror image across the reach (the line j takes the bed of nj + 1 - j).
inline std::string Koosurf(int ni, int nj, double dx, double dy, const std::function<double(int, int)>& bed,
                           bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, dx * (i - 1), dy * (j - 1),
                    bed(i, mirror ? nj + 1 - j : j));
      text += line;
    }
  return text;
}

// Cell centres of the grid task H writes ("unstruc", format 3).
inline std::vector<std::array<double, 3>> Centres(const std::string& path) {
  std::istringstream in(ReadFile(path));
  int format = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, pairs = 0, nest = 0, points = 0;
  in >> format >> cells >> surfaces >> blocks >> connections >> pairs >> nest >> points;
  std::vector<std::array<double, 3>> p(static_cast<size_t>(points) + 1), centre(static_cast<size_t>(cells) + 1);
  for (int k = 1; k <= points; ++k) in >> p[k][0] >> p[k][1] >> p[k][2];
  for (int c = 1; c <= cells; ++c) {
    int r[20];
    for (int& v : r) in >> v;
    centre[c] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 8; ++k)
      for (int a = 0; a < 3; ++a) centre[c][a] += p[r[k]][a] / 8.0;
  }
  return centre;
}

inline int ConvergedAt(const std::string& boogie) {
  const std::string log = ReadFile(boogie);
  const size_t at = log.find("Converged at iteration ");
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 23);
}

// The largest difference of the cells of a run in `a` and of a run in `b` of the same plan moved
// (mirrored, turned): each cell of `a` is matched with the cell of `b` whose centre lies within
// `match` metres of `place`(its centre), and its (u, v, w) against `turn`(that cell's (u, v, w)),
// over the mean speed of the first run.
inline double LargestMovedDifference(
    const std::string& a, const std::string& b, double match,
    const std::function<std::array<double, 3>(const std::array<double, 3>&)>& place,
    const std::function<std::array<double, 3>(const std::array<double, 3>&)>& turn, double* mean_speed = nullptr) {
  const auto ca = Centres(a + "/unstruc"), cb = Centres(b + "/unstruc");
  const auto ra = ResultCellValues(a + "/result.end"), rb = ResultCellValues(b + "/result.end");
  EXPECT_EQ(ca.size(), cb.size());
  EXPECT_EQ(ra.size() + 1, ca.size());
  if (ca.size() != cb.size() || ra.size() + 1 != ca.size()) return 1e300;
  double mean = 0.0;
  for (const auto& [c, v] : ra) mean += std::hypot(v[0], v[1]);
  mean /= static_cast<double>(ra.size());
  if (mean_speed) *mean_speed = mean;
  double worst = 0.0;
  for (size_t c = 1; c < ca.size(); ++c) {
    const std::array<double, 3> at = place(ca[c]);
    int mc = 0;
    for (size_t m = 1; m < cb.size() && mc == 0; ++m)
      if (std::fabs(cb[m][0] - at[0]) < match && std::fabs(cb[m][1] - at[1]) < match &&
          std::fabs(cb[m][2] - at[2]) < match)
        mc = static_cast<int>(m);
    EXPECT_GT(mc, 0) << "cell " << c << " has no cell of the moved plan";
    if (mc == 0) return 1e300;
    const auto& u = ra.at(static_cast<int>(c));
    const auto& vb = rb.at(mc);
    const std::array<double, 3> w = turn({vb[0], vb[1], vb[2]});
    worst = std::max({worst, std::fabs(u[0] - w[0]), std::fabs(u[1] - w[1]), std::fabs(u[2] - w[2])});
  }
  return worst / mean;
}

// The largest difference of the cells of a run in `a` and of its mirror image in `b` (y ->
// width - y; u and w alike, v of opposite sign), over the mean speed of the first run; the
// cells are matched by their centres within `match` metres. Prints the figure under `name`.
inline void LargestMirrorDifference(const char* name, const std::string& a, const std::string& b, double width,
                                    double match, double* share) {
  double mean = 0.0;
  *share = LargestMovedDifference(
      a, b, match, [width](const std::array<double, 3>& p) { return std::array<double, 3>{p[0], width - p[1], p[2]}; },
      [](const std::array<double, 3>& v) { return std::array<double, 3>{v[0], -v[1], v[2]}; }, &mean);
  std::printf("%s: %zu cells, mean speed %.3f m/s, largest mirror difference %.2e of it\n", name,
              Centres(a + "/unstruc").size() - 1, mean, *share);
}

// Runs the bed and its mirror image (both must converge and end 0) and expects their fields
// within 1e-3 of the mean speed of each other; `width` is the channel's width across, over which
// the image is mirrored. The mirror image takes `control_mirror` where it is given (a reference
// column mirrored with the bed); cell centres are matched within `match` metres (under a free
// surface the grids are made from levels that agree only within the convergence).
inline void ExpectMirrorFields(const char* name, const std::string& koosurf, const std::string& koosurf_mirror,
                               const std::string& control, double width, const std::string& control_mirror = "",
                               double match = 1e-6) {
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    dir[m] = MakeTempCase(m == 0 ? "bed" : "bed-mirror");
    WriteFile(dir[m] + "/koosurf", m == 0 ? koosurf : koosurf_mirror);
    WriteFile(dir[m] + "/control", m == 1 && !control_mirror.empty() ? control_mirror : control);
    const int code = RunBatch(dir[m]);
    ASSERT_EQ(code, 0) << (m ? "mirror image" : "bed") << "\n" << Tail(dir[m] + "/boogie", 1500);
    EXPECT_GT(ConvergedAt(dir[m] + "/boogie"), 0) << Tail(dir[m] + "/boogie", 1500);
  }
  double share = 0.0;
  LargestMirrorDifference(name, dir[0], dir[1], width, match, &share);
  EXPECT_LT(share, 1e-3);
}

}  // namespace mirror_pair
