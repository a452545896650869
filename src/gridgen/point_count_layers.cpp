// Column layers from point level counts (F 64 5, 35, 6, 36, 12, 7, 37, 9 and 10): every grid
// point gets its number of levels from its depth, every column as many cells as its deepest
// corner allows, and each corner spreads its own levels evenly between bed and water surface.
// The steep-bed variant (7, 37) lets the cells of a deep column continue below the bed of a
// steep point and links the columns there level by level; the stepped variant (9) does the
// same along the step lines of the cell counts; the shore variant (10) pulls the dry corners
// of the shore columns' bottom cells towards the wet/dry line.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"

using gridgen::Depth;
using gridgen::HasCells;

namespace {

enum class Family { kEven, kCapped, kSteep, kStepped, kShore };

Family Current() {
  switch (GridAlgorithm) {
    case 6: case 36: case 12: return Family::kCapped;
    case 7: case 37: return Family::kSteep;
    case 9: return Family::kStepped;
    case 10: return Family::kShore;
    default: return Family::kEven;
  }
}

// Slope of the bed (rise per unit of plan length) above which a grid point is steep.
constexpr double kSteepSlope = 2.0;
// Exponent of the depth ratio of F 64 5, 35, 6, 36 and 9.
constexpr double kCountExponent = 0.6;

int LevelCount(double d, double largest) {
  const Family f = Current();
  const bool ownExponent = GridAlgorithm == 12 || f == Family::kSteep || f == Family::kShore;
  const double e = ownExponent ? F87Value : kCountExponent;
  // A grid without depth (all points dry) has no ratio: every count comes from the tests.
  const double ratio = largest > 0.0 ? std::clamp(d / largest, 0.0, 1.0) : 0.0;
  const int t = static_cast<int>(std::pow(ratio, e) * (znumber - 2));
  if (GridAlgorithm == 6 || GridAlgorithm == 36) {
    if (d < F86Value) return 1;
    return t < 2 ? 3 : t + 2;
  }
  if (f == Family::kShore) return d < F86Value ? 1 : t + 2;
  if (d < F94Value1) return 1;
  if (d < F94Value2) return 2;
  return std::max(t + 2, 2);
}

double Fraction(double f) {
  if (f > 0.99999) return 1.0;
  if (f < 1e-10) return 0.0;
  return f;
}

// The four faces of column (i, j), as step tables of the stepped variant.
int WestFace(int i, int j) { return F64Grid9Table1[i - 1][j]; }
int EastFace(int i, int j) { return F64Grid9Table1[i][j]; }
int SouthFace(int i, int j) { return F64Grid9Table2[i][j - 1]; }
int NorthFace(int i, int j) { return F64Grid9Table2[i][j]; }

// Of the two faces of column (i, j) that meet at corner c, exactly one is a step down from
// this column by more than one cell and the other is no step.
bool OneFaceStep(int i, int j, int c) {
  const int w = WestFace(i, j), e = EastFace(i, j), s = SouthFace(i, j), n = NorthFace(i, j);
  bool a, b;
  int fa, fb;
  switch (c) {
    case 1: a = w > 1; fa = w; b = s > 1; fb = s; break;
    case 2: a = s > 1; fa = s; b = e < -1; fb = e; break;
    case 3: a = e < -1; fa = e; b = n < -1; fb = n; break;
    default: a = n < -1; fa = n; b = w > 1; fb = w; break;
  }
  return (a && fb == 0) || (b && fa == 0);
}

// Bottom (fb) and top (ft) fractions of corner c (1..4) of the cell of level k, position a,
// in column (i, j); the corner stands on grid point (pi, pj). 0: water surface, 1: bed.
void CornerFractions(int i, int j, int c, int pi, int pj, int k, int a, double* fb, double* ft) {
  const int count = PointLayers[pi][pj];
  const Family f = Current();
  if (f == Family::kStepped) {
    // A point with a single level has no layer spacing to continue below its bed with.
    const double w = count > 1 ? 1.0 / (count - 1 + 1e-20) : 1.0;
    const double m = 1 - w;
    const int S = F64Grid9Table3[pi][pj];
    int g = PointMark[pi][pj];
    double r = (znumber - k + 1) * w;
    if (r > 1) {
      if (g == 1 || count <= 1) {
        r = 1;
      } else if (g == 2) {
        if (S > 1 && OneFaceStep(i, j, c)) r = std::min(r, (a == 1 ? S : S - 1) * w + 1);
      } else if (g <= 0) {
        PointMark[pi][pj] = -1;
        r = a == 1 ? 1.0 : std::min(r, m);
      }
    }
    *fb = r < 1e-10 ? 0.0 : r;
    g = PointMark[pi][pj];
    r = (znumber - k) * w;
    if (g == 1 || count <= 1) {
      if (r > 1) r = 1;
    } else if (g == 2) {
      if (S > 1 && OneFaceStep(i, j, c)) r = std::min(r, (S - 1) * w + 1);
    } else if (g <= 0) {
      r = std::min(r, m);
    }
    *ft = r < 1e-10 ? 0.0 : r;
    return;
  }
  const double q = count - 1 + 1e-10;
  // The corner's lowest level above the bed, reckoned as that level's own cells reckon it, so
  // that a column closing its layers there shares the point with them whichever is made first
  // (1 - 1 / q lay 1e-10 / q of the depth off it: a bed and its mirror image across the channel,
  // numbered from the other bank, got grids 2.6e-11 m apart).
  const double cap = (count - 2) / q;
  if (f == Family::kSteep) {
    double r = (znumber - k + 1) / q;
    if (PointMark[pi][pj] != 1 && r > 1) {
      PointMark[pi][pj] = -1;
      if (a != 1) r = std::min(r, cap);
      r = std::min(r, 1.0);
    }
    int g = PointMark[pi][pj];
    if (g <= 0 && r > 0.99999)
      r = 1;
    else if (r < 1e-10)
      r = 0;
    *fb = r;
    g = PointMark[pi][pj];
    r = (znumber - k) / q;
    if (g == -1) {
      r = Fraction(std::min(r, cap));
    } else if (r < 1e-10) {
      r = 0;
    } else if (g == 0 && r > 0.99999) {
      r = 1;
    }
    *ft = r;
    return;
  }
  double b = (znumber - k + 1) / q, t = (znumber - k) / q;
  if (f != Family::kEven) {
    if (a > 1) b = std::min(b, cap);
    t = std::min(t, cap);
  }
  *fb = Fraction(b);
  *ft = Fraction(t);
}

void PlaceCornerLevels(int c, int pi, int pj, double fb, double ft) {
  const double zb = zval[pi][pj][1], zs = zval[pi][pj][znumber];
  if (zs < zb) fb = ft = 0.0;
  NewCellRecord.z[c] = zb * fb + zs * (1 - fb);
  NewCellRecord.z[c + 4] = zb * ft + zs * (1 - ft);
}

void CornerLevels(int i, int j, int c, int pi, int pj, int k, int a) {
  double fb, ft;
  CornerFractions(i, j, c, pi, pj, k, a, &fb, &ft);
  PlaceCornerLevels(c, pi, pj, fb, ft);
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
  const Family f = Current();
  if (f == Family::kEven) return LevelCellTable[ni][nj][k];
  const int n2 = NoCellsColumn[ni][nj];
  if (edge || n2 <= 0) return 0;
  if (GridAlgorithm == 12 && n == 1 && n2 == 1) {
    const double wet = std::max(0.0, zval[ai][aj][znumber] - zval[ai][aj][1]) +
                       std::max(0.0, zval[bi][bj][znumber] - zval[bi][bj][1]);
    if (wet < F86Value) return 0;
  }
  if (n2 == n) return LevelCellTable[ni][nj][k];
  const int bottom = LevelCellTable[ni][nj][znumber] - n2 + 1;
  if (f == Family::kSteep || f == Family::kStepped) {
    // Across a steep corner or a step face the levels of both columns continue: same level.
    bool through;
    if (f == Family::kSteep) {
      through = PointMark[ai][aj] == 1 || PointMark[bi][bj] == 1;
    } else {
      const int face = side == kSouth  ? SouthFace(i, j)
                       : side == kEast ? EastFace(i, j)
                       : side == kNorth ? NorthFace(i, j)
                                        : WestFace(i, j);
      through = face != 0;
    }
    if (a == 1 && !through) return bottom;
    if (n2 > n || a > n - n2 + 1 || through) return LevelCellTable[ni][nj][k];
    return 0;
  }
  if (a == 1) return bottom;
  if (n2 > n) return LevelCellTable[ni][nj][k];
  return a > n - n2 + 1 ? LevelCellTable[ni][nj][k] : 0;
}

// F 64 7: the upper end of every grid-line segment whose bed rises by more than kSteepSlope
// per unit of plan length is steep.
void MarkSteepPoints(const BlockRecord& blk) {
  auto slope = [](int i1, int j1, int i2, int j2) {
    const double dx = xcoord[i2][j2] - xcoord[i1][j1], dy = ycoord[i2][j2] - ycoord[i1][j1];
    return (zval[i2][j2][1] - zval[i1][j1][1]) / std::sqrt(dx * dx + dy * dy + 1e-20);
  };
  for (int j = blk.jstart - 1; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      const double s = slope(i - 1, j, i, j);
      if (s > kSteepSlope)
        PointMark[i][j] = 1;
      else if (s < -kSteepSlope)
        PointMark[i - 1][j] = 1;
    }
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart - 1; i <= blk.iend; ++i) {
      const double s = slope(i, j - 1, i, j);
      if (s > kSteepSlope)
        PointMark[i][j] = 1;
      else if (s < -kSteepSlope)
        PointMark[i][j - 1] = 1;
    }
}

