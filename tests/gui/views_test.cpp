// The contour map windows of the example channel: opening into the ten slots, zoom, the
// update timer, Quit and the close request, the contour-range dialog, the picture on the
// screen, and the live picture while the water flow computes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_box.h"
#include "gui/views/contour_map.h"
#include "gui/views/contour_map_frame.h"
#include "model/arrays.h"
#include "model/pause.h"
#include "control/params.h"

namespace {

constexpr int kQuit = 10004, kEnlarge = 1100, kShrink = 1101, kValues = 1102;
constexpr int kEvery1s = 10217, kEvery10s = 10218, kStop = 10220;
constexpr int kBedLevel = 2816, kVelocity = 2804, kPorosity = 3106, kSurface = 10205;

ContourMapFrame* Map(int slot) { return static_cast<ContourMapFrame*>(ContourMapFrames[slot]); }

std::string Caption(int slot) {
  char text[256];
  std::snprintf(text, sizeof text, "KORVU 2wx contour map case %s, win %d", GetTitle().c_str(), slot);
  return text;
}

contourBox* OpenBox() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* box = dynamic_cast<contourBox*>(w); box && !box->IsBeingDeleted()) return box;
  return nullptr;
}

int OpenBoxes() {
  int n = 0;
  for (wxWindow* w : wxTopLevelWindows)
    if (dynamic_cast<contourBox*>(w) && !w->IsBeingDeleted()) ++n;
  return n;
}

// Presses a button of the dialog, as a click does.
void Press(contourBox* box, const char* label) {
  for (wxWindow* child : box->GetChildren())
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label) {
      wxCommandEvent event(wxEVT_BUTTON, button->GetId());
      event.SetEventObject(button);
      wxPostEvent(button, event);
      Pump(100);
      return;
    }
  ADD_FAILURE() << "no button " << label;
}

}  // namespace

TEST_F(ViewCase, TenContourMapsInTheirSlotsZoomAndQuit) {
  StartRead();
  const size_t windows = wxTopLevelWindows.GetCount();
  for (int n = 0; n < 11; ++n) Post(ID_PLAN_VIEW_CONTOURS);
  EXPECT_EQ(wxTopLevelWindows.GetCount(), windows + 10);  // the eleventh found no slot
  for (int k = 0; k < 10; ++k) {
    ASSERT_NE(Map(k), nullptr) << k;
    EXPECT_EQ(Map(k)->GetTitle().ToStdString(), Caption(k));
    EXPECT_EQ(Map(k)->WindowIndex, k);
    EXPECT_EQ(Map(k)->GetSize(), wxSize(600, 500));
    EXPECT_EQ(Map(k)->GetPosition(), wxPoint(300, 100));
    EXPECT_FALSE(Map(k)->HasFlag(wxCLOSE_BOX));
  }
  // Menus in their order; the Variable menu of a case without slides, filter, tracer or
  // sediment inflow has 23 items.
  wxMenuBar* bar = Map(0)->GetMenuBar();
  const char* titles[] = {"File", "Grid", "Scale", "Move", "Variable", "&Level", "&Timer", "Sediment size"};
  ASSERT_EQ(bar->GetMenuCount(), 8u);
  for (int m = 0; m < 8; ++m) EXPECT_EQ(bar->GetMenuLabel(m).ToStdString(), titles[m]);
  EXPECT_EQ(bar->GetMenu(4)->GetMenuItemCount(), 23u);

  PostTo(Map(3), kQuit);
  Pump(100);
  EXPECT_EQ(ContourMapFrames[3], nullptr);
  EXPECT_EQ(wxTopLevelWindows.GetCount(), windows + 9);
  Post(ID_PLAN_VIEW_CONTOURS);
  ASSERT_NE(Map(3), nullptr);
  EXPECT_EQ(Map(3)->GetTitle().ToStdString(), Caption(3));

  // Enlarge twice, Shrink twice: the scale does not come back to 1, the offsets drift by the
  // truncations of the centring formulas about the centre of the drawing area above the
  // legend band.
  ContourMapFrame* f = Map(0);
  const int W = f->FrameWidth, H = f->FrameHeight;
  EXPECT_EQ(wxSize(W, H), f->GetClientSize());
  // From the start that fits the grid into the window.
  int x = f->XOffset, y = f->YOffset;
  const double start_scale = f->Scale;
  const ContourMapArea area = ContourMapDataArea(W, H);
  const int cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
  for (double sign : {1.0, 1.0, -1.0, -1.0}) {
    x = static_cast<int>(x + sign * (x - cx) * 0.2);
    y = static_cast<int>(y + sign * (y - (H - cy)) * 0.2);
  }
  PostTo(f, kEnlarge);
  PostTo(f, kEnlarge);
  PostTo(f, kShrink);
  PostTo(f, kShrink);
  EXPECT_NEAR(f->Scale, start_scale * 0.9216, 1e-12);
  EXPECT_EQ(f->XOffset, x);
  EXPECT_EQ(f->YOffset, y);
  EXPECT_NE(f->XOffset, 0);
}

