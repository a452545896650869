// The fast coupled driver (F 170 1) with a steady free surface (F 36 2) on a piece of a bending
// river reach, 6 x 7 grid points: a steep dry bank along j = 1 and 2, a bar whose corner stands
// out of the water at lines 3 and 4 (points j = 4 and 5) and a scour hole below it; 2.929 m3/s.
// Each bed runs with its mirror image across the channel (point (i, j) takes the bed of
// (i, nj + 1 - j), its plan position reflected).
//
// The driver moves the levels after every iteration and the grid is made again from them. The
// top cells at the bar's corner then give out more water through their faces than they take in
// while the pressure catches up, and the velocities' central coefficients, the plain sum of the
// neighbour coefficients, were little more than the diffusion: the velocity across the corner
// doubled from one iteration to the next (0.14, 0.33, 0.66, 1.16 m/s) and both images diverged
// (on the whole reach one stopped on a grid cut by the levels of that runaway flow, the other on
// epsilon). The segregated drivers keep such a cell's net outflow in the central coefficient;
// the coupled assembly now does the same, and both images converge to mirror fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "flow/mirror_pair.h"

namespace {

constexpr int kNi = 6, kNj = 7;
// Plan position's mirror line: y -> kReflect - y.
constexpr double kReflect = 40.0;

struct Point {
  double x, y, bed, level;
};

// The grid points by line i (along the flow) and j (across), as the reach's generator placed them.
constexpr Point kReach[kNi * kNj] = {
    {22.376998, 23.426691, 12.476229, 9.975976},
    {22.905806, 25.598396, 11.018999, 9.975976},
    {23.434615, 27.770101, 9.561769, 9.975976},
    {23.963424, 29.941806, 8.964488, 9.975976},
    {24.492232, 32.113511, 8.981913, 9.975976},
    {25.021041, 34.285216, 8.843825, 9.975976},
    {25.549849, 36.456921, 8.843825, 9.975976},
    {25.231007, 22.501472, 12.472225, 9.971972},
    {26.076928, 24.570375, 11.014995, 9.971972},
    {26.922848, 26.639278, 9.557765, 9.971972},
    {27.768769, 28.708181, 9.743940, 9.971972},
    {28.614690, 30.777084, 9.761365, 9.971972},
    {29.460610, 32.845987, 8.839821, 9.971972},
    {30.306531, 34.914890, 8.839821, 9.971972},
    {27.915668, 21.162072, 12.468221, 9.967968},
    {29.059885, 23.082153, 11.010991, 9.967968},
    {30.204101, 25.002234, 9.553761, 9.967968},
    {31.348317, 26.922314, 10.089256, 9.967968},
    {32.492534, 28.842395, 9.985011, 9.967968},
    {33.636750, 30.762476, 8.835816, 9.967968},
    {34.780966, 32.682557, 8.835816, 9.967968},
    {30.371265, 19.438284, 12.464217, 9.963964},
    {31.788325, 21.166833, 11.006987, 9.963964},
    {33.205386, 22.895382, 9.549757, 9.963964},
    {34.622446, 24.623931, 10.146840, 9.963964},
    {36.039506, 26.352480, 9.652850, 9.963964},
    {37.456567, 28.081029, 8.831812, 9.963964},
    {38.873627, 29.809577, 8.831812, 9.963964},
    {32.543175, 17.368453, 12.460213, 9.959960},
    {34.201559, 18.867020, 11.002983, 9.959960},
    {35.859942, 20.365588, 9.545753, 9.959960},
    {37.518326, 21.864155, 9.532836, 9.959960},
    {39.176710, 23.362722, 8.827808, 9.959960},
    {40.835094, 24.861290, 8.827808, 9.959960},
    {42.493477, 26.359857, 8.827808, 9.959960},
    {34.383087, 14.998617, 12.456209, 9.955956},
    {36.245906, 16.233869, 10.998979, 9.955956},
    {38.108724, 17.469122, 9.302932, 9.955956},
    {39.971543, 18.704374, 8.333419, 9.955956},
    {41.834361, 19.939627, 8.823804, 9.955956},
    {43.697179, 21.174879, 8.823804, 9.955956},
    {45.559998, 22.410132, 8.823804, 9.955956},
};

std::string Koosurf(bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const Point& p = kReach[(i - 1) * kNj + (mirror ? kNj - j : j - 1)];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, p.x, mirror ? kReflect - p.y : p.y, p.bed,
                    p.level);
      text += line;
    }
  return text;
}

// The reference column of the levels on line 2, in the deep water beside the bar (on the mirror
// image its mirror column).
std::string Control(bool mirror) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 6 1\nF 2 YWMHX\nF 314 1 1\nF 237 1 2.929\nF 237 2 2.929\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 36 2\nF 91 2 %d\nG 6 1 0 0 0.5 0.01\n"
                "F 148 0.7\nK 1 2000 20\nF 170 1\n",
                kNi + 2, kNj + 2, mirror ? kNj + 2 - 5 : 5);
  return text;
}

TEST(FastDriverBarCorner, BothImagesConvergeToMirrorFields) {
  mirror_pair::ExpectMirrorFields("fast driver at a dry bar's corner", Koosurf(false), Koosurf(true), Control(false),
                                  kReflect, Control(true), 1e-3);
}

}  // namespace
