/*
 * Specialises the section window for cuts across the grid: it sets the start state, builds the
 * menus and supplies the variable list, while SectionFrame draws and handles the shared commands.
 * Line thickness and value range are handled here. The ids written as plain numbers must match
 * SectionFrame's event table. Open windows sit in a table of ten slots; block and timer are shared
 * by the class.
 */
#include "gui/views/profile_frame.h"

#include <wx/menu.h>

#include <iterator>

#include "gui/views/range_dialog.h"
#include "model/runstate.h"

ResultViewFrame* ProfileFrames[10] = {};
int ProfileFrame::ViewBlock = 1;
wxTimer* ProfileFrame::ProfileViewTimer = nullptr;

namespace {

constexpr int ID_LINE_THICKNESS = 2641;

// The last field switches the fill on when the item is chosen; pressure and porosity leave it as
// it was. An id added here also needs an entry in SectionFrame's event table.
const SectionVariableItem kCrossVariables[] = {
    {"Pressure", 2806, 'p', false},
    {"Horizontal velocity\th", 2804, 'h', true},
    {"Vertical velocity\tv", 2805, 'v', true},
    {"Turbulent diffusion\td", 2807, 'd', true},
    {"Porosity", 3106, 'P', false},
    {"No variable", 2284, '\0', false},
};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ProfileFrame, SectionFrame)
  EVT_MENU(ID_LINE_THICKNESS, ProfileFrame::OnLineThickness)
  EVT_MENU(ID_VIEW_VALUES, ProfileFrame::OnScaleValues)
wxEND_EVENT_TABLE()
// clang-format on

ProfileFrame::ProfileFrame(wxFrame*, const wxString& caption, int slot) : SectionFrame(caption, slot) {
  XOffset = 0;
  YOffset = 0;
  GridShown = 1;
  FillShown = 1;
  // Static, so opening another window returns those already open to block 1 at their next draw.
  ViewBlock = 1;

  wxMenu* file = FileMenu();
  wxMenu* grid = PlainMenu({{"Show", 1135}, {"Hide", 1136}, {"Fill", 1211}, {"Line thickness", ID_LINE_THICKNESS},
                            {"Block 1", 1140}, {"Block 2", 1141}});
  wxMenu* scale = PlainMenu({{"Enlarge\tPgUp", ID_VIEW_ENLARGE},
                             {"Shrink\tPgDn", ID_VIEW_SHRINK},
                             {"Higher\tCtrl+Up", 1099},
                             {"Lower\tCtrl+Down", 1098},
                             {"Values", ID_VIEW_VALUES}});
  wxMenu* move = MoveMenu();
  wxMenu* vector = VectorMenu();
  wxMenu* variable = new wxMenu;
  for (const SectionVariableItem& v : kCrossVariables) variable->Append(v.id, v.label, "");
  wxMenu* section = PlainMenu({{"Next section\t+", 1142}, {"Previous section\t-", 1143}});
  wxMenu* timer = PlainMenu({{"Update window\tu", ID_VIEW_UPDATE_NOW},
                             {"&Update every 1 second", ID_VIEW_EVERY_1S},
                             {"Update &every 10 seconds", ID_VIEW_EVERY_10S},
                             {"Update every &100 seconds", ID_VIEW_EVERY_100S},
                             {"Stop &automatic updates", ID_VIEW_STOP_UPDATES}});
  SetMenuBar(MenuBarOf({{file, "File"}, {grid, "Grid"}, {scale, "Scale"}, {move, "Move"}, {vector, "Vector"}, {variable, "Variable"}, {section, "Section"}, {timer, "Timer"}}));
  SetSize(600, 500);
}

ProfileFrame::~ProfileFrame() {
  // FreeSlot is virtual, but called from here it still reaches this class's version; from the base
  // destructor it could not.
  StopOwnedTimer(ProfileViewTimer);
  FreeSlot();
}

void ProfileFrame::FreeSlot() {
  // Cleared only while the entry still points at this window, so a repeated call cannot empty a
  // slot that another window has taken.
  if (WindowIndex >= 0 && WindowIndex < 10 && ProfileFrames[WindowIndex] == this) ProfileFrames[WindowIndex] = nullptr;
}

const SectionVariableItem* ProfileFrame::Variables(int* count) const {
  *count = static_cast<int>(std::size(kCrossVariables));
  return kCrossVariables;
}

void ProfileFrame::OnLineThickness(wxCommandEvent&) {
  ThickLines = ThickLines == 0 ? 1 : 0;
  Draw();
}

void ProfileFrame::OnScaleValues(wxCommandEvent&) {
  RangeMode = -1;
  OpenContourBox();
  Draw();
}

int OpenCrossSection() {
  return OpenResultView(
      ProfileFrames,
      [](int slot) { return wxString::Format("KORVU 2wx profile window %d case %s", slot, GetTitle().c_str()); },
      [](const wxString& caption, int slot) -> ResultViewFrame* { return new ProfileFrame(nullptr, caption, slot); });
}
