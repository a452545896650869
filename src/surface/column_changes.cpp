// Water levels from column changes (F 36 50): during the flow iterations every column of
// block 1 collects the rise that the inflow into its top cell gives; the grid points later
// move by the mean change of their columns. Also the self-contained level update that pulls
// the reference column to the downstream level of the series.
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/bedmake.h"
#include "grid/column_averages.h"
#include "grid/metric.h"
#include "control/timei.h"
#include "model/run_start.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "solver/fluxes.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/gauss_seidel.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

int ColumnCell(int i, int j) { return InStructuredTables(i, j) ? Bottom(i, j) : 0; }

int BedOf(int cell) {
  if (cell < 1 || cell > NoCells) return 0;
  const int bed = Cbedcell[cell];
  return bed >= 1 && bed <= NoBedCells ? bed : 0;
}

// The four columns around grid point (p, q): SW (p, q), NW (p, q + 1), NE (p + 1, q + 1) and
// SE (p + 1, q), each by its bottom cell; a missing one is taken from the neighbour links of
// a known one, so that a point on a block boundary uses the columns of the block beside it.
// Returns the number known; 0 when all four are dry.
int FourColumns(int p, int q, int cells[4]) {
  int sw = ColumnCell(p, q), nw = ColumnCell(p, q + 1), ne = ColumnCell(p + 1, q + 1), se = ColumnCell(p + 1, q);
  if (sw == 0 && nw == 0 && ne == 0 && se == 0) return 0;
  if (sw == 0 && nw != 0) sw = Ccells[nw];
  if (sw == 0 && se != 0) sw = Ccellw[se];
  if (nw == 0 && sw != 0) nw = Ccelln[sw];
  if (nw == 0 && ne != 0) nw = Ccellw[ne];
  if (ne == 0 && nw != 0) ne = Ccelle[nw];
  if (ne == 0 && se != 0) ne = Ccelln[se];
  if (se == 0 && sw != 0) se = Ccelle[sw];
  if (se == 0 && ne != 0) se = Ccells[ne];
  cells[0] = sw, cells[1] = nw, cells[2] = ne, cells[3] = se;
  int n = 0;
  for (int k = 0; k < 4; ++k) n += cells[k] != 0;
  return n;
}

// The smoothing of the levels from the series update (F 154 1): the copy zc is smoothed in
// place from its neighbours, without being refreshed from z first.
void SmoothCopies(const BlockRecord& r, double c) {
  for (int i = r.istart; i <= r.iend - 1; ++i) {
    for (int j = r.jstart; j <= r.jend - 1; ++j) {
      Zc(i, j) = (1 - c) * Zc(i, j) + c * 0.25 * (Zc(i - 1, j) + Zc(i + 1, j) + Zc(i, j - 1) + Zc(i, j + 1));
      Z(i, j) = Zc(i, j);
    }
    const int j0 = r.jstart - 1, j1 = r.jend;
    Zc(i, j0) = (1 - c) * Zc(i, j0) + c * 0.3333333 * (Zc(i - 1, j0) + Zc(i + 1, j0) + Zc(i, r.jstart));
    Zc(i, j1) = (1 - c) * Zc(i, j1) + c * 0.3333333 * (Zc(i - 1, j1) + Zc(i + 1, j1) + Zc(i, j1 - 1));
    Z(i, j0) = Zc(i, j0);
    Z(i, j1) = Zc(i, j1);
  }
}

// Work array of the level equation of the series update.
std::vector<double> LevelWork;
const RunStartReset kFreshRun([] {
  LevelWork.clear();
});

}  // namespace

void AssembleDepthIntegratedContinuity() {
  if (!Bdzsurface || NoBlocks < 1) return;
  Bdzsurface[0] = 0.0;
  const BlockRecord& r = BlockTable[1];
  for (int c = std::max(r.firstcell, 1); c <= std::min(r.lastcell, NoCells); ++c) {
    if (Ccellb[c] != 0) continue;
    const int b = BedOf(c);
    if (b == 0) continue;
    // The flux through the bottom face of the top cell; a column of one cell has none.
    double q = 0.0;
    WalkColumnUp("AssembleDepthIntegratedContinuity", Bcellb[b], [&](int cell) {
      if (Ccellt[cell] != 0) {
        const int s = Csurft[cell];
        q = s >= 1 && s <= NoSurfaces ? Fflux[s] : 0.0;
      }
    });
    if (!(Barea[b] > 0.0)) {
      LogOnce("column change area", "AssembleDepthIntegratedContinuity: a column without area is skipped\n");
      continue;
    }
    Bdzsurface[b] += q * 0.001 * TimeStep / Barea[b];
  }
}

double FlowDirectionWeight(int cell, int p, int q) {
  const double rx = xcoord[p][q] - Cxcenter[cell], ry = ycoord[p][q] - Cycenter[cell];
  const double ux = Cxvel[cell], uy = Cyvel[cell];
  const double r = std::hypot(rx, ry);
  const double c = r > 0.0 ? (rx * ux + ry * uy) / (std::sqrt(ux * ux + uy * uy + 1e-20) * r) : 0.0;
  const double up = (1.0 - c) / 2.0, down = 1.0 - up;
  const int bed = BedOf(cell);
  const double F = bed > 0 && Bfroude ? Bfroude[bed] : 0.0;
  if (F > 1.5) return down;
  if (F < 0.5) return up;
  return up + (F - 0.5) * (down - up);
}

