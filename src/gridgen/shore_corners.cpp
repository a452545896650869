// Shore corners: after a grid is generated every water column is still the quadrilateral of
// its four grid points, even where the shoreline cuts diagonally through it. These routines
// move the corner points of the columns along the shore so that the wet area follows the
// shoreline, and set the levels of the moved corner edges. They move existing points only:
// no cell, surface or point is added or removed and the topology stays as it is. Points are
// shared by every cell that touches a grid point at a level, so a moved corner moves the
// faces of the neighbouring columns with it and the grid stays closed.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/cell_shape_options.h"

namespace {

// Corners of a column in the order SW, SE, NE, NW (corner numbers 1..4 of its cells).
enum Corner { kSW = 0, kSE = 1, kNE = 2, kNW = 3 };

int* LowerCorner(int k) {
  int* const t[4] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4};
  return t[k];
}
int* UpperCorner(int k) {
  int* const t[4] = {Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  return t[k];
}

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }
bool ValidPoint(int p) { return p >= 1 && p <= NoPoints; }

// Bottom cell of column (i, j) from zval[i][j][0]; 0 for a column without cells or outside
// the tables.
int BottomOf(int i, int j) {
  if (!gridgen::InTables(i, j)) return 0;
  const double v = zval[i][j][0];
  if (!(v >= 1.0) || v > NoCells) return 0;
  return static_cast<int>(v);
}
// The second generator keeps the bottom cell of every column in a table of its own.
int BottomOfSecondGenerator(int i, int j) {
  if (!ColumnFirstCell || F488Option <= 0) return BottomOf(i, j);
  if (!gridgen::InTables(i, j)) return 0;
  const int c = ColumnFirstCell[i][j];
  return ValidCell(c) ? c : 0;
}

// The shore depth a of F 102.
double ShoreDepth() {
  switch (F102_1) {
    case 0:
      return 0.0;
    case 1:
    case 4:
      return F94Value1;
    case 3:
      return F94Value2;
    default:
      return 0.5 * F94Value1;
  }
}

// One water column being adjusted.
struct Column {
  int I, J, E;       // column indices and its bottom cell
  const BlockRecord* block;
  int gi[4], gj[4];  // grid points of the corners SW, SE, NE, NW
  double d[4];       // water depths at those grid points

  Column(int i, int j, int e, const BlockRecord* b) : I(i), J(j), E(e), block(b) {
    gi[kSW] = i - 1, gj[kSW] = j - 1;
    gi[kSE] = i, gj[kSE] = j - 1;
    gi[kNE] = i, gj[kNE] = j;
    gi[kNW] = i - 1, gj[kNW] = j;
    for (int k = 0; k < 4; ++k) d[k] = gridgen::Depth(gi[k], gj[k]);
  }
  double gx(int k) const { return xcoord[gi[k]][gj[k]]; }
  double gy(int k) const { return ycoord[gi[k]][gj[k]]; }
  double surface(int k) const { return zval[gi[k]][gj[k]][znumber]; }
  int levels(int k) const { return gridgen::Levels(gi[k], gj[k]); }
  int cells() const { return NoCellsColumn[I][J]; }
  // Corner k of the bottom cell (lower) and the corner above it.
  int p(int k) const { return LowerCorner(k)[E]; }
  int up(int k) const { return UpperCorner(k)[E]; }
  // The cells of the column from the bottom cell upward; never more than the column can hold.
  template <class F>
  void eachCell(F f) const {
    const int limit = std::max(znumber, cells()) + 2;
    int c = E;
    for (int m = 0; ValidCell(c) && m <= limit; ++m, c = Ccellt[c]) f(c, m);
  }
  int topCell() const {
    int top = E;
    eachCell([&](int c, int) { top = c; });
    return top;
  }
};

int Adjacent1(int k) { return (k + 1) % 4; }  // the next corner counter-clockwise
int Adjacent2(int k) { return (k + 3) % 4; }  // the previous one
int Opposite(int k) { return (k + 2) % 4; }

