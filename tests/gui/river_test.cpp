// The window program on a river with dry banks and an island: a straight reach 50 m long and
// 24 m wide whose banks rise out of the water and whose middle holds a dry island, its grid
// generated from "koosurf" by the start-up worker (rigid lid, no bed cells built). Pictures
// read back from the X server, keys typed on the X server's keyboard, end-of-run texts and
// refusals in the main window.
#include <wx/button.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/params.h"
#include "gui/gui_fixture.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_box.h"
#include "gui/views/contour_map.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/label_places.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/plan_contours.h"
#include "gui/views/plan_view.h"
#include "gui/views/profile_frame.h"
#include "gui/views/section_profile.h"
#include "gui/views/view_frame.h"
#include "model/arrays.h"
#include "model/counts.h"
#include "model/params_gkpw.h"
#include "model/runstate.h"

namespace {

constexpr int kGridShow = 1135, kUpdateNow = 10221, kValues = 1102, kNextLine = 1142, kEnlarge = 1100;
constexpr int kShowVectors = 10209, kLevelBed = 10204, kCellNumbersItem = 1161, kBedNumbersItem = 1162;
constexpr int kPressure = 2806;
using Kind = RecordingCanvas::Kind;

// Grid points 21 x 13, 2.5 m along and 2 m across, the water surface at 10 m. The section is
// 1.2 m deep within 7 m of the centre line and rises 1.6 m over 3 m towards each bank, so the
// two outer grid lines of each side are dry; the island (an ellipse 7 m by 3 m about the
// reach's middle) rises 0.4 m above the water.
std::string RiverKoosurf() {
  std::string text;
  char line[160];
  for (int i = 0; i < 21; ++i)
    for (int j = 0; j < 13; ++j) {
      const double x = 2.5 * i, y = 2.0 * j, a = std::fabs(y - 12.0);
      double depth = a <= 7.0 ? 1.2 : 1.2 - 1.6 * (a - 7.0) / 3.0;
      const double r = std::hypot((x - 25.0) / 7.0, (y - 12.0) / 3.0);
      depth = std::min(depth, -0.4 + 1.6 * std::max(0.0, r - 0.6));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.000000\n", i + 1, j + 1, x, y, 10.0 - depth);
      text += line;
    }
  return text;
}

// The river case with F 2 `tasks`, K 1 `iterations`; the views start on profile line 2 (dry:
// it lies on the south bank) and cross-section 11 (through the island).
std::string RiverCase(const std::string& tasks, int iterations, const std::string& extra = "") {
  const std::string dir = MakeTempCase("gui-river");
  WriteFile(dir + "/koosurf", RiverKoosurf());
  WriteFile(dir + "/control", "T River with dry banks and an island\nG 1 23 15 6 1\nF 2 " + tasks +
                                  "\nF 314 1 1\nF 237 1 3.0\nF 237 2 3.0\nK 1 " + std::to_string(iterations) +
                                  "\nP 3 11 2 6 0\n" + extra);
  return dir;
}

class River : public GuiCase {
 protected:
  // Generates the grid and runs `iterations` outer iterations of the flow at start-up.
  void StartRiver(int iterations = 40, const std::string& tasks = "YW", const std::string& extra = "") {
    Start(RiverCase(tasks, iterations, extra));
    ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
    ASSERT_EQ(GridLoaded.load(), 1);
  }
};

// Gives `window` the keyboard and types `key` (with `modifiers`) on the X server's keyboard.
void Type(wxWindow* window, int key, int modifiers = wxMOD_NONE) {
  GiveKeyboardTo(window);
  wxUIActionSimulator sim;
  sim.Char(key, modifiers);
  Pump(150);
  Pump(150);
}

bool HasText(const RecordingCanvas& c, const std::string& text) {
  for (const std::string& t : c.Texts())
    if (t == text) return true;
  return false;
}
bool AnyTextHas(const RecordingCanvas& c, const std::string& part) {
  for (const std::string& t : c.Texts())
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// The plan view's screen mapping, as its picture uses it.
PlanMapping PlanViewMapping(const MapFrame* f) {
  const PlanExtent e = PlanExtentOfBlocks();
  const double xr = e.xmax - e.xmin + 1e-5, yr = e.ymax - e.ymin + 1e-5;
  const double s = std::min(f->FrameWidth / xr, f->FrameHeight / yr);
  return {e.xmin, e.ymin, f->Scale * s, f->XOffset, f->YOffset, f->FrameHeight};
}

// Around pixel p (5 x 5), how many pixels are of the boundary pens: blue (flow, open) or dark
// red (wall).
int BoundaryPixelsAround(const wxImage& shot, PixelPoint p) {
  int n = 0;
  for (int y = p.y - 2; y <= p.y + 2; ++y)
    for (int x = p.x - 2; x <= p.x + 2; ++x) {
      if (x < 0 || y < 0 || x >= shot.GetWidth() || y >= shot.GetHeight()) continue;
      const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
      const bool blue = b > 180 && r < 140 && g < 140;
      const bool dark_red = r > 90 && r < 170 && g < 40 && b < 40;
      n += blue || dark_red ? 1 : 0;
    }
  return n;
}

bool Wet(int i, int j) { return ColumnBottomCell(i, j) >= 1; }

}  // namespace

// The plan view tells boundary sides from interior ones by the cells' own links: with no bed
// cells built (a generated grid before any flow) the sides between two wet columns carry no
// boundary pen, the banks and the island's shore do.
TEST_F(River, PlanViewDrawsBoundaryPensOnlyOnBoundarySides) {
  StartRiver(40, "Y");
  EXPECT_EQ(NoBedCells, 0);  // the case this view went wrong on
  Post(ID_PLAN_VIEW_VECTORS);
  MapFrame* f = static_cast<MapFrame*>(MapFrames[0]);
  ASSERT_NE(f, nullptr);
  const wxImage shot = SnapshotOf(f);
  SavePng(shot, "plan-view-river.png");
  const PlanMapping map = PlanViewMapping(f);
  const BlockRecord& r = BlockTable[1];
  auto mid = [&](int i1, int j1, int i2, int j2) {
    const PlanPoint a = PlanGridPoint(i1, j1), b = PlanGridPoint(i2, j2);
    return map.Pixel({0.5 * (a.x + b.x), 0.5 * (a.y + b.y)});
  };
  int interior = 0, boundary = 0, bank = 0;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      if (!Wet(i, j)) continue;
      // The east side (grid line i, from j - 1 to j) and the north side (grid line j).
      if (i < r.iend && Wet(i + 1, j)) {
        ++interior;
        EXPECT_EQ(BoundaryPixelsAround(shot, mid(i, j - 1, i, j)), 0) << "east side of " << i << "," << j;
      }
      if (j < r.jend && Wet(i, j + 1)) {
        ++interior;
        EXPECT_EQ(BoundaryPixelsAround(shot, mid(i - 1, j, i, j)), 0) << "north side of " << i << "," << j;
      }
      if (j < r.jend && !Wet(i, j + 1)) {
        ++bank;
        boundary += BoundaryPixelsAround(shot, mid(i - 1, j, i, j)) > 0 ? 1 : 0;
      }
      if (j > r.jstart && !Wet(i, j - 1)) {
        ++bank;
        boundary += BoundaryPixelsAround(shot, mid(i - 1, j - 1, i, j - 1)) > 0 ? 1 : 0;
      }
    }
  EXPECT_GT(interior, 100);
  // Every side towards a dry column (bank or island shore) carries a boundary pen.
  EXPECT_GT(bank, 30);
  EXPECT_EQ(boundary, bank);

