// Level updates that wait for the residuals (F 224) in a transient run. A steady run may let an
// update wait until the flow has settled, for its levels only have to be right at the end; in a
// transient run the water that the groups bring in and take out between two updates is held by
// the next update, and an update that never comes leaves the levels where they started while the
// water has long gone: a channel that let 78 m3 out kept every level at its start and ended 0.
// So in a transient run the waits are counted, an update still waiting at the end is made before
// the state is written, and a run whose surface has not moved for longer than a surface wave takes
// to run the reach up and back stops: its levels no longer belong to the flow.
#include <algorithm>
#include <cmath>

#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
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

// Length of the longest grid line of block 1 (its middle line along i or along j, m).
double ReachLength() {
  if (NoBlocks < 1) return 0.0;
  const BlockRecord& r = BlockTable[1];
  double along = 0.0, across = 0.0;
  const int jm = (r.jstart - 1 + r.jend) / 2, im = (r.istart - 1 + r.iend) / 2;
  for (int i = r.istart; i <= r.iend; ++i)
    along += std::hypot(xcoord[i][jm] - xcoord[i - 1][jm], ycoord[i][jm] - ycoord[i - 1][jm]);
  for (int j = r.jstart; j <= r.jend; ++j)
    across += std::hypot(xcoord[im][j] - xcoord[im][j - 1], ycoord[im][j] - ycoord[im][j - 1]);
  return std::max(along, across);
}

// Mean depth of the wet grid points of block 1 (m).
double MeanDepth() {
  if (NoBlocks < 1) return 0.0;
  const BlockRecord& r = BlockTable[1];
  double sum = 0.0;
  int n = 0;
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      const double h = Z(i, j) - Zb(i, j);
      if (h > 0.0) sum += h, n += 1;
    }
  return n > 0 ? sum / n : 0.0;
}

// Seconds a surface wave at the mean depth takes to run the reach up and back; 0 when there is
// no water. A level that lags by less is still the flow's: a reservoir whose updates waited
// 30 s for the residuals (a wave crosses it in 21 s) holds the water of its series within 0.1 %
// once they run, for each update holds the groups' water since the one before it.
double CrossingTime(double* length, double* depth) {
  *length = ReachLength();
  *depth = MeanDepth();
  return *depth > 0.0 ? 2.0 * *length / std::sqrt(9.81 * *depth) : 0.0;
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
  double length = 0.0, depth = 0.0;
  const double crossing = CrossingTime(&length, &depth);
  // And half the run: the flux level change holds the groups' water since the update before it,
  // so a late update still brings the levels to the water; a reservoir drawn down or filled
  // through its groups over 300 s whose first update waited 80 to 90 s (a wave runs it up and
  // back in 41 s) ends within 0.1 % of its water.
  const double run = TimeStep * std::max(iterGlobalMax, 1);
  if (!(crossing > 0.0) || !(waited > crossing) || !(waited > 0.5 * run)) return;
  Log("Error: the free surface (F 36 = %d) has not moved for %.1f seconds of the transient run (since %.1f s, now "
      "%.1f s), longer than a surface wave takes to run the reach up and back (2 x %.1f m at the mean depth %.3f m: %.1f s) "
      "and than half the run (%.1f s): %d level updates waited for the largest residual to fall below F 224 (%g; it is %.3g). The water the discharge "
      "groups brought in and took out since is not in the levels. Raise F 224 above the residuals of the time "
      "steps, give more inner iterations (F 33) or less relaxation (K 3)\n",
      SurfaceMethod(), waited, WaitingSince, now, length, depth, crossing, 0.5 * run, WaitedUpdates, SurfaceUpdateResidual,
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
