// The first pictures of the views and editors on three grids (the example channel, the
// free-surface channel and a channel of 320 x 32 columns): the grid lies wholly inside the
// window, no text lies on it, no two texts overlap, arrows stand apart and are longer than
// dots, and the discharge editor's labels on the 320-column grid do not run into a band.
#include <wx/dcclient.h>

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/gui_fixture.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/arrow.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/plan_contours.h"
#include "gui/views/profile_frame.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/surface_state.h"

namespace {

using Kind = RecordingCanvas::Kind;

struct Box {
  int x0, y0, x1, y1;  // right and bottom exclusive
  bool Overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

// The box of a text as the window's font measures it.
Box TextBox(wxWindow* w, const std::string& text, int x, int y) {
  wxClientDC dc(w);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(wxString::FromUTF8(text.c_str()), &tw, &th);
  return {x, y, x + tw, y + th};
}

// The three grids. The 320 x 32 channel is written by the grid script into a copy of the
// example channel.
std::string CaseDir(const std::string& name) {
  if (name == "wide320") {
    const std::string dir = CopyExampleCase("channel");
    const std::string cmd = "python3 " KORVU_SOURCE_DIR "/scripts/make_channel.py 320 32 4 --dx 0.5 --dy 0.5 --depth 0.4 --discharge 800 -o " +
                            dir + "/unstruc 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return "";
    ReplaceControlLine(dir, "G 1 ", "G 1 322 34 6 1\nF 65 50000 160000 60000 100 100");
    ReplaceControlLine(dir, "F 2 ", "F 2 U");
    return dir;
  }
  const std::string dir = CopyExampleCase(name);
  ReplaceControlLine(dir, "F 2 ", name == "channel" ? "F 2 U" : "F 2 Y");
  return dir;
}

class FirstPictures : public GuiCase, public ::testing::WithParamInterface<const char*> {
 protected:
  void StartCase() {
    const std::string dir = CaseDir(GetParam());
    ASSERT_FALSE(dir.empty());
    Start(dir);
    ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
    ASSERT_EQ(GridLoaded.load(), 1);
  }
};

// Checks a picture: the data box lies inside the window and is not a speck, no text lies on
// it, no two texts overlap.
void ExpectLaidOut(const std::string& what, wxWindow* w, const Box& data, int W, int H,
                   const std::vector<std::pair<std::string, PixelPoint>>& texts) {
  EXPECT_GE(data.x0, 0) << what;
  EXPECT_LE(data.x1, W) << what;
  EXPECT_GE(data.y0, 0) << what;
  EXPECT_LE(data.y1, H) << what;
  EXPECT_GT(data.x1 - data.x0, W / 2) << what << ": fitted, not a speck";
  std::vector<Box> boxes;
  for (const auto& [text, at] : texts) {
    boxes.push_back(TextBox(w, text, at.x, at.y));
    EXPECT_FALSE(boxes.back().Overlaps(data)) << what << ": \"" << text << "\" lies on the grid";
  }
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << what << ": \"" << texts[a].first << "\" and \"" << texts[b].first << "\"";
}

Box Around(const std::vector<PixelPoint>& points) {
  Box b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (const PixelPoint& p : points) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x + 1), b.y1 = std::max(b.y1, p.y + 1);
  }
  return b;
}

std::vector<std::pair<std::string, PixelPoint>> TextsOfView(const ResultViewFrame* f) {
  std::vector<std::pair<std::string, PixelPoint>> out;
  for (const auto& item : f->LastPicture().Items())
    if (item.kind == Kind::kText) out.push_back({item.text, item.points[0]});
  return out;
}

}  // namespace

// The two sections start fitted between their texts, the depth at least a third of the room
// left, the long profile's grid lines and the cross-section's cells inside the window.
TEST_P(FirstPictures, SectionsFitBesideTheirTexts) {
  StartCase();
  Post(ID_CROSS_SECTION_PROFILE);
  Post(ID_LONGITUDINAL_PROFILE);
  struct Section {
    ResultViewFrame* f;
    const char* name;
    int room;  // the height the texts, legends and scale bars leave
  } sections[] = {{ProfileFrames[0], "cross-section", 195}, {LongFrames[0], "long-profile", 225}};
  for (const Section& s : sections) {
    ASSERT_NE(s.f, nullptr) << s.name;
    PostTo(s.f, 10209);  // arrows and their legend
    PostTo(s.f, 1135);   // cell outlines
    std::vector<PixelPoint> cells;
    for (const auto& item : s.f->LastPicture().Items())
      if (item.kind == Kind::kPolygon || (item.kind == Kind::kLine && item.pen == PenSpec{{0, 0, 0}, 1, false} &&
                                          item.points[0].y < s.f->FrameHeight - 60 && item.points[0].y > 30))
        cells.insert(cells.end(), item.points.begin(), item.points.end());
    ASSERT_FALSE(cells.empty()) << s.name;
    const Box section = Around(cells);
    const std::string what = std::string(GetParam()) + " " + s.name;
    ExpectLaidOut(what, s.f, section, s.f->FrameWidth, s.f->FrameHeight, TextsOfView(s.f));
    EXPECT_GE(section.y1 - section.y0, (s.f->FrameHeight - s.room) / 3 - 2) << what << ": the depth takes a third of the room";
    s.f->Raise();
    Pump(200);
    PostTo(s.f, 10221);
    SavePng(SnapshotOf(s.f), what + "-fitted.png");
  }
}

