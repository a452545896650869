// Column layers on level planes and depth fractions (F 64 0 to 4 and 30 to 33).
// 0, 30: every grid point takes the G 3 planes between its bed and the top plane, the bed
//        snapped to the plane below it; the corners of each column are levelled to the lowest.
// 1, 31: the same planes with the bed kept, and fewer cells in columns steeper than they are wide.
// 2, 32: depth fractions of each point's own count, with the same steep-column reduction.
// 3, 33, 4: depth fractions counted from the bed; surplus layers of a corner collapse onto the
//        water surface (3) or one corner-cell height below it (4, whose top cells always join).
#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/shared_values.h"

using gridgen::CornerPoint;
using gridgen::Depth;

namespace {

// The algorithm without the post-step distinction of 30..33.
int Base() { return GridAlgorithm >= 30 ? GridAlgorithm - 30 : GridAlgorithm; }
bool BottomUp() { return Base() == 3 || GridAlgorithm == 4; }

// A plane within this of the bed counts as below it.
constexpr double kSnapTolerance = 1e-8;
constexpr double kKeepTolerance = 1e-6;

int CountFromDepth(double d, double divisor) {
  if (d < F94Value1) return 1;
  if (d < F94Value2) return 2;
  const double ratio = divisor > 0.0 ? std::max(d / divisor, 0.0) : 0.0;
  const int t = static_cast<int>(std::min(std::pow(ratio, F87Value), 1.0) * (znumber - 2));
  return t + 2;
}

// F 64 0 and 1: the planes from the top down to the first one below the bed.
void PlaneLevels(int i, int j, bool snap) {
  double* z = zval[i][j];
  const double bed = z[1];
  const int last = snap ? 1 : 2;
  const double tol = snap ? kSnapTolerance : kKeepTolerance;
  int count = 0, stop = 0;
  for (int k = znumber; k >= last; --k) {
    z[k] = zdistrib[k];
    ++count;
    if (zdistrib[k] < bed + tol) {
      stop = k;
      break;
    }
  }
  if (snap) {
    if (stop == 0) stop = 1;
    for (int k = 1; k < stop; ++k) z[k] = z[stop];
  } else if (stop > 0) {
    for (int k = 2; k <= stop; ++k) z[k] = bed;
    z[1] = bed;
  } else {
    ++count;  // every plane lies above the bed: the bed is one more level
  }
  PointLayers[i][j] = std::clamp(count, 1, znumber);
}

// A block with its own fixed levels under F 64 0, 1 and 2: nlayers even layers below toplevel.
void FixedLevels(const BlockRecord& blk, int i, int j, int nlayers) {
  double* z = zval[i][j];
  PointLayers[i][j] = nlayers + 1;
  if (Base() == 2) {
    z[1] = blk.toplevel - blk.height;
    z[znumber] = blk.toplevel;
    return;
  }
  for (int k = znumber - nlayers; k <= znumber; ++k) z[k] = blk.toplevel - (znumber - k) * blk.height / nlayers;
  for (int k = 1; k < znumber - nlayers; ++k) z[k] = z[znumber - nlayers];
}

// F 64 1 and 2: a column whose depth changes across it by more than its size loses cells.
int SteepReduction(int i, int j, int n) {
  double L;
  if (Base() == 1) {
    const double ax = xcoord[i][j] - xcoord[i - 1][j - 1], ay = ycoord[i][j] - ycoord[i - 1][j - 1];
    const double bx = xcoord[i - 1][j] - xcoord[i][j - 1], by = ycoord[i - 1][j] - ycoord[i][j - 1];
    L = std::sqrt(0.5 * std::fabs(ax * by - ay * bx));
  } else {
    // The shortest of the column's four sides. The two that meet at corner (i, j) alone are
    // the north and east sides of the column, and on its mirror image across j the south and
    // east: on a bend with columns of unequal width the images lost different numbers of cells
    // (321 against 319 on the same bed).
    auto side = [](int ai, int aj, int bi, int bj) {
      const double dx = xcoord[ai][aj] - xcoord[bi][bj], dy = ycoord[ai][aj] - ycoord[bi][bj];
      return std::sqrt(dx * dx + dy * dy);
    };
    L = std::min({side(i, j, i, j - 1), side(i, j, i - 1, j), side(i - 1, j - 1, i, j - 1), side(i - 1, j - 1, i - 1, j)});
  }
  const int ci[4] = {i, i - 1, i, i - 1}, cj[4] = {j, j, j - 1, j - 1};
  double dMax = Depth(ci[0], cj[0]), dMin = dMax;
  int mD = PointLayers[ci[0]][cj[0]], mMax = mD, mMin = mD;
  for (int c = 1; c < 4; ++c) {
    const double d = Depth(ci[c], cj[c]);
    const int m = PointLayers[ci[c]][cj[c]];
    // Of corners equally deep the one with the most levels, whichever side of the column it
    // stands on (the first found leaned the count to one side of the mirror image).
    if (d > dMax || (d == dMax && m > mD)) {
      dMax = d;
      mD = m;
    }
    dMin = std::min(dMin, d);
    mMax = std::max(mMax, m);
    mMin = std::min(mMin, m);
  }
  const double e = dMax - dMin - L;
  if (!(e > 0 && dMax > 0 && mD > 0)) return n;
  const int lost = std::max(std::min(static_cast<int>(mD * e / (dMax + 1e-20)), mMax - mMin), 0);
  return std::max(n - lost, 0);
}

// F 231 1: a side whose two end points have no more levels than the shallower of the two
// columns has cells gets them at its deeper end.
void RaiseSideCount(int ai, int aj, int bi, int bj, int cells) {
  if (std::max(PointLayers[ai][aj], PointLayers[bi][bj]) > cells) return;
  if (Depth(bi, bj) > Depth(ai, aj))
    PointLayers[bi][bj] = cells;
  else
    PointLayers[ai][aj] = cells;
}

int MaxCornerCount(int i, int j) {
  return std::max({PointLayers[i - 1][j - 1], PointLayers[i][j - 1], PointLayers[i - 1][j], PointLayers[i][j]}) - 1;
}

double Clamp(double t) {
  if (t < 1e-10) return 0.0;
  if (t > 0.99999) return 1.0;
  return t;
}

// Levels of corner c of the cell of layer k (rank r from the bottom) in a column of n cells.
void CornerLevels(int i, int j, int c, int k, int r, int n) {
  int pi, pj;
  CornerPoint(i, j, c, &pi, &pj);
  const double* z = zval[pi][pj];
  const int base = Base();
  if (base == 0 || base == 1) {
    NewCellRecord.z[c] = z[k - 1];
    NewCellRecord.z[c + 4] = z[k];
    return;
  }
  const double B = z[1], S = z[znumber];
  const int m = PointLayers[pi][pj];
  if (base == 2) {
    const double low = std::min(B, S);
    const double t = Clamp((znumber - k + 1) / (m - 1 + 1e-20)), u = Clamp((znumber - k) / (m - 1 + 1e-20));
    NewCellRecord.z[c] = low * t + (1 - t) * S;
    NewCellRecord.z[c + 4] = low * u + (1 - u) * S;
    return;
  }
  const double q = m - 1 + 1e-10;
  double t = 1 - (r - 1) / q, u = 1 - r / q;
  if (GridAlgorithm == 4 && m > 2) {
    t = std::max(t, 1 / q);
    if (r != n && r >= m - 1) u = std::max(u, 1 / q);
  }
  t = Clamp(t);
  u = Clamp(u);
  NewCellRecord.z[c] = std::min(S, B * t + (1 - t) * S);
  NewCellRecord.z[c + 4] = std::min(S, B * u + (1 - u) * S);
}

int SameLayer(int i, int j, int k) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  return LevelCellTable[i][j][k];
}

