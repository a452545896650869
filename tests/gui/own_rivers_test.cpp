// The views on two rivers of their own (a meander with dry point bars, a shallow reach with two
// islands): a stored result read back without its bed file, drawn as the computed flow is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/params.h"
#include "gui/gui_fixture.h"
#include "gui/own_rivers.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/text_boxes.h"
#include "gui/views/contour_map.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/plan_contours.h"
#include "gui/views/plan_view.h"
#include "gui/views/profile_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/view_frame.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace {

using Kind = RecordingCanvas::Kind;
constexpr int kShowVectors = 10209, kVelocity = 2804, kGridShow = 1135, kFill = 1211;

// The three pictures that show the flow's direction and the water's sides: the contour vector
// map with its arrows and side marks, the plan view with its vectors, the longitudinal profile
// with its cells and arrows. Each is written as one line per item: kind, pen, points.
std::string Describe(const RecordingCanvas& picture) {
  std::ostringstream out;
  for (const auto& item : picture.Items()) {
    if (item.kind == Kind::kText || item.kind == Kind::kClear) continue;
    out << static_cast<int>(item.kind) << ' ' << item.pen.colour.r << ' ' << item.pen.colour.g << ' '
        << item.pen.colour.b << ' ' << item.pen.width << ' ' << item.pen.dotted;
    for (const PixelPoint& p : item.points) out << ' ' << p.x << ' ' << p.y;
    out << '\n';
  }
  return out.str();
}

struct Views {
  ResultViewFrame* vectors = nullptr;
  ResultViewFrame* plan = nullptr;
  ResultViewFrame* profile = nullptr;
};

Views OpenFlowViews() {
  Views v;
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_LONGITUDINAL_PROFILE);
  v.vectors = ContourVectorFrames[0];
  v.plan = MapFrames[0];
  v.profile = LongFrames[0];
  if (v.vectors == nullptr || v.plan == nullptr || v.profile == nullptr) return v;
  PostTo(v.vectors, kVelocity);
  PostTo(v.vectors, kShowVectors);
  PostTo(v.plan, kShowVectors);
  PostTo(v.profile, kGridShow);
  PostTo(v.profile, kFill);
  for (ResultViewFrame* f : {v.vectors, v.plan, v.profile}) {
    f->Move(0, 0);
    f->SetClientSize(700, 500);
  }
  Pump(400);
  return v;
}

// A case of one of the rivers computed by the batch program: "result.end" is renamed "result",
// "bedres.t" "bedres" when `with_bedres` (else removed), and F 2 becomes `tasks`.
std::string StoredCase(bool meander, bool with_bedres, const std::string& tasks) {
  const std::string dir = meander ? own_rivers::MeanderCase("YW", 300) : own_rivers::IslandReachCase("YW", 300);
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_EQ(std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()), 0);
  if (with_bedres) EXPECT_EQ(std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str()), 0);
  else std::remove((dir + "/bedres.t").c_str());
  ReplaceControlLine(dir, "F 2 ", "F 2 " + tasks);
  return dir;
}

// The window on top, as the X server shows it.
wxImage Shot(wxFrame* f) {
  f->Raise();
  Pump(300);
  return SnapshotOf(f);
}

class OwnRiver : public GuiCase, public ::testing::WithParamInterface<bool> {
 public:
  void StartIn(const std::string& dir) { Start(dir); }
};

}  // namespace