  // Grid shown and every level: still no boundary pen inside.
  PostTo(f, kGridShow);
  for (int level = 0; level < 3; ++level) {
    ASSERT_EQ(f->Level, level);
    const wxImage up = SnapshotOf(f);
    EXPECT_EQ(BoundaryPixelsAround(up, mid(5, 6, 5, 7)), 0) << "level " << f->Level;
    Type(f, '=', wxMOD_SHIFT);  // "+", Level Up
  }
  SavePng(SnapshotOf(f), "plan-view-river-grid.png");
}

// A longitudinal profile opened on a dry line says so, shows no +-1e9 and leaves the shared
// range alone; after "Next profile" to a wet line its picture is that of a new window opened on
// that line (its one-time fit was made there).
TEST_F(River, ProfileOnADryLineSaysSoAndFitsOnTheFirstWetLine) {
  StartRiver();
  ContourMin = -2.0, ContourMax = 5.0;
  ASSERT_EQ(P3Option2, 2);
  Post(ID_LONGITUDINAL_PROFILE);
  LongFrame* dry = static_cast<LongFrame*>(LongFrames[0]);
  ASSERT_NE(dry, nullptr);
  EXPECT_TRUE(HasText(dry->LastPicture(), "no wet cells on line 2"));
  EXPECT_FALSE(AnyTextHas(dry->LastPicture(), "1000000000"));
  EXPECT_FALSE(AnyTextHas(dry->LastPicture(), "0.00 meters"));
  EXPECT_EQ(ContourMin, -2.0);
  EXPECT_EQ(ContourMax, 5.0);
  const wxImage dry_shot = SnapshotOf(dry);
  SavePng(dry_shot, "long-profile-river-dry-line.png");
  // The words are on the screen: dark pixels in the text row, none in the picture below.
  int text = 0, below = 0;
  for (int y = 2; y < dry_shot.GetHeight() - 2; ++y)
    for (int x = 2; x < dry_shot.GetWidth() - 2; ++x)  // inside the frame line of the picture
      if (Dark(dry_shot, x, y)) (y >= 58 && y < 78 ? text : y > 100 ? below : text) += 1;
  EXPECT_GT(text, 100);
  EXPECT_EQ(below, 0);

  PostTo(dry, kNextLine);
  ASSERT_EQ(P3Option2, 3);
  EXPECT_NE(ContourMax, 5.0);  // a wet line measures the range
  Post(ID_LONGITUDINAL_PROFILE);
  LongFrame* fresh = static_cast<LongFrame*>(LongFrames[1]);
  ASSERT_NE(fresh, nullptr);
  PostTo(dry, kUpdateNow);
  EXPECT_EQ(dry->Scale, fresh->Scale);
  EXPECT_EQ(dry->VerticalScale, fresh->VerticalScale);
  EXPECT_EQ(dry->XOffset, fresh->XOffset);
  EXPECT_EQ(dry->YOffset, fresh->YOffset);
  const auto& a = dry->LastPicture().Items();
  const auto& b = fresh->LastPicture().Items();
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_TRUE(a[k].kind == b[k].kind && a[k].pen == b[k].pen && a[k].points == b[k].points && a[k].text == b[k].text)
        << "item " << k;
  }
  fresh->Raise();
  const wxImage fresh_shot = SnapshotOf(fresh);
  dry->Raise();
  Pump(200);
  const wxImage stepped_shot = SnapshotOf(dry);
  ASSERT_EQ(fresh_shot.GetSize(), stepped_shot.GetSize());
  long differ = 0;
  for (int y = 0; y < fresh_shot.GetHeight(); ++y)
    for (int x = 0; x < fresh_shot.GetWidth(); ++x)
      differ += fresh_shot.GetRed(x, y) != stepped_shot.GetRed(x, y) || fresh_shot.GetBlue(x, y) != stepped_shot.GetBlue(x, y);
  EXPECT_EQ(differ, 0);
  SavePng(stepped_shot, "long-profile-river-wet-line.png");
  // Along the island (line 8), cells outlined, filled by the velocity, with the arrows.
  for (int k = 0; k < 5; ++k) PostTo(dry, kNextLine);
  ASSERT_EQ(P3Option2, 8);
  PostTo(dry, kGridShow);
  PostTo(dry, 2804);
  PostTo(dry, 1211);  // fill
  PostTo(dry, kShowVectors);
  EXPECT_FALSE(AnyTextHas(dry->LastPicture(), "no wet cells"));
  SavePng(SnapshotOf(dry), "long-profile-river-island.png");
  // The cross-section through the island.
  Post(ID_CROSS_SECTION_PROFILE);
  ASSERT_NE(ProfileFrames[0], nullptr);
  PostTo(ProfileFrames[0], 2804);
  PostTo(ProfileFrames[0], kShowVectors);
  SavePng(SnapshotOf(ProfileFrames[0]), "cross-section-river-island.png");
}

