/*
 * Builds the window's menus and turns its commands into changes of view state and redraws. Draw
 * copies that state into a ContourVectorView, has DrawContourVectorMap paint it, and keeps the two
 * scales that come back. Commands that need computed arrays are checked before the state changes,
 * so a refusal leaves the old choice standing. Range mode, shown block, pixel scale and timer are
 * static: a change through one window holds for the others at their next drawing.
 */
#include "gui/views/contour_vector_frame.h"

#include "gui/views/arrow.h"
#include "gui/views/contour_map.h"

#include <wx/menu.h>

#include <string>

#include "control/params.h"
#include "gui/views/contour_box.h"
#include "gui/views/contour_vector_map.h"
#include "gui/views/plan_variables.h"
#include "gui/views/range_dialog.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/shared_values.h"

// A reference, not a copy: ContourVectorRangeMode and this member are one integer, so a change
// through either name is seen through both.
int& ContourVectorFrame::RangeMode = ContourVectorRangeMode;
int ContourVectorFrame::ViewBlock = 1;
double ContourVectorFrame::PixelScale = 0.0;
wxTimer* ContourVectorFrame::VectorViewTimer = nullptr;

namespace {

// The event table binds some of these as ranges, so their numbers matter: 10204 to 10207 go to
// OnLevel, 10209 and 10210 to OnVectors. An id added inside a range lands in that range's handler.
enum VectorMapId {
  ID_GRID_SHOW = 1135,
  ID_GRID_HIDE = 1136,
  ID_BLOCK1 = 1140,
  ID_BLOCK2 = 1141,
  ID_CHANGE_COLOUR = 2984,
  ID_COLOURSHADE = 2985,
  ID_LINE_THICKNESS = 4001,
  ID_HIDE_VECTORS = 10210,
  ID_SHOW_VECTORS = 10209,
  ID_VECTOR_ENLARGE = 10202,
  ID_VECTOR_SHRINK = 10203,
  ID_VECTOR_COLOUR = 1402,
  ID_VECTOR_THICKNESS = 1403,
  ID_VECTOR_INTERVAL = 1404,
  ID_VECTOR_LEVEL = 1405,
  ID_LEVEL_BED = 10204,
  ID_LEVEL_SURFACE = 10205,
  ID_LEVEL_UP = 10206,
  ID_LEVEL_DOWN = 10207,
  ID_LEVEL_BED_SURFACE = 10208,
};

struct VariableItem {
  const char* label;
  int id;
  char code;
};
// Each row serves both the menu and OnVariable, which finds the code by id. A new row also needs
// its id covered by the event table; ids 2810 to 2812 are covered there but have no row, and
// OnVariable does nothing for them.
const VariableItem kVariables[] = {
    {"Horizontal velocity", 2804, 'u'},   {"Vertical velocity", 2805, 'w'},
    {"Pressure", 2806, 'p'},              {"Turbulent kinetic energy", 2808, 'k'},
    {"Epsilon", 2809, 'e'},               {"Waterlevel", 2815, 'v'},
    {"Bed level", 2816, 'z'},             {"Depth", 2814, 'y'},
    {"Bed changes", 2818, 's'},           {"Sand slide movements", 2980, 'M'},
    {"Sediment concentration", 2817, 'c'}, {"Bed form height", 2819, 'b'},
    {"Bed sediment thickness", 2820, 't'}, {"Bed roughness", 2813, 'r'},
    {"Roughness to depth ratio", 2946, 'h'}, {"Groundwater level", 2982, 'G'},
    {"Froude number", 2981, 'F'},         {"Turbulent diffusion", 2807, 'd'},
    {"Pressure correction", 2285, 'R'},   {"Porosity", 3106, 'P'},
};

// What each shading mode reads, and the words of its refusal.
bool ShadeComputed(int mode) {
  // Mode 1 reads plane index 5 of Surfaces, hence more than five planes; mode 3 writes its numbers
  // at cell centres, hence Cxcenter. Mode 0 shades nothing and is accepted.
  switch (mode) {
    case 1: return Surfaces != nullptr && SurfacesPlanes > 5;
    case 2: return Bflag != nullptr && BedCellOf != nullptr;
    case 3: return BedCellOf != nullptr && Cxcenter != nullptr;
    default: return true;
  }
}
const char* ShadeName(int mode) {
  switch (mode) {
    case 1: return "Averaged bed level";
    case 2: return "Bed cell flags";
    default: return "Bed cell numbers";
  }
}

}  // namespace

