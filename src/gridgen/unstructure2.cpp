// The second grid generator (F 488). Every vertical grid line gets a bed-following part, a
// number of points chosen from the local depth and spread between the bed and a top level;
// with F 488 1 the water above that top follows fixed horizontal planes plus a point at the
// surface, with F 488 2 the bed-following part reaches the surface. Neighbouring lines may
// hold different numbers of points: the side faces are matched from the top of the
// bed-following parts downward, the lower cells of the longer column are squeezed onto the
// shorter line, and the bottom cells of two neighbouring columns always share the lowest face.
//
// Tables of this generator, per grid point or column [i][j] (model names):
//   U2Level1        top of the bed-following part of a vertical line
//   SigmaLevelCount points of the bed-following part (bed point included; 1 = dry point)
//   PointLayers     points of the whole line (bed-following part, planes and surface point)
//   U2ColumnCells   bed-following cells of a column
//   NoCellsColumn   cells of a column (0 = dry)
//   U2Table1        the bed point of a line; the line's points follow upward consecutively
//   U2Table5        points made on a line (a correction may have asked for more)
//   ColumnFirstCell the bottom cell of a column; its cells follow upward consecutively
//   U2Table2        first of the faces between column (i, j) and (i + 1, j), on grid line i
//   U2Table3        first of the faces between column (i, j) and (i, j + 1), on grid line j
//   U2Table4        the bottom face of a column; its horizontal faces follow upward
#include <algorithm>
#include <chrono>
#include <cmath>

#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/discharge_groups.h"
#include "grid/grid_checks.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/block_range.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

std::chrono::steady_clock::time_point GridStartTime2;

// Layer factor of the block being built: 1 for a block of nesting level 1, else F 192.
double LayerFactor = 1.0;
const RunStartReset kFreshRun([] {
  LayerFactor = 1.0;
});

// The planes of F 488 1, G 3 levels in metres (zdistrib holds them from index 1).
double PlaneLevel(int k) { return zdistrib[k + 1]; }

// A count that a depth far beyond the largest depth would make absurd stays an int; the
// capacity check then stops the run.
int CountFrom(double v) {
  if (!(v < 1e6)) return 1000000;
  return static_cast<int>(v);
}

bool InTables(int i, int j) { return gridgen::InTables(i, j); }

// Columns of the block being built; a column outside it has no cells here.
struct Block {
  const BlockRecord* r;
  bool owns(int i, int j) const { return i >= r->istart && i <= r->iend && j >= r->jstart && j <= r->jend; }
  int cells(int i, int j) const { return owns(i, j) ? NoCellsColumn[i][j] : 0; }
  int bottom(int i, int j) const { return owns(i, j) && NoCellsColumn[i][j] > 0 ? ColumnFirstCell[i][j] : 0; }
};

int& S(int i, int j) { return SigmaLevelCount[i][j]; }
int& P(int i, int j) { return PointLayers[i][j]; }
double Bed(int i, int j) { return zval[i][j][1]; }
double Surface(int i, int j) { return zval[i][j][znumber]; }

// Planes of F 488 1 that lie inside the water above the top of a line's bed-following part,
// more than half a bed-following spacing away from that top and from the surface.
template <class F>
void EachPlane(int i, int j, F f) {
  const double top = U2Level1[i][j], d = top - Bed(i, j);
  const double s = S(i, j) > 1 ? d / (S(i, j) - 1) : d;
  for (int k = 0; k < znumber; ++k) {
    const double z = PlaneLevel(k);
    if (top + 0.5 * s < z && z < Surface(i, j) - 0.5 * s) f(z);
  }
}
bool SurfacePointAboveTop(int i, int j) { return Surface(i, j) > U2Level1[i][j] + 1e-10; }