// "+" (and Shift+= and the keypad's +) does what its label says in every window that shows it.
TEST_F(River, PlusKeyStepsInEveryWindowThatShowsIt) {
  StartRiver();
  for (int id : {ID_PLAN_VIEW_VECTORS, ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS, ID_LONGITUDINAL_PROFILE,
                 ID_CROSS_SECTION_PROFILE})
    Post(id);
  struct Stepped {
    const char* name;
    wxWindow* window;
    std::function<int()> value;
    std::function<void()> reset;
  };
  MapFrame* plan = static_cast<MapFrame*>(MapFrames[0]);
  ASSERT_NE(plan, nullptr);
  ASSERT_NE(ContourMapFrames[0], nullptr);
  ASSERT_NE(ContourVectorFrames[0], nullptr);
  ASSERT_NE(LongFrames[0], nullptr);
  ASSERT_NE(ProfileFrames[0], nullptr);
  const std::vector<Stepped> windows = {
      {"plan view", plan, [plan] { return plan->Level; }, [plan] { PostTo(plan, kLevelBed); }},
      {"contour map", ContourMapFrames[0], [] { return P3Option3; }, [] { PostTo(ContourMapFrames[0], kLevelBed); }},
      {"contour vector map", ContourVectorFrames[0], [] { return P3Option3; },
       [] { PostTo(ContourVectorFrames[0], kLevelBed); }},
      {"longitudinal profile", LongFrames[0], [] { return P3Option2; }, [] { P3Option2 = 3; }},
      {"cross-section", ProfileFrames[0], [] { return P3_1; }, [] { P3_1 = 8; }},
  };
  ASSERT_GE(znumber, 4);
  for (const Stepped& w : windows) {
    w.reset();
    const int start = w.value();
    // "+" on the main keyboard: Shift and the = key.
    Type(w.window, '=', wxMOD_SHIFT);
    EXPECT_EQ(w.value(), start + 1) << w.name << ": Shift+=";
    Type(w.window, WXK_NUMPAD_ADD);
    EXPECT_EQ(w.value(), start + 2) << w.name << ": keypad +";
    // A layout with a key of its own for "+" gives the character itself.
    wxKeyEvent plus(wxEVT_CHAR_HOOK);
    plus.m_keyCode = '+';
    plus.m_uniChar = '+';
    EXPECT_TRUE(RunMenuKey(static_cast<wxFrame*>(w.window), plus)) << w.name;
    Pump(100);
    EXPECT_EQ(w.value(), start + 3) << w.name << ": +";
    Type(w.window, '-');
    EXPECT_EQ(w.value(), start + 2) << w.name << ": -";
    Type(w.window, WXK_NUMPAD_SUBTRACT);
    EXPECT_EQ(w.value(), start + 1) << w.name << ": keypad -";
  }
}

