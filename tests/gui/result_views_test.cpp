// The contour vector map, plan view, longitudinal profile and cross-section windows of the
// example channel: their menus and commands, the class timers, the pictures of the converged
// channel on the screen, redraws while the flow computes, and a plan view drawn while the
// geometry is being rebuilt.
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control/params.h"
#include "gui/gui_fixture.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/arrow.h"
#include "gui/views/contour_box.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/profile_frame.h"
#include "gui/views/section_profile.h"
#include "model/arrays.h"
#include "model/equations.h"
#include "views/model_checksum.h"

namespace {

using Kind = RecordingCanvas::Kind;
constexpr int kQuit = 10004, kValues = 1102, kUpdate = 10221, kEvery1s = 10217, kEvery10s = 10218, kStop = 10220;
constexpr int kShowVectors = 10209, kVectorEnlarge = 10202, kVectorShrink = 10203;
constexpr int kVelocity = 2804, kFill = 1211, kNext = 1142, kPrevious = 1143, kBlock2 = 1141;

ContourVectorFrame* Vectors(int slot) { return static_cast<ContourVectorFrame*>(ContourVectorFrames[slot]); }
MapFrame* Plan(int slot) { return static_cast<MapFrame*>(MapFrames[slot]); }
LongFrame* Long(int slot) { return static_cast<LongFrame*>(LongFrames[slot]); }
ProfileFrame* Cross(int slot) { return static_cast<ProfileFrame*>(ProfileFrames[slot]); }

int MenuItems(wxFrame* f) {
  int n = 0;
  wxMenuBar* bar = f->GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) n += static_cast<int>(bar->GetMenu(m)->GetMenuItemCount());
  return n;
}
std::vector<std::string> MenuTitles(wxFrame* f) {
  std::vector<std::string> out;
  wxMenuBar* bar = f->GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) out.push_back(bar->GetMenuLabel(m).ToStdString());
  return out;
}

// The window on top, as the X server shows it.
wxImage Shot(wxFrame* f) {
  f->Raise();
  Pump(300);
  return SnapshotOf(f);
}

// The arrows of a picture: shafts drawn with `pen`, each followed by its two head lines.
struct Arrow {
  PixelPoint tail, tip;
};
std::vector<Arrow> ArrowsWith(const RecordingCanvas& c, const PenSpec& pen) {
  std::vector<const RecordingCanvas::Item*> lines;
  for (const auto& item : c.Items())
    if (item.kind == Kind::kLine && item.pen == pen) lines.push_back(&item);
  std::vector<Arrow> out;
  for (size_t k = 0; k + 2 < lines.size(); ) {
    const PixelPoint tail = lines[k]->points[0], tip = lines[k]->points[1];
    PixelPoint h1, h2;
    ArrowHeads(tail.x, tail.y, tip.x, tip.y, &h1, &h2);
    // A shaft is followed by the two head lines from its tip.
    if (lines[k + 1]->points == std::vector<PixelPoint>{tip, h1} && lines[k + 2]->points == std::vector<PixelPoint>{tip, h2}) {
      out.push_back({tail, tip});
      k += 3;
    } else {
      ++k;
    }
  }
  return out;
}

std::vector<const RecordingCanvas::Item*> Polygons(const RecordingCanvas& c) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto& item : c.Items())
    if (item.kind == Kind::kPolygon) out.push_back(&item);
  return out;
}

// A point inside a cell's quadrilateral, a quarter of its width from its left side (clear of
// the arrow, which starts at the middle), half-way up.
PixelPoint Inside(const std::vector<PixelPoint>& p) {
  long y = 0;
  for (const PixelPoint& q : p) y += q.y;
  return {p[0].x + (p[1].x - p[0].x) / 4, static_cast<int>(y / static_cast<long>(p.size()))};
}

