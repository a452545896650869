// The "&Sediments" command of the main window: the morphology loop of the case on a worker.
#include <string>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "model/pause.h"
#include "model/runstate.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

// The example sediment channel, started with "F 2 UR" (grid and flow restart) and `steps`
// time steps.
class SedimentCase : public GuiCase {
 protected:
  void StartSedimentChannel(int steps) {
    const std::string dir = CopyExampleCase("sediment_channel");
    ReplaceControlLine(dir, "F 2 ", "F 2 UR");
    ReplaceControlLine(dir, "K 1 ", "K 1 " + std::to_string(steps));
    Start(dir);
    ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  }
};

// "&Sediments" runs the morphology loop on a worker: the example sediment channel, started
// with "F 2 UR" (grid and flow restart), computes its K 1 steps and writes its end files.
TEST_F(SedimentCase, SedimentsCommandRunsTheMorphologyLoop) {
  StartSedimentChannel(5);
  EXPECT_FALSE(FileExists(Path("con2res.new")));
  Post(ID_SEDIMENTS);
  ASSERT_TRUE(PumpUntil([] { return ComputingFlag.load() == 0 && SedimentRunning.load() == 0; }, 120000));
  const std::string log = ReadFile(Path("boogie"));
  EXPECT_NE(log.find("\n ***** In morphology_tsc **********\n"), std::string::npos);
  EXPECT_NE(log.find("Time: 50.000000 seconds\n"), std::string::npos);
  EXPECT_NE(log.find("Have written con2res file \n"), std::string::npos);
  EXPECT_TRUE(FileExists(Path("con2res.new")));
  EXPECT_EQ(Count(log, "\nIter: "), 5);
}

// "Before bedchange" holds the sediment run at its checkpoint: the main window, updated every
// second, shows the waiting text within two seconds of the hold; "&Go" lets the run finish.
TEST_F(SedimentCase, HeldSedimentRunShowsItsWaitingTextAtOnce) {
  StartSedimentChannel(3);
  Post(ID_UPDATE_EVERY_1S);
  Post(ID_PAUSE_BEFORE_BEDCHANGE);
  Post(ID_SEDIMENTS);
  ASSERT_TRUE(PumpUntil([] { return PauseHeld.load() == 12; }, 120000));
  const double held = MonotonicSeconds();
  EXPECT_TRUE(PumpUntil([] { return Frame()->PaintedLines()[2] == "PauseFlag = 12"; }, 2000))
      << Frame()->PaintedLines()[2];
  EXPECT_LT(MonotonicSeconds() - held, 2.0);
  SavePng(Snapshot(), "main-window-sediment-hold.png");
  Post(ID_PAUSE_GO);
  EXPECT_TRUE(PumpUntil([] { return SedimentRunning.load() == 0; }, 120000));
}
