// The contour map picture: the chosen plan-view variable at the nodes of the shown block,
// seven contour levels traced as lines across the triangles of the grid columns, the block
// outline with its wall and open faces, and the legend with the range, time, block, level and
// a length scale. Drawn through the drawing interface, so it runs with or without a window.
#pragma once
#include "gui/views/canvas.h"
#include "gui/views/fit.h"

#include <string>

// Contour range shared by every view and every contour-range dialog.
extern double ContourMin;
extern double ContourMax;
// The range the user last gave in the contour-range dialog; the views in automatic mode
// overwrite the shared range, and a contour map on a user range then says so in its legend.
extern double UserContourMin, UserContourMax;
extern bool UserContourGiven;
// The variable whose range the shared pair is: the name at the head of the legend of the view
// that measured it last ("" after the user gave it, when it is every view's own).
extern std::string ContourRangeName;
// The name at the head of a legend line (the text before its first ',' or ':').
std::string LegendName(const std::string& legend);
// The legend line of a view whose own legend is `own`: in automatic mode its own (the range it
// `measured` becomes the shared range's name); on a stored range measured by a view of another
// variable, that variable's name with the range, so that no range is shown under a wrong name.
std::string SharedRangeLegend(const std::string& own, int range_mode, bool measured, double lo, double hi);
constexpr const char* kRangeSetElsewhere = "Range set by another view (Scale, Values to give it again)";

// What a contour map window contributes to its picture.
struct ContourMapView {
  char Variable = '*';      // plan-view variable code
  int VariableSubcode = 0;  // what 'Z' shows: 100, 101 or 104
  int BedLayer = 1;
  int SizeClass = 1;
  double Scale = 1.0;       // zoom factor
  int XOffset = 0;          // pan, pixels
  int YOffset = 100;
  int LineThickness = 1;    // width of the seven contour pens
  int FrameWidth = 600;     // outer size of the window
  int FrameHeight = 500;
  int ViewBlock = 1;        // block shown (shared by every contour map window)
  int RangeMode = 0;        // 0 automatic range, else ContourMin .. ContourMax as stored
  PictureArea Clip = kWholePicture;  // the part of the picture the grid is drawn in
};

// The legend band at the picture's foot (its height in pixels): range notice, level bars,
// variable legend, length scale, time, block and level. The grid is fitted above it.
constexpr int kContourLegendBand = 235;
using ContourMapArea = PictureArea;
// Where the grid is drawn at the start: above the legend band, 10 pixels from the sides.
ContourMapArea ContourMapDataArea(int W, int H);
// The zoom and pan that fit every drawable block, centred, into the data area of a W x H
// picture; false (nothing changed) without blocks or in a window too small.
bool FitContourMap(int W, int H, double* scale, int* xoff, int* yoff);
// The same for the contour vector map and the plan view, which scale by the extent of every
// block: every block fitted, centred, into `area`. `unzoomed` (when given) receives the
// pixels per metre at zoom 1, which the arrows of these views are measured by.
bool FitPlanInto(const ContourMapArea& area, int W, int H, double* scale, int* xoff, int* yoff,
                 double* unzoomed = nullptr);

// Pen of contour level k (0..6), navy at 5 % to dark red at 95 % of the range.
PenSpec ContourLevelPen(int k, int width);
// Pen of the block outline, and of the wall and open faces.
PenSpec ContourOutlinePen();
PenSpec ContourWallPen(int width);
PenSpec ContourOpenPen(int width);
// Fraction of the range at which each of the seven levels lies.
extern const double kContourFractions[7];

// Draws the whole picture. Writes NodeValue, NodeMark, ContourLevels, PlotVariable, the view
// values ViewBedLayer and ViewSize, ContourMin and ContourMax (automatic range only) and, for
// the codes drawn at the bed, P3Option3. Reads everything else without changing it.
void DrawContourMap(const ContourMapView& view, Canvas& canvas);

// The bottom cell of column (i, j) (the integer part of zval[i][j][0]), 0 when the column has
// no cell or the value names no cell of the arrays.
int ColumnBottomCell(int i, int j);
// True when block b exists and its grid-line ranges lie inside the grid arrays.
bool BlockDrawable(int b);
// A side of a wet column towards column (i, j) of the same block, which has no cell (a dry
// bank, bar or island), lets no water through unless its face `f` has a cell on each side
// (flow type 1) or belongs to a discharge group: whatever its wall-law flag (-1 where a wet
// grid point lies at one end of the side, 2 at a step of the bed), it carries no flux and is
// drawn as a wall. At the block's own edges the flag's pens stand.
bool WallTowardsDryColumn(int b, int i, int j, int f);