// F 64 10: the dry corners of a shore column's bottom cell move in plan towards the wet/dry
// line, by at most the fraction F 89 of a side, or onto the nearer neighbouring corner.
void ShoreCorners(int i, int j, const int pi[5], const int pj[5]) {
  double h[5];
  for (int c = 1; c <= 4; ++c) h[c] = Depth(pi[c], pj[c]);
  const int S = NewCellRecord.cell[kSouth], E = NewCellRecord.cell[kEast];
  const int N = NewCellRecord.cell[kNorth], W = NewCellRecord.cell[kWest];
  const bool emptyDiagonal[5] = {false, !HasCells(i - 1, j - 1), !HasCells(i + 1, j - 1),
                                 !HasCells(i + 1, j + 1), !HasCells(i - 1, j + 1)};
  auto place = [&](int p, double x, double y) {
    NewCellRecord.x[p] = NewCellRecord.x[p + 4] = x;
    NewCellRecord.y[p] = NewCellRecord.y[p + 4] = y;
  };
  // The two depths have opposite signs, so the zero-depth point divides the side.
  auto move = [&](int p, int q) {
    const double f = std::min(F89_1, -h[p] / (h[q] - h[p]));
    place(p, (1 - f) * xcoord[pi[p]][pj[p]] + f * xcoord[pi[q]][pj[q]],
          (1 - f) * ycoord[pi[p]][pj[p]] + f * ycoord[pi[q]][pj[q]]);
  };
  if (h[1] < 0 && h[4] > 0 && S == 0 && W > 0 && emptyDiagonal[1]) move(1, 4);
  if (h[2] < 0 && h[3] > 0 && S == 0 && E > 0 && emptyDiagonal[2]) move(2, 3);
  if (h[4] < 0 && h[1] > 0 && N == 0 && W > 0 && emptyDiagonal[4]) move(4, 1);
  if (h[3] < 0 && h[2] > 0 && N == 0 && E > 0 && emptyDiagonal[3]) move(3, 2);
  if (h[1] < 0 && h[2] > 0 && W == 0 && S > 0 && emptyDiagonal[1]) move(1, 2);
  if (h[4] < 0 && h[3] > 0 && W == 0 && N > 0 && emptyDiagonal[4]) move(4, 3);
  if (h[2] < 0 && h[1] > 0 && E == 0 && S > 0 && emptyDiagonal[2]) move(2, 1);
  if (h[3] < 0 && h[4] > 0 && E == 0 && N > 0 && emptyDiagonal[3]) move(3, 4);
  // Outer corners: both adjacent sides without neighbour. A, B and the corner taken on a tie.
  constexpr int kA[5] = {0, 4, 1, 2, 3}, kB[5] = {0, 2, 3, 4, 1}, kTie[5] = {0, 4, 3, 4, 1};
  const bool open[5] = {false, S == 0 && W == 0, S == 0 && E == 0, E == 0 && N == 0, N == 0 && W == 0};
  for (int p = 1; p <= 4; ++p) {
    if (!open[p] || !emptyDiagonal[p] || !(h[p] < 0)) continue;
    const int A = kA[p], B = kB[p];
    if (h[A] > 0 && h[B] < 0) {
      move(p, A);
    } else if (h[A] < 0 && h[B] > 0) {
      move(p, B);
    } else if (h[A] < 0 && h[B] < 0) {
      auto dist2 = [&](int q) {
        const double dx = NewCellRecord.x[q] - NewCellRecord.x[p], dy = NewCellRecord.y[q] - NewCellRecord.y[p];
        return dx * dx + dy * dy;
      };
      const double dA = dist2(A), dB = dist2(B);
      const int to = dA < dB ? A : dB < dA ? B : kTie[p];
      place(p, NewCellRecord.x[to], NewCellRecord.y[to]);
    }
  }
}

