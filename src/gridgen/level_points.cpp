// Column layers built from explicit level points (F 64 14 and 15): every grid point first gets
// one point per level, evenly spaced between bed and water surface, and every cell is then
// assembled from these points with its faces made directly. Columns across which the depth
// changes by more than their width lose cells at the bottom. F 64 15 also holds the corners
// of uncut columns above the bed and links the bottom cells of unequal neighbouring columns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

using gridgen::Depth;

namespace {

// Room for one more point, surface or cell: a table counts as full at its capacity - 1, as
// for the cells built through the cell record.
bool RoomForPoint() { return NoPoints + 1 < PointCapacity - 1; }
bool RoomForSurface() { return NoSurfaces + 1 < SurfaceCapacity - 1; }

int& LevelPoint(int i, int j, int k) { return F64CellMap3D[i][j][k]; }

int CellAt(int i, int j, int k) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  return LevelCellTable[i][j][k];
}

int BottomCell(int i, int j) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const double v = zval[i][j][0];
  return v >= 1 && v < CellCapacity ? static_cast<int>(v) : 0;
}

double Distance(int i1, int j1, int i2, int j2) {
  const double dx = xcoord[i2][j2] - xcoord[i1][j1], dy = ycoord[i2][j2] - ycoord[i1][j1];
  return std::sqrt(dx * dx + dy * dy);
}

// A new surface with its two cells and four points (slot order of the side); false when full.
bool NewSurface(int cell1, int cell2, int a, int b, int c, int d, int* s) {
  if (!RoomForSurface()) return false;
  *s = ++NoSurfaces;
  Fcell1[*s] = cell1;
  Fcell2[*s] = cell2;
  Fpoint1[*s] = a;
  Fpoint2[*s] = b;
  Fpoint3[*s] = c;
  Fpoint4[*s] = d;
  return true;
}

// F 64 15: the bottom cells b (this column, n cells) and b2 (the column to the west or south,
// n2 cells) become neighbours across the deeper column's face.
void LinkBottomCells(int b, int n, int b2, int n2, bool west) {
  int* const near = west ? Csurfw : Csurfs;   // b's face towards the other column
  int* const far = west ? Csurfe : Csurfn;    // b2's face towards this column
  int* const nearCell = west ? Ccellw : Ccells;
  int* const farCell = west ? Ccelle : Ccelln;
  if (n > n2) {
    const int face = near[b];
    if (face <= 0) return;
    if (const int x = farCell[b2]; x > 0 && x <= NoCells) nearCell[x] = 0;
    // b2's old face now belongs to the cell above b alone.
    if (const int old = far[b2]; old > 0 && old != face) Fcell1[old] = 0;
    far[b2] = face;
    Fcell1[face] = b2;
  } else {
    const int face = far[b2];
    if (face <= 0) return;
    const int x = nearCell[b];
    if (x > 0 && x <= NoCells) farCell[x] = 0;
    if (const int old = near[b]; old > 0 && old != face) {
      // b's old face now belongs to the cell x beside it alone: it takes x's corners, which
      // are held at the second level where b's reach the bed.
      Fcell2[old] = 0;
      if (x > 0 && x <= NoCells) {
        const int corners[4] = {west ? Cpoint2[x] : Cpoint4[x], west ? Cpoint3[x] : Cpoint8[x], Cpoint7[x],
                                west ? Cpoint6[x] : Cpoint3[x]};
        Fpoint1[old] = corners[0];
        Fpoint2[old] = corners[1];
        Fpoint3[old] = corners[2];
        Fpoint4[old] = corners[3];
      }
    }
    near[b] = face;
    Fcell2[face] = b;
  }
  nearCell[b] = b2;
  farCell[b2] = b;
}

// F 64 15 holds the corners of uncut columns above the bed and keeps those of columns cut for
// steepness: where such columns meet, a side face cannot have the corners of both its cells.
// The first such face ends the run with the two columns named.
void RefuseMismatchedFaces(const BlockRecord& blk) {
  std::vector<int> column(static_cast<size_t>(NoCells) + 1, -1);
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int k = 1; k <= znumber; ++k)
        if (const int c = LevelCellTable[i][j][k]; c > 0 && c <= NoCells) column[c] = i * StructCols + j;
  int* const faces[2] = {Csurfe, Csurfn};
  for (int c = 1; c <= NoCells; ++c) {
    if (column[c] < 0) continue;
    for (int side = 0; side < 2; ++side) {
      const int s = faces[side][c];
      if (s <= 0 || Fcell1[s] != c || Fcell2[s] <= 0) continue;
      const int o = Fcell2[s];
      const int mine[4] = {side == 0 ? Cpoint2[c] : Cpoint4[c], side == 0 ? Cpoint3[c] : Cpoint8[c], Cpoint7[c],
                           side == 0 ? Cpoint6[c] : Cpoint3[c]};
      const int theirs[4] = {side == 0 ? Cpoint1[o] : Cpoint1[o], side == 0 ? Cpoint4[o] : Cpoint5[o],
                             side == 0 ? Cpoint8[o] : Cpoint6[o], side == 0 ? Cpoint5[o] : Cpoint2[o]};
      const int held[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
      bool same = true;
      for (int n = 0; n < 4; ++n) same = same && mine[n] == held[n] && theirs[n] == held[n];
      if (same || column[o] < 0) continue;
      const int i = column[c] / StructCols, j = column[c] % StructCols;
      const int oi = column[o] / StructCols, oj = column[o] % StructCols;
      Log("F 64 15 cannot build the column at %d, %d: its face towards column %d, %d cannot have the corners of "
          "both cells (corners held above the bed in one column lie on the bed in the other)\n",
          i, j, oi, oj);
      EndProcess(1);
    }
  }
}

