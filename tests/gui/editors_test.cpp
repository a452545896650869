// The grid editor and the discharge editor on the screen: opening once, Quit and the close
// request, picking and dragging grid points with the mouse (and only inside the editor), the
// block dialog, fixed points and their file, the bed-point colours, the discharge groups
// picked on the example channel against those of its grid file, the group dialog, and the
// program's Quit with every editor and dialog open.
#include <unistd.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/grid_editor_dialogs.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "model/arrays.h"
#include "model/geodata.h"
#include "model/params_gkpw.h"
#include "model/shared_values.h"

namespace {

GridEditorFrame* GE() { return GridEditorWindow; }
DischargeEditorFrame* DE() { return DischargeEditorWindow; }

template <class T>
std::vector<T*> Open() {
  std::vector<T*> out;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted()) out.push_back(t);
  return out;
}
template <class T>
T* OpenOne() {
  const auto all = Open<T>();
  return all.empty() ? nullptr : all.back();
}

// Presses a button of a dialog, as a click does.
void Press(EditorDialog* box, const char* label) {
  wxButton* button = box->ButtonLabelled(label);
  ASSERT_NE(button, nullptr) << label;
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  wxPostEvent(button, event);
  Pump(100);
}

// The mouse through the X server: the pointer moves to the client pixel (u, v) of `w`.
void MoveTo(wxWindow* w, int u, int v) {
  wxUIActionSimulator sim;
  sim.MouseMove(w->ClientToScreen(wxPoint(u, v)));
  Pump(80);
}
void ClickAt(wxWindow* w, int u, int v, int button = wxMOUSE_BTN_LEFT) {
  MoveTo(w, u, v);
  wxUIActionSimulator sim;
  sim.MouseClick(button);
  Pump(150);
}
// Presses `button` at (u, v), moves the pointer by (du, dv) in five steps and lets go.
void DragFrom(wxWindow* w, int u, int v, int du, int dv, int button) {
  MoveTo(w, u, v);
  wxUIActionSimulator sim;
  sim.MouseDown(button);
  Pump(80);
  for (int s = 1; s <= 5; ++s) MoveTo(w, u + du * s / 5, v + dv * s / 5);
  sim.MouseUp(button);
  Pump(150);
}

wxColour Pixel(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The pixels of `image` in the box of half-width r around (x, y) that have colour c.
int CountColour(const wxImage& image, int x, int y, int r, wxColour c) {
  int n = 0;
  for (int yy = std::max(0, y - r); yy <= std::min(image.GetHeight() - 1, y + r); ++yy)
    for (int xx = std::max(0, x - r); xx <= std::min(image.GetWidth() - 1, x + r); ++xx) n += Pixel(image, xx, yy) == c;
  return n;
}

bool HasText(const EditorPicture& picture, const std::string& text, EditorColour colour) {
  for (const EditorItem* t : ItemsOf(picture, EditorItem::kText))
    if (t->text == text && t->colour == colour) return true;
  return false;
}

// The line of the picture between the two pixels, in either direction, or null.
const EditorItem* LineBetween(const EditorPicture& picture, int x1, int y1, int x2, int y2) {
  for (const EditorItem* l : ItemsOf(picture, EditorItem::kLine))
    if ((l->x1 == x1 && l->y1 == y1 && l->x2 == x2 && l->y2 == y2) ||
        (l->x1 == x2 && l->y1 == y2 && l->x2 == x1 && l->y2 == y1))
      return l;
  return nullptr;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

constexpr EditorColour kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

}  // namespace

class EditorCase : public GuiCase {
 protected:
  void StartChannel() {
    const std::string dir = CopyExampleCase("channel");
    ReplaceControlLine(dir, "F 2 ", "F 2 U");
    Start(dir);
    ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
    ASSERT_EQ(GridLoaded.load(), 1);
  }
  // A case with the grid arrays of G 1 but no block, and four bed points at the corners of
  // (0, 0)-(100, 50) plus `extra` lines of bed points.
  void StartWithoutBlocks(const std::string& extra = "") {
    const std::string dir = MakeTempCase("gui-editor");
    WriteFile(dir + "/control", "T Editor\nG 1 20 30 5 1\nF 2 T\n");
    WriteFile(dir + "/geodata", "E 0 0 1\nE 100 0 2\nE 100 50 3\nE 0 50 4\n" + extra + "Z 0 0 0\n");
    Start(dir);
    ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
    ASSERT_NE(xcoord, nullptr);
    ASSERT_EQ(NoBlocks, 0);
  }
};

TEST_F(EditorCase, EditorsOpenOnceAndQuitOrCloseRequestMakesTheNextOneFresh) {
  StartChannel();
  const size_t windows = wxTopLevelWindows.GetCount();
  const std::string title = GetTitle();
  Post(ID_GRID_EDITOR);
  Post(ID_GRID_EDITOR);
  EXPECT_EQ(wxTopLevelWindows.GetCount(), windows + 1);
  ASSERT_NE(GE(), nullptr);
  EXPECT_EQ(GE()->GetTitle().ToStdString(), "KORVU 2wx Grid Editor case " + title);
  EXPECT_EQ(GE()->GetPosition(), wxPoint(300, 120));
  EXPECT_EQ(GE()->GetSize(), wxSize(600, 500));
  EXPECT_FALSE(GE()->HasFlag(wxCLOSE_BOX));
  wxMenuBar* bar = GE()->GetMenuBar();
  const char* titles[] = {"File", "View", "Geodata", "Add Block", "Define", "Move", "Scale", "Generate"};
  ASSERT_EQ(bar->GetMenuCount(), 8u);
  for (int m = 0; m < 8; ++m) EXPECT_EQ(bar->GetMenuLabel(m).ToStdString(), titles[m]);
  EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 12u);  // a separator among them

  // Quit; the next one starts from the initial state.
  const double W = GE()->WindowWidth, H = GE()->WindowHeight;
  EXPECT_EQ(wxSize(W, H), GE()->GetClientSize());
  // Enlarge goes on from the start that fitted the grid into the window.
  const double scale0 = GE()->Scale;
  const int x0 = GE()->XOffset, y0 = GE()->YOffset;
  PostTo(GE(), ID_GE_ENLARGE);
  EXPECT_NEAR(GE()->Scale, 1.2 * scale0, 1e-12);
  EXPECT_EQ(GE()->XOffset, static_cast<int>(x0 + 0.2 * (x0 - 0.5 * W)));
  EXPECT_EQ(GE()->YOffset, static_cast<int>(y0 + 0.2 * (y0 - 0.5 * H)));
  PostTo(GE(), ID_GE_QUIT);
  EXPECT_EQ(GE(), nullptr);
  EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
  Post(ID_GRID_EDITOR);
  ASSERT_NE(GE(), nullptr);
  EXPECT_EQ(GE()->Scale, scale0);
  EXPECT_EQ(GE()->XOffset, x0);
  // A close request acts as Quit.
  SendWindowManagerCloseTo(GE());
  ASSERT_TRUE(PumpUntil([] { return GE() == nullptr; }, 5000));
  Post(ID_GRID_EDITOR);
  EXPECT_NE(GE(), nullptr);

  Post(ID_DISCHARGE_EDITOR);
  Post(ID_DISCHARGE_EDITOR);
  ASSERT_NE(DE(), nullptr);
  EXPECT_EQ(Open<DischargeEditorFrame>().size(), 1u);
  EXPECT_EQ(DE()->GetTitle().ToStdString(), "KORVU 2wx Discharge Editor case " + title);
  EXPECT_EQ(DE()->GetPosition(), wxPoint(300, 120));
  EXPECT_EQ(DE()->GetSize(), wxSize(600, 500));
  EXPECT_FALSE(DE()->HasFlag(wxCLOSE_BOX));
  bar = DE()->GetMenuBar();
  const char* dtitles[] = {"Close window", "Show", "Discharge group", "Define", "Move", "Scale"};
  ASSERT_EQ(bar->GetMenuCount(), 6u);
  int items = 0;
  for (int m = 0; m < 6; ++m) {
    EXPECT_EQ(bar->GetMenuLabel(m).ToStdString(), dtitles[m]);
    items += bar->GetMenu(m)->GetMenuItemCount();
  }
  EXPECT_EQ(items, 22);
  PostTo(DE(), 1308);  // group 5
  EXPECT_EQ(DischargeGroupNo, 5);
  PostTo(DE(), ID_DE_SIDE);
  PostTo(DE(), ID_DE_QUIT);
  EXPECT_EQ(DE(), nullptr);
  Post(ID_DISCHARGE_EDITOR);
  ASSERT_NE(DE(), nullptr);
  EXPECT_EQ(DischargeGroupNo, 1);
  EXPECT_EQ(DE()->AddMode, 0);
  SendWindowManagerCloseTo(DE());
  ASSERT_TRUE(PumpUntil([] { return DE() == nullptr; }, 5000));
  Post(ID_DISCHARGE_EDITOR);
  EXPECT_NE(DE(), nullptr);
}