// The point counts of one grid point (step c). With `rough`, a line whose bed roughness is
// large against its depth keeps one cell.
void PointCount(int i, int j, double invDepth, bool rough, const BlockRecord& r) {
  const double d = U2Level1[i][j] - Bed(i, j);
  int n;
  bool roughRule = false;
  if (rough && d > 0 && Broughness) {
    // The four bed cells around the point, the column indices held inside the block.
    double sum = 0.0;
    for (int a = i; a <= i + 1; ++a)
      for (int b = j; b <= j + 1; ++b) {
        const int ci = std::clamp(a, r.istart, r.iend), cj = std::clamp(b, r.jstart, r.jend);
        const int bc = BedCellOf[ci][cj];
        sum += bc >= 1 && bc < BedCellCapacity ? Broughness[bc] : 0.0;
      }
    roughRule = 0.25 * sum / d > F531_1;
  }
  if (!(d >= F94Value1)) {
    n = 1;
  } else if (d < F94Value2 || roughRule) {
    n = 2;
  } else {
    n = CountFrom(std::pow(d * invDepth, F87Value) * (znumber - 2) * LayerFactor + 2);
  }
  S(i, j) = n;
  P(i, j) = n;
  if (F488Option == 1 && d > 0) {
    EachPlane(i, j, [&](double) { ++P(i, j); });
    if (SurfacePointAboveTop(i, j)) ++P(i, j);
  }
}

template <class F>
void EachPoint(const BlockRecord& r, F f) {
  for (int j = r.jstart - 1; j <= r.jend; ++j)
    for (int i = r.istart - 1; i <= r.iend; ++i) f(i, j);
}
template <class F>
void EachColumn(const BlockRecord& r, F f) {
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart; i <= r.iend; ++i) f(i, j);
}

int MaxCorner(int** t, int i, int j) { return std::max({t[i - 1][j - 1], t[i][j - 1], t[i][j], t[i - 1][j]}); }

// Step f: the bed-following cells of a column and its cells above them.
void ColumnCellCounts(const BlockRecord& r) {
  EachColumn(r, [](int i, int j) {
    U2ColumnCells[i][j] = MaxCorner(SigmaLevelCount, i, j) - 1;
    int extra = 0;
    for (int a = i - 1; a <= i; ++a)
      for (int b = j - 1; b <= j; ++b) extra = std::max(extra, P(a, b) - S(a, b));
    NoCellsColumn[i][j] = U2ColumnCells[i][j] + extra;
  });
}

// Steps g and h: dry edges between wet columns (F 492).
void DryEdgeRules(const BlockRecord& r) {
  auto raise = [](int i, int j, int count) {
    P(i, j) = S(i, j) = count;
    zval[i][j][znumber] = Bed(i, j) + F94Value1;
  };
  if (F492_1 == 1)
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) {
        if (std::max(P(i, j - 1), P(i, j)) == 1 && PointLayers2[i][j] > 0 && PointLayers2[i + 1][j] > 0) {
          raise(i, j - 1, 2);
          raise(i, j, 2);
        }
        if (std::max(P(i - 1, j), P(i, j)) == 1 && PointLayers2[i][j] > 0 && PointLayers2[i][j + 1] > 0) {
          raise(i - 1, j, 2);
          raise(i, j, 2);
        }
      }
  if (F492_1 == 2) {
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) {
        const int ci = std::max(NoCellsColumn[i][j], NoCellsColumn[i + 1][j]);
        if (ci >= std::max(P(i, j - 1), P(i, j))) {
          raise(i, j - 1, ci + 1);
          raise(i, j, ci + 1);
        }
        const int cj = std::max(NoCellsColumn[i][j], NoCellsColumn[i][j + 1]);
        if (cj >= std::max(P(i - 1, j), P(i, j))) {
          raise(i - 1, j, cj + 1);
          raise(i, j, cj + 1);
        }
      }
    ColumnCellCounts(r);
  }
}

