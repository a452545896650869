// The main window's status at the start of a water-flow computation started from the Commands
// menu, on the two rivers of tests/gui/own_rivers.h: the command paints at once, and the
// status follows the worker's lines without any Update-every timer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/own_rivers.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "model/runstate.h"

namespace {

// In a program just past its start-up run (the grid generated, no flow): "Water flow
// computations", then the painted status watched against the worker's own line for a second.
// Writes "<ms to the first change> <longest ms a painted line stayed behind the worker's>".
void WatchStatusAtStart(const std::string& dir) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
  };
  PumpUntil([] { return Frame()->PaintedLines()[2] == GetStatusText(); }, 2000);
  const std::string before = Frame()->PaintedLines()[2];
  const Clock::time_point start = Clock::now();
  Post(ID_WATER_FLOW);
  int first = -1;
  if (PumpUntil([&] { return Frame()->PaintedLines()[2] != before; }, 1000)) first = ms(start, Clock::now());
  // How old the painted line is: the last time it was the worker's own line (a line the worker
  // wrote and left between two looks counts from when it is first seen painted).
  int behind = 0;
  std::map<std::string, Clock::time_point> last_current;
  while (ms(start, Clock::now()) < 1000 && ComputingFlag.load() != 0) {
    const Clock::time_point now = Clock::now();
    last_current[GetStatusText()] = now;
    const std::string painted = Frame()->PaintedLines()[2];
    if (last_current.count(painted) == 0) last_current[painted] = now;
    behind = std::max(behind, ms(last_current[painted], now));
    Pump(5);
  }
  WriteFile(dir + "/status-watch.txt", std::to_string(first) + " " + std::to_string(behind) + " " + before + "|");
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

// The command paints the status at once, before its worker has written anything; while the
// worker computes, every new line it writes is painted without any Update-every timer.
class StatusAtTheStartOfAComputation : public GuiCase {};

TEST_F(StatusAtTheStartOfAComputation, TheCommandPaintsAtOnceAndTheStatusFollowsTheWorker) {
  Start(own_rivers::IslandReachCase("Y", 5000));
  ASSERT_TRUE(PumpUntil(StartupFinished, 60000));
  ASSERT_TRUE(PumpUntil([] { return Frame()->PaintedLines()[2] == GetStatusText(); }, 2000));
  const std::string before = Frame()->PaintedLines()[2];
  EXPECT_EQ(before, " Initial run finished       ");
  // The command itself, without the event loop running after it.
  wxCommandEvent command(wxEVT_MENU, ID_WATER_FLOW);
  command.SetEventObject(Frame());
  Frame()->ProcessWindowEvent(command);
  EXPECT_NE(Frame()->PaintedLines()[2], before);
  SavePng(Snapshot(), "main-window-flow-started.png");
  // The worker's iteration lines ("N ResMax: ...") as they come.
  std::set<std::string> lines;
  PumpUntil([&] {
    const std::string painted = Frame()->PaintedLines()[2];
    if (painted.find(" ResMax: ") != std::string::npos) lines.insert(painted);
    return lines.size() >= 3 || ComputingFlag.load() == 0;
  }, 20000);
  EXPECT_GE(lines.size(), 3u) << "painted: \"" << Frame()->PaintedLines()[2] << "\"";
  EXPECT_NE(ComputingFlag.load(), 0) << "the computation ended before its lines were looked at";
}

// A measurement, not a check (it depends on the machine's load): twenty starts of the water-flow computation from the Commands menu, each in a program of its
// own on one of the two rivers: the status leaves " Initial run finished " for the worker's own
// line within 250 ms of the command, and never shows a line the worker left more than 250 ms before.
TEST_F(StatusAtTheStartOfAComputation, DISABLED_ShowsTheWorkersLineWithin250Milliseconds) {
  int shown = 0;
  for (int k = 0; k < 20; ++k) {
    const std::string dir = k % 2 == 0 ? own_rivers::MeanderCase("Y", 5000) : own_rivers::IslandReachCase("Y", 5000);
    std::fflush(nullptr);  // the child would write this process's buffered lines again
    const ChildProgram child = RunProgramInChild(dir, [&] { WatchStatusAtStart(dir); });
    ASSERT_EQ(child.status, 0) << child.errors;
    int first = -1, behind = -1;
    const std::string watch = ReadFile(dir + "/status-watch.txt");
    ASSERT_EQ(std::sscanf(watch.c_str(), "%d %d", &first, &behind), 2) << watch;
    EXPECT_NE(watch.find(" Initial run finished"), std::string::npos) << watch;
    const bool in_time = first >= 0 && first <= 250 && behind <= 250;
    std::printf("start %d (%s): first change after %d ms, painted line at most %d ms old\n", k,
                k % 2 == 0 ? "meander" : "islands", first, behind);
    EXPECT_TRUE(in_time) << "start " << k << ": first change after " << first << " ms, longest lag " << behind << " ms";
    shown += in_time;
  }
  EXPECT_EQ(shown, 20);
}
