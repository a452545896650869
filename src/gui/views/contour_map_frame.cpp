/*
 * Builds the contour map windows, turns their menu commands into view state and has the picture
 * drawn from it. Most command handlers check the request, change the state and call Draw, which
 * copies the state into a ContourMapView for DrawContourMap. The shown block and the range mode
 * are static, so a change made in one window reaches the others at their next draw. One table both
 * fills the Variable menu and resolves its commands. Windows are opened through OpenResultView,
 * and their entries in ContourMapFrames are cleared by FreeSlot or the destructor.
 */
#include "gui/views/contour_map_frame.h"

#include <wx/menu.h>

#include <algorithm>
#include <string>

#include "control/params.h"
#include "gui/views/contour_map.h"
#include "gui/views/plan_variables.h"
#include "gui/views/range_dialog.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/shared_values.h"

// The length 10 is repeated in the index tests of the destructor and FreeSlot; change all three
// together.
ResultViewFrame* ContourMapFrames[10] = {};
int ContourMapFrame::RangeMode = 0;
int ContourMapFrame::ViewBlock = 1;

namespace {

// The order and spacing of the values matter. The event table catches levels, bed layers and sizes
// as ranges, and OnSedimentSize computes the size as id - 2990, so 2997 is size 7. Id 2990 itself
// is a variable item, which is why the sizes start at 2991.
enum ContourMapId {
  ID_GRID_SHOW = 1135,
  ID_GRID_HIDE = 1136,
  ID_BLOCK1 = 1140,
  ID_BLOCK2 = 1141,
  ID_LINE_THICKNESS = 4001,
  ID_LEVEL_BED = 10204,
  ID_LEVEL_SURFACE = 10205,
  ID_LEVEL_UP = 10206,
  ID_LEVEL_DOWN = 10207,
  ID_LEVEL_BED_SURFACE = 10208,
  ID_TOP_BED_LAYER = 3100,
  ID_LOWEST_BED_LAYER = 3101,
  ID_BED_LAYER_PLUS = 3102,
  ID_BED_LAYER_MINUS = 3103,
  ID_SIZE_SUM = 3099,
  ID_SIZE_1 = 2991,
  ID_SIZE_20 = 3010,
};

// Conditions under which a Variable item exists.
enum class Offered { kAlways, kSlides, kFilter, kTracer, kInflow };

struct VariableEntry {
  ContourVariableItem item;
  Offered offered;
};

// The order here is the order of the Variable menu. Each id must also lie in one of the OnVariable
// ranges of the event table, or its menu item would reach no handler. Three entries share code 'Z'
// and differ only in the subcode; a subcode of 0 leaves the window's current subcode as it is.
const VariableEntry kVariables[] = {
    {{"Horizontal velocity", 2804, 'u', 0}, Offered::kAlways},
    {{"Vertical velocity", 2805, 'w', 0}, Offered::kAlways},
    {{"Pressure", 2806, 'p', 0}, Offered::kAlways},
    {{"Turbulent kinetic energy", 2808, 'k', 0}, Offered::kAlways},
    {{"Epsilon", 2809, 'e', 0}, Offered::kAlways},
    {{"Waterlevel", 2815, 'v', 0}, Offered::kAlways},
    {{"Bed level", 2816, 'z', 0}, Offered::kAlways},
    {{"Depth", 2814, 'y', 0}, Offered::kAlways},
    {{"Bed shear stress", 2812, 'm', 0}, Offered::kAlways},
    {{"Bed changes", 2818, 's', 0}, Offered::kAlways},
    {{"Sand slide movements", 2980, 'M', 0}, Offered::kSlides},
    {{"Sediment concentration", 2817, 'c', 0}, Offered::kAlways},
    {{"Bed form height", 2819, 'b', 0}, Offered::kAlways},
    {{"Bed sediment thickness", 2820, 't', 0}, Offered::kAlways},
    {{"Bed sediment fraction", 2822, 'f', 0}, Offered::kAlways},
    {{"Bed roughness", 2813, 'r', 0}, Offered::kAlways},
    {{"Roughness to depth ratio", 2946, 'h', 0}, Offered::kAlways},
    {{"Bed cohesion", 3105, 'j', 0}, Offered::kAlways},
    {{"Groundwater level", 2982, 'G', 0}, Offered::kSlides},
    {{"Froude number", 2981, 'F', 0}, Offered::kAlways},
    {{"Turbulent diffusion", 2807, 'd', 0}, Offered::kAlways},
    {{"Bedchange this dt", 2987, 'U', 0}, Offered::kAlways},
    {{"Secondary currents", 2989, 'C', 0}, Offered::kAlways},
    {{"Pressure correction", 2285, 'R', 0}, Offered::kAlways},
    {{"Safety factor", 2990, 'Z', 101}, Offered::kSlides},
    {{"Bedchange history", 2986, 'X', 0}, Offered::kFilter},
    {{"Secondary current history", 2988, 'Z', 100}, Offered::kFilter},
    {{"Tracer", 3104, 'Z', 104}, Offered::kTracer},
    {{"Bed change defect", 2821, 'Q', 0}, Offered::kInflow},
    {{"Porosity", 3106, 'P', 0}, Offered::kAlways},
};

bool IsOffered(Offered o) {
  switch (o) {
    case Offered::kAlways: return true;
    case Offered::kSlides: return SlideOption > 0;
    case Offered::kFilter: return F404Option > 0;
    case Offered::kTracer: return F433Option > 0;
    case Offered::kInflow: return F277Option > 0;
  }
  return false;
}

// Ignores the Offered condition, so a caller must check availability itself. The result is null
// for ids that the event ranges let through but no entry uses, such as 2810.
const VariableEntry* FindVariable(int id) {
  for (const VariableEntry& e : kVariables)
    if (e.item.id == id) return &e;
  return nullptr;
}

}  // namespace

