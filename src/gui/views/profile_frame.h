// The cross-section window: a vertical section along j at the cross-section P3Option1, the
// groundwater or slide block tinted; menus File, Grid, Scale, Move, Vector, Variable, Section
// and Timer. Each window keeps its own range mode; one update timer (ProfileViewTimer) serves
// the whole class.
#pragma once
#include "gui/views/section_frame.h"

class ProfileFrame : public SectionFrame {
 public:
  // Where the picture is fitted: between the texts at the top and the scale bar and arrow
  // legend at the foot; the cells are kept inside the same band.
  PictureArea FitArea() const override { return {10, 85, FrameWidth - 10, FrameHeight - 110}; }
  PictureArea DrawingArea() const override { return {2, 80, FrameWidth - 2, FrameHeight - 107}; }
  ProfileFrame(wxFrame* parent, const wxString& caption, int slot);
  ~ProfileFrame() override;


  wxTimer*& TimerRef() override { return ProfileViewTimer; }

  // Shared by every cross-section window.
  static int ViewBlock;
  static wxTimer* ProfileViewTimer;

  int RangeMode = 0;   // this window's range mode: 0 automatic, -1 waiting, 1 user range
  int ThickLines = 0;  // 1: 2 px black, green, red and blue pens

  void OnLineThickness(wxCommandEvent& event);
  void OnScaleValues(wxCommandEvent& event);

 protected:
  bool Longitudinal() const override { return false; }
  int& ViewBlockRef() override { return ViewBlock; }
  int RangeModeNow() const override { return RangeMode; }
  int ThickLinesNow() const override { return ThickLines; }
  bool ZoomKeepsCentre() const override { return false; }
  const SectionVariableItem* Variables(int* count) const override;
  void FreeSlot() override;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The ten cross-section windows; an empty slot is free.
extern ResultViewFrame* ProfileFrames[10];

// Opens a cross-section in the lowest free slot (Views, "Cross-section profile"): -1 when all
// ten are open.
int OpenCrossSection();
