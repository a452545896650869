/*
 * Turns scattered bed points into bed levels for the grid points of selected blocks, and copies
 * levels from nested blocks to the blocks around them. InterpolateBed shares the i lines of a
 * block among threads; each grid point goes through InterpolatePoint, which asks Search for its
 * quadrant neighbours and writes its own zval[i][j][1]. With F129_1 = 2, points far from the data
 * are marked first and a serial pass, FillAlongI, fills them once the threads are done.
 * CopyNestedBedToParent is a separate step that needs cell centres, cell half lengths and the cell
 * numbers in zval[i][j][0].
 */
#include "grid/interpolate_bed.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "grid/geodata.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

// Must stay above kTooFar: FillAlongI works on levels strictly below this value, so it picks up
// the marks but not the points it has itself set to kUndefined.
constexpr double kUndefined = -1e9;    // levels below this are not defined
constexpr double kTooFar = -1e10;      // the mark of the distance test
constexpr double kNoPoint = 1e10;      // distance of a quadrant without a point
constexpr double kNoWindow = 10000.0;  // search half-widths above this mean no window

enum Quadrant { NE, NW, SW, SE };

struct Nearest {
  int point[4] = {-1, -1, -1, -1};
  double d[4] = {kNoPoint, kNoPoint, kNoPoint, kNoPoint};
  bool Has(int q) const { return point[q] >= 0; }
  // An empty quadrant gives 0.0, which lets the debug line print four levels without indexing GeoZ
  // with -1.
  double Z(int q) const { return Has(q) ? GeoZ[point[q]] : 0.0; }
};

// The nearest bed point in each quadrant around (x, y); with the window only points whose x
// and y distances are both below R, and the SE quadrant strictly east of the point.
Nearest Search(double x, double y) {
  Nearest n;
  const double R = F47_2;
  const bool window = R <= kNoWindow;
  for (int g = 0; g < NoGeoPoints; ++g) {
    const double gx = GeoX[g], gy = GeoY[g];
    int q;
    // A bed point exactly at (x, y) falls in NE with distance 0. The southern quadrants hold only
    // points with gy < y, so their distances are above zero.
    if (gy >= y)
      q = gx >= x ? NE : NW;
    else if (gx < x)
      q = SW;
    else if (window && !(gx > x))
      continue;
    else
      q = SE;
    if (window && !(std::fabs(gx - x) < R && std::fabs(gy - y) < R)) continue;
    const double d = std::sqrt((gx - x) * (gx - x) + (gy - y) * (gy - y));
    // The strict comparison keeps the lowest-numbered bed point when two are equally far.
    if (d < n.d[q]) {
      n.d[q] = d;
      n.point[q] = g;
    }
  }
  return n;
}