// F 64 4: the top cells of unequal columns are joined; a cell at or above the neighbour's
// cell count has no neighbour on that side. A one-cell neighbour column's only cell is its
// lowest, joined to this column's lowest cell, which spans the depth at the points they share
// (this column's upper cells have no height there): it is not joined to the top cell as well,
// which would give its one face to two cells.
int JoinedNeighbour(const BlockRecord& blk, int i, int j, int k, int r, int n, int side) {
  const auto [ni, nj, edge] = gridgen::Beside(blk, i, j, side);
  if (GridAlgorithm != 4 || r == 1 || edge) return SameLayer(ni, nj, k);
  const int n2 = gridgen::Cells(ni, nj);
  if (r == n) return n2 > 1 ? LevelCellTable[ni][nj][n2] : 0;
  if (r >= n2) return 0;
  return SameLayer(ni, nj, k);
}

// F 64 0 and 1 (30, 31): the top plane of G 3 is the lid of every column. G 1 sets how many
// planes are read: a G 3 line with more values than levels is read up to the last level, and
// its top plane may then lie below the water of "koosurf". A column whose corners all stand
// above that plane gets no cell however much water stands on it, and the flow goes round it
// as round an island, with an eddy in its lee. Such a grid is refused with the column named.
struct WaterAbovePlanes {
  // The water level and the bed of "koosurf" at each grid point of the block (F 64 0 snaps the
  // bed to a plane).
  std::vector<double> surface, bed;
  int is = 0, js = 0, rows = 0;
  size_t Index(int i, int j) const { return static_cast<size_t>(i - is + 1) * rows + (j - js + 1); }
  double At(int i, int j) const { return surface[Index(i, j)]; }
  double Depth(int i, int j) const { return surface[Index(i, j)] - bed[Index(i, j)]; }
};

