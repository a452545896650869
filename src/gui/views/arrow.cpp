/*
 * Works out and draws velocity arrows, thins them with a hash grid of the tails already kept, and
 * gives the starting factor for their length.
 */
#include "gui/views/arrow.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The sums are taken in 64 bits: a tip far off the screen must not wrap around.
int Narrow(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
}  // namespace

void ArrowHeads(int x0, int y0, int x1, int y1, PixelPoint* head1, PixelPoint* head2) {
  const long long X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
  // For (0, 0) to (80, 0) the halvings give 40, 20 and 50, so the heads end at (50, 10) and (50,
  // -10).
  head1->x = Narrow((X1 + (X0 + (X0 + X1 + Y0 - Y1) / 2) / 2) / 2);
  head1->y = Narrow((Y1 + (Y0 + (Y0 + Y1 + X1 - X0) / 2) / 2) / 2);
  head2->x = Narrow((X1 + (X0 + (X0 + X1 + Y1 - Y0) / 2) / 2) / 2);
  head2->y = Narrow((Y1 + (Y0 + (Y0 + Y1 + X0 - X1) / 2) / 2) / 2);
}

void DrawArrow(Canvas& canvas, int x0, int y0, int x1, int y1) {
  PixelPoint a, b;
  ArrowHeads(x0, y0, x1, y1, &a, &b);
  canvas.Line(x0, y0, x1, y1);
  canvas.Line(x1, y1, a.x, a.y);
  canvas.Line(x1, y1, b.x, b.y);
}

namespace {
long long CellKey(long long cx, long long cy) { return (cx << 32) ^ (cy & 0xffffffffLL); }
// Rounds down, not toward zero: with spacing 20, x = -1 belongs to cell -1, which keeps cell 0 as
// wide as the others.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

bool ArrowSpacing::Take(int x, int y) {
  const long long d = spacing_, cx = FloorDiv(x, d), cy = FloorDiv(y, d);
  // A cell is as wide as the spacing, so a tail that is too near lies in this cell or one of its
  // eight neighbours.
  for (long long dx = -1; dx <= 1; ++dx)
    for (long long dy = -1; dy <= 1; ++dy) {
      const auto found = cells_.find(CellKey(cx + dx, cy + dy));
      if (found == cells_.end()) continue;
      for (const PixelPoint& p : found->second) {
        const long long ex = p.x - static_cast<long long>(x), ey = p.y - static_cast<long long>(y);
        if (ex * ex + ey * ey < d * d) return false;
      }
    }
  cells_[CellKey(cx, cy)].push_back({x, y});
  return true;
}

double StartArrowScale(double pixels_per_metre) {
  if (!(pixels_per_metre > 0.0) || !std::isfinite(pixels_per_metre)) return 1.0;
  return kArrowSpacing / pixels_per_metre;
}
