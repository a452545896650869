// The contour vector map picture: the shown block's columns shaded by the averaged bed level,
// by their bed-cell flag or labelled with their bed-cell numbers, the seven contour lines of
// the chosen plan-view variable, the block outline, the colour legend, the horizontal
// velocity arrows of the bottom and top cells (or of the shown level) with marks on the closed
// and open side faces of the bottom cells, the velocity legend and the texts.
#pragma once
#include <string>

#include "gui/views/canvas.h"

struct ContourVectorView {
  char Variable = '*';
  double Scale = 1.0;
  double VectorScale = 1.0;
  int XOffset = 0;
  int YOffset = 0;
  int VectorsShown = 0;
  int ChangeColour = 0;     // 1: grey contour lines and bars, black for the red pen
  int ColourShade = 0;      // 0 none, 1 averaged bed, 2 flagged columns, 3 bed-cell numbers
  int VectorColour = 0;     // 0 grey and black arrows, 1 red and blue
  int VectorThickness = 1;
  int VectorInterval = 1;   // arrows on every n-th column in i and j
  int LineThickness = 1;
  int VectorLevel = 0;      // 0 bottom and top cells, 1 the shown level
  int FrameWidth = 600;     // drawing size
  int FrameHeight = 500;
  int ViewBlock = 1;        // block shown (shared by every contour vector map window)
  int RangeMode = 0;        // 0 automatic range, else ContourMin .. ContourMax as stored
  PictureArea Clip = kWholePicture;  // the part of the picture the grid is drawn in
};

// What the drawing leaves for the window's commands.
struct ContourVectorScales {
  double PixelScale = 0.0;   // pixels per metre, the zoom included
  double ArrowFactor = 0.0;  // pixels per m/s of the arrows (no zoom in it)
};

// Draws the whole picture. Writes NodeValue, NodeMark, ContourLevels, PlotVariable,
// ContourMin and ContourMax (automatic range only) and, for the codes drawn at the bed,
// P3Option3; reads the layer and size the contour maps left in ViewBedLayer and ViewSize.
ContourVectorScales DrawContourVectorMap(const ContourVectorView& view, Canvas& canvas);

// The legend line of this window for code `code` and the range drawn.
std::string ContourVectorLegend(char code, double min, double max);

// Pens of the picture.
PenSpec VectorMapOutlinePen(int colour_shade);
PenSpec VectorMapGreyPen(int k);  // level k = 0..6: grey 180 .. 0, width 2