// The same river computed in the window's start-up run (its pictures written by a child), then
// its stored "result" read without "bedres", by task R or by File, "Read result" after a grid
// generated at start-up: the same pictures, item by item.
void ExpectStoredResultDrawnAsComputed(OwnRiver* test, bool meander, bool by_menu) {
  const std::string name = std::string(meander ? "meander" : "islands") + (by_menu ? "-menu" : "");
  const std::string computed = meander ? own_rivers::MeanderCase("YW", 300) : own_rivers::IslandReachCase("YW", 300);
  const ChildProgram child = RunProgramInChild(computed, [&] {
    const Views v = OpenFlowViews();
    if (v.vectors == nullptr) _exit(3);
    WriteFile(computed + "/vectors.txt", Describe(v.vectors->LastPicture()));
    WriteFile(computed + "/plan.txt", Describe(v.plan->LastPicture()));
    WriteFile(computed + "/profile.txt", Describe(v.profile->LastPicture()));
    SavePng(Shot(v.vectors), name + "-computed-vectors.png");
    SavePng(Shot(v.plan), name + "-computed-plan.png");
    SavePng(Shot(v.profile), name + "-computed-profile.png");
    std::fflush(nullptr);
    _exit(0);
  });
  ASSERT_EQ(child.status, 0) << child.errors;

  const std::string dir = StoredCase(meander, false, by_menu ? "Y" : "YR");
  test->StartIn(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
  ASSERT_EQ(GridLoaded.load(), 1);
  if (by_menu) {
    Post(ID_READ_RESULT);
    EXPECT_EQ(GetStatusText(), " Have finished reading 'result'");
  }
  EXPECT_NE(ReadFile(dir + "/boogie").find("Have not used 'bedres' file"), std::string::npos);
  const Views v = OpenFlowViews();
  ASSERT_NE(v.vectors, nullptr);
  SavePng(Shot(v.vectors), name + "-stored-vectors.png");
  SavePng(Shot(v.plan), name + "-stored-plan.png");
  SavePng(Shot(v.profile), name + "-stored-profile.png");
  EXPECT_EQ(Describe(v.vectors->LastPicture()), ReadFile(computed + "/vectors.txt"));
  EXPECT_EQ(Describe(v.plan->LastPicture()), ReadFile(computed + "/plan.txt"));
  EXPECT_EQ(Describe(v.profile->LastPicture()), ReadFile(computed + "/profile.txt"));
}

TEST_P(OwnRiver, StoredResultWithoutBedFileDrawsAsTheComputedFlow) {
  ExpectStoredResultDrawnAsComputed(this, GetParam(), false);
}

TEST_P(OwnRiver, StoredResultReadFromTheFileMenuDrawsAsTheComputedFlow) {
  ExpectStoredResultDrawnAsComputed(this, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Rivers, OwnRiver, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Meander" : "Islands"; });

namespace {

// Every window of the program that draws a picture: the five result views (velocity, arrows,
// cells outlined and filled) and the two editors.
struct Window {
  const char* name;
  wxFrame* frame;
  std::function<std::vector<text_boxes::TextBox>()> texts;
};

std::vector<Window> OpenEveryWindow() {
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_CROSS_SECTION_PROFILE);
  Post(ID_GRID_EDITOR);
  Post(ID_DISCHARGE_EDITOR);
  std::vector<Window> out;
  ResultViewFrame* views[] = {ContourMapFrames[0], ContourVectorFrames[0], MapFrames[0], LongFrames[0], ProfileFrames[0]};
  const char* names[] = {"contour map", "contour vector map", "plan view", "long profile", "cross-section"};
  for (int v = 0; v < 5; ++v) {
    ResultViewFrame* f = views[v];
    if (f == nullptr) return {};
    out.push_back({names[v], f, [f] { return text_boxes::TextBoxesOf(f->LastPicture()); }});
  }
  PostTo(views[0], kVelocity);
  PostTo(views[1], kVelocity);
  PostTo(views[1], kShowVectors);
  PostTo(views[2], kShowVectors);
  PostTo(views[3], kGridShow);
  PostTo(views[3], kFill);
  PostTo(views[4], kShowVectors);
  if (GridEditorWindow == nullptr || DischargeEditorWindow == nullptr) return {};
  out.push_back({"grid editor", GridEditorWindow, [] { return text_boxes::TextBoxesOf(GridEditorWindow->LastPicture()); }});
  out.push_back({"discharge editor", DischargeEditorWindow,
                 [] { return text_boxes::TextBoxesOf(DischargeEditorWindow->LastPicture()); }});
  return out;
}

}  // namespace

// At the sizes a user gives them, from a low wide strip to a narrow window, no text is crossed
// by a line, bar, tick, arrow or another text, on the screen: in the five result views, and in
// the two editors.
void ExpectNoTextCrossed(bool meander, const std::string& which) {
  const std::string name = meander ? "meander" : "islands";
  const std::vector<Window> windows = OpenEveryWindow();
  ASSERT_EQ(windows.size(), 7u);
  const wxSize sizes[] = {{480, 340}, {580, 400}, {600, 475}, {900, 650}, {1900, 420}};
  for (const wxSize size : sizes)
    for (const Window& w : windows) {
      const bool editor = std::string(w.name).find("editor") != std::string::npos;
      if (which == "views" ? editor : which != w.name) continue;
      w.frame->Move(0, 0);
      w.frame->SetClientSize(size);
      Pump(300);
      const wxImage shot = Shot(w.frame);
      const std::string what = name + " " + w.name + " at " + std::to_string(size.x) + " x " + std::to_string(size.y);
      const std::string faults = text_boxes::TextsNotClear(w.texts(), shot);
      EXPECT_EQ(faults, "") << what;
      std::string file = name + "-" + w.name + "-" + std::to_string(size.x) + ".png";
      std::replace(file.begin(), file.end(), ' ', '-');
      if (!faults.empty() || size.x == 480 || (editor && (size.x == 600 || size.x == 1900))) SavePng(shot, (faults.empty() ? "clear-" : "crossed-") + file);
    }
}

TEST_P(OwnRiver, NoTextIsCrossedInAnyViewAtAnySize) {
  Start(GetParam() ? own_rivers::MeanderCase("YW", 300) : own_rivers::IslandReachCase("YW", 300));
  ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
  ExpectNoTextCrossed(GetParam(), "views");
}

// After the last resize (1 900 x 420): every line of an editor's picture inside the window and
// below the editor's name. Gives the number of grid-line labels ("i,j").
int ExpectLinesInside(const EditorPicture& picture) {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30), labels = 0;
  for (const EditorItem& item : picture) {
    if (item.kind == EditorItem::kText) {
      labels += item.text.find(',') != std::string::npos && item.text.find(' ') == std::string::npos;
      continue;
    }
    if (item.kind != EditorItem::kLine || item.y1 >= 420 - 40) continue;  // the scale bar at the foot
    x0 = std::min({x0, item.x1, item.x2}), x1 = std::max({x1, item.x1, item.x2});
    y0 = std::min({y0, item.y1, item.y2}), y1 = std::max({y1, item.y1, item.y2});
  }
  EXPECT_GE(x0, 0);
  EXPECT_LE(x1, 1900);
  EXPECT_GT(y0, 70) << "the block reaches up into the editor's name";
  EXPECT_LE(y1, 420);
  return labels;
}

// The grid editor: its texts clear at every size, the blocks (whose curved sides bulge beyond
// their corners) fitted again after each resize.
TEST_P(OwnRiver, GridEditorTextsClearAndFittedAtAnySize) {
  Start(GetParam() ? own_rivers::MeanderCase("YW", 300) : own_rivers::IslandReachCase("YW", 300));
  ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
  ExpectNoTextCrossed(GetParam(), "grid editor");
  ASSERT_NE(GridEditorWindow, nullptr);
  ExpectLinesInside(GridEditorWindow->LastPicture());
}

// The discharge editor on a curved block: every label off the sides, ticks and group faces,
// and the block fitted again after each resize (inside the window, below the texts at the top).
TEST_P(OwnRiver, DischargeEditorLabelsClearAndFittedAtAnySize) {
  Start(GetParam() ? own_rivers::MeanderCase("YW", 300) : own_rivers::IslandReachCase("YW", 300));
  ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
  ExpectNoTextCrossed(GetParam(), "discharge editor");
  ASSERT_NE(DischargeEditorWindow, nullptr);
  const int labels = ExpectLinesInside(DischargeEditorWindow->LastPicture());
  EXPECT_GE(labels, 3) << "the labels found no room";
}

namespace {

// A side of a wet column's bottom cell that borders a column without cells (a dry bank or bar,
// or the block's edge) lets water through only when a cell lies behind it or it belongs to a
// discharge group.
bool WaterPasses(int f) { return DischargeGroupFace(f) || (Fcell1[f] > 0 && Fcell2[f] > 0); }

}  // namespace

// The sides between wet columns and the dry bars and banks: the flow does not cross them (no
// cell behind, no flux, whatever their wall-law flag), so the contour map and the plan view draw
// them as walls; only the inflow and outflow faces are drawn open.
TEST_P(OwnRiver, SidesWithoutFlowAreDrawnAsWalls) {
  Start(GetParam() ? own_rivers::MeanderCase("YW", 300) : own_rivers::IslandReachCase("YW", 300));
  ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
  const BlockRecord& r = BlockTable[1];
  int walls = 0, open = 0, wall_law = 0;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int c = ColumnBottomCell(i, j);
      if (c < 1) continue;
      const struct {
        int di, dj;
        const int* surf;
      } sides[] = {{0, 1, Csurfn}, {1, 0, Csurfe}, {-1, 0, Csurfw}, {0, -1, Csurfs}};
      for (const auto& s : sides) {
        if (ColumnBottomCell(i + s.di, j + s.dj) != 0) continue;
        const int f = s.surf[c];
        ASSERT_GE(f, 1);
        if (WaterPasses(f)) {
          ++open;
        } else {
          ++walls;
          wall_law += Fflagflow[f] != 0;
          EXPECT_EQ(Fflux[f], 0.0) << "column " << i << ", " << j << ": water passes a side with no cell behind";
        }
      }
    }
  std::printf("sides of the water: %d walls (%d with the wall law), %d open\n", walls, wall_law, open);
  // The meander's steep banks give sides that carry the wall law (a wet grid point at one end).
  if (GetParam()) {
    EXPECT_GT(wall_law, 0) << "no side of this river carries the wall law: nothing to look at";
  }
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_VECTORS);
  ResultViewFrame* map = ContourMapFrames[0];
  ResultViewFrame* plan = MapFrames[0];
  ASSERT_NE(map, nullptr);
  ASSERT_NE(plan, nullptr);
  int map_walls = 0, map_open = 0;
  const PictureArea a = map->DrawingArea();
  for (const auto& item : map->LastPicture().Items()) {
    if (item.points.empty() || item.points[0].y < a.y0 - 3 || item.points[0].y > a.y1 + 3) continue;  // the legends
    map_walls += item.kind == Kind::kLine && item.pen == ContourWallPen(1);
    map_open += item.kind == Kind::kLine && item.pen == ContourOpenPen(1);
  }
  EXPECT_EQ(map_walls, walls);
  EXPECT_EQ(map_open, open);
  int plan_open_sides = 0;
  for (const auto& item : plan->LastPicture().Items())
    plan_open_sides += item.kind == Kind::kLine && item.pen == PlanOpenPen();
  EXPECT_EQ(plan_open_sides, 0);
  const std::string name = GetParam() ? "meander" : "islands";
  map->Move(0, 0);
  map->SetClientSize(900, 650);
  plan->Move(0, 0);
  plan->SetClientSize(900, 650);
  Pump(300);
  SavePng(Shot(map), "contour-map-" + name + "-sides.png");
  SavePng(Shot(plan), "plan-view-" + name + "-sides.png");
}