// F 64 10: the plan position of every grid point of the block that a shore column moves. A
// moved point moves for every cell that uses it (all layers of its columns and the columns
// beside them), so that no cell is sheared between a moved bottom and a grid-point top.
struct ShorePoint {
  bool moved = false;
  double x = 0.0, y = 0.0;
};
std::vector<ShorePoint> ShoreTable;
const RunStartReset kFreshRun([] {
  ShoreTable.clear();
});
ShorePoint& ShoreAt(int i, int j) { return ShoreTable[static_cast<size_t>(i) * StructCols + j]; }

void PlanShoreMoves(const BlockRecord& blk) {
  ShoreTable.assign(static_cast<size_t>(StructRows) * StructCols, ShorePoint{});
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      const int n = NoCellsColumn[i][j];
      if (n <= 0) continue;
      const int pi[5] = {0, i - 1, i, i, i - 1}, pj[5] = {0, j - 1, j - 1, j, j};
      gridgen::PlaceColumnCorners(i, j);
      for (int side = kSouth; side <= kWest; ++side)
        NewCellRecord.cell[side] = SideNeighbour(blk, i, j, znumber - n + 1, 1, n, side);
      ShoreCorners(i, j, pi, pj);
      for (int c = 1; c <= 4; ++c) {
        const double x = NewCellRecord.x[c], y = NewCellRecord.y[c];
        if (x == xcoord[pi[c]][pj[c]] && y == ycoord[pi[c]][pj[c]]) continue;
        ShorePoint& p = ShoreAt(pi[c], pj[c]);
        if (p.moved && (std::fabs(p.x - x) > 1e-9 || std::fabs(p.y - y) > 1e-9)) {
          Log("F 64 10 cannot build the column at %d, %d: the shore rules move its corner at grid point (%d, %d) "
              "to another place than a neighbouring column does\n",
              i, j, pi[c], pj[c]);
          EndProcess(1);
        }
        p = {true, x, y};
      }
    }
}

