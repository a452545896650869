// The multi-neighbour column generator (F 137): every water column gets its own cell count
// from the depths at its corners, and where a shallow column borders a deeper one, the
// shallow column's top cell faces the deeper column's upper cells, listed in Cnbno_* and
// Cnbcell_*. At each grid point the lower levels are spaced by the depth over the smallest
// count of the columns around it, and the top step is shared out among the deeper columns.
#include <algorithm>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

using gridgen::Cells;
using gridgen::CornerPoint;
using gridgen::Depth;

namespace {

double Clamp(double f) {
  if (f > 0.99999) return 1.0;
  if (f < 1e-10) return 0.0;
  return f;
}

// Levels of corner c of the cell in layer q of a column of n cells.
void CornerLevels(int i, int j, int c, int q, int n) {
  int pi, pj;
  CornerPoint(i, j, c, &pi, &pj);
  const double B = zval[pi][pj][1], S = zval[pi][pj][znumber];
  const int m = PointLayers[pi][pj], mn = PointLayersMin[pi][pj], mx = PointLayers2[pi][pj];
  const int s = q - 2;
  const bool topStep = mn < q && mn < n;
  const double share = static_cast<double>(mx - mn + 1) * mn;
  double low, high;
  if (m < 2)
    low = 1;
  else if (topStep)
    low = 1 - (mx - q + 2) / share;
  else
    low = s / (mn + 1e-10);
  if (m < 2 || q == n + 1)
    high = 1;
  else if (topStep)
    high = 1 - (mx - q + 1) / share;
  else
    high = (s + 1) / (mn + 1e-10);
  low = Clamp(low);
  high = Clamp(high);
  NewCellRecord.z[c] = (1 - low) * B + low * S;
  NewCellRecord.z[c + 4] = (1 - high) * B + high * S;
}

// A side of column (i, j) whose two grid points are both dry: every level there lies on the
// water surface, so the side has no height and no water crosses it.
bool DrySide(int i, int j, int side) {
  static const int corners[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};  // S, E, N, W
  const int k = side == kSouth ? 0 : side == kEast ? 1 : side == kNorth ? 2 : 3;
  for (const int c : corners[k]) {
    int pi, pj;
    CornerPoint(i, j, c, &pi, &pj);
    if (PointLayers[pi][pj] >= 2) return false;
  }
  return true;
}

// The neighbour cell of layer q on a side. Columns are not joined across a dry side: a face
// without height carries no water, and a neighbour there would only tie the pressure and the
// velocities of the two cells to each other across a wall.
int SideNeighbour(const BlockRecord& blk, int i, int j, int q, int side) {
  const gridgen::ColumnSide s = gridgen::Beside(blk, i, j, side);
  const int n2 = Cells(s.ni, s.nj);
  if (s.edge || n2 <= 0 || DrySide(i, j, side)) return 0;
  return LevelCellTable[s.ni][s.nj][n2 < q ? n2 + 1 : q];
}

// The face towards an earlier-built neighbour is shared unless one of the two cells faces
// several cells there.
bool SharesFace(int n, int n2, int q) {
  if (n == n2) return true;
  if (n < n2) return q != n + 1;
  return q <= n2;
}

int BuildBlock(BlockRecord& blk, double largest) {
  const int is = blk.istart, ie = blk.iend, js = blk.jstart, je = blk.jend;
  gridgen::BeginBlockRanges(blk);
  if (blk.ownlevels == 1) {
    for (int j = js - 1; j <= je; ++j)
      for (int i = is - 1; i <= ie; ++i) {
        for (int k = 1; k <= znumber; ++k) LevelCellTable[i][j][k] = 0;
        PointLayers[i][j] = std::clamp(gridgen::DepthLevelCount(Depth(i, j), largest, 2), 1, znumber);
      }
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        int n = std::max({PointLayers[i - 1][j - 1], PointLayers[i][j - 1], PointLayers[i - 1][j], PointLayers[i][j]}) - 1;
        n = std::clamp(n, 0, znumber - 1);
        if (RegionFlag && RegionFlag[i][j] == 1) n = 0;
        NoCellsColumn[i][j] = n;
      }
    for (int j = js - 1; j <= je; ++j)
      for (int i = is - 1; i <= ie; ++i) {
        int least = 0, most = 0;
        for (const int n : {Cells(i, j), Cells(i + 1, j), Cells(i + 1, j + 1), Cells(i, j + 1)}) {
          if (n <= 0) continue;
          least = least == 0 ? n : std::min(least, n);
          most = std::max(most, n);
        }
        PointLayersMin[i][j] = least;
        PointLayers2[i][j] = most;
      }
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        gridgen::NumberColumnCells(i, j, 2, n);
      }
    BeginBlockPoints(is, ie, js, je);
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        gridgen::PlaceColumnCorners(i, j);
        for (int q = 2; q <= n + 1; ++q) {
          for (int c = 1; c <= 4; ++c) CornerLevels(i, j, c, q, n);
          for (int side = kSouth; side <= kWest; ++side) NewCellRecord.cell[side] = SideNeighbour(blk, i, j, q, side);
          NewCellRecord.cell[kBottom] = LevelCellTable[i][j][q - 1];
          NewCellRecord.cell[kTop] = LevelCellTable[i][j][q + 1];
          for (int s = 1; s <= 6; ++s) NewCellRecord.surf[s] = 0;
          const int w = NewCellRecord.cell[kWest], s = NewCellRecord.cell[kSouth];
          const int below = NewCellRecord.cell[kBottom];
          if (j > js && s > 0 && s < CellCapacity && SharesFace(n, Cells(i, j - 1), q))
            NewCellRecord.surf[kSouth] = Csurfn[s];
          if (i > is && w > 0 && w < CellCapacity && SharesFace(n, Cells(i - 1, j), q))
            NewCellRecord.surf[kWest] = Csurfe[w];
          if (below > 0 && below < CellCapacity) NewCellRecord.surf[kBottom] = Csurft[below];
          if (!gridgen::AddColumnCell(i, j, q, false)) return kGridOverflow;
        }
      }
    EndBlockPoints();
  }
  gridgen::EndBlockRanges(blk);
  return 0;
}

