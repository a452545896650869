// The grid editor's window, menus and redraw. The picture is drawn into the back buffer in
// client coordinates: the texts above the band y = 50, the blocks, bed points and marks below.
#include "gui/shell/grid_editor_frame.h"

#include <wx/log.h>

#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gui/shell/run_guard.h"
#include "model/arrays.h"
#include "model/counts.h"
#include "model/geodata.h"
#include "model/params_gkpw.h"
#include "model/runstate.h"
#include "model/shared_values.h"

// The one open editor, or null. OpenGridEditor sets it; the destructor and ForgetWindow clear it.
GridEditorFrame* GridEditorWindow = nullptr;
// 1 while Draw is at work, which makes a nested call return at once.
int GridEditorDrawing = 0;
// The picked grid point; PickI = 0 means that nothing is picked.
int PickI = 0, PickJ = 0;
// The pick position in model coordinates, kept apart from the indices: DrawHoverLabel searches
// around it on its own.
double PickX = 400.0, PickY = 300.0;
// The corner the next left click places, 1 to 4, or 0 for none.
int CornerMode = 0;
int AddGeodataMode = 0;
// At 0, DrawBedPoints takes the colour range from the levels of the points at each redraw.
int UserColourRange = 0;
double GeoColourMin = 0.0, GeoColourMax = 0.0;
double GeodataLevel = 0.0, NewWaterLevel = 0.0;
int NewBlockCrossSections = 0, NewBlockPointsInCs = 0;
double NewBlockLevel = 0.0;
// The pixel where a bed point was last added or deleted, which keeps one held button from acting
// repeatedly on the same spot.
int LastGeoMouseX = 0, LastGeoMouseY = 0;

