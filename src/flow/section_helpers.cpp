/*
 * Corrects and integrates fields over the sections and columns of block 1, finding each column's
 * bottom cell in the grid table and walking up from there. The discharge corrections sum the
 * current east-face fluxes of a section and compare them with the discharge of group 1, so the
 * fluxes must be up to date before either correction runs. The pressure limiter and the depth
 * integrals work column by column on the cell fields. The time-step switch keeps its base value
 * between calls.
 */
#include "flow/section_helpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

double BlockTimeStepFirst = -1.0;

namespace {
const RunStartReset kFreshRun([] {
  BlockTimeStepFirst = -1.0;
});
}  // namespace

namespace {

constexpr double kWaterWeight = 9810.0;  // Pa per metre of depth

// Layers 0 and inumber + 1 or jnumber + 1 are accepted too; the test must come before any
// subscript of zval.
bool GridPoint(int i, int j) { return zval && i >= 0 && i <= inumber + 1 && j >= 0 && j <= jnumber + 1; }

// Bottom cell of the column at grid point (i, j), 0 when there is none.
int BottomCell(int i, int j) {
  if (!GridPoint(i, j)) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return (c >= 1 && c <= NoCells) ? c : 0;
}

// Calls fn(c) for the cells of the column from its bottom cell c0 upward (bounded walk).
template <class Fn>
void ForColumnUp(int c0, Fn fn) {
  int c = c0;
  // The walk ends at the first link outside 1..NoCells; the step limit also ends it if the links
  // form a loop.
  for (int steps = 0; c >= 1 && c <= NoCells && steps <= znumber + 2; ++steps) {
    fn(c);
    c = Ccellt[c];
  }
}

// Calls fn(c) for every cell of section i of block 1 (columns j = jstart..jend, bottom up).
template <class Fn>
void ForSection(int i, Fn fn) {
  const BlockRecord& b = BlockTable[1];
  for (int j = b.jstart; j <= b.jend; ++j) ForColumnUp(BottomCell(i, j), fn);
}

int EastFace(int c) {
  const int s = Csurfe[c];
  return (s >= 1 && s <= NoSurfaces) ? s : 0;
}

double GroupOneDischarge() { return DischargeGroups[1].discharge; }

}  // namespace

double SectionFlux(int i) {
  double sum = 0.0;
  // The sum is signed, so backflow through a face reduces it.
  ForSection(i, [&](int c) {
    if (const int s = EastFace(c)) sum += Fflux[s];
  });
  return sum;
}

void ScaleInflowFluxes() {
  if (NoBlocks < 1) return;
  const double q = GroupOneDischarge();
  for (int i = BlockTable[1].istart; i <= BlockTable[1].iend; ++i) {
    const double sum = SectionFlux(i);
    // Written as a negation so that a NaN sum is skipped as well.
    if (!(std::fabs(sum) > 1e-10)) {
      LogOnce("ScaleInflowFluxes zero section",
              "ScaleInflowFluxes: section %d of block 1 carries no flux, left unscaled\n", i);
      continue;
    }
    const double f = q / sum;
    ForSection(i, [&](int c) {
      if (const int s = EastFace(c)) Fflux[s] *= f;
    });
  }
}

void NormaliseSectionDischarge() {
  if (NoBlocks < 1 || (EquationNo != 1 && EquationNo != 4)) return;
  const double q = GroupOneDischarge();
  const int last = std::min(F452Option3, BlockTable[1].iend);
  for (int i = BlockTable[1].istart; i <= last; ++i) {
    const double sum = SectionFlux(i);
    if (EquationNo == 4) {
      if (!(std::fabs(sum) > 1e-10)) {
        LogOnce("NormaliseSectionDischarge zero section",
                "NormaliseSectionDischarge: section %d of block 1 carries no flux, velocities left\n", i);
        continue;
      }
      // Only Cxvel is scaled; Fflux keeps the values the sum was taken from.
      const double f = q / sum;
      ForSection(i, [&](int c) { Cxvel[c] *= f; });
    } else {
      // A section without flux takes the largest factor, 3.
      const double b = std::clamp(std::fabs(sum) > 1e-10 ? q / sum : 3.0, 1.0, 3.0);
      // Needs Cap already assembled. Half the wanted flux gives b = 2 and adds Cap once; a flux
      // above the discharge gives b = 1 and adds nothing.
      ForSection(i, [&](int c) { Csource[c] += (b - 1.0) * Cap[c]; });
    }
  }
}

