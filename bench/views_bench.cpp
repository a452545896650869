// Times the water flow computed from the window program (its application object and main
// window, under a virtual X server) for the fixed number of outer iterations that the case's
// K 1 gives: without result views, or with two contour maps of the surface velocity redrawn
// every second. Prints the outer iterations, the seconds and the seconds per iteration.
//
// Usage: bench_views CASE_DIR none|maps      (CASE_DIR holds "control" with F 2 U and "unstruc")
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/gui_harness.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_map_frame.h"
#include "model/process.h"
#include "model/runstate.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "none") != 0 && std::strcmp(argv[2], "maps") != 0)) {
    std::fprintf(stderr, "usage: bench_views CASE_DIR none|maps\n");
    return 2;
  }
  const bool maps = std::strcmp(argv[2], "maps") == 0;
  StartProgram(argv[1]);
  if (!PumpUntil(StartupFinished, 600000) || GridLoaded.load() != 1) {
    std::fprintf(stderr, "the grid was not read\n");
    EndProcess(1);
  }
  if (maps) {
    for (int n = 0; n < 2; ++n) {
      Post(ID_PLAN_VIEW_CONTOURS);
      ResultViewFrame* view = ContourMapFrames[n];
      PostTo(view, 10205);  // the surface
      PostTo(view, 2804);   // horizontal velocity
      PostTo(view, 10217);  // every second
    }
  }
  const double start = MonotonicSeconds();
  Post(ID_WATER_FLOW);
  PumpUntil([] { return Iter.load() > 0 && ComputingFlag.load() == 0; }, 3600000);
  const double seconds = MonotonicSeconds() - start;
  long draws = 0;
  for (ResultViewFrame* view : ContourMapFrames)
    if (view) draws += view->DrawCount();
  const int iterations = Iter.load();
  std::printf("%-5s %8d %9.2f %10.5f %6ld\n", argv[2], iterations, seconds, seconds / iterations, draws);
  std::fflush(stdout);
  EndProcess(0);
}