// Points made on the vertical line of grid point (i, j) (step l).
int PointsOfLine(int i, int j) {
  int n = S(i, j);
  const double dplus = std::max(U2Level1[i][j] - Bed(i, j), 0.0);
  if (F488Option == 1 && dplus > 0) {
    EachPlane(i, j, [&](double) { ++n; });
    if (SurfacePointAboveTop(i, j)) ++n;
  }
  return n;
}
bool LineServesACell(const Block& blk, int i, int j) {
  return P(i, j) > 0 &&
         (blk.cells(i, j) > 0 || blk.cells(i + 1, j) > 0 || blk.cells(i, j + 1) > 0 || blk.cells(i + 1, j + 1) > 0);
}

void MakeLine(int i, int j) {
  U2Table1[i][j] = NoPoints + 1;
  const double bed = Bed(i, j), x = xcoord[i][j], y = ycoord[i][j];
  const double dplus = std::max(U2Level1[i][j] - bed, 0.0);
  const int n = S(i, j), m = std::max(n - 1, 1);
  const double p = F511_1;
  auto add = [&](double z) {
    ++NoPoints;
    Px[NoPoints] = x;
    Py[NoPoints] = y;
    Pz[NoPoints] = z;
  };
  for (int o = 1; o <= n; ++o) {
    const double D = p > 1 ? std::pow(static_cast<double>(o - 1) / m, p)
                           : 1.0 - std::pow(static_cast<double>(n - o) / m, 1.0 / p);
    double z = bed + D * dplus;
    if (F519_1 == 1) z = std::min(z, Surface(i, j));
    add(z);
  }
  if (F488Option == 1 && dplus > 0) {
    EachPlane(i, j, [&](double z) { add(z); });
    if (SurfacePointAboveTop(i, j)) add(Surface(i, j));
  }
  U2Table5[i][j] = NoPoints - U2Table1[i][j] + 1;
}

// The point at `offset` above the bed point of line (i, j). A line that a correction gave
// more levels than were made keeps its top point for the levels above (a squeezed cell).
int PointAt(int i, int j, int offset) {
  const int made = U2Table5[i][j];
  if (made <= 0) return 0;
  return U2Table1[i][j] + std::clamp(offset, 0, made - 1);
}

// The cell of a column numbered from 1 at its bottom, 0 for none.
int CellOfColumn(const Block& blk, int i, int j, int number) {
  const int b = blk.bottom(i, j);
  if (b <= 0 || number < 1 || number > NoCellsColumn[i][j]) return 0;
  return b + number - 1;
}

// Number of faces between two columns across the line from point A to point B (steps o, p).
int SideFaceCount(int ai, int aj, int bi, int bj) {
  const int n = std::max(S(ai, aj), S(bi, bj));
  return (n < 2 ? 0 : n - 1) + std::max(P(ai, aj) - S(ai, aj), P(bi, bj) - S(bi, bj));
}