void SetPlan(int point, double x, double y) {
  if (!ValidPoint(point)) return;
  Px[point] = x;
  Py[point] = y;
}
double Level(int point) { return ValidPoint(point) ? Pz[point] : 0.0; }
void SetLevel(int point, double z) {
  if (ValidPoint(point)) Pz[point] = z;
}

// The corners above corner k of the bottom cell take its plan position, in every cell of the
// column (the vertical edge of the column stays vertical).
void FollowUp(const Column& col, int k) {
  const int p = col.p(k);
  if (!ValidPoint(p)) return;
  const double x = Px[p], y = Py[p];
  col.eachCell([&](int c, int) {
    SetPlan(LowerCorner(k)[c], x, y);
    SetPlan(UpperCorner(k)[c], x, y);
  });
}

// Every column with cells of the processed blocks (not the outblocked ones) in the given
// column ranges relative to each block: I from istart + di0 to iend - di1 and so on.
template <class F>
void EachColumn(int di0, int di1, int dj0, int dj1, F f) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.appendkind != 0) continue;
    for (int I = std::max(r.istart + di0, 1); I <= std::min(r.iend - di1, inumber); ++I)
      for (int J = std::max(r.jstart + dj0, 1); J <= std::min(r.jend - dj1, jnumber); ++J) {
        if (NoCellsColumn[I][J] <= 0) continue;
        const int E = BottomOf(I, J);
        if (!E) continue;
        f(Column(I, J, E, &r));
      }
  }
}

// Presence of the eight neighbour columns.
struct Neighbours {
  bool S, E, N, W, SW, SE, NE, NW;
};
Neighbours FromBottomCells(const Column& c, int (*bottom)(int, int) = BottomOf) {
  const int I = c.I, J = c.J;
  return {bottom(I, J - 1) > 0,     bottom(I + 1, J) > 0,     bottom(I, J + 1) > 0,
          bottom(I - 1, J) > 0,     bottom(I - 1, J - 1) > 0, bottom(I + 1, J - 1) > 0,
          bottom(I + 1, J + 1) > 0, bottom(I - 1, J + 1) > 0};
}
int Nb(int* table, int c) { return ValidCell(c) ? table[c] : 0; }
// From the neighbour tables of a reference cell: the bottom cell, or the top cell when the
// column-keeping flag of F 64 is set.
Neighbours FromCellNeighbours(const Column& col) {
  const int r = F64Flag == 1 ? col.topCell() : col.E;
  const int s = Nb(Ccells, r), e = Nb(Ccelle, r), n = Nb(Ccelln, r), w = Nb(Ccellw, r);
  auto either = [](int a, int b) { return a != 0 ? a : b; };
  return {s != 0,
          e != 0,
          n != 0,
          w != 0,
          either(Nb(Ccells, w), Nb(Ccellw, s)) != 0,
          either(Nb(Ccells, e), Nb(Ccelle, s)) != 0,
          either(Nb(Ccelln, e), Nb(Ccelle, n)) != 0,
          either(Nb(Ccelln, w), Nb(Ccellw, n)) != 0};
}
// The two side columns and the diagonal column of corner k.
void CornerNeighbours(const Neighbours& n, int k, bool* side1, bool* side2, bool* diagonal) {
  switch (k) {
    case kSW:
      *side1 = n.S, *side2 = n.W, *diagonal = n.SW;
      break;
    case kSE:
      *side1 = n.S, *side2 = n.E, *diagonal = n.SE;
      break;
    case kNE:
      *side1 = n.N, *side2 = n.E, *diagonal = n.NE;
      break;
    default:
      *side1 = n.N, *side2 = n.W, *diagonal = n.NW;
  }
}
bool CornerFree(const Neighbours& n, int k, bool withDiagonal) {
  bool a, b, d;
  CornerNeighbours(n, k, &a, &b, &d);
  return !a && !b && (!withDiagonal || !d);
}