TEST_F(ViewCase, UpdateTimerKeepsItsIntervalAndQuitOrCloseStopsIt) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* f = Map(0);
  EXPECT_EQ(f->UpdateTimer, nullptr);
  PostTo(f, kEvery10s);
  ASSERT_NE(f->UpdateTimer, nullptr);
  EXPECT_EQ(f->UpdateTimer->GetId(), 10241);
  PostTo(f, kEvery1s);
  EXPECT_TRUE(f->UpdateTimer->IsRunning());
  EXPECT_EQ(f->UpdateTimer->GetInterval(), 10000);
  PostTo(f, kStop);
  EXPECT_FALSE(f->UpdateTimer->IsRunning());
  PostTo(f, kEvery1s);
  EXPECT_TRUE(f->UpdateTimer->IsRunning());
  EXPECT_EQ(f->UpdateTimer->GetInterval(), 1000);
  // The ticks redraw the window: two of them, however slowly a loaded machine (or the address
  // sanitizer) lets the event loop turn; a window the timer never reaches draws none.
  const long draws = f->DrawCount();
  EXPECT_TRUE(PumpUntil([&] { return f->DrawCount() >= draws + 2; }, 10000)) << f->DrawCount() - draws << " draws";

  // Quit frees the slot and stops the timer: ticks reach no window that is gone.
  PostTo(f, kQuit);
  Pump(1500);
  EXPECT_EQ(ContourMapFrames[0], nullptr);

  // A close request from the window manager acts as Quit.
  ContourMapFrame* g = Map(1);
  PostTo(g, kEvery1s);
  SendWindowManagerCloseTo(g);
  ASSERT_TRUE(PumpUntil([] { return ContourMapFrames[1] == nullptr; }, 5000));
  Pump(1500);
  Post(ID_PLAN_VIEW_CONTOURS);
  EXPECT_NE(ContourMapFrames[0], nullptr);
}