// The grid editor and the discharge editor start with the grid fitted below their texts; no
// two texts or labels overlap.
TEST_P(FirstPictures, EditorsFitTheGridBesideTheirTexts) {
  StartCase();
  Post(ID_GRID_EDITOR);
  Post(ID_DISCHARGE_EDITOR);
  struct Editor {
    const char* name;
    EditorFrame* f;
  } editors[] = {{"grid editor", GridEditorWindow}, {"discharge editor", DischargeEditorWindow}};
  for (const Editor& e : editors) {
    ASSERT_NE(e.f, nullptr) << e.name;
    e.f->Raise();
    Pump(200);
    e.f->Draw();
    std::vector<PixelPoint> ends;
    std::vector<std::pair<std::string, PixelPoint>> texts, labels;
    const int W = e.f->GetClientSize().x, H = e.f->GetClientSize().y;
    for (const EditorItem& item : e.f->LastPicture()) {
      if (item.kind == EditorItem::kLine && item.y1 > H - 40) continue;  // the scale bar
      if (item.kind == EditorItem::kLine) ends.push_back({item.x1, item.y1}), ends.push_back({item.x2, item.y2});
      // Labels of grid points stand on the grid; they must only keep apart.
      const bool label = item.kind == EditorItem::kText && item.text.find(',') != std::string::npos &&
                         std::isdigit(static_cast<unsigned char>(item.text[0]));
      if (item.kind == EditorItem::kText) (label ? labels : texts).push_back({item.text, {item.x1, item.y1}});
    }
    ASSERT_FALSE(ends.empty()) << e.name;
    const std::string what = std::string(GetParam()) + " " + e.name;
    ExpectLaidOut(what, e.f, Around(ends), W, H, texts);
    std::vector<Box> boxes;
    for (const auto& [text, at] : labels) boxes.push_back(TextBox(e.f, text, at.x, at.y));
    for (size_t a = 0; a < boxes.size(); ++a)
      for (size_t b = a + 1; b < boxes.size(); ++b)
        EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << what << ": labels \"" << labels[a].first << "\" and \"" << labels[b].first << "\"";
    if (e.f == DischargeEditorWindow) {
      EXPECT_FALSE(labels.empty()) << what;
      // On the screen: along the row of labels under the grid's lower side, the label text
      // (blue) leaves gaps between the labels instead of one band.
      const wxImage shot = SnapshotOf(e.f);
      const Box grid = Around(ends);
      int columns = 0, inked = 0;
      for (int x = grid.x0; x < std::min(grid.x1, shot.GetWidth()); ++x) {
        ++columns;
        bool blue = false;
        for (int y = grid.y1; y < std::min(grid.y1 + 16, shot.GetHeight()) && !blue; ++y)
          blue = shot.GetBlue(x, y) > 200 && shot.GetRed(x, y) < 80 && shot.GetGreen(x, y) < 80;
        inked += blue;
      }
      EXPECT_GT(inked, 0) << what << ": labels under the lower side";
      EXPECT_LT(inked, columns * 3 / 4) << what << ": the labels run into a band";
      SavePng(shot, std::string(GetParam()) + "-discharge-editor-fitted.png");
    } else {
      SavePng(SnapshotOf(e.f), std::string(GetParam()) + "-grid-editor-fitted.png");
    }
  }
}

