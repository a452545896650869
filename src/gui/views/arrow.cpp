#include "gui/views/arrow.h"

#include <algorithm>
#include <climits>

namespace {
// The sums are taken in 64 bits: a tip far off the screen must not wrap around.
int Narrow(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
}  // namespace

void ArrowHeads(int x0, int y0, int x1, int y1, PixelPoint* head1, PixelPoint* head2) {
  const long long X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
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
