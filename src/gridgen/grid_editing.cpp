// The editor's fill algorithms: linear interpolation along the sides and grid lines between
// anchor points, and elliptic smoothing (the Winslow form with control terms that pull grid
// lines toward W 7 points or lines).
#include "gridgen/grid_editing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

// A fixed number of sweeps with no test for convergence; calling the function again continues from
// the grid it left.
constexpr int kEllipticSweeps = 21;
constexpr int kLaplaceSweeps = 501;
// The elliptic smoothing keeps the coordinates within [H, G], with H at most this value.
constexpr double kExtentFloor = 10000.0;
// Point and line attraction: lines pull with a fifth of the strength.
constexpr double kLineAttraction = 0.2;
// A cell without sediment above this summed concentration ends a column's count.
constexpr double kSedimentFree = 0.0001;

// The block being edited and the grid lines the algorithms use.
struct EditBlock {
  // Stays false until all checks have passed, and the fill functions return at once on false
  // without touching the grid.
  bool ok = false;
  int L = 0, istart = 0, iend = 0, jstart = 0, jend = 0;
};

// Works out the block to edit from BlockID. A BlockID of 0 is changed to 1 in the shared variable
// itself, so the choice outlasts the call.
EditBlock CurrentBlock() {
  EditBlock e;
  if (BlockID == 0) BlockID = 1;
  const int b = BlockID;
  if (b < 1 || b > NoBlocks || b >= kBlockTableSize || !xcoord || !zval) return e;
  const BlockRecord& r = BlockTable[b];
  e.istart = r.istart;
  e.iend = r.iend;
  e.jstart = r.jstart;
  e.jend = r.jend;
  // L is the lowest i line the algorithms use. In a run of two or more MPI blocks it is istart
  // itself, so line istart - 1 is neither read nor moved as a border.
  e.L = MPIBlocks >= 2 ? r.istart : r.istart - 1;
  // Every grid line of the block inside the tables.
  e.ok = e.L >= 0 && e.jstart >= 1 && e.iend < StructRows && e.jend < StructCols && e.iend > e.L &&
         e.jend >= e.jstart;
  return e;
}

bool InTables(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }

// Marks of the W 6 fixed points (and, when asked, the ends of block connections).
class Marks {
 public:
  // The marks are a copy taken at construction: points added to the W 6 list afterwards are not
  // seen. One flag per grid point lets the sweeps test a point without searching the list.
  explicit Marks(bool connections) : mark_(static_cast<size_t>(StructRows) * StructCols, 0) {
    for (int k = 1; k <= NoMovePointCount && k <= kNoMovePointCapacity; ++k) Set(NoMovePointsI[k], NoMovePointsJ[k]);
    if (connections)
      for (int c = 0; c < NoConnections && c < kBlockConnectionsSize; ++c) {
        Set(BlockConnections[c].ia, BlockConnections[c].ja);
        Set(BlockConnections[c].ib, BlockConnections[c].jb);
      }
  }
  bool operator()(int i, int j) const {
    // A position outside the tables counts as unmarked, so callers need no range check of their
    // own.
    return InTables(i, j) && mark_[static_cast<size_t>(i) * StructCols + j] != 0;
  }

 private:
  void Set(int i, int j) {
    if (InTables(i, j)) mark_[static_cast<size_t>(i) * StructCols + j] = 1;
  }
  std::vector<char> mark_;
};

// The values of a grid point that the interpolations carry.
struct Values {
  double x, y, bed, surface;
};

Values Get(int i, int j) { return {xcoord[i][j], ycoord[i][j], zval[i][j][1], zval[i][j][znumber]}; }

// With surface false the water level of the point keeps its old value while position and bed level
// change.
void Set(int i, int j, const Values& v, bool surface) {
  xcoord[i][j] = v.x;
  ycoord[i][j] = v.y;
  zval[i][j][1] = v.bed;
  if (surface) zval[i][j][znumber] = v.surface;
}

// Weight 0 gives a and weight 1 gives b; all four values are interpolated with the same weight.
Values Blend(const Values& a, const Values& b, double w) {
  return {a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.bed + (b.bed - a.bed) * w,
          a.surface + (b.surface - a.surface) * w};
}