TEST_F(EditorCase, GridEditorPicksAndDragsOnlyWithTheMouseInsideIt) {
  StartChannel();
  Post(ID_GRID_EDITOR);
  GridEditorFrame* f = GE();
  ASSERT_NE(f, nullptr);
  Pump(300);
  const BlockRecord& r = BlockTable[1];

  // Block 1's outline in black: the first j line from (istart-1, jstart-1) to (istart, jstart-1).
  const int i0 = r.istart - 1, j0 = r.jstart - 1;
  const EditorItem* edge =
      LineBetween(f->LastPicture(), f->PixelX(xcoord[i0][j0]), f->PixelY(ycoord[i0][j0]),
                  f->PixelX(xcoord[i0 + 1][j0]), f->PixelY(ycoord[i0 + 1][j0]));
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->colour, kBlack);
  size_t black = 0;
  for (const EditorItem* l : ItemsOf(f->LastPicture(), EditorItem::kLine)) black += l->colour == kBlack;
  // Four sides: 80 + 80 + 8 + 8 segments.
  EXPECT_GE(black, 176u);

  // A left click on the pixel of grid point (20, 5) picks it and says so in red.
  const int pi = 20, pj = 5;
  const int u = f->PixelX(xcoord[pi][pj]), v = f->PixelY(ycoord[pi][pj]);
  ClickAt(f, u, v);
  EXPECT_EQ(PickI, pi);
  EXPECT_EQ(PickJ, pj);
  EXPECT_TRUE(HasText(f->LastPicture(), "Hit point (20,5)", kRed));
  // The hover label finds the picked point by its pixel.
  EXPECT_TRUE(HasText(f->LastPicture(), "20,5", kRed));
  EXPECT_TRUE(HasText(f->LastPicture(), "Move point (20,5)", kBlack));
  const wxImage shot = SnapshotOf(f);
  EXPECT_GT(CountColour(shot, 300, 57, 50, wxColour(255, 0, 0)), 20);  // the red hit text

  // A right-button drag moves the point by the pointer's offset over PixelScale.
  const double x0 = xcoord[pi][pj], y0 = ycoord[pi][pj], scale = f->PixelScale;
  DragFrom(f, u, v, 30, 20, wxMOUSE_BTN_RIGHT);
  EXPECT_NEAR(xcoord[pi][pj], x0 + 30 / scale, 1e-9);
  EXPECT_NEAR(ycoord[pi][pj], y0 - 20 / scale, 1e-9);
  const double moved_x = xcoord[pi][pj], moved_y = ycoord[pi][pj];

  // Clicks and drags in the main window and in an open dialog change nothing.
  PostTo(f, ID_GE_ADD_DELETE_GEODATA);
  geodataBox* box = OpenOne<geodataBox>();
  ASSERT_NE(box, nullptr);
  Pump(300);
  for (wxWindow* w : {static_cast<wxWindow*>(Frame()), static_cast<wxWindow*>(box)}) {
    // A pixel of that window that the editor does not cover.
    const wxRect editor = f->GetScreenRect();
    wxPoint at(-1, -1);
    const wxSize size = w->GetClientSize();
    for (int y = 5; y < size.y && at.x < 0; y += 5)
      for (int x = 5; x < size.x && at.x < 0; x += 5)
        if (!editor.Contains(w->ClientToScreen(wxPoint(x, y)))) at = wxPoint(x, y);
    ASSERT_GE(at.x, 0);
    ClickAt(w, at.x, at.y);
    DragFrom(w, at.x, at.y, 10, 10, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(PickI, pi);
    EXPECT_EQ(xcoord[pi][pj], moved_x);
    EXPECT_EQ(ycoord[pi][pj], moved_y);
  }
  Press(box, "Cancel");
  // Every grid cell, with the moved point's four cells drawn out of line.
  PostTo(f, ID_GE_GRID_CELLS);
  PostTo(f, ID_GE_10TH_NUMBERS);
  SavePng(SnapshotOf(f), "grid-editor-channel.png");
  PostTo(f, ID_GE_GRID_CELLS);

  // The moved point in the grid file, as the grid reader reads it back.
  Post(ID_SAVE_UNSTRUC);
  xcoord[pi][pj] = ycoord[pi][pj] = -999.0;
  Post(ID_READ_UNSTRUC);
  EXPECT_EQ(GridLoaded.load(), 1);
  // (The grid file keeps six decimals.)
  EXPECT_NEAR(xcoord[pi][pj], moved_x, 1e-6);
  EXPECT_NEAR(ycoord[pi][pj], moved_y, 1e-6);
  EXPECT_GT(std::fabs(xcoord[pi][pj] - x0), 1.0);

  // Fixed points with the mouse: A, A adds one; A, B, A three; the sides mode skips interior
  // points; deleting removes the first match; "control.fix" holds them as W 6 lines.
  NoMovePointCount = 0;
  ClickAt(f, 5, f->GetClientSize().y - 5);  // away from every grid point: no pick
  ASSERT_EQ(PickI, 0);
  auto click_point = [&](int i, int j) { ClickAt(f, f->PixelX(xcoord[i][j]), f->PixelY(ycoord[i][j])); };
  PostTo(f, ID_GE_FIXPOINTS_ALL);
  EXPECT_EQ(f->FixpointMode, 3);
  click_point(10, 3);
  click_point(10, 3);
  EXPECT_EQ(NoMovePointCount, 1);
  click_point(30, 4);
  click_point(10, 3);
  EXPECT_EQ(NoMovePointCount, 3);
  PostTo(f, ID_GE_FIXPOINTS_ALL);
  EXPECT_EQ(f->FixpointMode, 0);
  PostTo(f, ID_GE_FIXPOINTS_SIDES);
  click_point(40, 5);  // interior of block 1
  EXPECT_EQ(NoMovePointCount, 3);
  click_point(40, r.jend);  // on its last j line
  EXPECT_EQ(NoMovePointCount, 4);
  PostTo(f, ID_GE_FIXPOINTS_SIDES);
  // A click away from every grid point clears the pick, so that the delete mode starts
  // without one.
  ClickAt(f, 5, f->GetClientSize().y - 5);
  EXPECT_EQ(PickI, 0);
  PostTo(f, ID_GE_DELETE_FIXPOINT_MOUSE);
  click_point(10, 3);
  EXPECT_EQ(NoMovePointCount, 3);
  PostTo(f, ID_GE_WRITE_FIXPOINTS);
  char last[32];
  std::snprintf(last, sizeof last, "W 6 40 %d", r.jend);
  EXPECT_EQ(Lines(ReadFile(Path("control.fix"))), (std::vector<std::string>{"W 6 30 4", "W 6 10 3", last}));
  while (NoMovePointCount > 0) PostTo(f, ID_GE_DELETE_LAST_FIXPOINT);
  PostTo(f, ID_GE_WRITE_FIXPOINTS);
  EXPECT_TRUE(FileExists(Path("control.fix")));
  EXPECT_EQ(ReadFile(Path("control.fix")), "");

  // While the water flow computes, edits are refused and change nothing.
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return ComputingFlag.load() != 0; }, 10000));
  const int blocks = NoBlocks;
  PostTo(f, ID_GE_DELETE_BLOCK);
  EXPECT_EQ(NoBlocks, blocks);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Not while a computation runs ");
  PickI = 0;
  click_point(pi, pj);
  EXPECT_EQ(PickI, 0);
}