// One side-face run between column c1 (west or south) and column c2, over the line from
// point A (south or west end) to point B. `jface` gives the point order of a J face.
void SideFaces(const Block& blk, int first, int c1i, int c1j, int c2i, int c2j, int ai, int aj, int bi, int bj,
               bool jface) {
  const int n = std::max(S(ai, aj), S(bi, bj));
  auto put = [&](int s, int cell1, int cell2, int lowA, int upA, int lowB, int upB) {
    Fcell1[s] = cell1;
    Fcell2[s] = cell2;
    const int la = PointAt(ai, aj, lowA), ua = PointAt(ai, aj, upA);
    const int lb = PointAt(bi, bj, lowB), ub = PointAt(bi, bj, upB);
    if (!jface) {
      Fpoint1[s] = la, Fpoint2[s] = lb, Fpoint3[s] = ub, Fpoint4[s] = ua;
    } else {
      Fpoint1[s] = la, Fpoint2[s] = ua, Fpoint3[s] = ub, Fpoint4[s] = lb;
    }
  };
  // Offsets of the bed-following face L on a line of p bed-following points.
  auto lower = [n](int p, int L) { return p < 2 ? 0 : std::max(1, L - 1 + p - n); };
  auto upper = [n](int p, int L) { return p < 2 ? 0 : std::max(1, L + p - n); };
  const int pa = S(ai, aj), pb = S(bi, bj);
  for (int L = 1; L <= n - 1; ++L) {
    const int s = first + L - 1;
    int cell1 = CellOfColumn(blk, c1i, c1j, U2ColumnCells[c1i][c1j] - (n - 1 - L));
    int cell2 = CellOfColumn(blk, c2i, c2j, U2ColumnCells[c2i][c2j] - (n - 1 - L));
    if (L == 1) {
      // The lowest face always joins the two bottom cells, from the bed points up.
      cell1 = blk.bottom(c1i, c1j);
      cell2 = blk.bottom(c2i, c2j);
      put(s, cell1, cell2, 0, pa > 1 ? 1 : 0, 0, pb > 1 ? 1 : 0);
      continue;
    }
    put(s, cell1, cell2, lower(pa, L), upper(pa, L), lower(pb, L), upper(pb, L));
  }
  // The faces of the plane layers, matched from the top downward.
  const int Q = std::max(P(ai, aj), P(bi, bj));
  auto topMinus = [&](int ci, int cj, int h) {
    const int b = blk.bottom(ci, cj);
    if (b <= 0) return 0;
    const int c = b + NoCellsColumn[ci][cj] - 1 - h;
    return c >= b + U2ColumnCells[ci][cj] ? c : 0;
  };
  for (int h = 0; Q - 2 - h >= n - 1; ++h) {
    const int cell1 = topMinus(c1i, c1j, h), cell2 = topMinus(c2i, c2j, h);
    if (cell1 == 0 && cell2 == 0) break;
    const int qa = P(ai, aj), qb = P(bi, bj);
    put(first + Q - 2 - h, cell1, cell2, std::max(qa - 2 - h, pa - 1), std::max(qa - 1 - h, pa - 1),
        std::max(qb - 2 - h, pb - 1), std::max(qb - 1 - h, pb - 1));
  }
}

// The horizontal faces of column (i, j) (step r, K faces).
void HorizontalFaces(const Block& blk, int i, int j) {
  const int c = blk.bottom(i, j), n = NoCellsColumn[i][j], s = U2ColumnCells[i][j], t = U2Table4[i][j];
  const int li[4] = {i - 1, i, i, i - 1}, lj[4] = {j - 1, j - 1, j, j};
  int base[4];  // the corner offsets of face t + s
  for (int k = 0; k < 4; ++k) {
    const int p = S(li[k], lj[k]);
    base[k] = s == 0 || p == 1 ? 0 : std::max(1, p - 1);
  }
  for (int L = 0; L <= n; ++L) {
    const int f = t + L;
    Fcell1[f] = L == 0 ? 0 : c + L - 1;
    Fcell2[f] = L == n ? 0 : c + L;
    int pts[4];
    for (int k = 0; k < 4; ++k) {
      const int p = S(li[k], lj[k]), q = P(li[k], lj[k]);
      int o;
      if (L == 0) o = 0;
      else if (L <= s) o = p == 1 ? 0 : std::max(1, p - 1 - (s - L));
      else o = std::max(q - 1 - (n - L), base[k]);
      pts[k] = PointAt(li[k], lj[k], o);
    }
    Fpoint1[f] = pts[0], Fpoint2[f] = pts[1], Fpoint3[f] = pts[2], Fpoint4[f] = pts[3];
  }
}