// One side: the points k = first..last of a line, point(k) giving its (i, j).
template <class Point>
void FillSide(int first, int last, Point point, const Marks& anchor) {
  // Walks from anchor to anchor and fills the points between on straight lines, equally spaced.
  // With points 1 to 9 and an anchor at 4, points 2 and 3 lie between 1 and 4, and 5 to 8 between
  // 4 and 9. The point last closes the final stretch whether marked or not, and the anchors
  // themselves are not written.
  int a = first;
  while (a < last) {
    int b = a + 1;
    while (b < last) {
      const auto [bi, bj] = point(b);
      if (anchor(bi, bj)) break;
      ++b;
    }
    const auto [ai, aj] = point(a);
    const auto [ei, ej] = point(b);
    const Values va = Get(ai, aj), vb = Get(ei, ej);
    for (int k = a + 1; k < b; ++k) {
      const auto [ki, kj] = point(k);
      // The weight counts steps from a: with a = 1 and b = 5, point 2 gets 0.25.
      Set(ki, kj, Blend(va, vb, static_cast<double>(k - a) / (b - a)), true);
    }
    a = b;
  }
}

// Gives -1 or 1, and 0 for d = 0, where the small term prevents a division by zero.
double Sign(double d) { return d / (std::fabs(d) + 1e-20); }

}  // namespace

// Fills the border lines between the block's corners, which keep their places. Ends of block
// connections serve as anchors beside the W 6 points, so they stay put too. The interpolating
// fills start from these borders, so the sides should be in place before them.
void GenerateSides() {
  const EditBlock e = CurrentBlock();
  if (!e.ok) return;
  const Marks anchor(true);
  FillSide(e.L, e.iend, [&](int k) { return std::pair{k, e.jstart - 1}; }, anchor);
  FillSide(e.L, e.iend, [&](int k) { return std::pair{k, e.jend}; }, anchor);
  // The side at the lowest i is filled only when MPIBlocks is 0; otherwise its points keep their
  // values.
  if (MPIBlocks == 0) FillSide(e.jstart - 1, e.jend, [&](int k) { return std::pair{e.L, k}; }, anchor);
  FillSide(e.jstart - 1, e.jend, [&](int k) { return std::pair{e.iend, k}; }, anchor);
}

// Fills every inner i line along j, from the border at jstart - 1 to the one at jend, with the W 6
// points on that line as stops in between.
void GenerateTransfiniteI() {
  const EditBlock e = CurrentBlock();
  if (!e.ok) return;
  const Marks fixed(false);
  for (int i = e.L + 1; i <= e.iend - 1; ++i) {
    // s is the first point after the last stop, so s - 1 is always a point whose values are
    // settled.
    int s = e.jstart;
    for (int j = e.jstart; j <= e.jend; ++j) {
      if (!fixed(i, j) && j != e.jend) continue;
      const Values v0 = Get(i, s - 1), v1 = Get(i, j);
      // The + 1 terms count steps from point s - 1: with s = 2 and j = 6, point 2 gets 1/5 of the
      // way from point 1 to point 6.
      for (int k = s; k <= j - 1; ++k)
        Set(i, k, Blend(v0, v1, static_cast<double>(k - s + 1) / (j - s + 1)), true);
      s = j + 1;
    }
  }
}

// Spaces the points of each inner j line evenly between its two ends. Fixed points are not
// consulted, so they move with the rest, and water levels are left alone.
void GenerateTransfiniteJ() {
  const EditBlock e = CurrentBlock();
  if (!e.ok) return;
  for (int j = e.jstart; j <= e.jend - 1; ++j) {
    const Values v0 = Get(e.L, j), v1 = Get(e.iend, j);
    for (int i = e.L + 1; i <= e.iend - 1; ++i)
      Set(i, j, Blend(v0, v1, static_cast<double>(i - e.L) / (e.iend - e.L)), false);
  }
}

