// A local refinement (F 130): a rectangle of the grid repeated as a nested block with a third
// of the grid spacing in both directions, placed in the structured arrays beyond the last
// block. Its points get their water level only from F 238 1. The coarse columns under it get no cells; a ring of columns along its edge collapses
// onto the coarse boundary points, so that its open columns meet the coarse columns around
// the rectangle face to face and are joined to them by the connection pass.
#include <algorithm>
#include <vector>

#include "control/params.h"
#include "grid/grid_checks.h"
#include "grid/grid_index.h"
#include "grid/nested.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

namespace {

constexpr int kRefinedConnections = 12;
// A side face of a cell counts as wet above this area (m2); the generators squeeze the faces of
// a column's lower cells to no height where its neighbour is shallower.
constexpr double kWetFaceArea = 1e-10;

// The division of a coarse quadrilateral into 3 x 3 uses these decimal weights, so the fine
// points lie a few millionths off the exact thirds.
constexpr double kTwoThirds = 0.66667;
constexpr double kOneThird = 0.33333;
constexpr double kTwoNinths = 0.22222;
constexpr double kFourNinths = 0.44444;

// The nine fine values of one coarse quadrilateral, [p][q] with p along i and q along j.
void Divide(double c00, double c10, double c01, double c11, double v[3][3]) {
  v[0][0] = c00;
  v[1][0] = kTwoThirds * c00 + kOneThird * c10;
  v[2][0] = kOneThird * c00 + kTwoThirds * c10;
  v[0][1] = kTwoThirds * c00 + kOneThird * c01;
  v[0][2] = kOneThird * c00 + kTwoThirds * c01;
  v[2][2] = kOneThird * v[0][2] + kTwoNinths * c10 + kFourNinths * c11;
  v[2][1] = 0.5 * v[2][0] + 0.5 * v[2][2];
  v[1][2] = 0.5 * v[0][2] + 0.5 * v[2][2];
  v[1][1] = 0.5 * v[0][1] + 0.5 * v[2][1];
}

// Fine point (fi, fj) takes plan position and bed level of coarse point (ci, cj).
void Take(int fi, int fj, int ci, int cj) {
  xcoord[fi][fj] = xcoord[ci][cj];
  ycoord[fi][fj] = ycoord[ci][cj];
  zval[fi][fj][1] = zval[ci][cj][1];
}

// The block of the grid whose grid lines hold the refined rectangle with its margin, lines
// i1 - 2 .. i2 + 1 and j1 - 2 .. j2 + 1; 0 when no block holds them all.
int CoarseBlockNumber() {
  const int i1 = F130_1, i2 = F130_2, j1 = F130_3, j2 = F130_4;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level != 0 || r.appendkind != 0 || r.gridlevel != 0 || r.special != 0) continue;
    if (i1 - 2 >= r.istart - 1 && i2 + 1 <= r.iend && j1 - 2 >= r.jstart - 1 && j2 + 1 <= r.jend) return b;
  }
  return 0;
}

// The coarse columns just outside the refined rectangle (whose columns i1 - 1 .. i2 + 1,
// j1 - 1 .. j2 + 1 get no cells), each with its side that faces the rectangle.
struct EdgeColumn {
  int i, j, side;
};
std::vector<EdgeColumn> CoarseEdgeColumns() {
  const int i1 = F130_1, i2 = F130_2, j1 = F130_3, j2 = F130_4;
  std::vector<EdgeColumn> cols;
  for (int j = j1 - 1; j <= j2 + 1; ++j) {
    cols.push_back({i1 - 2, j, kEast});
    cols.push_back({i2 + 2, j, kWest});
  }
  for (int i = i1 - 1; i <= i2 + 1; ++i) {
    cols.push_back({i, j1 - 2, kNorth});
    cols.push_back({i, j2 + 2, kSouth});
  }
  return cols;
}

