// Level updates that wait for the residuals (F 224) in a transient run. A steady run may let an
// update wait until the flow has settled, for its levels only have to be right at the end; in a
// transient run the water that the groups bring in and take out between two updates is held by
// the next update, and an update that never comes leaves the levels where they started while the
// water has long gone: a channel that let 78 m3 out kept every level at its start and ended 0.
// So in a transient run the waits are counted, an update still waiting at the end is made before
// the state is written, and a run whose surface has not moved for longer than a surface wave takes
// to cross the reach stops: by then the water that left has reached every level, and the levels
// the flow runs on are no longer its own.
#include <algorithm>
#include <cmath>

#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/surface_options.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

bool TransientRun() { return TimeStep > 1e-8; }

int WaitedUpdates = 0;           // updates of this run that waited for the residuals
double LongestWait = 0.0;        // s, the longest time the levels stood still waiting
double WaitingSince = -1.0;      // s, time of the last levels the flow had; -1 while nothing waits
double LastUpdateAt = -1.0;      // s, time of the last update that ran; -1 before the first
double LargestWaitingResidual = 0.0;
const RunStartReset kFreshRun([] {
  WaitedUpdates = 0;
  LongestWait = 0.0;
  WaitingSince = LastUpdateAt = -1.0;
  LargestWaitingResidual = 0.0;
});

// Length of block 1 along i or across it along j, whichever is longer (m), measured along the
// middle of the block: on its middle grid line, or where the lines are even in number, the mean
// of the two middle ones. (The one below the middle alone measured a bend along its inner or
// outer half by the side the grid lines are numbered from: a quarter circle with 8 lines across,
// 1 m apart, was 36.1 m long and its mirror image 37.7 m, and the two stopped 1 s apart.)
double ReachLength() {
  if (NoBlocks < 1) return 0.0;
  const BlockRecord& r = BlockTable[1];
  const auto along = [&](int j) {
    double length = 0.0;
    for (int i = r.istart; i <= r.iend; ++i)
      length += std::hypot(xcoord[i][j] - xcoord[i - 1][j], ycoord[i][j] - ycoord[i - 1][j]);
    return length;
  };
  const auto across = [&](int i) {
    double length = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j)
      length += std::hypot(xcoord[i][j] - xcoord[i][j - 1], ycoord[i][j] - ycoord[i][j - 1]);
    return length;
  };
  const int jlow = (r.jstart - 1 + r.jend) / 2, jhigh = (r.jstart + r.jend) / 2;
  const int ilow = (r.istart - 1 + r.iend) / 2, ihigh = (r.istart + r.iend) / 2;
  return std::max(0.5 * (along(jlow) + along(jhigh)), 0.5 * (across(ilow) + across(ihigh)));
}

// Seconds the fastest surface wave of block 1 (sqrt(g h) of its deepest wet column, the speed its
// wave limit measures) takes to cross the reach along its longest grid line; 0 without water.
double CrossingTime(double* length, double* depth, double* speed) {
  *length = ReachLength();
  *speed = NoBlocks >= 1 ? FastestSurfaceWave(BlockTable[1], depth) : 0.0;
  return *speed > 0.0 ? *length / *speed : 0.0;
}

}  // namespace

void NoteSurfaceUpdateRan() {
  if (!TransientRun()) return;
  const double now = stimet.load();
  if (WaitingSince >= 0.0) LongestWait = std::max(LongestWait, now - WaitingSince);
  WaitingSince = -1.0;
  LastUpdateAt = now;
}

void NoteWaitingSurfaceUpdate(double residual) {
  if (!TransientRun()) return;
  const double now = stimet.load();
  WaitedUpdates += 1;
  LargestWaitingResidual = std::max(LargestWaitingResidual, residual);
  if (WaitingSince < 0.0)
    WaitingSince = LastUpdateAt >= 0.0 ? LastUpdateAt : std::max(0.0, now - TimeStep * std::max(1, SurfaceInterval));
  const double waited = now - WaitingSince;
  LongestWait = std::max(LongestWait, waited);
  double length = 0.0, depth = 0.0, speed = 0.0;
  const double crossing = CrossingTime(&length, &depth, &speed);
  if (!(crossing > 0.0) || !(waited > crossing)) return;
  Log("Error: the free surface (F 36 = %d) has not moved for %.1f seconds of the transient run (since %.1f s, now "
      "%.1f s), longer than a surface wave takes to cross the reach (%.1f m at %.2f m/s, sqrt(g h) of its deepest "
      "column, %.3f m: %.1f s): %d level updates waited for the largest residual to fall below F 224 (%g; it is %.3g). "
      "The water the discharge groups brought in and took out since is not in the levels the flow runs on. Raise "
      "F 224 above the residuals of the time steps, give more inner iterations (F 33) or less relaxation (K 3)\n",
      SurfaceMethod(), waited, WaitingSince, now, length, speed, depth, crossing, WaitedUpdates, SurfaceUpdateResidual,
      residual);
  EndProcess(-1);
}

void ApplyWaitingSurfaceUpdates() {
  if (!TransientRun() || WaitedUpdates == 0) return;
  const bool waiting = WaitingSince >= 0.0;
  const double waited = waiting ? stimet.load() - WaitingSince : 0.0;
  LongestWait = std::max(LongestWait, waited);
  Log("Surface updates of F 36 = %d that waited for the residuals (F 224 = %g): %d, the longest wait %.1f seconds "
      "(largest residual then %.3g)%s\n",
      SurfaceMethod(), SurfaceUpdateResidual, WaitedUpdates, LongestWait, LargestWaitingResidual,
      waiting ? "; the update still waiting is made before the results are written" : "");
  if (waiting) surface();
}