// The fit takes every column: the first column's west side lies inside the window at the start
// and after a resize, in the contour map, the contour vector map and the plan view.
TEST_F(River, FirstColumnInsideTheWindowAtTheStartAndAfterAResize) {
  StartRiver();
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_PLAN_VIEW_VECTORS);
  for (ResultViewFrame* f : {ContourMapFrames[0], ContourVectorFrames[0], MapFrames[0]}) {
    ASSERT_NE(f, nullptr);
    for (wxSize size : {wxSize(0, 0), wxSize(480, 560), wxSize(700, 380)}) {
      if (size.x > 0) {
        f->SetClientSize(size);
        Pump(300);
      }
      // The leftmost line of the grid (the first column's west side, drawn where the fit
      // puts the grid's west edge) lies inside the part of the window the grid is fitted
      // into; the window's pixels show it there.
      const PictureArea area = f->FitArea(), drawing = f->DrawingArea();
      int left = 1 << 30;
      for (const auto* s : f->LastPicture().Strokes()) {
        bool grid = true;
        for (const PixelPoint& p : s->points) grid = grid && p.y >= drawing.y0 && p.y < drawing.y1;
        if (grid)
          for (const PixelPoint& p : s->points) left = std::min(left, p.x);
      }
      EXPECT_GE(left, 2) << f->GetTitle() << " " << size.x;
      EXPECT_GE(left, area.x0) << f->GetTitle() << " " << size.x;
      EXPECT_LE(std::abs(left - f->XOffset), 1) << f->GetTitle() << " " << size.x;
      f->Raise();
      Pump(200);
      const wxImage shot = SnapshotOf(f);
      int coloured = 0;
      for (int y = 1; y < shot.GetHeight() - 1; ++y)
        for (int x = std::max(left - 1, 2); x <= left + 1 && x < shot.GetWidth(); ++x)
          coloured += shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 600 ? 1 : 0;
      EXPECT_GT(coloured, 20) << f->GetTitle() << " " << size.x;
    }
  }
  ResultViewFrame* map = ContourMapFrames[0];
  map->SetClientSize(600, 500);
  PostTo(map, 2804);  // the water velocity at the surface
  PostTo(map, 10205);
  map->Raise();
  Pump(200);
  SavePng(SnapshotOf(map), "contour-map-river.png");
}