void KeepWaterLevels(WaterAbovePlanes* w, int is, int ie, int js, int je) {
  w->is = is;
  w->js = js;
  w->rows = je - js + 2;
  w->surface.assign(static_cast<size_t>(ie - is + 2) * w->rows, 0.0);
  w->bed = w->surface;
  for (int j = js - 1; j <= je; ++j)
    for (int i = is - 1; i <= ie; ++i) {
      w->surface[w->Index(i, j)] = zval[i][j][znumber];
      w->bed[w->Index(i, j)] = zval[i][j][1];
    }
}

void RefuseWetColumnsAbovePlanes(const WaterAbovePlanes* w, const BlockRecord& blk) {
  constexpr double kWet = 1e-3;  // m of water that a column must hold to need a cell
  const double top = zdistrib[znumber];
  // A block without any cell is named after generation with the planes and the bed.
  bool any = false;
  for (int j = blk.jstart; j <= blk.jend && !any; ++j)
    for (int i = blk.istart; i <= blk.iend && !any; ++i) any = NoCellsColumn[i][j] > 0;
  if (!any) return;
  int count = 0, fi = 0, fj = 0;
  double deepest = 0.0, surface = 0.0;
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      if (NoCellsColumn[i][j] > 0 || (RegionFlag && RegionFlag[i][j] == 1)) continue;
      double d = 0.0, s = 0.0;
      for (int c = 1; c <= 4; ++c) {
        int pi, pj;
        CornerPoint(i, j, c, &pi, &pj);
        const double h = w->Depth(pi, pj);
        if (h > d) {
          d = h;
          s = w->At(pi, pj);
        }
      }
      if (d <= kWet || s <= top + kKeepTolerance) continue;
      if (count++ == 0) {
        fi = i;
        fj = j;
        deepest = d;
        surface = s;
      }
    }
  if (count == 0) return;
  Log("Error: F 64 %d builds the cells on the level planes of G 3, whose top plane (%.3f m, level %d: G 1 gives %d "
      "levels, so G 3 is read up to its %dth value) lies below the water surface: the column at i=%d, j=%d holds "
      "%.3f m of water (surface %.3f m) and gets no cell (%d column%s with water get%s none). Give G 3 with %d "
      "levels from below the lowest bed up to the water surface, or use F 64 11 (the default)\n",
      GridAlgorithm, top, znumber, znumber, znumber, fi, fj, deepest, surface, count, count == 1 ? "" : "s", count == 1 ? "s" : "", znumber);
  EndProcess(1);
}

