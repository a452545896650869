/*
 * Carries a solved pressure correction p', held in Cf, over to the face fluxes, cell velocities
 * and pressure. ApplyPressureCorrection does this for one range of faces and one of cells, in a
 * fixed order: p' is limited first, fluxes and velocities are corrected from it, and the pressure
 * is updated and then adjusted. The two parallel entry points cut the current faces and cells into
 * chunks and call it once per chunk. Options decide which faces take part and which later steps
 * run.
 */
#include "solver/pressure_apply.h"

#include <algorithm>
#include <cmath>

#include "control/control_table.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "model/correction_options.h"
#include "solver/active_range.h"
#include "solver/chunks.h"
#include "solver/interface_lists.h"
#include "solver/pressure_coefficients.h"
#include "solver/pressure_limits.h"
#include "solver/pressure_state.h"

namespace {

// p' of other chunks may change while a chunk reads it (step 2 limits p' over all of block 1),
// so p' is read and written relaxed-atomically throughout.
inline double P(double* pc, int c) { return LoadRelaxed(pc, c); }

bool HasCellBelowOrAbove(int c) { return Ccellb[c] != 0 || Ccellt[c] != 0; }
int HorizontalNeighbours(int c) {
  return (Ccelle[c] > 0) + (Ccellw[c] > 0) + (Ccelln[c] > 0) + (Ccells[c] > 0);
}
// Thin means a half height below half of F86Value, that is a full height below F86Value. Such a
// cell counts only when it is alone in its column and lacks at least one horizontal neighbour.
bool ThinEdgeCell(int c) {
  return Ckdist[c] < 0.5 * F86Value && !HasCellBelowOrAbove(c) && HorizontalNeighbours(c) < 4;
}

double ComputeLimit51() {
  if (!(F94Value1 > 0.0)) {
    Log("Error: F 157 51 needs a first value of F 94 above 0, found %g\n", F94Value1);
    RecordCheck("F 94", {F94Value1, F94Value2}).Value(1, Above(0), "F 157 51").Refuse(1);
  }
  const double dx = xcoord[2][2] - xcoord[1][2];
  const double dy = ycoord[2][2] - ycoord[2][1];
  const double den = dx * dy * F94Value1;
  if (den == 0.0) {
    LogOnce("pa-l51", "Warning: zero first grid cell, velocity limit of F 157 51 not set\n");
    return 1e20;
  }
  // With dx = 2, dy = 1 and F94Value1 = 0.5 the limit is 3 / 1 = 3. A smaller first cell gives a
  // higher limit, and the 1e20 returned above for a zero size amounts to no limit.
  return 3.0 / den;
}

// The forms listed here correct the fluxes whatever the surface method is; for the rest,
// CorrectFluxes decides whether there is anything to do.
bool FluxGroupOne() {
  switch (PressureCorrectionFormNumber()) {
    case kCorrectionDefault: case kCorrectionCornerCross: case kCorrectionCornerLimited:
    case kCorrectionSkipThinClosed: case kCorrectionClosedFaceHalved: case kCorrectionSlideDamped:
    case kCorrectionOwnW: case kCorrectionEdgeHalved: case kCorrectionVelocityLimit:
      return true;
    default: return false;
  }
}

double ColumnHalfHeights(int c) {
  double h = 0.0;
  int n = 0;
  // The step count bounds the walk, so a faulty chain of cells above cannot loop forever.
  for (int k = ColumnBottomCell(c); k > 0 && n <= znumber + 2; k = Ccellt[k], ++n) h += Ckdist[k];
  return h;
}

// The flux change of face s by p' (0 where the variant leaves the face alone).
double FaceFluxCorrection(int s, bool group1, double* pc) {
  // A face without a cell on both sides has no p' difference to act on, so its flux stays as it
  // is.
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  if (c1 <= 0 || c2 <= 0) return 0.0;
  const bool vertical = Ftype1[s] == 5 || Ftype2[s] == 5;
  double m = PressureFaceCoefficient(s);
  if (group1) {
    // The vertical faces left out under F 69 third value 1 are those with side code 5 on
    // either side, as in the other groups.
    if (F69_3 == 1 && vertical) return 0.0;
  } else {
    if (F69_3 == 1 && vertical) m = 0.0;
    if (SurfaceMethodIs(kTopBalanceCells)) {
      // Only a face between two top cells is left out; one with a cell above on either side is
      // still corrected.
      if (Ccellt[c1] == 0 && Ccellt[c2] == 0) return 0.0;
    } else if (ThinEdgeCellsSkipped()) {
      if (ThinEdgeCell(c1) || ThinEdgeCell(c2)) return 0.0;
      if (PressureCorrectionFormIs(kCorrectionSkipThinNarrow) && (HorizontalNeighbours(ColumnBottomCell(c1)) < 2 ||
                          HorizontalNeighbours(ColumnBottomCell(c2)) < 2))
        return 0.0;
    } else if (PressureCorrectionFormIs(kCorrectionShallowDamped)) {
      const double h = ColumnHalfHeights(c1) + ColumnHalfHeights(c2);
      // Each column sum is half a depth, so h is the mean depth of the two columns. At h = 0.5 *
      // F86Value the coefficient falls to a quarter, and from F86Value upward it is unchanged.
      const double r = F86Value > 0.0 ? std::min(1.0, h / F86Value) : 1.0;
      m *= r * r;
    }
  }
  // A higher p' in the first cell raises the flux: m = 0.5 with p' of 30 and 10 adds 10.
  return m * (P(pc, c1) - P(pc, c2));
}

void CorrectFluxes(int first, int last, double* pc) {
  const bool group1 = FluxGroupOne();
  // The remaining forms leave all fluxes untouched here.
  if (!group1 && !SurfaceMethodIs(kTopBalanceCells) &&
      !(ThinEdgeCellsSkipped() || PressureCorrectionFormIs(kCorrectionShallowClipped) ||
        PressureCorrectionFormIs(kCorrectionShallowDamped)))
    return;
  for (int s = first; s <= last; ++s) {
    double dm = 0.0;
    // The face of a cell with several neighbours on that side carries the sum of the listed
    // faces, so it changes by the sum of their changes: the pressure-correction equation of
    // the cell was built from the listed faces, not from this face and its middle neighbour.
    const InterfaceSide side = ListedFacesOf(s);
    if (side.count > 0) {
      for (int m = side.first; m < side.first + side.count; ++m) dm += FaceFluxCorrection(side.facing[m], group1, pc);
    } else {
      dm = FaceFluxCorrection(s, group1, pc);
    }
    // The load, the addition and the store are separate steps, so a face may belong to only one
    // chunk; two threads adding to it could lose a change.
    if (dm != 0.0) StoreRelaxed(Fflux, s, LoadRelaxed(Fflux, s) + dm);
  }
}

// Looks for cells from which no face brings water in, and turns one of their faces into a weak
// inflow. It reads the corrected fluxes, so it has to follow CorrectFluxes.
void ReverseOutwardCells(int n, int first, int last) {
  static const char kLetters[6] = {'s', 'w', 'n', 'e', 'b', 't'};
  for (int c = first; c <= last; ++c) {
    if (CgroupMark && CgroupMark[c] != 0) continue;
    const int faces[6] = {Csurfs[c], Csurfw[c], Csurfn[c], Csurfe[c], Csurfb[c], Csurft[c]};
    const int nbs[6] = {Ccells[c], Ccellw[c], Ccelln[c], Ccelle[c], Ccellb[c], Ccellt[c]};
    double f[6];
    for (int k = 0; k < 6; ++k) f[k] = LoadRelaxed(Fflux, faces[k]);
    // Positive flux runs east, north and up, so outflow is negative on the south, west and bottom
    // faces and positive on the others. Zero fluxes pass the test too.
    const bool outward = f[4] <= 0.0 && f[5] >= 0.0 && f[0] <= 0.0 && f[2] >= 0.0 && f[3] >= 0.0 &&
                         f[1] <= 0.0;
    if (!outward) continue;
    for (int k = 0; k < 6; ++k) {
      if (nbs[k] <= 0 || faces[k] <= 0) continue;
      // A south flux of -2 becomes 0.02, a small flow into the cell.
      StoreRelaxed(Fflux, faces[k], -0.01 * f[k]);
      if (n == NoInnerIter) {
        const int b = Cbedcell[c];
        Log("WarningSC, Iter %d, [%d,%d], corrected direction of flow%c(%d)\n", Iter.load(),
            b > 0 ? Bkooi[b] : 0, b > 0 ? Bkooj[b] : 0, kLetters[k], c);
      }
      // Only the first face with a neighbour is changed, in the order south, west, north, east,
      // bottom, top.
      break;
    }
  }
}

// Returns the sum of p' from cell c upward, not the mean; the callers divide by the column's
// number of cells.
double ColumnMeanFrom(double* pc, int c) {
  double sum = 0.0;
  int n = 0;
  for (int k = c; k > 0 && n <= znumber + 2; k = Ccellt[k], ++n) sum += P(pc, k);
  return sum;
}

// Shifts the surface change of each column by how far its mean p' lies above or below that of its
// neighbours. Only bottom cells pass the first test, so a column is handled once.
void ColumnLevelEstimate(int first, int last, double* pc) {
  if (!Bdzsurface) return;
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    const int b = Cbedcell[c];
    if (b <= 0 || Bnocells[b] <= 0) continue;
    const double Pc = ColumnMeanFrom(pc, c) / Bnocells[b];
    const int nbs[4] = {Ccellw[c], Ccelle[c], Ccells[c], Ccelln[c]};
    double D = 0.0;
    int count = 0;
    for (int nb : nbs) {
      if (nb <= 0) continue;
      const int bn = Cbedcell[nb];
      if (bn <= 0 || Bnocells[bn] <= 0) continue;
      D += Pc - ColumnMeanFrom(pc, nb) / Bnocells[bn];
      ++count;
    }
    // With D = 200 over two neighbours and Relaxation[4] = 0.5 the entry grows by 200 * 0.0001019
    // / 2 * 0.5, about 0.0051. A column without usable neighbours is reset to 0.
    if (count > 0) Bdzsurface[b] += D * 0.0001019 / count * Relaxation[4];
    else Bdzsurface[b] = 0.0;
  }
}

}  // namespace