bool Near(const wxImage& image, PixelPoint p, Rgb want, int tolerance) {
  if (p.x < 0 || p.y < 0 || p.x >= image.GetWidth() || p.y >= image.GetHeight()) return false;
  return std::abs(image.GetRed(p.x, p.y) - want.r) <= tolerance && std::abs(image.GetGreen(p.x, p.y) - want.g) <= tolerance &&
         std::abs(image.GetBlue(p.x, p.y) - want.b) <= tolerance;
}

double Speed(int c) { return std::hypot(Cxvel[c], Cyvel[c]); }

// The cells of column (i, j), bottom up.
std::vector<int> ColumnCells(int i, int j) {
  std::vector<int> out;
  for (int c = static_cast<int>(zval[i][j][0]); c >= 1 && out.size() < 100; c = Ccellt[c]) out.push_back(c);
  return out;
}

}  // namespace

TEST_F(ViewCase, ContourVectorMapMenusAndCommands) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  ContourVectorFrame* f = Vectors(0);
  ASSERT_NE(f, nullptr);
  char caption[256];
  std::snprintf(caption, sizeof caption, "KORVU 2wx contour vector map case %s, win 0", GetTitle().c_str());
  EXPECT_EQ(f->GetTitle().ToStdString(), caption);
  EXPECT_EQ(MenuItems(f), 54);
  EXPECT_EQ(MenuTitles(f), (std::vector<std::string>{"File", "Grid", "Scale", "Move", "Variable", "Vector", "&Level", "&Timer"}));
  EXPECT_EQ(f->Variable, '*');
  EXPECT_EQ(f->VectorsShown, 0);

  // Vector interval 1 .. 6 and back; enlarge then shrink is 1.04.
  for (int expected : {2, 3, 4, 5, 6, 1}) {
    PostTo(f, 1404);
    EXPECT_EQ(f->VectorInterval, expected);
  }
  // The start sizes the arrows to their spacing: the longest is kArrowSpacing pixels.
  const double start_vectors = f->VectorScale;
  EXPECT_GT(start_vectors, 0.0);
  PostTo(f, kVectorEnlarge);
  PostTo(f, kVectorShrink);
  EXPECT_NEAR(f->VectorScale, 1.04 * start_vectors, 1e-12);
  // Pan by 80 from where the start put the grid.
  const int start_x = f->XOffset;
  PostTo(f, 1131);
  EXPECT_EQ(f->XOffset, start_x + 80);

  // Colourshade: the channel has neither slides nor the F 404 filter, so it stays 0; with
  // the filter it alternates 0, 1 (refused here: the averaged bed is not kept); with slides
  // 0, 2, 3, 0.
  PostTo(f, 2985);
  EXPECT_EQ(f->ColourShade, 0);
  F404Option = 1;
  PostTo(f, 2985);
  EXPECT_EQ(f->ColourShade, 0);
  EXPECT_EQ(GetStatusText(), "Averaged bed level is not computed in this case ");
  F404Option = 0;
  SlideOption = 1;
  for (int expected : {2, 3, 0, 2}) {
    PostTo(f, 2985);
    EXPECT_EQ(f->ColourShade, expected);
  }
  f->ColourShade = 1;  // left from an earlier option state
  PostTo(f, 2985);
  EXPECT_EQ(f->ColourShade, 0);
  SlideOption = 0;
  EXPECT_EQ(NextColourShade(0), 0);
  F404Option = 1;
  EXPECT_EQ(NextColourShade(0), 1);
  EXPECT_EQ(NextColourShade(1), 0);
  F404Option = 0;

  // "Block2" with one block and "Porosity" without the array change nothing.
  const long draws = f->DrawCount();
  PostTo(f, 1141);
  EXPECT_EQ(ContourVectorFrame::ViewBlock, 1);
  EXPECT_EQ(BlockTable[1].visible, 1);
  PostTo(f, 3106);
  EXPECT_EQ(f->Variable, '*');
  EXPECT_EQ(GetStatusText(), "Porosity is not computed in this case ");
  EXPECT_EQ(f->NoticeText(), "Porosity is not computed in this case ");
  EXPECT_EQ(f->DrawCount(), draws + 1);  // the refusal shown in the window, nothing else

  // Levels stop at 1 and znumber; "Bed roughness" draws at the bed.
  PostTo(f, 10205);
  PostTo(f, 10206);
  EXPECT_EQ(P3Option3, znumber);
  PostTo(f, 10204);
  PostTo(f, 10207);
  EXPECT_EQ(P3Option3, 1);
  PostTo(f, 10205);
  PostTo(f, 2813);
  EXPECT_EQ(f->Variable, 'r');
  EXPECT_EQ(P3Option3, 1);
  const auto texts = f->LastPicture().Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Block 1, level 1"), texts.end());

  // Values: the class waits for the dialog; a new window puts it back to automatic.
  PostTo(f, kValues);
  EXPECT_EQ(ContourVectorFrame::RangeMode, -1);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  EXPECT_EQ(ContourVectorFrame::RangeMode, 0);
}