// Copies the offered items in table order and returns the number written. Items beyond the
// capacity are dropped without notice, so a result equal to the capacity may mean a shortened
// list.
int ContourVariableItems(ContourVariableItem* out, int capacity) {
  int n = 0;
  for (const VariableEntry& e : kVariables)
    if (IsOffered(e.offered) && n < capacity) out[n++] = e.item;
  return n;
}

// clang-format off
wxBEGIN_EVENT_TABLE(ContourMapFrame, ResultViewFrame)
  EVT_MENU(ID_GRID_SHOW, ContourMapFrame::OnGridShow)
  EVT_MENU(ID_GRID_HIDE, ContourMapFrame::OnGridHide)
  EVT_MENU(ID_BLOCK1, ContourMapFrame::OnBlock1)
  EVT_MENU(ID_BLOCK2, ContourMapFrame::OnBlock2)
  EVT_MENU(ID_VIEW_VALUES, ContourMapFrame::OnScaleValues)
  EVT_MENU(ID_LINE_THICKNESS, ContourMapFrame::OnLineThickness)
  EVT_MENU_RANGE(ID_LEVEL_BED, ID_LEVEL_DOWN, ContourMapFrame::OnLevel)
  EVT_MENU(ID_LEVEL_BED_SURFACE, ContourMapFrame::OnLevel)
  EVT_MENU_RANGE(ID_TOP_BED_LAYER, ID_BED_LAYER_MINUS, ContourMapFrame::OnBedLayer)
  EVT_MENU_RANGE(2285, 2285, ContourMapFrame::OnVariable)
  EVT_MENU_RANGE(2804, 2822, ContourMapFrame::OnVariable)
  EVT_MENU_RANGE(2946, 2946, ContourMapFrame::OnVariable)
  EVT_MENU_RANGE(2980, 2990, ContourMapFrame::OnVariable)
  EVT_MENU_RANGE(3104, 3106, ContourMapFrame::OnVariable)
  EVT_MENU_RANGE(ID_SIZE_1, ID_SIZE_20, ContourMapFrame::OnSedimentSize)
  EVT_MENU(ID_SIZE_SUM, ContourMapFrame::OnSedimentSize)
wxEND_EVENT_TABLE()
// clang-format on