// Limits p' in place in the columns of block 1, so a cell visited later is compared with
// neighbours that may already have been limited.
void EdgeCellPressureCorrectionLimit() {
  double* pc = Cf;
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  for (int i = std::max(r.istart, 0); i <= r.iend && i <= inumber + 1; ++i) {
    for (int j = std::max(r.jstart, 0); j <= r.jend && j <= jnumber + 1; ++j) {
      int c = static_cast<int>(zval[i][j][0]);
      for (int steps = 0; c > 0 && c <= NoCells && steps <= znumber + 2; c = Ccellt[c], ++steps) {
        const int nbs[4] = {Ccelln[c], Ccelle[c], Ccells[c], Ccellw[c]};
        double lo = 1e20, hi = -1e20;
        int count = 0;
        for (int nb : nbs) {
          if (nb <= 0) continue;
          const double v = P(pc, nb);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
          ++count;
        }
        // Cells with all four neighbours are not limited. With none, lo would still lie above hi,
        // which std::clamp does not allow.
        if (count < 1 || count > 3) continue;
        const int b = Cbedcell[c];
        // A bed area of 4 gives d = 1962, so neighbours at 100 and 300 allow p' from -1862 to
        // 2262. Without a bed cell d is 0 and p' must stay within the neighbours' range.
        const double d = 981.0 * std::sqrt(b > 0 ? std::max(Barea[b], 0.0) : 0.0);
        StoreRelaxed(pc, c, std::clamp(P(pc, c), lo - d, hi + d));
      }
    }
  }
}