TEST_F(ViewCase, ContourRangeDialogSettlesTheWaitingClasses) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* f = Map(0);
  PostTo(f, kBedLevel);
  EXPECT_EQ(ContourMapFrame::RangeMode, 0);

  // Values, then Interpolate with 5 and 2: slot 0 redrawn with the levels 2.15 .. 4.85.
  PostTo(f, kValues);
  EXPECT_EQ(ContourMapFrame::RangeMode, -1);
  contourBox* box = OpenBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetTitle(), "Give contours in meters");
  EXPECT_EQ(box->GetClientSize(), wxSize(307, 267));
  long draws = f->DrawCount();
  box->UpperField()->SetValue("5");
  box->LowerField()->SetValue("2");
  Press(box, "Interpolate");
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_EQ(ContourMapFrame::RangeMode, 1);
  EXPECT_EQ(ContourMax, 5.0);
  EXPECT_EQ(ContourMin, 2.0);
  EXPECT_EQ(f->DrawCount(), draws + 1);
  const double levels[7] = {2.15, 2.6, 3.05, 3.5, 3.95, 4.4, 4.85};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(ContourLevels[k], levels[k], 1e-12) << k;

  // A bound that is not a finite number is refused in the dialog, which stays open.
  PostTo(f, kValues);
  box = OpenBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->UpperField()->GetValue(), "5");
  EXPECT_EQ(box->LowerField()->GetValue(), "2");
  for (const char* bad : {"nan", "1e999", "-inf"}) {
    box->UpperField()->SetValue(bad);
    box->LowerField()->SetValue("1");
    Press(box, "Interpolate");
    EXPECT_EQ(OpenBoxes(), 1) << bad;
    EXPECT_FALSE(box->Message().empty()) << bad;
    EXPECT_EQ(ContourMax, 5.0) << bad;
    EXPECT_EQ(ContourMin, 2.0) << bad;
    EXPECT_EQ(ContourMapFrame::RangeMode, -1) << bad;
  }
  // Letters keep their bound; a number followed by letters is stored.
  box->UpperField()->SetValue("abc");
  box->LowerField()->SetValue(" 1.5xyz");
  Press(box, "Interpolate");
  EXPECT_EQ(ContourMax, 5.0);
  EXPECT_EQ(ContourMin, 1.5);
  EXPECT_EQ(ContourMapFrame::RangeMode, 1);

  // Automatic: only the waiting classes go back to automatic, the first-slot window redrawn.
  PostTo(f, kValues);
  LongFrameRangeMode = 1;
  draws = f->DrawCount();
  Press(OpenBox(), "Automatic");
  EXPECT_EQ(ContourMapFrame::RangeMode, 0);
  EXPECT_EQ(LongFrameRangeMode, 1);
  EXPECT_EQ(f->DrawCount(), draws + 1);
  EXPECT_EQ(OpenBoxes(), 0);

  // Cancel: every class automatic, nothing redrawn.
  PostTo(f, kValues);
  PostTo(f, kValues);  // two dialogs at once
  EXPECT_EQ(OpenBoxes(), 2);
  ContourVectorRangeMode = 1;
  draws = f->DrawCount();
  Press(OpenBox(), "Cancel");
  EXPECT_EQ(ContourMapFrame::RangeMode, 0);
  EXPECT_EQ(LongFrameRangeMode, 0);
  EXPECT_EQ(ContourVectorRangeMode, 0);
  EXPECT_EQ(f->DrawCount(), draws);
  EXPECT_EQ(OpenBoxes(), 1);

  // With no window in slot 0, Automatic settles the mode and redraws nothing.
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* second = Map(1);
  PostTo(f, kQuit);
  Pump(100);
  PostTo(second, kValues);
  draws = second->DrawCount();
  Press(OpenBox(), "Automatic");
  EXPECT_EQ(ContourMapFrame::RangeMode, 0);
  EXPECT_EQ(second->DrawCount(), draws);
}

TEST_F(ViewCase, VariablesWithoutTheirArraysAreRefusedAndClampsHold) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* f = Map(0);
  PostTo(f, kBedLevel);
  EXPECT_EQ(f->Variable, 'z');
  const long draws = f->DrawCount();
  PostTo(f, kPorosity);  // no F 115 in the channel
  EXPECT_EQ(f->Variable, 'z');
  // One redraw, which only adds the refusal to the window's picture.
  EXPECT_EQ(f->DrawCount(), draws + 1);
  EXPECT_EQ(f->NoticeText(), "Porosity is not computed in this case ");
  EXPECT_EQ(GetStatusText(), "Porosity is not computed in this case ");
  PostTo(f, 2982);  // no groundwater in the channel
  EXPECT_EQ(GetStatusText(), "Groundwater level is not computed in this case ");
  EXPECT_EQ(f->Variable, 'z');
  // Level clamps at the surface and the bed.
  PostTo(f, kSurface);
  EXPECT_EQ(P3Option3, znumber);
  PostTo(f, 10206);
  EXPECT_EQ(P3Option3, znumber);
  PostTo(f, 10204);
  PostTo(f, 10207);
  EXPECT_EQ(P3Option3, 1);
  // Line thickness cycles 2, 3, 1, 2.
  for (int expected : {2, 3, 1, 2}) {
    PostTo(f, 4001);
    EXPECT_EQ(f->LineThickness, expected);
  }
  // Block2 of a one-block grid is ignored.
  PostTo(f, 1141);
  EXPECT_EQ(ContourMapFrame::ViewBlock, 1);
  EXPECT_EQ(BlockTable[1].visible, 1);
}