// Step s: the cells' faces, neighbours and corners from the surfaces, I faces, J faces, then
// K faces; where a cell has several faces on one side the highest-numbered one stands.
void CellsFromSurfaces(int first, int endI, int endJ, int last) {
  auto link = [](int s, int* face1, int* face2, int* nb1, int* nb2) {
    const int a = Fcell1[s], b = Fcell2[s];
    face1[a] = s;
    face2[b] = s;
    if (a > 0) nb1[a] = b;
    if (b > 0) nb2[b] = a;
  };
  auto clearZero = [] {
    Csurfs[0] = Csurfe[0] = Csurfn[0] = Csurfw[0] = Csurfb[0] = Csurft[0] = 0;
    Ccells[0] = Ccelle[0] = Ccelln[0] = Ccellw[0] = Ccellb[0] = Ccellt[0] = 0;
    Cpoint1[0] = Cpoint2[0] = Cpoint3[0] = Cpoint4[0] = Cpoint5[0] = Cpoint6[0] = Cpoint7[0] = Cpoint8[0] = 0;
  };
  for (int s = first; s < endI; ++s) {
    if (Fcell1[s] == 0 && Fcell2[s] == 0) continue;
    link(s, Csurfe, Csurfw, Ccelle, Ccellw);
    const int w = Fcell1[s], e = Fcell2[s];
    Cpoint2[w] = Fpoint1[s], Cpoint3[w] = Fpoint2[s], Cpoint7[w] = Fpoint3[s], Cpoint6[w] = Fpoint4[s];
    Cpoint1[e] = Fpoint1[s], Cpoint4[e] = Fpoint2[s], Cpoint8[e] = Fpoint3[s], Cpoint5[e] = Fpoint4[s];
  }
  clearZero();
  for (int s = endI; s < endJ; ++s) {
    if (Fcell1[s] == 0 && Fcell2[s] == 0) continue;
    link(s, Csurfn, Csurfs, Ccelln, Ccells);
    const int so = Fcell1[s], no = Fcell2[s];
    Cpoint4[so] = Fpoint1[s], Cpoint8[so] = Fpoint2[s], Cpoint7[so] = Fpoint3[s], Cpoint3[so] = Fpoint4[s];
    Cpoint1[no] = Fpoint1[s], Cpoint5[no] = Fpoint2[s], Cpoint6[no] = Fpoint3[s], Cpoint2[no] = Fpoint4[s];
  }
  clearZero();
  for (int s = endJ; s <= last; ++s) {
    if (Fcell1[s] == 0 && Fcell2[s] == 0) continue;
    link(s, Csurft, Csurfb, Ccellt, Ccellb);
    const int lo = Fcell1[s], up = Fcell2[s];
    Cpoint5[lo] = Fpoint1[s], Cpoint6[lo] = Fpoint2[s], Cpoint7[lo] = Fpoint3[s], Cpoint8[lo] = Fpoint4[s];
    Cpoint1[up] = Fpoint1[s], Cpoint2[up] = Fpoint2[s], Cpoint3[up] = Fpoint3[s], Cpoint4[up] = Fpoint4[s];
  }
  clearZero();
}

