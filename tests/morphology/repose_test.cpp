// Sand slides run until nothing moves: a ridge and a trench across a flume, far steeper than the
// angle of repose, end with their steepest slope at tan(phi) and the same volume of bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "morphology/bed_fixture.h"
#include "morphology/sand_slide.h"
#include "sediment/stack_fixture.h"

using namespace bed_test;
using stack_test::Stack;

namespace {

constexpr int kNx = 24, kNy = 2;
constexpr double kDx = 0.5, kDy = 0.7;

// A ridge (sign 1) or trench (sign -1) of slope 3 along i, four spacings to each side.
double Shape(int sign, double x) { return sign * 3.0 * std::max(0.0, 4.0 * kDx - std::fabs(x - 12.0 * kDx)); }

enum class Kind { Points, LayeredPoints, Plane, Columns };

struct Case {
  int option;
  Kind kind;
  int sizes;
  int tsc;
};

// Bed volume the way the option keeps it: grid-point levels weighed by the plan area they carry
// (a quarter of every column around them), or the layer stacks of the columns.
double PointVolume() {
  double v = 0.0;
  for (int i = 1; i <= kNx; ++i)
    for (int j = 1; j <= kNy; ++j)
      v += ColumnArea[i][j] * 0.25 * (zval[i][j][1] + zval[i - 1][j][1] + zval[i][j - 1][1] + zval[i - 1][j - 1][1]);
  return v;
}
double StackVolume() {
  double v = 0.0;
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l <= BlayerTop[b]; ++l) v += BSedDistrib[l][0][b] * Barea[b];
  return v;
}
double ColumnLevel(int i, int j) {
  const int b = BedCellOf[i][j];
  double z = 0.0;
  for (int l = 0; l <= BlayerTop[b]; ++l) z += BSedDistrib[l][0][b];
  return z;
}

// Steepest slope along i: between neighbouring grid points, or between neighbouring column
// centres (kDx apart) for the options that compare columns.
double SteepestSlope(Kind kind) {
  double s = 0.0;
  for (int i = 1; i <= kNx; ++i)
    for (int j = 0; j <= kNy; ++j) {
      if (kind == Kind::Columns) {
        if (j >= 1 && i < kNx) s = std::max(s, std::fabs(ColumnLevel(i + 1, j) - ColumnLevel(i, j)) / kDx);
      } else {
        s = std::max(s, std::fabs(zval[i][j][1] - zval[i - 1][j][1]) / kDx);
      }
    }
  return s;
}

TEST(SandSlide, RidgeAndTrenchSettleAtTheAngleOfRepose) {
  const Case cases[] = {{100, Kind::Points, 1, 2},  {100, Kind::LayeredPoints, 2, 2}, {7, Kind::LayeredPoints, 3, 1},
                        {200, Kind::Plane, 1, 2},   {202, Kind::Columns, 2, 3},       {204, Kind::Columns, 2, 3}};
  for (const Case& c : cases)
    for (int sign : {1, -1})
      for (double tanphi : {0.3, 0.6, 1.0, 1.5}) {
        const BoxGrid g = BedBox(kNx, kNy, kDx, kDy, [sign](int i, int) { return Shape(sign, i * kDx); }, 40.0);
        (void)g;
        std::unique_ptr<Stack> st;
        if (c.kind != Kind::Points && c.kind != Kind::Plane) {
          st = std::make_unique<Stack>(NoBedCells, 3, c.sizes);
          SolidFraction = 0.6;  // new layers are laid down as loose as the old ones
          for (int i = 1; i <= kNx; ++i)
            for (int j = 1; j <= kNy; ++j) {
              const int b = BedCellOf[i][j];
              std::vector<double> f(c.sizes);
              for (int s = 0; s < c.sizes; ++s) f[s] = (s + 1.0 + 0.1 * i) / (c.sizes * (c.sizes + 1) / 2.0 + 0.1 * i * c.sizes);
              if (c.kind == Kind::Columns) {
                // The column level is the stack over a lowest level of 0.
                st->Set(b, 0, 20.0 + Shape(sign, (i - 0.5) * kDx), f, 0.6);
                st->Set(b, 1, 0.0, f, 0.6);
                BlayerTop[b] = 0;
              } else {
                st->Set(b, 0, 20.0, f, 0.6);
                st->Set(b, 1, 0.3, f, 0.6);
                BlayerTop[b] = 1;
              }
            }
          if (c.kind == Kind::Columns)
            for (int i = 0; i <= kNx; ++i)
              for (int j = 0; j <= kNy; ++j) Surfaces[3][i][j] = 0.0;
        }
        NoSizes = c.sizes;
        FlagTSC = c.tsc;
        F56_1 = c.option;
        F56_2 = tanphi;
        const double points0 = PointVolume(), stacks0 = st ? StackVolume() : 0.0;
        int calls = 0;
        for (; calls < 5000; ++calls) {
          const std::vector<double> before = Levels(g);
          std::vector<double> columns;
          if (c.kind == Kind::Columns)
            for (int b = 1; b <= NoBedCells; ++b) columns.push_back(BSedDistrib[0][0][b]);
          SandSlideRepose();
          double moved = 0.0;
          const std::vector<double> after = Levels(g);
          for (size_t k = 0; k < after.size(); ++k) moved = std::max(moved, std::fabs(after[k] - before[k]));
          if (c.kind == Kind::Columns)
            for (int b = 1; b <= NoBedCells; ++b) moved = std::max(moved, std::fabs(BSedDistrib[0][0][b] - columns[b - 1]));
          if (moved <= 1e-13) break;  // nothing moves by more than round-off
        }
        const std::string what = "option " + std::to_string(c.option) + " sizes " + std::to_string(c.sizes) +
                                 (sign > 0 ? " ridge" : " trench") + " tan " + std::to_string(tanphi);
        EXPECT_LT(calls, 5000) << what << ": still moving";
        const double slope = SteepestSlope(c.kind);
        EXPECT_NEAR(slope / tanphi, 1.0, 0.02) << what << " slope " << slope;
        if (c.kind != Kind::Columns) {
          EXPECT_NEAR(PointVolume(), points0, 1e-9) << what;
        }
        if (st) {
          EXPECT_NEAR(StackVolume(), stacks0, 1e-9) << what;
        }
      }
}

}  // namespace
