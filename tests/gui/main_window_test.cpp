// The main window: caption and title, status painting with its snapshot, the menus, the
// refresh timer, and a covered part that comes back.
#include <wx/menu.h>

#include <sstream>
#include <thread>
#include <vector>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"

namespace {

// Top edges of the ten text lines, in the order of PaintedLines(). Neighbouring tops lie at least
// kBand apart, so no row belongs to two bands. The fourth band ends at 109 and the fifth starts at
// 150; ink in the rows between them is stray.
constexpr int kLineTop[10] = {30, 50, 70, 90, 150, 170, 190, 210, 230, 250};
constexpr int kBand = 20;  // a line of the default font fits in 20 pixels

// The band of row y, or -1 outside every band. The lower edge is exclusive: row 49 gives 0, row 50
// gives 1, row 110 gives -1.
int BandOf(int y) {
  for (int k = 0; k < 10; ++k)
    if (y >= kLineTop[k] && y < kLineTop[k] + kBand) return k;
  return -1;
}

// Dark pixels strictly inside the black border, counted per text band; those outside every
// band (or left of the text column) are counted in `stray`.
struct Ink {
  int band[10] = {};
  int stray = 0;
  bool border = true;
};

// One light pixel anywhere on the outermost rows or columns clears `border`. The count then starts
// one pixel further in, so the border itself never shows up as stray ink.
Ink InkOf(const wxImage& image) {
  Ink ink;
  const int w = image.GetWidth(), h = image.GetHeight();
  for (int x = 0; x < w; ++x) ink.border = ink.border && Dark(image, x, 0) && Dark(image, x, h - 1);
  for (int y = 0; y < h; ++y) ink.border = ink.border && Dark(image, 0, y) && Dark(image, w - 1, y);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      if (!Dark(image, x, y)) continue;
      const int b = BandOf(y);
      // The test for -1 must come before the count, because b indexes the array in the other
      // branch.
      if (b < 0 || x < 50)
        ++ink.stray;
      else
        ++ink.band[b];
    }
  return ink;
}

// A newline at the end of the text adds no empty last line, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST_F(GuiCase, ChannelCaptionStatusLinesAndSnapshot) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  Start(dir);
  // Title, size, position and style are checked as soon as Start returns, without waiting for the
  // startup run.
  EXPECT_EQ(Frame()->GetTitle(), "KORVU 2wx main window case Straight");
  EXPECT_EQ(Frame()->GetClientSize(), wxSize(600, 400));
  EXPECT_EQ(Frame()->GetScreenPosition(), wxPoint(100, 100));
  const long style = Frame()->GetWindowStyleFlag();
  EXPECT_FALSE(style & wxCLOSE_BOX);
  EXPECT_FALSE(style & wxMAXIMIZE_BOX);

  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  // The update is posted after startup has ended, so that the painted lines and the snapshot show
  // the final status and not an earlier one.
  Post(ID_UPDATE_WINDOW);
  const auto& lines = Frame()->PaintedLines();
  // Line 1 is the title line the control reader wrote into "boogie".
  bool in_log = false;
  for (const std::string& l : Lines(ReadFile(Path("boogie")))) in_log = in_log || l == lines[0];
  EXPECT_TRUE(in_log) << lines[0];
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the rest of the line open.
  EXPECT_EQ(lines[0].rfind(" Straight channel 40 m x 4 m", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2], " Initial run finished       ");
  EXPECT_EQ(lines[3], "Iteration: 0, Time: 0.000000 seconds or 0.000000 hours");
  EXPECT_EQ(lines[9], "Residual epsilon: 0.00e+00");  // as the log prints residuals

  const wxImage shot = Snapshot();
  SavePng(shot, "main-window-startup.png");
  const Ink ink = InkOf(shot);
  EXPECT_TRUE(ink.border);
  EXPECT_EQ(ink.stray, 0);
  for (int k : {0, 2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_GT(ink.band[k], 20) << "line " << k + 1;
}

TEST_F(GuiCase, CoveredPartComesBackFromTheBackBuffer) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_UPDATE_WINDOW);
  // Reference counts for the comparison at the end; no update command is posted between the two
  // snapshots.
  const Ink before = InkOf(Snapshot());

  // A window over the main window, then gone: only the paint handler can bring the texts back.
  wxFrame* cover = new wxFrame(nullptr, wxID_ANY, "cover", Frame()->ClientToScreen(wxPoint(0, 0)),
                               wxSize(600, 400), wxBORDER_NONE);
  cover->SetBackgroundColour(*wxBLACK);
  cover->Show();
  Pump(300);
  // A black 600 x 400 picture has 598 * 398 = 238004 inner pixels, of which the bands take 549 *
  // 200 = 109800. That leaves 128204 stray ones, far above the limit.
  EXPECT_GT(InkOf(Snapshot()).stray, 10000);  // the cover is black: the screen shows it
  // Destroying a top-level window is deferred until the event loop is idle, so the cover goes away
  // only while events are pumped.
  cover->Destroy();
  Pump(300);
  const Ink after = InkOf(Snapshot());
  EXPECT_TRUE(after.border);
  EXPECT_EQ(after.stray, 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(after.band[k], before.band[k]) << "line " << k + 1;
}

TEST_F(GuiCase, NoControlFile) {
  Start(MakeTempCase("gui-empty"));
  EXPECT_EQ(Frame()->GetTitle(), "KORVU 2wx main window case Have not found file 'control' ");
  // Start itself leaves this file in the empty case directory; the startup run must still reach
  // its end afterwards.
  EXPECT_EQ(ReadFile(Path("control")), "no values given\n");
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
}