ContourMapFrame::ContourMapFrame(wxFrame*, const wxString& caption, int slot) : ResultViewFrame(caption, slot) {
  // RangeMode and ViewBlock are static, so opening a further map also puts the windows already
  // open back to automatic range and block 1 at their next draw.
  XOffset = 0;
  YOffset = 100;
  RangeMode = 0;
  ViewBlock = 1;

  auto menu = PlainMenu;
  wxMenu* file = FileMenu();
  wxMenu* grid = menu({{"Show", ID_GRID_SHOW}, {"Hide", ID_GRID_HIDE}, {"Block1", ID_BLOCK1}, {"Block2", ID_BLOCK2}});
  // wxWidgets takes the text after a tab in a label as the item's keyboard shortcut, so editing a
  // label can change a key.
  wxMenu* scale = menu({{"Enlarge\tPgUp", ID_VIEW_ENLARGE},
                        {"Shrink\tPgDn", ID_VIEW_SHRINK},
                        {"Values", ID_VIEW_VALUES},
                        {"Line thickness", ID_LINE_THICKNESS}});
  wxMenu* move = MoveMenu();
  wxMenu* level = menu({{"Bed\tCtrl-B", ID_LEVEL_BED},
                        {"Surface\tCtrl-S", ID_LEVEL_SURFACE},
                        {"Up\t+", ID_LEVEL_UP},
                        {"Down\t-", ID_LEVEL_DOWN},
                        {"Bed/Surface", ID_LEVEL_BED_SURFACE},
                        {"Top bed layer", ID_TOP_BED_LAYER},
                        {"Lowest bed layer", ID_LOWEST_BED_LAYER},
                        {"Bed layer +", ID_BED_LAYER_PLUS},
                        {"Bed layer -", ID_BED_LAYER_MINUS}});
  wxMenu* variable = new wxMenu;
  // The conditions are evaluated once, while the menu is built; an option that changes later does
  // not add or remove items in this window.
  for (const VariableEntry& e : kVariables)
    if (IsOffered(e.offered)) variable->Append(e.item.id, e.item.label, "");
  wxMenu* timer = menu({{"Update window \tu", ID_VIEW_UPDATE_NOW},
                        {"Update every 1 second\t1", ID_VIEW_EVERY_1S},
                        {"Update every 10 seconds", ID_VIEW_EVERY_10S},
                        {"Update every 100 seconds", ID_VIEW_EVERY_100S},
                        {"Stop automatic updates \ts", ID_VIEW_STOP_UPDATES}});
  wxMenu* size = new wxMenu;
  size->Append(ID_SIZE_SUM, "Sum", "");
  // All twenty sizes are listed whatever NoSizes is; OnSedimentSize limits the choice when it is
  // made.
  for (int k = 1; k <= 20; ++k) size->Append(2990 + k, std::to_string(k), "");

  SetMenuBar(MenuBarOf({{file, "File"}, {grid, "Grid"}, {scale, "Scale"}, {move, "Move"}, {variable, "Variable"}, {level, "&Level"}, {timer, "&Timer"}, {size, "Sediment size"}}));
  SetSize(600, 500);
}

ContourMapFrame::~ContourMapFrame() {
  // The slot is cleared only while it still points to this window, so a newer window that has
  // taken over the index keeps its entry. After FreeSlot has run, the test fails and nothing more
  // is done.
  StopOwnedTimer(UpdateTimer);
  // A window destroyed by the main window's Quit keeps no slot either.
  if (WindowIndex >= 0 && WindowIndex < 10 && ContourMapFrames[WindowIndex] == this) ContourMapFrames[WindowIndex] = nullptr;
}

void ContourMapFrame::FreeSlot() {
  if (WindowIndex >= 0 && WindowIndex < 10 && ContourMapFrames[WindowIndex] == this) ContourMapFrames[WindowIndex] = nullptr;
}

PictureArea ContourMapFrame::FitArea() const { return ContourMapDataArea(FrameWidth, FrameHeight); }

PictureArea ContourMapFrame::DrawingArea() const {
  const PictureArea fit = FitArea();
  // Slightly wider than the fitted area, so that lines at the edge of a fitted grid are not cut.
  // The lower edge stops at the legend band: a frame 500 high gives 500 - 235 = 265.
  return {fit.x0 - 8, fit.y0 - 5, fit.x1 + 8, FrameHeight - kContourLegendBand};
}

bool ContourMapFrame::ComputeFit(ViewFit* fit) {
  return FitContourMap(FrameWidth, FrameHeight, &fit->scale, &fit->xoff, &fit->yoff);
}

void ContourMapFrame::Draw() {
  // State added to the window affects the picture only if it is also copied here, since
  // DrawContourMap receives nothing else from the frame.
  Paint([this](Canvas& canvas) {
    ContourMapView view;
    view.Variable = Variable;
    view.VariableSubcode = VariableSubcode;
    view.BedLayer = BedLayer;
    view.SizeClass = SizeClass;
    view.Scale = Scale;
    view.XOffset = XOffset;
    view.YOffset = YOffset;
    view.LineThickness = LineThickness;
    view.FrameWidth = FrameWidth;
    view.FrameHeight = FrameHeight;
    view.ViewBlock = ViewBlock;
    view.RangeMode = RangeMode;
    view.Clip = DrawingArea();
    DrawContourMap(view, canvas);
  });
}

