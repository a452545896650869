#include "morphology/slide_movement.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "flow/driver.h"
#include "grid/bedmake.h"
#include "grid/grid_services.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "morphology/slide_block.h"
#include "morphology/slide_location.h"
#include "solver/active_range.h"
#include "surface/groundwater.h"
#include "surface/surface.h"

using namespace slides;

namespace {

constexpr int kBodySlots = 1000;  // slots whose drives are cleared before the search

// The last block with its special field set, 0 when there is none.
int SlideBlock() {
  for (int n = BlockCount(); n >= 1; --n)
    if (BlockTable[n].special > 0) return n;
  return 0;
}

// True when some column of the soil block has cells above its bottom cell: the soil between
// the slide level and the surface, which the slide flow moves. The bottom cell holds the soil
// under the slide level; an appended soil block starts with the slide level at its surface
// (one cell a column) until a slide search lowers it.
bool SoilAboveSlideLevel(const BlockRecord& r) {
  for (int b = FirstBed(r); b <= LastBed(r); ++b) {
    const int bottom = Bottom(b);
    if (bottom != 0 && Ccellt[bottom] > 0) return true;
  }
  return false;
}

void NoSlideBlock() { Log("Error: Tried to compute sand slide in block %d, which is not prepared for slides\n\n", 0); }

// Seconds since t when the phase runs, else 0.
double Since(bool timed, double t) { return timed ? omp_get_wtime() - t : 0.0; }

}  // namespace

int SlideMovement() {
  const bool timed = DebugLetter == 'P';
  SetRoutineText("Slide movement");
  // 2. The soil block.
  const int k = SlideBlock();
  if (k == 0) {
    NoSlideBlock();
    return -1;
  }
  const BlockRecord& r = BlockTable[k];
  // Task D (no sediment run) is one slide step with no slide search before it: on a soil block
  // with no soil above its slide level the flow has nothing to move, while the regeneration
  // after it would rebuild the block's bottom from the lowest movable level of this run.
  if (WaterOnly() && !SoilAboveSlideLevel(r)) {
    Log("Error: task D cannot move the soil of block %d: each of its columns is one cell below the slide level, "
        "which lies at the soil surface until a slide search of a sediment run (F 289 4) lowers it; F 236 1 makes "
        "block 1 the soil block\n",
        k);
    return -1;
  }
  // 3. Time, step and inner iterations of the case, replaced by those of F 326.
  const double saved_time = stimet, saved_step = TimeStep;
  const int saved_inner = NoInnerIter;
  if (F326_2 > 0) {
    TimeStep = F326_1;
    NoInnerIter = F326_2;
  }
  // 4. The flow runs on the soil block only.
  if (WaterOnly()) {
    G25Count = k;
    G25Flags[1] = 0;
    G25Flags[k] = 1;
  } else {
    FirstCell = r.firstcell;
    LastCell = r.lastcell;
    FirstSurface = r.firstsurface;
    LastSurface = r.lastsurface;
    if (F339Option != 0) FirstCell += r.lastbed - r.firstbed;
  }
  // 5. Flow of the soil block and its surface.
  double t = timed ? omp_get_wtime() : 0.0;
  FlowSlideFlag = 1;
  WaterSolveMultiblock();
  const double flow_time = Since(timed, t);
  t = timed ? omp_get_wtime() : 0.0;
  surface_tfs(0, k);
  const double surface_time = Since(timed, t);
  FlowSlideFlag = 0;
  // 6. The slides located on the moved soil.
  double ground_time = 0.0, search_time = 0.0;
  if (F289Option1 == 4) {
    if (GroundwaterOption == 2) {
      t = timed ? omp_get_wtime() : 0.0;
      ComputeGroundwater();
      ground_time = Since(timed, t);
    }
    t = timed ? omp_get_wtime() : 0.0;
    ComputeSlideLocation();
    search_time = Since(timed, t);
  }
  // 7. The slide step takes no simulated time.
  TimeStep = saved_step;
  NoInnerIter = saved_inner;
  stimet = saved_time;
  if (timed)
    Log("Slides time: WaterSolve: %lf, SurfceTFS: %lf, Groundwater: %lf, SlideLocation: %lf seconds\n", flow_time,
        surface_time, ground_time, search_time);
  // 9.
  if (ErrorBreak == 1) {
    SetWriteReasonText("Written from morphology due to error");
    WriteOutputFiles();
    return -1;
  }
  SetRoutineText("End slide movement");
  return 0;
}