TEST_F(ViewCase, PlanViewAndProfilesMenusAndLineSteps) {
  StartRead();
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_CROSS_SECTION_PROFILE);
  MapFrame* m = Plan(0);
  LongFrame* l = Long(0);
  ProfileFrame* p = Cross(0);
  ASSERT_TRUE(m && l && p);
  char caption[256];
  std::snprintf(caption, sizeof caption, "KORVU 2wx longitudinal profile window 0 case %s", GetTitle().c_str());
  EXPECT_EQ(l->GetTitle().ToStdString(), caption);
  EXPECT_EQ(MenuTitles(m), (std::vector<std::string>{"File", "Grid", "Scale", "Move", "Vector", "Numbers", "Level", "Timer"}));
  EXPECT_EQ(MenuTitles(l), (std::vector<std::string>{"File", "Grid", "Scale", "Move", "Vector", "Variable", "Profile", "Timer"}));
  EXPECT_EQ(MenuTitles(p), (std::vector<std::string>{"File", "Grid", "Scale", "Move", "Vector", "Variable", "Section", "Timer"}));
  // The channel has no slides, route or tracer: Numbers offers None, Cells, Bed, Pressure
  // and Surface change.
  EXPECT_EQ(m->GetMenuBar()->GetMenu(5)->GetMenuItemCount(), 5u);
  EXPECT_EQ(MenuItems(l), 2 + 6 + 7 + 4 + 4 + 9 + 2 + 6);
  EXPECT_EQ(MenuItems(p), 2 + 6 + 5 + 4 + 4 + 6 + 2 + 5);
  // Start values: the profile's longest arrow as long as the arrows' spacing.
  EXPECT_NEAR(l->VectorScale * l->UnzoomedScale, kArrowSpacing, 1e-9);
  EXPECT_NEAR(p->VectorScale * p->UnzoomedScale, kArrowSpacing, 1e-9);
  const BlockRecord& r = BlockTable[1];
  EXPECT_EQ(p->GridShown, 1);
  EXPECT_EQ(p->FillShown, 1);

  // Plan view level: Up stops at znumber, Down at 0.
  PostTo(m, 10205);
  PostTo(m, 10206);
  EXPECT_EQ(m->Level, znumber);
  PostTo(m, 10204);
  PostTo(m, 10207);
  EXPECT_EQ(m->Level, 0);
  PostTo(m, 1141);  // no block 2
  EXPECT_EQ(MapFrame::ViewBlock, 1);

  // Next and Previous profile stop at jend and jstart of block 1; sections at iend, istart.
  P3Option2 = r.jend - 1;
  PostTo(l, kNext);
  PostTo(l, kNext);
  EXPECT_EQ(P3Option2, r.jend);
  P3Option2 = r.jstart + 1;
  PostTo(l, kPrevious);
  PostTo(l, kPrevious);
  EXPECT_EQ(P3Option2, r.jstart);
  P3_1 = r.iend;
  PostTo(p, kNext);
  EXPECT_EQ(P3_1, r.iend);
  P3_1 = r.istart;
  PostTo(p, kPrevious);
  EXPECT_EQ(P3_1, r.istart);
  // Block 2 of a one-block grid: nothing at all.
  long draws = l->DrawCount();
  PostTo(l, kBlock2);
  PostTo(p, kBlock2);
  EXPECT_EQ(l->DrawCount(), draws);
  EXPECT_EQ(LongFrame::ViewBlock, 1);
  EXPECT_EQ(ProfileFrame::ViewBlock, 1);
  // Porosity and the water defect without their arrays are refused.
  PostTo(l, 3106);
  EXPECT_EQ(l->Variable, 'p');
  EXPECT_EQ(GetStatusText(), "Porosity is not computed in this case ");
  EXPECT_EQ(l->NoticeText(), "Porosity is not computed in this case ");
  EXPECT_EQ(l->DrawCount(), draws + 1);  // the refusal shown in the window, nothing else
  // "No variable" takes the fill away and keeps the letter; velocity brings it back.
  PostTo(p, 2284);
  EXPECT_EQ(p->FillShown, 0);
  EXPECT_EQ(p->Variable, 'p');
  PostTo(p, kVelocity);
  EXPECT_EQ(p->FillShown, 1);
  EXPECT_EQ(p->Variable, 'h');
  // The cross-section zooms without moving its offsets; its Values draws at once.
  p->XOffset = 40;
  const double start_scale = p->Scale;  // where the first picture's fit put it
  PostTo(p, 1100);
  EXPECT_EQ(p->XOffset, 40);
  EXPECT_NEAR(p->Scale, 1.2 * start_scale, 1e-12);
  draws = p->DrawCount();
  PostTo(p, kValues);
  EXPECT_EQ(p->RangeMode, -1);
  EXPECT_EQ(p->DrawCount(), draws + 1);
  // Stop refreshing: no command draws the long profile until it is toggled back.
  PostTo(l, 10317);
  draws = l->DrawCount();
  PostTo(l, kUpdate);
  PostTo(l, kFill);
  EXPECT_EQ(l->DrawCount(), draws);
  PostTo(l, 10317);
  PostTo(l, kUpdate);
  EXPECT_EQ(l->DrawCount(), draws + 1);
  // A profile line set elsewhere outside the block: the picture is cleared, nothing read, and
  // it says that the line has no wet cells.
  P3Option2 = r.jend + 3;
  PostTo(l, kUpdate);
  EXPECT_EQ(l->LastPicture().Items()[0].kind, Kind::kClear);
  for (const auto& item : l->LastPicture().Items()) EXPECT_TRUE(item.kind == Kind::kClear || item.kind == Kind::kText);
  const std::vector<std::string> texts = l->LastPicture().Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), DryLineText(r.jend + 3)), texts.end());
  P3_1 = -7;
  PostTo(p, kUpdate);
  for (const auto& item : p->LastPicture().Items()) EXPECT_TRUE(item.kind == Kind::kClear || item.kind == Kind::kText);
}

