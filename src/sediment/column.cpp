/*
 * Sums a water column from its bottom cell upward and answers small questions the transport
 * formulas ask about a block, its grid neighbours and the roughness of its bed.
 */
#include "sediment/column.h"

#include <cmath>

#include "grid/grid_index.h"
#include "model/arrays.h"

double HorizontalSpeed(int c) { return std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]); }

ColumnSums SumColumn(const char* routine, int bottom) {
  ColumnSums s;
  s.cells = WalkColumnUp(routine, bottom, [&](int c) {
    s.kd_sum += Ckdist[c];
    s.speed_kd += HorizontalSpeed(c) * Ckdist[c];
    s.top = c;
  });
  s.h = 2.0 * s.kd_sum;
  return s;
}

int DryNeighbours(int n, int i, int j) {
  const BlockRecord& r = BlockTable[n];
  int dry = 0;
  const int di[4] = {-1, 1, 0, 0}, dj[4] = {0, 0, -1, 1};
  for (int k = 0; k < 4; ++k) {
    const int a = i + di[k], e = j + dj[k];
    // Positions outside the block are passed over, not counted as dry.
    if (a < r.istart || a > r.iend || e < r.jstart || e > r.jend || !InStructuredTables(a, e)) continue;
    const double v = zval[a][e][0];  // the bottom cell as a double: 0 when it truncates to 0
    if (v > -1.0 && v < 1.0) ++dry;
  }
  return dry;
}

bool FormulaBlock(int n) { return BlockTable[n].active == 1; }

// With d90 = 0.001 and ks = 0.048 the ratio is 0.0625 and the factor 0.5.
double GrainShearFactor(int c, double d90) {
  const double ks = Croughness[c];
  if (!(ks > 0.0)) return 1.0;
  return std::pow(std::min(3.0 * d90 / ks, 1.0), 0.25);
}