namespace {

// The colour of the pixel nearest to (x, y) whose colour is `want`, searching one pixel
// either way along the row; the colour at (x, y) when none matches.
wxColour NearColour(const wxImage& image, double x, int y, const wxColour& want) {
  const int x0 = static_cast<int>(std::lround(x));
  for (int dx : {0, -1, 1, -2, 2}) {
    const int xx = x0 + dx;
    if (xx < 0 || xx >= image.GetWidth()) continue;
    const wxColour c(image.GetRed(xx, y), image.GetGreen(xx, y), image.GetBlue(xx, y));
    if (c == want) return c;
  }
  return wxColour(image.GetRed(x0, y), image.GetGreen(x0, y), image.GetBlue(x0, y));
}

}  // namespace

// The channel with its bed raised 1 cm per metre along the flow: on the screen, each of the
// seven levels is a vertical line in its level's colour where the bed has the level.
TEST_F(ViewCase, BedLevelLinesLieWhereTheBedHasTheirLevels) {
  StartRead();
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) zval[i][j][1] = 0.01 * xcoord[i][j];
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* f = Map(0);
  PostTo(f, kBedLevel);
  const wxImage image = SnapshotOf(f);
  SavePng(image, "contour-map-bed-level.png");
  const int W = f->FrameWidth, H = f->FrameHeight;
  ASSERT_EQ(image.GetWidth(), W);
  // Grid lines of the columns: x 0 .. 40 m, y 0 .. 4 m (the first column's west and south
  // sides included); bed 0.005 .. 0.4 m at the grid points x 0.5 .. 40 m.
  // The start fits the grid into the window: the zoom and pan it chose.
  const double s = std::min(W / (40.0 + 1e-5), H / (4.0 + 1e-5)) * f->Scale;
  const int xo = f->XOffset, yo = f->YOffset;
  const int y = static_cast<int>(H - s * 2.25 - yo);  // mid-channel
  const wxColour colours[7] = {{0, 0, 128}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0},
                               {255, 128, 128}, {255, 0, 0}, {128, 0, 0}};
  for (int k = 0; k < 7; ++k) {
    const double level = 0.005 + 0.395 * kContourFractions[k];
    const double x = xo + s * (100.0 * level);
    EXPECT_EQ(NearColour(image, x, y, colours[k]), colours[k]) << "level " << k << " at x " << x;
    // Half-way between two levels there is no line.
    if (k < 6) {
      const double between = xo + s * (100.0 * (0.005 + 0.395 * (kContourFractions[k] + 0.075)));
      EXPECT_EQ(NearColour(image, between, y, *wxWHITE), *wxWHITE) << "between " << k;
    }
  }
  // The side walls are red faces along the channel.
  const int wall = static_cast<int>(H - yo - s * 4.0);
  int red = 0;
  for (int yy = wall - 1; yy <= wall + 1; ++yy)
    for (int x = 0; x < W; ++x)
      red += image.GetRed(x, yy) == 255 && image.GetGreen(x, yy) == 0 && image.GetBlue(x, yy) == 0;
  EXPECT_GT(red, W / 3) << "wall row " << wall;
}

// Covered by another window and uncovered: the picture comes back from the back buffer.
TEST_F(ViewCase, CoveredAndUncoveredShowsThePictureItHad) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* f = Map(0);
  PostTo(f, kBedLevel);
  const long draws = f->DrawCount();
  const wxImage before = SnapshotOf(f);
  Frame()->Raise();  // the main window at (100, 100) covers the left part of the view
  Pump(300);
  const wxImage covered = SnapshotOf(f);
  f->Raise();
  Pump(300);
  const wxImage after = SnapshotOf(f);
  EXPECT_EQ(f->DrawCount(), draws);  // shown again without drawing again
  auto same = [](const wxImage& a, const wxImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
  };
  EXPECT_FALSE(same(before, covered));
  EXPECT_TRUE(same(before, after));
}

