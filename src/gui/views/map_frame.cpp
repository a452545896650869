/*
 * Builds the plan view window and turns its menu commands into drawing state. The handlers alter a
 * few fields and call Draw, which copies them into a PlanView and passes that to DrawPlanView, so
 * the drawing gets its settings from the copy and not from the window. Number modes are checked
 * against the options and arrays of the case before they are stored. The block shown is static and
 * common to the plan view windows, while the other settings and the update timer belong to one
 * window.
 */
#include "gui/views/map_frame.h"

#include "gui/views/arrow.h"
#include "gui/views/contour_map.h"

#include <wx/menu.h>

#include "control/params.h"
#include "gui/views/plan_view.h"
#include "model/arrays.h"
#include "model/runstate.h"

ResultViewFrame* MapFrames[10] = {};
int MapFrame::ViewBlock = 1;

namespace {

// The event table binds several of these as ranges, so the ids of a group must stay consecutive
// and no foreign id may fall between them. The tracer, 3104, lies outside 1160 to 1166 and needs
// its own entry; the level ids lie between the two vector pairs, which therefore have one range
// each.
enum MapId {
  ID_GRID_SHOW = 1135,
  ID_GRID_HIDE = 1136,
  ID_BLOCK1 = 1140,
  ID_BLOCK2 = 1141,
  ID_BLOCK3 = 1142,
  ID_ALL_BLOCKS = 1238,
  ID_THICK_LINES = 1200,
  ID_SHOW_VECTORS = 10209,
  ID_HIDE_VECTORS = 10210,
  ID_VECTOR_ENLARGE = 10202,
  ID_VECTOR_SHRINK = 10203,
  ID_NUMBERS_NONE = 1160,
  ID_NUMBERS_CELLS = 1161,
  ID_NUMBERS_BED = 1162,
  ID_NUMBERS_SLIDE = 1163,
  ID_NUMBERS_PRESSURE = 1164,
  ID_NUMBERS_ROUTE = 1165,
  ID_NUMBERS_SURFACE_CHANGE = 1166,
  ID_NUMBERS_TRACER = 3104,
  ID_LEVEL_BED = 10204,
  ID_LEVEL_SURFACE = 10205,
  ID_LEVEL_UP = 10206,
  ID_LEVEL_DOWN = 10207,
};

// A block offered by "Block2" and "Block3": it exists and holds more than ten cells.
bool Offered(int b) { return b <= NoBlocks && BlockTable[b].lastcell > 10; }

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MapFrame, ResultViewFrame)
  EVT_MENU_RANGE(ID_GRID_SHOW, ID_GRID_HIDE, MapFrame::OnGrid)
  EVT_MENU_RANGE(ID_BLOCK1, ID_BLOCK3, MapFrame::OnGrid)
  EVT_MENU(ID_ALL_BLOCKS, MapFrame::OnGrid)
  EVT_MENU(ID_THICK_LINES, MapFrame::OnGrid)
  EVT_MENU_RANGE(ID_VECTOR_ENLARGE, ID_VECTOR_SHRINK, MapFrame::OnVectors)
  EVT_MENU_RANGE(ID_SHOW_VECTORS, ID_HIDE_VECTORS, MapFrame::OnVectors)
  EVT_MENU_RANGE(ID_NUMBERS_NONE, ID_NUMBERS_SURFACE_CHANGE, MapFrame::OnNumbers)
  EVT_MENU(ID_NUMBERS_TRACER, MapFrame::OnNumbers)
  EVT_MENU_RANGE(ID_LEVEL_BED, ID_LEVEL_DOWN, MapFrame::OnLevel)
wxEND_EVENT_TABLE()
// clang-format on