// Slides corner k of the bottom cell along a grid line towards grid corner t, to where the
// depth interpolated along the line equals a, at most the F 89 fraction of the line. The
// position comes from the grid points, not from the point's present place.
void SlideTowards(const Column& col, int k, int t, double a) {
  const double d0 = col.d[k], d1 = col.d[t];
  const double g = std::min(F89_1, (a - d0) / (d1 - d0));
  SetPlan(col.p(k), (1 - g) * col.gx(k) + g * col.gx(t), (1 - g) * col.gy(k) + g * col.gy(t));
}

}  // namespace

void AdjustPointsF533() {
  const double a = ShoreDepth();
  // F 102 2: the surfaces are lifted to at least bed plus the first F 94 value first, so a
  // column that is dry by a hair gets that depth.
  if (F102_1 == 2)
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (r.appendkind != 0) continue;
      for (int i = std::max(r.istart - 1, 0); i <= r.iend - 1; ++i)
        for (int j = std::max(r.jstart, 0); j <= r.jend && j <= jnumber; ++j)
          zval[i][j][znumber] = std::max(zval[i][j][znumber], zval[i][j][1] + F94Value1);
    }
  struct Case {
    int corner, target;
    bool Neighbours::*present;
    bool Neighbours::*absent1;
    bool Neighbours::*absent2;
  };
  static const Case kCases[8] = {
      {kSW, kNW, &Neighbours::W, &Neighbours::S, &Neighbours::SW},
      {kSE, kNE, &Neighbours::E, &Neighbours::S, &Neighbours::SE},
      {kNW, kSW, &Neighbours::W, &Neighbours::N, &Neighbours::NW},
      {kNE, kSE, &Neighbours::E, &Neighbours::N, &Neighbours::NE},
      {kSW, kSE, &Neighbours::S, &Neighbours::W, &Neighbours::SW},
      {kNW, kNE, &Neighbours::N, &Neighbours::W, &Neighbours::NW},
      {kSE, kSW, &Neighbours::S, &Neighbours::E, &Neighbours::SE},
      {kNE, kNW, &Neighbours::N, &Neighbours::E, &Neighbours::NE},
  };
  EachColumn(0, 0, 0, 0, [&](const Column& col) {
    const Neighbours n = FromBottomCells(col);
    for (const Case& k : kCases) {
      if (!(a > col.d[k.corner] && col.d[k.target] > a)) continue;
      if (!(n.*k.present) || n.*k.absent1 || n.*k.absent2) continue;
      SlideTowards(col, k.corner, k.target, a);
      FollowUp(col, k.corner);
      if (CellShapeIs(kShoreEdgeKept)) {
        // The edge is kept below the top of the bottom cell at the deeper end.
        const double cap = Level(col.up(k.target));
        col.eachCell([&](int c, int) {
          const int q = LowerCorner(k.corner)[c];
          SetLevel(q, std::min(Level(q), cap));
        });
      }
    }
    if (F159Option5 != 6) return;
    // Edge collapses: a shallow edge beside a present column folds its outer corner onto the
    // other end of the edge.
    auto collapse = [&](int from, int onto) {
      const int q = col.p(onto);
      if (!ValidPoint(q)) return;
      SetPlan(col.p(from), Px[q], Py[q]);
      FollowUp(col, from);
    };
    const double f = F94Value1;
    const double* d = col.d;
    if (f > d[kSW] && f > d[kNW] && n.W) {
      if (!n.S && !n.SW && n.NW && n.N) collapse(kSW, kNW);
      else if (!n.N && !n.NW && n.SW && n.S) collapse(kNW, kSW);
    }
    if (f > d[kSE] && f > d[kNE] && n.E) {
      if (!n.S && !n.SE && n.NE && n.N) collapse(kSE, kNE);
      else if (!n.N && !n.NE && n.SE && n.S) collapse(kNE, kSE);
    }
    if (f > d[kSW] && f > d[kSE] && n.S) {
      if (!n.W && !n.SW && n.E && n.SE) collapse(kSW, kSE);
      else if (!n.E && !n.SE && n.SW && n.W) collapse(kSE, kSW);
    }
    if (f > d[kNE] && f > d[kNW] && n.N) {
      if (!n.W && !n.NW && n.E && n.NE) collapse(kNW, kNE);
      else if (!n.E && !n.NE && n.NW && n.W) collapse(kNE, kNW);
    }
  });
}