int BuildBlock(BlockRecord& blk, double largest) {
  const bool hold = GridAlgorithm == 15;
  const int is = blk.istart, ie = blk.iend, js = blk.jstart, je = blk.jend;
  gridgen::BeginBlockRanges(blk);
  // Points.
  for (int j = js - 1; j <= je; ++j)
    for (int i = is - 1; i <= ie; ++i) {
      for (int k = 0; k <= znumber + 1; ++k) {
        if (k < LevelTableDepth) LevelCellTable[i][j][k] = 0;
        LevelPoint(i, j, k) = 0;
      }
      const double bed = zval[i][j][1], zs = zval[i][j][znumber];
      // The depth share spreads over every level above the bed (least 1).
      const int c = std::clamp(gridgen::DepthLevelCount(zs - bed, largest, 1), 1, znumber);
      // Water never stands above its own level: a point whose bed lies above the water (dry
      // ground) lies on the water level, as every other column-layer algorithm places it. On
      // the bed it would lift the top faces of the columns beside it over the rigid lid, and
      // on a refined bank the k-epsilon iteration diverged under that tilted lid.
      const double zb = std::min(bed, zs);
      PointLayers[i][j] = c;
      for (int m = 0; m < c; ++m) {
        if (!RoomForPoint()) return kGridOverflow;
        ++NoPoints;
        Px[NoPoints] = xcoord[i][j];
        Py[NoPoints] = ycoord[i][j];
        Pz[NoPoints] = c > 1 ? zb + static_cast<double>(m) / (c - 1) * (zs - zb) : zb;
        LevelPoint(i, j, znumber - c + 1 + m) = NoPoints;
      }
      for (int k = 0; k <= znumber - c; ++k) LevelPoint(i, j, k) = LevelPoint(i, j, znumber - c + 1);
    }
  // Column counts, the steepness cut and the numbering.
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) {
      const int ci[5] = {0, i - 1, i, i, i - 1}, cj[5] = {0, j - 1, j - 1, j, j};
      int cMax = 0, cMin = znumber;
      for (int c = 1; c <= 4; ++c) {
        cMax = std::max(cMax, PointLayers[ci[c]][cj[c]]);
        cMin = std::min(cMin, PointLayers[ci[c]][cj[c]]);
      }
      int n = cMax - 1;
      // The shortest of the four sides, and of corners equally deep the one with the most
      // levels: the two sides at corner (i, j) and the first corner found lean to one side
      // of the column, and a bed and its mirror image across j built different cell counts
      // (324 against 323).
      const double L = std::min({Distance(i, j, i, j - 1), Distance(i, j, i - 1, j), Distance(i - 1, j - 1, i, j - 1),
                                 Distance(i - 1, j - 1, i - 1, j)});
      // Depths of water, none below 0: how high dry ground stands above the water does not
      // change the water beside it. Counted as a negative depth it cut the wet columns the
      // more, the higher the bank stood (a bank 0.37 m above the water cut 3 of the 5 cells
      // of a column behind an island, and the flow turned back over the step left under it).
      double M = std::max(Depth(i, j), 0.0), m = M;
      int C = PointLayers[i][j];
      for (int c : {4, 2, 1}) {
        const double h = std::max(Depth(ci[c], cj[c]), 0.0);
        if (h > M || (h == M && PointLayers[ci[c]][cj[c]] > C)) {
          M = h;
          C = PointLayers[ci[c]][cj[c]];
        }
        m = std::min(m, h);
      }
      int cut = 0;
      if (M - m - L > 0 && M > 0)
        cut = std::min(cMax - cMin, static_cast<int>(C * (M - m - L) / (M + 1e-20)));
      n = std::max(n - cut, 0);
      if (hold) PointMark[i][j] = cut;
      NoCellsColumn[i][j] = n;
      if (n <= 0) continue;
      gridgen::NumberColumnCells(i, j, znumber - n + 1, n);
    }
  // Cells and surfaces.
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) {
      const int gi[5] = {0, i - 1, i, i, i - 1}, gj[5] = {0, j - 1, j - 1, j, j};
      const bool held = hold && PointMark[i][j] == 0;
      for (int k = 1; k <= znumber; ++k) {
        const int cell = LevelCellTable[i][j][k];
        if (cell == 0) continue;
        if (cell >= CellCapacity - 1) return kGridOverflow;
        const bool bottom = LevelCellTable[i][j][k - 1] == 0;
        int p[9];
        for (int c = 1; c <= 4; ++c) {
          int lo = k - 1, hi = k;
          if (held && PointLayers[gi[c]][gj[c]] > 1) {
            const int second = znumber - PointLayers[gi[c]][gj[c]] + 2;
            hi = std::max(hi, second);
            if (!bottom) lo = std::max(lo, second);
          }
          p[c] = LevelPoint(gi[c], gj[c], std::min(lo, znumber));
          p[c + 4] = LevelPoint(gi[c], gj[c], std::min(hi, znumber));
        }
        Cpoint1[cell] = p[1], Cpoint2[cell] = p[2], Cpoint3[cell] = p[3], Cpoint4[cell] = p[4];
        Cpoint5[cell] = p[5], Cpoint6[cell] = p[6], Cpoint7[cell] = p[7], Cpoint8[cell] = p[8];
        const int W = CellAt(i - 1, j, k), E = CellAt(i + 1, j, k), S = CellAt(i, j - 1, k),
                  N = CellAt(i, j + 1, k), B = LevelCellTable[i][j][k - 1], T = LevelCellTable[i][j][k + 1];
        Ccellw[cell] = W, Ccelle[cell] = E, Ccells[cell] = S, Ccelln[cell] = N, Ccellb[cell] = B, Ccellt[cell] = T;
        Csurfw[cell] = Csurfe[cell] = Csurfs[cell] = Csurfn[cell] = Csurfb[cell] = Csurft[cell] = 0;
        int s;
        if (!NewSurface(B, cell, p[1], p[2], p[3], p[4], &s)) return kGridOverflow;
        Csurfb[cell] = s;
        if (B > 0) Csurft[B] = s;
        // Every side has its face: one with a collapsed vertical edge is a triangle (two of
        // its corners coincide), one with both edges collapsed has no area; a side without a
        // face would leave the cell open and its neighbour without the face they share.
        {
          if (!NewSurface(W, cell, p[1], p[4], p[8], p[5], &s)) return kGridOverflow;
          Csurfw[cell] = s;
          if (W > 0) Csurfe[W] = s;
        }
        {
          if (!NewSurface(S, cell, p[1], p[5], p[6], p[2], &s)) return kGridOverflow;
          Csurfs[cell] = s;
          if (S > 0) Csurfn[S] = s;
        }
        if (k == znumber) {
          if (!NewSurface(cell, 0, p[5], p[6], p[7], p[8], &s)) return kGridOverflow;
          Csurft[cell] = s;
        }
        if (E == 0) {
          if (!NewSurface(cell, 0, p[2], p[3], p[7], p[6], &s)) return kGridOverflow;
          Csurfe[cell] = s;
        }
        if (N == 0) {
          if (!NewSurface(cell, 0, p[4], p[8], p[7], p[3], &s)) return kGridOverflow;
          Csurfn[cell] = s;
        }
      }
    }
  if (hold)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        const int n = NoCellsColumn[i][j], b = BottomCell(i, j);
        if (PointMark[i][j] != 0 || n <= 0 || b == 0) continue;
        for (const bool west : {true, false}) {
          const int oi = west ? i - 1 : i, oj = west ? j : j - 1;
          const int n2 = gridgen::Cells(oi, oj), b2 = BottomCell(oi, oj);
          if (n2 <= 0 || n2 == n || b2 == 0 || PointMark[oi][oj] != 0) continue;
          LinkBottomCells(b, n, b2, n2, west);
        }
      }
  if (hold) RefuseMismatchedFaces(blk);
  gridgen::EndBlockRanges(blk);
  blk.active = 1;
  return 0;
}

}  // namespace

int LevelPointColumnLayers(double largest) {
  if (!F64CellMap3D) {
    Log("Error in grid generation: the level-point table of F 64 %d was not made\n", GridAlgorithm);
    EndProcess(-1);
  }
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    BlockRecord& blk = BlockTable[b];
    if (blk.appendkind == 1) continue;
    if (int code = BuildBlock(blk, largest)) return code;
  }
  return 0;
}
