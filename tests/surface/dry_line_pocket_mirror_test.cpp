// A reach 61 m long and 13.7 m wide, 0.93 m of water on a slope of 1/1000, turning through a
// single arc over its middle three fifths (radius twice the width), with the fifth grid line
// across standing 0.1 m out of the water from one bank to 38 % of the width and a bar in the
// arc, 0.72 m high, on the other half; steady free surface (F 36 2), each bed run with its
// mirror image across the channel (point (i, j) takes the bed of (i, nj + 1 - j), its plan
// position reflected, so the arc turns the other way).
//
// Behind the dry line the two columns at the bank have a west face of no area and the bank to
// the south: they are fed from the north and the east only. After the grid was made again from
// the levels of iteration 40 the top cell there gave out up to 900 kg/s more through its faces
// than it took in, against a central coefficient of 26: its velocity ran from 0.8 to 3.9 m/s in
// six iterations, then to 28 m/s, and epsilon in the bed cell below ran away. Both images ran
// that way (largest epsilon residuals 1e9 to 1e12); whether the run crossed the divergence
// limit or recovered was a matter of the last digits, one image or the other, or both. Such a
// cell now keeps its net outflow in a_p under a free surface too, as under the rigid lid: both
// images converge, to fields that are mirror images of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/mirror_pair.h"

namespace {

constexpr int kNi = 19, kNj = 7;
constexpr double kDx = 3.38, kDy = 2.29, kDepth = 0.93, kSlope = 0.001;

struct Point {
  double x, y, bed, level;
};

// The reach's grid points (i = 1..kNi, j = 1..kNj), the plan moved so that every coordinate is 0
// or more.
std::vector<Point> Reach() {
  const double length = kDx * (kNi - 1), width = kDy * (kNj - 1);
  const double s1 = 0.2 * length, span = 0.6 * length, kap = -1.0 / (2.0 * width);
  std::vector<Point> pts;
  for (int i = 1; i <= kNi; ++i) {
    const double s = kDx * (i - 1);
    double cx, cy, th;
    if (s <= s1) {
      cx = s, cy = 0.0, th = 0.0;
    } else if (s <= s1 + span) {
      th = kap * (s - s1);
      cx = s1 + std::sin(th) / kap, cy = (1.0 - std::cos(th)) / kap;
    } else {
      th = kap * span;
      cx = s1 + std::sin(th) / kap + (s - s1 - span) * std::cos(th);
      cy = (1.0 - std::cos(th)) / kap + (s - s1 - span) * std::sin(th);
    }
    const double level = 10.0 - kSlope * s;
    for (int j = 1; j <= kNj; ++j) {
      const double n = kDy * (j - 1), off = n - 0.5 * width;
      double depth = kDepth;
      if (i == 5 && n <= 0.38 * width) depth = -0.1;  // the dry line
      const double r = std::hypot((s - 38.2) / 8.8, (n - 8.75) / 1.9);
      if (r < 1.0) depth -= 0.72 * (1.0 - r * r);  // the bar
      pts.push_back({cx - off * std::sin(th), cy + off * std::cos(th), level - depth, level});
    }
  }
  double x0 = 1e30, y0 = 1e30;
  for (const Point& p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
  for (Point& p : pts) p.x -= x0, p.y -= y0;
  return pts;
}

double Reflect(const std::vector<Point>& pts) {
  double top = 0.0;
  for (const Point& p : pts) top = std::max(top, p.y);
  return top;
}

std::string Koosurf(bool mirror) {
  const std::vector<Point> pts = Reach();
  const double reflect = Reflect(pts);
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const Point& p = pts[static_cast<size_t>((i - 1) * kNj + (mirror ? kNj - j : j - 1))];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, p.x, mirror ? reflect - p.y : p.y, p.bed,
                    p.level);
      text += line;
    }
  return text;
}

// The reference column of the levels four lines above the outflow, beside the bank of the dry
// line (on the mirror image beside the other bank).
std::string Control(double discharge, bool mirror) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 5 1\nF 2 YWMHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 36 2\nF 91 %d %d\nG 6 1 0 0 0.5 0.01\n"
                "F 148 0.7\nK 1 2000 20\n",
                kNi + 2, kNj + 2, discharge, discharge, kNi - 4, mirror ? kNj : 2);
  return text;
}

// Two discharges: at each the old code ran past the divergence limit (iterations 53 and 64).
class DryLinePocketMirror : public ::testing::TestWithParam<double> {};

TEST_P(DryLinePocketMirror, BothImagesConvergeToMirrorFields) {
  const double q = GetParam();
  char name[40];
  std::snprintf(name, sizeof name, "%.1f m3/s", q);
  mirror_pair::ExpectMirrorFields(name, Koosurf(false), Koosurf(true), Control(q, false), Reflect(Reach()),
                                  Control(q, true), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Discharges, DryLinePocketMirror, ::testing::Values(4.6, 4.7),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return info.param < 4.65 ? std::string("q4_6") : std::string("q4_7");
                         });

}  // namespace