// True when some point of the refined block would stand under water: its bed is divided from
// the coarse beds as the block's points are, its water level is the F 238 1 level or what the
// structured arrays already hold there (nothing else gives the block a water surface).
bool RefinedBlockHasWater(int i1, int i2, int j1, int j2, int jstart) {
  for (int I = i1 - 2; I <= i2; ++I)
    for (int J = j1 - 2; J <= j2; ++J) {
      double z[3][3];
      Divide(zval[I][J][1], zval[I + 1][J][1], zval[I][J + 1][1], zval[I + 1][J + 1][1], z);
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          const int fi = 1 + 3 * (I - (i1 - 2)) + p, fj = jstart - 1 + 3 * (J - (j1 - 2)) + q;
          const double surface = F238Option == 1 ? F238_2 : zval[fi][fj][znumber];
          if (surface > z[p][q]) return true;
        }
    }
  return false;
}

}  // namespace

bool RefinedEdgeColumn(int i, int j) {
  const int b = RefinedBlockNumber();
  if (b == 0) return false;
  const BlockRecord& r = BlockTable[b];
  if (i >= r.istart && i <= r.iend && j >= r.jstart && j <= r.jend) {
    if (i == r.istart || i == r.iend || j == r.jstart || j == r.jend) return true;
    // Beside each corner of the block the two inner columns next to the corner position, whose
    // outer sides lie on the coarse edge from the corner to the first coarse point: partly dry,
    // they face their own block across a dry line only, and the coarse column across the edge
    // would face no cell.
    const bool nearI = i == r.istart + 2 || i == r.iend - 2, nearJ = j == r.jstart + 2 || j == r.jend - 2;
    const bool nextI = i == r.istart + 1 || i == r.iend - 1, nextJ = j == r.jstart + 1 || j == r.jend - 1;
    return (nearI && nextJ) || (nextI && nearJ);
  }
  for (const EdgeColumn& c : CoarseEdgeColumns())
    if (c.i == i && c.j == j) return true;
  return false;
}

