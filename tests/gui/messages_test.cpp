// What the window program tells the user: the reason of a run that ends on an error before
// the process ends, and why a command changed nothing, in the window it was chosen in.
#include <wx/button.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>
#include <thread>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/fatal_notice.h"
#include "gui/shell/grid_editor_dialogs.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_box.h"
#include "gui/views/contour_map.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/profile_frame.h"
#include "gui/views/view_frame.h"

namespace {
int DarkPixels(const wxImage& image) {
  int n = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) n += Dark(image, x, y) ? 1 : 0;
  return n;
}
}  // namespace

// An error in "control" ends the start-up worker: the message box with the reason comes up
// over the main window, and only when it is closed does the process end, with the code the
// error sets.
TEST(FatalError, TheReasonIsShownBeforeTheProcessEnds) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U\nF 134 3");
  wxImage box;
  const ChildProgram run =
      RunProgramInChild(dir, [] {}, [&] { box = SnapshotAndCloseCaptioned(kFatalNoticeCaption, 60000); });
  EXPECT_EQ(run.status, 1) << run.errors;
  ASSERT_TRUE(box.IsOk()) << "no message box before the end\n" << run.errors;
  EXPECT_GT(DarkPixels(box), 200);      // the text is there to read
  EXPECT_GT(LightShare(box), 0.5);      // on the box's light background, not a black rectangle
  EXPECT_NE(run.errors.find("The run ends with exit code 1."), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("Error for F 134 in control"), std::string::npos) << run.errors;
  SavePng(box, "fatal-error-message.png");
}

namespace {
// The notice box at the bottom left of a window's client area: pale fill with dark text.
void ExpectNoticeOnScreen(wxWindow* window, const std::string& what, wxColour fill) {
  const wxImage shot = SnapshotOf(window);
  const int h = shot.GetHeight();
  int filled = 0, dark = 0;
  for (int y = h - 24; y < h - 3; ++y)
    for (int x = 3; x < 200; ++x) {
      filled += shot.GetRed(x, y) == fill.Red() && shot.GetGreen(x, y) == fill.Green() && shot.GetBlue(x, y) == fill.Blue();
      dark += shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 300 ||
              (shot.GetRed(x, y) > 200 && shot.GetGreen(x, y) < 80);
    }
  EXPECT_GT(filled, 1000) << what;
  EXPECT_GT(dark, 50) << what;
}

bool HasText(const EditorPicture& picture, const std::string& text) {
  for (const std::string& t : TextsOf(picture))
    if (t == text) return true;
  return false;
}

// Two texts of the default font with their top-left corners at (x, y) do not overlap
// (about 7 pixels a character, 17 a line).
bool TextsApart(const std::string& s, int sx, int sy, const std::string& t, int tx, int ty) {
  return sy + 17 <= ty || ty + 17 <= sy || sx + 7 * int(s.size()) <= tx || tx + 7 * int(t.size()) <= sx;
}

// Views, "Plan view contours": the contour map in slot 0.
ResultViewFrame* OpenFirstContourMap() {
  Post(ID_PLAN_VIEW_CONTOURS);
  return ContourMapFrames[0];
}

bool PictureSays(const ResultViewFrame* f, const std::string& text) {
  for (const std::string& t : f->LastPicture().Texts())
    if (t == text) return true;
  return false;
}
}  // namespace

// Commands that change nothing say so in the window they were chosen in, until the next
// command there; the main window's two unbound commands say how to start what they name.
TEST_F(ViewCase, CommandsThatChangeNothingSaySoInTheirWindow) {
  StartRead();
  for (int id : {ID_PLAN_VIEW_VECTORS, ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS, ID_LONGITUDINAL_PROFILE,
                 ID_CROSS_SECTION_PROFILE})
    Post(id);
  ResultViewFrame* views[] = {MapFrames[0], ContourMapFrames[0], ContourVectorFrames[0], LongFrames[0], ProfileFrames[0]};
  for (ResultViewFrame* f : views) {
    ASSERT_NE(f, nullptr);
    PostTo(f, ID_SAVE_PARAVIEW2D);
    EXPECT_NE(f->NoticeText().find("main window"), std::string::npos) << f->GetTitle();
    EXPECT_TRUE(PictureSays(f, f->NoticeText())) << f->GetTitle();
  }
  views[1]->Raise();  // the views open at one place: the contour map on top
  Pump(200);
  PostTo(views[1], ID_SAVE_PARAVIEW2D);
  ExpectNoticeOnScreen(views[1], "contour map", wxColour(255, 255, 200));
  SavePng(SnapshotOf(views[1]), "contour-map-notice.png");
  for (ResultViewFrame* f : {views[1], views[2]}) {
    PostTo(f, 1135);  // Grid Show
    EXPECT_TRUE(PictureSays(f, kNoGridLinesHere)) << f->GetTitle();
    PostTo(f, 10208);  // Level Bed/Surface
    EXPECT_TRUE(PictureSays(f, kBedSurfaceHere)) << f->GetTitle();
    PostTo(f, 10221);  // Update window: the notice goes
    EXPECT_EQ(f->NoticeText(), "");
    EXPECT_FALSE(PictureSays(f, kBedSurfaceHere));
  }
  // A variable without its array: refused in the profile's own picture.
  PostTo(views[3], 3106);
  EXPECT_TRUE(PictureSays(views[3], "Porosity is not computed in this case "));

  Post(ID_WATER_QUALITY);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Water quality: start it with task letter C in F 2 of 'control' ");
  Post(ID_BED_INTERPOLATIONS);
  EXPECT_EQ(Frame()->PaintedLines()[2], "Bed interpolations: start them with task letter V in F 2 of 'control' ");

  // An edit refused while the water flow computes: the editor says it.
  Post(ID_GRID_EDITOR);
  GridEditorFrame* ge = GridEditorWindow;
  ASSERT_NE(ge, nullptr);
  Post(ID_WATER_FLOW);
  ASSERT_TRUE(PumpUntil([] { return ComputingFlag.load() != 0; }, 10000));
  PostTo(ge, ID_GE_DELETE_BLOCK);
  EXPECT_EQ(ge->NoticeText(), "Not while a computation runs ");
  EXPECT_TRUE(HasText(ge->LastPicture(), "Not while a computation runs "));
  ExpectNoticeOnScreen(ge, "grid editor", wxColour(255, 255, 255));
  SavePng(SnapshotOf(ge), "grid-editor-refusal.png");
}

