// The views on a river of sloping dry banks, a dry island and a dry bar that reaches from the
// south bank into the water: a reach 48 m long and 22 m wide whose bank lines hold cells
// between wet and dry grid lines. Every profile line, from the first to the last, and the
// fitted views after resizes, checked on the pixels the X server shows.
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/uneven_beds.h"
#include "control/params.h"
#include "gui/gui_fixture.h"
#include "gui/text_boxes.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_map.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/plan_contours.h"
#include "gui/views/profile_frame.h"
#include "gui/views/section_profile.h"
#include "gui/views/view_frame.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace {

using Kind = RecordingCanvas::Kind;
constexpr int kNextLine = 1142, kGridShow = 1135, kFill = 1211, kUpdateNow = 10221, kShowVectors = 10209, kEnlarge = 1100;

// Grid points 25 x 12, 2 m apart both ways, the water at 20 m. The bed lies 1 m deep within
// 5 m of the centre line and rises 1.6 m over the next 4 m to each bank, so the two outer grid
// lines of each side are dry and the third is 0.2 m deep. A dry island (an ellipse 12 m by 5 m
// about x 30 m, y 12.5 m) rises 0.3 m out of the water, and a dry bar reaches from the south
// bank to y 8 m about x 12 m.
std::string BankRiverKoosurf() {
  std::string text;
  char line[160];
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 12; ++j) {
      const double x = 2.0 * i, y = 2.0 * j, a = std::fabs(y - 11.0);
      double depth = a <= 5.0 ? 1.0 : 1.0 - 1.6 * (a - 5.0) / 4.0;
      const double island = std::hypot((x - 30.0) / 6.0, (y - 12.5) / 2.5);
      depth = std::min(depth, -0.3 + 1.3 * std::max(0.0, island - 0.7));
      const double bar = std::hypot((x - 12.0) / 3.0, (y - 2.0) / 6.0);
      depth = std::min(depth, -0.3 + 1.3 * std::max(0.0, bar - 0.8));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 20.000000\n", i + 1, j + 1, x, y, 20.0 - depth);
      text += line;
    }
  return text;
}

std::string BankRiverCase() {
  const std::string dir = MakeTempCase("gui-bank-river");
  WriteFile(dir + "/koosurf", BankRiverKoosurf());
  WriteFile(dir + "/control", "T Bank river with an island and a bar\nG 1 27 14 6 1\nF 2 YW\nF 314 1 1\nF 237 1 3.0\n"
                              "F 237 2 3.0\nK 1 30\nP 3 12 2 6 0\n");
  return dir;
}

// A case whose start-up run computes the flow on its grid before the views open.
class ComputedCase : public GuiCase {
 protected:
  void StartComputed(const std::string& dir) {
    Start(dir);
    ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
    ASSERT_EQ(GridLoaded.load(), 1);
  }
};

class BankRiver : public ComputedCase {
 protected:
  void StartBankRiver() { StartComputed(BankRiverCase()); }
};

struct Box {
  std::string text;
  int x0, y0, x1, y1;  // right and bottom exclusive
  bool Overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

// The boxes of a picture's texts drawn in black, as the window's font measures them.
std::vector<Box> BlackTextBoxes(wxWindow* w, const RecordingCanvas& picture) {
  std::vector<Box> out;
  wxClientDC dc(w);
  for (const auto& item : picture.Items()) {
    if (item.kind != Kind::kText || !(item.fill == Rgb{0, 0, 0})) continue;
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString::FromUTF8(item.text.c_str()), &tw, &th);
    out.push_back({item.text, item.points[0].x, item.points[0].y, item.points[0].x + tw, item.points[0].y + th});
  }
  return out;
}