// A refusal stays in the status line under the 1 s repaint while a computation runs, until the
// user's next command.
TEST_F(River, RefusalStaysUntilTheNextCommand) {
  // Under-relaxed hard, so that the flow runs for seconds.
  StartRiver(20000, "Y", "K 3 0.01 0.01 0.01 0.005 0.01 0.01\n");
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return Iter.load() > 2; }, 60000));
  Post(ID_UPDATE_EVERY_1S);
  Post(ID_WATER_FLOW);  // refused: a computation runs
  EXPECT_EQ(Frame()->PaintedLines()[2], "Not while a computation runs ");
  const std::string iteration = Frame()->PaintedLines()[3];
  Pump(2200);
  EXPECT_NE(Frame()->PaintedLines()[3], iteration);  // repainted meanwhile
  EXPECT_EQ(Frame()->PaintedLines()[2], "Not while a computation runs ");
  const wxImage shot = Snapshot();
  SavePng(shot, "main-window-refusal.png");
  int text = 0;
  for (int y = 70; y < 86; ++y)
    for (int x = 50; x < 300; ++x) text += Dark(shot, x, y) ? 1 : 0;
  EXPECT_GT(text, 80);
  // The Update window commands only show it; the next other command takes it away, and the
  // run's own status shows again.
  Post(ID_UPDATE_WINDOW);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Not while a computation runs ");
  Post(ID_PAUSE_GO);
  Post(ID_UPDATE_WINDOW);
  EXPECT_NE(Frame()->PaintedLines()[2], "Not while a computation runs ");
  EXPECT_EQ(Frame()->HeldText(), "");
}

// The end of a flow computation says whether it converged: at K 1 40 it did not, at K 1 3000
// it did; a flow started from the Commands menu says so as well.
TEST_F(River, EndOfRunSaysWhetherTheFlowConverged) {
  StartRiver(40);
  EXPECT_EQ(Iter.load(), 40);
  // The 1 s repaint tells it, and it stays until the user's next command.
  Post(ID_UPDATE_EVERY_1S);
  Pump(1200);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Solution not converged after 40 iterations");
  Pump(2200);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Solution not converged after 40 iterations");
  SavePng(Snapshot(), "main-window-not-converged.png");
  Post(ID_PAUSE_GO);
  Post(ID_UPDATE_WINDOW);
  EXPECT_EQ(Frame()->PaintedLines()[2], GetStatusText());
  // A longer run from the Commands menu converges.
  ReplaceControlLine(dir_, "K 1 ", "K 1 3000");
  iterGlobalMax = 3000;
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return ComputingFlag.load() == 0; }, 240000));
  Pump(1200);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Solution converged");
  SavePng(Snapshot(), "main-window-converged.png");
}

