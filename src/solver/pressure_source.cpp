/*
 * Builds Csource, the right-hand side of the pressure correction, in steps whose order matters.
 * The flux imbalance overwrites the array; surface storage, the discharge groups and, on an
 * appended level, the column sums then change it in place. Outlet cells are reset and the values
 * clamped last, so that no later term undoes either. GroupDischarge and NetGroupInflow are renewed
 * on the way, and the residual code reads the latter.
 */
#include "solver/pressure_source.h"

#include <algorithm>

#include "control/params.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

namespace {

// Fluxes count positive towards east, north and top, so this is inflow minus outflow: 5 in through
// the west face and 3 out through the east face give +2.
void MassImbalance() {
  const int first = FirstCell, last = LastCell;
#pragma omp parallel for schedule(static) if (NoThreads > 0)
  for (int c = first; c <= last; ++c) {
    Csource[c] = -(Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]] +
                   Fflux[Csurft[c]] - Fflux[Csurfb[c]]);
  }
}

// Subtracts x from every cell of the column that starts at bottom cell c; returns the cells.
int ColumnCells(int c) {
  int n = 0;
  for (int k = c; k > 0 && n <= znumber + 2; k = Ccellt[k]) ++n;
  return n;
}
void SubtractFromColumn(int c, double x) {
  int n = 0;
  for (int k = c; k > 0 && n <= znumber + 2; k = Ccellt[k], ++n) Csource[k] -= x;
}

// A rising surface stores water, so its mass flow is taken from the column in equal shares: a rise
// of 0.01 over an area of 2, with 4 cells and 10 s, gives 0.01 * 1000 * 2 / (4 * 10) = 0.5 per
// cell.
void ColumnStorage() {
  if (!Bdzsurface) return;
  const double interval = std::max(TimeStep, SurfaceUpdateTime - PrevSurfaceUpdateTime);
  for (int b = 1; b <= NoBedCells; ++b) {
    const int c = Bcellb[b];
    if (c <= 0) continue;
    if (Bnocells[b] <= 0 || interval <= 0.0) {
      LogOnce("ps-storage", "Warning: column storage skipped (column %d, interval %g)\n", b, interval);
      continue;
    }
    const double x = Bdzsurface[b] * 1000.0 * Barea[b] / (Bnocells[b] * interval);
    SubtractFromColumn(c, x);
  }
}

// The factor 250 is the water density of 1000 times the mean of four corners: corners of 0.02,
// area 5, div 10 and two cells give 250 * 0.08 * 5 / 10 / 2 = 5 per cell.
void LevelChangeStorage() {
  if (!Surfaces || !Surfaces[4]) return;
  const double div = SurfaceInterval * TimeStep;
  if (div == 0.0) {
    LogOnce("ps-level-storage", "Warning: level-change storage skipped, F 105 x time step is 0\n");
    return;
  }
  double** S = Surfaces[4];
  for (int blk = 1; blk <= NoBlocks && blk < kBlockTableSize; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    if (r.gridlevel != 0 || blk >= 100 || G26Flags[blk] != 1) continue;
    for (int i = std::max(r.istart - 1, 0); i <= r.iend && i <= inumber + 1; ++i) {
      for (int j = std::max(r.jstart - 1, 0); j <= r.jend && j <= jnumber + 1; ++j) {
        const int c = static_cast<int>(zval[i][j][0]);
        // Corners i - 1 and j - 1 are read below, so index 0 is skipped. A positive c also makes
        // the cell count at least 1, which the division by n needs.
        if (c <= 0 || c > NoCells || i < 1 || j < 1) continue;
        const int n = ColumnCells(c);
        const int b = Cbedcell[c];
        const double x = 250.0 * (S[i][j] + S[i - 1][j] + S[i][j - 1] + S[i - 1][j - 1]) *
                         (b > 0 ? Barea[b] : 0.0) / div / n;
        SubtractFromColumn(c, x);
      }
    }
  }
}

bool AppendedLevel() {
  return FirstCell >= 1 && FirstCell <= LastCell && Ccelltype[FirstCell] == 1;
}