// A pixel of a coloured pen or fill (a black text and its grey edges are not).
bool Coloured(const wxImage& shot, int x, int y) {
  const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
  return std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

// Every black text lies inside the window and nothing else is drawn in its box: every pixel of
// the box is compared with the text drawn alone, so that a black bar or line counts too.
void ExpectTextsClear(const std::string& what, wxWindow* w, const RecordingCanvas& picture, const wxImage& shot) {
  for (const Box& t : BlackTextBoxes(w, picture)) {
    EXPECT_TRUE(t.x0 >= 0 && t.y0 >= 0 && t.x1 <= shot.GetWidth() && t.y1 <= shot.GetHeight())
        << what << ": \"" << t.text << "\" leaves the window";
    const text_boxes::TextBox box = text_boxes::Measured(t.text, t.x0, t.y0, {0, 0, 0});
    EXPECT_EQ(text_boxes::CrossedPixels(shot, box), 0) << what << ": a drawing lies on \"" << t.text << "\"";
  }
}

// The cells of a section picture: its polygons' box, and how many pixels of its cell fill
// (RGB(128, c, c)) the screen shows.
Box CellBox(const RecordingCanvas& picture) {
  Box b{"cells", 1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (const auto& item : picture.Items())
    if (item.kind == Kind::kPolygon)
      for (const PixelPoint& p : item.points)
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x + 1), b.y1 = std::max(b.y1, p.y + 1);
  return b;
}
int FillPixels(const wxImage& shot) {
  int n = 0;
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x)
      n += shot.GetRed(x, y) == 128 && shot.GetGreen(x, y) == shot.GetBlue(x, y) && shot.GetGreen(x, y) != 128;
  return n;
}

bool LineHasCells(int line) {
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart; i <= r.iend; ++i)
    if (ColumnBottomCell(i, line) >= 1) return true;
  return false;
}

// A longitudinal profile's picture of line `line`: its cells with positive scale texts where
// the line has cells, "no wet cells on line N" where it has none; no cell on a text, every
// text inside the window.
void ExpectProfileOfLine(const std::string& how, LongFrame* f, int line) {
  const std::string what = how + " line " + std::to_string(line);
  ASSERT_EQ(P3Option2, line);
  f->Raise();
  Pump(150);
  const wxImage shot = SnapshotOf(f);
  const RecordingCanvas& picture = f->LastPicture();
  const bool wet = LineHasCells(line);
  bool dry_text = false;
  int scales = 0;
  for (const std::string& t : picture.Texts()) {
    dry_text = dry_text || t == DryLineText(line);
    if (t.size() > 7 && t.compare(t.size() - 7, 7, " meters") == 0) {
      ++scales;
      EXPECT_GT(std::atof(t.c_str()), 0.0) << what << ": \"" << t << "\"";
    }
  }
  EXPECT_EQ(dry_text, !wet) << what;
  if (wet) {
    EXPECT_EQ(scales, 2) << what;
    EXPECT_GT(FillPixels(shot), 200) << what << ": its cells are not on the screen";
    const Box cells = CellBox(picture);
    EXPECT_GT(cells.y1 - cells.y0, 3) << what;
    for (const Box& t : BlackTextBoxes(f, picture)) EXPECT_FALSE(t.Overlaps(cells)) << what << ": cells on \"" << t.text << "\"";
  } else {
    EXPECT_EQ(scales, 0) << what;
    EXPECT_EQ(FillPixels(shot), 0) << what;
  }
  ExpectTextsClear(what, f, picture, shot);
}

}  // namespace

// The status says what the program does now: after the start-up run it tells how the run
// ended without any key press or timer.
TEST_F(BankRiver, StatusAfterTheStartUpRunAndEveryProfileLine) {
  StartBankRiver();
  EXPECT_TRUE(PumpUntil([] { return Frame()->PaintedLines()[2] == "Solution not converged after 30 iterations"; }, 3000))
      << "status \"" << Frame()->PaintedLines()[2] << "\"";
  // On the screen: the status row is that text in the window's font.
  {
    const wxImage shot = Snapshot();
    wxBitmap expected(560, 22);
    {
      wxMemoryDC dc(expected);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetTextForeground(*wxBLACK);
      dc.DrawText("Solution not converged after 30 iterations", 0, 0);
    }
    const wxImage want = expected.ConvertToImage();
    int differ = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 540; ++x) differ += want.GetRed(x, y) != shot.GetRed(50 + x, 70 + y);
    EXPECT_LT(differ, 20);
  }

  // Every profile line by "Next profile", cells outlined and filled.
  const BlockRecord& r = BlockTable[1];
  P3Option2 = r.jstart;
  Post(ID_LONGITUDINAL_PROFILE);
  LongFrame* stepped = static_cast<LongFrame*>(LongFrames[0]);
  ASSERT_NE(stepped, nullptr);
  PostTo(stepped, kGridShow);
  PostTo(stepped, kFill);
  int wet = 0;
  for (int line = r.jstart; line <= r.jend; ++line) {
    if (line > r.jstart) PostTo(stepped, kNextLine);
    ExpectProfileOfLine("stepped", stepped, line);
    wet += LineHasCells(line);
    if (line == r.jstart + 1) SavePng(SnapshotOf(stepped), "long-profile-bank-line.png");
  }
  EXPECT_EQ(wet, r.jend - r.jstart - 1);  // the two outer lines dry, the bank lines wet
  // The same lines opened directly: the same pictures.
  for (int line = r.jstart; line <= r.jend; ++line) {
    P3Option2 = line;
    PostTo(stepped, kUpdateNow);
    Post(ID_LONGITUDINAL_PROFILE);
    LongFrame* direct = static_cast<LongFrame*>(LongFrames[1]);
    ASSERT_NE(direct, nullptr);
    PostTo(direct, kGridShow);
    PostTo(direct, kFill);
    ExpectProfileOfLine("opened", direct, line);
    const auto& a = stepped->LastPicture().Items();
    const auto& b = direct->LastPicture().Items();
    ASSERT_EQ(a.size(), b.size()) << line;
    for (size_t k = 0; k < a.size(); ++k)
      EXPECT_TRUE(a[k].points == b[k].points && a[k].text == b[k].text) << "line " << line << " item " << k;
    PostTo(direct, ID_VIEW_QUIT);
    ASSERT_EQ(LongFrames[1], nullptr);
  }
}

