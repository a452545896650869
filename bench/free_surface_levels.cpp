// The water-flow run of korvu-batch followed by the water levels it ends with. Runs the task
// letters of "control" in the current directory (they must not end the process: no X), then
// prints "iter N", "vmax V" (the largest speed, m/s), "endsection i q area" for every grid line
// (its discharge, m3/s, and wetted area, m2, at the end), "water V cells" (the cells' volume, m3), one line "level i j bed level" for every grid point of block 1 and one
// line "ptop i x p" for the top cell of every water column (its grid line, centre and
// pressure), and exits with the run's exit code.
//
// Every regrid of the run (the grid regenerated between the bed and a new surface) is shown
// as it happens, the flow right before the new grid is built and right after the fields are
// carried onto it and the face fluxes computed from them:
//   "regrid I cells_before cells_after vmax_before vmax_after"  (iteration I, largest speed m/s)
//   "section i q_before area_before q_after area_after"          (grid line i: m3/s and m2)
// The program's grid generator and face-flux routine are reached through the linker's --wrap
// (see CMakeLists.txt), so the run itself is the one korvu-batch makes.
//
// With BENCH_SNAPSHOT=s (seconds) a transient run also prints, at the first regrid at or after
// every multiple of s from BENCH_SNAPSHOT_FROM seconds (0) on, "snap t" followed by the lines
// "snapsection i q area" of the flow before the regrid and "snaplevel i j bed level" of the
// levels it is built on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "run_in_process.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "control/params.h"

namespace {

struct Picture {
  int cells = 0;
  double vmax = 0.0;
  std::vector<double> q, area;  // discharge and wetted area of the grid lines istart .. iend-1
};

// The flow as an engineer looks at it: the largest speed, and each cross-section's discharge
// and wetted area summed over the east faces of the cells of its columns (every cell knows
// its column through its bed cell).
Picture Take() {
  Picture p;
  p.cells = NoCells;
  for (int c = 1; c <= NoCells; ++c)
    p.vmax = std::max(p.vmax, std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c] + Czvel[c] * Czvel[c]));
  if (NoBlocks < 1 || !Cbedcell || !Bkooi || !Bkooj) return p;
  const BlockRecord& r = BlockTable[1];
  const int lines = std::max(r.iend - r.istart, 0);
  p.q.assign(lines, 0.0);
  p.area.assign(lines, 0.0);
  for (int c = 1; c <= NoCells; ++c) {
    const int b = Cbedcell[c], f = Csurfe[c];
    if (b < 1 || b > NoBedCells || f < 1 || f > NoSurfaces) continue;
    const int k = Bkooi[b] - r.istart;
    if (k < 0 || k >= lines || Bkooj[b] < r.jstart || Bkooj[b] > r.jend) continue;
    p.q[k] += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f] / 1000.0;
    p.area[k] += Fareas[f];
  }
  return p;
}

bool pending = false;
Picture before;

// The snapshots of BENCH_SNAPSHOT: the levels and the sections of a transient run every s seconds.
void Snapshot(const Picture& flow) {
  static const double every = std::getenv("BENCH_SNAPSHOT") ? std::atof(std::getenv("BENCH_SNAPSHOT")) : 0.0;
  static const double from = std::getenv("BENCH_SNAPSHOT_FROM") ? std::atof(std::getenv("BENCH_SNAPSHOT_FROM")) : 0.0;
  static double next = from;
  if (!(every > 0.0) || NoBlocks < 1 || !zval) return;
  const double t = stimet.load();
  if (t + 1e-6 < next) return;
  while (next <= t + 1e-6) next += every;
  std::printf("snap %.3f\n", t);
  for (size_t k = 0; k < flow.q.size(); ++k) std::printf("snapsection %zu %.6e %.6e\n", k + 1, flow.q[k], flow.area[k]);
  const BlockRecord& b = BlockTable[1];
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j)
      std::printf("snaplevel %d %d %.6f %.6f\n", i, j, zval[i][j][1], zval[i][j][znumber]);
}

}  // namespace

extern "C" int __real__Z11Unstructurev();
extern "C" void __real__Z20ComputeSurfaceFluxesii(int first, int last);

// A regeneration of a grid that carries a flow: the picture before it.
extern "C" int __wrap__Z11Unstructurev() {
  pending = NoCells > 0 && Cxvel && Fflux && Iter.load() > 0;
  if (pending) {
    before = Take();
    Snapshot(before);
  }
  return __real__Z11Unstructurev();
}

// The first face fluxes on the new grid: the picture after it.
extern "C" void __wrap__Z20ComputeSurfaceFluxesii(int first, int last) {
  __real__Z20ComputeSurfaceFluxesii(first, last);
  static bool started = false;  // the grid the run starts on: the water it holds, "water0 V cells"
  if (!started && Cvolume && NoCells > 0) {
    started = true;
    double water = 0.0;
    for (int c = 1; c <= NoCells; ++c) water += Cvolume[c];
    std::printf("water0 %.6f %d\n", water, NoCells);
  }
  if (!pending) return;
  pending = false;
  const Picture after = Take();
  std::printf("regrid %d %d %d %.6e %.6e\n", Iter.load(), before.cells, after.cells, before.vmax, after.vmax);
  for (size_t k = 0; k < after.q.size() && k < before.q.size(); ++k)
    std::printf("section %zu %.6e %.6e %.6e %.6e\n", k + 1, before.q[k], before.area[k], after.q[k], after.area[k]);
  std::fflush(stdout);
}

int main(int /*argc*/, char** argv) {
  const int result = RunTasksInProcess(argv);
  std::printf("iter %d\n", Iter.load());
  if (Cxvel && NoCells > 0) {
    // The flow the run ends with: each grid line's discharge and wetted area, and the water the
    // cells hold (the sum of their volumes).
    const Picture end = Take();
    std::printf("vmax %.6e\n", end.vmax);
    for (size_t k = 0; k < end.q.size(); ++k) std::printf("endsection %zu %.6e %.6e\n", k + 1, end.q[k], end.area[k]);
    double water = 0.0;
    for (int c = 1; c <= NoCells; ++c) water += Cvolume[c];
    std::printf("water %.6f %d\n", water, NoCells);
  }
  if (NoBlocks >= 1 && zval) {
    const BlockRecord& b = BlockTable[1];
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j)
        std::printf("level %d %d %.6f %.6f\n", i, j, zval[i][j][1], zval[i][j][znumber]);
    for (int c = 1; c <= NoCells; ++c)
      if (Ccellt[c] == 0 && Cbedcell[c] > 0) std::printf("ptop %d %.6f %.6f\n", Bkooi[Cbedcell[c]], Cxcenter[c], Cpres[c]);
  }
  std::fflush(stdout);
  EndProcess(result);
}