// The three plan views start with every block inside the window and no text on it.
TEST_P(FirstPictures, PlanViewsFitBesideTheirTexts) {
  StartCase();
  for (int id : {ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS, ID_PLAN_VIEW_VECTORS}) Post(id);
  ResultViewFrame* views[] = {ContourMapFrames[0], ContourVectorFrames[0], MapFrames[0]};
  for (ResultViewFrame* f : views) {
    ASSERT_NE(f, nullptr);
    PostTo(f, 10209);
    // The grid's box by the view's mapping: every block's extent from XOffset and YOffset.
    const PlanExtent e = PlanExtentOfBlocks();
    const double xr = e.xmax - e.xmin, yr = e.ymax - e.ymin;
    const double p = std::min(f->FrameWidth / (xr + 1e-5), f->FrameHeight / (yr + 1e-5)) * f->Scale;
    const int bottom = f->FrameHeight - f->YOffset;
    const Box grid{f->XOffset, bottom - static_cast<int>(p * yr), f->XOffset + static_cast<int>(p * xr) + 1, bottom + 1};
    ExpectLaidOut(std::string(GetParam()) + " " + f->GetTitle().ToStdString(), f, grid, f->FrameWidth,
                  f->FrameHeight, TextsOfView(f));
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, FirstPictures, ::testing::Values("channel", "free_surface_channel", "wide320"));

// Arrows at the start scale: in the plan view, the contour vector map and the two sections of
// a flowing channel no two arrow tails lie closer than the spacing, and the longest arrow of
// the plan view is about that spacing long (no dots, no mass).
TEST_F(ViewCase, ArrowsStartApartAndReadable) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  // A flow along the channel, faster towards the surface and the middle.
  for (int c = 1; c < CellCapacity && c <= NoCells; ++c) {
    Cxvel[c] = 0.5 + 0.01 * (c % 7);
    Cyvel[c] = 0.02;
  }
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_CROSS_SECTION_PROFILE);
  ResultViewFrame* views[] = {MapFrames[0], ContourVectorFrames[0], LongFrames[0], ProfileFrames[0]};
  for (int v = 0; v < 4; ++v) {
    ResultViewFrame* f = views[v];
    ASSERT_NE(f, nullptr);
    PostTo(f, 10209);
    std::vector<PixelPoint> tails;
    double longest = 0.0;
    const auto& items = f->LastPicture().Items();
    for (size_t k = 0; k + 2 < items.size(); ++k) {
      const auto& a = items[k];
      if (a.kind != Kind::kLine || items[k + 1].kind != Kind::kLine || items[k + 2].kind != Kind::kLine) continue;
      PixelPoint h1, h2;
      ArrowHeads(a.points[0].x, a.points[0].y, a.points[1].x, a.points[1].y, &h1, &h2);
      if (items[k + 1].points != std::vector<PixelPoint>{a.points[1], h1} ||
          items[k + 2].points != std::vector<PixelPoint>{a.points[1], h2})
        continue;
      const PixelPoint tail = a.points[0], tip = a.points[1];
      k += 2;
      if (tip.x - tail.x == 80 && tip.y == tail.y && (tail.x == 30 || tail.x == 50)) continue;  // the legend's
      // The arrows of one column of the contour vector map start at one place.
      if (std::find(tails.begin(), tails.end(), tail) != tails.end()) continue;
      tails.push_back(a.points[0]);
      longest = std::max(longest, std::hypot(tip.x - tail.x, tip.y - tail.y));
    }
    const std::string what = f->GetTitle().ToStdString();
    ASSERT_GT(tails.size(), 3u) << what;
    for (size_t a = 0; a < tails.size(); ++a)
      for (size_t b = a + 1; b < tails.size(); ++b)
        EXPECT_GE(std::hypot(tails[a].x - tails[b].x, tails[a].y - tails[b].y), kArrowSpacing - 1e-9)
            << what << ": arrows at (" << tails[a].x << "," << tails[a].y << ") and (" << tails[b].x << "," << tails[b].y << ")";
    if (v != 3) {  // the cross-section shows the flow across the channel, which is slight
      EXPECT_GE(longest, 0.6 * kArrowSpacing) << what << ": arrows are dots";
      EXPECT_LE(longest, 1.6 * kArrowSpacing) << what;
    }
  }
}

namespace {
// Pixels within 3 pixels of (x, y) of about `colour` (each channel within 130 of it: the
// toolkit smooths the edges of a small ring into lighter shades).
int ColourNear(const wxImage& image, int x, int y, wxColour colour) {
  int n = 0;
  for (int v = y - 3; v <= y + 3; ++v)
    for (int u = x - 3; u <= x + 3; ++u)
      if (u >= 0 && v >= 0 && u < image.GetWidth() && v < image.GetHeight())
        n += std::abs(image.GetRed(u, v) - colour.Red()) <= 130 && std::abs(image.GetGreen(u, v) - colour.Green()) <= 130 &&
             std::abs(image.GetBlue(u, v) - colour.Blue()) <= 130;
  return n;
}
std::vector<PixelPoint> RingCentres(const RecordingCanvas& picture, const PenSpec& pen) {
  std::vector<PixelPoint> out;
  for (const auto& item : picture.Items())
    if (item.kind == Kind::kEllipse && item.pen == pen && item.points[1] == PixelPoint{4, 4})
      out.push_back({item.points[0].x + 2, item.points[0].y + 2});
  return out;
}
}  // namespace

