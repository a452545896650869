#include "sediment/bed_shear.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "sediment/bed_forms.h"
#include "sediment/column.h"

namespace {

constexpr double kThird = 0.33333;  // weight of each of the three shears of method 6

bool CheckedSurface(const char* routine, int g, int f) {
  if (f < 1 || f > NoSurfaces) GridIndexError(routine, "discharge group", g, "surface", f, NoSurfaces);
  return true;
}

// The cell of a group's surface and the side of that cell the surface lies on.
void SurfaceCell(int f, int* cell, int* side) {
  if (Fcell1[f] > 0) {
    *cell = Fcell1[f];
    *side = Ftype1[f];
  } else {
    *cell = Fcell2[f];
    *side = Ftype2[f];
  }
}

// The neighbour table that leads from a boundary face on `side` into the domain.
const int* Inward(int side) {
  switch (side) {
    case 1: return Ccelln;  // south boundary: the cell to the north
    case 2: return Ccellw;  // east boundary: the cell to the west
    case 3: return Ccells;  // north boundary
    case 4: return Ccelle;  // west boundary
    default: return nullptr;
  }
}

// Bed cell of column (i, j), 0 when there is none.
int BedOf(int i, int j) {
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

// Calls f(n, i, j, c) for every column with a bottom cell c of the active blocks.
template <class F>
void ForActiveColumns(const char* routine, F&& f) {
  const int blocks = CheckedNoBlocks(routine);
  for (int n = 1; n <= blocks; ++n) {
    if (!FormulaBlock(n)) continue;
    CheckBlockColumns(routine, n);
    const BlockRecord& r = BlockTable[n];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) f(n, i, j, ColumnBottomCell(routine, i, j));
  }
}

// Log-law shear of the bottom cell c: its centre at height kd in a rough bed of height ks.
double LogLawShear(int c) {
  const double u2 = Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c];
  const double ks = Croughness[c];
  const double ln = ks > 0.0 ? std::log(30.0 * Ckdist[c] / ks) : 0.0;
  if (!(std::fabs(ln) > 1e-20) || !std::isfinite(ln)) {
    LogOnce("bedshear-loglaw", "BedShearForSediment: no log-law shear where the roughness height is 0 or 30 times the bottom half height\n");
    return 0.0;
  }
  const double f = 0.4 / ln;
  return 1000.0 * u2 * f * f;
}

// Shear of the water-surface slope: the slope of the face below the top cell (of a column
// of one cell, its own top face) over the depth h.
double SurfaceSlopeShear(int top, double h) {
  const int below = Ccellb[top];
  const int f = below > 0 ? Csurft[below] : Csurft[top];
  if (f < 1 || f > NoSurfaces) return 0.0;
  const double nz = std::min(std::max(Fvec_z[f], -1.0), 1.0);
  return 19600.0 * h * std::tan(std::acos(nz));
}

}  // namespace

void SetInflowCellK() {
  const char* routine = "SetInflowCellK";
  CheckGridIndexes(routine);
  for (int g = 1; g < kDischargeGroups; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.surfaces < 1) continue;
    const bool inflow = grp.inflow == 1;
    if (!inflow && (grp.inflow != 0 || F320_1 < 20)) continue;
    const bool twice = inflow ? (F320_1 == 2 || F320_1 == 12) : F320_1 == 21;
    const int n = std::min(grp.surfaces, kGroupMaxSurfaces);
    for (int k = 0; k < n; ++k) {
      const int f = grp.surf[k];
      CheckedSurface(routine, g, f);
      int cell = 0, side = 0;
      SurfaceCell(f, &cell, &side);
      if (cell <= 0 || Ccellb[cell] != 0) continue;
      const int* next = Inward(side);
      if (!next) continue;
      int inner = 0;
      for (int step = 0, at = cell; step < (twice ? 2 : 1); ++step) {
        const int nb = next[at];
        if (nb <= 0) break;
        inner = at = nb;
      }
      if (inner == 0) continue;
      Ckinen[cell] = inflow ? Ckinen[inner] : std::min(Ckinen[cell], Ckinen[inner]);
    }
  }
}