MapFrame::MapFrame(wxFrame*, const wxString& caption, int slot) : ResultViewFrame(caption, slot) {
  XOffset = 0;
  YOffset = 100;
  // Static: opening another plan view also sends the open ones back to block 1 at their next draw.
  ViewBlock = 1;

  wxMenu* file = FileMenu();
  wxMenu* grid = PlainMenu({{"Show", ID_GRID_SHOW},
                            {"Hide", ID_GRID_HIDE},
                            {"Block1", ID_BLOCK1},
                            {"Block2", ID_BLOCK2},
                            {"Block3", ID_BLOCK3},
                            {"All blocks", ID_ALL_BLOCKS},
                            {"Thick/thin lines", ID_THICK_LINES}});
  wxMenu* scale = PlainMenu({{"Enlarge\tPgUp", ID_VIEW_ENLARGE}, {"Shrink\tPgDn", ID_VIEW_SHRINK}});
  wxMenu* move = MoveMenu();
  wxMenu* vector = VectorMenu();
  wxMenu* numbers = new wxMenu;
  numbers->Append(ID_NUMBERS_NONE, "None\tn", "");
  // The menu is built once, when the window opens. OnNumbers tests the slide, route and tracer
  // options again when the command arrives.
  if (SlideOption > 0) numbers->Append(ID_NUMBERS_SLIDE, "Slide\ts", "");
  numbers->Append(ID_NUMBERS_CELLS, "Cells", "");
  numbers->Append(ID_NUMBERS_BED, "Bed\tb", "");
  numbers->Append(ID_NUMBERS_PRESSURE, "Pressure", "");
  numbers->Append(ID_NUMBERS_SURFACE_CHANGE, "Surface change", "");
  if (F371Option > 0) numbers->Append(ID_NUMBERS_ROUTE, "Rute", "");
  if (F433Option > 0) numbers->Append(ID_NUMBERS_TRACER, "Tracer", "");
  wxMenu* level = PlainMenu({{"Bed\tCtrl-B", ID_LEVEL_BED},
                             {"Surface\tCtrl-S", ID_LEVEL_SURFACE},
                             {"Up\t+", ID_LEVEL_UP},
                             {"Down\t-", ID_LEVEL_DOWN}});
  wxMenu* timer = PlainMenu({{"Update window\tu", ID_VIEW_UPDATE_NOW},
                             {"Update every 1 second\t1", ID_VIEW_EVERY_1S},
                             {"Update every 10 seconds", ID_VIEW_EVERY_10S},
                             {"Update every 100 seconds", ID_VIEW_EVERY_100S},
                             {"Stop automatic updates\ts", ID_VIEW_STOP_UPDATES}});
  SetMenuBar(MenuBarOf({{file, "File"}, {grid, "Grid"}, {scale, "Scale"}, {move, "Move"}, {vector, "Vector"}, {numbers, "Numbers"}, {level, "Level"}, {timer, "Timer"}}));
  SetSize(600, 500);
}

// The slot is released here because the base destructor can no longer reach this class's FreeSlot.
MapFrame::~MapFrame() {
  StopOwnedTimer(UpdateTimer);
  FreeSlot();
}

// Clears the slot only if it still holds this window, so a repeated call has no effect on a slot
// that has been given to another one.
void MapFrame::FreeSlot() {
  if (WindowIndex >= 0 && WindowIndex < 10 && MapFrames[WindowIndex] == this) MapFrames[WindowIndex] = nullptr;
}

// FitPlanInto writes the zoom and offsets straight into the fit and also gives the scale without
// zoom, from which the arrow scale is taken. When it fails, the arrow scale is not set and the
// caller gets false.
bool MapFrame::ComputeFit(ViewFit* fit) {
  double unzoomed = 0.0;
  if (!FitPlanInto(FitArea(), FrameWidth, FrameHeight, &fit->scale, &fit->xoff, &fit->yoff, &unzoomed)) return false;
  // Arrows that stay apart: the longest as long as their spacing.
  fit->vector = StartArrowScale(unzoomed);
  return true;
}