// Bed level of grid point (i, j).
void InterpolatePoint(int i, int j, FILE* bed) {
  const Nearest n = Search(xcoord[i][j], ycoord[i][j]);
  const bool debug = DebugLetter == 'D';
  double& level = zval[i][j][1];

  if (debug) {
    // The first quadrant in this order with a point closer than F47_1 wins, even if a later one is
    // closer still.
    for (int q : {SE, SW, NW, NE})
      if (n.Has(q) && n.d[q] < F47_1) {
        level = n.Z(q);
        std::fprintf(bed, "Using exact value for %d %d: %lf\n", i, j, level);
        return;
      }
    std::fprintf(bed, "Interpolation point (%6d,%6d) from %6d %6d %6d %6d\n", i, j, n.point[NE], n.point[NW],
                 n.point[SW], n.point[SE]);
  }

  if (F129_1 == 2) {
    // With no bed point found, dmin stays at 1e6, so the point is normally marked as too far.
    double dmin = 1e6;
    for (int q = 0; q < 4; ++q)
      if (n.Has(q)) dmin = std::min(dmin, n.d[q]);
    const double s = std::sqrt(ColumnArea[std::max(i, 2)][std::max(j, 2)]);
    if (dmin > 2.0 * s) {
      level = kTooFar;
      return;
    }
  }

  const bool all = n.Has(NE) && n.Has(NW) && n.Has(SW) && n.Has(SE);
  const bool pairNESW = n.Has(NE) && n.Has(SW);
  const bool pairNWSE = n.Has(NW) && n.Has(SE);
  double w[4] = {0.0, 0.0, 0.0, 0.0};
  if (all && F129_1 == 1) {
    // Each point is weighted by the distance of its opposite, and each diagonal by the length of
    // the other one. Distances NE 1, NW 2, SW 3, SE 2 give a = 0.5, b = 0.75, L = 0.5, hence
    // weights 0.375, 0.25, 0.125 and 0.25, which sum to 1.
    const double a = n.d[SE] / (n.d[SE] + n.d[NW]);
    const double b = n.d[SW] / (n.d[SW] + n.d[NE]);
    const double L = (n.d[SW] + n.d[NE]) / (n.d[NE] + n.d[NW] + n.d[SW] + n.d[SE]);
    w[NW] = L * a;
    w[SE] = L * (1.0 - a);
    w[NE] = (1.0 - L) * b;
    w[SW] = (1.0 - L) * (1.0 - b);
    level = L * (a * n.Z(NW) + (1.0 - a) * n.Z(SE)) + (1.0 - L) * (b * n.Z(NE) + (1.0 - b) * n.Z(SW));
  } else if (all) {
    double sw = 0.0, swz = 0.0;
    for (int q = 0; q < 4; ++q) {
      // The small term keeps a coincident point finite; its weight of 1e20 then decides the level.
      // These weights are not normalised, so the debug line shows them raw.
      w[q] = 1.0 / (n.d[q] + 1e-20);
      sw += w[q];
      swz += w[q] * n.Z(q);
    }
    level = swz / sw;
  } else if (pairNESW) {
    // One diagonal is complete; a third point in NW or SE is ignored. SW at 3 and NE at 1 give NE
    // the weight 0.75.
    const double b = n.d[SW] / (n.d[SW] + n.d[NE]);
    w[NE] = b;
    w[SW] = 1.0 - b;
    level = b * n.Z(NE) + (1.0 - b) * n.Z(SW);
  } else if (pairNWSE) {
    const double a = n.d[SE] / (n.d[SE] + n.d[NW]);
    w[NW] = a;
    w[SE] = 1.0 - a;
    level = a * n.Z(NW) + (1.0 - a) * n.Z(SE);
  } else {
    // At most two quadrants can be filled here, since three would include a complete diagonal.
    // Their plain mean is used, and with none the level keeps its previous value.
    int found = 0;
    double sum = 0.0;
    for (int q = 0; q < 4; ++q)
      if (n.Has(q)) {
        ++found;
        sum += n.Z(q);
      }
    if (found > 0) {
      for (int q = 0; q < 4; ++q)
        if (n.Has(q)) w[q] = 1.0 / found;
      level = sum / found;
      std::fprintf(bed, "\nWarning, using approximate value for i,j=%d %d\n", i, j);
    } else {
      std::fprintf(bed, "\nWarning, have not interpolated i,j=%d %d\n", i, j);
    }
  }

  if (debug) {
    std::fprintf(bed, "Details point (%d,%d) z-value: %lf ", i, j, level);
    std::fprintf(bed, "d: %lf %lf %lf %lf, w: %lf %lf %lf %lf, zg: %lf %lf %lf %lf\n", n.d[NE], n.d[NW], n.d[SW],
                 n.d[SE], w[NE], w[NW], w[SW], w[SE], n.Z(NE), n.Z(NW), n.Z(SW), n.Z(SE));
  }
  if (!pairNESW && !pairNWSE) std::fprintf(bed, "Warning, scewed value for i,j=%d %d\n", i, j);
}

// The grid points of a block lie inside the structured tables.
bool PointsInTables(const BlockRecord& r) {
  return r.istart >= 1 && r.jstart >= 1 && r.iend < StructRows && r.jend < StructCols;
}

// Points left without a level by the distance test take the distance-weighted level of the
// nearest defined points along their grid line j (i - dl and i + dh), in place.
void FillAlongI(const BlockRecord& r) {
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      if (!(zval[i][j][1] < kUndefined)) continue;
      bool low = false, high = false;
      double zl = 0.0, zh = 0.0;
      int dl = 0, dh = 0;
      for (int k = i - 1; k >= r.istart - 1; --k)
        if (zval[k][j][1] > kUndefined) {
          // The search stops at the first level above kUndefined, but a level under -1e8 does not
          // count as usable, so that side then contributes nothing.
          low = zval[k][j][1] >= -1e8;
          zl = zval[k][j][1];
          dl = i - k;
          break;
        }
      for (int k = i + 1; k <= r.iend; ++k)
        if (zval[k][j][1] > kUndefined) {
          high = zval[k][j][1] >= -1e8;
          zh = zval[k][j][1];
          dh = k - i;
          break;
        }
      if (low && high) {
        // The nearer side weighs more. With level 0 at i = 2, level 9 at i = 5 and marks between,
        // point 3 has dl = 1, dh = 2, a = 1/3 and gets 3; point 4 then starts from that new level,
        // a = 1/2, and gets 6.
        const double a = (1.0 / dh) / (1.0 / dl + 1.0 / dh);
        zval[i][j][1] = (1.0 - a) * zl + a * zh;
      } else if (low) {
        zval[i][j][1] = zl;
      } else if (high) {
        zval[i][j][1] = zh;
      } else {
        zval[i][j][1] = kUndefined;
      }
    }
}

}  // namespace