namespace {

// The box of what a view draws of the grid: its lines, polylines, polygons and ellipses
// that start inside the part of the window the drawing is kept to (the legends' lines and
// bars lie outside it).
Box DrawingBox(const ResultViewFrame* f) {
  const PictureArea a = f->DrawingArea();
  Box b{"drawing", 1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (const auto& item : f->LastPicture().Items()) {
    if (item.kind == Kind::kText || item.kind == Kind::kClear || item.points.empty()) continue;
    const PixelPoint& p0 = item.points[0];
    if (p0.x < a.x0 || p0.x >= a.x1 || p0.y < a.y0 || p0.y >= a.y1) continue;
    for (const PixelPoint& p : item.points)
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x + 1), b.y1 = std::max(b.y1, p.y + 1);
  }
  return b;
}

}  // namespace

// Resized to 900 x 350 and to 1 500 x 500, every view fits its drawing again: inside the
// window, off its texts and legends, not a speck; the texts inside the window. Enlarged, the
// drawing stays off the texts; the vector map's last column of arrows stays inside.
TEST_F(BankRiver, ResizedAndEnlargedViewsKeepTheirDrawingsOffTheirTexts) {
  StartBankRiver();
  P3Option2 = 7;
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  Post(ID_PLAN_VIEW_VECTORS);
  Post(ID_LONGITUDINAL_PROFILE);
  Post(ID_CROSS_SECTION_PROFILE);
  ResultViewFrame* views[] = {ContourMapFrames[0], ContourVectorFrames[0], MapFrames[0], LongFrames[0], ProfileFrames[0]};
  const char* names[] = {"contour map", "contour vector map", "plan view", "long profile", "cross-section"};
  for (ResultViewFrame* f : views) ASSERT_NE(f, nullptr);
  PostTo(views[0], 2804);  // the water velocity
  PostTo(views[1], 2804);
  PostTo(views[1], kShowVectors);
  PostTo(views[2], kShowVectors);
  PostTo(views[2], kGridShow);
  PostTo(views[3], kGridShow);
  PostTo(views[3], kFill);
  PostTo(views[4], kShowVectors);
  for (wxSize size : {wxSize(600, 500 - 80), wxSize(900, 350), wxSize(1500, 500)}) {
    for (int v = 0; v < 5; ++v) {
      ResultViewFrame* f = views[v];
      f->Move(0, 0);
      f->SetClientSize(size);
      Pump(300);
      f->Raise();
      Pump(150);
      const std::string what = std::string(names[v]) + " at " + std::to_string(size.x) + " x " + std::to_string(size.y);
      ASSERT_EQ(f->FrameWidth, size.x) << what;
      ASSERT_EQ(f->FrameHeight, size.y) << what;
      const PictureArea a = f->FitArea();
      const Box d = DrawingBox(f);
      EXPECT_GE(d.x0, 0) << what;
      EXPECT_GE(d.y0, a.y0 - 5) << what;
      EXPECT_LE(d.x1, size.x) << what;
      EXPECT_LE(d.y1, a.y1 + 5) << what;
      EXPECT_TRUE(d.x1 - d.x0 > (a.x1 - a.x0) * 2 / 3 || d.y1 - d.y0 > (a.y1 - a.y0) * 2 / 3) << what << ": fitted";
      const wxImage shot = SnapshotOf(f);
      ExpectTextsClear(what, f, f->LastPicture(), shot);
      for (const Box& t : BlackTextBoxes(f, f->LastPicture())) EXPECT_FALSE(t.Overlaps(d)) << what << ": \"" << t.text << "\"";
      if (size.x == 900) SavePng(shot, "resized-" + std::to_string(v) + ".png");
    }
  }
  // The vector map's arrows, the last column's included, stay inside the window.
  {
    ResultViewFrame* f = views[1];
    f->SetClientSize(600, 500);
    Pump(300);
    int right = 0, arrows = 0;
    for (const auto& item : f->LastPicture().Items())
      if (item.kind == Kind::kLine && (item.pen == PenSpec{{128, 128, 128}, 1, false} || item.pen == PenSpec{{0, 0, 0}, 1, false}) &&
          item.points[0].y < f->FrameHeight - 110)
        ++arrows, right = std::max({right, item.points[0].x, item.points[1].x});
    EXPECT_GT(arrows, 100);
    EXPECT_LT(right, f->FrameWidth - 2);
    f->Raise();
    Pump(200);
    const wxImage shot = SnapshotOf(f);
    SavePng(shot, "contour-vector-map-bank-river.png");
  }
  // A window too low for the contour map's legend band says so, and draws again when higher.
  {
    ResultViewFrame* f = views[0];
    f->SetClientSize(400, 200);
    Pump(300);
    const auto texts = f->LastPicture().Texts();
    EXPECT_EQ(texts, std::vector<std::string>{kWindowTooSmall});
    f->SetClientSize(600, 500);
    Pump(300);
    EXPECT_GT(DrawingBox(f).x1 - DrawingBox(f).x0, 300);
  }
  // Three Enlarge steps: the drawings stay off the texts and legends.
  for (int v = 0; v < 5; ++v) {
    ResultViewFrame* f = views[v];
    f->SetClientSize(600, 500);
    Pump(200);
    for (int k = 0; k < 3; ++k) PostTo(f, kEnlarge);
    f->Raise();
    Pump(150);
    const wxImage shot = SnapshotOf(f);
    ExpectTextsClear(std::string(names[v]) + " enlarged", f, f->LastPicture(), shot);
    // No line of a level pen in the contour map's legend band, but for its bars and scale.
    if (v == 0) {
      const PictureArea a = f->FitArea();
      int stray = 0;
      for (int y = a.y1 + 6; y < shot.GetHeight(); ++y)
        for (int x = 90; x < shot.GetWidth(); ++x)
          if (y < shot.GetHeight() - 106 || y > shot.GetHeight() - 94) stray += Coloured(shot, x, y);
      EXPECT_EQ(stray, 0) << "contour lines over the legend";
      SavePng(shot, "contour-map-bank-river-enlarged.png");
    }
  }
}