// Step 15: one block, steps a to s.
void BuildBlock(BlockRecord& r, double invDepth) {
  const Block blk{&r};
  r.firstcell = NoCells + 1;
  r.firstsurface = NoSurfaces + 1;
  r.firstpoint = NoPoints + 1;
  LayerFactor = r.level == 1 ? 1.0 : F192Value;
  if (F531_1 > 1e-5 && BedCellOf[r.istart][r.jstart] > 0) {
    ComputePointLevelCounts2(r.istart, r.iend, r.jstart, r.jend, invDepth);
  } else {
    EachPoint(r, [&](int i, int j) { PointCount(i, j, invDepth, false, r); });
  }
  CorrectPointLevelCounts(r.istart, r.iend, r.jstart, r.jend);
  if (F503_1 > 0) {
    EachColumn(r, [](int i, int j) { NoCellsColumn[i][j] = MaxCorner(PointLayers, i, j) - 1; });
    LimitCornerPointCounts();
  }
  ColumnCellCounts(r);
  DryEdgeRules(r);
  if (NoOutblocks > 0 && RegionFlag)
    EachColumn(r, [](int i, int j) {
      if (RegionFlag[i][j] == 1) NoCellsColumn[i][j] = 0;
    });
  if (F506_1 > 0) RemoveShallowCells(r.istart, r.iend, r.jstart, r.jend);
  if (F394Option > 1000) FlagPondGridLines();
  if (F394Option > 0 && NoBedCells > 0) removePonds();
  if (F506_1 == 0 || F394Option == 2) RemoveShallowCells(r.istart, r.iend, r.jstart, r.jend);
  EachColumn(r, [](int i, int j) {
    NoCellsColumn[i][j] = std::max(NoCellsColumn[i][j], 0);
    U2ColumnCells[i][j] = std::max(std::min(U2ColumnCells[i][j], NoCellsColumn[i][j]), 0);
  });

  // Room for the block's points, cells and faces before any of them is handed out.
  long long points = 0, cells = 0, faces = 1;
  EachPoint(r, [&](int i, int j) {
    if (LineServesACell(blk, i, j)) points += PointsOfLine(i, j);
  });
  EachColumn(r, [&](int i, int j) {
    if (blk.cells(i, j) <= 0) return;
    cells += NoCellsColumn[i][j];
    faces += NoCellsColumn[i][j] + 1;
  });
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart - 1; i <= r.iend; ++i)
      if (blk.cells(i, j) > 0 || blk.cells(i + 1, j) > 0) faces += std::max(SideFaceCount(i, j - 1, i, j), 0);
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if (blk.cells(i, j) > 0 || blk.cells(i, j + 1) > 0) faces += std::max(SideFaceCount(i - 1, j, i, j), 0);
  if (NoPoints + points >= PointCapacity - 1 || NoCells + cells >= CellCapacity - 1 ||
      NoSurfaces + faces >= SurfaceCapacity - 1)
    CapacityOverflow();

  // l. Points, line by line from the bed upward.
  EachPoint(r, [&](int i, int j) {
    U2Table1[i][j] = 0;
    U2Table5[i][j] = 0;
    if (LineServesACell(blk, i, j)) MakeLine(i, j);
  });
  // m. Cells, column by column from the bottom upward.
  EachColumn(r, [](int i, int j) {
    if (NoCellsColumn[i][j] <= 0) return;
    ColumnFirstCell[i][j] = NoCells + 1;
    zval[i][j][0] = NoCells + 1;
    NoCells += NoCellsColumn[i][j];
  });
  // n. One number that no face takes: the last of the block.
  NoSurfaces += 1;
  const int first = NoSurfaces;
  // o, p, q. Numbers of the I, J and K faces.
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart - 1; i <= r.iend; ++i) {
      if (blk.cells(i, j) <= 0 && blk.cells(i + 1, j) <= 0) continue;
      const int count = SideFaceCount(i, j - 1, i, j);
      if (count <= 0) continue;
      U2Table2[i][j] = NoSurfaces;
      NoSurfaces += count;
    }
  const int endI = NoSurfaces;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      if (blk.cells(i, j) <= 0 && blk.cells(i, j + 1) <= 0) continue;
      const int count = SideFaceCount(i - 1, j, i, j);
      if (count <= 0) continue;
      U2Table3[i][j] = NoSurfaces;
      NoSurfaces += count;
    }
  const int endJ = NoSurfaces;
  EachColumn(r, [](int i, int j) {
    if (NoCellsColumn[i][j] <= 0) return;
    U2Table4[i][j] = NoSurfaces;
    NoSurfaces += NoCellsColumn[i][j] + 1;
  });
  // A number handed out but left without cells stays an inert face: no cells, no points.
  for (int s = first; s <= NoSurfaces; ++s) {
    Fcell1[s] = Fcell2[s] = 0;
    Fpoint1[s] = Fpoint2[s] = Fpoint3[s] = Fpoint4[s] = 0;
    Ftype1[s] = Ftype2[s] = 0;
  }
  // r. The faces.
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart - 1; i <= r.iend; ++i)
      if ((blk.cells(i, j) > 0 || blk.cells(i + 1, j) > 0) && SideFaceCount(i, j - 1, i, j) > 0)
        SideFaces(blk, U2Table2[i][j], i, j, i + 1, j, i, j - 1, i, j, false);
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if ((blk.cells(i, j) > 0 || blk.cells(i, j + 1) > 0) && SideFaceCount(i - 1, j, i, j) > 0)
        SideFaces(blk, U2Table3[i][j], i, j, i, j + 1, i - 1, j, i, j, true);
  EachColumn(r, [&](int i, int j) {
    if (NoCellsColumn[i][j] > 0) HorizontalFaces(blk, i, j);
  });
  // s. The cells from their faces.
  CellsFromSurfaces(first, endI, endJ, NoSurfaces - 1);
  CloseBlockRange(r);
  r.active = 1;
}

}  // namespace