// The example channel's inflow and outflow faces (its discharge groups) are drawn as open
// faces, blue, in the contour map from the start, before any computation flags them as flow
// faces.
TEST_F(ViewCase, DischargeGroupFacesAreDrawnOpen) {
  StartRead();
  ResultViewFrame* f = OpenFirstContourMap();
  ASSERT_NE(f, nullptr);
  // The block outline's west and east lines (dotted), then the face lines on them.
  int west = 1 << 30, east = -(1 << 30);
  for (const auto& item : f->LastPicture().Items())
    if (item.kind == RecordingCanvas::Kind::kLine && item.pen.dotted && item.points[0].x == item.points[1].x) {
      west = std::min(west, item.points[0].x);
      east = std::max(east, item.points[0].x);
    }
  int blue = 0, red = 0;
  for (const auto& item : f->LastPicture().Items()) {
    if (item.kind != RecordingCanvas::Kind::kLine || item.pen.dotted) continue;
    const bool at_end = item.points[0].x == item.points[1].x && (item.points[0].x == west || item.points[0].x == east);
    if (!at_end) continue;
    blue += item.pen.colour == Rgb{0, 0, 255};
    red += item.pen.colour == Rgb{255, 0, 0};
  }
  EXPECT_GT(blue, 0);
  EXPECT_EQ(red, 0);
}

namespace {
// Every label of the dialog is as wide as its text and meets no other control.
void ExpectLabelsWhole(wxWindow* dialog, const char* name) {
  for (wxWindow* label : dialog->GetChildren()) {
    if (!dynamic_cast<wxStaticText*>(label)) continue;
    const wxRect r = label->GetRect();
    const std::string text = label->GetLabel().ToStdString();
    EXPECT_GE(r.width, label->GetBestSize().x) << name << ": \"" << text << "\" is cut";
    EXPECT_LE(r.GetRight(), dialog->GetClientSize().x) << name << ": " << text;
    for (wxWindow* other : dialog->GetChildren())
      if (other != label && !dynamic_cast<wxStaticText*>(other)) {
        EXPECT_FALSE(r.Intersects(other->GetRect())) << name << ": \"" << text << "\" under a control";
      }
  }
}
}  // namespace

// The small input windows show each label whole; the grid editor's texts never share a place.
TEST_F(ViewCase, DialogLabelsAreWholeAndEditorTextsApart) {
  StartRead();
  wxWindow* boxes[] = {new gridBox(), new geodataBox(), new gridScaleBox(), new coordinateBox(),
                       new dischargeBox(nullptr, 0), new contourBox()};
  const char* names[] = {"gridBox", "geodataBox", "gridScaleBox", "coordinateBox", "dischargeBox", "contourBox"};
  for (int k = 0; k < 6; ++k) {
    boxes[k]->Show();
    Pump(100);
    ExpectLabelsWhole(boxes[k], names[k]);
    if (k == 0 || k == 4) SavePng(SnapshotOf(boxes[k]), std::string(names[k]) + ".png");
    boxes[k]->Hide();
  }
  for (wxWindow* box : boxes) box->Destroy();
  Pump(100);

  // Fixed-point mode and a picked point: no two texts of the picture start within a line
  // of each other at the same place.
  Post(ID_GRID_EDITOR);
  GridEditorFrame* ge = GridEditorWindow;
  ASSERT_NE(ge, nullptr);
  ge->FixpointMode = 3;
  CornerMode = 1;
  ge->Draw();
  std::vector<const EditorItem*> texts = ItemsOf(ge->LastPicture(), EditorItem::kText);
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b) {
      const EditorItem& s = *texts[a];
      const EditorItem& t = *texts[b];
      EXPECT_TRUE(TextsApart(s.text, s.x1, s.y1, t.text, t.x1, t.y1)) << "\"" << s.text << "\" and \"" << t.text << "\"";
    }
  SavePng(SnapshotOf(ge), "grid-editor-texts.png");
}

