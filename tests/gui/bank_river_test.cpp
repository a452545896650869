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
#include "control/params.h"
#include "gui/gui_fixture.h"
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
constexpr int kNextLine = 1142, kGridShow = 1135, kFill = 1211, kUpdateNow = 10221;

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

class BankRiver : public GuiCase {
 protected:
  void StartBankRiver() {
    Start(BankRiverCase());
    ASSERT_TRUE(PumpUntil(StartupFinished, 120000));
    ASSERT_EQ(GridLoaded.load(), 1);
  }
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

// Every black text lies inside the window and has no coloured pixel of a drawing in its box.
void ExpectTextsClear(const std::string& what, wxWindow* w, const RecordingCanvas& picture, const wxImage& shot) {
  for (const Box& t : BlackTextBoxes(w, picture)) {
    EXPECT_TRUE(t.x0 >= 0 && t.y0 >= 0 && t.x1 <= shot.GetWidth() && t.y1 <= shot.GetHeight())
        << what << ": \"" << t.text << "\" leaves the window";
    int coloured = 0;
    for (int y = std::max(t.y0, 0); y < std::min(t.y1, shot.GetHeight()); ++y)
      for (int x = std::max(t.x0, 0); x < std::min(t.x1, shot.GetWidth()); ++x) coloured += Coloured(shot, x, y);
    EXPECT_EQ(coloured, 0) << what << ": a drawing lies on \"" << t.text << "\"";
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
  ASSERT_TRUE(PumpUntil([] { return Frame()->PaintedLines()[2] == "Solution not converged after 30 iterations"; }, 3000))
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
