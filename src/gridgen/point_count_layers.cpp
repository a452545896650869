// Column layers from point level counts (F 64 5, 35, 6, 36 and 12): every grid point gets its
// number of levels from its depth, every column as many cells as its deepest corner allows,
// and each corner spreads its own levels evenly between bed and water surface.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"

namespace {

bool SecondVariant() { return GridAlgorithm == 6 || GridAlgorithm == 36 || GridAlgorithm == 12; }

int LevelCount(double d, double largest) {
  const double e = GridAlgorithm == 12 ? F87Value : 0.6;
  // A grid without depth (all points dry) has no ratio: every count comes from the tests.
  const double ratio = largest > 0.0 ? std::clamp(d / largest, 0.0, 1.0) : 0.0;
  const int t = static_cast<int>(std::pow(ratio, e) * (znumber - 2));
  if (GridAlgorithm == 6 || GridAlgorithm == 36) {
    if (d < F86Value) return 1;
    return t < 2 ? 3 : t + 2;
  }
  if (d < F94Value1) return 1;
  if (d < F94Value2) return 2;
  return t + 2;
}

double Fraction(double f) {
  if (f > 0.99999) return 1.0;
  if (f < 1e-10) return 0.0;
  return f;
}

void CornerLevels(int pi, int pj, int c, int k, int a) {
  const int count = PointLayers[pi][pj];
  const double q = count - 1 + 1e-10;
  double fb = (znumber - k + 1) / q, ft = (znumber - k) / q;
  if (SecondVariant()) {
    const double cap = 1 - 1 / q;
    if (a > 1) fb = std::min(fb, cap);
    ft = std::min(ft, cap);
  }
  fb = Fraction(fb);
  ft = Fraction(ft);
  const double zb = zval[pi][pj][1], zs = zval[pi][pj][znumber];
  if (zs < zb) fb = ft = 0.0;
  NewCellRecord.z[c] = zb * fb + zs * (1 - fb);
  NewCellRecord.z[c + 4] = zb * ft + zs * (1 - ft);
}

int SideNeighbour(const BlockRecord& blk, int i, int j, int k, int a, int n, int side) {
  int ni = i, nj = j;
  bool edge;
  int ai, aj, bi, bj;  // the two grid points the columns share
  switch (side) {
    case kSouth: nj = j - 1; edge = j == blk.jstart; ai = i - 1; bi = i; aj = bj = j - 1; break;
    case kEast: ni = i + 1; edge = i == blk.iend; ai = bi = i; aj = j - 1; bj = j; break;
    case kNorth: nj = j + 1; edge = j == blk.jend; ai = i - 1; bi = i; aj = bj = j; break;
    default: ni = i - 1; edge = i == blk.istart; ai = bi = i - 1; aj = j - 1; bj = j; break;
  }
  if (ni < 0 || nj < 0 || ni >= StructRows || nj >= StructCols) return 0;
  if (!SecondVariant()) return LevelCellTable[ni][nj][k];
  const int n2 = NoCellsColumn[ni][nj];
  if (edge || n2 <= 0) return 0;
  if (GridAlgorithm == 12 && n == 1 && n2 == 1) {
    const double wet = std::max(0.0, zval[ai][aj][znumber] - zval[ai][aj][1]) +
                       std::max(0.0, zval[bi][bj][znumber] - zval[bi][bj][1]);
    if (wet < F86Value) return 0;
  }
  if (n2 == n) return LevelCellTable[ni][nj][k];
  if (a == 1) return LevelCellTable[ni][nj][znumber] - n2 + 1;
  if (n2 > n) return LevelCellTable[ni][nj][k];
  return a > n - n2 + 1 ? LevelCellTable[ni][nj][k] : 0;
}

}  // namespace

int PointCountColumnLayers(double largest) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    BlockRecord& blk = BlockTable[b];
    if (blk.appendkind == 1) continue;
    const int is = blk.istart, ie = blk.iend, js = blk.jstart, je = blk.jend;
    blk.firstcell = NoCells + 1;
    blk.firstsurface = NoSurfaces + 1;
    blk.firstpoint = NoPoints + 1;
    if (blk.ownlevels == 1) {
      for (int j = js - 1; j <= je; ++j)
        for (int i = is - 1; i <= ie; ++i) {
          for (int k = 1; k <= znumber; ++k) LevelCellTable[i][j][k] = 0;
          const int c = LevelCount(zval[i][j][znumber] - zval[i][j][1], largest);
          PointLayers[i][j] = std::clamp(c, 1, znumber);
        }
      for (int j = js; j <= je; ++j)
        for (int i = is; i <= ie; ++i)
          NoCellsColumn[i][j] = std::max({PointLayers[i - 1][j - 1], PointLayers[i][j - 1],
                                          PointLayers[i - 1][j], PointLayers[i][j]}) - 1;
    }
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        zval[i][j][0] = NoCells + 1;
        for (int k = znumber - n + 1; k <= znumber; ++k) LevelCellTable[i][j][k] = ++NoCells;
      }
    BeginBlockPoints(is, ie, js, je);
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        NewCellRecord.i = i;
        NewCellRecord.j = j;
        const int pi[5] = {0, i - 1, i, i, i - 1}, pj[5] = {0, j - 1, j - 1, j, j};
        for (int c = 1; c <= 4; ++c) {
          NewCellRecord.x[c] = NewCellRecord.x[c + 4] = xcoord[pi[c]][pj[c]];
          NewCellRecord.y[c] = NewCellRecord.y[c + 4] = ycoord[pi[c]][pj[c]];
        }
        for (int k = znumber - n + 1; k <= znumber; ++k) {
          const int a = k - (znumber - n);
          for (int c = 1; c <= 4; ++c) CornerLevels(pi[c], pj[c], c, k, a);
          for (int side = kSouth; side <= kWest; ++side)
            NewCellRecord.cell[side] = SideNeighbour(blk, i, j, k, a, n, side);
          NewCellRecord.cell[kBottom] = LevelCellTable[i][j][k - 1];
          NewCellRecord.cell[kTop] = LevelCellTable[i][j][k + 1];
          for (int s = 1; s <= 6; ++s) NewCellRecord.surf[s] = 0;
          const int w = NewCellRecord.cell[kWest], s = NewCellRecord.cell[kSouth];
          const int below = NewCellRecord.cell[kBottom];
          if (i > is && w > 0 && w < CellCapacity) NewCellRecord.surf[kWest] = Csurfe[w];
          if (j > js && s > 0 && s < CellCapacity) NewCellRecord.surf[kSouth] = Csurfn[s];
          if (k > 1 && below > 0 && below < CellCapacity) NewCellRecord.surf[kBottom] = Csurft[below];
          const int cell = LevelCellTable[i][j][k];
          if (!RoomForCell(cell)) return kGridOverflow;
          AddCell(cell);
          if (GridFull()) return kGridOverflow;
        }
      }
    EndBlockPoints();
    blk.lastcell = NoCells;
    blk.lastsurface = NoSurfaces;
    blk.lastpoint = NoPoints;
  }
  return 0;
}