void ApplyShoreMoves(int i, int j) {
  const int pi[5] = {0, i - 1, i, i, i - 1}, pj[5] = {0, j - 1, j - 1, j, j};
  for (int c = 1; c <= 4; ++c) {
    const ShorePoint& p = ShoreAt(pi[c], pj[c]);
    if (!p.moved) continue;
    NewCellRecord.x[c] = NewCellRecord.x[c + 4] = p.x;
    NewCellRecord.y[c] = NewCellRecord.y[c + 4] = p.y;
  }
}

// F 64 9, 7 and 37: the level fractions of every corner of every column of a block, taken
// before any cell is built. Entry 0 of a corner is the bottom of the column's bottom cell, entry
// a the top of its cell a (and the bottom of cell a + 1). The corner rules give a grid point
// different levels in different columns: a deeper column holds its cells up by the step at a
// corner where one of its faces steps down (or a steep point holds them at its own levels),
// while a shallower column beside it with more cells than that point has layers continues below
// the bed there, and a column joined bottom to bottom to its neighbour meets it with its lowest
// layers. Two cells joined across a face must put its corners at the same levels; left to the
// cell assembly, the cell built second took the other's corner points, folded a cell, or could
// not be closed at all, and which cell was built second followed the grid lines, so a river and
// its mirror image got different grids. Here every corner shared by two joined cells takes the
// higher of their two levels before any cell is built (over and over, until no corner moves),
// and the levels of each column stay in order from the bed up; the outcome does not depend on
// the order of the columns.
class SteppedCornerLevels {
 public:
  void Compute(const BlockRecord& blk) {
    is_ = blk.istart;
    ie_ = blk.iend;
    js_ = blk.jstart;
    je_ = blk.jend;
    const size_t columns = static_cast<size_t>(ie_ - is_ + 1) * static_cast<size_t>(je_ - js_ + 1);
    first_.assign(columns, 0);
    size_t total = 0;
    for (int j = js_; j <= je_; ++j)
      for (int i = is_; i <= ie_; ++i) {
        first_[Column(i, j)] = total;
        total += 4 * static_cast<size_t>(std::max(NoCellsColumn[i][j], 0) + 1);
      }
    fraction_.assign(total, 0.0);
    // In the order of the building, so that the marks the corner rules leave are the same.
    for (int j = js_; j <= je_; ++j)
      for (int i = is_; i <= ie_; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        for (int a = 1; a <= n; ++a) {
          const int k = znumber - n + a;
          for (int c = 1; c <= 4; ++c) {
            int pi, pj;
            gridgen::CornerPoint(i, j, c, &pi, &pj);
            double fb, ft;
            CornerFractions(i, j, c, pi, pj, k, a, &fb, &ft);
            if (a == 1) At(i, j, c, 0) = fb;
            At(i, j, c, a) = ft;
          }
        }
      }
    // Lowering a fraction only raises a corner, so the passes end.
    for (bool changed = true; changed;) {
      changed = false;
      for (int j = js_; j <= je_; ++j)
        for (int i = is_; i <= ie_; ++i) changed = JoinColumn(blk, i, j) || changed;
    }
  }