namespace {

// The corner of a convex shore column that the default variant pulls in (-1: none). The two
// corners adjacent to the chosen one are always shallower than a.
int ConvexCorner(const Neighbours& n, const double* d, double a) {
  auto below = [a](double x) { return a > x; };
  auto nwTest = [&]() { return !n.W && !n.NW && below(d[kNE]) && below(d[kSW]) ? int(kNW) : -1; };
  auto neTest = [&]() {
    if (n.NE) return nwTest();
    return below(d[kSE]) && below(d[kNW]) ? int(kNE) : -1;
  };
  if (n.S) {
    if (n.N) return -1;
    if (n.E) return nwTest();
    return neTest();
  }
  if (!n.W && !n.SW) return below(d[kNW]) && below(d[kSE]) ? int(kSW) : -1;
  if (n.E) return n.N ? -1 : nwTest();
  if (n.SE) return n.N ? -1 : neTest();
  return below(d[kSW]) && below(d[kNE]) ? int(kSE) : -1;
}

double PlanDistance(int p, int q) {
  if (!ValidPoint(p) || !ValidPoint(q)) return 0.0;
  return std::hypot(Px[p] - Px[q], Py[p] - Py[q]);
}

// The adjacent corner the default variant snaps onto: the first-named when strictly nearer.
int SnapCorner(const Column& col, int k) {
  static const int first[4] = {kSE, kSW, kSE, kNE};
  static const int second[4] = {kNW, kNE, kNW, kSW};
  const int p = col.p(k);
  return PlanDistance(p, col.p(first[k])) < PlanDistance(p, col.p(second[k])) ? first[k] : second[k];
}

}  // namespace