namespace {
// The mode texts stand one line above the editor's name ("GridEditor" at (50, 50)), the
// corner prompt one line below the block counts, so that no two texts share a place.
constexpr int kModeTextY = 30;

struct ItemSpec {
  const char* label;
  int id;  // 0: a separator
};

const ItemSpec kFileItems[] = {{"Quit GridEditor", ID_GE_QUIT}, {"Write fixpoints", ID_GE_WRITE_FIXPOINTS}};
const ItemSpec kViewItems[] = {{"Show all grid numbers", ID_GE_ALL_NUMBERS},
                               {"Show 10th grid numbers", ID_GE_10TH_NUMBERS},
                               {"Show 100th grid numbers", ID_GE_100TH_NUMBERS},
                               {"View grid cells", ID_GE_GRID_CELLS},
                               {"Line thickness", ID_GE_LINE_THICKNESS},
                               {nullptr, 0},
                               {"All blocks", ID_GE_ALL_BLOCKS},
                               {"Block 1", ID_GE_BLOCK1},
                               {"Block 2", ID_GE_BLOCK2},
                               {"Block 3", ID_GE_BLOCK3},
                               {"Block 4", ID_GE_BLOCK4},
                               {"Block 5", ID_GE_BLOCK5}};
const ItemSpec kGeodataItems[] = {{"Read geodata", ID_GE_READ_GEODATA},
                                  {"Write geodata", ID_GE_WRITE_GEODATA},
                                  {"Show geodata", ID_GE_SHOW_GEODATA},
                                  {"Hide geodata", ID_GE_HIDE_GEODATA},
                                  {"Show more points", ID_GE_MORE_POINTS},
                                  {"Show less points", ID_GE_LESS_POINTS},
                                  {nullptr, 0},
                                  {"Add/delete geodata points", ID_GE_ADD_DELETE_GEODATA},
                                  {"Stop adding/deleting geodata points", ID_GE_STOP_GEODATA}};
// The corners go round the block, and their order is that of the corner numbers 1 to 4. A change
// here has to match the prompts in DrawPicture.
const ItemSpec kAddBlockItems[] = {{"New - size", ID_GE_NEW_SIZE},
                                   {"Upstream right corner", ID_GE_CORNER1},
                                   {"Upstream left corner", ID_GE_CORNER2},
                                   {"Downstream left corner", ID_GE_CORNER3},
                                   {"Downstream right corner", ID_GE_CORNER4},
                                   {"Delete", ID_GE_DELETE_BLOCK},
                                   {"Block from koosurf", ID_GE_BLOCK_FROM_KOOSURF},
                                   {"Add nested block", ID_GE_ADD_NESTED},
                                   {"Add nested from koosurf", ID_GE_NESTED_FROM_KOOSURF}};
const ItemSpec kDefineItems[] = {{"Coordinates", ID_GE_COORDINATES},
                                 {nullptr, 0},
                                 {"Set Fixpoints all", ID_GE_FIXPOINTS_ALL},
                                 {"Set Fixpoints sides", ID_GE_FIXPOINTS_SIDES},
                                 {"Delete last Fixpoint", ID_GE_DELETE_LAST_FIXPOINT},
                                 {"Delete Fixpoint with mouse", ID_GE_DELETE_FIXPOINT_MOUSE},
                                 {"Add Fixpoints on line", ID_GE_FIXPOINTS_ON_LINE},
                                 {nullptr, 0},
                                 {"Connect points mode", ID_GE_CONNECT_MODE},
                                 {"Delete last connection", ID_GE_DELETE_CONNECTION},
                                 {"New water level", ID_GE_NEW_WATER_LEVEL}};
// The text after the tab is the menu item's shortcut key.
const ItemSpec kMoveItems[] = {
    {"Left\tLeft", ID_GE_LEFT}, {"Right\tRight", ID_GE_RIGHT}, {"Up\tUp", ID_GE_UP}, {"Down\tDown", ID_GE_DOWN}};
const ItemSpec kScaleItems[] = {{"Enlarge\tPgUp", ID_GE_ENLARGE},
                                {"Shrink\tPgDn", ID_GE_SHRINK},
                                {nullptr, 0},
                                {"Geodata squares enlarge", ID_GE_SQUARES_ENLARGE},
                                {"Geodata squares shrink", ID_GE_SQUARES_SHRINK},
                                {"Enlarge geopoint contrast", ID_GE_CONTRAST_ENLARGE},
                                {"Shrink geopoint contrast", ID_GE_CONTRAST_SHRINK},
                                {"Scale geodata point colours", ID_GE_SCALE_COLOURS},
                                {"Change colour max/min", ID_GE_COLOUR_MODE}};
const ItemSpec kGenerateItems[] = {{"Sides", ID_GE_SIDES},
                                   {nullptr, 0},
                                   {"Elliptic", ID_GE_ELLIPTIC},
                                   {"Transfinite I", ID_GE_TRANSFINITE_I},
                                   {"Transfinite J", ID_GE_TRANSFINITE_J},
                                   {nullptr, 0},
                                   {"Bed interpolation", ID_GE_BED_INTERPOLATION},
                                   {nullptr, 0},
                                   {"3D grid", ID_GE_3D_GRID}};

// Takes the table by reference, so its length is known and a new entry needs no count. The menu is
// handed over to the menu bar, which then owns it.
template <size_t N>
wxMenu* MakeMenu(const ItemSpec (&items)[N]) {
  wxMenu* menu = new wxMenu;
  for (const ItemSpec& item : items) {
    if (item.label == nullptr)
      menu->AppendSeparator();
    else
      menu->Append(item.id, item.label, "");
  }
  return menu;
}

constexpr EditorColour kBlack{0, 0, 0}, kRed{255, 0, 0}, kNavy{0, 0, 128}, kLinkGreen{0, 200, 0};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(GridEditorFrame, EditorFrame)
  EVT_MENU(ID_GE_QUIT, GridEditorFrame::OnQuit)
  EVT_MENU(ID_GE_WRITE_FIXPOINTS, GridEditorFrame::OnWriteFixpoints)
  EVT_MENU_RANGE(ID_GE_BLOCK1, ID_GE_BLOCK5, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_ALL_NUMBERS, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_10TH_NUMBERS, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_100TH_NUMBERS, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_GRID_CELLS, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_LINE_THICKNESS, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_ALL_BLOCKS, GridEditorFrame::OnView)
  EVT_MENU(ID_GE_READ_GEODATA, GridEditorFrame::OnGeodata)
  EVT_MENU(ID_GE_WRITE_GEODATA, GridEditorFrame::OnGeodata)
  EVT_MENU_RANGE(ID_GE_SHOW_GEODATA, ID_GE_LESS_POINTS, GridEditorFrame::OnGeodata)
  EVT_MENU(ID_GE_ADD_DELETE_GEODATA, GridEditorFrame::OnGeodata)
  EVT_MENU(ID_GE_STOP_GEODATA, GridEditorFrame::OnGeodata)
  EVT_MENU(ID_GE_NEW_SIZE, GridEditorFrame::OnAddBlock)
  EVT_MENU_RANGE(ID_GE_CORNER1, ID_GE_CORNER4, GridEditorFrame::OnAddBlock)
  EVT_MENU(ID_GE_DELETE_BLOCK, GridEditorFrame::OnAddBlock)
  EVT_MENU(ID_GE_BLOCK_FROM_KOOSURF, GridEditorFrame::OnAddBlock)
  EVT_MENU(ID_GE_ADD_NESTED, GridEditorFrame::OnAddBlock)
  EVT_MENU(ID_GE_NESTED_FROM_KOOSURF, GridEditorFrame::OnAddBlock)
  EVT_MENU(ID_GE_COORDINATES, GridEditorFrame::OnDefine)
  EVT_MENU_RANGE(ID_GE_FIXPOINTS_ALL, ID_GE_DELETE_LAST_FIXPOINT, GridEditorFrame::OnDefine)
  EVT_MENU(ID_GE_FIXPOINTS_SIDES, GridEditorFrame::OnDefine)
  EVT_MENU(ID_GE_DELETE_FIXPOINT_MOUSE, GridEditorFrame::OnDefine)
  EVT_MENU(ID_GE_FIXPOINTS_ON_LINE, GridEditorFrame::OnDefine)
  EVT_MENU(ID_GE_CONNECT_MODE, GridEditorFrame::OnDefine)
  EVT_MENU(ID_GE_DELETE_CONNECTION, GridEditorFrame::OnDefine)
  EVT_MENU(ID_GE_NEW_WATER_LEVEL, GridEditorFrame::OnDefine)
  EVT_MENU_RANGE(ID_GE_LEFT, ID_GE_DOWN, GridEditorFrame::OnMove)
  EVT_MENU_RANGE(ID_GE_ENLARGE, ID_GE_SHRINK, GridEditorFrame::OnScale)
  EVT_MENU_RANGE(ID_GE_SQUARES_ENLARGE, ID_GE_CONTRAST_SHRINK, GridEditorFrame::OnScale)
  EVT_MENU_RANGE(ID_GE_SCALE_COLOURS, ID_GE_COLOUR_MODE, GridEditorFrame::OnScale)
  EVT_MENU_RANGE(ID_GE_SIDES, ID_GE_TRANSFINITE_J, GridEditorFrame::OnGenerate)
  EVT_MENU(ID_GE_BED_INTERPOLATION, GridEditorFrame::OnGenerate)
  EVT_MENU(ID_GE_3D_GRID, GridEditorFrame::OnGenerate)
  EVT_LEFT_DOWN(GridEditorFrame::OnMouse)
  EVT_RIGHT_DOWN(GridEditorFrame::OnMouse)
  EVT_RIGHT_UP(GridEditorFrame::OnMouse)
  EVT_MOTION(GridEditorFrame::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

GridEditorFrame::GridEditorFrame(const wxString& caption) : EditorFrame(caption) {
  // This state lives outside the frame and outlasts a closed editor, so each new window starts it
  // afresh.
  GridEditorDrawing = 0;
  PickI = PickJ = 0;
  PickX = 400.0;
  PickY = 300.0;
  CornerMode = 0;
  AddGeodataMode = 0;
  UserColourRange = 0;
  wxMenuBar* bar = new wxMenuBar;
  bar->Append(MakeMenu(kFileItems), "File");
  bar->Append(MakeMenu(kViewItems), "View");
  bar->Append(MakeMenu(kGeodataItems), "Geodata");
  bar->Append(MakeMenu(kAddBlockItems), "Add Block");
  bar->Append(MakeMenu(kDefineItems), "Define");
  {
    wxLogNull quiet;  // the toolkit's note that it refuses the arrow keys as accelerators
    bar->Append(MakeMenu(kMoveItems), "Move");
  }
  bar->Append(MakeMenu(kScaleItems), "Scale");
  bar->Append(MakeMenu(kGenerateItems), "Generate");
  SetMenuBar(bar);
}

GridEditorFrame::~GridEditorFrame() {
  // The comparison keeps an old window from clearing the pointer to a newer one.
  if (GridEditorWindow == this) GridEditorWindow = nullptr;
}

// Clears the pointer without waiting for the destructor, so that OpenGridEditor can make a new
// window from then on.
void GridEditorFrame::ForgetWindow() {
  if (GridEditorWindow == this) GridEditorWindow = nullptr;
}

void GridEditorFrame::OnQuit(wxCommandEvent&) { Quit(); }

// The distance from XMin is cut to whole pixels before the offset is added. With XOffset 50, XMin
// 1000 and 2 pixels per unit, x = 1010.4 gives 50 + 20 = 70.
int GridEditorFrame::PixelX(double x) const { return ClampPixel(XOffset + std::trunc((x - XMin) * PixelScale)); }

// Model y grows upwards and pixel rows downwards, so the distance is taken from the window's foot.
// At height 600, YOffset 40 and 2 pixels per unit, a point 100 above YMin lies at 600 - 40 - 200 =
// 360.
int GridEditorFrame::PixelY(double y) const {
  return ClampPixel(std::trunc(WindowHeight) - YOffset - std::trunc((y - YMin) * PixelScale));
}

// Reverses PixelX except for the fraction cut off there: pixel 70 of that example gives 1010, not
// 1010.4. It relies on the scale and box of the last picture drawn.
double GridEditorFrame::WorldX(int u) const { return (u - XOffset) / PixelScale + XMin; }

// Reverses PixelY in the same way: row 360 gives -(40 + 360 - 600) / 2 = 100 above YMin.
double GridEditorFrame::WorldY(int v) const { return -(YOffset + v - WindowHeight) / PixelScale + YMin; }

void GridEditorFrame::Draw() {
  // A call made during a redraw is dropped, not queued.
  if (quitting_ || GridEditorDrawing == 1) return;  // a redraw is under way
  GridEditorDrawing = 1;
  Paint([this](EditorPainter& p, int w, int h) { DrawPicture(p, w, h); });
  GridEditorDrawing = 0;
}

// Turns the last block, whose four corners have been clicked, into a filled one: its fields, its
// levels, then its points. DrawPicture calls it, so it runs within a redraw.
void GridEditorFrame::CompleteBlock() {
  const int b = NoBlocks;
  // Leaves NewBlockArmed and the corners as they are, so a later redraw tries again, for example
  // once the worker has ended.
  if (b < 1 || !BlockInGrid(b) || WorkerAlive()) return;
  NewBlockArmed = 0;
  ViewBlockID = b;
  // Must come before FillBlockFromCorners, whose routines work on the current block.
  BlockID = b;
  BlockRecord& r = BlockTable[b];
  r.level = NewBlockKind;
  SetEditorBlockFields(b, NewBlockLevel);
  if (znumber + 1 < StructLevels)
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = NewBlockLevel;
  FillBlockFromCorners();
  // Frees the corners for the next block and ends the circles DrawPicture puts around those
  // already placed.
  for (int& c : CornerSet) c = 0;
}

// Draws the whole picture in a fixed order: finish an armed block, find the world box, set the
// scale, then draw from back to front. The pixel methods depend on XMin, YMin and PixelScale, so
// nothing may be placed before these are set.
void GridEditorFrame::DrawPicture(EditorPainter& p, int w, int h) {
  // Before the grid arrays exist, the texts and the bed points are still drawn.
  const bool grid = xcoord != nullptr && ycoord != nullptr && zval != nullptr;
  // Kept for the mouse and zoom methods, which work between redraws.
  WindowWidth = w;
  WindowHeight = h;
  const double W = w, H = h;

  // The box is rebuilt at each redraw, since an edit may have moved its edge.
  XMin = YMin = 1e20;
  // Done before the box is measured, so that the points of the new block count in this same
  // picture.
  if (NewBlockArmed == 1 && NoBlocks >= 1 && grid && CornerSet[0] && CornerSet[1] && CornerSet[2] && CornerSet[3])
    CompleteBlock();

  // World box: every block's corners, whatever its flags, and every bed point.
  double xmax = -1e20, ymax = -1e20;
  bool any = false;
  auto widen = [&](double x, double y) {
    any = true;
    XMin = std::min(XMin, x);
    YMin = std::min(YMin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  };
  if (grid)
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      if (!BlockInGrid(b)) continue;
      for (int n = 1; n <= 4; ++n) {
        int i = 0, j = 0;
        BlockCorner(b, n, &i, &j);
        widen(xcoord[i][j], ycoord[i][j]);
      }
      // The sides' points too: the sides of a curved block bulge beyond its corners.
      const BlockRecord& r = BlockTable[b];
      auto side_point = [&](int i, int j) {
        // One infinite or undefined coordinate would spoil the box and with it the scale of
        // everything drawn.
        if (InGrid(i, j) && std::isfinite(xcoord[i][j]) && std::isfinite(ycoord[i][j])) widen(xcoord[i][j], ycoord[i][j]);
      };
      for (int i = r.istart - 1; i <= r.iend; ++i) side_point(i, r.jstart - 1), side_point(i, r.jend);
      for (int j = r.jstart - 1; j <= r.jend; ++j) side_point(r.istart - 1, j), side_point(r.iend, j);
    }
  if (GeoX != nullptr)
    for (int k = 0; k < NoGeoPoints && k < GeoCapacity; ++k) widen(GeoX[k], GeoY[k]);
  // Without any point the box would keep its huge starting values, so it collapses to the origin.
  if (!any) XMin = YMin = xmax = ymax = 0.0;

  p.Clear(w, h);
  // The smaller ratio keeps both directions at one scale and in the window, and 0.8 leaves a
  // margin. In a window of 1000 by 600 a span of 100 by 100 gives min(10, 6) * 0.8 = 4.8 pixels
  // per unit. The small addition avoids dividing by a zero span.
  const double xr = xmax - XMin + 1e-5, yr = ymax - YMin + 1e-5, s0 = std::min(W / xr, H / yr) * 0.8;
  // The first picture with something in it fits it, centred, between the texts at the top and
  // the scale bar at the foot; Enlarge, Shrink and Move go on from there. A resized editor fits
  // it again and keeps the zoom and pan given since the last fit (both about the window's
  // centre, as Enlarge and Shrink zoom).
  if ((!fitted_ || w != fit_w_ || h != fit_h_) && any) {
    const double zoom = fitted_ ? Scale / fit_scale_ : 1.0;
    // The pan is what remains of the offset after zooming about the centre. With a width of 800, a
    // fitted offset of 100 and zoom 1.2, zooming alone gives 400 + 1.2 * (100 - 400) = 40, so an
    // XOffset of 70 means a pan of 30.
    const double pan_x = fitted_ ? XOffset - fit_w_ / 2.0 - zoom * (fit_x_ - fit_w_ / 2.0) : 0.0;
    const double pan_y = fitted_ ? YOffset - fit_h_ / 2.0 - zoom * (fit_y_ - fit_h_ / 2.0) : 0.0;
    double scale = 1.0;
    int xo = 0, yo = 0;
    // When no fit is found, Scale, the offsets and the stored fit stay as they are, and the next
    // redraw tries again.
    if (FitSpanInto(xr, yr, s0, h, GridEditorDataArea(w, h), &scale, &xo, &yo)) {
      // The fit is stored without zoom and pan, because the next resize measures both against it.
      fit_scale_ = scale, fit_x_ = xo, fit_y_ = yo, fit_w_ = w, fit_h_ = h;
      Scale = scale * zoom;
      XOffset = static_cast<int>(std::lround(w / 2.0 + zoom * (xo - w / 2.0) + pan_x));
      YOffset = static_cast<int>(std::lround(h / 2.0 + zoom * (yo - h / 2.0) + pan_y));
      fitted_ = true;
    }
  }
  // The small addition keeps the scale above zero, since the mouse methods divide by it.
  PixelScale = s0 * Scale + 1e-5;

  // Drawn first, so that grid lines and marks lie over the bed points.
  if (ShowGeodata == 1 && NoGeoPoints > 0 && GeoX != nullptr) {
    DrawBedPoints(p);
    p.SetTextColour(kBlack);
    p.Text(EditorText("Minlevel = %lf m, maxlevel = %lf m", GeoColourMin, GeoColourMax), static_cast<int>(W * 0.5),
           static_cast<int>(H - 50));
  }

  if (grid)
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      const BlockRecord& r = BlockTable[b];
      // ViewBlockID 0 shows every block that is not excluded by its flags. DrawHoverLabel applies
      // the same test, so labels appear only on visible blocks.
      if (r.appendkind == 1 || r.special != 0 || !(ViewBlockID == 0 || ViewBlockID == b)) continue;
      if (!BlockInGrid(b)) continue;
      p.SetPen(r.level == 0 ? kBlack : kNavy, LineWidth);
      DrawBlockLines(p, b);
    }

  // Comes before the fixpoint texts and circles, so that a point just added or deleted already
  // counts in this picture.
  if (FixpointMode == 3 || FixpointMode == 1 || FixpointMode == 2) ApplyFixpointMode();

  if (grid && NoConnections > 0) {
    p.SetPen(kLinkGreen, 1);
    // Marks the end stored as (ia, ja), for which RightButton passes the picked point.
    for (int c = 0; c < NoConnections && c < kBlockConnectionsSize; ++c) {
      const BlockConnection& l = BlockConnections[c];
      if (InGrid(l.ia, l.ja)) p.Rectangle(PixelX(xcoord[l.ia][l.ja]), PixelY(ycoord[l.ia][l.ja]), 5, 5);
    }
  }
  if (ConnectMode) {
    p.SetTextColour(kRed);
    p.Text(EditorText("Connect Points Mode: %d", NoConnections), 50, kModeTextY);
  }
  p.SetTextColour(kBlack);
  if (FixpointMode == 1) p.Text(EditorText("Add Fixpoints side %d", NoMovePointCount), 50, kModeTextY);
  if (FixpointMode == 2) p.Text(EditorText("Delete Fixpoints %d", NoMovePointCount), 50, kModeTextY);
  if (FixpointMode == 3) p.Text(EditorText("Add Fixpoints all %d", NoMovePointCount), 50, kModeTextY);

  if (grid) {
    p.SetPen(kRed, 2);
    for (int k = 1; k <= NoMovePointCount && k <= kNoMovePointCapacity; ++k) {
      const int i = NoMovePointsI[k], j = NoMovePointsJ[k];
      if (!InGrid(i, j)) continue;
      const int px = PixelX(xcoord[i][j]), py = PixelY(ycoord[i][j]);
      // Keeps the circles out of the text band at the top. Moving by 3 centres the circle of size
      // 6 on the point.
      if (py > 50) p.Circle(px - 3, py - 3, 6, 6);
    }
    if (NodeClicked == 1 || FixpointMode != 0) DrawHoverLabel(p);
  }

  p.SetTextColour(kBlack);
  p.Text("GridEditor", 50, 50);
  if (PickI > 0) {
    p.SetTextColour(kRed);
    p.Text(EditorText("Hit point (%d,%d)", PickI, PickJ), 250, 50);
  }
  p.SetTextColour(kBlack);
  static const char* const kCornerPrompts[4] = {"Add upstream right corner", "Add upstream left corner",
                                                "Add downstream left corner", "Add downsream right corner"};
  if (CornerMode >= 1 && CornerMode <= 4) p.Text(kCornerPrompts[CornerMode - 1], 250, 90);
  {
    // Inside a narrow window too.
    const std::string blocks = EditorText("NoBlocks %d, BlockID %d, ViewBlockID %d", NoBlocks, BlockID, ViewBlockID);
    int tw = 0, th = 0;
    p.TextSize(blocks, &tw, &th);
    // Starts at 300 where there is room, otherwise further left. In a window 400 wide, a text of
    // 250 starts at min(300, 146) = 146.
    p.Text(blocks, std::max(0, std::min(300, w - tw - 4)), 70);
  }

  if (BlockID > 0) {
    p.SetPen(kBlack, 2);
    if (grid && BlockInGrid(BlockID))
      for (int n = 1; n <= 4; ++n) {
        // Circles the corners clicked so far, until the block is complete.
        if (CornerSet[n - 1] != 1) continue;
        int i = 0, j = 0;
        BlockCorner(BlockID, n, &i, &j);
        p.Circle(PixelX(xcoord[i][j]) - 4, PixelY(ycoord[i][j]) - 4, 8, 8);
      }
  }
  // Scale bar.
  const int w3 = W / 3 > 0 ? static_cast<int>(W / 3) : 0;
  // The bar runs from pixel 100 to a third of the width. In a window 900 wide that is 200 pixels,
  // which the label gives as 100 meters at 2 pixels per meter.
  p.Line(100, static_cast<int>(H - 30), w3, static_cast<int>(H - 30));
  p.Line(100, static_cast<int>(H - 25), 100, static_cast<int>(H - 35));
  p.Line(w3, static_cast<int>(H - 25), w3, static_cast<int>(H - 35));
  p.SetTextColour(kBlack);
  {
    // Above the bar's ticks, which reach up to H - 35.
    const std::string length = EditorText("%.2lf meters", std::max(W / 3 - 100, 0.0) / PixelScale);
    int tw = 0, th = 0;
    p.TextSize(length, &tw, &th);
    // The text's own height decides how far it moves up. At window height 600 and text height 20,
    // min(550, 543) puts it at 543.
    p.Text(length, static_cast<int>((W / 3 + 100) * 0.5 - W / 15), std::min(static_cast<int>(H - 50), h - 37 - th));
  }
  p.Text(EditorText("Block %d", ViewBlockID), static_cast<int>(W - 100), static_cast<int>(H - 30));
  if (AddGeodataMode > 0)
    p.Text(EditorText("No. geopoints %d", NoGeoPoints), static_cast<int>(W - 170), static_cast<int>(H - 80));
}

// Colours each point by its level, from blue at the low end of the range to red at the high end.
void GridEditorFrame::DrawBedPoints(EditorPainter& p) {
  const int n = std::min(NoGeoPoints, GeoCapacity);
  if (UserColourRange == 0) {
    GeoColourMax = -1e20;
    GeoColourMin = 1e20;
    for (int k = 0; k < n; ++k) {
      GeoColourMax = std::max(GeoColourMax, GeoZ[k]);
      GeoColourMin = std::min(GeoColourMin, GeoZ[k]);
    }
  }
  // Moves both ends of the range by the same amount. For levels 0 to 10, a contrast of 0.8 gives d
  // = 1 and the range 1 to 9, while 1.2 gives d = -1 and the range -1 to 11.
  const double d = (1 - GeoContrast) * (GeoColourMax - GeoColourMin + 1e-20) * 0.5;
  GeoColourMax -= d;
  GeoColourMin += d;
  // Spreads the range over 0 to 255. The tiny term avoids a division by zero when all levels are
  // equal.
  const double f = 255 / (GeoColourMax - GeoColourMin + 1e-20);

  // Large point sets are thinned by a stride that the thinning level chooses.
  static const long long kBelow[10] = {20000,    60000,    200000,    600000,    2000000,
                                       6000000,  20000000, 60000000,  200000000, 600000000};
  // Each divisor is half the limit in the same place above, so thinning starts with a stride of 2.
  // The two tables must be changed together.
  static const long long kDivide[10] = {10000,   30000,    100000,    300000,    1000000,
                                        3000000, 10000000, 30000000,  100000000, 300000000};
  // For example, 50000 points at level 0 pass the limit of 20000 and give 50000 / 10000 = 5, so
  // 10000 points are drawn. At level 1 they stay below 60000, and all are drawn.
  long long stride = 1;
  if (n > 9999) {
    if (PointsLevel >= 0 && PointsLevel <= 9) {
      if (n >= kBelow[PointsLevel]) stride = n / kDivide[PointsLevel];
    } else if (PointsLevel == 10 && n > 1999999999) {
      stride = 2;
    }
  }
  stride = std::max(stride, 1LL);
  for (long long k = 0; k < n; k += stride) {
    const int px = PixelX(GeoX[k]), py = PixelY(GeoY[k]);
    // Leaves out points beyond the drawing limits and those in the text band.
    if (px < 1 || px > 2999 || py < 50 || py > 1999) continue;
    const double cv = std::trunc((GeoZ[k] - GeoColourMin) * f);
    // The value is limited before the conversion, because converting a double too large for the
    // integer type is undefined. A value that is not finite becomes 0.
    long long c = std::isfinite(cv) ? static_cast<long long>(std::clamp(cv, -1e15, 1e15)) : 0;
    if (ColourMode == 1) c = std::clamp(c, 0LL, 255LL);
    // In mode 0 values outside the range wrap round: 300 gives 44 and -1 gives 255. Mode 1 has
    // already limited them to the ends.
    const int low = static_cast<int>(static_cast<unsigned long long>(c) & 0xff);
    EditorColour colour{low, 0, 255 - low};
    // Mode 2 shows levels below the range in green and those above it in a light pink.
    if (ColourMode == 2 && c < 0) colour = {0, 128, 0};
    if (ColourMode == 2 && c > 255) colour = {255, 128, 255};
    p.SetPen(colour, SquareSize);
    p.Rectangle(px, py, SquareSize, SquareSize);
  }
}

// Draws every grid line of the block when OutlineView is 0, otherwise only its border, with short
// inner lines and numbers if NumberSpacing is set.
void GridEditorFrame::DrawBlockLines(EditorPainter& p, int b) {
  const BlockRecord& r = BlockTable[b];
  auto px = [&](int i, int j) { return PixelX(xcoord[i][j]); };
  auto py = [&](int i, int j) { return PixelY(ycoord[i][j]); };
  auto segment = [&](int i1, int j1, int i2, int j2) {
    // A segment needs both end points in the grid and below the text band. One that crosses the
    // band is left out whole, not cut.
    if (!InGrid(i1, j1) || !InGrid(i2, j2)) return;
    if (py(i1, j1) > 50 && py(i2, j2) > 50) p.Line(px(i1, j1), py(i1, j1), px(i2, j2), py(i2, j2));
  };
  if (OutlineView == 0) {
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) segment(i, j - 1, i, j);
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) segment(i - 1, j, i, j);
    return;
  }
  // A label at every NumberSpacing-th line; the index is whole, so the remainder test of
  // the division is an exact one.
  auto labelled = [&](int k) { return NumberSpacing > 0 && std::fabs(std::fmod(k, NumberSpacing)) < 0.001; };
  const EditorColour text{0, 0, 0};
  LabelPlaces places;  // labels where they find room beside the others
  auto label = [&](int i, int j) {
    const std::string t = EditorText("%d,%d", i, j);
    int tw = 0, th = 0;
    p.TextSize(t, &tw, &th);
    // A label that finds no room is dropped, which keeps dense grids readable.
    if (!places.Take(px(i, j), py(i, j), tw, th)) return;
    p.SetTextColour(text);
    p.Text(t, px(i, j), py(i, j));
  };
  for (int side = 0; side < 2; ++side) {  // first and last j line
    const int j = side == 0 ? r.jstart - 1 : r.jend;
    // The neighbouring line inside the block, to which the short lines at each border point run.
    const int jt = side == 0 ? r.jstart : r.jend - 1;
    // Starts at istart because each segment reaches back to i - 1.
    for (int i = r.istart; i <= r.iend; ++i) {
      segment(i - 1, j, i, j);
      if (NumberSpacing > 0) segment(i, jt, i, j);
      if (labelled(i) && px(i, j) > 0) label(i, j);
    }
  }
  for (int side = 0; side < 2; ++side) {  // first and last i line
    const int i = side == 0 ? r.istart - 1 : r.iend;
    const int it = side == 0 ? r.istart : r.iend - 1;
    // The same for the other pair of sides, so j starts at jstart.
    for (int j = r.jstart; j <= r.jend; ++j) {
      segment(i, j - 1, i, j);
      if (NumberSpacing > 0) segment(i, j, it, j);
      if (labelled(j) && py(i, j) > 50) label(i, j);
    }
  }
}