void SurfaceFromColumnChanges() {
  const int rule = F58_4;
  if (!Bdzsurface) LogOnce("column changes", "SurfaceFromColumnChanges: no column changes are kept in this run\n");
  else Bdzsurface[0] = 0.0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize && Bdzsurface; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel != 0) continue;
    if (rule == 2) ComputeColumnAverages(r.firstbed, r.lastbed);
    for (int p = r.istart - 1; p <= r.iend; ++p)
      for (int q = r.jstart - 1; q <= r.jend; ++q) {
        int cells[4];
        const int n = FourColumns(p, q, cells);
        if (n == 0) continue;
        if (rule == 0 || rule == 1) {
          double sum = 0.0;
          for (int k = 0; k < 4; ++k) sum += Bdzsurface[BedOf(cells[k])];
          Z(p, q) += sum / n;
          Zc(p, q) = Z(p, q);
        } else if (rule == 2) {
          double sum = 0.0, weights = 0.0;
          for (int k = 0; k < 4; ++k) {
            if (cells[k] == 0) continue;
            const double w = FlowDirectionWeight(cells[k], p, q);
            sum += w * Bdzsurface[BedOf(cells[k])];
            weights += w;
          }
          if (weights > 0.0) Z(p, q) += sum / weights;
          Zc(p, q) = Z(p, q);
        }
      }
  }
  if (F154_1 == 1) SmoothSurfaceLevels();
  if (WaterOnly() || F166_1 == 1) {
    RegridForLevels(FirstCell, LastCell, false, true);
  } else if (Bdzsurface && (rule >= 0 && rule <= 2)) {
    // The grid stays until the morphology loop regenerates it: the changes now in the levels
    // must not be added a second time at the next update.
    for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.0;
  }
}

void SurfaceFromTimeSeries() {
  // 1-2. Time and the target level.
  if (WaterOnly() && ReferencedSurface()) stimet += TimeStep;
  const int R = InStructuredTables(iPres, jPres) ? Top(Bottom(iPres, jPres)) : 0;
  if (R == 0) {
    LogOnce("series reference", "SurfaceFromTimeSeries: the reference column %d %d is dry; no level is moved\n", iPres,
            jPres);
    return;
  }
  const double b = NoTimeiSteps >= 1 ? TimeiLevel(TimeiH2) : TopLevel(R);
  // 3. F 36 4: the level differences at the reference column and the reference group spread
  // by a level equation and added to the grid points.
  if (SurfaceMethodIs(kFourNeighbourCorrections)) {
    if (static_cast<int>(LevelWork.size()) < NoCells + 1) LevelWork.assign(NoCells + 1, 0.0);
    double* const saved = Cf;
    Cf = LevelWork.data();
    for (int c = 0; c <= NoCells; ++c) {
      Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = Csource[c] = Cf[c] = 0.0;
      Cap[c] = 1e-4;
    }
    Zc(iPres, jPres) = b;
    for (int k = 1; k <= NoBlocks && k < kBlockTableSize; ++k) {
      const BlockRecord& r = BlockTable[k];
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) {
          const int g = ColumnCell(i, j);
          if (g == 0) continue;
          Cap[g] = Caw[g] + Cae[g] + Cas[g] + Can[g] + 1e-20;
          if (F116_1 == 3) Cap[g] *= 2.0;
          if (F116_1 == 2 || F116_1 == 4) Caw[g] = Cae[g] = Cas[g] = Can[g] = 0.0;
        }
    }
    auto fix = [](int bottom, double change) {
      Csource[bottom] = change * 1e20;
      Cap[bottom] = 1e20;
    };
    fix(Bottom(iPres, jPres), b - TopLevel(R));
    if (RefGroup >= 1 && RefGroup <= 9) {
      const DischargeGroup& d = DischargeGroups[RefGroup];
      for (int n = 0; n < GroupSurfaces(d); ++n) {
        const int c = GroupSurfaceCell(d.surf[n]);
        if (c != 0 && Ccellb[c] == 0) fix(c, b - TopLevel(Top(c)));
      }
    }
    for (int c = 0; c <= NoCells; ++c) Cf[c] = 2.0 * Csource[c] / (Cap[c] + 1e-30);
    SolveCurrentEquation();
    for (int k = 1; k <= NoBlocks && k < kBlockTableSize; ++k) {
      const BlockRecord& r = BlockTable[k];
      for (int p = r.istart - 1; p <= r.iend; ++p)
        for (int q = r.jstart - 1; q <= r.jend; ++q) {
          int cells[4];
          const int n = FourColumns(p, q, cells);
          if (n == 0) continue;
          double sum = 0.0;
          for (int m = 0; m < 4; ++m) sum += Cf[cells[m]];
          Z(p, q) += RefRelax * sum / n;
          Zc(p, q) = Z(p, q);
        }
    }
    Cf = saved;
  }
  // 4-5. Boundary copy and smoothing.
  if (F187_1 == 1) CopyBoundaryLevels(GlobZRef);
  if (F154_1 == 1)
    for (int k = 1; k <= NoBlocks; ++k)
      if (TakesPart(k)) SmoothCopies(BlockTable[k], F154_2);
  // 6-7. Regrid.
  if (WaterOnly()) RegridForLevels(1, NoCells, false, false);
  RegridPending = 1;
}