// With "unstruc" missing, the views refuse with "No grid loaded in memory yet " (it stays), and
// both editors say so in their pictures.
TEST_F(River, WithoutAGridEveryViewAndBothEditorsSaySo) {
  Start(RiverCase("U", 10));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  for (int id : {ID_PLAN_VIEW_VECTORS, ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS, ID_LONGITUDINAL_PROFILE,
                 ID_CROSS_SECTION_PROFILE}) {
    Post(id);
    EXPECT_EQ(Frame()->PaintedLines()[2], "No grid loaded in memory yet ") << id;
    EXPECT_EQ(Frame()->HeldText(), "No grid loaded in memory yet ") << id;
  }
  for (ResultViewFrame** registry : {MapFrames, ContourMapFrames, ContourVectorFrames, LongFrames, ProfileFrames})
    EXPECT_EQ(registry[0], nullptr);
  Post(ID_GRID_EDITOR);
  Post(ID_DISCHARGE_EDITOR);
  ASSERT_NE(GridEditorWindow, nullptr);
  ASSERT_NE(DischargeEditorWindow, nullptr);
  for (EditorFrame* e : std::initializer_list<EditorFrame*>{GridEditorWindow, DischargeEditorWindow}) {
    bool said = false;
    for (const auto& item : e->LastPicture())
      said = said || item.text == "No grid loaded in memory yet ";
    EXPECT_TRUE(said) << e->GetTitle();
    e->Raise();
    Pump(200);
    const wxImage shot = SnapshotOf(e);
    int text = 0;
    for (int y = 108; y < 128; ++y)
      for (int x = 50; x < 260; ++x) text += Dark(shot, x, y) ? 1 : 0;
    EXPECT_GT(text, 80) << e->GetTitle();
  }
  SavePng(SnapshotOf(DischargeEditorWindow), "discharge-editor-no-grid.png");
}

// ---- Fit, zoom and legends on the example channel (40 m x 4 m) ----

namespace {
// The lines of a contour map that draw the block: its outline and its wall and open faces,
// drawn before the legend (whose first line runs from x 20 to 80).
std::vector<const RecordingCanvas::Item*> BlockLines(const ResultViewFrame* f) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto& item : f->LastPicture().Items()) {
    if (item.kind != Kind::kLine) continue;
    if (item.points[0].x == 20 && item.points[1].x == 80) break;
    if (item.pen == ContourOutlinePen() || item.pen == ContourWallPen(1) || item.pen == ContourOpenPen(1))
      out.push_back(&item);
  }
  return out;
}

