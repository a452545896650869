// The soil block for the groundwater and slide computations: the soil between the lowest
// level the bed may move to and the present bed, under block a, as a block of its own two
// empty grid lines beyond block a in j. Its columns get their cell layers by the depth rule
// of the grid generator, with the soil thickness in place of the water depth.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/grid_index.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/block_range.h"
#include "model/log.h"
#include "model/process.h"
#include "model/shared_values.h"

namespace {

using namespace appended;

const char* const kRoutine = "CreateBlockFromBlock";

// Plane 5 (the averaged bed level) exists only with the slide planes of Surfaces.
bool HasAveragedBed() { return SurfacesPlanes > 5; }

// Step 2: the mean slide level of the bed cells around grid point (i, j).
double MeanSlideLevel(int i, int j) {
  double sum = 0.0;
  int count = 0;
  if (Bslidelevel)
    for (int ci = i; ci <= i + 1; ++ci)
      for (int cj = j; cj <= j + 1; ++cj) {
        const int b = BedCellOf[ci][cj];
        if (b < 1 || b > NoBedCells || b >= BedCellCapacity) continue;
        if (Bcellb[b] <= 0) continue;
        sum += Bslidelevel[b];
        ++count;
      }
  return sum / (count + 1e-20);
}

int LevelCount(double d) {
  if (d < F94Value1) return 1;
  if (d < F94Value2) return 2;
  const double grow = std::pow(F192Value / (MaxDepth + 1e-10) * d, F87Value) * (znumber - 2);
  return 2 + static_cast<int>(std::min(grow, static_cast<double>(znumber - 2)));
}

// The level of a face of the cell in layer k (rank r in its column) at grid point (pi, pj).
double FaceLevel(int pi, int pj, int k, int r, bool top) {
  const double zb = zval[pi][pj][1], zt = zval[pi][pj][znumber];
  const double d = PointLayers[pi][pj] - 1 + 1e-10;
  double w = (top ? znumber - k : znumber - k + 1) / d;
  if (top || r > 1) w = std::min(w, 1 - 1 / d);
  if (w > 0.99999) w = 1;
  if (w < 1e-10) w = 0;
  if (zt < zb) w = 0;
  return w * zb + (1 - w) * zt;
}

// The neighbour on one side of the cell in layer k, rank r, of a column of n cells: columns
// of equal counts meet layer by layer, unequal ones join their bottom cells and the longer
// column's cells just above its bottom have none there.
int SideNeighbour(int ni, int nj, bool edge, int k, int r, int n) {
  if (edge) return 0;
  const int m = NoCellsColumn[ni][nj];
  if (m <= 0) return 0;
  if (m == n) return LevelCellTable[ni][nj][k];
  if (r == 1) return LevelCellTable[ni][nj][znumber - m + 1];
  if (n > m && r <= n - m + 1) return 0;
  return LevelCellTable[ni][nj][k];
}

void BuildCells(const BlockRecord& blk) {
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      const int n = NoCellsColumn[i][j];
      if (n <= 0) continue;
      gridgen::PlaceColumnCorners(i, j);
      for (int k = znumber - n + 1, r = 1; k <= znumber; ++k, ++r) {
        for (int c = 1; c <= 4; ++c) {
          int pi, pj;
          gridgen::CornerPoint(i, j, c, &pi, &pj);
          NewCellRecord.z[c] = FaceLevel(pi, pj, k, r, false);
          NewCellRecord.z[c + 4] = FaceLevel(pi, pj, k, r, true);
        }
        NewCellRecord.cell[kSouth] = SideNeighbour(i, j - 1, j == blk.jstart, k, r, n);
        NewCellRecord.cell[kEast] = SideNeighbour(i + 1, j, i == blk.iend, k, r, n);
        NewCellRecord.cell[kNorth] = SideNeighbour(i, j + 1, j == blk.jend, k, r, n);
        NewCellRecord.cell[kWest] = SideNeighbour(i - 1, j, i == blk.istart, k, r, n);
        NewCellRecord.cell[kBottom] = r > 1 ? LevelCellTable[i][j][k - 1] : 0;
        NewCellRecord.cell[kTop] = k < znumber ? LevelCellTable[i][j][k + 1] : 0;
        for (int s = 0; s <= 6; ++s) NewCellRecord.surf[s] = 0;
        const int w = NewCellRecord.cell[kWest], s = NewCellRecord.cell[kSouth];
        const int below = NewCellRecord.cell[kBottom];
        if (i > blk.istart && w > 0) NewCellRecord.surf[kWest] = Csurfe[w];
        if (j > blk.jstart && s > 0) NewCellRecord.surf[kSouth] = Csurfn[s];
        if (below > 0) NewCellRecord.surf[kBottom] = Csurft[below];
        const int cell = LevelCellTable[i][j][k];
        RequireRoomForCell(cell);
        AddCell(cell);
      }
    }
}

}  // namespace