int NextColourShade(int mode) {
  // F404Option is tested first and wins when both options are set. A mode outside the current
  // cycle falls back to 0: mode 3 under F404Option gives 0, and so does mode 1 under slides.
  if (F404Option >= 1) return mode == 0 ? 1 : 0;
  if (SlideOption >= 1) return mode == 0 ? 2 : mode == 2 ? 3 : 0;
  return 0;
}

// clang-format off
wxBEGIN_EVENT_TABLE(ContourVectorFrame, ResultViewFrame)
  EVT_MENU(ID_GRID_SHOW, ContourVectorFrame::OnGridShow)
  EVT_MENU(ID_GRID_HIDE, ContourVectorFrame::OnGridHide)
  EVT_MENU(ID_BLOCK1, ContourVectorFrame::OnBlock1)
  EVT_MENU(ID_BLOCK2, ContourVectorFrame::OnBlock2)
  EVT_MENU(ID_VIEW_VALUES, ContourVectorFrame::OnScaleValues)
  EVT_MENU(ID_CHANGE_COLOUR, ContourVectorFrame::OnChangeColour)
  EVT_MENU(ID_COLOURSHADE, ContourVectorFrame::OnColourShade)
  EVT_MENU(ID_LINE_THICKNESS, ContourVectorFrame::OnLineThickness)
  EVT_MENU(2285, ContourVectorFrame::OnVariable)
  EVT_MENU_RANGE(2804, 2820, ContourVectorFrame::OnVariable)
  EVT_MENU(2946, ContourVectorFrame::OnVariable)
  EVT_MENU_RANGE(2980, 2982, ContourVectorFrame::OnVariable)
  EVT_MENU(3106, ContourVectorFrame::OnVariable)
  EVT_MENU_RANGE(ID_VECTOR_COLOUR, ID_VECTOR_LEVEL, ContourVectorFrame::OnVectors)
  EVT_MENU_RANGE(ID_VECTOR_ENLARGE, ID_VECTOR_SHRINK, ContourVectorFrame::OnVectors)
  EVT_MENU_RANGE(ID_SHOW_VECTORS, ID_HIDE_VECTORS, ContourVectorFrame::OnVectors)
  EVT_MENU_RANGE(ID_LEVEL_BED, ID_LEVEL_DOWN, ContourVectorFrame::OnLevel)
  EVT_MENU(ID_LEVEL_BED_SURFACE, ContourVectorFrame::OnLevel)
wxEND_EVENT_TABLE()
// clang-format on