void ComputePointLevelCounts2(int istart, int iend, int jstart, int jend, double invDepth) {
  BlockRecord r{};
  r.istart = istart, r.iend = iend, r.jstart = jstart, r.jend = jend;
  for (int j = jstart - 1; j <= jend; ++j)
    for (int i = istart - 1; i <= iend; ++i) PointCount(i, j, invDepth, true, r);
}

void ResetGenerationArrays() {
  NoPoints = NoCells = NoSurfaces = 0;
  SaveColumnsFlag = 1;
  RegridFieldsFlag = 1;
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) {
      const double v = zval[i][j][0];
      OldBottomCell[i][j] = v >= 0 && v < CellCapacity ? static_cast<int>(v) : 0;
    }
  for (int i = 0; i <= inumber + 1; ++i)
    for (int j = 0; j <= jnumber + 1; ++j) {
      PointLayers[i][j] = SigmaLevelCount[i][j] = NoCellsColumn[i][j] = U2ColumnCells[i][j] = 0;
      U2Table1[i][j] = U2Table5[i][j] = ColumnFirstCell[i][j] = 0;
      U2Table2[i][j] = U2Table3[i][j] = U2Table4[i][j] = 0;
      for (int k = 0; k <= znumber + 1 && k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
      if (F488Option == 1) U2Level1[i][j] = std::min(zval[i][j][znumber], zval[i][j][1] + F509_1);
      if (F488Option == 2) U2Level1[i][j] = zval[i][j][znumber];
    }
  ClearCellAndSurfaceTables();
  for (int c = 0; c < CellCapacity; ++c)
    Cpoint1[c] = Cpoint2[c] = Cpoint3[c] = Cpoint4[c] = Cpoint5[c] = Cpoint6[c] = Cpoint7[c] = Cpoint8[c] = 0;
  for (int s = 0; s < SurfaceCapacity; ++s) Ftype1[s] = Ftype2[s] = 0;
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) zval[i][j][0] = 0;
  // This generator makes no linked pairs: those of a grid read before are gone with its surfaces.
  for (int p = 0; p < LinkedPairCapacity; ++p) LinkedPairs[p][0] = LinkedPairs[p][1] = 0;
  NoLinkedPairs = NoLinkedPairsGrid = 0;
}