struct TextBox {
  std::string text;
  int x0, y0, x1, y1;
  bool Overlaps(const TextBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
// The box of every text of a picture, in the font's size as the views measure it (8 pixels a
// character, 17 a line), the texts whose start matches none of `fixed`.
std::vector<TextBox> TextBoxes(const RecordingCanvas& c, const std::vector<std::string>& fixed = {}) {
  std::vector<TextBox> out;
  for (const auto& item : c.Items()) {
    if (item.kind != Kind::kText) continue;
    bool skip = false;
    for (const std::string& f : fixed) skip = skip || item.text.rfind(f, 0) == 0 || item.text.find(f) != std::string::npos;
    if (skip) continue;
    const int x = item.points[0].x, y = item.points[0].y;
    out.push_back({item.text, x, y, x + kTextWidthPerChar * static_cast<int>(item.text.size()), y + kTextHeight});
  }
  return out;
}

// A contour map of the water velocity (null when none opened).
ContourMapFrame* OpenVelocityMap() {
  Post(ID_PLAN_VIEW_CONTOURS);
  auto* f = static_cast<ContourMapFrame*>(ContourMapFrames[0]);
  if (f != nullptr) PostTo(f, 2804);
  return f;
}
}  // namespace

// Enlarge keeps the centre of the drawing area above the legend band: after three steps the
// channel still shows its north and south walls (its 40 m length, 1.7 times the window's width
// now, runs past the sides).
TEST_F(ViewCase, ThreeEnlargeStepsKeepTheChannelAcrossInView) {
  StartRead();
  ContourMapFrame* f = OpenVelocityMap();
  ASSERT_NE(f, nullptr);
  auto extent = [&](int* top, int* bottom, int* left, int* right) {
    *top = *left = 1 << 30, *bottom = *right = -(1 << 30);
    for (const auto* line : BlockLines(f))
      for (const PixelPoint& p : line->points) {
        *top = std::min(*top, p.y), *bottom = std::max(*bottom, p.y);
        *left = std::min(*left, p.x), *right = std::max(*right, p.x);
      }
  };
  int top0, bottom0, left0, right0;
  extent(&top0, &bottom0, &left0, &right0);
  for (int k = 0; k < 3; ++k) PostTo(f, kEnlarge);
  int top, bottom, left, right;
  extent(&top, &bottom, &left, &right);
  const ContourMapArea area = ContourMapDataArea(f->FrameWidth, f->FrameHeight);
  EXPECT_GE(top, area.y0) << "north wall";
  EXPECT_LE(bottom, area.y1) << "south wall";
  EXPECT_NEAR(bottom - top, 1.728 * (bottom0 - top0), 3.0);
  // The centre stayed.
  EXPECT_NEAR((top + bottom) / 2.0, (top0 + bottom0) / 2.0, 2.0);
  EXPECT_NEAR((left + right) / 2.0, (left0 + right0) / 2.0, 2.0);
  // On the screen: wall pixels (red) on the north and the south wall rows.
  const wxImage shot = SnapshotOf(f);
  for (int row : {top, bottom}) {
    int red = 0;
    for (int y = row - 1; y <= row + 1; ++y)
      for (int x = 0; x < shot.GetWidth(); ++x)
        red += y >= 0 && y < shot.GetHeight() && shot.GetRed(x, y) > 200 && shot.GetGreen(x, y) < 60 && shot.GetBlue(x, y) < 60;
    EXPECT_GT(red, shot.GetWidth() / 2) << "row " << row;
  }
  SavePng(shot, "contour-map-channel-enlarged.png");
}

// The cross-section's arrow legend and its length scale's text lie apart.
TEST_F(ViewCase, CrossSectionArrowLegendAndScaleTextApart) {
  StartRead();
  Post(ID_CROSS_SECTION_PROFILE);
  ResultViewFrame* f = ProfileFrames[0];
  ASSERT_NE(f, nullptr);
  PostTo(f, kShowVectors);
  const int H = f->FrameHeight;
  // The legend arrow: the three lines from (50, H - 60) to (130, H - 60) with its head.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30), legend_lines = 0;
  for (const auto& item : f->LastPicture().Items())
    if (item.kind == Kind::kLine && item.points[1] == PixelPoint{130, H - 60}) {
      ++legend_lines;
      for (const PixelPoint& p : item.points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x + 1), y1 = std::max(y1, p.y + 1);
    }
  ASSERT_EQ(legend_lines, 3);
  const TextBox arrow{"arrow", x0, y0, x1, y1};
  int scales = 0;
  for (const TextBox& t : TextBoxes(f->LastPicture())) {
    EXPECT_FALSE(t.Overlaps(arrow)) << "\"" << t.text << "\" on the legend arrow";
    scales += t.text.find(" meters") != std::string::npos;
  }
  EXPECT_EQ(scales, 1);
  SavePng(SnapshotOf(f), "cross-section-channel-legend.png");
}

// Plan-view numbers are thinned as the route numbers are: at the start scale no two overlap.
TEST_F(ViewCase, PlanViewNumbersDoNotOverlapAtTheStartScale) {
  StartRead();
  Post(ID_PLAN_VIEW_VECTORS);
  ResultViewFrame* f = MapFrames[0];
  ASSERT_NE(f, nullptr);
  for (int mode : {kBedNumbersItem, kCellNumbersItem}) {
    PostTo(f, mode);
    const std::vector<TextBox> boxes = TextBoxes(f->LastPicture(), {"Time ", "Block ", " meters"});
    EXPECT_GT(boxes.size(), 30u) << mode;  // thinned, not gone
    for (size_t a = 0; a < boxes.size(); ++a)
      for (size_t b = a + 1; b < boxes.size(); ++b)
        EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << mode << ": \"" << boxes[a].text << "\" and \"" << boxes[b].text << "\"";
  }
  SavePng(SnapshotOf(f), "plan-view-channel-cell-numbers.png");
}

// After another view replaces the shared range, a contour map on the stored range names the
// variable whose range it shows.
TEST_F(ViewCase, LegendNamesTheVariableOfTheSharedRange) {
  StartRead();
  ContourMapFrame* f = OpenVelocityMap();
  ASSERT_NE(f, nullptr);
  PostTo(f, kValues);  // the contour-range dialog; Interpolate keeps the range as it stands
  contourBox* box = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* b = dynamic_cast<contourBox*>(w)) box = b;
  ASSERT_NE(box, nullptr);
  wxButton* interpolate = nullptr;
  for (wxWindow* child : box->GetChildren())
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Interpolate") interpolate = button;
  ASSERT_NE(interpolate, nullptr);
  wxCommandEvent press(wxEVT_BUTTON, interpolate->GetId());
  press.SetEventObject(interpolate);
  wxPostEvent(interpolate, press);
  Pump(200);
  ASSERT_EQ(ContourMapFrame::RangeMode, 1);
  EXPECT_TRUE(AnyTextHas(f->LastPicture(), "Water velocity, min:"));
  // The longitudinal profile measures the pressure into the shared range.
  Post(ID_LONGITUDINAL_PROFILE);
  ASSERT_NE(LongFrames[0], nullptr);
  PostTo(LongFrames[0], kPressure);
  PostTo(f, kUpdateNow);
  EXPECT_FALSE(AnyTextHas(f->LastPicture(), "Water velocity"));
  EXPECT_TRUE(AnyTextHas(f->LastPicture(), "Pressure (range of another view)"));
}

