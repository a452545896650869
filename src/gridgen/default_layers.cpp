// The default column-layer algorithm: every water column gets its cell count from the depths
// at its corners, its cells fill it from the bed to the water surface, and neighbouring
// columns of unequal counts are joined bottom to bottom and top to top.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/shared_values.h"

using gridgen::CornerPoint;
using gridgen::Depth;

namespace {
int& Count(int i, int j) { return PointLayers[i][j]; }
}  // namespace

void ComputePointLevelCounts(int istart, int iend, int jstart, int jend, double factor) {
  for (int i = istart - 1; i <= iend; ++i)
    for (int j = jstart - 1; j <= jend; ++j) {
      for (int k = 1; k <= znumber; ++k) LevelCellTable[i][j][k] = 0;
      const double d = Depth(i, j);
      int c;
      if (d < F94Value1)
        c = 1;
      else if (d < F94Value2)
        c = 2;
      else
        c = static_cast<int>(std::min(std::pow(std::max(d * factor, 0.0), F87Value) * (znumber - 2),
                                      static_cast<double>(znumber - 2))) +
            2;
      Count(i, j) = std::clamp(c, 1, znumber);
    }
}

void ComputeColumnCellCounts(int istart, int iend, int jstart, int jend) {
  for (int i = istart; i <= iend; ++i)
    for (int j = jstart; j <= jend; ++j) {
      int n = std::max({Count(i - 1, j - 1), Count(i, j - 1), Count(i - 1, j), Count(i, j)}) - 1;
      if (GridAlgorithm == 13 && OldBottomCell[i][j] == 0) {
        const double mean =
            0.25 * (Depth(i - 1, j - 1) + Depth(i, j - 1) + Depth(i - 1, j) + Depth(i, j));
        if (mean < F162_1) n = 0;
      }
      if (RegionFlag && RegionFlag[i][j] == 1) n = 0;
      NoCellsColumn[i][j] = std::max(n, 0);
    }
}

namespace {

struct Column {
  int i, j, n;
};

bool SteepMark(int i, int j) { return PointMark[i][j] == 1; }

// Variant 4: the layer offsets of the corners of the column being built (index 1..4).
int CornerOffset[5] = {0, 0, 0, 0, 0};
const RunStartReset kFreshRun([] {
  for (int& o : CornerOffset) o = 0;
});

// Variant 4: the layers of a column on a sloping bed follow the plane of its bed. The bed
// normal is the cross product of the column's diagonals; where it leans more than about 20
// degrees from the vertical, a corner that stands h above the plane through the lowest corner
// gets trunc(h / its layer thickness) layers of offset, and the column's mark (PointMark of
// the column) is the largest of them.
void ColumnOffsets(int i, int j, int offsets[5]) {
  double x[5], y[5], z[5];
  int m[5];
  for (int c = 1; c <= 4; ++c) {
    int pi, pj;
    CornerPoint(i, j, c, &pi, &pj);
    x[c] = xcoord[pi][pj];
    y[c] = ycoord[pi][pj];
    z[c] = zval[pi][pj][1];
    m[c] = Count(pi, pj);
    offsets[c] = 0;
  }
  const double ax = x[3] - x[1], ay = y[3] - y[1], az = z[3] - z[1];
  const double bx = x[2] - x[4], by = y[2] - y[4], bz = z[2] - z[4];
  double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz) + 1e-20;
  nx /= len;
  ny /= len;
  nz /= len;
  if (nz < 0) nx = -nx, ny = -ny, nz = -nz;  // the normal that points up
  if (nz >= 0.93969) return;
  int low = 1;
  for (int c = 2; c <= 4; ++c)
    if (z[c] < z[low]) low = c;
  int largest = 0;
  for (int c = 1; c <= 4; ++c) {
    int pi, pj;
    CornerPoint(i, j, c, &pi, &pj);
    const double h = std::max(0.0, nx * (x[c] - x[low]) + ny * (y[c] - y[low]) + nz * (z[c] - z[low]));
    const double thickness = m[c] >= 2 ? (zval[pi][pj][znumber] - z[c]) / (m[c] - 1) : 0.0;
    offsets[c] = m[c] >= 2 && thickness > 0.0 ? static_cast<int>(h / thickness) : 0;
    largest = std::max(largest, offsets[c]);
  }
  PointMark[i][j] = largest;
}