namespace {

const char* SideName(int side) {
  static const char* const kSideName[5] = {"", "south", "east", "north", "west"};
  return kSideName[side];
}

int BottomCell(int i, int j) {
  const double v = zval[i][j][0];
  return v >= 1 && v <= NoCells ? static_cast<int>(v) : 0;
}

// The two grid points of the side of column (i, j) (plan corners of the side).
void ColumnSidePoints(int i, int j, int side, int* ai, int* aj, int* bi, int* bj) {
  switch (side) {
    case kSouth: *ai = i - 1; *aj = j - 1; *bi = i; *bj = j - 1; break;
    case kEast: *ai = i; *aj = j - 1; *bi = i; *bj = j; break;
    case kNorth: *ai = i - 1; *aj = j; *bi = i; *bj = j; break;
    default: *ai = i - 1; *aj = j - 1; *bi = i - 1; *bj = j; break;
  }
}

// Wet columns along the edge between the refined block and the grid around it, and the cells
// among them whose face toward the other block has water and no cell beyond it.
struct EdgeWalls {
  int columns = 0, walledColumns = 0, cells = 0;
  double area = 0.0;
};

// One column along the edge: its position, its side toward the other block, its block.
struct EdgeSide {
  int i = 0, j = 0, side = 0, block = 0;
};

// The cells of the column from the bed up (none for a dry column or none given).
std::vector<int> ColumnCells(const EdgeSide& e) {
  std::vector<int> cells;
  if (e.block == 0) return cells;
  int c = BottomCell(e.i, e.j);
  for (int steps = 0; c > 0 && c <= NoCells && steps <= ColumnWalkLimit(); ++steps, c = Ccellt[c]) cells.push_back(c);
  return cells;
}

// The height the water of a column takes on its side: from the lowest to the highest of its
// faces there that have area; false when none has.
bool WaterSpan(const EdgeSide& e, double* low, double* high) {
  bool any = false;
  for (int c : ColumnCells(e)) {
    const int s = (*gridgen::FaceTable(e.side))[c];
    if (s < 1 || s > NoSurfaces) continue;
    const FaceSpan f = FaceSpanOf(s);
    if (!(f.area > kWetFaceArea)) continue;
    *low = any ? std::min(*low, f.low) : f.low;
    *high = any ? std::max(*high, f.high) : f.high;
    any = true;
  }
  return any;
}

// Every cell of column `own`, from the bed up, on its side toward column `other` of block
// `otherBlock`: a face with area and no neighbour is a wall inside the river, unless it lies
// wholly below the bed or above the surface of the water across (a bed step, a bank). Across
// a column without water every such face is a wall: the columns under the rectangle are gone.
void CheckEdgeColumn(const EdgeSide& own, const EdgeSide& other, int otherBlock, EdgeWalls& w) {
  const std::vector<int> cells = ColumnCells(own);
  if (cells.empty()) return;  // a dry column: the bank of the rectangle
  const int n = static_cast<int>(cells.size());
  double low = 0.0, high = 0.0;
  const bool across = WaterSpan(other, &low, &high);
  ++w.columns;
  bool walled = false;
  for (int k = 0; k < n; ++k) {
    const int cell = cells[k], s = (*gridgen::FaceTable(own.side))[cell];
    if ((*gridgen::NeighbourTable(own.side))[cell] != 0 || s < 1 || s > NoSurfaces) continue;
    const FaceSpan f = FaceSpanOf(s);
    if (!(f.area > kWetFaceArea)) continue;  // a face squeezed to no height where the column is shallower
    if (across && std::min(f.high, high) - std::max(f.low, low) <= 1e-6 * (f.high - f.low)) continue;
    walled = true;
    ++w.cells;
    w.area += f.area;
    if (w.cells <= 20)
      Log("Grid error for F 130: column (%d, %d) of block %d has water but no neighbour on its %s side in cell "
          "layer %d of %d (from the bed; cell %d, a face of %.4f m2 from %.3f to %.3f m), where block %d lies\n",
          own.i, own.j, own.block, SideName(own.side), k + 1, n, cell, f.area, f.low, f.high, otherBlock);
  }
  if (walled) ++w.walledColumns;
}

// The column of block b whose side lies on the plan segment from grid point (ai, aj) to
// (bi, bj) of the coarse grid, found through its bottom cell's corner points; block 0 when
// none has cells there. Only the three columns nearest each edge of the block can lie on the
// edge of the rectangle.
EdgeSide RefinedColumnOn(int b, int ai, int aj, int bi, int bj) {
  const BlockRecord& r = BlockTable[b];
  const double xA = xcoord[ai][aj], yA = ycoord[ai][aj], xB = xcoord[bi][bj], yB = ycoord[bi][bj];
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      if (i > r.istart + 2 && i < r.iend - 2 && j > r.jstart + 2 && j < r.jend - 2) continue;
      const int c = BottomCell(i, j);
      if (c == 0) continue;
      for (int side = kSouth; side <= kWest; ++side) {
        int a, p;
        gridgen::SidePoints(c, side, &a, &p);
        if (a < 1 || a > NoPoints || p < 1 || p > NoPoints) continue;
        if (PointsCoincide(xA, xB, Px[a], Px[p], yA, yB, Py[a], Py[p]) > 0) return {i, j, side, b};
      }
    }
  return {};
}

}  // namespace

