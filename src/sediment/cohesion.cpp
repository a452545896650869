/*
 * Fills the cohesion table Bcohesion and keeps its surface layer up to date; CriticalShearStress
 * adds the entries to the critical shear of a grain size. InitCohesion gives all layers one
 * uniform value and, in mode 2, overwrites it from a file. UpdateCohesion later rewrites one layer
 * per column of block 1, either from the depth table or by the rule CohesionOption selects. Modes
 * 5 to 7 also keep a reference bed level in Bcohesion2 from call to call; it is compared and
 * lowered here but not given its first value.
 */
#include "sediment/cohesion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/scan.h"
#include "model/sediment_options.h"

namespace {

// Exit code of a "cohesion" file that cannot be used.
constexpr int kCohesionFileError = -5;

// Starting at 1 keeps the corners i - 1 and j - 1 used by Mean and MeanLevel inside the arrays.
bool InGrid(int i, int j) { return i >= 1 && j >= 1 && i <= inumber && j <= jnumber && i < StructRows && j < StructCols; }

// A bed number outside 1 .. NoBedCells also comes back as 0, so callers test for 0 alone.
int BedOf(int i, int j) {
  if (!InGrid(i, j)) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

// Means over the four corners of column (i, j).
double Mean(double** plane, int i, int j) {
  return 0.25 * (plane[i][j] + plane[i - 1][j] + plane[i - 1][j - 1] + plane[i][j - 1]);
}
double MeanLevel(int k, int i, int j) {
  return 0.25 * (zval[i][j][k] + zval[i - 1][j][k] + zval[i - 1][j - 1][k] + zval[i][j - 1][k]);
}

int LayersWithCohesion() { return std::min(NoLayers, LayerRows - 1); }

void ReadCohesionFile(FILE* f) {
  const ScanSource src{"cohesion", kCohesionFileError};
  // Bounds the loop by the column count with a margin: a 10 by 5 grid gives 12 * 7 + 1 = 85
  // records.
  const long most = static_cast<long>(inumber + 2) * (jnumber + 2) + 1;
  int used = 0;
  for (long record = 1; record <= most; ++record) {
    int i = 0, j = 0;
    double c1 = 0.0, c0 = 0.0;
    if (ScanChecked(f, src, "%d %d %lf %lf", &i, &j, &c1, &c0) != 4) break;
    double more[5000];
    // With 5 layers a record has 3 further values, for layers 2, 3 and 4.
    const int extra = NoLayers > 2 ? std::min(NoLayers - 2, 5000) : 0;
    bool whole = true;
    for (int k = 0; k < extra && whole; ++k) whole = ScanChecked(f, src, "%lf", &more[k]) == 1;
    if (!whole) break;
    // The column is checked after the whole record is consumed, so skipping it leaves the file at
    // the start of the next one.
    const int b = BedOf(i, j);
    if (!b) {
      Log("Warning: record %ld of the 'cohesion' file names the column i = %d, j = %d, which is outside the grid or "
          "has no bed cell; it is skipped\n",
          record, i, j);
      continue;
    }
    // The record names layer 1 before layer 0.
    if (LayersWithCohesion() >= 2) Bcohesion[1][b] = c1;
    Bcohesion[0][b] = c0;
    for (int k = 0; k < extra && k + 2 < LayerRows; ++k) Bcohesion[k + 2][b] = more[k];
    ++used;
  }
  Log("Read %d records of the 'cohesion' file\n", used);
}

}  // namespace

int InitCohesion() {
  if (CohesionOption == 0) return 0;
  if (!Bcohesion) return 1;
  for (int n = 1; n <= std::min(NoBlocks, kBlockTableSize - 1); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (r.appendkind != 0 || r.gridlevel != 0) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, inumber); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, jnumber); ++j) {
        const int b = BedOf(i, j);
        if (!b) continue;
        double value = F385_2;
        if (CohesionOption == 4 && MeanLevel(znumber, i, j) - MeanLevel(1, i, j) > F94Value1) value = 0.0;
        for (int l = 0; l < LayersWithCohesion(); ++l) Bcohesion[l][b] = value;
      }
  }
  // The file comes after the uniform fill, so columns it does not name keep F385_2.
  if (CohesionOption == 2) {
    FILE* f = OpenOptional("cohesion", "r", -20);
    if (!f) return -20;
    ReadCohesionFile(f);
    std::fclose(f);
  }
  return 1;
}

