// Small helpers shared by the slide routines: which block holds the soil of the slides, the
// top cell and top level of a column, and the heights of its cells. Every walk is bounded.
#pragma once

#include <algorithm>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/blocks.h"

namespace slides {

// Unit weights (N/m3) of saturated soil and of water, and the relative weights of soil above
// and below the groundwater level that the safety factors use.
constexpr double kSoilWeight = 13600.0;
constexpr double kWaterWeight = 9810.0;
constexpr double kDryRelativeWeight = 1.36;
constexpr double kWetRelativeWeight = 0.825;
// Cohesion scale (Pa) of the depth factor and the strength height of the slide search.
constexpr double kCohesionScale = 17903.25;
// A right angle in radians, as the shear-force geometry takes it.
constexpr double kRightAngle = 1.570796326;
// Coefficient that marks a column as fixed in the plan equations of the slide search.
constexpr double kFixed = 1e20;

inline int BlockCount() { return std::clamp(NoBlocks, 0, kBlockTableSize - 1); }

// The last block whose special field is 1 (the soil block the slide search works on), 0 when
// there is none.
inline int LastSlideBlock() {
  for (int n = BlockCount(); n >= 1; --n)
    if (BlockTable[n].special == 1) return n;
  return 0;
}
// The first such block.
inline int FirstSlideBlock() {
  for (int n = 1; n <= BlockCount(); ++n)
    if (BlockTable[n].special == 1) return n;
  return 0;
}

inline bool CellOk(int c) { return c >= 1 && c <= NoCells; }
inline bool BedOk(int b) { return b >= 1 && b <= NoBedCells; }
inline bool PointOk(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }

// The first and last bed cell of a block, within the bed cells that exist.
inline int FirstBed(const BlockRecord& r) { return std::max(r.firstbed, 1); }
inline int LastBed(const BlockRecord& r) { return std::min(r.lastbed, NoBedCells); }

// Bottom cell of the column of bed cell b, 0 when there is none.
inline int Bottom(int b) { return BedOk(b) && CellOk(Bcellb[b]) ? Bcellb[b] : 0; }

// Top cell of the column that starts at cell c.
inline int TopCell(const char* routine, int c) {
  int top = c;
  WalkColumnUp(routine, c, [&](int d) { top = d; });
  return top;
}
// Level of the top face of the column that starts at cell c.
inline double TopLevel(const char* routine, int c) {
  const int t = TopCell(routine, c);
  return Czcenter[t] + Ckdist[t];
}
// Total height of the cells of the column that starts at cell c, and of those above c.
inline double ColumnHeight(const char* routine, int c) {
  double h = 0.0;
  WalkColumnUp(routine, c, [&](int d) { h += 2.0 * Ckdist[d]; });
  return h;
}
inline double HeightAbove(const char* routine, int c) { return ColumnHeight(routine, c) - 2.0 * Ckdist[c]; }

// Bed cell of column (i, j), 0 when there is none.
inline int BedAt(int i, int j) {
  if (!PointOk(i, j) || !BedCellOf) return 0;
  const int b = BedCellOf[i][j];
  return BedOk(b) ? b : 0;
}
// Top level of grid point (i, j).
inline double TopAt(int i, int j) { return zval[i][j][znumber]; }

// Groundwater level of column (i, j), 0 without a bed cell.
inline double GroundwaterAt(int i, int j) {
  const int b = BedAt(i, j);
  return b > 0 ? Bgroundwater[b] : 0.0;
}

// The columns of slide slot m on the first slide block: fn(r, i, j, b, c0, w) for each column
// (i, j) flagged with the slot's label, b its bed cell, c0 its bottom cell and w the plan area
// of c0's top face (the weight of the safety-factor sums). Nothing without a slide block.
template <class F>
void ForSlotColumns(int m, F fn) {
  const int block = FirstSlideBlock();
  if (block <= 0 || !Bflag || !Bslidelevel) return;
  const BlockRecord& r = BlockTable[block];
  for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
    for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j) {
      const int b = BedAt(i, j);
      const int c0 = static_cast<int>(zval[i][j][0]);
      if (b == 0 || Bflag[b] != BVal[m] || !CellOk(c0)) continue;
      fn(r, i, j, b, c0, Csurft[c0] > 0 ? Faz[Csurft[c0]] : 0.0);
    }
}

// Cohesion of the soil above the slide surface of bed cell b: on a layered slide block (more
// cells than bed cells) the part above the lowest slide level reached takes F 334 second value.
inline double ColumnCohesion(const BlockRecord& r, int b) {
  const bool layered = (r.lastcell - r.firstcell) != (r.lastbed - r.firstbed);
  double c = SlideCohesion;
  if (layered && Bslidework1 && Bslidelevel[b] > Bslidework1[b] + 0.01) c *= F334_2;
  return c;
}

}  // namespace slides
