// The plan view picture: the water columns of one block (or of all) seen from above at one
// cell level counted up from each column's bottom cell, with cell outlines, velocity vectors,
// one kind of number in each cell, and the block's boundary sides coloured by the kind of
// their surfaces. It reads the geometry as it stands: with the geometry not computed (the
// worker is rebuilding the grid) it leaves out what needs cell centres.
#pragma once
#include "gui/views/canvas.h"

// What each cell is labelled with.
enum PlanNumbers {
  kNumbersNone = 0,
  kNumbersSlide = 1,      // the bed cell's flag
  kNumbersBed = 2,        // the bed cell
  kNumbersCells = 3,      // the cell
  kNumbersRegions = 4,    // the positions of the bed cell's flag in BVal
  kNumbersPressure = 8,
  kNumbersRoute = 9,      // the route of the F 371 water-level algorithm (its entries only)
  kNumbersSurfaceChange = 10,  // the variable being solved
  kNumbersTracer = 11,
};

struct PlanView {
  double Scale = 1.0;
  double VectorScale = 1.0;
  int XOffset = 0;
  int YOffset = 100;
  int GridShown = 0;
  int VectorsShown = 0;
  int NumbersMode = kNumbersNone;
  int ThickLines = 0;
  int Level = 0;            // cells counted up from each column's bottom cell
  int FrameWidth = 600;     // drawing size
  int FrameHeight = 500;
  int ViewBlock = 1;        // 1, 2 or 3, 0 all blocks
  PictureArea Clip = kWholePicture;  // the part of the picture the grid is drawn in
};

// Pixels per metre and per m/s of the picture drawn.
struct PlanViewScales {
  double PixelScale = 0.0;
  double VectorFactor = 0.0;
};

// Draws the whole picture; writes nothing of the model.
PlanViewScales DrawPlanView(const PlanView& view, Canvas& canvas);

// True when the arrays a Numbers mode reads exist in this case.
bool PlanNumbersComputed(int mode);

// Pens of the picture.
PenSpec PlanWallPen();
PenSpec PlanFlowPen();
PenSpec PlanOpenPen();
PenSpec PlanVectorPen(int thick_lines);
PenSpec PlanGridPen(int thick_lines);
PenSpec PlanLegendPen();