TEST_F(GuiCase, MenusInOrderWithLabelsAndIds) {
  Start(MakeTempCase("gui-menus"));
  struct Item {
    const char* label;
    int id;
  };
  struct Menu {
    const char* title;
    std::vector<Item> items;
  };
  // Compared by position, so the order of menus and items counts as much as their labels and ids.
  const std::vector<Menu> expected = {
      {"&File",
       {{"Save unstruc", 10016}, {"Read unstruc", 10015}, {"Save alldata", 10018}, {"Read alldata", 10017},
        {"Save result", 10003}, {"Read result", 10002}, {"Save geodata", 10011}, {"Read geodata", 10010},
        {"Save koordina", 10019}, {"Save paraview3d", 10013}, {"Save paraview2d", 10012},
        {"Filter velocities P 17", 10020}, {"Read timei file", 10021}, {"Convert STL to vegdata", 10022},
        {"Write OpenFOAM files", 10023}, {"Write control.new file", 10014}, {"&Quit", 10004}}},
      {"&Views",
       {{"Plan view vector/grid", 10310}, {"Plan view contours", 10319}, {"Plan view contours+vectors", 10320},
        {"Longitudinal profile", 10321}, {"Cross-section profile", 10322}, {"GridEditor", 10311},
        {"DischargeEditor", 10313}}},
      {"&Commands",
       {{"&Water flow computations", 10100}, {"&Sediments", 10101}, {"Water &quality", 10102},
        {"&Bed interpolations", 10103}}},
      {"Pause",
       {{"&Go", 1144}, {"Before SIMPLE-corrections", 1145}, {"After SIMPLE-corrections", 1146},
        {"Before bedchange", 1150}, {"After bedchange", 1151}, {"Before grid regeneration", 1147},
        {"After grid interpolation", 1148}, {"Before surface_tfs", 1152}, {"After slideLocation", 1153},
        {"In surface location", 1154}, {"After surface location", 1155}}},
      {"Update window",
       {{"Update window\tu", 10221}, {"&Update every 1 second", 10217}, {"Update &every 10 seconds", 10218},
        {"Update every &100 seconds", 10219}, {"Stop &automatic updates", 10220}}},
      {"Help", {{"&About", 10005}}},
  };
  wxMenuBar* bar = Frame()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), expected.size());
  for (size_t m = 0; m < expected.size(); ++m) {
    EXPECT_EQ(bar->GetMenuLabel(m), expected[m].title);
    wxMenu* menu = bar->GetMenu(m);
    // Stops the test on a different count, since the loop below indexes both lists by the same k.
    // A separator counts as an item too.
    ASSERT_EQ(menu->GetMenuItemCount(), expected[m].items.size()) << expected[m].title;
    for (size_t k = 0; k < expected[m].items.size(); ++k) {
      const wxMenuItem* item = menu->FindItemByPosition(k);
      // GetItemLabel keeps the ampersands and the tab with its accelerator, so mnemonics and keys
      // are compared as well.
      EXPECT_EQ(item->GetItemLabel(), expected[m].items[k].label);
      EXPECT_EQ(item->GetId(), expected[m].items[k].id) << expected[m].items[k].label;
      EXPECT_EQ(item->GetHelp(), "");
    }
  }
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
}

TEST_F(GuiCase, RefreshTimerKeepsItsIntervalWhileRunning) {
  Start(MakeTempCase("gui-timer"));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_STOP_UPDATES);
  EXPECT_EQ(MainTimer, nullptr);  // stopping before any start makes no timer

  Post(ID_UPDATE_EVERY_1S);
  // Has no effect on the running timer: the interval stays at 1000 ms. Only after a stop does the
  // same command set 10000 ms, as the end of the test shows.
  Post(ID_UPDATE_EVERY_10S);
  ASSERT_NE(MainTimer, nullptr);
  EXPECT_TRUE(MainTimer->IsRunning());
  EXPECT_EQ(MainTimer->GetInterval(), 1000);
  EXPECT_EQ(MainTimer->GetId(), 10240);

  // A tick repaints the status.
  SetStatusText("painted by a tick");
  // At 1000 ms a tick, the limit of 3000 ms leaves room for more than one tick. No update command
  // is posted here, so the text can only arrive through the timer.
  EXPECT_TRUE(PumpUntil([] { return Frame()->PaintedLines()[2] == "painted by a tick"; }, 3000));

  // Kept to show that stopping halts the timer but leaves the same object in place.
  wxTimer* timer = MainTimer;
  Post(ID_STOP_UPDATES);
  EXPECT_EQ(MainTimer, timer);
  EXPECT_FALSE(MainTimer->IsRunning());
  Post(ID_UPDATE_EVERY_10S);
  EXPECT_TRUE(MainTimer->IsRunning());
  EXPECT_EQ(MainTimer->GetInterval(), 10000);
}

TEST_F(GuiCase, AboutShowsItsMessageBox) {
  Start(MakeTempCase("gui-about"));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  bool closed = false;
  // The box holds up this thread inside Post, so another thread has to close it and must be
  // started first.
  std::thread closer([&] { closed = CloseWindowCaptioned("KORVU 2", 20000); });
  Post(ID_ABOUT);  // returns when the box is closed
  // The join comes before `closed` is read: the flag is a plain bool written by the other thread.
  closer.join();
  EXPECT_TRUE(closed);
}