void ApplyPressureCorrection(int n, int firstSurface, int lastSurface, int firstCell, int lastCell) {
  double* pc = Cf;
  const double limit51 = PressureCorrectionFormIs(kCorrectionVelocityLimit) ? ComputeLimit51() : 0.0;
  if (F372Option == 1) EdgeCellPressureCorrectionLimit();
  // Any positive value ends the routine here, before fluxes and velocities are touched; values
  // other than 100 and 101 leave the pressure alone as well.
  if (F258Option > 0) {
    if (F258Option == 100) {
      for (int c = firstCell; c <= lastCell; ++c) StoreRelaxed(Cpres, c, 0.2 * Csource[c]);
    } else if (F258Option == 101) {
      for (int c = firstCell; c <= lastCell; ++c)
        StoreRelaxed(Cpres, c, LoadRelaxed(Cpres, c) + 0.2 * Csource[c]);
    }
    return;
  }
  CorrectFluxes(firstSurface, lastSurface, pc);
  if (F7CorrectFlag) ReverseOutwardCells(n, firstCell, lastCell);
  CorrectCellVelocities(firstCell, lastCell, pc, limit51);
  if (F271Option == 1 || F271Option == 2) ColumnLevelEstimate(firstCell, lastCell, pc);
  if (PressureFromCorrection()) {
    for (int c = firstCell; c <= lastCell; ++c)
      StoreRelaxed(Cpres, c, LoadRelaxed(Cpres, c) + PressureRelaxation * P(pc, c));
  }
  if (F437Option > 0) SetCornerColumnPressure(firstCell, lastCell);
  if (F372Option == 2 && FlowSlideFlag.load() == 1) {
    for (int c = firstCell; c <= lastCell; ++c) {
      double p = std::max(0.0, LoadRelaxed(Cpres, c));
      // The upper bound applies only to a top cell that has a cell below it; negative pressures
      // are cut to 0 in every cell.
      if (Ccellt[c] == 0 && Ccellb[c] != 0) p = std::min(p, 9810.0 * Ckdist[c]);
      StoreRelaxed(Cpres, c, p);
    }
  }
  if (SurfaceMethodIs(kTopBalanceCells)) {
    for (int c = firstCell; c <= lastCell; ++c) {
      const int b = Ccellb[c];
      if (Ccellt[c] != 0 || b <= 0) continue;
      const double den = 2.0 * Ckdist[c] + Ckdist[b];
      if (den <= 0.0) continue;
      // Interpolates linearly between 0 at the top of the cell and the pressure at the centre of
      // the cell below. Half heights of 0.1 and 0.2 give den = 0.4, so 400 below becomes 100 here.
      // It comes last because it replaces what the earlier steps stored.
      StoreRelaxed(Cpres, c, LoadRelaxed(Cpres, b) * Ckdist[c] / den);
    }
  }
}