void SetSlideBodyVelocities() {
  const int k = SlideBlock();
  if (k == 0) return;
  const BlockRecord& r = BlockTable[k];
  // 3.
  for (int c = std::max(r.firstcell, 1); c <= std::min(r.lastcell, NoCells); ++c) Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
  // 4. Each slide moves with the excess of its drive over its resistance.
  const double divisor = F236Value2;
  for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) {
    double Fi = SlideGravityX[m] + SlideGroundwaterX[m], Fj = SlideGravityY[m] + SlideGroundwaterY[m];
    const double F = std::hypot(Fi, Fj);
    const double R = SlideFrictionTerm[m] + SlideCohesionTerm[m];
    const double excess = std::max((F - R) / (F + 1e-20), 0.0);
    Fi *= excess;
    Fj *= excess;
    const int label = BVal[m];
    const int lc = BedOk(label) ? Bottom(label) : 0;
    if (lc == 0 || divisor == 0.0 || !(TimeStep > 0.0)) continue;
    const double vmax = std::min({Cidist[lc], Cjdist[lc], SlideThickness[m]}) / TimeStep;
    for (int b = FirstBed(r); b <= LastBed(r); ++b) {
      if (Bflag[b] != label) continue;
      const int bottom = Bottom(b);
      if (bottom == 0) continue;
      const int c = Ccellt[bottom] > 0 ? Ccellt[bottom] : bottom;
      auto nx = [](int f) { return f > 0 ? Fvec_x[f] : 0.0; };
      auto ny = [](int f) { return f > 0 ? Fvec_y[f] : 0.0; };
      const int e = Csurfe[c], w = Csurfw[c], s = Csurfs[c], n = Csurfn[c], bf = Csurfb[c];
      double u = -0.5 * ((nx(e) + nx(w)) * Fi + (nx(s) + nx(n)) * Fj) * SlideThickness[m] / divisor;
      double v = -0.5 * ((ny(e) + ny(w)) * Fi + (ny(s) + ny(n)) * Fj) * SlideThickness[m] / divisor;
      u = std::clamp(u, -vmax, vmax);
      v = std::clamp(v, -vmax, vmax);
      Cxvel[c] = u;
      Cyvel[c] = v;
      Czvel[c] = -0.5 * nx(bf) * u - 0.5 * ny(bf) * v;
    }
  }
}

void SlideBodyMovement() {
  // The slide block: the appended block, or block 1 itself when F 236 made it the soil block.
  const int k = SlideBlock();
  if (k == 0) {
    LogOnce("SlideBodyMovement block", "Error: Tried to compute sand slide in block %d, which is not prepared for slides\n\n",
            0);
    return;
  }
  // 1. Drives of the used slots cleared.
  for (int m = 0; m < kBodySlots && BVal[m] != 0; ++m)
    SlideGravityX[m] = SlideGroundwaterX[m] = SlideGravityY[m] = SlideGroundwaterY[m] = 0.0;
  // 2. Slide search and a grid with the new slide levels.
  if (GroundwaterOption == 2) ComputeGroundwater();
  ComputeSlideLocation();
  Unstructure();
  metric();
  BedMake();
  SetSlideBodyVelocities();
  const BlockRecord& r = BlockTable[k];
  // 5. Fluxes from the cell velocities alone.
  const double relax = RhieChowRelax;
  RhieChowRelax = 0.0;
  ComputeSurfaceFluxes(std::max(r.firstsurface, 1), std::min(r.lastsurface, NoSurfaces));
  RhieChowRelax = relax;
  // 6.
  surface_tfs(0, k);
}
