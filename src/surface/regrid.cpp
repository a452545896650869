// The common end of the water-level updates: the level corrections chosen in "control", the
// regeneration of the grid between the bed and the new surface with the flow fields carried
// over, and the bookkeeping that depends on the new grid.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flow/driver_state.h"     // SurfaceStatCount, Timings
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/log.h"
#include "model/process.h"
#include "model/surface_options.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/solver_options.h"
#include "model/surface_state.h"
#include "morphology/channel_measures.h"
#include "solver/fluxes.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

void CopyFields(double* to, const double* from) {
  for (int c = FirstCell; c <= LastCell; ++c) to[c] = from[c];
}

// Steps 9.1 to 9.6: the grid regenerated, with the fields of the old grid handed to the bed
// cells' transfer through the old-time arrays.
void Regrid() {
  if (Cxvel_older && Cxvel_old) {
    CopyFields(Cxvel_older, Cxvel_old);
    CopyFields(Cyvel_older, Cyvel_old);
    CopyFields(Czvel_older, Czvel_old);
  }
  KeepFieldsAsOld(FirstCell, LastCell);
  KeepColumnSideDischarges();
  const int cells = NoCells;
  Unstructure();
  metric();
  BedMake();
  ClearStaleMomentumCoefficients(cells);
  CarryColumnSideDischarges();
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  if (MultigridCorrections() && NoBlocks >= 1 && BlockTable[NoBlocks].appendkind == 0) BuildMultigridLevels();
}

void ClearStatistics() {
  SurfaceStatCount = 0;
  if (!F143Count1 || !F143Count2 || !F143Count3 || !F143Sum1 || !F143Sum2) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        F143Count1[i][j] = F143Count2[i][j] = F143Count3[i][j] = 0;
        F143Sum1[i][j] = F143Sum2[i][j] = 0.0;
      }
  }
}

// Top cell of column (i, j), 0 for a dry column.
int TopOf(int i, int j) { return InStructuredTables(i, j) ? Top(Bottom(i, j)) : 0; }

// F 128 2 on one side of column (i, j): G the column's top cell, N the neighbour's top cell.
// east: the side faces Csurfe, else Csurfn.
void SupercriticalSide(int i, int j, int G, int N, bool east) {
  double h = 0.0, A = 0.0, Q = 0.0;
  const int limit = ColumnWalkLimit();
  int steps = 0;
  for (int c = G; c > 0; c = Ccellb[c]) {
    if (++steps > limit) ColumnWalkError("ResetSurfacePressures", G);
    const int s = east ? Csurfe[c] : Csurfn[c];
    if (s < 1 || s > NoSurfaces) continue;
    h += Fheight[s];
    A += Fareas[s];
    Q += Fflux[s];
  }
  const double w = 0.001 * Q / (A + 1e-20);
  const double c = std::sqrt(9.81 * h + 1e-20);
  if (!(std::fabs(w) / c > 1.0)) return;
  const int T = w > 0.0 ? G : N;
  const double zb = east ? 0.5 * (Zb(i, j - 1) + Zb(i, j)) : 0.5 * (Zb(i - 1, j) + Zb(i, j));
  const double pmin =
      (zb + 1.5 * w * w / 9.81 - (Cxvel[T] * Cxvel[T] + Cyvel[T] * Cyvel[T]) / 19.62 - GlobZRef) * 9810.0 + GlobPresRef;
  steps = 0;
  for (int c = T; c > 0; c = Ccellb[c]) {
    if (++steps > limit) ColumnWalkError("ResetSurfacePressures", T);
    Cpres[c] = std::max(Cpres[c], pmin);
  }
}

// The end of the update's row of "boogie-t".
void TraceMeanDepth() {
  if (DebugLetter == 'C' || DebugLetter == 'D' || DebugLetter == 'E') {
    if (FILE* f = std::fopen("boogie-t", "a")) {
      std::fprintf(f, "%lf\n", MeanWaterDepth());
      std::fclose(f);
    }
  }
}

}  // namespace

