// Keys through the X server: the arrow keys pan every view and both editors (the toolkit
// refuses them as menu accelerators, the windows run them themselves).
#include <wx/uiaction.h>

#include <wx/menu.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/gui_fixture.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/view_frame.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/profile_frame.h"
#include "gui/views/section_frame.h"

namespace {

// Gives `window` the keyboard and types `key` on the X server's keyboard.
void Type(wxWindow* window, int key) {
  GiveKeyboardTo(window);
  wxUIActionSimulator sim;
  sim.Char(key);
  Pump(150);
  Pump(150);
}

struct Panned {
  const char* name;
  wxWindow* window;
  std::function<double()> x, y;
};

}  // namespace

TEST_F(ViewCase, ArrowKeysPanEveryViewAndBothEditors) {
  StartRead();
  for (int id : {ID_PLAN_VIEW_VECTORS, ID_PLAN_VIEW_CONTOURS, ID_PLAN_VIEW_CONTOURS_VECTORS, ID_LONGITUDINAL_PROFILE,
                 ID_CROSS_SECTION_PROFILE, ID_GRID_EDITOR, ID_DISCHARGE_EDITOR})
    Post(id);
  std::vector<Panned> windows;
  auto view = [&](const char* name, ResultViewFrame* f) {
    ASSERT_NE(f, nullptr) << name;
    windows.push_back({name, f, [f] { return double(f->XOffset); }, [f] { return double(f->YOffset); }});
  };
  view("plan view", MapFrames[0]);
  view("contour map", ContourMapFrames[0]);
  view("contour vector map", ContourVectorFrames[0]);
  view("longitudinal profile", LongFrames[0]);
  view("cross-section", ProfileFrames[0]);
  GridEditorFrame* ge = GridEditorWindow;
  DischargeEditorFrame* de = DischargeEditorWindow;
  ASSERT_NE(ge, nullptr);
  ASSERT_NE(de, nullptr);
  windows.push_back({"grid editor", ge, [ge] { return double(ge->XOffset); }, [ge] { return double(ge->YOffset); }});
  windows.push_back({"discharge editor", de, [de] { return de->XOffset; }, [de] { return de->YOffset; }});

  for (const Panned& w : windows) {
    const double x = w.x(), y = w.y();
    Type(w.window, WXK_LEFT);
    EXPECT_LT(w.x(), x) << w.name << ": Left";
    Type(w.window, WXK_RIGHT);
    EXPECT_EQ(w.x(), x) << w.name << ": Right";
    Type(w.window, WXK_UP);
    EXPECT_GT(w.y(), y) << w.name << ": Up";
    Type(w.window, WXK_DOWN);
    EXPECT_EQ(w.y(), y) << w.name << ": Down";
  }
}

// The longitudinal profile's letter keys each reach the command whose label shows them: e and
// s the Vector menu's Enlarge and Shrink (not Epsilon, not Stop refreshing), r Water defect.
TEST_F(ViewCase, ProfileKeysReachTheCommandTheirLabelShows) {
  StartRead();
  Post(ID_LONGITUDINAL_PROFILE);
  auto* f = static_cast<LongFrame*>(LongFrames[0]);
  ASSERT_NE(f, nullptr);
  const double vectors = f->VectorScale;
  Type(f, 'e');
  EXPECT_DOUBLE_EQ(f->VectorScale, vectors * 1.3);
  EXPECT_EQ(f->Variable, 'p');
  Type(f, 's');
  EXPECT_DOUBLE_EQ(f->VectorScale, vectors * 1.3 * 0.8);
  EXPECT_EQ(f->StopRefresh, 0);
  Type(f, 'r');
  EXPECT_EQ(f->Variable, 'R');
  // Every accelerator of the window's menus belongs to one item.
  std::set<std::string> keys;
  wxMenuBar* bar = f->GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); ++m)
    for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
      const wxString key = item->GetItemLabel().AfterFirst('\t');
      if (!key.empty()) { EXPECT_TRUE(keys.insert(key.Lower().ToStdString()).second) << key; }
    }
}
