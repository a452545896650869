// The discharge editor: the outlines of the grid blocks with the boundary faces of the nine
// inflow and outflow groups; a left press on a block side picks faces into the current group,
// and the group's discharge and flags are given in dischargeBox.
#pragma once
#include <wx/checkbox.h>

#include "gui/shell/editor_frame.h"
#include "gui/views/fit.h"
#include "gui/shell/grid_editor_dialogs.h"

enum DischargeEditorId {
  ID_DE_QUIT = 10004,
  ID_DE_NUMBERS = 1334,
  ID_DE_GROUP1 = 1304,  // .. 1312 group 9
  ID_DE_GROUP9 = 1312,
  ID_DE_SET_VALUES = 1300,
  ID_DE_ONE_CELL = 1301,
  ID_DE_TEN_CELLS = 1302,
  ID_DE_SIDE = 1303,
  ID_DE_REMOVE_ALL = 1333,
  ID_DE_LEFT = 1130,
  ID_DE_RIGHT = 1131,
  ID_DE_UP = 1132,
  ID_DE_DOWN = 1133,
  ID_DE_ENLARGE = 1100,
  ID_DE_SHRINK = 1101,
};

class DischargeEditorFrame : public EditorFrame {
 public:
  explicit DischargeEditorFrame(const wxString& caption);
  ~DischargeEditorFrame() override;

  void Draw() override;
  // A left press at the client pixel (u, v): picks the block-side face whose mid-point lies
  // within kFacePickPixels of the pointer on the screen, in x and in y (the nearest of several).
  void Pick(int u, int v);
  static constexpr double kFacePickPixels = 4.0;
  // Records the hit (i, j) and, by AddMode, adds the face of side 1..4 of `block` at grid
  // point (i, j) with its cell column to `group`.
  void AddFace(int i, int j, int block, int group, int side);
  // The world point of the client pixel (u, v) by the last drawing.
  double WorldX(int u) const { return (u - XOffset) / DrawScale + MinX; }
  double WorldY(int v) const { return (FrameHeight - v - YOffset) / DrawScale + MinY; }

  double Scale = 1.0;
  double XOffset = 0.0, YOffset = 0.0;
  double DrawScale = 1.0;
  double MinX = 0.0, MaxX = 0.0, MinY = 0.0, MaxY = 0.0;
  int FrameWidth = 0, FrameHeight = 0;
  int AddMode = 0;
  int NumbersShown = 1;
  int HitI = 0, HitJ = 0;  // the face hit by the pick being drawn; HitI 0 = none
  // The pointer position of the last pick, in the editor's own keeping.
  double PickX = 400.0, PickY = 0.0;

  void OnQuit(wxCommandEvent& event);
  void OnNumbers(wxCommandEvent& event);
  void OnGroup(wxCommandEvent& event);
  void OnSetDischargeValues(wxCommandEvent& event);
  void OnAddMode(wxCommandEvent& event);
  void OnRemoveAll(wxCommandEvent& event);
  void OnMove(wxCommandEvent& event);
  void OnScale(wxCommandEvent& event);
  void OnMouse(wxMouseEvent& event);

 protected:
  void ForgetWindow() override;

 private:
  bool fitted_ = false;  // the first picture was fitted into the window
  // The last fit: the window size it was made for, its Scale and offsets.
  int fit_w_ = 0, fit_h_ = 0;
  double fit_scale_ = 1.0, fit_x_ = 0.0, fit_y_ = 0.0;
  void DrawPicture(EditorPainter& p, int w, int h);
  wxDECLARE_EVENT_TABLE();
};

extern DischargeEditorFrame* DischargeEditorWindow;
extern int DischargeGroupNo;

// Where the discharge editor's first picture is put in a w x h client area.
PictureArea DischargeEditorDataArea(int w, int h);

// Opens the discharge editor when none is open (the main window's "DischargeEditor").
void OpenDischargeEditor();

// The discharge and the three flags of one group; OK writes the group it was opened for.
class dischargeBox : public EditorDialog {
 public:
  dischargeBox(wxWindow* parent, wxWindowID id);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  int Group() const { return group_; }
  wxTextCtrl* Discharge;
  wxCheckBox* Inflow;
  wxCheckBox* ZeroGradient;
  wxCheckBox* OnlyBedCell;

 private:
  int group_;
};
