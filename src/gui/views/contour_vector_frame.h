// The contour vector map window: a plan-view variable as contour lines over an optional
// shading of the columns, with the horizontal velocity arrows of the grid columns; menus
// File, Grid, Scale, Move, Variable, Vector, Level and Timer (54 items). One update timer
// serves the whole class: its ticks redraw the window whose command made it.
#pragma once
#include "gui/views/view_frame.h"

class ContourVectorFrame : public ResultViewFrame {
 public:
  // Where the grid is fitted: between the texts at the top and the legends at the foot, and
  // an arrow's length in from the sides, so that the arrows of the first and last columns
  // stay inside the window; the drawing is kept inside the same band, side to side.
  PictureArea FitArea() const override { return {10 + kArrowRoom, 105, FrameWidth - 10 - kArrowRoom, FrameHeight - 115}; }
  PictureArea DrawingArea() const override { return {2, 100, FrameWidth - 2, FrameHeight - 110}; }
  ContourVectorFrame(wxFrame* parent, const wxString& caption, int slot);
  ~ContourVectorFrame() override;

  void Draw() override;
  wxTimer*& TimerRef() override { return VectorViewTimer; }

  // Shared by every contour vector map window: range mode (0 automatic, -1 waiting for a
  // contour-range dialog, 1 user range), the block shown, the pixels per metre of the last
  // drawing, and the update timer.
  static int& RangeMode;
  static int ViewBlock;
  static double PixelScale;
  static wxTimer* VectorViewTimer;

  double VectorScale = 1.0;
  int GridShown = 0;
  int VectorsShown = 0;
  int ChangeColour = 0;
  int ColourShade = 0;
  int VectorColour = 0;
  int VectorThickness = 1;
  int VectorInterval = 1;
  int LineThickness = 1;
  int VectorLevel = 0;
  char Variable = '*';
  // Arrow length of 1 m/s in pixels, as the last drawing used it.
  double ArrowFactor = 0.0;

  void OnGridShow(wxCommandEvent& event);
  void OnGridHide(wxCommandEvent& event);
  void OnBlock1(wxCommandEvent& event);
  void OnBlock2(wxCommandEvent& event);
  void OnScaleValues(wxCommandEvent& event);
  void OnChangeColour(wxCommandEvent& event);
  void OnColourShade(wxCommandEvent& event);
  void OnLineThickness(wxCommandEvent& event);
  void OnVariable(wxCommandEvent& event);
  void OnVectors(wxCommandEvent& event);
  void OnLevel(wxCommandEvent& event);

 protected:
  bool ComputeFit(ViewFit* fit) override;
  double ArrowScale() const override { return VectorScale; }
  void SetArrowScale(double v) override { VectorScale = v; }
  int PanStep() const override { return 80; }
  void FreeSlot() override;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The next shading mode of "Colourshade" from `mode`: modes 0 and 1 alternate under the
// F 404 filter, 0, 2, 3 cycle under slides, else 0.
int NextColourShade(int mode);

// The ten contour vector map windows; an empty slot is free.
extern ResultViewFrame* ContourVectorFrames[10];

// Opens a contour vector map in the lowest free slot (Views, "Plan view contours+vectors"):
// -1 when all ten are open.
int OpenContourVectorMap();