namespace {
bool Same(const wxImage& a, const wxImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}
// Horizontal speed of a cell.
double Speed(int c) { return std::hypot(Cxvel[c], Cyvel[c]); }
}  // namespace

// A contour map of the velocity at the surface, updating every second while the channel
// computes from the window: it changes while the iterations advance, stands still while the
// computation is held, and after convergence its legend holds the extremes of the nodes.
TEST_F(ViewCase, LiveVelocityMapFollowsTheComputation) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS);
  ContourMapFrame* f = Map(0);
  PostTo(f, kSurface);
  PostTo(f, kVelocity);
  PostTo(f, kEvery1s);
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return Iter.load() > 5; }, 60000));
  long draws = f->DrawCount();
  ASSERT_TRUE(PumpUntil([&] { return f->DrawCount() > draws; }, 3000));
  const wxImage early = SnapshotOf(f);
  const int early_iter = Iter.load();
  draws = f->DrawCount();
  ASSERT_TRUE(PumpUntil([&] { return f->DrawCount() > draws + 1 && Iter.load() > early_iter + 20; }, 60000));
  EXPECT_FALSE(Same(early, SnapshotOf(f)));

  // Held before the SIMPLE corrections: two pictures a tick apart are the same.
  Post(ID_PAUSE_BEFORE_SIMPLE);
  ASSERT_TRUE(PumpUntil([] { return PauseHeld.load() == 3; }, 30000));
  draws = f->DrawCount();
  ASSERT_TRUE(PumpUntil([&] { return f->DrawCount() > draws; }, 3000));
  const wxImage held = SnapshotOf(f);
  draws = f->DrawCount();
  ASSERT_TRUE(PumpUntil([&] { return f->DrawCount() > draws; }, 3000));
  EXPECT_TRUE(Same(held, SnapshotOf(f)));

  Post(ID_PAUSE_GO);
  ASSERT_TRUE(PumpUntil([] { return ComputingFlag.load() == 0; }, 400000));
  draws = f->DrawCount();
  ASSERT_TRUE(PumpUntil([&] { return f->DrawCount() > draws; }, 3000));
  SavePng(SnapshotOf(f), "contour-map-channel-velocity.png");

  // The range drawn: the extremes of the node values over the columns with cells, which lie
  // within the speeds of the top cells they average.
  double lo = 1e300, hi = -1e300, top_lo = 1e300, top_hi = -1e300;
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if (zval[i][j][0] >= 1.0) lo = std::min(lo, NodeValue[i][j]), hi = std::max(hi, NodeValue[i][j]);
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0) top_lo = std::min(top_lo, Speed(c)), top_hi = std::max(top_hi, Speed(c));
  EXPECT_EQ(ContourMin, lo);
  EXPECT_EQ(ContourMax, hi);
  EXPECT_GE(lo, top_lo - 1e-12);
  EXPECT_LE(hi, top_hi + 1e-12);
  EXPECT_GT(hi, 0.3);  // 0.8 m3/s through 4 m x 0.4 m: 0.5 m/s on average
  char legend[256];
  std::snprintf(legend, sizeof legend, "Water velocity, min: %lf m/s, max %lf m/s", lo, hi);
  const auto texts = f->LastPicture().Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), legend), texts.end()) << legend;
}

// Quitting the main window while the water flow computes, two contour maps update every
// second and a contour-range dialog is open: the program ends at once with 0 and without an
// address-sanitizer report.
TEST(ViewsQuit, QuitWithUpdatingMapsAndAnOpenDialogWhileComputing) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  const ChildProgram run = RunProgramInChild(dir, [] {
    Post(ID_PLAN_VIEW_CONTOURS);
    Post(ID_PLAN_VIEW_CONTOURS);
    for (int slot : {0, 1}) {
      PostTo(Map(slot), kVelocity);
      PostTo(Map(slot), kEvery1s);
    }
    PostTo(Map(1), kValues);
    Post(ID_WATER_FLOW);
    if (!PumpUntil([] { return Iter.load() > 20; }, 60000)) _exit(91);
    Pump(2100);  // ticks on the way
    Post(ID_QUIT);
    Pump(5000);
  });
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << run.errors;
}