TEST_F(EditorCase, GridBoxMakesBlocksOverTheBedPointsAndPicksWithinOnePercent) {
  StartWithoutBlocks();
  Post(ID_GRID_EDITOR);
  GridEditorFrame* f = GE();
  ASSERT_NE(f, nullptr);
  PostTo(f, ID_GE_READ_GEODATA);
  ASSERT_EQ(NoGeoPoints, 4);

  // Refused sizes: the dialog stays with its reason, no block is made, the program goes on.
  PostTo(f, ID_GE_NEW_SIZE);
  gridBox* box = OpenOne<gridBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetTitle(), "Give grid size (2D)");
  EXPECT_EQ(box->GetClientSize(), wxSize(307, 267));
  EXPECT_EQ(box->CrossSections->GetValue(), "9");
  EXPECT_EQ(box->PointsInCs->GetValue(), "6");
  struct Bad {
    const char *cs, *points;
  };
  for (const Bad& bad : {Bad{"1", "6"}, Bad{"9", "1"}, Bad{"abc", "6"}, Bad{"9", ""}, Bad{"19", "6"},
                         Bad{"9", "29"}, Bad{"1e300", "6"}, Bad{"nan", "6"}}) {
    box->CrossSections->SetValue(bad.cs);
    box->PointsInCs->SetValue(bad.points);
    Press(box, "OK");
    EXPECT_EQ(Open<gridBox>().size(), 1u) << bad.cs << " " << bad.points;
    EXPECT_NE(box->Message(), "") << bad.cs << " " << bad.points;
    EXPECT_EQ(NoBlocks, 0);
  }
  EXPECT_NE(ReadFile(Path("boogie"))
                .find("Error in allocation of array sizes. Increase 2D grid size on the G 1 data set to at "
                      "least 21 8\n\n"),
            std::string::npos);

  // 9 and 6: block 1 is 2..9 x 2..6 with the bed points' box on its corners.
  box->CrossSections->SetValue("9");
  box->PointsInCs->SetValue("6 points");
  box->Waterlevel->SetValue("7.5");
  Press(box, "OK");
  EXPECT_TRUE(Open<gridBox>().empty());
  ASSERT_EQ(NoBlocks, 1);
  const BlockRecord& b1 = BlockTable[1];
  EXPECT_EQ(b1.istart, 2);
  EXPECT_EQ(b1.iend, 9);
  EXPECT_EQ(b1.jstart, 2);
  EXPECT_EQ(b1.jend, 6);
  EXPECT_EQ(BlockID, 1);
  EXPECT_EQ(WaterLevel, 7.5);
  struct Corner {
    int i, j;
    double x, y;
  };
  for (const Corner& c : {Corner{1, 1, 0, 0}, Corner{9, 1, 100, 0}, Corner{9, 6, 100, 50}, Corner{1, 6, 0, 50}}) {
    EXPECT_EQ(xcoord[c.i][c.j], c.x) << c.i << "," << c.j;
    EXPECT_EQ(ycoord[c.i][c.j], c.y) << c.i << "," << c.j;
    EXPECT_EQ(zval[c.i][c.j][1], 1.0);
    EXPECT_EQ(zval[c.i][c.j][znumber], 7.5);
  }
  // The new-block mode stays armed until its corners are placed; the next dialog's Cancel
  // ends it.
  EXPECT_EQ(f->NewBlockArmed, 1);

  // The next block follows two j lines further: lines 9..14.
  PostTo(f, ID_GE_NEW_SIZE);
  box = OpenOne<gridBox>();
  ASSERT_NE(box, nullptr);
  Press(box, "OK");
  ASSERT_EQ(NoBlocks, 2);
  EXPECT_EQ(BlockTable[2].jstart, 10);
  EXPECT_EQ(BlockTable[2].jend, 14);
  EXPECT_EQ(BlockTable[2].refsearch, 1);
  EXPECT_EQ(BlockID, 2);
  PostTo(f, ID_GE_NEW_SIZE);
  box = OpenOne<gridBox>();
  ASSERT_NE(box, nullptr);
  Press(box, "Cancel");
  EXPECT_EQ(f->NewBlockArmed, 0);
  // A hundredth block is refused.
  PostTo(f, ID_GE_NEW_SIZE);
  box = OpenOne<gridBox>();
  ASSERT_NE(box, nullptr);
  NoBlocks = 99;
  Press(box, "OK");
  EXPECT_EQ(NoBlocks, 99);
  EXPECT_NE(box->Message(), "");
  NoBlocks = 2;
  SendWindowManagerCloseTo(box);
  ASSERT_TRUE(PumpUntil([] { return Open<gridBox>().empty(); }, 5000));
  EXPECT_EQ(f->NewBlockArmed, 0);

  // Picking: both blocks laid out 10 m x 12 m per cell from (0, 0), so that block 1's
  // diagonal from (1, 1) to (9, 6) is 100 m long; 0.9 m off in x and y picks, 1.1 m off in
  // either does not.
  for (int b = 1; b <= 2; ++b)
    for (int i = 1; i <= 9; ++i)
      for (int j = BlockTable[b].jstart - 1; j <= BlockTable[b].jend; ++j) {
        xcoord[i][j] = (i - 1) * 10.0;
        ycoord[i][j] = (j - BlockTable[b].jstart + 1) * 12.0;
      }
  BlockID = 1;
  f->PickGridPoint(0.9, 0.9);
  EXPECT_EQ(PickI, 1);
  EXPECT_EQ(PickJ, 1);
  EXPECT_EQ(f->PickedBlock, 1);
  f->PickGridPoint(1.1, 0.9);
  EXPECT_EQ(PickI, 0);
  f->PickGridPoint(0.9, 1.1);
  EXPECT_EQ(PickI, 0);
  // With BlockID 2 only block 2's points, though block 1 is shown too.
  PostTo(f, ID_GE_ALL_BLOCKS);
  BlockID = 2;
  f->PickGridPoint(0.5, 0.5);
  EXPECT_EQ(PickI, 1);
  EXPECT_EQ(PickJ, 9);
  EXPECT_EQ(f->PickedBlock, 2);

  // coordinateBox on the picked grid point: a corner of block 1 moved and fixed once, an
  // interior point moved without a fixed point, a non-finite value refused, Get beyond
  // block 1 leaving the fields.
  NoMovePointCount = 0;
  PickI = 9;
  PickJ = 1;
  coordinateBox* point = OpenCoordinateBox();
  EXPECT_EQ(point->GetClientSize(), wxSize(307, 400));
  EXPECT_EQ(point->CrossSection->GetValue(), "9");
  EXPECT_EQ(point->X->GetValue(), "80");
  point->X->SetValue("nan");
  Press(point, "OK");
  EXPECT_EQ(Open<coordinateBox>().size(), 1u);
  EXPECT_EQ(xcoord[9][1], 80.0);
  point->X->SetValue("81.5 m");
  point->ZBed->SetValue("-2");
  Press(point, "OK");
  EXPECT_TRUE(Open<coordinateBox>().empty());
  EXPECT_EQ(xcoord[9][1], 81.5);
  EXPECT_EQ(zval[9][1][1], -2.0);
  EXPECT_EQ(NoMovePointCount, 1);
  point = OpenCoordinateBox();
  Press(point, "OK");
  EXPECT_EQ(NoMovePointCount, 1);
  point = OpenCoordinateBox();
  point->CrossSection->SetValue("5");
  point->LateralLine->SetValue("3");
  Press(point, "Get");
  EXPECT_EQ(point->X->GetValue(), "40.000000");
  EXPECT_EQ(point->Y->GetValue(), "24.000000");
  point->Y->SetValue("25");
  Press(point, "OK");
  EXPECT_EQ(ycoord[5][3], 25.0);
  EXPECT_EQ(NoMovePointCount, 1);
  point = OpenCoordinateBox();
  point->CrossSection->SetValue("5");
  point->LateralLine->SetValue("12");
  Press(point, "Get");
  EXPECT_EQ(point->X->GetValue(), "81.5");
  Press(point, "Cancel");

  // Linking: in the connect mode a right press near a side point of another block records
  // (PickI, i, PickJ, j, PickedBlock, b) and puts the picked point onto it, once.
  NoConnections = 0;
  PostTo(f, ID_GE_CONNECT_MODE);
  BlockID = 1;
  f->PickGridPoint(80.0, 60.0);
  ASSERT_EQ(PickI, 9);
  ASSERT_EQ(PickJ, 6);
  const int tu = f->PixelX(40.0), tv = f->PixelY(0.0);
  f->HandleMouse(kRightButton, tu, tv);
  ASSERT_EQ(NoConnections, 1);
  const BlockConnection& link = BlockConnections[0];
  EXPECT_EQ((std::vector<int>{link.ia, link.ib, link.ja, link.jb, link.blocka, link.blockb}),
            (std::vector<int>{9, 5, 6, 9, 1, 2}));
  EXPECT_EQ(xcoord[9][6], 40.0);
  EXPECT_EQ(ycoord[9][6], 0.0);
  EXPECT_EQ(PickI, 0);
  f->HandleMouse(kRightButton, tu, tv);
  EXPECT_EQ(NoConnections, 1);
  int links = 0;
  for (const EditorItem* box : ItemsOf(f->LastPicture(), EditorItem::kRectangle))
    links += box->colour == EditorColour{0, 200, 0};
  EXPECT_EQ(links, 1);
  EXPECT_TRUE(HasText(f->LastPicture(), "Connect Points Mode: 1", kRed));
}

