/*
 * Adds the optional drag, force and damping terms of the velocity component in EquationNo to the
 * cell arrays Cap and Csource. Drag goes into Cap as a coefficient on the unknown velocity, while
 * the buoyancy forces go into Csource. AddVelocitySources runs the full sequence: forces, damping
 * of marked cells, extra under-relaxation, then face and area losses. The order counts, because
 * relaxation scales whatever Cap holds at that moment. Column terms climb from a bottom cell
 * through Ccellt, with a step limit that ends the walk even if the links form a loop.
 */
#include "flow/velocity_sources.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "flow/baroclinic.h"
#include "flow/driver_state.h"
#include "flow/inflow.h"
#include "flow/nested_boundary.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/vegetation.h"
#include "flow/wall_laws.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "model/surfaces.h"
#include "model/cell_shape_options.h"
#include "solver/active_range.h"
#include "solver/density.h"
#include "solver/schemes.h"
#include "solver/sources.h"

namespace {

constexpr double kBedFormFactor = 9810.0 / 676.0;  // 14.511834319526628
constexpr double kGravity = 9.81;

bool Cell(int c) { return c >= 1 && c <= NoCells; }
bool Surface(int s) { return s >= 1 && s <= NoSurfaces; }
double Speed(int c) { return std::hypot(Cxvel[c], Cyvel[c]); }

// Bottom cell of the column at grid point (i, j), 0 when there is none.
int BottomCellAt(int i, int j) {
  // Slot 0 of zval[i][j] holds a cell number stored as a floating-point value. DepthAt reads slots
  // 1 and znumber without any range check, so its callers must test i and j first.
  if (!zval || i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return Cell(c) ? c : 0;
}

double DepthAt(int i, int j) { return zval[i][j][znumber] - zval[i][j][1]; }

// Calls fn(c) for the cells of a column from c upward, at most znumber + 2 of them.
template <class Fn>
void ForColumnUp(int c, Fn fn) {
  for (int steps = 0; Cell(c) && steps <= znumber + 2; ++steps) {
    fn(c);
    c = Ccellt[c];
  }
}

}  // namespace

void RelaxByHalf(int c) {
  Cap[c] *= 2.0;
  // Cap is already doubled here, so the source gains the old Cap times Cf. With Cap 10 and Cf 2,
  // Cap becomes 20 and the source grows by 20; once the solution stops changing, the extra 10 x 2
  // on both sides cancels.
  Csource[c] += 0.5 * Cap[c] * Cf[c];
}

bool SteepCell(int c) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  const int s = Csurfb[c];
  // Missing arrays, a cell without a bed cell and a zero Faz all count as not steep, which also
  // avoids a division by zero.
  if (!Barea || b < 1 || b > NoBedCells || !Surface(s) || Faz[s] == 0.0) return false;
  return Barea[b] / Faz[s] > 1.1;
}

void RelaxTriangularCells() {
  if (!Ctrekant) return;
  for (int c = FirstCell; c <= LastCell; ++c)
    if (Ctrekant[c] > 0) RelaxByHalf(c);
}

void RelaxSteepCells() {
  if (F291_2 < 1 || F291_2 > 3) return;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (!SteepCell(c)) continue;
    if (F291_2 == 1 && (Ccellb[c] || Ccellt[c])) continue;
    RelaxByHalf(c);
    // A neighbour shared by two steep cells is relaxed once for each, which alone makes its Cap
    // four times as large.
    if (F291_2 == 3)
      for (int nb : {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]})
        if (Cell(nb)) RelaxByHalf(nb);
  }
}

void AddTemperatureBuoyancy() {
  if (!Cwq || !Cwq[0]) return;
  const double ref = WaterDensity(F75_1);
  for (int c = FirstCell; c <= LastCell; ++c) Csource[c] += 1000.0 * Cvolume[c] * (ref - WaterDensity(Cwq[0][c]));
}

void AddMarkedCellDamping() {
  if (!Cmark) return;
  for (int c = FirstCell; c <= LastCell; ++c)
    if (Cmark[c] == 1) Cap[c] += 1000.0 * Cvolume[c];
}

void AddSedimentBuoyancy() {
  if (!Cconc || !Cconc[0]) return;
  // SedimentDensity is relative to water: 2.65 with F18_1 = 1 gives 9810 x 1.65 = 16186.5 per unit
  // of volume and concentration.
  const double weight = 1000.0 * kGravity * (SedimentDensity - 1.0) * F18_1;
  for (int c = FirstCell; c <= LastCell; ++c) Csource[c] -= Cvolume[c] * weight * Cconc[0][c];
}

