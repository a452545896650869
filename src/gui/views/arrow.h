// The velocity arrow of the result views: a shaft from the tail to the tip and two head lines
// from the tip, each end found with integer halvings about 3/8 of the arrow back from the tip
// and 1/8 of its length to either side.
#pragma once
#include <unordered_map>
#include <vector>

#include "gui/views/canvas.h"

// The two head-line ends of the arrow (x0, y0) -> (x1, y1). Every halving truncates toward
// zero, as the pictures have always been drawn.
void ArrowHeads(int x0, int y0, int x1, int y1, PixelPoint* head1, PixelPoint* head2);
// Draws the shaft, then the two head lines, with the current pen.
void DrawArrow(Canvas& canvas, int x0, int y0, int x1, int y1);

// Arrows that a person can read: at most one arrow tail within kArrowSpacing pixels, and at
// the start the longest arrow as long as that spacing, so that neighbouring arrows neither
// cover each other nor shrink to dots. Enlarging the picture brings the arrows in between
// back, the Vector commands lengthen and shorten them from there.
constexpr int kArrowSpacing = 20;

// Takes arrow tails in drawing order and keeps each new one only when it lies at least the
// spacing from every tail kept before.
class ArrowSpacing {
 public:
  explicit ArrowSpacing(int spacing = kArrowSpacing) : spacing_(spacing > 0 ? spacing : 1) {}
  // True (and the tail is kept) when the arrow at (x, y) is to be drawn.
  bool Take(int x, int y);

 private:
  int spacing_;
  std::unordered_map<long long, std::vector<PixelPoint>> cells_;
};

// The arrow factor a view starts with when its arrows are drawn at `pixels_per_metre` times
// a speed divided by the largest speed: the largest arrow then is kArrowSpacing pixels long.
// 1 for a scale that is not positive.
double StartArrowScale(double pixels_per_metre);