// Takes the last two W 6 points, which must share a grid line, places the points between them on a
// straight line and adds those to the list. Marks built after this call then hold the whole
// stretch fixed.
void AddFixpointsOnLine() {
  const int n = NoMovePointCount;
  if (n < 2 || n > kNoMovePointCapacity) return;
  int ai = NoMovePointsI[n - 1], aj = NoMovePointsJ[n - 1];
  int bi = NoMovePointsI[n], bj = NoMovePointsJ[n];
  if (!InTables(ai, aj) || !InTables(bi, bj) || !xcoord || !zval) return;
  const bool alongI = aj == bj, alongJ = !alongI && ai == bi;
  if (!alongI && !alongJ) return;
  // From the point with the smaller index to the other.
  if ((alongI && ai > bi) || (alongJ && aj > bj)) {
    // Only the local copies are exchanged; the order in the W 6 list stays as entered.
    std::swap(ai, bi);
    std::swap(aj, bj);
  }
  // Number of steps between the ends: from 3 to 7 it is 4, which gives three new points at 1/4,
  // 1/2 and 3/4.
  const int d = alongI ? bi - ai : bj - aj;
  const Values va = Get(ai, aj), vb = Get(bi, bj);
  for (int k = 1; k < d; ++k) {
    // Tested before each point is moved, so every point moved here is also in the list. Those
    // added before the list filled up remain.
    if (NoMovePointCount >= kNoMovePointCapacity) {
      Log("Error: the list of fixed points (W 6) is full at %d points; no more points added\n",
          kNoMovePointCapacity);
      SetStatusText("Fixed point list full (W 6) ");
      return;
    }
    const int i = alongI ? ai + k : ai, j = alongI ? aj : aj + k;
    Set(i, j, Blend(va, vb, static_cast<double>(k) / d), false);
    ++NoMovePointCount;
    NoMovePointsI[NoMovePointCount] = i;
    NoMovePointsJ[NoMovePointCount] = j;
  }
}