void AddBedFormDrag() {
  if (EquationNo < 1 || EquationNo > 3 || NoBlocks < 1) return;
  if (!Bformheight) {
    LogOnce("AddBedFormDrag heights", "AddBedFormDrag: no bed-form heights, no bed-form drag\n");
    return;
  }
  const int first = std::max(BlockTable[1].firstcell, 1), last = std::min(BlockTable[1].lastcell, NoCells);
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    const int b = Cbedcell[c];
    if (b < 1 || b > NoBedCells) continue;
    int n = 0, top = c;
    double depth = 0.0;
    // The count, depth and top cell must be known before the common addend can be formed, hence a
    // second walk below.
    ForColumnUp(c, [&](int x) {
      ++n;
      depth += 2.0 * Ckdist[x];
      top = x;
    });
    const double height = Bformheight[b];
    if (!(depth > 0.0)) continue;
    const double kf = std::pow(1.1 * height * (1.0 - std::exp(-25.0 * height / (7.3 * depth))), 0.333);
    // With n = 4, a top speed of 1 and kf = 0.5 each cell gets 14.51 x 0.25 x 0.5 / 4 = 0.45. A
    // bed-form height of 0 makes kf 0 and adds nothing.
    const double add = kBedFormFactor * (Speed(top) / n) * kf / n;
    ForColumnUp(c, [&](int x) { Cap[x] += add; });
  }
}

void AddAreaDrag() {
  if (!Barea) return;
  for (int r = 1; r <= std::min(G22Count, kG22Capacity); ++r) {
    const G22Record& g = G22Records[r];
    const double z1 = g.value1, z2 = g.value2, coef = g.value3;
    for (int i = std::max(g.i1, 0); i <= std::min(g.i2, inumber + 1); ++i)
      for (int j = std::max(g.j1, 0); j <= std::min(g.j2, jnumber + 1); ++j) {
        const int c0 = BottomCellAt(i, j);
        if (c0 == 0) continue;
        const int b = Cbedcell[c0];
        if (b < 1 || b > NoBedCells) continue;
        const double side = std::sqrt(std::max(Barea[b], 0.0));
        ForColumnUp(c0, [&](int c) {
          // Overlap of the cell with the band z1..z2: a cell from 1.0 to 2.0 and a band from 1.5
          // to 3.0 give 0.5, and a cell outside the band gives 0.
          double inside = std::max(0.0, std::min(Czcenter[c] + Ckdist[c], z2) - std::max(Czcenter[c] - Ckdist[c], z1));
          // Below 0.7 the drag force is quadratic in the velocity, from 0.7 up it is linear.
          if (coef < 0.7) inside *= Speed(c);
          Cap[c] += 1000.0 * inside * coef * side;
        });
      }
  }
}

void AddShallowFaceLoss() {
  if (NoBlocks < 1 || !zval) return;
  const BlockRecord& blk = BlockTable[1];
  // One face between the bottom cells c and e (face s, on the grid points p and q).
  auto face = [](int c, int e, int s, int pi, int pj, int qi, int qj) {
    if (!Cell(e) || !Surface(s) || Fflagflow[s] != 1) return;
    if (pi < 0 || qi < 0 || pj < 0 || qj < 0 || pi > inumber + 1 || qi > inumber + 1 || pj > jnumber + 1 ||
        qj > jnumber + 1)
      return;
    const double d = std::max(0.0, DepthAt(pi, pj) + DepthAt(qi, qj));
    const double heights = Ckdist[c] + Ckdist[e];
    if (!(heights > 0.0)) return;
    // Mean depth at the two grid points over the mean height of the two cells. Depths 0.2 and 0.4
    // with half heights of 0.5 give r = 0.3 and a loss of 0.91 x 1000 = 910; from r = 0.5 up
    // nothing is added.
    const double r = 0.5 * d / heights;
    if (!(r < 0.5)) return;
    const double loss = (1.0 - r * r) * 1000.0;
    // Both columns upward, pair by pair, with the normal of the bed-level face.
    for (int steps = 0; Cell(c) && Cell(e) && steps <= znumber + 2; ++steps) {
      for (int x : {c, e}) Cap[x] += std::fabs(Cxvel[x] * Fvec_x[s] + Cyvel[x] * Fvec_y[s]) * loss;
      c = Ccellt[c];
      e = Ccellt[e];
    }
  };
  // East faces here and north faces below: a face is treated from one side only, so its loss is
  // not added twice.
  for (int i = blk.istart; i <= blk.iend - 1; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int c = BottomCellAt(i, j);
      if (c) face(c, Ccelle[c], Csurfe[c], i, j, i, j - 1);
    }
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend - 1; ++j) {
      const int c = BottomCellAt(i, j);
      if (c) face(c, Ccelln[c], Csurfn[c], i, j, i - 1, j);
    }
}

