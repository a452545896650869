// The pieces the two plan views with contour lines share (the contour map and the contour
// vector map): the screen mapping of the plan, the bounded reads of cell corners and grid
// points, the node values of the shown block, the range and the seven levels, and the tracing
// of the contour lines.
#pragma once
#include "gui/views/canvas.h"
#include "gui/views/plan_variables.h"

struct PlanPoint {
  double x = 0.0, y = 0.0;
};

// Screen mapping of the plan: y grows upward on the screen.
struct PlanMapping {
  double xmin = 0.0, ymin = 0.0, s = 1.0;
  int xoff = 0, yoff = 0, height = 0;
  // Contour points: double precision, truncated by the caller.
  double X(double x) const { return xoff + s * (x - xmin); }
  double Y(double y) const { return height - s * (y - ymin) - yoff; }
  // Outlines, faces, arrows and points: the scaled distance truncated first.
  PixelPoint Pixel(const PlanPoint& p) const {
    return {xoff + Trunc(s * (p.x - xmin)), height - Trunc(s * (p.y - ymin)) - yoff};
  }
  // Truncation toward zero that stays inside the int range (a wild value draws off-screen).
  static int Trunc(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(v);
  }
};

// Extent of the grid points of every block that lies in the arrays, and the largest of |u| and
// |v| of the columns' bottom cells (not the speed).
struct PlanExtent {
  double xmin = 1e10, ymin = 1e10, xmax = -1e9, ymax = -1e9, vmax = 0.0;
};
PlanExtent PlanExtentOfBlocks();

// Plan position of corner `corner` (1 SW, 2 SE, 3 NE, 4 NW of the bottom face) of cell c;
// false when the cell or its point lies outside the arrays.
bool PlanCellCorner(int c, int corner, PlanPoint* p);
// Grid point (i, j); (0, 0) outside the tables.
PlanPoint PlanGridPoint(int i, int j);
// Centre of cell c in plan; false outside the arrays.
bool PlanCellCentre(int c, PlanPoint* p);

// Node values of every block of the computational grid, the shown block last, with each
// corner cell stepped `down_steps` times down from the top of its column (the shown level).
// Writes NodeValue only.
void PlanNodeValues(const PlanSelection& sel, int shown, int down_steps);
// The range of the plot: in automatic mode (0) the extremes of the node values of the shown
// block whose column has a cell (1e8 and -1e8 when none), stored into ContourMin and
// ContourMax; otherwise the stored pair. Then the seven ContourLevels.
// True when it measured the range (automatic mode and a wet column in the block).
bool PlanRangeAndLevels(int range_mode, int shown, double* lo, double* hi);
// Traces the seven levels in the visible blocks that `shown` selects (0: all), level k with
// pens[k]. Resets NodeMark for every level.
void PlanTraceLevels(const PlanMapping& map, int shown, const PenSpec pens[7], Canvas& canvas);

// The output points of "interpol" (F 365 1), each a 4 x 4 ring around its place, in the
// current pen; the file is read at the first draw that needs it while no computation runs.
// Nothing when F 365 is not 1 or the file is missing.
void DrawOutputPoints(const PlanMapping& map, Canvas& canvas);

// Surface s is a face of one of the nine discharge groups: an inflow or outflow face, drawn
// as open whatever its flow flag says (the flag marks it only once a water-flow computation
// has set the groups' faces up).
bool DischargeGroupFace(int s);