// Builds the control terms from the W 7 records, then relaxes the inner points sweep by sweep.
// Border points and W 6 points stay in place. Only x and y change: bed and water levels stay with
// their indices and do not follow the moved position.
void GenerateElliptic() {
  const EditBlock e = CurrentBlock();
  if (!e.ok || !EllipticP || !EllipticQ) return;
  const int j0 = e.jstart - 1;
  // One pair of bounds serves both x and y. G starts at 0 and H at the floor, and both then take
  // in every coordinate, so H cannot end above G, which std::clamp requires.
  double G = 0.0, H = kExtentFloor;
  for (int i = e.L; i <= e.iend; ++i)
    for (int j = j0; j <= e.jend; ++j) {
      // Cleared on each call, since the records below subtract from these terms and would
      // otherwise pile up over repeated calls.
      EllipticP[i][j] = EllipticQ[i][j] = 0.0;
      G = std::max({G, xcoord[i][j], ycoord[i][j]});
      H = std::min({H, xcoord[i][j], ycoord[i][j]});
    }
  // A rough mean distance between grid lines: an extent of 1000 with iend and jend both 100 gives
  // 10, and C becomes 0.01. A grid without extent gets C = 0, which switches the control terms
  // off.
  const double spacing = (G - H) / std::sqrt(static_cast<double>(e.iend) * e.jend);
  const double C = spacing > 0.0 ? 1.0 / (spacing * spacing) : 0.0;
  for (int r = 1; r <= W7Count && r <= kW7Capacity; ++r) {
    const W7Record& w = W7Records[r];
    for (int i = e.L; i <= e.iend; ++i)
      for (int j = j0; j <= e.jend; ++j) {
        const double di = i - w.i, dj = j - w.j, dist = std::sqrt(di * di + dj * dj);
        switch (w.type) {
          // Point attraction fades with the distance in index space, not in metres: where value2 *
          // dist is 1 the pull is down to about 0.37. On the record's own i line Sign gives 0, so
          // there is no pull there.
          case 0: EllipticP[i][j] -= w.value1 * C * Sign(di) * std::exp(-w.value2 * dist); break;
          case 1: EllipticQ[i][j] -= w.value1 * C * Sign(dj) * std::exp(-w.value2 * dist); break;
          case 2:
            // Line attraction measures the distance in one index only, so all points of a grid
            // line get the same term and w.j plays no part.
            EllipticP[i][j] -= kLineAttraction * w.value1 * C * Sign(di) * std::exp(-w.value2 * std::fabs(di));
            break;
          case 3:
            EllipticQ[i][j] -= kLineAttraction * w.value1 * C * Sign(dj) * std::exp(-w.value2 * std::fabs(dj));
            break;
          default: break;
        }
      }
  }
  const Marks fixed(false);
  // Keeps the warning to the first point met, as the same point could otherwise report in every
  // sweep.
  bool folded = false;
  for (int sweep = 0; sweep < kEllipticSweeps; ++sweep)
    for (int i = e.L + 1; i <= e.iend - 1; ++i)
      for (int j = e.jstart; j <= e.jend - 1; ++j) {
        if (fixed(i, j)) continue;
        double** x = xcoord;
        double** y = ycoord;
        // Central differences over two index steps. The arrays are updated in place, so the
        // neighbours at i - 1 and j - 1 already carry this sweep's positions.
        const double xi = (x[i + 1][j] - x[i - 1][j]) / 2, xj = (x[i][j + 1] - x[i][j - 1]) / 2;
        const double yi = (y[i + 1][j] - y[i - 1][j]) / 2, yj = (y[i][j + 1] - y[i][j - 1]) / 2;
        const double J = xi * yj - xj * yi;
        if (J == 0.0) {
          // A folded or collapsed point has no mapping to smooth; it keeps its place.
          if (!folded) Log("Warning: elliptic smoothing skips grid point (%d,%d) without area\n", i, j);
          folded = true;
          continue;
        }
        const double J2 = J * J;
        // Dividing by J2 gives these factors the unit of one over length squared, the same as C,
        // so the control terms can be added to them directly. The test on J above keeps the
        // divisor from being zero.
        const double alpha = (xj * xj + yj * yj) / J2, gamma = (xi * xi + yi * yi) / J2;
        const double beta = (xi * xj + yi * yj) / J2;
        const double xij = (x[i + 1][j + 1] - x[i + 1][j - 1] - x[i - 1][j + 1] + x[i - 1][j - 1]) / 4;
        const double yij = (y[i + 1][j + 1] - y[i + 1][j - 1] - y[i - 1][j + 1] + y[i - 1][j - 1]) / 4;
        const double P = EllipticP[i][j], Q = EllipticQ[i][j];
        const double denom = 2 * (alpha + gamma);
        const double xs = (alpha * (x[i + 1][j] + x[i - 1][j]) + gamma * (x[i][j + 1] + x[i][j - 1]) +
                           2 * beta * xij + xi * P + xj * Q) / denom;
        const double ys = (alpha * (y[i + 1][j] + y[i - 1][j]) + gamma * (y[i][j + 1] + y[i][j - 1]) +
                           2 * beta * yij + yi * P + yj * Q) / denom;
        // The new estimate is held within the original extent and then only half the move is made:
        // a point at 10 with an estimate of 14 goes to 12.
        x[i][j] = 0.5 * std::clamp(xs, H, G) + 0.5 * x[i][j];
        y[i][j] = 0.5 * std::clamp(ys, H, G) + 0.5 * y[i][j];
      }
}

// Each sweep puts every free inner point at the mean of its four diagonal neighbours, so the
// block's corners take part as well. The update is in place, and bed and water levels are not
// changed.
void SmoothBlockLaplace() {
  const EditBlock e = CurrentBlock();
  if (!e.ok) return;
  const Marks fixed(false);
  for (int sweep = 0; sweep < kLaplaceSweeps; ++sweep)
    for (int i = e.L + 1; i <= e.iend - 1; ++i)
      for (int j = e.jstart; j <= e.jend - 1; ++j) {
        if (fixed(i, j)) continue;
        xcoord[i][j] = 0.25 * (xcoord[i - 1][j - 1] + xcoord[i - 1][j + 1] + xcoord[i + 1][j + 1] + xcoord[i + 1][j - 1]);
        ycoord[i][j] = 0.25 * (ycoord[i - 1][j - 1] + ycoord[i - 1][j + 1] + ycoord[i + 1][j + 1] + ycoord[i + 1][j - 1]);
      }
}

