// The contour map window: contour lines of one plan-view variable at the shown grid level,
// for one block, with its legend; menus File, Grid, Scale, Move, Variable, Level, Timer and
// Sediment size.
#pragma once
#include "gui/views/view_frame.h"

class ContourMapFrame : public ResultViewFrame {
 public:
  // The grid is fitted above the legend band.
  PictureArea FitArea() const override;
  // The fit puts the block's outermost grid lines on the fit area's edges (the lowest one on
  // its last row), and a clipping rectangle ends before its last row and column: the grid is
  // drawn in a frame a few pixels wider, so that a side there, at any line thickness, is seen,
  // and ends where the legend band begins.
  PictureArea DrawingArea() const override;
  ContourMapFrame(wxFrame* parent, const wxString& caption, int slot);
  ~ContourMapFrame() override;

  void Draw() override;
  wxTimer*& TimerRef() override { return UpdateTimer; }

  // Shared by every contour map window: range mode (0 automatic, -1 waiting for a
  // contour-range dialog, 1 user range) and the block shown (1 or 2).
  static int RangeMode;
  static int ViewBlock;

  int GridShown = 1;
  int LineThickness = 1;
  int BedLayer = 1;
  int SizeClass = 1;
  int VariableSubcode = 0;
  char Variable = '*';
  wxTimer* UpdateTimer = nullptr;

  void OnGridShow(wxCommandEvent& event);
  void OnGridHide(wxCommandEvent& event);
  void OnBlock1(wxCommandEvent& event);
  void OnBlock2(wxCommandEvent& event);
  void OnScaleValues(wxCommandEvent& event);
  void OnLineThickness(wxCommandEvent& event);
  void OnLevel(wxCommandEvent& event);
  void OnBedLayer(wxCommandEvent& event);
  void OnVariable(wxCommandEvent& event);
  void OnSedimentSize(wxCommandEvent& event);

 protected:
  void FreeSlot() override;
  bool ComputeFit(ViewFit* fit) override;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The ten contour map windows; an empty slot is free.
extern ResultViewFrame* ContourMapFrames[10];

// One item of the Variable menu: label, identifier, code, the sub-code of 'Z' (0: none).
struct ContourVariableItem {
  const char* label;
  int id;
  char code;
  int subcode;
};
// The Variable menu items this case offers, in menu order (23 to 30 of them).
int ContourVariableItems(ContourVariableItem* out, int capacity);

// Opens a contour map in the lowest free slot (Views, "Plan view contours"): -1 when all ten
// are open.
int OpenContourMap();
