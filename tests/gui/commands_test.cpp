// File and Views commands with nothing computing: bed points written, failed readings that
// say so and leave no grid marked loaded, views that refuse without a grid, and the Pause
// items.
#include <wx/toplevel.h>

#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "gui/gui_fixture.h"
#include "gui/shell/menu_ids.h"
#include "model/geodata.h"

namespace {
const int kResultViews[] = {ID_PLAN_VIEW_VECTORS, ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS,
                            ID_LONGITUDINAL_PROFILE, ID_CROSS_SECTION_PROFILE};

size_t TopLevelWindows() { return wxTopLevelWindows.GetCount(); }
}  // namespace

TEST_F(GuiCase, SaveGeodataWritesThePointsAndTheEndRecord) {
  Start(MakeTempCase("gui-geodata"));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_SAVE_GEODATA);
  EXPECT_FALSE(FileExists(Path("geodata.dat")));  // no points, no file

  static double x[3] = {1.5, 2.0, -3.25}, y[3] = {10.0, 11.125, 12.0}, z[3] = {0.5, 0.25, -1.0};
  GeoX = x;
  GeoY = y;
  GeoZ = z;
  NoGeoPoints = 3;
  Post(ID_SAVE_GEODATA);
  EXPECT_EQ(ReadFile(Path("geodata.dat")),
            "E 1.500000 10.000000 0.500000\n"
            "E 2.000000 11.125000 0.250000\n"
            "E -3.250000 12.000000 -1.000000\n"
            "Z 0 0 0\n");
}

// A grid reading that fails names its failure and marks no grid loaded; the views refuse.
TEST_F(GuiCase, FailedGridReadingsAndViewsWithoutGrid) {
  struct Case {
    int istart, jstart;  // first column of the one-column block, in a 4 x 4 G 1 grid
    const char* status;
  };
  const Case cases[] = {{2, 4, " Error on 2nd integer, G 1 data set "}, {4, 2, " Error on 1st integer, G 1 data set "}};
  const std::string dir = MakeTempCase("gui-badgrid");
  WriteFile(dir + "/control", "G 1 4 4 3 1\nF 2 T\n");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  EXPECT_EQ(GridLoaded.load(), 1);  // the run driver's end marks the grid loaded

  for (const Case& k : cases) {
    ChannelCase c;
    c.nx = c.ny = 1;
    c.istart = k.istart;
    c.jstart = k.jstart;
    WriteFile(Path("unstruc"), ChannelUnstruc(c));
    GridLoaded = 1;
    Post(ID_READ_UNSTRUC);
    EXPECT_EQ(GetStatusText(), k.status);
    EXPECT_EQ(GridLoaded.load(), 0) << k.status;
  }

  // No "result" to read: the reader's own text, never a success.
  Post(ID_READ_RESULT);
  EXPECT_EQ(GetStatusText(), "cannot open file result ");

  const size_t windows = TopLevelWindows();
  for (int id : kResultViews) {
    SetStatusText("");
    Post(id);
    EXPECT_EQ(GetStatusText(), "No grid loaded in memory yet ") << id;
  }
  EXPECT_EQ(TopLevelWindows(), windows);
}

TEST_F(GuiCase, MissingGridFileLeavesNoGridLoaded) {
  Start(MakeTempCase("gui-nogrid"));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  Post(ID_READ_UNSTRUC);
  EXPECT_EQ(GetStatusText(), "have not read 'unstruc' file");
  EXPECT_EQ(GridLoaded.load(), 0);
  Post(ID_PLAN_VIEW_CONTOURS);
  EXPECT_EQ(GetStatusText(), "No grid loaded in memory yet ");
}

TEST_F(GuiCase, PauseItemsStoreTheirCheckpoints) {
  Start(MakeTempCase("gui-pause"));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  const std::vector<std::pair<int, int>> items = {{1145, 3},  {1146, 4},  {1150, 12},  {1151, 60},
                                                  {1147, 5},  {1148, 6},  {1152, 70},  {1153, 49},
                                                  {1154, 303}, {1155, 304}, {1144, 0}};
  for (const auto& [id, value] : items) {
    Post(id);
    EXPECT_EQ(PauseFlag.load(), value) << id;
  }
}