// Long profiles A and B: the class timer made in A is stopped and forgotten by B's Quit, so
// A gets no more ticks; the next "Update every" in another window makes that window's own.
TEST_F(ViewCase, ClassTimersBelongToTheWindowThatMadeThem) {
  StartRead();
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_LONGITUDINAL_PROFILE);
  LongFrame *a = Long(0), *b = Long(1), *c = Long(2);
  PostTo(a, kEvery1s);
  ASSERT_NE(LongFrame::LongViewTimer, nullptr);
  EXPECT_EQ(LongFrame::LongViewTimer->GetOwner(), a);
  EXPECT_EQ(LongFrame::LongViewTimer->GetId(), 10241);
  PostTo(b, kEvery10s);  // runs already: unchanged, still A's
  EXPECT_EQ(LongFrame::LongViewTimer->GetInterval(), 1000);
  long draws_a = a->DrawCount(), draws_b = b->DrawCount();
  Pump(2300);
  EXPECT_GE(a->DrawCount(), draws_a + 2);
  EXPECT_EQ(b->DrawCount(), draws_b);
  PostTo(b, kQuit);
  Pump(100);
  EXPECT_EQ(LongFrame::LongViewTimer, nullptr);
  EXPECT_EQ(LongFrames[1], nullptr);
  draws_a = a->DrawCount();
  Pump(2300);
  EXPECT_EQ(a->DrawCount(), draws_a);
  // C makes its own.
  PostTo(c, kEvery1s);
  ASSERT_NE(LongFrame::LongViewTimer, nullptr);
  EXPECT_EQ(LongFrame::LongViewTimer->GetOwner(), c);
  const long draws_c = c->DrawCount();
  Pump(2300);
  EXPECT_GE(c->DrawCount(), draws_c + 2);
  EXPECT_EQ(a->DrawCount(), draws_a);
  PostTo(c, kStop);
  EXPECT_FALSE(LongFrame::LongViewTimer->IsRunning());

  // The same for the other two class timers, and the plan view's own timer per window.
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  PostTo(Vectors(0), kEvery1s);
  EXPECT_EQ(ContourVectorFrame::VectorViewTimer->GetOwner(), Vectors(0));
  PostTo(Vectors(1), kQuit);
  Pump(100);
  EXPECT_EQ(ContourVectorFrame::VectorViewTimer, nullptr);
  Post(ID_CROSS_SECTION_PROFILE);
  PostTo(Cross(0), kEvery1s);
  EXPECT_EQ(ProfileFrame::ProfileViewTimer->GetOwner(), Cross(0));
  PostTo(Cross(0), kQuit);
  Pump(100);
  EXPECT_EQ(ProfileFrame::ProfileViewTimer, nullptr);
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_PLAN_VIEW_VECTORS);
  PostTo(Plan(0), kEvery1s);
  EXPECT_EQ(Plan(1)->UpdateTimer, nullptr);
  ASSERT_NE(Plan(0)->UpdateTimer, nullptr);
  EXPECT_EQ(Plan(0)->UpdateTimer->GetOwner(), Plan(0));
}