TEST_F(EditorCase, BedPointColoursContrastAndTheEditorsFiles) {
  // A fifth point 10 % above the range 0..100 given by the user.
  StartWithoutBlocks("E 50 25 110\n");
  Post(ID_GRID_EDITOR);
  GridEditorFrame* f = GE();
  ASSERT_NE(f, nullptr);
  PostTo(f, ID_GE_READ_GEODATA);
  ASSERT_EQ(NoGeoPoints, 5);
  EXPECT_EQ(f->ShowGeodata, 1);
  // Bigger squares, so that a pixel lies well inside.
  for (int k = 0; k < 4; ++k) PostTo(f, ID_GE_SQUARES_ENLARGE);
  ASSERT_EQ(f->SquareSize, 6);

  PostTo(f, ID_GE_SCALE_COLOURS);
  gridScaleBox* scale = OpenOne<gridScaleBox>();
  ASSERT_NE(scale, nullptr);
  // Non-finite values and a maximum not above the minimum are refused.
  for (const char* bad : {"inf", "nan"}) {
    scale->MaxLevel->SetValue(bad);
    Press(scale, "OK");
    EXPECT_EQ(Open<gridScaleBox>().size(), 1u);
    EXPECT_EQ(UserColourRange, 0);
  }
  scale->MaxLevel->SetValue("10.7");
  scale->MinLevel->SetValue("10.2");  // both whole 10
  Press(scale, "OK");
  EXPECT_EQ(Open<gridScaleBox>().size(), 1u);
  EXPECT_EQ(UserColourRange, 0);
  scale->MaxLevel->SetValue("100.7");
  scale->MinLevel->SetValue("0.3");
  Press(scale, "OK");
  EXPECT_TRUE(Open<gridScaleBox>().empty());
  EXPECT_EQ(UserColourRange, 1);
  EXPECT_EQ(GeoColourMax, 100.0);
  EXPECT_EQ(GeoColourMin, 0.0);

  // c = trunc(110 * 255 / 100) = 280: RGB(24, 0, 231) wrapped, (255, 0, 0) clamped,
  // (255, 128, 255) marked.
  const wxColour expected[3] = {wxColour(24, 0, 231), wxColour(255, 0, 0), wxColour(255, 128, 255)};
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(f->ColourMode, mode);
    const int px = f->PixelX(50), py = f->PixelY(25);
    const wxImage image = SnapshotOf(f);
    EXPECT_EQ(Pixel(image, px + 3, py + 3), expected[mode]) << mode;
    PostTo(f, ID_GE_COLOUR_MODE);
  }
  EXPECT_EQ(f->ColourMode, 0);
  SavePng(SnapshotOf(f), "grid-editor-bed-points.png");

  // The user range 0..10 with contrast 0.8: 1..9 at the first redraw, 1.8..8.2 at the next.
  scale = OpenGridScaleBox();
  scale->MaxLevel->SetValue("10");
  scale->MinLevel->SetValue("0");
  Press(scale, "OK");
  PostTo(f, ID_GE_CONTRAST_ENLARGE);
  EXPECT_NEAR(GeoColourMin, 1.0, 1e-12);
  EXPECT_NEAR(GeoColourMax, 9.0, 1e-12);
  EXPECT_TRUE(HasText(f->LastPicture(), "Minlevel = 1.000000 m, maxlevel = 9.000000 m", kBlack));
  PostTo(f, ID_GE_SHOW_GEODATA);
  EXPECT_NEAR(GeoColourMin, 1.8, 1e-12);
  EXPECT_NEAR(GeoColourMax, 8.2, 1e-12);

  // Bed points added with the mouse at the dialog's level; "geodata.new" with the reader's
  // layout: an E line per point and "Z 0 0 0".
  PostTo(f, ID_GE_ADD_DELETE_GEODATA);
  geodataBox* level = OpenOne<geodataBox>();
  ASSERT_NE(level, nullptr);
  level->Level->SetValue("1e999");
  Press(level, "OK");
  EXPECT_EQ(AddGeodataMode, 0);
  EXPECT_NE(level->Message(), "");
  level->Level->SetValue("2.5");
  Press(level, "OK");
  EXPECT_EQ(AddGeodataMode, 1);
  EXPECT_EQ(GeodataLevel, 2.5);
  NoGeoPoints = 2;  // keep (0, 0) and (100, 0)
  ClickAt(f, f->PixelX(50), f->PixelY(25));
  ASSERT_EQ(NoGeoPoints, 3);
  EXPECT_EQ(GeoZ[2], 2.5);
  EXPECT_NEAR(GeoX[2], 50, 1.0 / f->PixelScale);
  PostTo(f, ID_GE_WRITE_GEODATA);
  const std::vector<std::string> lines = Lines(ReadFile(Path("geodata.new")));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "E 0.000000 0.000000 1.000000");
  EXPECT_EQ(lines[3], "Z 0 0 0");
  // The right button deletes the point under it.
  ClickAt(f, f->PixelX(100), f->PixelY(0), wxMOUSE_BTN_RIGHT);
  EXPECT_EQ(NoGeoPoints, 2);
  EXPECT_EQ(GeoX[0], 0.0);
  EXPECT_EQ(GeoZ[1], 2.5);
}

