// The velocity arrow: the head lines found by integer halvings, checked against hand
// computations (every halving truncates toward zero, which differs from flooring for
// negative sums).
#include <gtest/gtest.h>

#include "gui/views/arrow.h"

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
