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

#include <cstdio>
#include <string>

#include "mirror_pair.h"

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

class StarvedCellMirror : public ::testing::TestWithParam<int> {};

TEST_P(StarvedCellMirror, BothImagesConvergeToMirrorFields) {
  const Bar& bar = kBars[GetParam()];
  mirror_pair::ExpectMirrorFields(bar.name, Koosurf(bar, false), Koosurf(bar, true), Control(bar),
                                  kDy * (bar.nj - 1));
}

INSTANTIATE_TEST_SUITE_P(Bars, StarvedCellMirror, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kBars[info.param].name); });

}  // namespace
