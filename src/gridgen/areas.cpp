// Plan areas of the water columns and the wet/dry depth thresholds derived from them.
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"

namespace {
// Both passes below use this filter, so the thresholds come only from columns whose area was
// computed here.
bool TakesPart(const BlockRecord& b) { return b.gridlevel == 0; }

// The column's corners must lie inside the [i][j] tables.
bool ColumnInTables(int i, int j) { return i >= 1 && j >= 1 && i < StructRows && j < StructCols; }
}  // namespace

// Needs the corner coordinates in place. Columns outside the level 0 blocks or the tables keep the
// area they had.
void ComputeCellAreas2D() {
  if (!ColumnArea || !xcoord || !ycoord) return;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        // Column [i][j] also reads the corners at i - 1 and j - 1, hence the lower bound of 1.
        if (!ColumnInTables(i, j)) continue;
        // Half the cross product of the two diagonals.
        const double a = 0.5 * std::fabs((xcoord[i][j] - xcoord[i - 1][j - 1]) *
                                             (ycoord[i - 1][j] - ycoord[i][j - 1]) -
                                         (ycoord[i][j] - ycoord[i - 1][j - 1]) *
                                             (xcoord[i - 1][j] - xcoord[i][j - 1]));
        // A 2 by 3 rectangle gives 0.5 * |6 + 6| = 6. Collapsed columns get exactly zero.
        ColumnArea[i][j] = a < 1e-20 ? 0.0 : a;
      }
  }
}

// Run after ComputeCellAreas2D, since it reads ColumnArea without a null check.
double ComputeF94Thresholds() {
  double amax = 0.0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j)
        if (ColumnInTables(i, j) && ColumnArea[i][j] > amax) amax = ColumnArea[i][j];
  }
  // A largest area of 100 gives 1.0 here and 0.05 for F94Value1; with no positive area both become
  // 0.
  F94Value2 = 0.1 * std::sqrt(amax);
  F94Value1 = 0.05 * F94Value2;
  if (DebugLetter == 'D') {
    Log("Computed F 94 parameters to %lf %lf\n", F94Value1, F94Value2);
    return 0.0;
  }
  return F94Value2;
}