int Unstructure2() {
  if (DebugLetter == 'P') GridStartTime2 = std::chrono::steady_clock::now();
  SetStatusText("Unstructure2 grid generation");
  if (stimet < 0.001 || DebugLetter == 'D') Log("Generating grid with F 64 %d algorithm2. \n", GridAlgorithm);
  if (MPIBlocks > 0 && F209_1 < 0) Log("Error: the F 209 data set has to be used when generating mpi grids\n");
  RefuseBlockJoinsUnderF488("Unstructure2");
  double allocated = 0.0;
  if (!Cxvel) allocated = AllocateUnstructuredArrays();
  MaxBlockLevel = 0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) MaxBlockLevel = std::max(MaxBlockLevel, BlockTable[b].level);
  const bool tables = Csurfe && SigmaLevelCount && U2Level1 && U2ColumnCells && U2Table1 && U2Table2 && U2Table3 &&
                      U2Table4 && U2Table5 && ColumnFirstCell;
  if (allocated < -0.01 || !tables || !AllocateGeneratorTables()) {
    ArraysNotMade();
  }
  CheckBlockRanges();
  PauseCheckpointWithText(1, "PauseFlag = 1");
  if (PauseFlag.load() == 30 && !OnWindowThread()) HaltForGood(30, "PauseFlag = 30", -1);
  ResetGenerationArrays();

  // The level range of the blocks taking part.
  double largest = 0.0, zmin = 1e20, zmax = -1e20;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.appendkind != 0 || r.gridlevel != 0) continue;
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      for (int i = r.istart - 1; i <= r.iend; ++i) {
        CheckPointLevels(i, j);
        const double bed = Bed(i, j), surf = Surface(i, j);
        largest = std::max(largest, surf - bed);
        zmin = std::min(zmin, bed);
        zmax = std::max(zmax, surf);
      }
  }
  MaxDepth = std::max(MaxDepth, largest);
  if (F209_1 > 0) MaxDepth = F209_1;
  const double invDepth = 1.0 / (MaxDepth + 1e-10);
  if (G3Given == 0 && F488Option == 1 && znumber > 1)
    for (int k = 0; k < znumber; ++k)
      zdistrib[k + 1] = zmin + (zmax - zmin) * std::pow(static_cast<double>(k) / (znumber - 1), F510_1);
  ComputeCellAreas2D();
  if (F94Value1 < 0) ComputeF94Thresholds();
  const bool slideBlock = SlideOption > 1 || GroundwaterOption > 0;
  // The slide or soil block of the previous grid goes, to be appended again at the end; a
  // real second block stays.
  if (slideBlock && NoBlocks > 1 && BlockTable[NoBlocks].special == 1) --NoBlocks;

  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    BlockRecord& r = BlockTable[b];
    if (r.appendkind != 0 || r.gridlevel != 0 || r.iend < r.istart || r.jend < r.jstart) continue;
    BuildBlock(r, invDepth);
  }
  FirstCell = 1;
  FirstSurface = 1;
  LastCell = NoCells;
  LastSurface = NoSurfaces;
  if (DebugLetter == 'D') CheckUnstructuredGrid();
  if (int code = BuildNestBoundaryLists()) return code;

  if (Iter.load() < 2 && Cbedcell) {
    int c = 0;
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      const BlockRecord& r = BlockTable[b];
      for (int i = r.istart; i <= r.iend; ++i)
        for (int j = r.jstart; j <= r.jend; ++j) {
          if (!InTables(i, j)) continue;
          if (c + 1 >= BedCellCapacity) {
            Log("Error in grid generation: more water columns than bed cells (%d)\n", BedCellCapacity - 1);
            EndProcess(-1);
          }
          ++c;
          BedCellOf[i][j] = c;
          Cbedcell[ColumnFirstCell[i][j]] = c;
          Bkooi[c] = i;
          Bkooj[c] = j;
        }
    }
    Cbedcell[0] = Bkooi[0] = Bkooj[0] = 0;
    zval[0][0][1] = zval[0][0][znumber] = 0.0;
  }
  CornerAdjustments();
  if (slideBlock) AppendSlideOrSoilBlock();
  NoBlocksGrid = NoBlocks;
  NoCellsGrid = NoCells;
  NoSurfacesGrid = NoSurfaces;
  NoConnectionsGrid = NoConnections;
  if ((DischargeGroupOption > 0 || F314Option2 > 0) && DischargeGroups[1].surfaces == 0) SetDefaultDischargeGroups();
  SetStatusText("End Unstructure2");
  if (DebugTrace == 1) Log("End Unstructure2\n");
  if (NoCells == 0) Log("Warning: No cells were generated in grid\n");
  RefuseUnsoundGrid();
  MetricDone = 0;
  return 1;
}
