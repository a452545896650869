/*
 * Builds the longitudinal profile window on top of SectionFrame: the constructor sets up the
 * menus, and the handlers change a few settings, most of them followed by a redraw. The section
 * itself is drawn by SectionFrame::Draw, and the base class gets at this window's choices through
 * the accessors overridden in the header. Commands without an entry in this event table pass on to
 * the base class. Block, range mode and timer are static, so a change made in one window holds for
 * the others too.
 */
#include "gui/views/long_frame.h"

#include <wx/menu.h>

#include <cmath>
#include <iterator>

#include "gui/views/contour_box.h"
#include "gui/views/range_dialog.h"
#include "gui/views/section_profile.h"
#include "model/runstate.h"

int LongFrame::ViewBlock = 1;
int& LongFrame::RangeMode = LongFrameRangeMode;
wxTimer* LongFrame::LongViewTimer = nullptr;

namespace {

enum LongId {
  ID_SHOW_BED = 1212,
  ID_THINNER = 1213,
  ID_THICKER = 1214,
  ID_STOP_REFRESH = 10317,
};

// The label, with its key after the tab, and the command id go into the Variable menu; the base
// class gets the whole table through Variables.
const SectionVariableItem kLongVariables[] = {
    {"Pressure\tp", 2806, 'p', false},
    {"Water defect\tr", 2285, 'R', false},
    {"Horizontal velocity\th", 2804, 'h', false},
    {"Vertical velocity\tv", 2805, 'v', false},
    {"Turbulent diffusion\td", 2807, 'd', false},
    {"Sediment concentration\tc", 3000, 'c', false},
    {"Turbulent kinetic energy\tk", 2808, 'k', false},
    // e belongs to the Vector menu's Enlarge, r to Water defect: one key, one command.
    {"Epsilon", 2809, 'e', false},
    {"Porosity", 3106, 'P', false},
};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(LongFrame, SectionFrame)
  EVT_MENU(ID_SHOW_BED, LongFrame::OnShowBed)
  EVT_MENU(ID_THINNER, LongFrame::OnThinner)
  EVT_MENU(ID_THICKER, LongFrame::OnThicker)
  EVT_MENU(ID_VIEW_VALUES, LongFrame::OnScaleValues)
  EVT_MENU(ID_STOP_REFRESH, LongFrame::OnStopRefresh)
wxEND_EVENT_TABLE()
// clang-format on

LongFrame::LongFrame(wxFrame*, const wxString& caption, int slot) : SectionFrame(caption, slot) {
  XOffset = 0;
  YOffset = 100;
  // Static, like RangeMode below: opening one more window puts the open ones back to block 1 and
  // range mode 0.
  ViewBlock = 1;
  RangeMode = 0;

  wxMenu* file = FileMenu();
  wxMenu* grid = PlainMenu({{"Show", 1135}, {"Hide", 1136}, {"Fill", 1211}, {"ShowBed", ID_SHOW_BED},
                            {"Block 1", 1140}, {"Block 2", 1141}});
  wxMenu* scale = PlainMenu({{"Enlarge\tPgUp", ID_VIEW_ENLARGE},
                             {"Shrink\tPgDn", ID_VIEW_SHRINK},
                             {"Higher\tCtrl+Up", 1099},
                             {"Lower\tCtrl+Down", 1098},
                             {"Thinner\tCtrl+Left", ID_THINNER},
                             {"Thicker\tCtrl+Right", ID_THICKER},
                             {"Values", ID_VIEW_VALUES}});
  wxMenu* move = MoveMenu();
  wxMenu* vector = VectorMenu();
  wxMenu* variable = new wxMenu;
  for (const SectionVariableItem& v : kLongVariables) variable->Append(v.id, v.label, "");
  wxMenu* profile = PlainMenu({{"Next profile\t+", 1142}, {"Previous profile\t-", 1143}});
  wxMenu* timer = PlainMenu({{"Update window (u)\tu", ID_VIEW_UPDATE_NOW},
                             {"Stop refreshing window ", ID_STOP_REFRESH},  // s: the Vector menu's Shrink
                             {"Update every 1 second\t1", ID_VIEW_EVERY_1S},
                             {"Update every 10 seconds", ID_VIEW_EVERY_10S},
                             {"Update every 100 seconds", ID_VIEW_EVERY_100S},
                             {"Stop automatic updates\tCtrl-u", ID_VIEW_STOP_UPDATES}});
  SetMenuBar(MenuBarOf({{file, "File"}, {grid, "Grid"}, {scale, "Scale"}, {move, "Move"}, {vector, "Vector"}, {variable, "Variable"}, {profile, "Profile"}, {timer, "Timer"}}));
  SetSize(600, 500);
}

// FreeSlot has to be called here: once the base destructor runs, a virtual call no longer reaches
// this class's version.
LongFrame::~LongFrame() {
  StopOwnedTimer(LongViewTimer);
  FreeSlot();
}

// The slot is emptied only while it still points to this window, so a second call changes nothing
// and another window's slot is left alone.
void LongFrame::FreeSlot() {
  if (WindowIndex >= 0 && WindowIndex < 10 && LongFrames[WindowIndex] == this) LongFrames[WindowIndex] = nullptr;
}

const SectionVariableItem* LongFrame::Variables(int* count) const {
  *count = static_cast<int>(std::size(kLongVariables));
  return kLongVariables;
}

void LongFrame::Draw() {
  // While refreshing is stopped the window keeps its last picture.
  if (StopRefresh == 1) return;
  SectionFrame::Draw();
}

void LongFrame::OnShowBed(wxCommandEvent&) {
  // Steps 0, 1, 2 and back to 0.
  BedMode = (BedMode + 1) % 3;
  Draw();
}

// The two scales change by opposite factors, so their product stays the same: 1.0 and 1.0 become
// 0.8 and 1.25.
void LongFrame::OnThinner(wxCommandEvent&) {
  Scale *= 0.8;
  VerticalScale /= 0.8;
  Draw();
}

void LongFrame::OnThicker(wxCommandEvent&) {
  Scale /= 0.8;
  VerticalScale *= 0.8;
  Draw();
}

// The mode is set before the box opens and is shared by the class; this handler does not redraw.
void LongFrame::OnScaleValues(wxCommandEvent&) {
  RangeMode = -1;
  OpenContourBox();
}

// No redraw here: when refreshing is switched on again, the old picture stays until the next call
// of Draw.
void LongFrame::OnStopRefresh(wxCommandEvent&) { StopRefresh = StopRefresh == 0 ? 1 : 0; }

int OpenLongProfile() {
  return OpenResultView(
      LongFrames,
      [](int slot) { return wxString::Format("KORVU 2wx longitudinal profile window %d case %s", slot, GetTitle().c_str()); },
      [](const wxString& caption, int slot) -> ResultViewFrame* { return new LongFrame(nullptr, caption, slot); });
}