void SmoothShorePoints0() {
  const double a = ShoreDepth();
  EachColumn(0, 0, 0, 0, [&](const Column& col) {
    const Neighbours n = F492_1 > 0 ? FromBottomCells(col) : FromCellNeighbours(col);
    const bool single = Ccellt[col.E] == 0;
    const int k = ConvexCorner(n, col.d, a);
    // A. Corner pull.
    if ((ShoreCornersPulledInSingleCells() || !single) && k >= 0) {
      const int p = col.p(k);
      if (col.d[k] < 0 || F245_2 > 0) {
        // A dry corner folds onto the nearer adjacent corner: the bottom face becomes a triangle.
        const int q = col.p(SnapCorner(col, k));
        if (ValidPoint(p) && ValidPoint(q)) {
          Px[p] = Px[q];
          Py[p] = Py[q];
          Pz[p] = Pz[q];
        }
      } else {
        double ratio = std::min(col.d[Adjacent1(k)], col.d[Adjacent2(k)]) / a;
        if (!std::isfinite(ratio)) ratio = 0.5;  // a = 0
        const double w = 0.9 * std::max(ratio, 0.5);
        const int o = col.p(Opposite(k));
        if (ValidPoint(p) && ValidPoint(o)) SetPlan(p, w * Px[p] + (1 - w) * Px[o], w * Py[p] + (1 - w) * Py[o]);
      }
      if (single && CellShapeIs(kShoreOppositeLowered)) {
        const int o = col.p(Opposite(k));
        SetLevel(o, std::min(Level(o), Level(col.up(Opposite(k))) - 3 * a));
      }
      FollowUp(col, k);
      const double zt = Level(UpperCorner(k)[col.topCell()]);
      if (F245_3 == 1) {
        SetLevel(col.up(k), zt);
        SetLevel(p, std::max(Level(p), zt - a));
        col.eachCell([&](int c, int m) {
          if (m == 0) return;
          SetLevel(LowerCorner(k)[c], zt);
          SetLevel(UpperCorner(k)[c], zt);
        });
      } else if (F245_3 == 2) {
        double z = zt - a;
        const double step = a / std::max(col.cells(), 1);
        col.eachCell([&](int c, int) {
          SetLevel(LowerCorner(k)[c], z);
          z += step;
          SetLevel(UpperCorner(k)[c], z);
        });
      }
    }
    // B. Cut-cell marks of one-cell columns.
    if (CutCellMarks() && single && k >= 0) {
      if (Ctrekant) Ctrekant[col.E] = k + 1;
      if (CellShapeIs(kShoreLevelsLowered)) {
        for (int s : {Adjacent1(k), Adjacent2(k)}) SetLevel(col.p(s), std::min(Level(col.p(s)), Level(col.up(s)) - a));
        const int o = Opposite(k);
        SetLevel(col.p(o), std::min(Level(col.p(o)), Level(col.up(o)) - 2 * a));
      } else if (CellShapeIs(kShoreEdgeKept)) {
        double lowest = Level(col.up(0));
        for (int s = 1; s < 4; ++s) lowest = std::min(lowest, Level(col.up(s)));
        SetLevel(col.up(k), lowest);
        SetLevel(col.p(k), std::min(Level(col.p(k)), lowest));
        const int o = Opposite(k);
        const double rough = Croughness ? Croughness[col.E] : 0.0;
        SetLevel(col.p(o), std::min(Level(col.p(o)), Level(col.up(o)) - rough));
      }
    }
    // C. A bed that is rough against the depth: the deepest corner is lowered a little.
    if (CellShapeIs(kRoughBedLowered)) {
      double sum = 0.0;
      int deepest = -1;
      for (int s = 0; s < 4; ++s)
        if (col.d[s] > 0) {
          sum += col.d[s];
          if (deepest < 0 || col.d[s] > col.d[deepest]) deepest = s;
        }
      const double rough = Croughness ? Croughness[col.E] : 0.0;
      if (deepest >= 0 && std::max(Roughness, rough) > 0.25 * sum)
        SetLevel(col.p(deepest), std::min(Level(col.p(deepest)), Level(col.up(deepest)) - 0.2 * rough));
    }
    // D. Beside a dry corner, a deep corner is lowered towards the depths beyond it.
    if (CellShapeIs(kDryCornerDeepened) && std::min({col.d[0], col.d[1], col.d[2], col.d[3]}) < 0) {
      static const int di[4] = {-1, 1, 1, -1}, dj[4] = {-1, -1, 1, 1};
      for (int s = 0; s < 4; ++s) {
        if (!(col.d[s] > a)) continue;
        const int gi = col.gi[s], gj = col.gj[s];
        double sum = 0.0;
        int count = 0;
        const int pts[3][2] = {{gi + di[s], gj + dj[s]}, {gi, gj + dj[s]}, {gi + di[s], gj}};
        for (const auto& q : pts)
          if (gridgen::Levels(q[0], q[1]) > 1) {
            sum += gridgen::Depth(q[0], q[1]);
            ++count;
          }
        const double delta = std::min(0.0, col.d[s] - sum / (count + 0.5));
        const int nn = std::max(col.cells(), col.levels(s));
        if (nn <= 0) continue;
        col.eachCell([&](int c, int m) {
          const int q = LowerCorner(s)[c];
          SetLevel(q, Level(q) + (1.0 - static_cast<double>(m) / nn) * delta);
        });
      }
    }
    // E. Dry edges: the bottom corner under a shallow corner lies f below the corner above it.
    if (F391_1 == 2) {
      const double f = F94Value1;
      const double* d = col.d;
      auto drop = [&](int s) { SetLevel(col.p(s), Level(col.up(s)) - f); };
      if (!n.N && !n.E && d[kSW] < f && d[kSE] < f && d[kNW] < f) drop(kNE);
      if (!n.S) {
        if (!n.W && d[kSE] < f && d[kNE] < f && d[kNW] < f) drop(kSW);
        if (!n.E && d[kSW] < f && d[kNE] < f && d[kNW] < f) drop(kSE);
      }
      if (!n.N && !n.W && d[kSW] < f && d[kSE] < f && d[kNE] < f) drop(kNW);
    }
  });
}