namespace {

// A pixel of a side's own colour: the red of a wall or the blue of an open side.
bool SideColoured(const wxImage& shot, int x, int y, const PenSpec& pen) {
  if (x < 0 || y < 0 || x >= shot.GetWidth() || y >= shot.GetHeight()) return false;
  const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
  if (pen.colour.r == 255) return r >= 200 && g <= 80 && b <= 80;
  return b >= 200 && r <= 40 && g <= 40;
}

}  // namespace

// A straight reach between two dry bank lines: the fit puts the south bank on the lowest row
// of the contour map's drawing area and, in a tall window, the inflow and outflow faces on its
// first and last columns. Every wall and open side the picture records shows its own colour on
// the screen along its whole length, on every edge of the drawing area.
TEST_F(GuiCase, ContourMapShowsSidesOnEveryEdgeOfItsDrawingArea) {
  Start(own_rivers::StraightBankCase("Y"));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  ASSERT_EQ(GridLoaded.load(), 1);
  Post(ID_PLAN_VIEW_CONTOURS);
  ResultViewFrame* map = ContourMapFrames[0];
  ASSERT_NE(map, nullptr);
  map->Move(0, 0);
  for (wxSize size : {wxSize(480, 340), wxSize(700, 500), wxSize(900, 650), wxSize(1900, 420), wxSize(480, 700)}) {
    map->SetClientSize(size);
    Pump(300);
    const wxImage shot = Shot(map);
    const PictureArea fit = map->FitArea();
    const std::string where = std::to_string(size.x) + " x " + std::to_string(size.y);
    int sides = 0, on_bottom = 0, on_right = 0, shown = 0, length = 0;
    for (const auto& item : map->LastPicture().Items()) {
      if (item.kind != Kind::kLine || item.points.size() != 2) continue;
      if (!(item.pen == ContourWallPen(1)) && !(item.pen == ContourOpenPen(1))) continue;
      const PixelPoint p = item.points[0], q = item.points[1];
      if (p.y < fit.y0 - 3 || p.y > fit.y1 + 3) continue;  // the legends
      ASSERT_TRUE(p.x == q.x || p.y == q.y) << where << ": a side of a straight reach runs along a grid line";
      ++sides;
      on_bottom += p.y == q.y && p.y == fit.y1 && item.pen == ContourWallPen(1);
      on_right += p.x == q.x && p.x >= fit.x1 - 1;
      // The pixels between the two ends (a line's last pixel is the toolkit's to choose).
      int own = 0, n = 0;
      if (p.y == q.y)
        for (int x = std::min(p.x, q.x) + 1; x < std::max(p.x, q.x); ++x, ++n) own += SideColoured(shot, x, p.y, item.pen);
      else
        for (int y = std::min(p.y, q.y) + 1; y < std::max(p.y, q.y); ++y, ++n) own += SideColoured(shot, p.x, y, item.pen);
      shown += own;
      length += n;
      EXPECT_GE(own, n * 9 / 10) << where << ": side (" << p.x << "," << p.y << ")-(" << q.x << "," << q.y
                                 << ") shows " << own << " of its " << n << " pixels in its colour";
    }
    std::printf("%s: %d sides (%d walls on the bottom row %d, %d sides on the last columns to %d), %d of %d pixels shown\n",
                where.c_str(), sides, on_bottom, fit.y1, on_right, fit.x1, shown, length);
    EXPECT_GT(sides, 0) << where;
    // The tall window puts the outflow face on the area's last columns, the others the south
    // bank on its lowest row.
    if (size.y == 700) {
      EXPECT_GT(on_right, 0) << where << ": no side on the drawing area's last column: nothing to look at";
    } else {
      EXPECT_GT(on_bottom, 0) << where << ": no wall on the drawing area's lowest row: nothing to look at";
    }
    SavePng(shot, "contour-map-straight-bank-" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png");
  }
}
