// Sand slides run until nothing moves: a ridge and a trench across a flume, far steeper than the
// angle of repose, end with their steepest slope at tan(phi) and the same volume of bed.
// Option 203 moves whole top layers, so it settles within two layer thicknesses of the angle of
// repose: its stacks are built of layers 0.8 % of the allowed step thick, on a ridge or trench
// two spacings to each side (it moves one layer per pair and pass: the wide one takes too long).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// A ridge (sign 1) or trench (sign -1) of slope 3 along i, four spacings (or as many as given)
// to each side.
double Shape(int sign, double x, double spacings = 4.0) {
  return sign * 3.0 * std::max(0.0, spacings * kDx - std::fabs(x - 12.0 * kDx));
}

enum class Kind { Points, LayeredPoints, Plane, Columns, WholeLayers };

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
      if (kind == Kind::Columns || kind == Kind::WholeLayers) {
        if (j >= 1 && i < kNx) s = std::max(s, std::fabs(ColumnLevel(i + 1, j) - ColumnLevel(i, j)) / kDx);
      } else {
        s = std::max(s, std::fabs(zval[i][j][1] - zval[i - 1][j][1]) / kDx);
      }
    }
  return s;
}

TEST(SandSlide, RidgeAndTrenchSettleAtTheAngleOfRepose) {
  const Case cases[] = {{100, Kind::Points, 1, 2},  {100, Kind::LayeredPoints, 2, 2}, {7, Kind::LayeredPoints, 3, 1},
                        {200, Kind::Plane, 1, 2},   {202, Kind::Columns, 2, 3},       {204, Kind::Columns, 2, 3},
                        {203, Kind::WholeLayers, 2, 3}};
  for (const Case& c : cases)
    for (int sign : {1, -1})
      for (double tanphi : {0.3, 0.6, 1.0, 1.5}) {
        const double spacings = c.kind == Kind::WholeLayers ? 2.0 : 4.0;
        const BoxGrid g =
            BedBox(kNx, kNy, kDx, kDy, [sign, spacings](int i, int) { return Shape(sign, i * kDx, spacings); }, 40.0);
        (void)g;
        std::unique_ptr<Stack> st;
        const bool columns = c.kind == Kind::Columns || c.kind == Kind::WholeLayers;
        // Whole layers: a base layer (down to 18.5 m under the trench's banks, 20 m under the
        // ridge) and above it layers of thickness t, the last one the rest.
        const double t = 0.008 * kDx * tanphi, base = sign > 0 ? 20.0 : 18.5;
        int layers = 3;
        if (c.kind == Kind::WholeLayers) layers = static_cast<int>(std::ceil((23.0 - base) / t)) + 10;
        if (c.kind != Kind::Points && c.kind != Kind::Plane) {
          st = std::make_unique<Stack>(NoBedCells, layers, c.sizes);
          SolidFraction = 0.6;  // new layers are laid down as loose as the old ones
          for (int i = 1; i <= kNx; ++i)
            for (int j = 1; j <= kNy; ++j) {
              const int b = BedCellOf[i][j];
              std::vector<double> f(c.sizes);
              for (int s = 0; s < c.sizes; ++s) f[s] = (s + 1.0 + 0.1 * i) / (c.sizes * (c.sizes + 1) / 2.0 + 0.1 * i * c.sizes);
              const double level = 20.0 + Shape(sign, (i - 0.5) * kDx, spacings);
              if (c.kind == Kind::Columns) {
                // The column level is the stack over a lowest level of 0.
                st->Set(b, 0, level, f, 0.6);
                st->Set(b, 1, 0.0, f, 0.6);
                BlayerTop[b] = 0;
              } else if (c.kind == Kind::WholeLayers) {
                st->Set(b, 0, std::min(level, base), f, 0.6);
                int l = 0;
                for (double z = std::min(level, base); z < level - 1e-12; z += t) st->Set(b, ++l, std::min(t, level - z), f, 0.6);
                BlayerTop[b] = l;
              } else {
                st->Set(b, 0, 20.0, f, 0.6);
                st->Set(b, 1, 0.3, f, 0.6);
                BlayerTop[b] = 1;
              }
            }
          if (columns)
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
          std::vector<double> levels;
          if (columns)
            for (int i = 1; i <= kNx; ++i)
              for (int j = 1; j <= kNy; ++j) levels.push_back(ColumnLevel(i, j));
          SandSlideRepose();
          double moved = 0.0;
          const std::vector<double> after = Levels(g);
          for (size_t k = 0; k < after.size(); ++k) moved = std::max(moved, std::fabs(after[k] - before[k]));
          if (columns)
            for (int i = 1, k = 0; i <= kNx; ++i)
              for (int j = 1; j <= kNy; ++j, ++k) moved = std::max(moved, std::fabs(ColumnLevel(i, j) - levels[k]));
          if (moved <= 1e-13) break;  // nothing moves by more than round-off
        }
        const std::string what = "option " + std::to_string(c.option) + " sizes " + std::to_string(c.sizes) +
                                 (sign > 0 ? " ridge" : " trench") + " tan " + std::to_string(tanphi);
        EXPECT_LT(calls, 5000) << what << ": still moving";
        const double slope = SteepestSlope(c.kind);
        if (std::getenv("KORVU_FIGURES"))
          std::printf("FIG %s: slope / tan %.4f after %d calls, stack volume change %.2e m3\n", what.c_str(), slope / tanphi,
                      calls, st ? StackVolume() - stacks0 : PointVolume() - points0);
        EXPECT_NEAR(slope / tanphi, 1.0, 0.02) << what << " slope " << slope;
        if (!columns) {
          EXPECT_NEAR(PointVolume(), points0, 1e-9) << what;
        }
        if (st) {
          EXPECT_NEAR(StackVolume(), stacks0, 1e-9) << what;
        }
      }
}

}  // namespace