// Levels of the lower and upper corner c of the cell of layer k, rank r.
void CornerLevels(int i, int j, int c, int k, int r) {
  int pi, pj;
  CornerPoint(i, j, c, &pi, &pj);
  double B = zval[pi][pj][1];
  double S = zval[pi][pj][znumber];
  const int m = Count(pi, pj);
  const double d = m - 1 + 1e-10;
  bool dry;
  switch (F159Option5) {
    case 2:
      B = std::min(B, S - F387_1);
      dry = B > S;
      break;
    case 8:
      S = std::max(S, B + F387_1);
      dry = B > S;
      break;
    case 3:
      if (SteepMark(pi, pj)) B = std::min(B, S - F94Value2);
      dry = S < B;
      break;
    default:
      dry = B > S;
  }
  // A corner with fewer levels than the column has cells takes the layers above the column's
  // bottom cell onto its own lowest level above the bed, (m - 2) / d, reckoned as that level's
  // own cells reckon it: the grid point then holds one point at that level, whichever of the
  // columns around it is made first. Taken as 1 - 1 / d it lay 1e-10 / d of the depth off that
  // level (at a corner of two levels 1 - 1 / (1 + 1e-10) also rounds to just above the 1e-10
  // that clears it: the corner stood 1e-11 m under the surface of 0.1 m of water), and the
  // column made first gave the shared point its level. A bed and its mirror image across the
  // channel, numbered from the other bank, got grids 1e-11 m apart, which the unfinished inner
  // iterations of a transient step carry on until the two part.
  const double lowest = (m - 2) / d;
  double t = (znumber - k + 1) / d;
  if (r > 1) t = std::min(t, lowest);
  if (t > 0.99999) t = 1;
  if (t < 1e-10) t = 0;
  if (dry) t = 0;
  double u = std::min((znumber - k) / d, lowest);
  if (u < 1e-10) u = 0;
  if (u > 0.99999) u = 1;
  if (dry) u = 0;
  NewCellRecord.z[c] = B * t + S * (1 - t);
  NewCellRecord.z[c + 4] = B * u + S * (1 - u);
  if (F159Option5 == 4 && r <= CornerOffset[c] && !dry) {
    const double step = m >= 2 ? std::max(S - B, 0.0) / m : 0.0;
    NewCellRecord.z[c] -= (CornerOffset[c] - r + 1) * step;
    NewCellRecord.z[c + 4] -= (CornerOffset[c] - r) * step;
  }
}

int Neighbour(const BlockRecord& blk, int i, int j, int k, int r, int n, int side) {
  const auto [ni, nj, edge] = gridgen::Beside(blk, i, j, side);
  if (edge) return 0;
  const int n2 = NoCellsColumn[ni][nj];
  if (n2 <= 0) return 0;
  if (F159Option5 == 4) {
    // The offset layers join the neighbour's cell above its own offset.
    const int P = PointMark[i][j], P2 = PointMark[ni][nj];
    const int shifted = LevelCellTable[ni][nj][znumber - n2 + 1 + std::min(P2, n2 - 1)];
    if (r == P + 1) return shifted;
    if (r <= P) return r <= P2 ? shifted : 0;
  }
  if (n2 == n) return LevelCellTable[ni][nj][k];
  if (r == 1) return LevelCellTable[ni][nj][znumber - n2 + 1];
  if (n > n2 && r <= n - n2 + 1) return 0;
  return LevelCellTable[ni][nj][k];
}

// Link removal by the second F 159 value at sides whose two corners are both shallow.
void RemoveShallowLinks(int i, int j) {
  double threshold;
  if (F159Option2 == 9)
    threshold = F94Value1;
  else if (F159Option2 == 13)
    threshold = F94Value2;
  else if (F159Option2 == 10)
    threshold = 0.0;
  else
    return;
  auto shallow = [&](int c) {
    int pi, pj;
    CornerPoint(i, j, c, &pi, &pj);
    return Depth(pi, pj) < threshold;
  };
  if (shallow(1) && shallow(2)) NewCellRecord.cell[kSouth] = 0;
  if (shallow(2) && shallow(3)) NewCellRecord.cell[kEast] = 0;
  if (shallow(3) && shallow(4)) NewCellRecord.cell[kNorth] = 0;
  if (shallow(1) && shallow(4)) NewCellRecord.cell[kWest] = 0;
}

void MarkSteepPoints(const BlockRecord& blk) {
  auto pair = [](int i1, int j1, int i2, int j2) {
    const double dx = xcoord[i2][j2] - xcoord[i1][j1];
    const double dy = ycoord[i2][j2] - ycoord[i1][j1];
    const double s = (zval[i2][j2][1] - zval[i1][j1][1]) / std::sqrt(dx * dx + dy * dy + 1e-20);
    if (s > 0.37) PointMark[i2][j2] = 1;
    if (s < -0.37) PointMark[i1][j1] = 1;
  };
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      pair(i - 1, j, i, j);
      pair(i, j - 1, i, j);
    }
}

// Variant 4 links the offset layers by the two columns' own offsets, which need not agree: a
// cell then names a neighbour that names another cell. The first such pair ends the run with
// the two columns named.
void RefuseOneWayOffsetLinks(const BlockRecord& blk) {
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int k = 1; k <= znumber; ++k) {
        const int c = LevelCellTable[i][j][k];
        if (c <= 0) continue;
        for (int side = kSouth; side <= kWest; ++side) {
          const auto [ni, nj, edge] = gridgen::Beside(blk, i, j, side);
          int* const link[5] = {nullptr, Ccells, Ccelle, Ccelln, Ccellw};
          int* const back[5] = {nullptr, Ccelln, Ccellw, Ccells, Ccelle};
          const int n = link[side][c];
          if (edge || n <= 0 || n > NoCells || back[side][n] == c) continue;
          Log("F 159 fifth value 4 cannot build the column at %d, %d: its layer offsets (%d) and those of column "
              "%d, %d (%d) join its cells to cells that are joined to others\n",
              i, j, PointMark[i][j], ni, nj, PointMark[ni][nj]);
          EndProcess(1);
        }
      }
}