void SmoothShorePoints1() {
  const double a = ShoreDepth();
  // For each corner: the adjacent grid corners along its two lines, the one taken on equal
  // distances named second.
  static const int along1[4] = {kNW, kNE, kSE, kSW};  // the vertical (i) line
  static const int along2[4] = {kSE, kSW, kNW, kNE};  // the horizontal (j) line
  static const int nearFirst[4] = {kSE, kSW, kSE, kNE};
  EachColumn(0, 0, 0, 0, [&](const Column& col) {
    const Neighbours n = FromBottomCells(col);
    for (int k = 0; k < 4; ++k) {
      if (!CornerFree(n, k, true)) continue;
      const int t1 = along1[k], t2 = along2[k];
      const double d0 = col.d[k], d1 = col.d[t1], d2 = col.d[t2];
      bool moved = false;
      if (a > d0 && ((d1 > a) != (d2 > a))) {
        SlideTowards(col, k, d1 > a ? t1 : t2, a);
        moved = true;
      } else if (a > d0 && d1 > a && d2 > a) {
        const int f = nearFirst[k], s = f == t1 ? t2 : t1;
        const double df = std::hypot(col.gx(f) - col.gx(k), col.gy(f) - col.gy(k));
        const double ds = std::hypot(col.gx(s) - col.gx(k), col.gy(s) - col.gy(k));
        SlideTowards(col, k, df < ds ? f : s, a);
        moved = true;
      } else if (a > d0 && a > d1 && a > d2 && F456_1 >= 1 &&
                 !(col.I == col.block->istart && col.J == col.block->jstart)) {
        double x = 0.5 * (col.gx(t1) + col.gx(t2)), y = 0.5 * (col.gy(t1) + col.gy(t2));
        if (F456_1 >= 2) {
          x = 0.5 * (x + col.gx(k));
          y = 0.5 * (y + col.gy(k));
        }
        SetPlan(col.p(k), x, y);
        moved = true;
      }
      if (moved) FollowUp(col, k);
    }
    if (F159Option5 != 7) return;
    // Deep corners on an open side are kept at least as high as the shallow corner beside
    // them, so the bottom face does not dive under the shore.
    struct LevelCase {
      int corner;
      bool Neighbours::*open;
      int shallow;
    };
    static const LevelCase kLevelCases[8] = {
        {kSW, &Neighbours::S, kNW}, {kSW, &Neighbours::W, kSE}, {kSE, &Neighbours::S, kNE},
        {kSE, &Neighbours::E, kSW}, {kNE, &Neighbours::N, kSE}, {kNE, &Neighbours::E, kNW},
        {kNW, &Neighbours::N, kSW}, {kNW, &Neighbours::W, kNE},
    };
    for (const LevelCase& c : kLevelCases) {
      bool s1, s2, diagonal;
      CornerNeighbours(n, c.corner, &s1, &s2, &diagonal);
      if (diagonal || !(col.d[c.corner] > a) || n.*c.open || !(a > col.d[c.shallow])) continue;
      const double z = Level(col.p(c.shallow));
      col.eachCell([&](int cell, int) {
        const int q = LowerCorner(c.corner)[cell];
        SetLevel(q, std::max(Level(q), z));
      });
    }
  });
}