  void Place(int i, int j, int c, int pi, int pj, int a) const {
    PlaceCornerLevels(c, pi, pj, At(i, j, c, a - 1), At(i, j, c, a));
  }

 private:
  size_t Column(int i, int j) const {
    return static_cast<size_t>(j - js_) * static_cast<size_t>(ie_ - is_ + 1) + static_cast<size_t>(i - is_);
  }
  double& At(int i, int j, int c, int e) {
    const int n = NoCellsColumn[i][j];
    return fraction_[first_[Column(i, j)] + static_cast<size_t>((c - 1) * (n + 1) + e)];
  }
  double At(int i, int j, int c, int e) const {
    const int n = NoCellsColumn[i][j];
    return fraction_[first_[Column(i, j)] + static_cast<size_t>((c - 1) * (n + 1) + e)];
  }
  bool Lower(double& x, double v) {
    if (!(v < x)) return false;
    x = v;
    return true;
  }

  // The cells of column (i, j) and their neighbours on the same level; true when a corner rose.
  // The cells of column (i, j) and the cells they are joined to; true when a corner rose.
  bool JoinColumn(const BlockRecord& blk, int i, int j) {
    const int n = NoCellsColumn[i][j];
    if (n <= 0) return false;
    // Corners of this column on a side and the neighbour's corners at the same grid points.
    static constexpr int kOwn[5][2] = {{0, 0}, {1, 2}, {2, 3}, {4, 3}, {1, 4}};
    static constexpr int kOther[5][2] = {{0, 0}, {4, 3}, {1, 4}, {1, 2}, {2, 3}};
    bool changed = false;
    for (int a = 1; a <= n; ++a) {
      const int k = znumber - n + a;
      for (int side = kSouth; side <= kWest; ++side) {
        const int cell = SideNeighbour(blk, i, j, k, a, n, side);
        if (cell <= 0) continue;
        const gridgen::ColumnSide o = gridgen::Beside(blk, i, j, side);
        if (o.edge) continue;
        // The neighbour's cell on the same level, or its bottom cell where the bottoms are joined.
        const int n2 = NoCellsColumn[o.ni][o.nj];
        int a2 = 0;
        if (LevelCellTable[o.ni][o.nj][k] == cell)
          a2 = k - (znumber - n2);
        else if (LevelCellTable[o.ni][o.nj][znumber - n2 + 1] == cell)
          a2 = 1;
        if (a2 < 1 || a2 > n2) continue;
        for (int m = 0; m < 2; ++m)
          for (int e = -1; e <= 0; ++e) {
            double& x = At(i, j, kOwn[side][m], a + e);
            double& y = At(o.ni, o.nj, kOther[side][m], a2 + e);
            const double v = std::min(x, y);
            changed = Lower(x, v) || changed;
            changed = Lower(y, v) || changed;
          }
      }
    }
    // From the bed up, no level of a corner lies below the one under it.
    for (int c = 1; c <= 4; ++c)
      for (int e = 1; e <= n; ++e) changed = Lower(At(i, j, c, e), At(i, j, c, e - 1)) || changed;
    return changed;
  }

