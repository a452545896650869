// The vertical sections of the 3D grid: the longitudinal profile along i at one profile line
// j, and its twin, the cross-section along j at one cross-section i. Every cell of the water
// columns on the line is drawn between the chainages of its two grid lines and the levels of
// its corner points, outlined, filled by one variable and carrying a velocity arrow, with the
// bed and surface lines, closed ends, bed layers (longitudinal only), slide and groundwater
// lines, legends and scale bars on top.
#pragma once
#include <string>

#include "gui/views/canvas.h"

struct SectionView {
  bool Longitudinal = true;  // along i at line P3Option2; false: across at section P3Option1
  char Variable = 'p';
  double Scale = 1.0;
  double VectorScale = 1.0;
  double VerticalScale = 1.0;
  int XOffset = 0;
  int YOffset = 100;
  int GridShown = 0;
  int VectorsShown = 0;
  int FillShown = 0;
  int BedMode = 0;          // longitudinal: 0 no bed layers, 1 filled by dominant size, 2 outlined
  int ThickLines = 0;       // cross-section: 2 px black, green, red and blue pens
  int FrameWidth = 600;     // drawing size
  int FrameHeight = 500;
  int ViewBlock = 1;        // 2: block 2 alone
  int RangeMode = 0;        // 0 automatic range, else ContourMin .. ContourMax as stored
  PictureArea Clip = kWholePicture;  // the part of the picture the cells are drawn in
};

struct SectionScales {
  double PixelScale = 0.0;   // pixels per metre along the section (the zoom included)
  double ArrowFactor = 0.0;  // pixels per m/s of the arrows
  double LevelRange = 0.0;   // metres from the lowest bed to the highest surface drawn
  double Length = 0.0;       // metres along the section of the first block drawn
  double UnzoomedScale = 0.0;  // pixels per metre at zoom 1, which the arrows are measured by
};

// Draws the whole picture; writes ContourMin and ContourMax in automatic range, nothing of
// the model.
SectionScales DrawSection(const SectionView& view, Canvas& canvas);

// The size of the section on `line` (the profile line, or the cross-section): its length
// along the section and the level range of the corners of its cells, in metres. False for a
// line without cells or whose cells cannot be drawn.
bool SectionLineSize(bool longitudinal, int line, int view_block, double* length, double* levels);

// The cell value of a variable letter (0 where the case lacks its array).
double SectionValue(char variable, int cell);
// True when the array the letter reads exists in this case.
bool SectionComputed(char variable);
// What a section on a line without cells shows in place of its picture.
std::string DryLineText(int line);
// The legend line of the letter with the range drawn ("" for a letter without one).
std::string SectionLegend(bool longitudinal, char variable, double lo, double hi);