TEST_F(EditorCase, EllipticSmoothsTheBlockWorkedOnAndThenTakesTheView) {
  StartWithoutBlocks();
  Post(ID_GRID_EDITOR);
  GridEditorFrame* f = GE();
  PostTo(f, ID_GE_READ_GEODATA);
  for (int n = 0; n < 2; ++n) {
    PostTo(f, ID_GE_NEW_SIZE);
    Press(OpenOne<gridBox>(), "OK");
  }
  ASSERT_EQ(NoBlocks, 2);
  PostTo(f, ID_GE_BLOCK1);
  PostTo(f, ID_GE_SIDES);
  ASSERT_EQ(BlockID, 1);
  // Block 1's interior point moved off its place, so that the smoothing has work to do.
  xcoord[5][3] += 7.0;
  xcoord[5][12] += 7.0;
  const double moved1 = xcoord[5][3], moved2 = xcoord[5][12];
  PostTo(f, ID_GE_BLOCK2);
  PostTo(f, ID_GE_ELLIPTIC);
  EXPECT_NE(xcoord[5][3], moved1);
  EXPECT_EQ(xcoord[5][12], moved2);
  EXPECT_EQ(BlockID, 2);
}

TEST_F(EditorCase, NestedBlockFromFourCornerClicksAndTheArmedWaterLevelOfThe3DGrid) {
  StartWithoutBlocks();
  Post(ID_GRID_EDITOR);
  GridEditorFrame* f = GE();
  PostTo(f, ID_GE_READ_GEODATA);
  PostTo(f, ID_GE_NEW_SIZE);
  Press(OpenOne<gridBox>(), "OK");
  PostTo(f, ID_GE_ADD_NESTED);
  EXPECT_EQ(f->NewBlockKind, 1);
  gridBox* box = OpenOne<gridBox>();
  box->Waterlevel->SetValue("4");
  Press(box, "OK");
  ASSERT_EQ(NoBlocks, 2);
  ASSERT_EQ(f->NewBlockArmed, 1);
  EXPECT_EQ(BlockTable[2].level, 0);

  // The four corners of block 2 placed by clicks; the redraw after the fourth completes it.
  const int ids[4] = {ID_GE_CORNER1, ID_GE_CORNER2, ID_GE_CORNER3, ID_GE_CORNER4};
  const wxPoint at[4] = {{60, 300}, {60, 150}, {400, 150}, {400, 300}};
  double x[4], y[4];
  for (int n = 0; n < 4; ++n) {
    PostTo(f, ids[n]);
    EXPECT_EQ(CornerMode, n + 1);
    x[n] = f->WorldX(at[n].x);
    y[n] = f->WorldY(at[n].y);
    ClickAt(f, at[n].x, at[n].y);
    EXPECT_EQ(CornerMode, 0);
  }
  EXPECT_EQ(f->NewBlockArmed, 0);
  EXPECT_EQ(BlockTable[2].level, 1);
  EXPECT_EQ(f->ViewBlockID, 2);
  EXPECT_EQ(BlockID, 2);
  for (int c : f->CornerSet) EXPECT_EQ(c, 0);
  const BlockRecord& r = BlockTable[2];
  const int ci[4] = {r.istart - 1, r.istart - 1, r.iend, r.iend}, cj[4] = {r.jstart - 1, r.jend, r.jend, r.jstart - 1};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(xcoord[ci[n]][cj[n]], x[n]) << n;
    EXPECT_EQ(ycoord[ci[n]][cj[n]], y[n]) << n;
    EXPECT_EQ(zval[ci[n]][cj[n]][znumber], 4.0) << n;
  }

  // "New water level" armed, every block in view: "3D grid" gives every block the level.
  PostTo(f, ID_GE_NEW_WATER_LEVEL);
  geodataBox* level = OpenOne<geodataBox>();
  ASSERT_NE(level, nullptr);
  level->Level->SetValue("3.25");
  Press(level, "OK");
  EXPECT_EQ(f->WaterLevelArmed, 1);
  EXPECT_EQ(NewWaterLevel, 3.25);
  PostTo(f, ID_GE_ALL_BLOCKS);
  // Grid points of both blocks laid out 10 m apart, beds 1 m below the new level.
  for (int b = 1; b <= 2; ++b)
    for (int i = 1; i <= 9; ++i)
      for (int j = BlockTable[b].jstart - 1; j <= BlockTable[b].jend; ++j) {
        xcoord[i][j] = (i - 1) * 10.0;
        ycoord[i][j] = (j - 1) * 10.0;
        zval[i][j][1] = 2.25;
      }
  PostTo(f, ID_GE_3D_GRID);
  EXPECT_EQ(WaterLevel, 3.25);
  EXPECT_EQ(f->WaterLevelArmed, 0);
  for (int b = 1; b <= 2; ++b)
    for (int j = BlockTable[b].jstart - 1; j <= BlockTable[b].jend; ++j) {
      EXPECT_EQ(zval[5][j][znumber], 3.25) << j;
      EXPECT_EQ(zval[5][j][znumber + 1], 3.25) << j;
    }
}