  int is_ = 0, ie_ = -1, js_ = 0, je_ = -1;
  std::vector<size_t> first_;
  std::vector<double> fraction_;
};

// The stepped and steep layers may give a cell no height at any of its corners: where the
// corners of a column's middle cells are held at the level of the one below them and its other
// corners lie on dry points (whose levels all lie at the water surface). Such a cell has no
// vertical direction and no volume; the run is stopped before any flow with the column named.
class FlatCells {
 public:
  void Note(int i, int j, int a, int n) {
    double rise = 0.0;
    for (int c = 1; c <= 4; ++c) rise += NewCellRecord.z[c + 4] - NewCellRecord.z[c];
    if (rise > 1e-30) return;
    if (count_++ == 0) first_ = {i, j, a, n};
  }
  void Refuse() const {
    if (count_ == 0) return;
    Log("Error: F 64 %d builds a cell of no height in the column at i=%d, j=%d (cell %d of %d from the bed): "
        "the levels of all four of its corners meet there (%d such cells in the grid). Use F 64 11 (the default) "
        "on this bed\n",
        GridAlgorithm, first_[0], first_[1], first_[2], first_[3], count_);
    EndProcess(-1);
  }

 private:
  int count_ = 0;
  std::array<int, 4> first_{};
};

void LogFixedLevelBlock(int b) {
  const std::string key = "fixed-level block without cells " + std::to_string(b) + " " + std::to_string(GridAlgorithm);
  LogOnce(key.c_str(), "Grid generation: block %d has its own fixed levels; F 64 %d gives it no cells\n", b,
          GridAlgorithm);
}

}  // namespace