// The top cell t of a column of n cells faces the cells of layers n+1..n2+1 of the deeper
// column beside it: t lists them, their faces name t, and t's own face names the middle one.
void ListSide(int t, int n, int ni, int nj, int side) {
  int* count;
  int** list;
  int* own;     // t's face on that side
  int* listed;  // the listed cells' faces towards t
  bool tIsCell1;
  switch (side) {
    case kSouth: count = Cnbno_s; list = Cnbcell_s; own = Csurfs; listed = Csurfn; tIsCell1 = false; break;
    case kEast: count = Cnbno_e; list = Cnbcell_e; own = Csurfe; listed = Csurfw; tIsCell1 = true; break;
    case kNorth: count = Cnbno_n; list = Cnbcell_n; own = Csurfn; listed = Csurfs; tIsCell1 = true; break;
    default: count = Cnbno_w; list = Cnbcell_w; own = Csurfw; listed = Csurfe; tIsCell1 = false; break;
  }
  const int n2 = Cells(ni, nj);
  const int entries = std::min(n2 - n + 1, InterfaceWidth);
  count[t] = entries;
  for (int e = 0; e < entries; ++e) {
    const int cell = LevelCellTable[ni][nj][n + 1 + e];
    list[t][e] = cell;
    if (const int f = listed[cell]; f > 0) (tIsCell1 ? Fcell1 : Fcell2)[f] = t;
  }
  if (const int f = own[t]; f > 0) {
    (tIsCell1 ? Fcell2 : Fcell1)[f] = list[t][entries / 2];
    Finterface[f] = 1;
  }
}

}  // namespace

int MultiNeighbourColumns(double largest) {
  if (!Cnbno_s || !Cnbcell_s || !Finterface || InterfaceWidth < 1) {
    Log("Error in grid generation: the neighbour lists of F 137 were not made\n");
    EndProcess(-1);
  }
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    BlockRecord& blk = BlockTable[b];
    if (blk.appendkind == 1) continue;
    if (int code = BuildBlock(blk, largest)) return code;
  }
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& blk = BlockTable[b];
    if (blk.appendkind == 1 || blk.ownlevels != 1) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        const int t = LevelCellTable[i][j][n + 1];
        if (j > blk.jstart && Cells(i, j - 1) > n && !DrySide(i, j, kSouth)) ListSide(t, n, i, j - 1, kSouth);
        if (i < blk.iend && Cells(i + 1, j) > n && !DrySide(i, j, kEast)) ListSide(t, n, i + 1, j, kEast);
        if (j < blk.jend && Cells(i, j + 1) > n && !DrySide(i, j, kNorth)) ListSide(t, n, i, j + 1, kNorth);
        if (i > blk.istart && Cells(i - 1, j) > n && !DrySide(i, j, kWest)) ListSide(t, n, i - 1, j, kWest);
      }
  }
  return 0;
}