int CheckRefinedBlockJoined() {
  const int b = RefinedBlockNumber(), coarse = CoarseBlockNumber();
  if (b == 0 || coarse == 0) return 0;
  const BlockRecord& r = BlockTable[coarse];
  EdgeWalls w;
  for (const EdgeColumn& c : CoarseEdgeColumns()) {
    if (c.i < r.istart || c.i > r.iend || c.j < r.jstart || c.j > r.jend) continue;  // beyond the grid's edge
    if (BottomCell(c.i, c.j) == 0) continue;  // a dry column: the bank of the rectangle
    // The coarse column and the column of the refined block across the same side, each cell
    // by cell.
    int ai, aj, bi, bj;
    ColumnSidePoints(c.i, c.j, c.side, &ai, &aj, &bi, &bj);
    const EdgeSide outside{c.i, c.j, c.side, coarse}, inside = RefinedColumnOn(b, ai, aj, bi, bj);
    CheckEdgeColumn(outside, inside, b, w);
    CheckEdgeColumn(inside, outside, coarse, w);
  }
  if (w.cells > 0)
    Log("Error: F 130 %d %d %d %d joins the refined block (block %d) to the grid around it only in part: %d of the %d "
        "wet columns along its edge face a wall inside the river (%d cells, %.3f m2). The refined block needs water "
        "(its level from F 238 1) wherever the river around it is wet, and the columns on both sides of its edge "
        "the same layers (its level the river's level there, F 192 1)\n",
        F130_1, F130_2, F130_3, F130_4, b, w.walledColumns, w.columns, w.cells, w.area);
  return w.cells;
}