// In the discharge editor a press at a face's mid-point at the start scale picks that face.
TEST_F(ViewCase, DischargeEditorPicksAFaceAtItsMidPointAtTheStartScale) {
  StartRead();
  Post(ID_DISCHARGE_EDITOR);
  DischargeEditorFrame* de = DischargeEditorWindow;
  ASSERT_NE(de, nullptr);
  PostTo(de, ID_DE_GROUP1 + 2);  // group 3, empty
  PostTo(de, ID_DE_ONE_CELL);
  ASSERT_EQ(DischargeGroups[3].xyno, 0);
  const BlockRecord& r = BlockTable[1];
  // The west side's face of column j = 5: between grid points (istart - 1, 4) and (istart - 1, 5).
  const int i = r.istart - 1, j = r.jstart + 3;
  const double xm = 0.5 * (xcoord[i][j - 1] + xcoord[i][j]), ym = 0.5 * (ycoord[i][j - 1] + ycoord[i][j]);
  const int u = static_cast<int>(std::lround(de->XOffset + (xm - de->MinX) * de->DrawScale));
  const int v = static_cast<int>(std::lround(de->FrameHeight - de->YOffset - (ym - de->MinY) * de->DrawScale));
  // A real click of the mouse at that pixel, one pixel off the exact mid-point.
  const wxPoint at = de->ClientToScreen(wxPoint(u + 1, v));
  GiveKeyboardTo(de);
  wxUIActionSimulator sim;
  sim.MouseMove(at);
  Pump(100);
  sim.MouseClick();
  Pump(300);
  ASSERT_EQ(DischargeGroups[3].xyno, 1);
  EXPECT_EQ(DischargeGroups[3].x[0], xm);
  EXPECT_EQ(DischargeGroups[3].y[0], ym);
  EXPECT_GT(DischargeGroups[3].surfaces, 0);
}