// The discharge editor's grid-point labels stand outside the block, off its tick marks, its
// sides and the group faces drawn on them.
TEST_F(BankRiver, DischargeEditorLabelsStandOffTheLines) {
  StartBankRiver();
  Post(ID_DISCHARGE_EDITOR);
  DischargeEditorFrame* de = DischargeEditorWindow;
  ASSERT_NE(de, nullptr);
  de->Raise();
  Pump(200);
  de->Draw();
  std::vector<Box> labels;
  wxClientDC dc(de);
  for (const EditorItem& item : de->LastPicture())
    if (item.kind == EditorItem::kText && item.text.find(',') != std::string::npos) {
      wxCoord tw = 0, th = 0;
      dc.GetTextExtent(wxString::FromUTF8(item.text.c_str()), &tw, &th);
      labels.push_back({item.text, item.x1, item.y1, item.x1 + tw, item.y1 + th});
    }
  ASSERT_GE(labels.size(), 4u);
  int lines = 0;
  for (const EditorItem& item : de->LastPicture()) {
    if (item.kind != EditorItem::kLine) continue;
    ++lines;
    // Every pixel along the line, widened by the pen, lies outside every label.
    const int n = std::max(std::abs(item.x2 - item.x1), std::abs(item.y2 - item.y1)) + 1;
    for (int k = 0; k <= n; ++k) {
      const int x = item.x1 + (item.x2 - item.x1) * k / n, y = item.y1 + (item.y2 - item.y1) * k / n;
      for (const Box& b : labels)
        EXPECT_FALSE(x >= b.x0 - item.width / 2 && x < b.x1 + item.width / 2 && y >= b.y0 - item.width / 2 &&
                     y < b.y1 + item.width / 2)
            << "\"" << b.text << "\" on the line (" << item.x1 << "," << item.y1 << ")-(" << item.x2 << "," << item.y2 << ")";
    }
  }
  EXPECT_GT(lines, 50);
  SavePng(SnapshotOf(de), "discharge-editor-bank-river.png");
}

