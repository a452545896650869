// Computations from the window: the water-flow worker with pause and release, the commands
// refused while it computes, and the result compared with the batch program's.
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "model/pause.h"

namespace {

constexpr const char* kRefused = "Not while a computation runs ";

// Every File command but "Save geodata", "Write control.new" and "&Quit", and "&Sediments".
const int kRefusedWhileComputing[] = {
    ID_SAVE_UNSTRUC,   ID_READ_UNSTRUC,      ID_SAVE_ALLDATA,    ID_READ_ALLDATA, ID_SAVE_RESULT,
    ID_READ_RESULT,    ID_READ_GEODATA,      ID_SAVE_KOORDINA,   ID_SAVE_PARAVIEW3D,
    ID_SAVE_PARAVIEW2D, ID_FILTER_VELOCITIES, ID_READ_TIMEI,     ID_CONVERT_STL,  ID_WRITE_OPENFOAM,
    ID_SEDIMENTS};

// Files the refused commands would have written.
const char* kUnwritten[] = {"result.end", "alldata.0", "koordina.new", "ParaView3U.vtk", "ParaView2.vtk",
                            "koosurf.1", "blockMeshDict"};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Each refused command leaves the refusal text, and none of them writes a file.
void ExpectAllRefused(const std::string& dir, const std::string& when) {
  for (int id : kRefusedWhileComputing) {
    Post(id);
    // The worker rewrites the status every iteration: the refusal is painted at once.
    EXPECT_EQ(Frame()->PaintedLines()[2], kRefused) << when << ": command " << id;
  }
  for (const char* name : kUnwritten) EXPECT_FALSE(FileExists(dir + "/" + name)) << when << ": " << name;
}

// The iteration of the last "Iter:" line of the log.
int LastLoggedIteration(const std::string& log) {
  static const std::regex iter("Iter: (\\d+), Resid:");
  int last = -1;
  for (std::sregex_iterator it(log.begin(), log.end(), iter), end; it != end; ++it) last = std::stoi((*it)[1]);
  return last;
}

}  // namespace

// The start-up worker runs task W: everything that changes the model waits for it, the water
// flow command included (ComputingFlag alone would not tell while it reads the grid).
TEST_F(GuiCase, StartupWorkerRefusesCommandsThatChangeTheModel) {
  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 UW");
  Start(dir);
  ASSERT_TRUE(PumpUntil([] { return Iter.load() > 2; }, 60000));
  ExpectAllRefused(dir, "start-up worker");
  Post(ID_WATER_FLOW);
  EXPECT_EQ(Frame()->PaintedLines()[2], kRefused);
  EXPECT_EQ(Count(ReadFile(Path("boogie")), "Relaxation:"), 1);
}

TEST_F(GuiCase, WaterFlowPausedReleasedAndConvergedLikeTheBatchProgram) {
  // The batch program computes the same case alongside, as the reference.
  const std::string reference = CopyExampleCase("channel");
  int batch_code = -1;
  std::thread batch([&] { batch_code = RunBatch(reference); });

  const std::string dir = CopyExampleCase("channel");
  ReplaceControlLine(dir, "F 2 ", "F 2 U");
  Start(dir);
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));

  // Chosen twice at once: one worker.
  wxCommandEvent flow(wxEVT_MENU, ID_WATER_FLOW);
  wxPostEvent(Frame(), flow);
  wxPostEvent(Frame(), flow);
  ASSERT_TRUE(PumpUntil([] { return Iter.load() > 20; }, 60000));
  ExpectAllRefused(dir, "water-flow worker");
  Post(ID_UPDATE_EVERY_1S);
  Pump(1100);
  SavePng(Snapshot(true), "main-window-water-flow.png");

  // Held before the SIMPLE corrections: the iteration stands still from tick to tick.
  Post(ID_PAUSE_BEFORE_SIMPLE);
  EXPECT_EQ(PauseFlag.load(), 3);
  ASSERT_TRUE(PumpUntil([] { return PauseHeld.load() == 3; }, 30000));
  Pump(1100);
  const int held_iter = Iter.load();
  EXPECT_EQ(Frame()->PaintedLines()[2], "PauseFlag = 3");
  Pump(1100);
  EXPECT_EQ(Iter.load(), held_iter);
  EXPECT_EQ(Frame()->PaintedLines()[2], "PauseFlag = 3");
  std::ostringstream iter_text;
  iter_text << "Iteration: " << held_iter << ",";
  EXPECT_EQ(Frame()->PaintedLines()[3].rfind(iter_text.str(), 0), 0u) << Frame()->PaintedLines()[3];

  // Held: the writers write the held state; the readers still wait.
  Post(ID_SAVE_RESULT);
  EXPECT_TRUE(FileExists(Path("result.end")));
  EXPECT_EQ(GetStatusText(), "have written output files  ");
  EXPECT_EQ(Iter.load(), held_iter);
  Post(ID_READ_UNSTRUC);
  EXPECT_EQ(GetStatusText(), kRefused);
  Post(ID_SEDIMENTS);
  EXPECT_EQ(GetStatusText(), kRefused);
  Post(ID_WATER_FLOW);
  EXPECT_EQ(GetStatusText(), kRefused);

  // "After bedchange" stores 60, where no checkpoint waits: the worker goes on.
  Post(ID_PAUSE_AFTER_BEDCHANGE);
  EXPECT_EQ(PauseFlag.load(), 60);
  EXPECT_TRUE(PumpUntil([&] { return Iter.load() > held_iter + 2; }, 30000));
  EXPECT_EQ(PauseHeld.load(), 0);

  // Held again, then "&Go" to convergence.
  Post(ID_PAUSE_BEFORE_SIMPLE);
  ASSERT_TRUE(PumpUntil([] { return PauseHeld.load() == 3; }, 30000));
  Post(ID_PAUSE_GO);
  EXPECT_EQ(PauseFlag.load(), 0);
  ASSERT_TRUE(PumpUntil([] { return ComputingFlag.load() == 0; }, 400000));
  Pump(1200);  // the next tick

  const std::string log = ReadFile(Path("boogie"));
  EXPECT_NE(log.find("Solution converged"), std::string::npos);
  EXPECT_EQ(Count(log, "Relaxation:"), 1);
  const auto& lines = Frame()->PaintedLines();
  // The log has a line every 100 iterations; the painted one is the converged iteration.
  const int painted = std::stoi(lines[3].substr(std::string("Iteration: ").size()));
  const int logged = LastLoggedIteration(log);
  EXPECT_GE(painted, logged) << lines[3];
  EXPECT_LT(painted, logged + 100) << lines[3];
  EXPECT_EQ(painted, Iter.load());
  for (int r = 4; r < 10; ++r) {
    const double value = std::stod(lines[r].substr(lines[r].find(':') + 1));
    EXPECT_LT(value, 0.001) << lines[r];
    EXPECT_GE(value, 0.0) << lines[r];
    // Printed as the log prints them ("%8.2le"): a converged residual is not "0.000000".
    EXPECT_TRUE(std::regex_search(lines[r], std::regex(": \\d\\.\\d\\de[+-]\\d\\d$"))) << lines[r];
  }

  batch.join();
  EXPECT_EQ(batch_code, 0);
  for (const char* name : {"result.end", "bedres.t"}) {
    const std::string mine = ReadFile(Path(name)), theirs = ReadFile(reference + "/" + name);
    EXPECT_FALSE(mine.empty()) << name;
    EXPECT_TRUE(mine == theirs) << name << " differs from the batch program's";
  }
}