// Places each inner point halfway between the straight line joining its i ends and the one joining
// its j ends. Only border points are read and only inner ones written, so the loop order and the
// former inner positions do not matter. Fixed points are not consulted.
void GenerateTransfiniteBilinear() {
  const EditBlock e = CurrentBlock();
  if (!e.ok) return;
  for (int i = e.L + 1; i <= e.iend - 1; ++i)
    for (int j = e.jstart; j <= e.jend - 1; ++j) {
      const double f = static_cast<double>(i - e.L) / (e.iend - e.L);
      const double g = static_cast<double>(j - e.jstart + 1) / (e.jend - e.jstart + 1);
      const Values alongI = Blend(Get(e.L, j), Get(e.iend, j), f);
      const Values alongJ = Blend(Get(i, e.jstart - 1), Get(i, e.jend), g);
      Set(i, j, Blend(alongI, alongJ, 0.5), false);
    }
}

// Lays the points of one i line on the circular arc through the last three W 6 points, entered as
// start, middle and end. The points between start and end are spread at equal angles, so the
// middle one may slide along the circle. Levels are not changed.
void ArcGridLinePoints() {
  const int n = NoMovePointCount;
  if (n < 3 || n > kNoMovePointCapacity || !xcoord) return;
  const int i = NoMovePointsI[n];
  if (NoMovePointsI[n - 1] != i || NoMovePointsI[n - 2] != i) return;
  const int ja = NoMovePointsJ[n - 2], jb = NoMovePointsJ[n - 1], jc = NoMovePointsJ[n];
  // Equal end indices are refused because jc - ja is a divisor below.
  if (!InTables(i, ja) || !InTables(i, jb) || !InTables(i, jc) || ja == jc) return;
  const double ax = xcoord[i][ja], ay = ycoord[i][ja], bx = xcoord[i][jb], by = ycoord[i][jb];
  const double cx = xcoord[i][jc], cy = ycoord[i][jc];
  // Centre of the circle through the three points.
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::fabs(d) < 1e-12) return;  // on one straight line: no circle
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  const double radius = std::hypot(ax - ux, ay - uy);
  const double ta = std::atan2(ay - uy, ax - ux), tb = std::atan2(by - uy, bx - ux);
  double tc = std::atan2(cy - uy, cx - ux);
  // Turn from a to c the way that passes b.
  const double twoPi = 2 * M_PI;
  // Counterclockwise angle in the range from 0 up to 2 pi. The second fmod is needed since fmod
  // keeps the sign of its first argument: from 3 to -3 the difference of -6 becomes about 0.28.
  auto ccw = [&](double from, double to) { return std::fmod(std::fmod(to - from, twoPi) + twoPi, twoPi); };
  // Going counterclockwise from a, the arc is right if b is met before c; otherwise it runs
  // clockwise with a negative sweep. For angles 0, -1 and -2 the sweep is -2.
  const bool counter = ccw(ta, tb) < ccw(ta, tc);
  const double sweep = counter ? ccw(ta, tc) : -ccw(tc, ta);
  tc = ta + sweep;
  const int step = jc > ja ? 1 : -1;
  for (int j = ja + step; j != jc; j += step) {
    // Both differences carry the same sign, so the fraction also works for falling j: from 8 to 4,
    // point 7 gets 0.25.
    const double t = ta + sweep * static_cast<double>(j - ja) / (jc - ja);
    xcoord[i][j] = ux + radius * std::cos(t);
    ycoord[i][j] = uy + radius * std::sin(t);
  }
}

namespace {
// One value per grid position, filled by ColumnCellSums and read through the two functions after
// it. Both are empty until that has run, which the readers take as height 0.
std::vector<double> columnHeight, pointHeight;
const RunStartReset kFreshRun([] {
  columnHeight.clear();
  pointHeight.clear();
});
// No range check here: the table must be filled and i, j must lie inside it.
double& At(std::vector<double>& t, int i, int j) { return t[static_cast<size_t>(i) * StructCols + j]; }
}  // namespace