// The contour vector map of the example channel (80 columns, the flow nearly the same in
// each): the arrows of its last column, the longest as long as their spacing, stay inside the
// window at the start.
TEST_F(ComputedCase, VectorMapArrowsOfTheLastColumnStayInsideTheWindow) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 UW");
  ReplaceControlLine(dir, "K 1 ", "K 1 20");
  StartComputed(dir);
  Post(ID_PLAN_VIEW_CONTOURS_VECTORS);
  ResultViewFrame* f = ContourVectorFrames[0];
  ASSERT_NE(f, nullptr);
  PostTo(f, 2804);
  PostTo(f, kShowVectors);
  // The ends of every arrow's lines.
  int last = 0, right = 0;
  for (const auto& item : f->LastPicture().Items()) {
    if (item.kind != Kind::kLine || item.points[0].y >= f->FrameHeight - 110) continue;
    if (!(item.pen == PenSpec{{128, 128, 128}, 1, false} || item.pen == PenSpec{{0, 0, 0}, 1, false})) continue;
    right = std::max({right, item.points[0].x, item.points[1].x});
    ++last;
  }
  EXPECT_GT(last, 10);
  EXPECT_LT(right, f->FrameWidth - 2) << "an arrow reaches past the right edge";
  f->Raise();
  Pump(200);
  const wxImage shot = SnapshotOf(f);
  // No arrow pixel (grey or black) in the two columns inside the window's frame line.
  int edge = 0;
  for (int y = 100; y < shot.GetHeight() - 110; ++y)
    for (int x = shot.GetWidth() - 3; x < shot.GetWidth() - 1; ++x) edge += shot.GetRed(x, y) < 200;
  EXPECT_EQ(edge, 0) << "arrows at the right edge";
  SavePng(shot, "contour-vector-map-channel-last-column.png");
}

// A bend of 90 degrees with dry banks, its contour map enlarged three times: no contour line
// or block line over the legend band, no drawing on a text.
TEST_F(ComputedCase, EnlargedBendKeepsItsContourLinesOffTheLegend) {
  const UnevenBed bend = MeanderWithDryBanks();
  const std::string dir = MakeTempCase("gui-bend");
  WriteFile(dir + "/koosurf", bend.koosurf);
  WriteFile(dir + "/control", "T Bend with dry banks\n" + GridDataSets(bend, 6) + "F 2 YW\nF 314 1 1\nF 237 1 3.0\nF 237 2 3.0\nK 1 20\nP 3 6 5 6 0\n");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
  ASSERT_EQ(GridLoaded.load(), 1);
  Post(ID_PLAN_VIEW_CONTOURS);
  ResultViewFrame* f = ContourMapFrames[0];
  ASSERT_NE(f, nullptr);
  PostTo(f, 2804);  // the water velocity
  for (int k = 0; k < 3; ++k) PostTo(f, kEnlarge);
  f->Raise();
  Pump(200);
  const wxImage shot = SnapshotOf(f);
  SavePng(shot, "contour-map-bend-enlarged.png");
  ExpectTextsClear("enlarged bend", f, f->LastPicture(), shot);
  // The band under the drawing: coloured pixels only on the legend bars (x 20 .. 80) and the
  // length scale's line and ticks (H - 105 .. H - 95).
  const int H = shot.GetHeight(), top = H - kContourLegendBand;
  int stray = 0;
  for (int y = top; y < H; ++y)
    for (int x = 0; x < shot.GetWidth(); ++x) {
      if (x >= 18 && x <= 82 && y >= H - 190 && y <= H - 168) continue;
      if (y >= H - 106 && y <= H - 94 && x <= 20 + shot.GetWidth() / 3 + 2) continue;
      stray += Coloured(shot, x, y);
    }
  EXPECT_EQ(stray, 0) << "contour lines over the legend";
}