namespace {

// Cohesion from the erosion depth e by the F 330 table (depths rising).
double TableCohesion(double e) {
  // Needs at least one table row; UpdateCohesion calls only when F330Count >= 1.
  const int n = std::min(F330Count, 99);
  if (e < F330Depth[0]) return F330Cohesion[0];
  if (e > F330Depth[n - 1]) return F330Cohesion[n - 1];
  for (int k = 1; k < n; ++k)
    if (F330Depth[k] > e) {
      // Depths 1 and 3 with cohesions 10 and 20 give, at e = 1.5, t = 0.75 and 0.75 * 10 + 0.25 *
      // 20 = 12.5.
      const double t = std::clamp((F330Depth[k] - e) / (F330Depth[k] - F330Depth[k - 1]), 0.0, 1.0);
      return t * F330Cohesion[k - 1] + (1.0 - t) * F330Cohesion[k];
    }
  // Reached when e equals the last depth, since the loop looks for a strictly greater one.
  return F330Cohesion[n - 1];
}

bool AllSideNeighbours(int c) { return Ccellw[c] > 0 && Ccelle[c] > 0 && Ccells[c] > 0 && Ccelln[c] > 0; }

}  // namespace

void UpdateCohesion() {
  if (!Bcohesion || NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  double* lowest = Bcohesion2;  // the lowest bed level each column has reached (modes 5 to 7)
  for (int i = std::max(r.istart, 1); i <= std::min(r.iend, inumber); ++i)
    for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, jnumber); ++j) {
      const int c = static_cast<int>(zval[i][j][0]);
      if (c < 1 || c > NoCells) continue;
      const int b = BedOf(i, j);
      if (!b) continue;
      const int L = std::clamp((NoLayers != 2 || LayeredMorphology()) ? BlayerTop[b] : 1, 0, LayerRows - 1);
      const double bed = MeanLevel(1, i, j);
      // The table takes precedence: with any row in it CohesionOption is not looked at.
      if (F330Count >= 1) {
        Bcohesion[L][b] = TableCohesion(std::max(Mean(Surfaces[0], i, j) - bed, 0.0));
        continue;
      }
      const double C = F385_2;
      switch (CohesionOption) {
        case 3: {
          // The smallest of the four corner depths decides, so cohesion goes only when all corners
          // are deeper than the limit. Later shallowing does not restore it here.
          double h = zval[i][j][znumber] - zval[i][j][1];
          h = std::min(h, zval[i - 1][j][znumber] - zval[i - 1][j][1]);
          h = std::min(h, zval[i - 1][j - 1][znumber] - zval[i - 1][j - 1][1]);
          h = std::min(h, zval[i][j - 1][znumber] - zval[i][j - 1][1]);
          if (h > 2.0 * F94Value2) Bcohesion[L][b] = 0.0;
          break;
        }
        case 4:
          if (Mean(Surfaces[0], i, j) - bed > 4.0 * F94Value2) Bcohesion[L][b] = 0.0;
          break;
        case 5: {
          if (!lowest) break;
          // The level is lowered before h is taken, so h is the deposit above the lowest bed and
          // cannot be negative. With C = 8 and F94Value1 = 0.02, h = 0.005 leaves 8 * 0.015 / 0.02
          // = 6.
          const double m = std::min(lowest[b], bed);
          lowest[b] = m;
          const double h = bed - m;
          if (h > F94Value1)
            Bcohesion[L][b] = 0.0;
          else
            Bcohesion[L][b] = h < 1e-10 ? C : C * (F94Value1 - h) / F94Value1;
          break;
        }
        case 6: {
          if (!lowest) break;
          const double m0 = lowest[b];
          lowest[b] = std::min(m0, bed);
          Bcohesion[L][b] = bed - m0 > 0.01 * F94Value2 ? 0.0 : C;
          break;
        }
        case 7: {
          if (!lowest) break;
          const double m0 = lowest[b];
          Bcohesion[L][b] = bed - m0 > 0.1 * F94Value1 ? 0.0 : C;
          // A column lacking a side neighbour keeps its old reference level, even when its bed
          // sinks below it.
          if (AllSideNeighbours(c)) lowest[b] = std::min(m0, bed);
          break;
        }
        default:
          break;
      }
    }
}