ContourVectorFrame::ContourVectorFrame(wxFrame*, const wxString& caption, int slot) : ResultViewFrame(caption, slot) {
  XOffset = 0;
  YOffset = 0;
  // Both are static, so opening another window also puts the open contour vector windows back to
  // automatic range and block 1 at their next drawing.
  RangeMode = 0;
  ViewBlock = 1;

  wxMenu* file = FileMenu();
  wxMenu* grid = PlainMenu({{"Show", ID_GRID_SHOW}, {"Hide", ID_GRID_HIDE}, {"Block1", ID_BLOCK1}, {"Block2", ID_BLOCK2}});
  wxMenu* scale = PlainMenu({{"Enlarge\tPgUp", ID_VIEW_ENLARGE},
                             {"Shrink\tPgDn", ID_VIEW_SHRINK},
                             {"&Values", ID_VIEW_VALUES},
                             {"Change colour", ID_CHANGE_COLOUR},
                             {"Colourshade", ID_COLOURSHADE},
                             {"Line thickness", ID_LINE_THICKNESS}});
  wxMenu* move = MoveMenu();
  wxMenu* variable = new wxMenu;
  for (const VariableItem& v : kVariables) variable->Append(v.id, v.label, "");
  wxMenu* vector = PlainMenu({{"Hide vectors", ID_HIDE_VECTORS},
                              {"Show vectors", ID_SHOW_VECTORS},
                              {"Vector enlarge\te", ID_VECTOR_ENLARGE},
                              {"Vector shrink\ts", ID_VECTOR_SHRINK},
                              {"Vector colour", ID_VECTOR_COLOUR},
                              {"Vector thickness", ID_VECTOR_THICKNESS},
                              {"Vector interval", ID_VECTOR_INTERVAL},
                              {"Vector level", ID_VECTOR_LEVEL}});
  wxMenu* level = PlainMenu({{"Bed\tCtrl-B", ID_LEVEL_BED},
                             {"Surface\tCtrl-S", ID_LEVEL_SURFACE},
                             {"Up\t+", ID_LEVEL_UP},
                             {"Down\t-", ID_LEVEL_DOWN},
                             {"Bed/Surface", ID_LEVEL_BED_SURFACE}});
  wxMenu* timer = PlainMenu({{"Update window \tu", ID_VIEW_UPDATE_NOW},
                             {"Update every 1 second\t1", ID_VIEW_EVERY_1S},
                             {"Update every 10 seconds", ID_VIEW_EVERY_10S},
                             {"Update every 100 seconds", ID_VIEW_EVERY_100S},
                             {"Stop automatic updates \ts", ID_VIEW_STOP_UPDATES}});
  SetMenuBar(MenuBarOf({{file, "File"}, {grid, "Grid"}, {scale, "Scale"}, {move, "Move"}, {variable, "Variable"}, {vector, "Vector"}, {level, "&Level"}, {timer, "&Timer"}}));
  SetSize(600, 500);
}

ContourVectorFrame::~ContourVectorFrame() {
  // The timer's ticks redraw the window whose command made it, so one made by this window must not
  // outlive it. FreeSlot is called here because a base class destructor would no longer reach this
  // override.
  StopOwnedTimer(VectorViewTimer);
  FreeSlot();
}

void ContourVectorFrame::FreeSlot() {
  // The slot is cleared only while it still holds this window, so a second call, or one after the
  // slot went to another window, changes nothing.
  if (WindowIndex >= 0 && WindowIndex < 10 && ContourVectorFrames[WindowIndex] == this)
    ContourVectorFrames[WindowIndex] = nullptr;
}

bool ContourVectorFrame::ComputeFit(ViewFit* fit) {
  double unzoomed = 0.0;
  // On failure the arrow scale is left unset and the caller gets false. The arrow scale starts
  // from the unzoomed pixel scale because the drawing leaves view.Scale out of the arrow length.
  if (!FitPlanInto(FitArea(), FrameWidth, FrameHeight, &fit->scale, &fit->xoff, &fit->yoff, &unzoomed)) return false;
  // Arrows that stay apart: the longest as long as their spacing.
  fit->vector = StartArrowScale(unzoomed);
  return true;
}

void ContourVectorFrame::Draw() {
  Paint([this](Canvas& canvas) {
    ContourVectorView view;
    view.Variable = Variable;
    view.Scale = Scale;
    view.VectorScale = VectorScale;
    view.XOffset = XOffset;
    view.YOffset = YOffset;
    view.VectorsShown = VectorsShown;
    view.ChangeColour = ChangeColour;
    view.ColourShade = ColourShade;
    view.VectorColour = VectorColour;
    view.VectorThickness = VectorThickness;
    view.VectorInterval = VectorInterval;
    view.LineThickness = LineThickness;
    view.VectorLevel = VectorLevel;
    view.FrameWidth = FrameWidth;
    view.FrameHeight = FrameHeight;
    view.ViewBlock = ViewBlock;
    view.RangeMode = RangeMode;
    view.Clip = DrawingArea();
    const ContourVectorScales scales = DrawContourVectorMap(view, canvas);
    // PixelScale is static and holds the scale of whichever window was drawn last; ArrowFactor
    // belongs to this window.
    PixelScale = scales.PixelScale;
    ArrowFactor = scales.ArrowFactor;
  });
}

void ContourVectorFrame::OnGridShow(wxCommandEvent&) {
  GridShown = 1;
  Notice(kNoGridLinesHere);
}

