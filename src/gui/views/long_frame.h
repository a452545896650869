// The longitudinal profile window: a vertical section along i at the profile line
// P3Option2, with the bed layers; menus File, Grid, Scale, Move, Vector, Variable, Profile
// and Timer. One update timer (LongViewTimer) serves the whole class.
#pragma once
#include "gui/views/section_frame.h"

class LongFrame : public SectionFrame {
 public:
  // Where the picture is fitted: between the texts and arrow legend at the top and the scale
  // bars at the foot; the cells are kept inside the same band.
  PictureArea FitArea() const override { return {10, 165, FrameWidth - 10, FrameHeight - 60}; }
  PictureArea DrawingArea() const override { return {2, 160, FrameWidth - 2, FrameHeight - 56}; }
  LongFrame(wxFrame* parent, const wxString& caption, int slot);
  ~LongFrame() override;

  void Draw() override;
  wxTimer*& TimerRef() override { return LongViewTimer; }

  // Shared by every longitudinal profile window.
  static int ViewBlock;
  static int& RangeMode;
  static wxTimer* LongViewTimer;

  int BedMode = 0;      // 0 no bed layers, 1 filled by their dominant size, 2 outlined
  int StopRefresh = 0;  // 1: no drawing at all

  void OnShowBed(wxCommandEvent& event);
  void OnThinner(wxCommandEvent& event);
  void OnThicker(wxCommandEvent& event);
  void OnScaleValues(wxCommandEvent& event);
  void OnStopRefresh(wxCommandEvent& event);

 protected:
  bool Longitudinal() const override { return true; }
  int& ViewBlockRef() override { return ViewBlock; }
  int RangeModeNow() const override { return RangeMode; }
  int BedModeNow() const override { return BedMode; }
  const SectionVariableItem* Variables(int* count) const override;
  void FreeSlot() override;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The ten longitudinal profile windows; an empty slot is free.
extern ResultViewFrame* LongFrames[10];

// Opens a longitudinal profile in the lowest free slot (Views, "Longitudinal profile"): -1
// when all ten are open.
int OpenLongProfile();