void BedShearForSediment() {
  const char* routine = "BedShearForSediment";
  if (!Bshear) return;
  CheckGridIndexes(routine);
  const int method = F499Option;
  // Method 1 normalises the bed-form reduction per grid line of each block.
  int line_block = 0, line_i = 0, line_count = 0;
  double line_sum = 0.0;
  auto close_line = [&]() {
    if (line_block == 0) return;
    const BlockRecord& r = BlockTable[line_block];
    const double factor = line_count / (line_sum + 1e-20);
    for (int j = r.jstart; j <= r.jend; ++j)
      if (ColumnBottomCell(routine, line_i, j) > 0) Bshear[line_i][j] *= factor;
    line_block = 0;
  };
  ForActiveColumns(routine, [&](int n, int i, int j, int c) {
    if (method == 1 && (n != line_block || i != line_i)) {
      close_line();
      line_block = n;
      line_i = i;
      line_count = 0;
      line_sum = 0.0;
    }
    if (c <= 0) return;
    const int b = BedOf(i, j);
    const double k300 = 300.0 * Ckinen[c];
    double h = b ? Bdepth[b] : 0.0;
    double tau = k300;
    switch (method) {
      case 1: {
        double a = 1.0;
        const double delta = b ? Bformheight[b] : 0.0;
        if (delta > 1e-10 && h > 0.0) {
          const double grain = F398_1 * Bd90[b];
          a = std::pow(std::min(grain / (BedFormRoughness(delta, h) + grain), 1.0), 0.25);
        }
        tau = k300 * a;
        ++line_count;
        line_sum += a;
        break;
      }
      case 2:
        tau = LogLawShear(c);
        break;
      case 3:
        tau = SurfaceSlopeShear(SumColumn(routine, c).top, h);
        break;
      case 4:
        tau = std::max(LogLawShear(c), k300);
        break;
      case 5:
        tau = std::sqrt(LogLawShear(c) * k300);
        break;
      case 6:
        tau = (LogLawShear(c) + SurfaceSlopeShear(SumColumn(routine, c).top, h) + k300) * kThird;
        break;
      default:
        break;
    }
    Bshear[i][j] = tau;
  });
  close_line();
}

void MinimumInflowK() {
  const char* routine = "MinimumInflowK";
  CheckGridIndexes(routine);
  const double add = F512_1 / 300.0;
  for (int g = 1; g < kDischargeGroups; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 0 || grp.surfaces < 1) continue;
    const int n = std::min(grp.surfaces, kGroupMaxSurfaces);
    for (int k = 0; k < n; ++k) {
      const int f = grp.surf[k];
      CheckedSurface(routine, g, f);
      const int cell = Fcell1[f] != 0 ? Fcell1[f] : Fcell2[f];
      if (cell <= 0 || Ccellb[cell] != 0) continue;
      if (SumColumn(routine, cell).h < F512_2) Ckinen[cell] += add;
    }
  }
}

void NearBedKMax() {
  const char* routine = "NearBedKMax";
  if (!Bshear) return;
  CheckGridIndexes(routine);
  const int limit = ColumnWalkLimit();
  ForActiveColumns(routine, [&](int, int i, int j, int c) {
    double kmax = 0.0;
    if (c > 0) {
      // Heights counted in half heights of the bottom cell, up to the roughness height.
      double z = 0.0;
      int steps = 0;
      for (int cell = c; cell > 0 && Ccellt[cell] > 0; cell = Ccellt[cell]) {
        if (++steps > limit) ColumnWalkError(routine, c);
        kmax = std::max(kmax, Ckinen[cell]);
        z += Ckdist[c];
        if (z > Croughness[c]) break;
        z += Ckdist[c];
      }
    }
    Bshear[i][j] = 300.0 * kmax;
  });
}