// The top plane is the water surface of every point under F 64 0 and 1, whatever the water of
// "koosurf" says. A G 3 line whose top plane as read (G 1's level count) lies off that water
// computes the whole reach at another depth with no cell lost (on a drawn bed with water at
// 10.0 m and 6 of 8 planes read, 9.6 m: every column 0.4 m shallower, the flow twice as fast and
// an eddy behind a bar 1 cm under the lid). Said once with the figures; the rule stands.
void WarnSurfaceOffWater(const WaterAbovePlanes* w, int is, int ie, int js, int je) {
  constexpr double kWet = 1e-3;   // m of water that makes a point wet
  constexpr double kOff = 1e-2;   // m between the top plane and the water that is worth a word
  const double top = zdistrib[znumber];
  // A block without any cell is named after generation with the planes and the bed.
  bool any = false;
  for (int j = js; j <= je && !any; ++j)
    for (int i = is; i <= ie && !any; ++i) any = NoCellsColumn[i][j] > 0;
  if (!any) return;
  int wet = 0, fi = 0, fj = 0;
  double sum = 0.0, farthest = 0.0;
  for (int j = js - 1; j <= je; ++j)
    for (int i = is - 1; i <= ie; ++i) {
      if (w->Depth(i, j) <= kWet) continue;
      const double s = w->At(i, j);
      ++wet;
      sum += s;
      if (std::fabs(s - top) > std::fabs(farthest)) {
        farthest = s - top;
        fi = i;
        fj = j;
      }
    }
  if (wet == 0 || std::fabs(farthest) <= kOff) return;
  const double mean = sum / wet, off = mean - top;
  LogOnce("level-planes-surface",
          "Warning: F 64 %d takes the top plane of G 3%s as the water surface of every grid point: %.3f m (level %d: "
          "G 1 gives %d levels, so G 3 is read up to its %dth value), where the water of \"koosurf\" stands at "
          "%.3f m (the mean of its %d wet points; the farthest at i=%d, j=%d, %.3f m off the plane): the reach is "
          "computed %.3f m %s than \"koosurf\" gives it. Give G 3 up to the water surface to keep that depth\n",
          GridAlgorithm, G3Given ? "" : " (not given: the default planes)", top, znumber, znumber, znumber, mean, wet, fi, fj, std::fabs(farthest), std::fabs(off),
          off > 0.0 ? "shallower" : "deeper");
}