void SmoothShorePoints2() {
  const double a = ShoreDepth();
  EachColumn(1, 1, 1, 1, [&](const Column& col) {
    const int r = F64Flag == 1 ? col.topCell() : col.E;
    const bool S = Nb(Ccells, r) != 0, E = Nb(Ccelle, r) != 0, N = Nb(Ccelln, r) != 0, W = Nb(Ccellw, r) != 0;
    int k = -1;
    if (!S && !W) k = kSW;
    else if (!S && !E) k = kSE;
    else if (!N && !E) k = kNE;
    else if (!N && !W) k = kNW;
    if (k < 0) return;
    const int o = Opposite(k), s1 = Adjacent1(k), s2 = Adjacent2(k);
    SetPlan(col.p(k), 0.35 * col.gx(k) + 0.25 * (col.gx(s1) + col.gx(s2)) + 0.15 * col.gx(o),
            0.35 * col.gy(k) + 0.25 * (col.gy(s1) + col.gy(s2)) + 0.15 * col.gy(o));
    FollowUp(col, k);
    if (F245_3 != 1) return;
    // The edge collapses into the bottom cell, at most a deep.
    const double zs = Level(UpperCorner(k)[col.topCell()]);
    SetLevel(col.up(k), zs);
    SetLevel(col.p(k), std::max(Level(col.p(k)), zs - a));
    col.eachCell([&](int c, int m) {
      if (m == 0) return;
      SetLevel(LowerCorner(k)[c], zs);
      SetLevel(UpperCorner(k)[c], zs);
    });
  });
}

namespace {

// Variants 3 and 4: the first corner, in the order SW, SE, NE, NW, whose side columns (and
// for variant 3 its diagonal column) are absent and whose grid point is dry, moves 80 % of
// the way to the midpoint of its adjacent bottom corners.
void PullDryCorner(bool withDiagonal) {
  EachColumn(1, 1, 1, 1, [&](const Column& col) {
    const Neighbours n = FromBottomCells(col, BottomOfSecondGenerator);
    int k = -1;
    for (int s = 0; s < 4 && k < 0; ++s)
      if (CornerFree(n, s, withDiagonal) && col.levels(s) == 1) k = s;
    if (k < 0) return;
    const int p = col.p(k), o = Opposite(k);
    const int q1 = col.p(Adjacent1(k)), q2 = col.p(Adjacent2(k));
    if (!ValidPoint(p) || !ValidPoint(q1) || !ValidPoint(q2)) return;
    Px[p] = 0.2 * Px[p] + 0.4 * (Px[q1] + Px[q2]);
    Py[p] = 0.2 * Py[p] + 0.4 * (Py[q1] + Py[q2]);
    const double zo = Level(col.p(o)), so = col.surface(o);
    Pz[p] = std::min(std::max(Pz[p], zo), so);
    if (F488Option > 0) return;
    // The default generator numbers the column's cells consecutively from the bottom cell.
    const int cells = col.cells();
    for (int c = col.E; c < col.E + cells && c <= NoCells; ++c) {
      const int u = UpperCorner(k)[c];
      SetPlan(u, Px[p], Py[p]);
      SetLevel(u, std::min(std::max(Level(u), zo), so));
    }
  });
}

}  // namespace

void SmoothShorePoints3() { PullDryCorner(true); }
void SmoothShorePoints4() { PullDryCorner(false); }

void SmoothShorePoints5() {
  EachColumn(1, 1, 0, 0, [&](const Column& col) {
    for (int k = 0; k < 4; ++k) {
      bool s1, s2, diagonal;
      static const int di[4] = {-1, 1, 1, -1}, dj[4] = {-1, -1, 1, 1};
      // Side and diagonal columns by their cell counts.
      const int I = col.I, J = col.J;
      s1 = gridgen::HasCells(I, J + dj[k]);
      s2 = gridgen::HasCells(I + di[k], J);
      diagonal = gridgen::HasCells(I + di[k], J + dj[k]);
      if (s1 || s2 || diagonal || col.levels(k) > 2) continue;
      const int o = Opposite(k);
      double D = col.d[Adjacent1(k)];
      D = std::max({D, col.d[Adjacent2(k)], col.d[o]});
      const double dk = col.d[k];
      if (0.2 * D - dk > 0) {
        double r = (0.2 * D - dk) / D;
        if (!(r <= 0.5)) r = 0.5;  // also a D of 0, where the ratio is not finite
        SetPlan(col.p(k), (1 - r) * col.gx(k) + r * col.gx(o), (1 - r) * col.gy(k) + r * col.gy(o));
      }
      const int p = col.p(k), u = col.up(k);
      if (p == u) {
        SetLevel(p, col.surface(o));
      } else if (col.levels(k) == 2) {
        SetLevel(u, std::min(Level(u), col.surface(o)));
        SetLevel(p, std::max(std::min(Level(p), Level(u) - F94Value1), Level(u) - D));
        if (ValidPoint(p)) SetPlan(u, Px[p], Py[p]);
      }
    }
  });
}

