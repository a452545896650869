// Levels of nested blocks (F 238 3 and 5): every grid point of a finer block takes the water
// level of the nearest parent column, and the copied levels are smoothed, so that the nested
// surface continues the parent's.
#include <algorithm>
#include <cmath>

#include "grid/nested.h"
#include "model/structured.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// Parent bed cell of column (i, j): Bparent of the bed cell of its bottom cell (0 when dry).
int ParentOf(int i, int j) {
  if (!InStructuredTables(i, j)) return 0;
  const int bed = Cbedcell[Bottom(i, j)];
  if (bed < 0 || bed > NoBedCells) return 0;
  const int w = Bparent[bed];
  return w >= 1 && w <= NoBedCells ? w : 0;
}

void Smooth(int p, int q) {
  Z(p, q) = 0.5 * Z(p, q) + 0.125 * (Z(p - 1, q) + Z(p + 1, q) + Z(p, q - 1) + Z(p, q + 1));
}

// A block the flow computes on (not an appended column or multigrid block, not a slide).
bool FlowBlock(const BlockRecord& r) { return r.gridlevel == 0 && r.appendkind == 0 && r.special == 0; }

// Parameters (s, t) of point (x, y) in the quadrilateral of column (i, j), its corners
// (i-1, j-1), (i, j-1), (i, j), (i-1, j) at (0,0), (1,0), (1,1), (0,1); false when the point
// lies outside it.
bool InColumn(int i, int j, double x, double y, double* s, double* t) {
  const double x0 = xcoord[i - 1][j - 1], x1 = xcoord[i][j - 1], x2 = xcoord[i][j], x3 = xcoord[i - 1][j];
  const double y0 = ycoord[i - 1][j - 1], y1 = ycoord[i][j - 1], y2 = ycoord[i][j], y3 = ycoord[i - 1][j];
  const double size = std::fabs(x2 - x0) + std::fabs(y2 - y0) + std::fabs(x1 - x3) + std::fabs(y1 - y3);
  if (!(size > 0.0)) return false;
  double a = 0.5, b = 0.5;
  for (int n = 0; n < 20; ++n) {
    const double fx = (1 - a) * (1 - b) * x0 + a * (1 - b) * x1 + a * b * x2 + (1 - a) * b * x3 - x;
    const double fy = (1 - a) * (1 - b) * y0 + a * (1 - b) * y1 + a * b * y2 + (1 - a) * b * y3 - y;
    const double xa = (1 - b) * (x1 - x0) + b * (x2 - x3), xb = (1 - a) * (x3 - x0) + a * (x2 - x1);
    const double ya = (1 - b) * (y1 - y0) + b * (y2 - y3), yb = (1 - a) * (y3 - y0) + a * (y2 - y1);
    const double det = xa * yb - xb * ya;
    if (!(std::fabs(det) > 0.0)) return false;
    a -= (fx * yb - fy * xb) / det;
    b -= (fy * xa - fx * ya) / det;
  }
  constexpr double kEdge = 1e-7;
  if (!(a > -kEdge && a < 1 + kEdge && b > -kEdge && b < 1 + kEdge)) return false;
  *s = std::clamp(a, 0.0, 1.0);
  *t = std::clamp(b, 0.0, 1.0);
  return true;
}

// The parent's level at (x, y): the levels of its grid points, bilinear over the column that
// holds the point; false when no column of a block of nesting level `level` holds it. The
// levels count from 0 (the main block) but need not follow one another.
bool ParentLevel(int level, double x, double y, double* z) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level != level || !FlowBlock(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        double s = 0.0, t = 0.0;
        if (!InColumn(i, j, x, y, &s, &t)) continue;
        *z = (1 - s) * (1 - t) * Z(i - 1, j - 1) + s * (1 - t) * Z(i, j - 1) + s * t * Z(i, j) + (1 - s) * t * Z(i - 1, j);
        return true;
      }
  }
  return false;
}

}  // namespace

void NestedLevelsOnTheParents() {
  if (!xcoord || !ycoord || !zval) return;
  for (int b = 2; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level <= 0 || !FlowBlock(r)) continue;
    for (int p = r.istart - 1; p <= r.iend; ++p)
      for (int q = r.jstart - 1; q <= r.jend; ++q) {
        double z = 0.0;
        bool held = false;
        for (int lv = r.level - 1; lv >= 0 && !held; --lv) held = ParentLevel(lv, xcoord[p][q], ycoord[p][q], &z);
        if (held) Z(p, q) = std::max(z, Zb(p, q));
      }
  }
}

void ShiftNestedLevelsOntoTheParents() {
  if (!xcoord || !ycoord || !zval) return;
  for (int b = 2; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level <= 0 || !FlowBlock(r)) continue;
    double sum = 0.0;
    int n = 0;
    for (int p = r.istart - 1; p <= r.iend; ++p)
      for (int q = r.jstart - 1; q <= r.jend; ++q) {
        if (!(Z(p, q) > Zb(p, q))) continue;
        double z = 0.0;
        bool held = false;
        for (int lv = r.level - 1; lv >= 0 && !held; --lv) held = ParentLevel(lv, xcoord[p][q], ycoord[p][q], &z);
        if (!held) continue;
        sum += z - Z(p, q);
        ++n;
      }
    if (n == 0) continue;
    const double shift = sum / n;
    for (int p = r.istart - 1; p <= r.iend; ++p)
      for (int q = r.jstart - 1; q <= r.jend; ++q)
        if (Z(p, q) > Zb(p, q)) Z(p, q) = std::max(Z(p, q) + shift, Zb(p, q));
  }
}

void SurfaceFromParentBlock() {
  if (!Bparent || !Cbedcell) return;
  Bparent[0] = 0;
  if (F238Option == 5) MapNestedBedCells();
  for (int b = 2; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level <= 0) continue;
    // Copy the top level of the parent column, trying the four neighbour columns of a
    // column without a parent.
    for (int q = r.jstart - 1; q <= r.jend; ++q)
      for (int p = r.istart - 1; p <= r.iend; ++p) {
        const int pc = std::max(p, r.istart), qc = std::max(q, r.jstart);
        int w = ParentOf(pc, qc);
        const int tries[4][2] = {{pc + 1, qc}, {pc - 1, qc}, {pc, qc + 1}, {pc, qc - 1}};
        for (int t = 0; t < 4 && w == 0; ++t) w = ParentOf(tries[t][0], tries[t][1]);
        if (w == 0 || Bcellb[w] < 1) continue;
        const int T = Top(Bcellb[w]);
        Z(p, q) = TopLevel(T);
      }
    // Two sweeps over the inner points, forward and back, in place.
    for (int q = r.jstart; q <= r.jend - 1; ++q)
      for (int p = r.istart; p <= r.iend - 1; ++p) Smooth(p, q);
    for (int q = r.jend - 1; q >= r.jstart; --q)
      for (int p = r.iend - 1; p >= r.istart; --p) Smooth(p, q);
  }
}
