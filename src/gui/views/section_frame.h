// What the two section windows share (the longitudinal profile and the cross-section): their
// members, the Grid, Scale, Vector, Variable and line-stepping commands, and the drawing of
// their picture. Each has one update timer for its whole class.
#pragma once
#include "gui/views/fit.h"
#include "gui/views/view_frame.h"

// One item of a Variable menu: label, identifier, letter ('\0': no variable, the fill off)
// and whether choosing it switches the fill on.
struct SectionVariableItem {
  const char* label;
  int id;
  char letter;
  bool fills;
};

class SectionFrame : public ResultViewFrame {
 public:
  SectionFrame(const wxString& caption, int slot) : ResultViewFrame(caption, slot) {}

  void Draw() override;

  double VectorScale = 1.0;
  double VerticalScale = 1.0;
  int GridShown = 0;
  int VectorsShown = 0;
  int FillShown = 0;
  char Variable = 'p';
  // Pixels per metre and per m/s of the last picture.
  double PixelScale = 0.0;
  double ArrowFactor = 0.0;
  double LevelRange = 0.0;  // level range of the last picture, metres
  double Length = 0.0;      // length of the section drawn, metres
  double UnzoomedScale = 0.0;  // pixels per metre of the last picture at zoom 1

  void OnGridShow(wxCommandEvent& event);
  void OnGridHide(wxCommandEvent& event);
  void OnFill(wxCommandEvent& event);
  void OnBlock1(wxCommandEvent& event);
  void OnBlock2(wxCommandEvent& event);
  void OnHigher(wxCommandEvent& event);
  void OnLower(wxCommandEvent& event);
  void OnVectors(wxCommandEvent& event);
  void OnVariable(wxCommandEvent& event);
  void OnNextLine(wxCommandEvent& event);
  void OnPreviousLine(wxCommandEvent& event);

 protected:
  // The fit of every line the window steps through (Profile or Section), so that "Next" and
  // "Previous" keep each line's drawing inside the area its texts and scale bars leave: the
  // longest line fitted across, the deepest at the zoom that fits it, the levels stretched so
  // that the deepest line takes at least a third of the area's height (a river is far longer
  // and wider than deep), and arrows that stay apart (the longest as long as their spacing).
  bool ComputeFit(ViewFit* fit) override;
  double VerticalStretch() const override { return VerticalScale; }
  void SetVerticalStretch(double v) override { VerticalScale = v; }
  double ArrowScale() const override { return VectorScale; }
  void SetArrowScale(double v) override { VectorScale = v; }
  virtual bool Longitudinal() const = 0;
  // The block shown, shared by the windows of the class.
  virtual int& ViewBlockRef() = 0;
  virtual int RangeModeNow() const = 0;
  virtual int BedModeNow() const { return 0; }
  virtual int ThickLinesNow() const { return 0; }
  // The Variable menu of the class.
  virtual const SectionVariableItem* Variables(int* count) const = 0;

 private:
  wxDECLARE_EVENT_TABLE();
};