int PointCountColumnLayers(double largest) {
  const Family family = Current();
  if (family == Family::kStepped && (!F64Grid9Table1 || !F64Grid9Table2 || !F64Grid9Table3)) {
    Log("Error in grid generation: the step tables of F 64 9 were not made\n");
    EndProcess(-1);
  }
  const bool countEveryBlock = family == Family::kSteep || family == Family::kStepped;
  const bool byPosition = countEveryBlock;  // cells added with their grid position
  SteppedCornerLevels steppedLevels;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    BlockRecord& blk = BlockTable[b];
    if (blk.appendkind == 1) continue;
    if (family == Family::kStepped && blk.special != 0) continue;
    const int is = blk.istart, ie = blk.iend, js = blk.jstart, je = blk.jend;
    gridgen::BeginBlockRanges(blk);
    const bool own = blk.ownlevels == 1;
    if (own || countEveryBlock) {
      for (int j = js - 1; j <= je; ++j)
        for (int i = is - 1; i <= ie; ++i) {
          for (int k = 1; k <= znumber; ++k) LevelCellTable[i][j][k] = 0;
          const int c = LevelCount(zval[i][j][znumber] - zval[i][j][1], largest);
          PointLayers[i][j] = std::clamp(c, 1, znumber);
        }
      if (family == Family::kSteep) CorrectPointLevelCounts(is, ie, js, je);
      for (int j = js; j <= je; ++j)
        for (int i = is; i <= ie; ++i)
          NoCellsColumn[i][j] = std::max({PointLayers[i - 1][j - 1], PointLayers[i][j - 1],
                                          PointLayers[i - 1][j], PointLayers[i][j]}) - 1;
    } else {
      LogFixedLevelBlock(b);
    }
    // A block with its own fixed levels: nlayers cells in every column that has a count.
    const int fixedCells = std::clamp(blk.nlayers, 1, znumber - 1);
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        if (!own) {
          n = NoCellsColumn[i][j] = fixedCells;
          zval[i][j][znumber] = blk.toplevel;
          zval[i][j][1] = blk.toplevel - blk.height;
        }
        gridgen::NumberColumnCells(i, j, znumber - n + 1, n);
      }
    if (family == Family::kSteep) MarkSteepPoints(blk);
    if (family == Family::kStepped) FindStepFaces(blk);
    // The corner levels of the stepped and steep layers, joined before any cell is built.
    const bool joined = family == Family::kStepped || family == Family::kSteep;
    if (joined) steppedLevels.Compute(blk);
    FlatCells flat;
    if (family == Family::kShore) PlanShoreMoves(blk);
    BeginBlockPoints(is, ie, js, je);
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        const int n = NoCellsColumn[i][j];
        if (n <= 0) continue;
        const int pi[5] = {0, i - 1, i, i, i - 1}, pj[5] = {0, j - 1, j - 1, j, j};
        for (int k = znumber - n + 1; k <= znumber; ++k) {
          const int a = k - (znumber - n);
          // Every layer starts from the grid points, moved where a shore column moves them.
          gridgen::PlaceColumnCorners(i, j);
          if (family == Family::kShore) ApplyShoreMoves(i, j);
          for (int c = 1; c <= 4; ++c) {
            if (joined)
              steppedLevels.Place(i, j, c, pi[c], pj[c], a);
            else
              CornerLevels(i, j, c, pi[c], pj[c], k, a);
          }
          for (int side = kSouth; side <= kWest; ++side)
            NewCellRecord.cell[side] = SideNeighbour(blk, i, j, k, a, n, side);
          NewCellRecord.cell[kBottom] = LevelCellTable[i][j][k - 1];
          NewCellRecord.cell[kTop] = LevelCellTable[i][j][k + 1];
          gridgen::ShareEarlierFaces(i > is, j > js, k > 1);
          if (joined) flat.Note(i, j, a, n);
          if (!gridgen::AddColumnCell(i, j, k, byPosition)) return kGridOverflow;
        }
      }
    flat.Refuse();
    EndBlockPoints();
    gridgen::EndBlockRanges(blk);
  }
  return 0;
}