void LimitBedPressure() {
  if (NoBlocks < 1 || (F426_1 < 1 || F426_1 > 3) || !Bcellb) return;
  const BlockRecord& blk = BlockTable[1];
  const int first = std::max(blk.firstbed, 1), last = std::min(blk.lastbed, NoBedCells);
  std::vector<int> cells;
  for (int b = first; b <= last; ++b) {
    const int bottom = Bcellb[b];
    if (bottom < 1 || bottom > NoCells) continue;
    // The column from the bed up (bounded by the levels).
    cells.clear();
    ForColumnUp(bottom, [&](int c) { cells.push_back(c); });
    const int n = static_cast<int>(cells.size());
    if (n == 0) continue;
    if (F426_1 == 1) {
      double half = 0.0, speed = 0.0;
      for (int k = 0; k < n; ++k) {
        const int c = cells[k];
        half += Ckdist[c];
        speed += std::hypot(Cxvel[c], Cyvel[c]);
      }
      const double p0 = Cpres[bottom];
      // A bottom pressure at or near zero has no hydrostatic share to limit.
      if (!(p0 > 1e-6)) continue;
      // The factor 3 gives full weight from a Froude number of 1/3 upward, where r becomes 1 and
      // the pressures stay.
      const double froude = std::clamp(3.0 * (speed / n) / std::sqrt(9.81 * 2.0 * half), 0.0, 1.0);
      // Blends p0 with the hydrostatic pressure: p0 = 30000 Pa, depth 2 m and weight 0.5 give
      // 24810 Pa, so r = 0.827.
      const double r = std::min(1.0, (p0 * froude + kWaterWeight * 2.0 * half * (1.0 - froude)) / p0);
      for (int k = 0; k < n; ++k) Cpres[cells[k]] *= r;
    } else if (F426_1 == 2) {
      // Depth of each centre below the surface, from the top cell down.
      double d = 0.0;
      for (int k = n - 1; k >= 0; --k) {
        const int c = cells[k];
        // Half a cell height is added before and after the limit: with Ckdist 0.5 the top two
        // centres lie at 0.5 and 1.5 m.
        d += Ckdist[c];
        Cpres[c] = std::min(Cpres[c], 2.0 * kWaterWeight * d);
        d += Ckdist[c];
      }
    } else {
      // Runs downward from the second cell, so each limit builds on the pressure already limited
      // above it; the top cell is unchanged.
      for (int k = n - 2; k >= 0; --k) {
        const int c = cells[k];
        Cpres[c] = std::min(Cpres[c], Cpres[cells[k + 1]] + 4.0 * kWaterWeight * Ckdist[c]);
      }
    }
  }
}

void SetBlockTimeStep() {
  // Stored once, so the factor 0.1 does not compound over repeated calls.
  if (BlockTimeStepFirst < 0.0) BlockTimeStepFirst = TimeStep;
  const bool beyond = NoBlocks >= 1 && FirstCell > BlockTable[1].lastcell;
  TimeStep = beyond ? 0.1 * BlockTimeStepFirst : BlockTimeStepFirst;
}

void ColumnDepthIntegrals(int i1, int i2) {
  if (NoBlocks < 1 || !BedCellOf) return;
  if (!ColumnDepth || !ColumnUnitFlux || !ColumnTimeScale) {
    LogOnce("ColumnDepthIntegrals arrays", "ColumnDepthIntegrals: the column arrays exist only with F 71 above 0\n");
    return;
  }
  const BlockRecord& blk = BlockTable[1];
  for (int i = std::max(i1, 0); i <= std::min(i2, inumber + 1); ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      if (!GridPoint(i, j)) continue;
      const int b = BedCellOf[i][j], c0 = BottomCell(i, j);
      if (b < 1 || b > NoBedCells || c0 == 0) continue;
      double half = 0.0, q = 0.0, umax = 0.0;
      int c = c0;
      for (int steps = 0; c >= 1 && c <= NoCells && steps <= znumber + 2; ++steps) {
        half += Ckdist[c];
        q += Ckdist[c] * Cxvel[c];
        umax = std::max(umax, Cxvel[c]);
        const int below = Ccellb[c];
        // Tested after the sums, so the reversing cell still counts: 0.4, 0.2, -0.1 from the bed
        // up includes all three.
        if (c != c0 && below >= 1 && Cxvel[c] < 0.0 && Cxvel[below] > 0.0) break;  // first reversal
        c = Ccellt[c];
      }
      ColumnDepth[b] = 2.0 * half;
      ColumnUnitFlux[b] = 2.0 * q;
      ColumnTimeScale[b] = 2.0 * half / std::max(umax, F82Value5);
    }
}