// Labels the grid point at the pick position and, outside the fixpoint modes, names it as the one
// to move.
void GridEditorFrame::DrawHoverLabel(EditorPainter& p) {
  // The grid point whose pixel lies within 4 pixels of the pixel of the pick position.
  const int sx = PixelX(PickX), sy = PixelY(PickY);
  int best_dx = 100000000, best_dy = 100000000, found_i = -1, found_j = -1;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.appendkind == 1 || r.special != 0 || !(ViewBlockID == 0 || ViewBlockID == b) || !BlockInGrid(b)) continue;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        const int dx = std::abs(PixelX(xcoord[i][j]) - sx), dy = std::abs(PixelY(ycoord[i][j]) - sy);
        // A point found earlier gives way only to one nearer in both directions: (2, 3) is
        // replaced by (1, 2), but not by (1, 3).
        if (dx <= 4 && dy <= 4 && dx < best_dx && dy < best_dy) {
          best_dx = dx;
          best_dy = dy;
          found_i = i;
          found_j = j;
        }
      }
  }
  // Nothing is near, for example after OnDefine has put the pick position far outside the grid.
  if (found_i < 0) return;
  p.SetTextColour(kRed);
  p.Text(EditorText("%d,%d", found_i, found_j), sx, sy);
  // The fixpoint modes write their own text at this same place.
  if (FixpointMode == 0) {
    p.SetTextColour(kBlack);
    p.Text(EditorText("Move point (%d,%d)", found_i, found_j), 50, kModeTextY);
  }
}

// The part of the window into which the grid is fitted: below the corner prompt at y = 90 and
// above the bed point count at h - 80. A window of 1000 by 700 leaves x from 10 to 990 and y from
// 115 to 615.
PictureArea GridEditorDataArea(int w, int h) { return {10, 115, w - 10, h - 85}; }

// Allows one editor at a time; with one already open the call does nothing. The frame is made with
// new because the toolkit deletes top-level windows itself.
void OpenGridEditor() {
  if (GridEditorWindow != nullptr) return;
  const std::string caption = "KORVU 2wx Grid Editor case " + GetTitle();
  GridEditorFrame* frame = new GridEditorFrame(wxString::FromUTF8(caption.c_str()));
  // Set before the window is shown, so that GridEditorWindow is valid during the first events and
  // the first redraw.
  GridEditorWindow = frame;
  frame->SetBackgroundColour(*wxWHITE);
  frame->Show(true);
  frame->Draw();
}

// Needs at least one block and both coordinate arrays. The levels in zval are not tested, unlike
// in DrawPicture.
bool GridEditorFrame::HasGrid() const { return NoBlocks >= 1 && xcoord != nullptr && ycoord != nullptr; }