namespace {
// The discharge group records of the channel's grid file, as the program read them.
struct GroupCopy {
  int inflow, zerograd, levels, surfaces, xyno;
  double discharge;
  std::vector<int> surf;
  std::vector<double> x, y;
};
GroupCopy CopyOf(int g) {
  const DischargeGroup& d = DischargeGroups[g];
  GroupCopy c{d.inflow, d.zerograd, d.levels, d.surfaces, d.xyno, d.discharge, {}, {}, {}};
  c.surf.assign(d.surf, d.surf + d.surfaces);
  c.x.assign(d.x, d.x + d.xyno);
  c.y.assign(d.y, d.y + d.xyno);
  return c;
}
void ExpectSame(const GroupCopy& a, int g) {
  const GroupCopy b = CopyOf(g);
  EXPECT_EQ(a.inflow, b.inflow) << g;
  EXPECT_EQ(a.zerograd, b.zerograd) << g;
  EXPECT_EQ(a.levels, b.levels) << g;
  EXPECT_EQ(a.discharge, b.discharge) << g;
  EXPECT_EQ(a.surfaces, b.surfaces) << g;
  EXPECT_EQ(a.surf, b.surf) << g;
  ASSERT_EQ(a.xyno, b.xyno) << g;
  for (int n = 0; n < a.xyno; ++n) {
    EXPECT_NEAR(a.x[n], b.x[n], 1e-9) << g << " " << n;
    EXPECT_NEAR(a.y[n], b.y[n], 1e-9) << g << " " << n;
  }
}

// A client pixel of the discharge editor that picks a face mid-point of side `side` (1 south,
// 3 west, 4 east) of block 1, face k: the first pixel near it whose plan point falls in the
// window.
wxPoint PixelPicking(DischargeEditorFrame* f, int side, int k) {
  const BlockRecord& r = BlockTable[1];
  const int i = side == 3 ? r.istart - 1 : r.iend;
  double xm = xcoord[i][k], ym = 0.5 * (ycoord[i][k - 1] + ycoord[i][k]);
  if (side == 1) {
    xm = 0.5 * (xcoord[k - 1][r.jstart - 1] + xcoord[k][r.jstart - 1]);
    ym = ycoord[k][r.jstart - 1];
  }
  const double dx = xcoord[r.istart - 1][r.jstart] - xcoord[r.istart][r.jstart - 1];
  const double dy = ycoord[r.istart - 1][r.jstart] - ycoord[r.istart][r.jstart - 1];
  const double d = std::sqrt(dx * dx + dy * dy + 1e-5);
  const int u0 = static_cast<int>(f->XOffset + (xm - f->MinX) * f->DrawScale);
  const int v0 = static_cast<int>(f->FrameHeight - f->YOffset - (ym - f->MinY) * f->DrawScale);
  for (int dv = -3; dv <= 3; ++dv)
    for (int du = -3; du <= 3; ++du) {
      const int u = u0 + du, v = v0 + dv;
      if (std::fabs(f->WorldX(u) - xm) < 0.05 * d && std::fabs(f->WorldY(v) - ym) < 0.05 * d) return {u, v};
    }
  return {-1, -1};
}
wxPoint AnyPixelPicking(DischargeEditorFrame* f, int side) {
  for (int k = BlockTable[1].jstart; k <= BlockTable[1].jend; ++k)
    if (wxPoint p = PixelPicking(f, side, k); p.x >= 0) return p;
  return {-1, -1};
}
}  // namespace