// Once these cells are zero, the column sums hold just what AddGroupTerms puts into them, without
// values left from earlier work.
void ClearComputationalBlocks() {
  for (int blk = 1; blk <= NoBlocks - 1 && blk < kBlockTableSize; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    if (r.level != 0 || r.appendkind != 0) continue;
    for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c <= NoCells; ++c) Csource[c] = 0.0;
  }
}

// Each column's top cell claims the next appended cell, starting at FirstCell, so the appended
// cells must be numbered in the order in which this loop meets the top cells.
void ColumnSumsIntoAppended() {
  int J = FirstCell;
  for (int blk = 1; blk <= NoBlocks - 1 && blk < kBlockTableSize; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    if (r.level != 0 || r.appendkind != 0) continue;
    for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c <= NoCells; ++c) {
      if (Ccellt[c] != 0) continue;
      if (J > NoCells) {
        LogOnce("ps-appended", "Error: more columns than appended cells, column sums stopped\n");
        return;
      }
      double sum = 0.0;
      int n = 0;
      for (int k = c; k > 0 && n <= znumber + 2; k = Ccellb[k], ++n) sum += Csource[k];
      Csource[J] += sum;
      ++J;
    }
  }
}

int GroupSurfaceCell(int s) { return Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s]; }

void OutletCells() {
  if (F234_1 != 1 && F234_1 != 2) return;
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 0 || grp.surfaces <= 0) continue;
    const int k = std::min(grp.surfaces, kGroupMaxSurfaces);
    for (int n = 0; n < k; ++n) {
      const int s = grp.surf[n];
      if (s < 1 || s > NoSurfaces) continue;
      const int c = GroupSurfaceCell(s);
      if (c <= 0) continue;
      Csource[c] = 0.0;
      if (F234_1 == 1) {
        double above = 0.0;
        int steps = 0;
        for (int a = Ccellt[c]; a > 0 && steps <= znumber + 2; a = Ccellt[a], ++steps) above += Ckdist[a];
        // Ckdist counts as half a cell height: 0.1 here and in each of two cells above gives 9810
        // * (0.1 + 0.4) = 4905 Pa.
        Cpres[c] = 9810.0 * (Ckdist[c] + 2.0 * above);
      }
    }
  }
}

}  // namespace

void UpdateGroupDischarges() {
  const int N = NoTimeiSteps;
  if (TimeiSedimentInflow && N > 0 && TimeiTime && TimeiQ && TimeiH2) {
    const TimeiPoint p = TimeiPosition(stimet);
    for (int g = 1; g <= 9; ++g) {
      if (DischargeGroups[g].surfaces > 0 || g <= 2) GroupDischarge[g] = TimeiGroupDischarge(p, g);
    }
    DownstreamLevel = p.w * TimeiH2[p.i0] + (1.0 - p.w) * TimeiH2[p.i1];
  } else {
    for (int g = 1; g <= 9; ++g) GroupDischarge[g] = DischargeGroups[g].discharge;
    DownstreamLevel = 0.0;
  }
}

void ComputePressureCorrectionSource() {
  MassImbalance();
  if (F271Option > 0) ColumnStorage();
  if (FreeSurface() && F287Option == 7) LevelChangeStorage();
  UpdateGroupDischarges();
  NetGroupInflow = 0.0;
  if (MPIBlocks == 0) {
    for (int g = 1; g <= 9; ++g) {
      if (DischargeGroups[g].surfaces <= 0 || GroupDischarge[g] <= 1e-8) continue;
      NetGroupInflow += DischargeGroups[g].inflow == 1 ? GroupDischarge[g] : -GroupDischarge[g];
    }
  }
  const bool appended = AppendedLevel();
  if (appended) ClearComputationalBlocks();
  AddGroupTerms(appended);
  if (appended) ColumnSumsIntoAppended();
  if (F181Option > 0) OutletCells();
  if (F373Option > 1) {
    const double lim = 0.01 * F373Option;
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = std::clamp(Csource[c], -lim, lim);
  }
}