int BuildBlock(int b) {
  BlockRecord& blk = BlockTable[b];
  const int is = blk.istart, ie = blk.iend, js = blk.jstart, je = blk.jend;
  gridgen::BeginBlockRanges(blk);
  if (F387_1 < 0) F387_1 = F94Value1;
  if (blk.level > 0 && (F238Option == 1 || F238Option == 2))
    for (int i = is - 1; i <= ie; ++i)
      for (int j = js - 1; j <= je; ++j) zval[i][j][F238Option == 1 ? znumber : 1] = F238_2;
  const double f = blk.level <= 0 ? F192Value : 1.0;
  ComputePointLevelCounts(is, ie, js, je, f / (MaxDepth + 1e-10));
  // Ponds are searched in block 1, while its cells are not built yet (the open edges from
  // the counts as they are made); the columns of the later blocks have no counts at that time
  // and are not reached.
  if (b == 1 && F394Option > 1000) FlagPondGridLines();
  CorrectPointLevelCounts(is, ie, js, je);
  ComputeColumnCellCounts(is, ie, js, je);
  if (b == 1 && F394Option > 0 && NoBedCells > 0) removePonds();
  RemoveShallowCells(is, ie, js, je);
  for (int r = 1; r <= NoOutblocks && r <= kOutblockCapacity; ++r) {
    const OutblockRecord& o = G13Records[r];
    for (int i = std::max(o.i1, 0); i <= std::min(o.i2, StructRows - 1); ++i)
      for (int j = std::max(o.j1, 0); j <= std::min(o.j2, StructCols - 1); ++j)
        NoCellsColumn[i][j] = 0;
  }
  if (RegionFlag)
    for (int i = is; i <= ie; ++i)
      for (int j = js; j <= je; ++j)
        if (RegionFlag[i][j] == 1) NoCellsColumn[i][j] = 0;
  if (F371Option > 50 && NoBedCells > 0 && b == 1 && Bwlevel)
    for (int i = is; i <= ie; ++i)
      for (int j = js; j <= je; ++j) {
        const int bc = BedCellOf[i][j];
        if (bc >= 1 && bc <= NoBedCells && Bwlevel[bc] > -10 && NoCellsColumn[i][j] < 1)
          NoCellsColumn[i][j] = 1;
      }
  // Numbering: every cell number of the block is fixed before its first cell is built.
  for (int jj = 0; jj <= je - js; ++jj) {
    const int j = F165_1 != 0 ? je - jj : js + jj;
    for (int i = is; i <= ie; ++i) {
      const int n = std::min(NoCellsColumn[i][j], znumber - 1);
      NoCellsColumn[i][j] = n;
      if (n <= 0) continue;
      gridgen::NumberColumnCells(i, j, znumber - n + 1, n);
    }
  }
  if (F159Option5 == 3) MarkSteepPoints(blk);
  if (F159Option5 == 4)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i)
        if (NoCellsColumn[i][j] > 0) {
          int offsets[5];
          ColumnOffsets(i, j, offsets);
        }
  BeginBlockPoints(is, ie, js, je);
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) {
      const int n = NoCellsColumn[i][j];
      if (n <= 0) continue;
      gridgen::PlaceColumnCorners(i, j);
      if (F159Option5 == 4) ColumnOffsets(i, j, CornerOffset);
      for (int k = znumber - n + 1, r = 1; k <= znumber; ++k, ++r) {
        for (int c = 1; c <= 4; ++c) CornerLevels(i, j, c, k, r);
        for (int side = kSouth; side <= kWest; ++side)
          NewCellRecord.cell[side] = Neighbour(blk, i, j, k, r, n, side);
        NewCellRecord.cell[kBottom] = LevelCellTable[i][j][k - 1];
        NewCellRecord.cell[kTop] = LevelCellTable[i][j][k + 1];
        RemoveShallowLinks(i, j);
        gridgen::ShareEarlierFaces(i > is, j > js, k > 1);
        if (!gridgen::AddColumnCell(i, j, k, false)) return kGridOverflow;
      }
    }
  EndBlockPoints();
  if (F159Option5 == 4) RefuseOneWayOffsetLinks(blk);
  gridgen::EndBlockRanges(blk);
  blk.active = 1;
  return 0;
}

}  // namespace

int DefaultColumnLayers() {
  // Values 0 to 8 name the corner-level variants; any other value would leave the corner
  // levels of the cells unset.
  if (F159Option5 < 0 || F159Option5 > 8) {
    Log("Error in control file: F 159 fifth value %d selects no corner-level variant (use 0 to 8)\n", F159Option5);
    EndProcess(1);
  }
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (BlockTable[b].appendkind == 1) continue;
    if (int code = BuildBlock(b)) return code;
  }
  return 0;
}