void CreateBlockFromBlock(int a) {
  const int nblocks = CheckedNoBlocks(kRoutine);
  if (a < 1 || a > nblocks) {
    Log("Error in %s: block %d does not exist (%d blocks)\n", kRoutine, a, nblocks);
    EndProcess(-1);
  }
  const int b = a + 1;
  RequireBlockRecords(b);
  CheckBlockColumns(kRoutine, a);
  const BlockRecord& from = BlockTable[a];
  BlockRecord& blk = BlockTable[b];
  const bool rebuild = blk.special == 1;
  if (!rebuild && nblocks != a) {
    // Block a + 1 is a block of the grid: building over it would lose its cells.
    Log("Error in %s: the soil block would replace block %d of the grid\n", kRoutine, b);
    EndProcess(1);
  }
  int jstart = 0, jend = 0;
  SoilBlockRows(from, &jstart, &jend);

  // 1. The record; a rebuild keeps its number, and the block is counted again when the
  // grid generator has dropped it before generating.
  if (!rebuild) NoBedCells = 0;
  NoBlocks = std::max(NoBlocks, b);
  StartSoilBlockRecord(blk, from, jstart, jend);

  const int shift = jstart - from.jstart;
  const bool averaged = HasAveragedBed();
  // 2. and 3. Plan grid and levels: floor at the lowest movable bed, top at the bed.
  for (int i = from.istart - 1; i <= from.iend; ++i)
    for (int j = from.jend + 2; j <= jend; ++j) {
      const int j0 = j - shift;
      if (averaged) Surfaces[5][i][j] = MeanSlideLevel(i, j);
      xcoord[i][j] = xcoord[i][j0];
      ycoord[i][j] = ycoord[i][j0];
      zval[i][j][1] = Surfaces[3][i][j0];
      zval[i][j][znumber] = zval[i][j0][1];
      if (averaged) Surfaces[5][i][j] = Surfaces[5][i][j0] = std::min(Surfaces[5][i][j], zval[i][j0][1]);
    }
  // 4. Levels per grid point.
  for (int i = from.istart - 1; i <= from.iend; ++i)
    for (int j = jstart - 1; j <= jend; ++j) {
      for (int k = 1; k <= znumber && k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
      PointLayers[i][j] = LevelCount(zval[i][j][znumber] - zval[i][j][1]);
    }
  // 5. Layers per column.
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = jstart; j <= jend; ++j) {
      const int p[4] = {PointLayers[i - 1][j - 1], PointLayers[i][j - 1], PointLayers[i][j],
                        PointLayers[i - 1][j]};
      int n = std::max({p[0], p[1], p[2], p[3]}) - 1;
      if (p[0] + p[1] + p[2] + p[3] < 2) n = 0;
      if (RegionFlag && RegionFlag[i][j] == 1) n = 0;
      NoCellsColumn[i][j] = std::clamp(n, 0, znumber - 1);
      zval[i][j][0] = 0;
    }
  // 6. G 13 areas over block a leave the soil under them without cells.
  for (int r = 1; r <= NoOutblocks && r <= kOutblockCapacity; ++r) {
    const OutblockRecord& o = G13Records[r];
    const int i1 = std::max(o.i1, from.istart), i2 = std::min(o.i2, from.iend);
    const int j1 = std::max(o.j1, from.jstart), j2 = std::min(o.j2, from.jend);
    for (int i = i1; i <= i2; ++i)
      for (int j = j1; j <= j2; ++j) NoCellsColumn[i][j + shift] = 0;
  }
  // 7. Numbering, after the room for every cell is known.
  long total = 0;
  for (int j = jstart; j <= jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) total += NoCellsColumn[i][j];
  RequireRoomForCells(static_cast<int>(std::min<long>(total, CellCapacity)));
  for (int j = jstart; j <= jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      const int n = NoCellsColumn[i][j];
      if (n <= 0) continue;
      zval[i][j][0] = NoCells + 1;
      for (int k = znumber - n + 1; k <= znumber; ++k) LevelCellTable[i][j][k] = ++NoCells;
    }
  // 8. and 9. The cells, one point per grid point and level.
  BeginBlockPoints(blk.istart, blk.iend, blk.jstart, blk.jend);
  BuildCells(blk);
  EndBlockPoints();
  CloseBlockRange(blk);
  // The plan areas of the new columns, which the generator computed before the block existed.
  ComputeCellAreas2D();
}