// The plan view never builds the geometry: with the geometry marked as being rebuilt it
// leaves out the vectors and numbers, and no model array changes.
TEST_F(ViewCase, PlanViewWithoutGeometryNeverComputesIt) {
  StartRead();
  Post(ID_PLAN_VIEW_VECTORS);
  MapFrame* m = Plan(0);
  PostTo(m, kShowVectors);
  PostTo(m, 1161);  // cell numbers
  PostTo(m, 1135);  // cell outlines
  const int columns = (BlockTable[1].iend - BlockTable[1].istart + 1) * (BlockTable[1].jend - BlockTable[1].jstart + 1);
  if (MetricDone.load() != 0) {
    // Arrows stand apart: some of the columns carry one.
    const int arrows = static_cast<int>(ArrowsWith(m->LastPicture(), {{0, 255, 0}, 1, false}).size());
    EXPECT_GT(arrows, columns / 20);
    EXPECT_LE(arrows, columns);
  }
  MetricDone = 0;
  const std::uint64_t before = ModelChecksum();
  PostTo(m, kUpdate);
  PostTo(m, 10206);
  EXPECT_EQ(MetricDone.load(), 0);
  EXPECT_EQ(ModelChecksum(), before);
  EXPECT_TRUE(ArrowsWith(m->LastPicture(), {{0, 255, 0}, 1, false}).empty());
  int numbers = 0, outlines = 0;
  for (const auto& item : m->LastPicture().Items()) {
    if (item.kind == Kind::kText && !item.text.empty() && std::isdigit(static_cast<unsigned char>(item.text[0])) &&
        item.text.find("meters") == std::string::npos)
      ++numbers;
    if (item.kind == Kind::kLine && item.pen == PenSpec{{0, 0, 0}, 1, false}) ++outlines;
  }
  EXPECT_EQ(numbers, 0);
  EXPECT_GE(outlines, 4 * columns);  // the outlines need no geometry
  // "Surface change" without a variable being solved is refused.
  if (Cf == nullptr) {
    PostTo(m, 1166);
    EXPECT_EQ(m->NumbersMode, 3);
    EXPECT_EQ(GetStatusText(), "Surface change is not computed in this case ");
  }
}

