// A straight reach 2.1 m x 1.19 m a grid line, its water level 10 m, with a bank along one side
// (dry at its edge, 0.13 m and 0.57 m of water on the next two lines, 0.97 m beyond), a line
// standing dry from the bank to the middle of the channel a third of the reach above the outlet
// and a bar beside it in the middle of the channel, its crest just out of the water; each bed
// run with its mirror image across the channel (the same grid, the bed of (i, nj + 1 - j)).
// The k and epsilon of the start (F 200 1 0.001 0.001) let the eddy behind the dry line reach
// the outflow line: its thin top cell beside the bank (5.7 cm) gave water back to the grid
// through every face, water that came in through the outlet, and its central coefficient fell
// to the diffusion alone, so the pressure drove it to hundreds of m/s. Which image got there
// followed the order of the sweeps: the mirror image ended -1 ("diverged" at iteration 9-10),
// the bed converged. Now water that an outflow cell gives back enters at rest once it exceeds
// the cell's central coefficient: both images converge and end 0, their fields mirror images
// of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

constexpr double kDx = 2.1, kDy = 1.19;

struct Reach {
  const char* name;
  int ni, nj;        // grid points
  double discharge;  // m3/s
};

const Reach kReaches[] = {
    {"sixteen_lines", 16, 8, 4.0},
    {"eighteen_lines", 18, 8, 3.5},
};

double BedLevel(const Reach& r, int i, int j) {
  const int line = r.ni * 11 / 18;  // the dry line
  if (i == line && j >= 2 && j <= 4) return 10.1;
  if (j == 5 || j == 6) {
    // The bar beside the dry line: its crest, 4 cm out of the water, one line below it.
    static const double kBar[6][2] = {{9.11, 9.21}, {9.41, 9.50}, {9.85, 9.90},
                                      {10.04, 9.99}, {9.90, 9.86}, {9.12, 9.08}};
    const int k = i - (line - 2);
    if (k >= 0 && k < 6) return kBar[k][j - 5];
  }
  if (j == 1) return 10.3118;
  if (j == 2) return 9.870002;
  if (j == 3) return 9.428204;
  return 9.033106;
}

std::string Koosurf(const Reach& r, bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= r.ni; ++i)
    for (int j = 1; j <= r.nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, kDx * (i - 1), kDy * (j - 1),
                    BedLevel(r, i, mirror ? r.nj + 1 - j : j));
      text += line;
    }
  return text;
}

std::string Control(const Reach& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 8 1\nF 2 YWHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 200 1 0.001 0.001\n",
                r.ni + 2, r.nj + 2, r.discharge, r.discharge);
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

class OutflowBackflowMirror : public ::testing::TestWithParam<int> {};

TEST_P(OutflowBackflowMirror, BothImagesConvergeToMirrorFields) {
  const Reach& reach = kReaches[GetParam()];
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    dir[m] = MakeTempCase(m == 0 ? "reach" : "reach-mirror");
    WriteFile(dir[m] + "/koosurf", Koosurf(reach, m == 1));
    WriteFile(dir[m] + "/control", Control(reach));
    const int code = RunBatch(dir[m]);
    ASSERT_EQ(code, 0) << (m ? "mirror image" : "bed") << "\n" << Tail(dir[m] + "/boogie", 1500);
    EXPECT_GT(ConvergedAt(dir[m] + "/boogie"), 0) << Tail(dir[m] + "/boogie", 1500);
  }
  const auto ca = Centres(dir[0] + "/unstruc"), cb = Centres(dir[1] + "/unstruc");
  const auto ra = ResultCellValues(dir[0] + "/result.end"), rb = ResultCellValues(dir[1] + "/result.end");
  ASSERT_EQ(ca.size(), cb.size());
  ASSERT_EQ(ra.size() + 1, ca.size());
  const double width = kDy * (reach.nj - 1);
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
  std::printf("%s: %zu cells, mean speed %.3f m/s, largest mirror difference %.2e of it\n", reach.name, ra.size(),
              mean, worst / mean);
  EXPECT_LT(worst / mean, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Reaches, OutflowBackflowMirror, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kReaches[info.param].name); });

}  // namespace
