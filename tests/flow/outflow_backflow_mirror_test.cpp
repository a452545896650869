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

#include <cstdio>
#include <string>

#include "mirror_pair.h"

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
  return mirror_pair::Koosurf(r.ni, r.nj, kDx, kDy, [&r](int i, int j) { return BedLevel(r, i, j); }, mirror);
}

std::string Control(const Reach& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 8 1\nF 2 YWHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 200 1 0.001 0.001\n",
                r.ni + 2, r.nj + 2, r.discharge, r.discharge);
  return text;
}

class OutflowBackflowMirror : public ::testing::TestWithParam<int> {};

TEST_P(OutflowBackflowMirror, BothImagesConvergeToMirrorFields) {
  const Reach& reach = kReaches[GetParam()];
  mirror_pair::ExpectMirrorFields(reach.name, Koosurf(reach, false), Koosurf(reach, true), Control(reach),
                                  kDy * (reach.nj - 1));
}

INSTANTIATE_TEST_SUITE_P(Reaches, OutflowBackflowMirror, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kReaches[info.param].name); });

}  // namespace