// While the channel computes, a hundred redraws of each of the five windows do not hold the
// worker. The channel is relaxed hard here (its plain solver at a third of the example's
// relaxation), so that its computation outlasts the five hundred redraws on a loaded machine:
// every batch of redraws must start while the worker still computes.
TEST_F(ViewCase, RedrawsNeverHoldTheWorker) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  ReplaceControlLine(dir, "K 3 ", "K 3 0.25 0.25 0.25 0.1 0.25 0.25");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_CROSS_SECTION_PROFILE);
  std::vector<ResultViewFrame*> views = {ContourMapFrames[0], ContourVectorFrames[0], MapFrames[0], LongFrames[0],
                                         ProfileFrames[0]};
  for (ResultViewFrame* v : views) {
    ASSERT_NE(v, nullptr);
    PostTo(v, kVelocity);
    PostTo(v, kShowVectors);
  }
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return Iter.load() > 2; }, 60000));
  for (ResultViewFrame* v : views) {
    ASSERT_EQ(ComputingFlag.load(), 1) << "the computation ended before the redraws of " << v->GetTitle();
    const int iter = Iter.load();
    const long draws = v->DrawCount();
    for (int n = 0; n < 100; ++n) PostTo(v, kUpdate);
    EXPECT_EQ(v->DrawCount(), draws + 100);
    EXPECT_TRUE(PumpUntil([&] { return Iter.load() > iter; }, 20000)) << v->GetTitle();
  }
}