void AddRoughnessLayerDrag(int first, int last) {
  if (EquationNo != 1 && EquationNo != 2) return;
  first = std::max(first, 1);
  last = std::min(last, NoCells);
  // Cell by cell, so that a chunk writes only its own cells even when it cuts a column.
  for (int x = first; x <= last; ++x) {
    if (Ccellt[x] == 0) continue;  // the top cell never receives the term
    // Down to the bed: the bottom cell and the height of x above the bed.
    int bottom = x;
    double below = 0.0;
    for (int steps = 0; Ccellb[bottom] != 0 && steps <= znumber + 2; ++steps) {
      bottom = Ccellb[bottom];
      below += 2.0 * Ckdist[bottom];
    }
    const double ks = Croughness[bottom];
    const double z = below + Ckdist[x];
    if (!(ks > 0.0) || z > ks) continue;
    // Reference speed: the first cell with a cell above whose centre lies above ks.
    double uref = 0.0, height = 0.0;
    int c = bottom;
    for (int steps = 0; Cell(c) && Ccellt[c] != 0 && steps <= znumber + 2; ++steps) {
      // The test uses the cell centre, as height is the level of the cell's bottom above the bed.
      // When no cell qualifies, uref stays 0 and the whole speed of x counts as excess.
      if (height + Ckdist[c] > ks) {
        uref = Speed(c);
        break;
      }
      height += 2.0 * Ckdist[c];
      c = Ccellt[c];
    }
    // Only speed above a linear profile, 0 at the bed and uref at ks, is damped. With z / ks =
    // 0.5, uref = 0.6 and a speed of 0.5 the excess is 0.2, or 200 before volume and F189_2.
    Cap[x] += std::max(0.0, 1000.0 * (Speed(x) - (z / ks) * uref)) * Cvolume[x] * F189_2;
  }
}

void WallPressureRoughnessParallel() {
  const int first = FirstCell, last = LastCell;
  const int chunks = NoThreads > 0 ? NoThreads : 1;
  const int size = CellChunkSize > 0 ? CellChunkSize : last - first + 1;
  ForEachChunk(first, last, chunks, size, [](int from, int to) {
    // Must come first in the chunk, and it wipes terms added to these cells before this call.
    // Other chunks do the same at the same time, which is why AddRoughnessLayerDrag keeps to its
    // range.
    for (int c = from; c <= to; ++c) Cap[c] = Csource[c] = 0.0;
    ApplyWallLaws(from, to);
    AddPressureForces(from, to);
    if (F189Option > 0) AddRoughnessLayerDrag(from, to);
  });
}

void AddSpecialBlockDamping() {
  int blk = 0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (BlockTable[b].special == 1) blk = b;
  if (blk == 0 || !Bcellb) return;
  const int first = std::max(BlockTable[blk].firstbed, 1), last = std::min(BlockTable[blk].lastbed, NoBedCells);
  for (int b = first; b <= last; ++b) {
    const int bottom = Bcellb[b];
    if (!Cell(bottom)) continue;
    const int c = Ccellt[bottom];
    // A column of one cell has no second cell to damp and is skipped.
    if (!Cell(c) || !Surface(Csurfb[c]) || !(Ckdist[c] > 0.0)) continue;
    Cap[c] += Fareas[Csurfb[c]] * F338_1 / Ckdist[c];
  }
}

void AddVelocityForceTerms() {
  const int eq = EquationNo;
  ApplyInflowBoundary();
  if (F115Option > 0) ApplyVegetation();
  if (F498_1 == 1) AddBedFormDrag();
  StampTiming(5);
  if (F181Option > 0 || F135Option > 0) AddGravityTerms(eq, FirstCell, LastCell);
  if (NoNestSurf > 0) ApplyNestedBoundary();
  if (Wind[0] > 1e-10 && eq != 3) AddWindStress(eq);
  // BuoyancyOn decides between this force and the temperature buoyancy of the next line, so the
  // two never act together.
  if (F67Option == 1 && BuoyancyOn == 0) AddBaroclinicForces();
  if (BuoyancyOn == 1 && eq == 3) AddTemperatureBuoyancy();
  if (CoriolisOn == 1) AddCoriolisTerms();
  if (F18_1 > 0.001 && eq == 3) AddSedimentBuoyancy();
  if (eq >= 1 && eq <= kMaxEquationNo && EquationScheme[eq] > 9) AddTvdCorrection(FirstSurface, LastSurface);
}

void AddVelocitySources() {
  AddVelocityForceTerms();
  // Placed before the relaxation, so a marked cell that is relaxed once carries 2000 instead of
  // 1000 per unit volume.
  if (F96_1 == 1) AddMarkedCellDamping();
  if (CellShapeIs(kTriangleRelaxed)) RelaxTriangularCells();
  RelaxSteepCells();
  if (F341_1 > 0) AddShallowFaceLoss();
  if (G22Count > 0) AddAreaDrag();
}