TEST_F(EditorCase, DischargeEditorPicksTheChannelsGroupsAsItsGridFileHasThem) {
  StartChannel();
  const GroupCopy in = CopyOf(1), out = CopyOf(2);
  ASSERT_EQ(in.surfaces, 80);
  ASSERT_EQ(out.xyno, 8);
  Post(ID_DISCHARGE_EDITOR);
  DischargeEditorFrame* f = DE();
  ASSERT_NE(f, nullptr);
  for (int g : {1, 2}) {
    PostTo(f, ID_DE_GROUP1 + g - 1);
    PostTo(f, ID_DE_REMOVE_ALL);
    EXPECT_EQ(DischargeGroups[g].surfaces, 0);
    EXPECT_EQ(DischargeGroups[g].xyno, 0);
  }
  DischargeGroups[1].discharge = DischargeGroups[2].discharge = 0;
  DischargeGroups[1].inflow = 0;

  PostTo(f, ID_DE_SIDE);
  PostTo(f, ID_DE_GROUP1);
  const wxPoint west = AnyPixelPicking(f, 3);
  ASSERT_GE(west.x, 0);
  ClickAt(f, west.x, west.y);
  PostTo(f, ID_DE_GROUP1 + 1);
  const wxPoint east = AnyPixelPicking(f, 4);
  ASSERT_GE(east.x, 0);
  ClickAt(f, east.x, east.y);
  // Picking again adds nothing: every column is in the group already.
  ClickAt(f, east.x, east.y);
  EXPECT_EQ(DischargeGroups[2].surfaces, 80);

  struct Values {
    int group;
    const char* discharge;
    bool inflow;
  };
  for (const Values& v : {Values{1, "0.8", true}, Values{2, "0.8", false}}) {
    PostTo(f, ID_DE_GROUP1 + v.group - 1);
    PostTo(f, ID_DE_SET_VALUES);
    dischargeBox* box = OpenOne<dischargeBox>();
    ASSERT_NE(box, nullptr);
    box->Discharge->SetValue(v.discharge);
    box->Inflow->SetValue(v.inflow);
    Press(box, "OK");
    EXPECT_TRUE(Open<dischargeBox>().empty());
  }
  ExpectSame(in, 1);
  ExpectSame(out, 2);
  for (int s = 0; s < 80; ++s) EXPECT_EQ(Fflagflow[DischargeGroups[1].surf[s]], 1);

  // The west side in blue, the east side in green.
  PostTo(f, ID_DE_GROUP1);
  size_t blue = 0, green = 0;
  for (const EditorItem* l : ItemsOf(f->LastPicture(), EditorItem::kLine)) {
    blue += l->colour == kBlue && l->width == 2;
    green += l->colour == kGreen && l->width == 2;
  }
  EXPECT_EQ(blue, 80u);
  EXPECT_EQ(green, 80u);
  const wxImage image = SnapshotOf(f);
  EXPECT_GT(CountColour(image, west.x, west.y, 6, wxColour(0, 0, 255)), 3);
  EXPECT_GT(CountColour(image, east.x, east.y, 6, wxColour(0, 255, 0)), 3);
  SavePng(image, "discharge-editor-channel.png");

  // Without an add mode a pick on a south face only says where it hit; with "1 cell" it adds
  // that face's column.
  PostTo(f, ID_DE_GROUP1 + 5);
  f->AddMode = 0;
  wxPoint south(-1, -1);
  int k_south = 0;
  for (int k = BlockTable[1].istart; k <= BlockTable[1].iend && south.x < 0; ++k)
    if ((south = PixelPicking(f, 1, k)).x >= 0) k_south = k;
  ASSERT_GE(south.x, 0);
  ClickAt(f, south.x, south.y);
  const std::string hit = "(" + std::to_string(k_south) + "," + std::to_string(BlockTable[1].jstart - 1) + ")";
  EXPECT_TRUE(HasText(f->LastPicture(), "Hit " + hit, kRed));
  EXPECT_TRUE(HasText(f->LastPicture(), "Hit point " + hit, kBlack));
  EXPECT_EQ(DischargeGroups[6].surfaces, 0);
  // The hit texts belong to the drawing that follows the pick only.
  PostTo(f, ID_DE_NUMBERS);
  EXPECT_FALSE(HasText(f->LastPicture(), "Hit point " + hit, kBlack));
  PostTo(f, ID_DE_NUMBERS);
  PostTo(f, ID_DE_ONE_CELL);
  EXPECT_TRUE(HasText(f->LastPicture(), "Add Discharges", kBlue));
  ClickAt(f, south.x, south.y);
  EXPECT_EQ(DischargeGroups[6].xyno, 1);
  EXPECT_EQ(DischargeGroups[6].surfaces, 10);
  EXPECT_EQ(DischargeGroups[6].ncells[9], 10);

  // "10 cells" on the third column from the end of the east side adds the last three columns,
  // once however often the button is pressed there. Zoomed in, so that the pick window is
  // wider than a pixel, with the east side panned into view.
  PostTo(f, ID_DE_GROUP1 + 2);
  PostTo(f, ID_DE_TEN_CELLS);
  PostTo(f, ID_DE_ENLARGE);
  PostTo(f, ID_DE_ENLARGE);
  for (int n = 0; n < 40 && f->XOffset + (xcoord[BlockTable[1].iend][1] - f->MinX) * f->DrawScale > f->FrameWidth - 40; ++n)
    PostTo(f, ID_DE_LEFT);
  const int jend = BlockTable[1].jend;
  const wxPoint third = PixelPicking(f, 4, jend - 2);
  ASSERT_GE(third.x, 0);
  ClickAt(f, third.x, third.y);
  EXPECT_EQ(DischargeGroups[3].xyno, 3);
  EXPECT_EQ(DischargeGroups[3].surfaces, 30);
  DragFrom(f, third.x, third.y, 0, 0, wxMOUSE_BTN_LEFT);
  ClickAt(f, third.x, third.y);
  EXPECT_EQ(DischargeGroups[3].xyno, 3);
  EXPECT_EQ(DischargeGroups[3].surfaces, 30);
  EXPECT_EQ(DischargeGroups[3].surf[0], out.surf[(jend - 2 - BlockTable[1].jstart) * 10]);

  // A column whose cells loop (a broken cell link) gives at most znumber + 2 faces; a full
  // group takes no more.
  const int ie = BlockTable[1].iend, js = BlockTable[1].jstart;
  const int bottom = static_cast<int>(zval[ie][js][0]);
  int top = bottom;
  for (int n = 0; n < 50 && Ccellt[top] > 0; ++n) top = Ccellt[top];
  Ccellt[top] = bottom;
  f->AddFace(ie, js, 1, 4, 4);
  Ccellt[top] = 0;
  EXPECT_EQ(DischargeGroups[4].surfaces, znumber + 2);
  EXPECT_EQ(DischargeGroups[4].xyno, 1);
  DischargeGroups[5].xyno = kGroupMaxPoints;
  f->AddFace(ie, js, 1, 5, 4);
  EXPECT_EQ(DischargeGroups[5].xyno, kGroupMaxPoints);
  EXPECT_EQ(DischargeGroups[5].surfaces, 0);
  EXPECT_EQ(Status(), "The discharge group is full ");
}