// The converged channel (its example settings, about two hundred outer iterations) in the
// four windows: arrows downstream, the profile's fill from the slowest to the fastest cell,
// its bed and surface lines, and the cross-section darkest at the top.
TEST_F(ViewCase, ConvergedChannelInTheFourWindows) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  ReplaceControlLine(dir, "K 5 ", "K 5 0 0 0 1 0 0");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return Iter.load() > 0 && ComputingFlag.load() == 0; }, 400000));
  const BlockRecord& r = BlockTable[1];

  // Plan view with vectors: every arrow from a cell centre downstream, on its row.
  Post(ID_PLAN_VIEW_VECTORS);
  MapFrame* m = Plan(0);
  PostTo(m, kShowVectors);
  const auto plan_arrows = ArrowsWith(m->LastPicture(), {{0, 255, 0}, 1, false});
  const int columns = static_cast<int>(plan_arrows.size());
  // Thinned to stand apart, several across the channel's 8 columns.
  ASSERT_GT(columns, (r.iend - r.istart + 1) / 4);
  for (const Arrow& a : plan_arrows) {
    EXPECT_GT(a.tip.x, a.tail.x);
    EXPECT_LE(std::abs(a.tip.y - a.tail.y), 1);
  }
  wxImage image = Shot(m);
  SavePng(image, "plan-view-channel-vectors.png");
  int green = 0;
  for (const Arrow& a : plan_arrows) green += Near(image, {(a.tail.x + a.tip.x) / 2, a.tail.y}, {0, 255, 0}, 0);
  EXPECT_GT(green, columns * 9 / 10);

  // Contour vector map of the velocity with its arrows.
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  ContourVectorFrame* v = Vectors(0);
  PostTo(v, kVelocity);
  PostTo(v, kShowVectors);
  PostTo(v, 1402);  // red and blue
  PostTo(v, 1404);  // every second column
  PostTo(v, 10205);  // the surface
  // The start fits the grid clear of the legends: the arrows lie inside the window.
  const auto bottom_arrows = ArrowsWith(v->LastPicture(), {{255, 0, 0}, 1, false});
  ASSERT_FALSE(bottom_arrows.empty());
  for (const Arrow& a : bottom_arrows) {
    EXPECT_GT(a.tip.x, a.tail.x);
    EXPECT_GE(a.tail.y, 0);
    EXPECT_LT(a.tail.y, v->FrameHeight);
  }
  SavePng(Shot(v), "contour-vector-map-channel-velocity.png");

  // Longitudinal profile of the horizontal velocity, filled, with arrows; the levels come
  // stretched so that the depth takes a third of the window.
  Post(ID_LONGITUDINAL_PROFILE);
  LongFrame* l = Long(0);
  PostTo(l, kVelocity);
  PostTo(l, kFill);
  PostTo(l, kShowVectors);
  EXPECT_NEAR(l->LevelRange * l->PixelScale * l->VerticalScale, (l->FrameHeight - 225) / 3.0, 1.0);
  const RecordingCanvas& lp = l->LastPicture();
  const auto fills = Polygons(lp);
  std::vector<int> cells;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int c : ColumnCells(i, P3Option2)) cells.push_back(c);
  ASSERT_EQ(fills.size(), cells.size());
  size_t fast = 0, slow = 0;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (Speed(cells[k]) > Speed(cells[fast])) fast = k;
    if (Speed(cells[k]) < Speed(cells[slow])) slow = k;
  }
  auto within1 = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1; };
  EXPECT_TRUE(within1(fills[fast]->fill, {128, 0, 0})) << fills[fast]->fill.r << " " << fills[fast]->fill.g;
  EXPECT_TRUE(within1(fills[slow]->fill, {128, 255, 255})) << fills[slow]->fill.g;
  image = Shot(l);
  SavePng(image, "long-profile-channel-velocity.png");
  EXPECT_TRUE(Near(image, Inside(fills[fast]->points), fills[fast]->fill, 0));
  EXPECT_TRUE(Near(image, Inside(fills[slow]->points), fills[slow]->fill, 0));
  // Bed line red and surface line blue, one piece per column, at the bed's and surface's
  // screen levels.
  int bed = 0, surface = 0;
  for (const auto& item : lp.Items()) {
    if (item.kind != Kind::kLine) continue;
    if (item.pen == PenSpec{{255, 0, 0}, 1, false} && item.points[0].y == item.points[1].y) ++bed;
    if (item.pen == PenSpec{{0, 0, 255}, 1, false} && item.points[0].y == item.points[1].y) ++surface;
  }
  EXPECT_EQ(bed, r.iend - r.istart + 1);
  EXPECT_EQ(surface, r.iend - r.istart + 1);
  const auto profile_arrows = ArrowsWith(lp, {{0, 255, 0}, 1, false});
  EXPECT_GT(profile_arrows.size(), cells.size() / 40);
  EXPECT_LT(profile_arrows.size(), cells.size());
  for (const Arrow& a : profile_arrows) EXPECT_GT(a.tip.x, a.tail.x);

  // Cross-section of the horizontal velocity at i = 60: darkest at the top, lightest at the bed.
  Post(ID_CROSS_SECTION_PROFILE);
  ProfileFrame* p = Cross(0);
  P3_1 = 60;
  PostTo(p, kVelocity);
  const auto section = Polygons(p->LastPicture());
  std::vector<int> sc;
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int c : ColumnCells(60, j)) sc.push_back(c);
  ASSERT_EQ(section.size(), sc.size());
  size_t darkest = 0, lightest = 0;
  for (size_t k = 0; k < sc.size(); ++k) {
    if (section[k]->fill.g < section[darkest]->fill.g) darkest = k;
    if (section[k]->fill.g > section[lightest]->fill.g) lightest = k;
    EXPECT_EQ(section[k]->fill.r, 0);
    EXPECT_EQ(section[k]->fill.g, section[k]->fill.b);
  }
  EXPECT_EQ(Ccellt[sc[darkest]], 0) << "the darkest cell is a top cell";
  EXPECT_EQ(Ccellb[sc[lightest]], 0) << "the lightest cell is a bed cell";
  image = Shot(p);
  SavePng(image, "cross-section-channel-velocity.png");
  EXPECT_TRUE(Near(image, Inside(section[darkest]->points), section[darkest]->fill, 0));
  EXPECT_TRUE(Near(image, Inside(section[lightest]->points), section[lightest]->fill, 0));
}
