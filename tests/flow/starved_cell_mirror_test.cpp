// A dry bar off the centre line of a straight channel (flat bed 1 m under the lid, the bar a
// ridge along the flow standing 0.3 m above the water, its flanks 0.19 m under it), each bed
// run with its mirror image across the channel (the same grid, the bed of (i, nj + 1 - j)).
// The k and epsilon of the start (F 200 1 0.001 0.001) let the slow water beside the bar
// turn while the pressure catches up: the top cell at the bar's upstream corner was left
// with outflow through every face, so its central coefficient fell to the diffusion alone
// (0.006 against 19 an iteration earlier) and the pressure drove it to -67 m/s. Which image
// got there first followed the order of the sweeps: one image ended -1 ("diverged" at
// iteration 13-18), the other converged. Now such a cell keeps its net outflow in a_p: both
// images converge and end 0, their fields mirror images of each other within 1e-3 of the
// mean speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

constexpr double kDx = 3.0, kDy = 1.2;

struct Bar {
  const char* name;
  int ni, nj;        // grid points
  int ic, jc, half;  // bar centre and half length (grid lines)
  double discharge;  // m3/s
};

const Bar kBars[] = {
    {"short_reach", 11, 11, 5, 7, 3, 5.0},
    {"narrow_reach", 13, 9, 6, 6, 3, 4.0},
};

double BedLevel(const Bar& b, int i, int j) {
  const int di = std::abs(i - b.ic), dj = std::abs(j - b.jc);
  if (dj == 0 && di <= b.half - 1) return 10.30;
  if (dj <= 1 && di + 2 * dj <= b.half) return 9.81;
  return 9.0;
}

std::string Koosurf(const Bar& b, bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, kDx * (i - 1), kDy * (j - 1),
                    BedLevel(b, i, mirror ? b.nj + 1 - j : j));
      text += line;
    }
  return text;
}

std::string Control(const Bar& b) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 200 1 0.001 0.001\n",
                b.ni + 2, b.nj + 2, b.discharge, b.discharge);
  return text;
}

// Cell centres of the grid task H writes ("unstruc", format 3).
std::vector<std::array<double, 3>> Centres(const std::string& path) {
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

int ConvergedAt(const std::string& boogie) {
  const std::string log = ReadFile(boogie);
  const size_t at = log.find("Converged at iteration ");
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 23);
}

class StarvedCellMirror : public ::testing::TestWithParam<int> {};

TEST_P(StarvedCellMirror, BothImagesConvergeToMirrorFields) {
  const Bar& bar = kBars[GetParam()];
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    dir[m] = MakeTempCase(m == 0 ? "bar" : "bar-mirror");
    WriteFile(dir[m] + "/koosurf", Koosurf(bar, m == 1));
    WriteFile(dir[m] + "/control", Control(bar));
    const int code = RunBatch(dir[m]);
    ASSERT_EQ(code, 0) << (m ? "mirror image" : "bed") << "\n" << Tail(dir[m] + "/boogie", 1500);
    EXPECT_GT(ConvergedAt(dir[m] + "/boogie"), 0) << Tail(dir[m] + "/boogie", 1500);
  }
  const auto ca = Centres(dir[0] + "/unstruc"), cb = Centres(dir[1] + "/unstruc");
  const auto ra = ResultCellValues(dir[0] + "/result.end"), rb = ResultCellValues(dir[1] + "/result.end");
  ASSERT_EQ(ca.size(), cb.size());
  ASSERT_EQ(ra.size() + 1, ca.size());
  const double width = kDy * (bar.nj - 1);
  double mean = 0.0;
  for (const auto& [c, v] : ra) mean += std::hypot(v[0], v[1]);
  mean /= static_cast<double>(ra.size());
  double worst = 0.0;
  for (size_t c = 1; c < ca.size(); ++c) {
    int mc = 0;
    for (size_t m = 1; m < cb.size() && mc == 0; ++m)
      if (std::fabs(cb[m][0] - ca[c][0]) < 1e-6 && std::fabs(width - cb[m][1] - ca[c][1]) < 1e-6 &&
          std::fabs(cb[m][2] - ca[c][2]) < 1e-6)
        mc = static_cast<int>(m);
    ASSERT_GT(mc, 0) << "cell " << c << " has no mirror cell";
    const auto& u = ra.at(static_cast<int>(c));
    const auto& w = rb.at(mc);
    worst = std::max({worst, std::fabs(u[0] - w[0]), std::fabs(u[1] + w[1]), std::fabs(u[2] - w[2])});
  }
  std::printf("%s: %zu cells, mean speed %.3f m/s, largest mirror difference %.2e of it\n", bar.name, ra.size(), mean,
              worst / mean);
  EXPECT_LT(worst / mean, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Bars, StarvedCellMirror, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kBars[info.param].name); });

}  // namespace
