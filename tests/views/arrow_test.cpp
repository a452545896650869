// The velocity arrow: the head lines found by integer halvings, checked against hand
// computations (every halving truncates toward zero, which differs from flooring for
// negative sums); the spacing and start length of the arrows, the fitting of a picture into
// its free area and the keeping apart of labels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "gui/views/arrow.h"
#include "gui/views/fit.h"
#include "gui/views/label_places.h"

TEST(Arrow, HeadsByIntegerHalvings) {
  struct Case {
    int x0, y0, x1, y1;
    PixelPoint h1, h2;
  };
  const Case cases[] = {
      // Rightward 80 px: 3/8 back (30 px) and 1/8 (10 px) to either side.
      {100, 200, 180, 200, {150, 210}, {150, 190}},
      // Leftward.
      {180, 200, 100, 200, {130, 190}, {130, 210}},
      // Upward on the screen (y falls).
      {100, 200, 100, 120, {110, 150}, {90, 150}},
      // Negative coordinates and odd sums: (-101) / 2 is -50, not -51.
      {-10, -20, -91, -20, {-60, -30}, {-60, -10}},
      {-30, -40, -30, -121, {-20, -90}, {-40, -90}},
  };
  for (const Case& c : cases) {
    PixelPoint a, b;
    ArrowHeads(c.x0, c.y0, c.x1, c.y1, &a, &b);
    EXPECT_EQ(a, c.h1) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_EQ(b, c.h2) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
  // Drawn as the shaft, then the two head lines from the tip.
  RecordingCanvas canvas;
  DrawArrow(canvas, 100, 200, 180, 200);
  ASSERT_EQ(canvas.Items().size(), 3u);
  EXPECT_EQ(canvas.Items()[0].points, (std::vector<PixelPoint>{{100, 200}, {180, 200}}));
  EXPECT_EQ(canvas.Items()[1].points, (std::vector<PixelPoint>{{180, 200}, {150, 210}}));
  EXPECT_EQ(canvas.Items()[2].points, (std::vector<PixelPoint>{{180, 200}, {150, 190}}));
  // An arrow 2e9 px long (a wild velocity) keeps its geometry: its sums pass the int range.
  PixelPoint a, b;
  ArrowHeads(1000000000, 1000000000, 1000000000, -1000000000, &a, &b);
  EXPECT_EQ(a, (PixelPoint{1250000000, -250000000}));
  EXPECT_EQ(b, (PixelPoint{750000000, -250000000}));
}

// Arrows along a row of cells 7 pixels apart and a column 5 apart: every tail kept lies at
// least the spacing from every other, and a tail far enough from all is always kept.
TEST(Arrow, SpacingKeepsTailsApart) {
  ArrowSpacing spacing;
  std::vector<PixelPoint> kept;
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 8; ++j)
      if (spacing.Take(-200 + 7 * i, 300 - 5 * j)) kept.push_back({-200 + 7 * i, 300 - 5 * j});
  ASSERT_GT(kept.size(), 20u);
  for (size_t a = 0; a < kept.size(); ++a)
    for (size_t b = a + 1; b < kept.size(); ++b)
      EXPECT_GE(std::hypot(kept[a].x - kept[b].x, kept[a].y - kept[b].y), kArrowSpacing) << a << " " << b;
  // The first tail is always kept; a tail one pixel short of the spacing is not.
  EXPECT_EQ(kept[0], (PixelPoint{-200, 300}));
  EXPECT_TRUE(ArrowSpacing().Take(0, 0));
  ArrowSpacing two;
  EXPECT_TRUE(two.Take(0, 0));
  EXPECT_FALSE(two.Take(kArrowSpacing - 1, 0));
  EXPECT_TRUE(two.Take(kArrowSpacing, 0));
}

// The start arrow factor makes the longest arrow (the scale in pixels a metre times the
// factor) as long as the spacing; a scale that is not positive leaves the factor 1.
TEST(Arrow, StartFactorMakesTheLongestArrowTheSpacing) {
  EXPECT_DOUBLE_EQ(StartArrowScale(10.0) * 10.0, kArrowSpacing);
  EXPECT_DOUBLE_EQ(StartArrowScale(0.0), 1.0);
  EXPECT_DOUBLE_EQ(StartArrowScale(-3.0), 1.0);
  EXPECT_DOUBLE_EQ(StartArrowScale(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_DOUBLE_EQ(StartArrowScale(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

// A channel 40 m by 4 m drawn at 15 px/m at zoom 1 into the area (10, 105) - (590, 410) of a
// 500 px high picture: the zoom fits its width (580 px), it is centred in height, and the
// offsets put its lowest point where the mapping Y = H - yoff - s (y - ymin) says.
TEST(Fit, SpanCentredInTheArea) {
  double zoom = 0.0;
  int xoff = 0, yoff = 0;
  ASSERT_TRUE(FitSpanInto(40.0, 4.0, 15.0, 500, {10, 105, 590, 410}, &zoom, &xoff, &yoff));
  const double s = 15.0 * zoom;
  EXPECT_NEAR(40.0 * s, 580.0, 1e-9);
  EXPECT_EQ(xoff, 10);
  const int bottom = 500 - yoff, top = bottom - static_cast<int>(4.0 * s);
  EXPECT_NEAR((top - 105) - (410 - bottom), 0, 1);  // centred
  EXPECT_GE(top, 105);
  EXPECT_LE(bottom, 410);
  // Tall and narrow: the height decides.
  ASSERT_TRUE(FitSpanInto(1.0, 100.0, 2.0, 500, {10, 105, 590, 410}, &zoom, &xoff, &yoff));
  EXPECT_NEAR(100.0 * 2.0 * zoom, 305.0, 1e-9);
  // Nothing to fit, no scale or no room: false, nothing written.
  zoom = 7.0;
  EXPECT_FALSE(FitSpanInto(0.0, 4.0, 15.0, 500, {10, 105, 590, 410}, &zoom, &xoff, &yoff));
  EXPECT_FALSE(FitSpanInto(40.0, 4.0, 0.0, 500, {10, 105, 590, 410}, &zoom, &xoff, &yoff));
  EXPECT_FALSE(FitSpanInto(40.0, 4.0, 15.0, 500, {10, 105, 20, 110}, &zoom, &xoff, &yoff));
  EXPECT_FALSE(FitSpanInto(std::numeric_limits<double>::infinity(), 4.0, 15.0, 500, {10, 105, 590, 410}, &zoom, &xoff, &yoff));
  EXPECT_EQ(zoom, 7.0);
}

// Labels of eight pixels a character every 18 pixels along a row: each one kept clears every
// other kept one, and the second of two overlapping labels is left out.
TEST(Labels, KeptLabelsNeverOverlap) {
  LabelPlaces places;
  std::vector<std::array<int, 4>> kept;
  for (int k = 0; k < 32; ++k)
    if (places.Take(10 + 18 * k, 300, 40, kTextHeight)) kept.push_back({10 + 18 * k, 300, 40, kTextHeight});
  ASSERT_GT(kept.size(), 8u);
  ASSERT_LT(kept.size(), 32u);
  for (size_t a = 0; a < kept.size(); ++a)
    for (size_t b = a + 1; b < kept.size(); ++b)
      EXPECT_TRUE(kept[a][0] + kept[a][2] <= kept[b][0] || kept[b][0] + kept[b][2] <= kept[a][0]) << a << " " << b;
  LabelPlaces two;
  EXPECT_TRUE(two.Take(0, 0, 30, 17));
  EXPECT_FALSE(two.Take(20, 10, 30, 17));
  EXPECT_TRUE(two.Take(0, 20, 30, 17));
}