void ContourMapFrame::OnGridShow(wxCommandEvent&) {
  // GridShown is not passed on by Draw, so the picture stays the same and the notice is the only
  // response.
  GridShown = 1;
  Notice(kNoGridLinesHere);
}

void ContourMapFrame::OnGridHide(wxCommandEvent&) {
  GridShown = 0;
  Notice(kNoGridLinesHere);
}

void ContourMapFrame::OnBlock1(wxCommandEvent&) {
  if (ShowPlanBlock(1, &ViewBlock)) Draw();
}

void ContourMapFrame::OnBlock2(wxCommandEvent&) {
  if (ShowPlanBlock(2, &ViewBlock)) Draw();
}

void ContourMapFrame::OnScaleValues(wxCommandEvent&) {
  // Any nonzero mode makes the maps use the stored ContourMin and ContourMax instead of measuring
  // a range.
  RangeMode = -1;
  OpenContourBox();
}

void ContourMapFrame::OnLineThickness(wxCommandEvent&) {
  // Steps through 1, 2, 3 and back to 1; a value below 1 goes to 2 and one above 3 to 1.
  LineThickness = LineThickness <= 1 ? 2 : LineThickness == 2 ? 3 : 1;
  Draw();
}

void ContourMapFrame::OnLevel(wxCommandEvent& event) {
  // A false result means there is no new level to draw, so only the notice is given.
  if (StepSharedLevel(event.GetId()))
    Draw();
  else
    Notice(kBedSurfaceHere);
}

void ContourMapFrame::OnBedLayer(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_TOP_BED_LAYER: BedLayer = NoLayers - 1; break;
    // Bed layers count from 0 at the lowest to NoLayers - 1 at the top, and the plus and minus
    // commands stop at these ends.
    case ID_LOWEST_BED_LAYER: BedLayer = 0; break;
    case ID_BED_LAYER_PLUS: BedLayer = std::min(BedLayer + 1, NoLayers - 1); break;
    case ID_BED_LAYER_MINUS: BedLayer = std::max(BedLayer - 1, 0); break;
    default: return;
  }
  Draw();
}

void ContourMapFrame::OnVariable(wxCommandEvent& event) {
  const VariableEntry* e = FindVariable(event.GetId());
  if (e == nullptr) return;
  const ContourVariableItem& item = e->item;
  // Conditional commands test their condition again and do nothing when it fails.
  if (item.id == 3105 && CohesionOption <= 0) return;
  if ((item.id == 2986 || item.id == 2988 || item.id == 2990) && SlideOption == 0 && F404Option == 0) return;
  if (item.id == 3104 && F433Option == 0) return;
  // A variable whose arrays this case lacks is never read.
  const PlanSelection wanted{item.code, item.subcode != 0 ? item.subcode : VariableSubcode, BedLayer, SizeClass};
  if (!PlanComputed(wanted)) {
    RefuseNotComputed(item.label, this);
    return;
  }
  Variable = item.code;
  if (item.subcode != 0) VariableSubcode = item.subcode;
  // Subcodes 100 and 101 are also published to other code through an atomic; 104 stays in this
  // window. Relaxed order suffices for the value alone and orders no other data.
  if (item.subcode == 100 || item.subcode == 101) ViewZCode.store(item.subcode, std::memory_order_relaxed);
  Draw();
}

void ContourMapFrame::OnSedimentSize(wxCommandEvent& event) {
  const int id = event.GetId();
  // Size 0 stands for the sum. Sizes from 2 up are cut to NoSizes, so with 3 sizes item 7 selects
  // size 3. Size 1 is not cut, so it is refused below when there are no sizes.
  const int size = id == ID_SIZE_SUM ? 0 : id == ID_SIZE_1 ? 1 : std::min(id - 2990, NoSizes);
  if (size > std::max(NoSizes, 0) || size < 0) {
    RefuseNotComputed("Sediment size " + std::to_string(id - 2990), this);
    return;
  }
  SizeClass = size;
  Draw();
}

int OpenContourMap() {
  // OpenResultView gets the slot array and two callables, one making the caption for a slot number
  // and one creating the frame. The constructor ignores its parent argument, hence the null
  // pointer.
  return OpenResultView(
      ContourMapFrames,
      [](int slot) { return wxString::Format("KORVU 2wx contour map case %s, win %d", GetTitle().c_str(), slot); },
      [](const wxString& caption, int slot) -> ResultViewFrame* { return new ContourMapFrame(nullptr, caption, slot); });
}
