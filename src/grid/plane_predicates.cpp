/*
 * Decides on which side of directed edges a plan point lies, and builds the triangle,
 * quadrilateral and cell tests on that sign. Cell tests look corners up through the grid arrays,
 * so these must be filled first. Bed-point marking stores its triangle in a shared global, then
 * lets threads test separate ranges of points against it; two markings must therefore not overlap
 * in time.
 */
#include "grid/plane_predicates.h"

#include <omp.h>

#include "control/params.h"
#include "grid/geodata.h"
#include "model/arrays.h"
#include "model/run_start.h"

Triangle MarkingTriangle{};

namespace {
const RunStartReset kFreshRun([] {
  MarkingTriangle = Triangle{};
});
}  // namespace

namespace {

double Cross(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Strictly left of every bottom edge of cell c (counter-clockwise corners).
int InCellPlan(double x, double y, int c) {
  if (c < 1 || c > NoCells) return 0;
  // The first corner is repeated so that the fourth edge, 4 to 1, needs no wrap-around.
  const int p[5] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint1[c]};
  for (int k = 0; k < 5; ++k)
    if (p[k] < 1 || p[k] > NoPoints) return 0;
  // Written as a negated comparison so that a NaN coordinate also counts as outside.
  for (int k = 0; k < 4; ++k)
    if (!(Cross(Px[p[k]], Py[p[k]], Px[p[k + 1]], Py[p[k + 1]], x, y) > 0.0)) return 0;
  return 1;
}

}  // namespace

int PointInTriangle(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3) {
  constexpr double kEdge = 1e-20;
  if (Cross(x1, y1, x2, y2, x, y) < kEdge && Cross(x2, y2, x3, y3, x, y) < kEdge &&
      Cross(x3, y3, x1, y1, x, y) < kEdge)
    return 1;
  // The same corners walked as 1-3-2, which turns a counter-clockwise triangle into a clockwise
  // one.
  if (Cross(x1, y1, x3, y3, x, y) < kEdge && Cross(x3, y3, x2, y2, x, y) < kEdge &&
      Cross(x2, y2, x1, y1, x, y) < kEdge)
    return -1;
  return 0;
}

int PointInQuadrilateral(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4) {
  // Counter-clockwise corners give 0 for every point, since no reversed walk is tried here.
  return Cross(x1, y1, x2, y2, x, y) < 0.0 && Cross(x2, y2, x3, y3, x, y) < 0.0 &&
                 Cross(x3, y3, x4, y4, x, y) < 0.0 && Cross(x4, y4, x1, y1, x, y) < 0.0
             ? 1
             : 0;
}

int GeodataPointInCell(int p, int c) {
  if (!GeoX || p < 0 || p >= GeoCapacity) return 0;
  return InCellPlan(GeoX[p], GeoY[p], c);
}

int TracerInCell(int tracer, int c) {
  if (!TracerX || tracer < 0 || tracer >= kMaxTracers) return 0;
  return InCellPlan(TracerX[tracer], TracerY[tracer], c);
}

int GeodataPointInTriangle(int p) {
  if (!GeoX || p < 0 || p >= GeoCapacity) return 0;
  const Triangle& t = MarkingTriangle;
  for (int k = 1; k <= 3; ++k)
    if (!(Cross(t.x[k], t.y[k], t.x[k + 1], t.y[k + 1], GeoX[p], GeoY[p]) >= 0.0)) return 0;
  return 1;
}

int MarkGeodataInTriangle(const double x[3], const double y[3]) {
  Triangle& t = MarkingTriangle;
  for (int k = 0; k < 3; ++k) {
    t.x[k + 1] = x[k];
    t.y[k + 1] = y[k];
  }
  // Twice the signed area; collinear corners give 0 and pass.
  if (Cross(t.x[1], t.y[1], t.x[2], t.y[2], t.x[3], t.y[3]) < 0.0) return -1;
  t.x[4] = t.x[1];
  t.y[4] = t.y[1];
  const int n = NoGeoPoints;
  if (!GeoMark || n <= 0) return 0;
  const int threads = NoThreads > 0 ? NoThreads : 1;
#pragma omp parallel num_threads(threads)
  {
    // Each thread a contiguous share: n / T points, one more for the first n mod T threads.
    const int T = omp_get_num_threads(), th = omp_get_thread_num();
    const int q = n / T, r = n % T;
    // With n = 10 and T = 4, q = 2 and r = 2: the shares start at 0, 3, 6, 8 and hold 3, 3, 2, 2
    // points.
    const int first = th < r ? th * (q + 1) : r + th * q;
    const int count = th < r ? q + 1 : q;
    for (int p = first; p < first + count; ++p)
      if (GeodataPointInTriangle(p)) GeoMark[p] = 1;
  }
  return 0;
}