// A contour map on the user's range says so in its legend once a longitudinal profile in
// automatic mode has replaced the shared range.
TEST_F(ViewCase, ContourMapSaysWhenItsRangeWasSetElsewhere) {
  StartRead();
  Post(ID_PLAN_VIEW_CONTOURS);
  Post(ID_LONGITUDINAL_PROFILE);
  ResultViewFrame* map = ContourMapFrames[0];
  ResultViewFrame* profile = LongFrames[0];
  ASSERT_NE(map, nullptr);
  ASSERT_NE(profile, nullptr);
  ContourMin = 0.1;
  ContourMax = 0.2;
  PostTo(map, 1102);  // Scale, Values: the dialog shows 0.1 and 0.2
  contourBox* box = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* b = dynamic_cast<contourBox*>(w)) box = b;
  ASSERT_NE(box, nullptr);
  for (wxWindow* child : box->GetChildren())
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Interpolate") {
      wxCommandEvent event(wxEVT_BUTTON, button->GetId());
      event.SetEventObject(button);
      wxPostEvent(button, event);
    }
  Pump(200);
  PostTo(map, 10221);
  EXPECT_FALSE(PictureSays(map, kRangeSetElsewhere));
  PostTo(profile, 10221);  // automatic: the profile's own range replaces the shared one
  PostTo(map, 10221);
  EXPECT_TRUE(PictureSays(map, kRangeSetElsewhere));
  map->Raise();
  Pump(200);
  PostTo(map, 10221);
  SavePng(SnapshotOf(map), "contour-map-range-elsewhere.png");
}

// The three plan views start with the example channel (grid lines x 0 .. 40 m, y 0 .. 4 m,
// every column whole) fitted into the window between their texts: the grid lies wholly inside the window and
// wider than half of it, no text lies on it, and no two texts overlap.
TEST_F(ViewCase, PlanViewsStartFittedWithTheirLegendsBesideTheGrid) {
  StartRead();
  for (int id : {ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS, ID_PLAN_VIEW_VECTORS}) Post(id);
  struct Case {
    const char* name;
    ResultViewFrame* f;
    int variable;  // a variable, so that its legend is drawn too (0: none)
  } cases[] = {{"contour-map", ContourMapFrames[0], 2804},
               {"contour-vector-map", ContourVectorFrames[0], 2804},
               {"plan-view", MapFrames[0], 0}};
  for (const Case& c : cases) {
    ASSERT_NE(c.f, nullptr) << c.name;
    if (c.variable) PostTo(c.f, c.variable);
    PostTo(c.f, 10209);  // vectors shown where the view has them: their legend too
    const int W = c.f->FrameWidth, H = c.f->FrameHeight;
    const double p = std::min(W / (40.0 + 1e-5), H / (4.0 + 1e-5)) * c.f->Scale;
    const int left = c.f->XOffset, right = left + static_cast<int>(p * 40.0);
    const int bottom = H - c.f->YOffset, top = bottom - static_cast<int>(p * 4.0);
    EXPECT_GE(left, 0) << c.name;
    EXPECT_LE(right, W) << c.name;
    EXPECT_GE(top, 0) << c.name;
    EXPECT_LE(bottom, H) << c.name;
    EXPECT_GT(right - left, W / 2) << c.name;
    std::vector<const RecordingCanvas::Item*> texts;
    for (const auto& item : c.f->LastPicture().Items())
      if (item.kind == RecordingCanvas::Kind::kText) texts.push_back(&item);
    ASSERT_FALSE(texts.empty()) << c.name;
    for (size_t a = 0; a < texts.size(); ++a) {
      const auto& s = *texts[a];
      const int x = s.points[0].x, y = s.points[0].y;
      const bool off_grid = y + 17 <= top || y >= bottom || x + 7 * int(s.text.size()) <= left || x >= right;
      EXPECT_TRUE(off_grid) << c.name << ": \"" << s.text << "\" lies on the grid";
      for (size_t b = a + 1; b < texts.size(); ++b) {
        const auto& t = *texts[b];
        EXPECT_TRUE(TextsApart(s.text, x, y, t.text, t.points[0].x, t.points[0].y))
            << c.name << ": \"" << s.text << "\" and \"" << t.text << "\"";
      }
    }
    c.f->Raise();
    Pump(200);
    PostTo(c.f, 10221);
    SavePng(SnapshotOf(c.f), std::string(c.name) + "-fitted.png");
  }
}
