// The velocity arrow of the result views: a shaft from the tail to the tip and two head lines
// from the tip, each end found with integer halvings about 3/8 of the arrow back from the tip
// and 1/8 of its length to either side.
#pragma once
#include "gui/views/canvas.h"

// The two head-line ends of the arrow (x0, y0) -> (x1, y1). Every halving truncates toward
// zero, as the pictures have always been drawn.
void ArrowHeads(int x0, int y0, int x1, int y1, PixelPoint* head1, PixelPoint* head2);
// Draws the shaft, then the two head lines, with the current pen.
void DrawArrow(Canvas& canvas, int x0, int y0, int x1, int y1);
