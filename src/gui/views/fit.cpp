#include "gui/views/fit.h"

#include <cmath>

bool FitSpanInto(double xr, double yr, double s0, int H, const PictureArea& a, double* zoom, int* xoff, int* yoff) {
  if (!(xr > 0.0) || !(yr > 0.0) || !(s0 > 0.0) || !std::isfinite(xr * yr * s0) || a.x1 - a.x0 < 20 || a.y1 - a.y0 < 20)
    return false;
  const double aw = a.x1 - a.x0, ah = a.y1 - a.y0;
  const double z = std::fmin(aw / (xr * s0), ah / (yr * s0));
  if (!(z > 0.0) || !std::isfinite(z)) return false;
  const double s = s0 * z;
  *zoom = z;
  *xoff = a.x0 + static_cast<int>((aw - xr * s) / 2.0);
  // Y = H - s (y - ymin) - yoff: the lowest point at the area's foot, centred.
  *yoff = H - (a.y1 - static_cast<int>((ah - yr * s) / 2.0));
  return true;
}