void SmoothShorePoints6() {
  const double a = ShoreDepth();
  EachColumn(0, 0, 0, 0, [&](const Column& col) {
    const Neighbours n = FromBottomCells(col);
    int k = -1;
    // Only a shore corner: no column around it and its grid point dry or shallower than the
    // shore depth. A wet corner of the block (the inflow or outflow line, a side wall) stays
    // where it is, so the boundary faces keep the grid's own lines.
    for (int s = 0; s < 4 && k < 0; ++s)
      if (CornerFree(n, s, true) && (col.levels(s) <= 1 || col.d[s] < a)) k = s;
    if (k < 0) return;
    const int p = col.p(k), q1 = col.p(Adjacent1(k)), q2 = col.p(Adjacent2(k));
    if (!ValidPoint(p) || !ValidPoint(q1) || !ValidPoint(q2)) return;
    Px[p] = 0.2 * Px[p] + 0.4 * (Px[q1] + Px[q2]);
    Py[p] = 0.2 * Py[p] + 0.4 * (Py[q1] + Py[q2]);
    // The corner edge gets evenly spaced levels, a deep under the surface at the far corner.
    double z = col.surface(Opposite(k)) - a;
    const double step = a / std::max(col.cells(), 1);
    col.eachCell([&](int c, int) {
      SetLevel(LowerCorner(k)[c], z);
      z += step;
      SetLevel(UpperCorner(k)[c], z);
      SetPlan(UpperCorner(k)[c], Px[p], Py[p]);
    });
  });
}

void AdjustPointsF390() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  const int i0 = r.istart - 1, I = r.istart;
  if (i0 < 0 || I > inumber) return;
  // Sets corner k of the bottom cell and the corner above it in every cell of column (I, j)
  // to grid point (i0, gj).
  auto reset = [&](int j, int lower, int upper, int gj) {
    if (j < 1 || j > jnumber || NoCellsColumn[I][j] <= 0) return;
    const int e = BottomOf(I, j);
    if (!e) return;
    const double x = xcoord[i0][gj], y = ycoord[i0][gj];
    SetPlan(LowerCorner(lower)[e], x, y);
    const int limit = std::max(znumber, NoCellsColumn[I][j]) + 2;
    int c = e;
    for (int m = 0; ValidCell(c) && m <= limit; ++m, c = Ccellt[c]) SetPlan(UpperCorner(upper)[c], x, y);
  };
  for (int g = 1; g < kDischargeGroups && g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 1) continue;
    for (int pnt = 0; pnt < grp.xyno && pnt < kGroupMaxPoints; ++pnt)
      for (int j = std::max(r.jstart, 1); j <= r.jend && j <= jnumber; ++j) {
        const double mx = 0.5 * (xcoord[i0][j - 1] + xcoord[i0][j]);
        const double my = 0.5 * (ycoord[i0][j - 1] + ycoord[i0][j]);
        if (!(std::fabs(grp.x[pnt] - mx) + std::fabs(grp.y[pnt] - my) < 0.001)) continue;
        if (NoCellsColumn[I][j] <= 0 || !BottomOf(I, j)) continue;
        // The inflow boundary keeps the grid's own geometry, so the discharge faces do too.
        reset(j, kSW, kSW, j - 1);
        reset(j, kNW, kNW, j);
        reset(j - 1, kNW, kNW, j - 1);
        reset(j + 1, kSW, kSW, j);
      }
  }
}