int BuildBlock(int b, double largest) {
  BlockRecord& blk = BlockTable[b];
  const int is = blk.istart, ie = blk.iend, js = blk.jstart, je = blk.jend;
  gridgen::BeginBlockRanges(blk);
  const int base = Base();
  const bool bottomUp = BottomUp();
  const bool fixed = blk.ownlevels != 1 && !bottomUp;
  const int nlayers = std::clamp(blk.nlayers, 1, znumber - 1);
  WaterAbovePlanes water;
  const bool planes = (base == 0 || base == 1) && !fixed;
  if (planes) KeepWaterLevels(&water, is, ie, js, je);
  // Level counts of the grid points.
  for (int j = js - 1; j <= je; ++j)
    for (int i = is - 1; i <= ie; ++i) {
      if (fixed) {
        FixedLevels(blk, i, j, nlayers);
        continue;
      }
      if (base == 0 || base == 1) {
        PlaneLevels(i, j, base == 0);
      } else if (base == 2) {
        PointLayers[i][j] = std::clamp(CountFromDepth(Depth(i, j), MaxDepth + 1e-10), 1, znumber);
      } else {
        for (int k = 1; k <= znumber; ++k) LevelCellTable[i][j][k] = 0;
        PointLayers[i][j] = std::clamp(CountFromDepth(Depth(i, j), largest), 1, znumber);
      }
    }
  if (bottomUp) CorrectPointLevelCounts(is, ie, js, je);
  // Cell counts of the columns.
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) NoCellsColumn[i][j] = fixed ? nlayers : std::max(MaxCornerCount(i, j), 0);
  if (planes) {
    RefuseWetColumnsAbovePlanes(&water, blk);
    WarnSurfaceOffWater(&water, is, ie, js, je);
  }
  if (base == 0) {
    int flooded = 0, firstI = 0, firstJ = 0;
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        if (RegionFlag && RegionFlag[i][j] == 1) NoCellsColumn[i][j] = 0;
        const int n = NoCellsColumn[i][j];
        // A corner above the water (one level: the top plane lies below its bed) of a column
        // that holds water is lowered to the column's lowest corner below: it is counted once.
        if (n > 0)
          for (int c = 1; c <= 4; ++c) {
            int pi, pj;
            CornerPoint(i, j, c, &pi, &pj);
            if (PointLayers[pi][pj] != 1) continue;
            PointLayers[pi][pj] = -1;  // counted; set back below
            if (flooded++ == 0) {
              firstI = pi;
              firstJ = pj;
            }
          }
        for (int k = znumber; k >= znumber - n && k >= 1; --k) {
          double low = zval[i][j][k];
          for (int c = 1; c <= 4; ++c) {
            int pi, pj;
            CornerPoint(i, j, c, &pi, &pj);
            low = std::min(low, zval[pi][pj][k]);
          }
          for (int c = 1; c <= 4; ++c) {
            int pi, pj;
            CornerPoint(i, j, c, &pi, &pj);
            zval[pi][pj][k] = low;
          }
        }
      }
    if (flooded > 0) {
      for (int j = js - 1; j <= je; ++j)
        for (int i = is - 1; i <= ie; ++i)
          if (PointLayers[i][j] == -1) PointLayers[i][j] = 1;
      LogOnce("level-planes-flooded",
              "Warning: F 64 %d levels every column of water to its lowest corner: %d grid point%s above the water "
              "(the first at i %d, j %d) stand%s at a corner of such a column and take%s its levels, so ground "
              "narrower than a column (a dry grid line) holds no water back on this grid; dry ground holds it "
              "back only where all four corners of a column are dry. F 64 11 keeps the ground of every point\n",
              GridAlgorithm, flooded, flooded == 1 ? "" : "s", firstI, firstJ, flooded == 1 ? "s" : "",
              flooded == 1 ? "s" : "");
    }
  } else if ((base == 1 || base == 2) && !fixed) {
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) NoCellsColumn[i][j] = SteepReduction(i, j, NoCellsColumn[i][j]);
  } else if (bottomUp && F231_1 == 1) {
    for (int i = is; i <= ie - 1; ++i)
      for (int j = js; j <= je - 1; ++j) {
        RaiseSideCount(i, j - 1, i, j, std::min(NoCellsColumn[i][j], NoCellsColumn[i + 1][j]));
        RaiseSideCount(i - 1, j, i, j, std::min(NoCellsColumn[i][j], NoCellsColumn[i][j + 1]));
      }
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) NoCellsColumn[i][j] = std::max(MaxCornerCount(i, j), 0);
  }
  if (bottomUp) RemoveShallowCells(is, ie, js, je);
  // Numbering.
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i)
      for (int k = 0; k <= znumber + 1 && k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) {
      const int n = std::min(NoCellsColumn[i][j], znumber - 1);
      NoCellsColumn[i][j] = n;
      if (n <= 0) continue;
      gridgen::NumberColumnCells(i, j, bottomUp ? 1 : znumber - n + 1, n);
    }
  const bool byPosition = base == 0 || base == 2;
  BeginBlockPoints(is, ie, js, je);
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) {
      const int n = NoCellsColumn[i][j];
      if (n <= 0) continue;
      gridgen::PlaceColumnCorners(i, j);
      const int first = bottomUp ? 1 : znumber - n + 1;
      for (int k = first, r = 1; r <= n; ++k, ++r) {
        for (int c = 1; c <= 4; ++c) CornerLevels(i, j, c, k, r, n);
        for (int side = kSouth; side <= kWest; ++side)
          NewCellRecord.cell[side] = JoinedNeighbour(blk, i, j, k, r, n, side);
        NewCellRecord.cell[kBottom] = LevelCellTable[i][j][k - 1];
        NewCellRecord.cell[kTop] = LevelCellTable[i][j][k + 1];
        gridgen::ShareEarlierFaces(i > is, j > js, r > 1);
        if (!gridgen::AddColumnCell(i, j, k, byPosition)) return kGridOverflow;
      }
    }
  EndBlockPoints();
  gridgen::EndBlockRanges(blk);
  return 0;
}

}  // namespace

int PlaneColumnLayers(double largest) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (BlockTable[b].appendkind == 1) continue;
    if (int code = BuildBlock(b, largest)) return code;
  }
  return 0;
}