double ActiveWaterVolume() {
  double volume = 0.0;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int c = Bottom(i, j);
        if (c < 1) continue;
        const int bed = Cbedcell[c];
        if (bed < 1 || bed > NoBedCells) continue;
        double d = 0.0;
        for (int p = i - 1; p <= i; ++p)
          for (int q = j - 1; q <= j; ++q) d += std::max(Z(p, q) - Zb(p, q), 0.0);
        volume += 0.25 * d * Barea[bed];
      }
  }
  return volume;
}

void ResetSurfacePressures() {
  if (F128Option == -1) {
    for (int c = 0; c <= NoCells; ++c) Cpres[c] = 0.0;
    return;
  }
  if (F128Option != 2) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int G = TopOf(i, j);
        if (G == 0) continue;
        if (const int E = TopOf(i + 1, j)) SupercriticalSide(i, j, G, E, true);
        if (const int N = TopOf(i, j + 1)) SupercriticalSide(i, j, G, N, false);
      }
  }
}

void RegridAfterSurface() {
  // 1-8. Level corrections.
  if (RefGroupFound > 0 && Bkooi) OutletLevel();
  if (F187_1 != 0) CopyBoundaryLevels(GlobZRef);
  if (F238Option == 3 || F238Option == 5) SurfaceFromParentBlock();
  if (F381Given && NoBlocks >= 1) {
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Z(i, j) = std::clamp(Z(i, j), F381_1, std::max(F381_1, F381_2));
  }
  if (F425Option > 0) SmoothShorelineLevels();
  if (F154_1 > 0) SmoothSurfaceLevels();
  if (F371Option > 0 && F351Option != 2) RaiseSurfaceToColumnLevels();
  if (F379_1 > 0) LevelsFromTurbulence();

  // A level that is not a number would be built into the grid and spread through every field,
  // and so would one measured against a value that stands for "none" (an unset reference
  // level or an empty search, -1e20 and the like, far below any bed): the run ends here,
  // naming the point.
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (!std::isfinite(Z(i, j))) {
          Log("Error in surface update: the water level of grid point (%d, %d) is not a number, Iter = %d\n", i, j,
              Iter.load());
          EndProcess(-99);
        }
        if (Z(i, j) < kNoLevel) {
          Log("Error in surface update: the water level of grid point (%d, %d) is %g m, a level measured against no "
              "value (an unset reference level or an empty search), Iter = %d; the run stops before it builds a grid "
              "on it or writes it\n",
              i, j, Z(i, j), Iter.load());
          EndProcess(-99);
        }
      }
  }

  char method[48];
  if (F323_1 == 2) std::snprintf(method, sizeof method, "F 323 2");
  else std::snprintf(method, sizeof method, "F 36 %d%s", SurfaceMethod(), F323_1 == 1 ? " through F 323 1" : "");
  StopOnRunawayLevels(method);

  MeasureLevelChange();

  // 9. The grid follows the new surface, except in a sediment run, whose morphology loop
  // regenerates it on its own schedule. Levels that moved by a negligible part of every
  // column's cells would give the same grid: the flow keeps its grid and fields, and the
  // small changes add up until they count.
  if (WaterOnly() || F166_1 == 1 || MPIBlocks > 0) {
    if (!RegridNeeded()) {
      if (F287Option > 0) WaterVolumeBefore -= ActiveWaterVolume();
      TraceMeanDepth();
      return;
    }
    Regrid();
    NoteGridBuilt();
  } else {
    NoteLevelsAwaitGrid();
  }
  if (NoCells <= 0) {
    Log("Error in surface update: the new water levels lie at or below the bed everywhere, the grid has no cells left\n");
    EndProcess(-1);
  }

  // 10-15. Bookkeeping on the new grid.
  if (F271Option > 0 && Bdzsurface)
    for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.0;
  if (F287Option > 0) WaterVolumeBefore -= ActiveWaterVolume();
  RegridPending = 1;
  if (F128Option != 0) ResetSurfacePressures();
  if (F143Option > 0) ClearStatistics();
  TraceMeanDepth();
}

void FinishSurfaceUpdate() {
  RegridAfterSurface();
  if (DebugLetter == 'P') {
    const double t = omp_get_wtime();
    Log("Surface genereation time: %lf seconds at %lf seconds\n", t - Timings[kSurfaceTimingSlot], t - Timings[0]);
    SurfaceTimeTotal += t - Timings[kSurfaceTimingSlot];
  }
  SetRoutineText("End Surface ");
}