void ContourVectorFrame::OnGridHide(wxCommandEvent&) {
  GridShown = 0;
  Notice(kNoGridLinesHere);
}

void ContourVectorFrame::OnBlock1(wxCommandEvent&) {
  if (ShowPlanBlock(1, &ViewBlock)) Draw();
}

void ContourVectorFrame::OnBlock2(wxCommandEvent&) {
  if (ShowPlanBlock(2, &ViewBlock)) Draw();
}

void ContourVectorFrame::OnScaleValues(wxCommandEvent&) {
  // The value -1 marks the range as waiting for the dialog, so it is set before the dialog opens;
  // nothing is redrawn here.
  RangeMode = -1;
  OpenContourBox();
}

void ContourVectorFrame::OnChangeColour(wxCommandEvent&) {
  ChangeColour = ChangeColour == 0 ? 1 : 0;
  Draw();
}

void ContourVectorFrame::OnColourShade(wxCommandEvent&) {
  // The next mode is tested before it is stored, so a refusal keeps the present shading. Under
  // slides with mode 2 refused, the window stays at 0 and each further click tries 2 again.
  const int next = NextColourShade(ColourShade);
  if (!ShadeComputed(next)) {
    RefuseNotComputed(ShadeName(next), this);
    return;
  }
  ColourShade = next;
  Draw();
}

void ContourVectorFrame::OnLineThickness(wxCommandEvent&) {
  LineThickness = LineThickness == 1 ? 2 : 1;
  Draw();
}

void ContourVectorFrame::OnVariable(wxCommandEvent& event) {
  for (const VariableItem& v : kVariables) {
    if (v.id != event.GetId()) continue;
    // A variable whose arrays this case lacks is never read.
    const PlanSelection wanted{v.code, ViewZCode.load(std::memory_order_relaxed),
                               ViewBedLayer.load(std::memory_order_relaxed), ViewSize.load(std::memory_order_relaxed)};
    // The check comes before Variable is set, so a refusal keeps the previous variable. Z code,
    // layer and size come from shared values, so the answer can differ from one click to the next.
    if (!PlanComputed(wanted)) {
      RefuseNotComputed(v.label, this);
      return;
    }
    Variable = v.code;
    Draw();
    return;
  }
}

void ContourVectorFrame::OnVectors(wxCommandEvent& event) {
  // Enlarge and shrink are not inverses: 1.3 * 0.8 = 1.04, so one of each leaves the arrows 4
  // percent longer. The interval runs from 1 to 6 and then back to 1. An unknown id returns before
  // the redraw.
  switch (event.GetId()) {
    case ID_HIDE_VECTORS: VectorsShown = 0; break;
    case ID_SHOW_VECTORS: VectorsShown = 1; break;
    case ID_VECTOR_ENLARGE: VectorScale *= 1.3; break;
    case ID_VECTOR_SHRINK: VectorScale *= 0.8; break;
    case ID_VECTOR_COLOUR: VectorColour = VectorColour == 0 ? 1 : 0; break;
    case ID_VECTOR_THICKNESS: VectorThickness = VectorThickness == 1 ? 2 : 1; break;
    case ID_VECTOR_INTERVAL: VectorInterval = VectorInterval > 5 ? 1 : VectorInterval + 1; break;
    case ID_VECTOR_LEVEL: VectorLevel = VectorLevel == 0 ? 1 : 0; break;
    default: return;
  }
  Draw();
}

void ContourVectorFrame::OnLevel(wxCommandEvent& event) {
  // The menu id itself goes to StepSharedLevel, so these id numbers cannot be changed here alone.
  // When it returns false, a notice takes the place of the redraw.
  if (StepSharedLevel(event.GetId()))
    Draw();
  else
    Notice(kBedSurfaceHere);
}

int OpenContourVectorMap() {
  return OpenResultView(
      ContourVectorFrames,
      [](int slot) { return wxString::Format("KORVU 2wx contour vector map case %s, win %d", GetTitle().c_str(), slot); },
      [](const wxString& caption, int slot) -> ResultViewFrame* { return new ContourVectorFrame(nullptr, caption, slot); });
}