void MapFrame::Draw() {
  Paint([this](Canvas& canvas) {
    PlanView view;
    view.Scale = Scale;
    view.VectorScale = VectorScale;
    view.XOffset = XOffset;
    view.YOffset = YOffset;
    view.GridShown = GridShown;
    view.VectorsShown = VectorsShown;
    view.NumbersMode = NumbersMode;
    view.ThickLines = ThickLines;
    view.Level = Level;
    view.FrameWidth = FrameWidth;
    view.FrameHeight = FrameHeight;
    view.ViewBlock = ViewBlock;
    // The clip is a little larger than FitArea: with a frame of 600 by 500 it runs from (2, 100)
    // to (598, 415), while the fitted grid ends at 410, leaving the texts and legends outside it.
    view.Clip = DrawingArea();
    DrawPlanView(view, canvas);
  });
}

void MapFrame::OnGrid(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_GRID_SHOW: GridShown = 1; break;
    case ID_GRID_HIDE: GridShown = 0; break;
    case ID_BLOCK1: ViewBlock = 1; break;
    // A block that is not offered leaves the shown block as it was; the window is still redrawn.
    case ID_BLOCK2:
      if (Offered(2)) ViewBlock = 2;
      break;
    case ID_BLOCK3:
      if (Offered(3)) ViewBlock = 3;
      break;
    case ID_ALL_BLOCKS: ViewBlock = 0; break;
    case ID_THICK_LINES: ThickLines = ThickLines == 0 ? 1 : 0; break;
    default: return;
  }
  Draw();
}

// The command edits the two fields through the pointers, and its result decides whether a redraw
// follows.
void MapFrame::OnVectors(wxCommandEvent& event) {
  if (ApplyVectorCommand(event.GetId(), &VectorsShown, &VectorScale)) Draw();
}

// The new mode is kept in a local until the checks have passed, so a refused command leaves the
// present numbers on the screen. The label serves only the message of the refusal.
void MapFrame::OnNumbers(wxCommandEvent& event) {
  int mode = kNumbersNone;
  const char* label = "";
  switch (event.GetId()) {
    case ID_NUMBERS_NONE: mode = kNumbersNone; break;
    // From another mode the first press gives kNumbersSlide, the second kNumbersRegions and the
    // third kNumbersSlide again.
    case ID_NUMBERS_SLIDE:
      if (SlideOption <= 0) return;
      // Pressing again switches between the flags and their positions in BVal.
      mode = NumbersMode == kNumbersSlide ? kNumbersRegions : kNumbersSlide;
      label = "Slide";
      break;
    case ID_NUMBERS_CELLS: mode = kNumbersCells; break;
    case ID_NUMBERS_BED: mode = kNumbersBed, label = "Bed"; break;
    case ID_NUMBERS_PRESSURE: mode = kNumbersPressure, label = "Pressure"; break;
    case ID_NUMBERS_SURFACE_CHANGE: mode = kNumbersSurfaceChange, label = "Surface change"; break;
    case ID_NUMBERS_ROUTE:
      if (F371Option <= 0) return;
      mode = kNumbersRoute;
      break;
    case ID_NUMBERS_TRACER:
      if (F433Option <= 0) return;
      mode = kNumbersTracer, label = "Tracer";
      break;
    default: return;
  }
  // Numbers whose arrays this case lacks are never read.
  if (!PlanNumbersComputed(mode)) {
    RefuseNotComputed(label, this);
    return;
  }
  NumbersMode = mode;
  Draw();
}

// Up and Down keep Level between 0 and znumber. With znumber 5, Up stops at 5, and Down goes 5, 4,
// 3, 2, 1, 0 and then stays at 0.
void MapFrame::OnLevel(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_LEVEL_BED: Level = 0; break;
    case ID_LEVEL_SURFACE: Level = znumber; break;
    case ID_LEVEL_UP:
      if (Level < znumber) ++Level;
      break;
    case ID_LEVEL_DOWN: Level = Level >= 2 ? Level - 1 : 0; break;
    default: return;
  }
  Draw();
}

// The two functions passed on make the caption and the window for the slot that is chosen, so the
// search for a slot can be shared by the view classes.
int OpenMapView() {
  return OpenResultView(
      MapFrames,
      [](int slot) { return wxString::Format("KORVU 2wx plan view vectors case %s, win %d", GetTitle().c_str(), slot); },
      [](const wxString& caption, int slot) -> ResultViewFrame* { return new MapFrame(nullptr, caption, slot); });
}
