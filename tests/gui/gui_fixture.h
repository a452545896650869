// The fixture of the window checks: a fresh process per case; the process ends at the
// case's end without running the toolkit's and the model's static destructors under live
// workers, with the case's verdict as exit code.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gui/gui_harness.h"
#include "model/runstate.h"

class GuiCase : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!started_) return;
    std::fflush(nullptr);
    _exit(HasFailure() ? 1 : 0);
  }
  void Start(const std::string& dir) {
    started_ = true;
    dir_ = dir;
    StartProgram(dir);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The status line as the next painting shows it.
  static std::string Status() { return GetStatusText(); }

  std::string dir_;
  bool started_ = false;
};

// The result views on the example channel, its grid read by the start-up worker (F 2 U).
class ViewCase : public GuiCase {
 protected:
  void StartRead() {
    const std::string dir = CopyExampleCase("channel");
    ReplaceControlLine(dir, "F 2 ", "F 2 U");
    Start(dir);
    ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
    ASSERT_EQ(GridLoaded.load(), 1);
  }
};

// A pixel is dark when its mean channel value is below 100.
inline bool Dark(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 300;
}