// With F 365 1 and two points in "interpol", the contour map draws both as black rings and
// the plan view as blue ones, each where the view's mapping puts the point.
TEST_F(ViewCase, OutputPointsAppearInTheContourMapAndThePlanView) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U\nF 365 1");
  {
    FILE* f = std::fopen((dir + "/interpol").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("M 10.2 1.7\nM 30.4 3.1\n", f);
    std::fclose(f);
  }
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_VECTORS);
  const PlanExtent e = PlanExtentOfBlocks();
  struct View {
    ResultViewFrame* f;
    PenSpec pen;
    wxColour colour;
  } views[] = {{ContourMapFrames[0], {{0, 0, 0}, 1, false}, wxColour(0, 0, 0)},
               {MapFrames[0], {{0, 0, 255}, 1, false}, wxColour(0, 0, 255)}};
  const double points[2][2] = {{10.2, 1.7}, {30.4, 3.1}};
  for (const View& v : views) {
    ASSERT_NE(v.f, nullptr);
    const std::string what = v.f->GetTitle().ToStdString();
    const auto rings = RingCentres(v.f->LastPicture(), v.pen);
    ASSERT_EQ(rings.size(), 2u) << what;
    const double s = std::min(v.f->FrameWidth / (e.xmax - e.xmin + 1e-5), v.f->FrameHeight / (e.ymax - e.ymin + 1e-5)) * v.f->Scale;
    v.f->Raise();
    Pump(300);
    PostTo(v.f, 10221);
    const wxImage shot = SnapshotOf(v.f);
    for (int k = 0; k < 2; ++k) {
      const int X = v.f->XOffset + static_cast<int>(s * (points[k][0] - e.xmin));
      const int Y = v.f->FrameHeight - static_cast<int>(s * (points[k][1] - e.ymin)) - v.f->YOffset;
      EXPECT_LE(std::abs(rings[k].x - X), 1) << what << " point " << k;
      EXPECT_LE(std::abs(rings[k].y - Y), 1) << what << " point " << k;
      EXPECT_GE(ColourNear(shot, X, Y, v.colour), 4) << what << ": no ring on the screen at point " << k;
    }
    SavePng(shot, what.find("contour") != std::string::npos ? "contour-map-output-points.png" : "plan-view-output-points.png");
  }
}

// With F 371 the plan view's Numbers, "Rute" draws the route of the path walk: a blue ring on
// each of its columns and the numbers from 0, no two of them overlapping.
TEST_F(ViewCase, PlanViewDrawsTheRoute) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U\nF 371 48 0 0");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  ASSERT_EQ(F371Option, 48);
  // A route along the channel's second row of columns, then across to the fifth row.
  const BlockRecord& r = BlockTable[1];
  std::vector<int> route;
  for (int i = r.istart; i <= r.iend; ++i) route.push_back(BedCellOf[i][r.jstart + 1]);
  for (int j = r.jstart + 2; j <= r.jstart + 4; ++j) route.push_back(BedCellOf[r.iend][j]);
  for (size_t k = 0; k < route.size(); ++k) NoGridSplitPath[k] = route[k];
  NoGridSplitPath[route.size()] = 0;
  Post(ID_PLAN_VIEW_VECTORS);
  MapFrame* m = static_cast<MapFrame*>(MapFrames[0]);
  ASSERT_NE(m, nullptr);
  PostTo(m, 1165);  // Numbers, "Rute"
  const auto rings = RingCentres(m->LastPicture(), {{0, 0, 255}, 1, false});
  ASSERT_EQ(rings.size(), route.size());
  std::vector<std::pair<std::string, PixelPoint>> numbers;
  for (const auto& item : m->LastPicture().Items())
    if (item.kind == Kind::kText && !item.text.empty() && std::isdigit(static_cast<unsigned char>(item.text[0])) &&
        item.text.find(' ') == std::string::npos)
      numbers.push_back({item.text, item.points[0]});
  ASSERT_GE(numbers.size(), 3u);
  EXPECT_EQ(numbers.front().first, "0");
  // Each number stands at its ring, and no two overlap.
  std::vector<Box> boxes;
  for (const auto& [text, at] : numbers) {
    const size_t k = std::stoul(text);
    ASSERT_LT(k, rings.size());
    EXPECT_EQ(at, rings[k]) << text;
    boxes.push_back(TextBox(m, text, at.x, at.y));
  }
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << numbers[a].first << " and " << numbers[b].first;
  m->Raise();
  Pump(300);
  PostTo(m, 10221);
  const wxImage shot = SnapshotOf(m);
  int seen = 0;
  for (const PixelPoint& p : rings) seen += ColourNear(shot, p.x, p.y, wxColour(0, 0, 255)) >= 4;
  EXPECT_EQ(seen, static_cast<int>(rings.size()));
  SavePng(shot, "plan-view-route.png");
}