void AddRefinedBlock() {
  const int i1 = F130_1, i2 = F130_2, j1 = F130_3, j2 = F130_4;
  if (i1 < 2 || i2 < i1 || j1 < 2 || j2 < j1 || i2 > inumber || j2 > jnumber) return;  // refused by the reader
  const int istart = 2, iend = 3 * (i2 - i1) + 10;
  if (RefinedBlockNumber() > 0) return;
  // The rectangle with its margin must lie on the grid lines of one block: the fine points are
  // divided from its points, and its columns are the ones the block loses.
  if (CoarseBlockNumber() == 0) {
    const BlockRecord& r = BlockTable[NoBlocks >= 1 && NoBlocks < kBlockTableSize ? 1 : 0];
    Log("Error for F 130: the refined block of F 130 %d %d %d %d takes grid lines i %d to %d and j %d to %d (two "
        "lines before the first line of each range and one after the last), which no block of the grid holds "
        "(block 1: lines i %d to %d, j %d to %d)\n",
        i1, i2, j1, j2, i1 - 2, i2 + 1, j1 - 2, j2 + 1, r.istart - 1, r.iend, r.jstart - 1, r.jend);
    EndProcess(1);
  }
  const int last = NoBlocks >= 1 && NoBlocks < kBlockTableSize ? BlockTable[NoBlocks].jend : 0;
  const int jstart = last + 2, jend = last + 3 * (j2 - j1) + 10;
  // Nothing is written unless the whole block fits the G 1 grid and its connections the table.
  if (jend >= jnumber) {
    Log("Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
    EndProcess(-44);
  }
  if (iend > inumber) {
    Log("Error in allocation of blocks: increase 1st integer on G 1 data set\n\n");
    EndProcess(-44);
  }
  if (NoConnections + kRefinedConnections > kBlockConnectionsSize) {
    Log("Error: too many block connections, at most %d\n", kBlockConnectionsSize);
    EndProcess(-2);
  }
  // A block without water gets no cells, while the coarse columns under it lose theirs: the
  // refinement leaves the rectangle without cells. The log says so, with the remedy.
  if (!RefinedBlockHasWater(i1, i2, j1, j2, jstart)) {
    if (F238Option == 1)
      Log("F 130 refines nothing: the refined block over grid lines i %d to %d, j %d to %d lies dry under its "
          "water level %.3f m (F 238 1); it gets no cells, and the columns under it are left without cells\n",
          i1, i2, j1, j2, F238_2);
    else
      Log("F 130 refines nothing: the refined block over grid lines i %d to %d, j %d to %d has no water level "
          "of its own; it gets no cells, and the columns under it are left without cells. Give its water level "
          "with F 238 1 (m)\n",
          i1, i2, j1, j2);
  }
  const int b = AppendBlockRecord();
  if (b < 0) EndProcess(-44);
  BlockRecord& r = BlockTable[b];
  r.istart = istart;
  r.iend = iend;
  r.jstart = jstart;
  r.jend = jend;
  r.level = kRefinedBlockLevel;
  r.appendkind = 0;
  r.ownlevels = 1;
  r.nlayers = znumber;
  r.editorflag1 = 1;
  r.editorflag2 = 0;
  r.refsearch = 1;
  r.height = 0.0;
  r.toplevel = 0.0;

  // Fine points of every coarse quadrilateral of the rectangle with its margin.
  for (int I = i1 - 2; I <= i2; ++I)
    for (int J = j1 - 2; J <= j2; ++J) {
      const int c = I - (i1 - 2), d = J - (j1 - 2);
      double x[3][3], y[3][3], z[3][3];
      Divide(xcoord[I][J], xcoord[I + 1][J], xcoord[I][J + 1], xcoord[I + 1][J + 1], x);
      Divide(ycoord[I][J], ycoord[I + 1][J], ycoord[I][J + 1], ycoord[I + 1][J + 1], y);
      Divide(zval[I][J][1], zval[I + 1][J][1], zval[I][J + 1][1], zval[I + 1][J + 1][1], z);
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          const int fi = 1 + 3 * c + p, fj = jstart - 1 + 3 * d + q;
          xcoord[fi][fj] = x[p][q];
          ycoord[fi][fj] = y[p][q];
          zval[fi][fj][1] = z[p][q];
        }
    }
  // The outer north and east lines lie on the coarse lines j2 + 1 and i2 + 1, divided as the
  // other lines are. Most of their points are moved onto the coarse points below; the rest are
  // corners of columns without cells, which still count in the grid's largest depth.
  for (int I = i1 - 2; I <= i2 + 1; ++I)
    for (int p = 0; p < 3 && 1 + 3 * (I - (i1 - 2)) + p <= iend; ++p) {
      const double w = p == 0 ? 1.0 : p == 1 ? kTwoThirds : kOneThird;
      const int fi = 1 + 3 * (I - (i1 - 2)) + p, n = I + (p > 0 ? 1 : 0);
      xcoord[fi][jend] = w * xcoord[I][j2 + 1] + (1.0 - w) * xcoord[n][j2 + 1];
      ycoord[fi][jend] = w * ycoord[I][j2 + 1] + (1.0 - w) * ycoord[n][j2 + 1];
      zval[fi][jend][1] = w * zval[I][j2 + 1][1] + (1.0 - w) * zval[n][j2 + 1][1];
    }
  for (int J = j1 - 2; J <= j2 + 1; ++J)
    for (int q = 0; q < 3 && jstart - 1 + 3 * (J - (j1 - 2)) + q <= jend; ++q) {
      const double w = q == 0 ? 1.0 : q == 1 ? kTwoThirds : kOneThird;
      const int fj = jstart - 1 + 3 * (J - (j1 - 2)) + q, n = J + (q > 0 ? 1 : 0);
      xcoord[iend][fj] = w * xcoord[i2 + 1][J] + (1.0 - w) * xcoord[i2 + 1][n];
      ycoord[iend][fj] = w * ycoord[i2 + 1][J] + (1.0 - w) * ycoord[i2 + 1][n];
      zval[iend][fj][1] = w * zval[i2 + 1][J][1] + (1.0 - w) * zval[i2 + 1][n][1];
    }

  // Columns: the coarse ones under the rectangle get no cells; of the new block the interior
  // is open, the ring along its edge closed except one column per coarse edge.
  for (int i = i1 - 1; i <= i2 + 1; ++i)
    for (int j = j1 - 1; j <= j2 + 1; ++j) RegionFlag[i][j] = 1;
  for (int i = istart; i <= iend; ++i)
    for (int j = jstart; j <= jend; ++j) RegionFlag[i][j] = 1;
  for (int i = istart + 1; i <= iend - 1; ++i)
    for (int j = jstart + 1; j <= jend - 1; ++j) RegionFlag[i][j] = 0;
  RegionFlag[istart + 1][jstart + 1] = RegionFlag[istart + 1][jend - 1] = 1;
  RegionFlag[iend - 1][jstart + 1] = RegionFlag[iend - 1][jend - 1] = 1;
  for (int i = istart + 4; i < iend - 3; i += 3) RegionFlag[i][jstart] = RegionFlag[i][jend] = 0;
  for (int j = jstart + 4; j < jend - 3; j += 3) RegionFlag[istart][j] = RegionFlag[iend][j] = 0;

  // Corners: the two fine points beside the inner corner point take the coarse corner.
  Take(istart + 1, jstart, i1 - 2, j1 - 2);
  Take(istart, jstart + 1, i1 - 2, j1 - 2);
  Take(iend - 2, jstart, i2 + 1, j1 - 2);
  Take(iend - 1, jstart + 1, i2 + 1, j1 - 2);
  Take(iend - 2, jend - 1, i2 + 1, j2 + 1);
  Take(iend - 1, jend - 2, i2 + 1, j2 + 1);
  Take(istart + 1, jend - 1, i1 - 2, j2 + 1);
  Take(istart, jend - 2, i1 - 2, j2 + 1);

  // Sides: each coarse boundary point gives its position to its fine point on the inner line
  // and to the two points beside it on the outer line (not beyond the first and last).
  auto F = [i1](int i) { return 1 + 3 * (i - i1 + 2); };
  auto G = [j1, jstart](int j) { return jstart - 1 + 3 * (j - j1 + 2); };
  for (int i = i1 - 1; i <= i2; ++i) {
    Take(F(i), jstart, i, j1 - 2);
    Take(F(i), jend - 1, i, j2 + 1);
    if (i > i1 - 1) {
      Take(F(i) - 1, jstart - 1, i, j1 - 2);
      Take(F(i) - 1, jend, i, j2 + 1);
    }
    if (i < i2) {
      Take(F(i) + 1, jstart - 1, i, j1 - 2);
      Take(F(i) + 1, jend, i, j2 + 1);
    }
  }
  for (int j = j1 - 1; j <= j2; ++j) {
    Take(istart, G(j), i1 - 2, j);
    Take(iend - 1, G(j), i2 + 1, j);
    if (j > j1 - 1) {
      Take(istart - 1, G(j) - 1, i1 - 2, j);
      Take(iend, G(j) - 1, i2 + 1, j);
    }
    if (j < j2) {
      Take(istart - 1, G(j) + 1, i1 - 2, j);
      Take(iend, G(j) + 1, i2 + 1, j);
    }
  }

  // Connections: at each corner the two fine positions to each other and to the coarse corner.
  const int links[kRefinedConnections][4] = {
      {istart + 1, istart, jstart, jstart + 1}, {istart + 1, i1 - 2, jstart, j1 - 2},
      {istart, i1 - 2, jstart + 1, j1 - 2},     {iend - 1, iend - 2, jend - 2, jend - 1},
      {iend - 1, i2 + 1, jend - 2, j2 + 1},     {iend - 2, i2 + 1, jend - 1, j2 + 1},
      {iend - 2, iend - 1, jstart, jstart + 1}, {iend - 2, i2 + 1, jstart, j1 - 2},
      {iend - 1, i2 + 1, jstart + 1, j1 - 2},   {istart, istart + 1, jend - 2, jend - 1},
      {istart, i1 - 2, jend - 2, j2 + 1},       {istart + 1, i1 - 2, jend - 1, j2 + 1}};
  for (const auto& l : links) AppendBlockConnection(l[0], l[1], l[2], l[3], 0, 0);
}
