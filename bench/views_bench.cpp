// Times the water flow computed from the window program (its application object and main
// window, under a virtual X server) for the fixed number of outer iterations that the case's
// K 1 gives: without result views, with two contour maps of the surface velocity redrawn
// every second, or with one window of each of the five kinds redrawn every second (contour
// map, contour vector map with arrows, plan view with vectors, longitudinal profile and
// cross-section of the velocity). Prints the outer iterations, the seconds, the seconds per
// iteration and the draws.
//
// Usage: bench_views CASE_DIR none|maps|all  (CASE_DIR holds "control" with F 2 U and "unstruc")
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/gui_harness.h"
#include "gui/shell/menu_ids.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/profile_frame.h"
#include "model/process.h"
#include "model/runstate.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[2] : "";
  if (mode != "none" && mode != "maps" && mode != "all") {
    std::fprintf(stderr, "usage: bench_views CASE_DIR none|maps|all\n");
    return 2;
  }
  const bool maps = mode == "maps";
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
  if (mode == "all") {
    // One window of each kind, the velocity shown, redrawn every second.
    const struct {
      int open;
      ResultViewFrame** registry;
      std::initializer_list<int> commands;
    } views[] = {
        {ID_PLAN_VIEW_CONTOURS, ContourMapFrames, {10205, 2804}},
        {ID_PLAN_VIEW_CONTOURS_VECTORS, ContourVectorFrames, {10205, 2804, 10209}},
        {ID_PLAN_VIEW_VECTORS, MapFrames, {10209}},
        {ID_LONGITUDINAL_PROFILE, LongFrames, {2804, 1211, 10209}},
        {ID_CROSS_SECTION_PROFILE, ProfileFrames, {2804, 10209}},
    };
    for (const auto& v : views) {
      Post(v.open);
      for (int id : v.commands) PostTo(v.registry[0], id);
      PostTo(v.registry[0], 10217);
    }
  }
  const double start = MonotonicSeconds();
  Post(ID_WATER_FLOW);
  PumpUntil([] { return Iter.load() > 0 && ComputingFlag.load() == 0; }, 3600000);
  const double seconds = MonotonicSeconds() - start;
  long draws = 0;
  for (ResultViewFrame** registry : {ContourMapFrames, ContourVectorFrames, MapFrames, LongFrames, ProfileFrames})
    for (int slot = 0; slot < 10; ++slot)
      if (registry[slot]) draws += registry[slot]->DrawCount();
  const int iterations = Iter.load();
  std::printf("%-5s %8d %9.2f %10.5f %6ld\n", mode.c_str(), iterations, seconds, seconds / iterations, draws);
  std::fflush(stdout);
  EndProcess(0);
}