int InterpolateBed() {
  if (NoGeoPoints == 0) ReadGeodata();
  FILE* bed = std::fopen("boogie.bed", "a");
  if (!bed) return 0;
  if (!xcoord || !ycoord || !zval || (NoGeoPoints > 0 && !GeoX)) {
    std::fclose(bed);
    return 0;
  }
  // The distance test compares with the column size: the areas follow the coordinates as
  // they are now, whether or not a grid reader has filled them.
  if (F129_1 == 2) ComputeCellAreas2D();

  const int threads = NoThreads > 0 ? NoThreads : 1;
  const int nblocks = std::min(NoBlocks, kBlockTableSize - 1);
  for (int b = 1; b <= nblocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.ownlevels != 1 || r.appendkind == 1 || r.gridlevel != 0) continue;
    if (!PointsInTables(r)) {
      std::fclose(bed);
      LogAndExit(-1, "Error in InterpolateBed: block %d (i %d .. %d, j %d .. %d) lies outside the grid of G 1\n", b,
                 r.istart, r.iend, r.jstart, r.jend);
    }
    char text[64];
    std::snprintf(text, sizeof text, " Interpolating block %d ", b);
    SetStatusText(text);
    const int first = r.istart - 1, lines = r.iend - r.istart + 2;
#pragma omp parallel num_threads(threads)
    {
      // Each thread a contiguous share of the lines i: lines / T each, one more for the
      // first lines mod T threads.
      const int T = omp_get_num_threads(), t = omp_get_thread_num();
      const int q = lines / T, rest = lines % T;
      const int from = first + (t < rest ? t * (q + 1) : rest + t * q);
      const int count = t < rest ? q + 1 : q;
      for (int i = from; i < from + count; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) InterpolatePoint(i, j, bed);
    }
  }
  // Must follow the parallel loops, because it reads levels on other i lines that other threads
  // write.
  if (F129_1 == 2 && NoBlocks >= 1 && PointsInTables(BlockTable[1])) FillAlongI(BlockTable[1]);

  SetStatusText("Finished bed interpolation");
  std::fclose(bed);
  return 0;
}

void CopyNestedBedToParent() {
  const int nblocks = std::min(NoBlocks, kBlockTableSize - 1);
  for (int nb = 1; nb <= nblocks; ++nb) {
    const BlockRecord& n = BlockTable[nb];
    if (n.level <= 0 || n.gridlevel != 0 || !PointsInTables(n)) continue;
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (auto [a, c] : {std::pair{n.istart - 1, n.jstart - 1}, {n.istart - 1, n.jend}, {n.iend, n.jstart - 1},
                        {n.iend, n.jend}}) {
      xmin = std::min(xmin, xcoord[a][c]);
      xmax = std::max(xmax, xcoord[a][c]);
      ymin = std::min(ymin, ycoord[a][c]);
      ymax = std::max(ymax, ycoord[a][c]);
    }
    for (int mb = 1; mb <= nblocks; ++mb) {
      const BlockRecord& m = BlockTable[mb];
      if (mb == nb || m.gridlevel != 0 || m.level >= n.level || !PointsInTables(m)) continue;
      for (int i = m.istart - 1; i <= m.iend; ++i)
        for (int j = m.jstart - 1; j <= m.jend; ++j) {
          const double x = xcoord[i][j], y = ycoord[i][j];
          if (!(x > xmin && x < xmax && y > ymin && y < ymax)) continue;
          // The column of the nested block whose bottom cell has the nearest centre.
          int bi = 0, bj = 0;
          // A squared distance, so nested columns 1000 or more away are never chosen.
          double best = 1e6;
          for (int i2 = n.istart; i2 <= n.iend; ++i2)
            for (int j2 = n.jstart; j2 <= n.jend; ++j2) {
              const int c = static_cast<int>(zval[i2][j2][0]);
              if (c < 1 || c > NoCells) continue;
              const double dsq = (Cxcenter[c] - x) * (Cxcenter[c] - x) + (Cycenter[c] - y) * (Cycenter[c] - y);
              if (dsq < best) {
                best = dsq;
                bi = i2;
                bj = j2;
              }
            }
          const int own = static_cast<int>(zval[i][j][0]);
          if (bi == 0 || own < 1 || own > NoCells) continue;
          // Cidist and Cjdist are half lengths, so a cell of 10 by 6 accepts a nested centre
          // closer than 16. This matters where the axis-parallel box covers ground outside a
          // rotated nested block.
          if (std::sqrt(best) < 2.0 * (Cidist[own] + Cjdist[own])) {
            zval[i][j][1] = zval[bi][bj][1];
            if (Surfaces) Surfaces[1][i][j] = Surfaces[1][bi][bj];
          }
        }
    }
  }
}