// Counts, for each column of block 1, the cells from the bed upwards that carry sediment and sums
// their heights, then passes the largest count and height around each grid point to that point.
// NoCellsColumn is overwritten with these counts and no longer holds the column's number of cells
// afterwards.
void ColumnCellSums() {
  if (NoBlocks < 1 || !zval || !NoCellsColumn || !SigmaLevelCount) return;
  const BlockRecord& r = BlockTable[1];
  const size_t n = static_cast<size_t>(StructRows) * StructCols;
  columnHeight.assign(n, 0.0);
  pointHeight.assign(n, 0.0);
  // The cleared area reaches one cell beyond the block, because a point on the block's edge also
  // looks at the columns outside it, which must read as 0.
  const int i0 = std::max(r.istart - 1, 0), i1 = std::min(r.iend + 1, StructRows - 1);
  const int j0 = std::max(r.jstart - 1, 0), j1 = std::min(r.jend + 1, StructCols - 1);
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) NoCellsColumn[i][j] = 0;
  for (int i = std::max(r.istart, 0); i <= std::min(r.iend, StructRows - 1); ++i)
    for (int j = std::max(r.jstart, 0); j <= std::min(r.jend, StructCols - 1); ++j) {
      int c = zval[i][j][0] >= 1 ? static_cast<int>(zval[i][j][0]) : 0;
      int count = 0;
      double height = 0.0;
      // The walk ends at the top cell, whose upward link is 0; the limit on k stops it should the
      // links ever form a ring.
      for (int k = 0; c > 0 && c <= NoCells && k <= znumber + 2; ++k) {
        double sum = 0.0;
        for (int s = 1; Cconc && s <= NoSizes; ++s) sum += Cconc[s][c];
        // The first cell below the limit ends the column, so sediment above a clear cell is not
        // counted. Without a concentration table the sum stays 0 and every count is 0.
        if (sum < kSedimentFree) break;
        ++count;
        height += 2 * Ckdist[c];
        c = Ccellt[c];
      }
      NoCellsColumn[i][j] = count;
      At(columnHeight, i, j) = height;
    }
  for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 2); ++i)
    for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 2); ++j) {
      int count = 0;
      double height = 0.0;
      // Grid point i, j is the corner shared by these four cells, which is why the loops stop at
      // the second last row and column of the tables.
      for (auto [ci, cj] : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i, j + 1}, std::pair{i + 1, j + 1}}) {
        count = std::max(count, NoCellsColumn[ci][cj]);
        height = std::max(height, At(columnHeight, ci, cj));
      }
      SigmaLevelCount[i][j] = count;
      // The height at a point is cut to a whole number, 2.7 becoming 2, while the column heights
      // keep their fractions.
      At(pointHeight, i, j) = std::trunc(height);
    }
}

double ColumnSumHeight(int i, int j) {
  return InTables(i, j) && !columnHeight.empty() ? At(columnHeight, i, j) : 0.0;
}
double ColumnSumPointHeight(int i, int j) {
  return InTables(i, j) && !pointHeight.empty() ? At(pointHeight, i, j) : 0.0;
}

// Returns the steeper of the water surface slopes along i and along j, without sign. Points
// outside block 1 give 0.
double MaxSurfaceSlopeAtPoint(int i, int j) {
  if (NoBlocks < 1 || !zval) return 0.0;
  const BlockRecord& r = BlockTable[1];
  if (i < r.istart - 1 || i > r.iend || j < r.jstart - 1 || j > r.jend || !InTables(i, j)) return 0.0;
  auto slope = [](int i1, int j1, int i2, int j2) {
    const double dist = std::hypot(xcoord[i2][j2] - xcoord[i1][j1], ycoord[i2][j2] - ycoord[i1][j1]);
    // Two points at the same place have no slope and count as 0 instead of dividing by zero.
    return dist > 0.0 ? std::fabs(zval[i2][j2][znumber] - zval[i1][j1][znumber]) / dist : 0.0;
  };
  // Inside the block the slope spans both neighbours, i - 1 to i + 1; on an edge the missing
  // neighbour is replaced by the point itself, which leaves a one-sided slope.
  const int ia = i > r.istart - 1 ? i - 1 : i, ib = i < r.iend ? i + 1 : i;
  const int ja = j > r.jstart - 1 ? j - 1 : j, jb = j < r.jend ? j + 1 : j;
  return std::max(ia != ib ? slope(ia, j, ib, j) : 0.0, ja != jb ? slope(i, ja, i, jb) : 0.0);
}