TEST_F(EditorCase, DischargeBoxShowsTheGroupAndWritesTheGroupItShowed) {
  StartChannel();
  Post(ID_DISCHARGE_EDITOR);
  DischargeEditorFrame* f = DE();
  ASSERT_NE(f, nullptr);
  DischargeGroup& g1 = DischargeGroups[1];
  g1.discharge = 1500;
  g1.inflow = 1;
  g1.zerograd = 0;
  g1.levels = 2;
  PostTo(f, ID_DE_SET_VALUES);
  dischargeBox* box = OpenOne<dischargeBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetTitle(), "Give data for discharge group");
  EXPECT_EQ(box->GetClientSize(), wxSize(307, 267));
  EXPECT_EQ(box->Discharge->GetValue(), "1.5");
  EXPECT_TRUE(box->Inflow->GetValue());
  EXPECT_FALSE(box->ZeroGradient->GetValue());
  EXPECT_TRUE(box->OnlyBedCell->GetValue());
  // Another group chosen meanwhile: OK still writes group 1.
  PostTo(f, ID_DE_GROUP1 + 4);
  const double discharge5 = DischargeGroups[5].discharge;
  for (const char* bad : {"inf", "-nan", "1e308"}) {
    box->Discharge->SetValue(bad);
    Press(box, "OK");
    EXPECT_EQ(Open<dischargeBox>().size(), 1u) << bad;
    EXPECT_NE(box->Message(), "");
    EXPECT_EQ(g1.discharge, 1500);
  }
  box->Discharge->SetValue("1.5");
  g1.discharge = 0;
  Press(box, "OK");
  EXPECT_EQ(g1.discharge, 1500);
  EXPECT_EQ(g1.inflow, 1);
  EXPECT_EQ(g1.levels, 2);
  EXPECT_EQ(DischargeGroups[5].discharge, discharge5);

  // Six significant digits; the flags follow the values; a non-number keeps the discharge.
  g1.discharge = 123.4567;
  g1.inflow = 0;
  g1.zerograd = 1;
  g1.levels = 5;
  PostTo(f, ID_DE_GROUP1);
  PostTo(f, ID_DE_SET_VALUES);
  box = OpenOne<dischargeBox>();
  EXPECT_EQ(box->Discharge->GetValue(), "0.123457");
  EXPECT_FALSE(box->Inflow->GetValue());
  EXPECT_TRUE(box->ZeroGradient->GetValue());
  EXPECT_FALSE(box->OnlyBedCell->GetValue());
  // Cancel and the close box change nothing.
  box->Discharge->SetValue("9");
  box->Inflow->SetValue(true);
  Press(box, "Cancel");
  EXPECT_TRUE(Open<dischargeBox>().empty());
  PostTo(f, ID_DE_SET_VALUES);
  box = OpenOne<dischargeBox>();
  box->Discharge->SetValue("9");
  SendWindowManagerCloseTo(box);
  ASSERT_TRUE(PumpUntil([] { return Open<dischargeBox>().empty(); }, 5000));
  EXPECT_EQ(g1.discharge, 123.4567);
  EXPECT_EQ(g1.inflow, 0);
  EXPECT_EQ(g1.levels, 5);
  PostTo(f, ID_DE_SET_VALUES);
  box = OpenOne<dischargeBox>();
  box->Discharge->SetValue("litres");
  Press(box, "OK");
  EXPECT_EQ(g1.discharge, 123.4567);
  EXPECT_EQ(g1.zerograd, 1);
  EXPECT_EQ(g1.levels, 200);
}

// Quit of the main window with both editors and a dialog of each open ends the program with
// 0 at once.
TEST(EditorQuit, QuitWithBothEditorsAndTheirDialogsOpenEndsWithZero) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  const ChildProgram run = RunProgramInChild(dir, [] {
    Post(ID_GRID_EDITOR);
    Post(ID_DISCHARGE_EDITOR);
    if (!GridEditorWindow || !DischargeEditorWindow) _exit(91);
    PostTo(GridEditorWindow, ID_GE_NEW_SIZE);
    PostTo(GridEditorWindow, ID_GE_COORDINATES);
    PostTo(DischargeEditorWindow, ID_DE_SET_VALUES);
    if (Open<gridBox>().size() != 1 || Open<dischargeBox>().size() != 1) _exit(91);
    Pump(300);
    Post(ID_QUIT);
    Pump(3000);
  });
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("toolkit assertion"), std::string::npos) << run.errors;
}
