// What the window program tells the user: the reason of a run that ends on an error, shown
// before the process ends.
#include <wx/image.h>

#include <string>
#include <thread>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/fatal_notice.h"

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
  std::thread closer([&] { box = SnapshotAndCloseCaptioned(kFatalNoticeCaption, 60000); });
  const ChildProgram run = RunProgramInChild(dir, [] {});
  closer.join();
  EXPECT_EQ(run.status, 1) << run.errors;
  ASSERT_TRUE(box.IsOk()) << "no message box before the end\n" << run.errors;
  EXPECT_GT(DarkPixels(box), 200);  // the text is there to read
  EXPECT_NE(run.errors.find("The run ends with exit code 1."), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("Error for F 134 in control"), std::string::npos) << run.errors;
  SavePng(box, "fatal-error-message.png");
}