namespace {

void RunChunks(int n, int cellChunk, int surfChunk) {
  // The number of chunks follows NoThreads and not the actual team, so the cuts stay the same when
  // the team has another size and a thread may then take several chunks or none.
  const int nchunks = NoThreads > 0 ? NoThreads : 1;
#pragma omp parallel
  {
    const Share share = DealShare(nchunks, TeamSize(), TeamThread());
    for (int k = share.begin + 1; k <= share.begin + share.count; ++k) {
      int fs, ls, fc, lc;
      ChunkBySize(FirstSurface, LastSurface, nchunks, surfChunk, k, &fs, &ls);
      ChunkBySize(FirstCell, LastCell, nchunks, cellChunk, k, &fc, &lc);
      // Faces and cells are cut separately, so chunk k of the faces need not border on chunk k of
      // the cells.
      ApplyPressureCorrection(n, fs, ls, fc, lc);
    }
  }
}

}  // namespace

void ApplyPressureCorrectionParallel(const PressureCorrectionChunks* data) {
  RunChunks(data->n, data->cellChunk, data->surfChunk);
}

// Takes only the iteration number from the record; the chunk sizes come from the shared
// CellChunkSize and SurfaceChunkSize, which must be set beforehand.
void ApplyPressureCorrectionParallel2(const PressureCorrectionChunks* data) {
  RunChunks(data->n, CellChunkSize, SurfaceChunkSize);
}
