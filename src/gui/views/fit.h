// Where a picture starts: the zoom and pan that put its drawing, centred, into the part of the
// window that its texts and legends leave free. The plan views, the cross-section and the two
// editors all map a world point (x, y) to X = xoff + s (x - xmin), Y = H - yoff - s (y - ymin),
// with s the scale at zoom 1 times the zoom.
#pragma once

// A rectangle of the window in pixels: left, top, right, bottom.
struct PictureArea {
  int x0, y0, x1, y1;
};

// The zoom, and the offsets that put a drawing xr by yr metres wide and high, drawn at s0
// pixels a metre at zoom 1, centred into `a` of a picture H pixels high. False (nothing
// written) for an empty or wild extent or an area too small to draw in.
bool FitSpanInto(double xr, double yr, double s0, int H, const PictureArea& a, double* zoom, int* xoff, int* yoff);
