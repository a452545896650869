// The plan view window: the grid of one block (or of all) at one cell level, with cell
// outlines, velocity vectors, numbers in the cells and the block's boundary sides; menus File,
// Grid, Scale, Move, Vector, Numbers, Level and Timer. Each window has its own update timer.
#pragma once
#include "gui/views/view_frame.h"

class MapFrame : public ResultViewFrame {
 public:
  // Where the grid is fitted: between the texts at the top and the legends at the foot, an
  // arrow's length in from the sides; the drawing is kept inside the same band.
  PictureArea FitArea() const override { return {10 + kArrowRoom, 105, FrameWidth - 10 - kArrowRoom, FrameHeight - 90}; }
  PictureArea DrawingArea() const override { return {2, 100, FrameWidth - 2, FrameHeight - 85}; }
  MapFrame(wxFrame* parent, const wxString& caption, int slot);
  ~MapFrame() override;

  void Draw() override;
  wxTimer*& TimerRef() override { return UpdateTimer; }

  // Shared by every plan view window: 1, 2 or 3 draws that block, 0 all blocks.
  static int ViewBlock;

  double VectorScale = 1.0;
  int GridShown = 0;
  int VectorsShown = 0;
  int NumbersMode = 0;
  int ThickLines = 0;
  int Level = 0;
  wxTimer* UpdateTimer = nullptr;

  void OnGrid(wxCommandEvent& event);
  void OnVectors(wxCommandEvent& event);
  void OnNumbers(wxCommandEvent& event);
  void OnLevel(wxCommandEvent& event);

 protected:
  void FreeSlot() override;
  bool ComputeFit(ViewFit* fit) override;
  double ArrowScale() const override { return VectorScale; }
  void SetArrowScale(double v) override { VectorScale = v; }

 private:
  wxDECLARE_EVENT_TABLE();
};

// The ten plan view windows; an empty slot is free.
extern ResultViewFrame* MapFrames[10];

// Opens a plan view in the lowest free slot (Views, "Plan view vector/grid"): -1 when all
// ten are open.
int OpenMapView();
