/*
 * Turns the plan points of a discharge group into the list of grid faces through which the group's
 * water enters or leaves, and sums their area. SetDischargeSurfaces and SetDischargeSurfacesByEdge
 * each find the outer side nearest a point, then walk the water column behind it and pass the
 * cells within the group's levels to Take, which fills the list and marks face and cell.
 * SetAllDischargeSurfaces clears the cell marks before it runs the groups, and counts the cells
 * below each face once they are done. FindNearestLevelColumn stands apart: it only reads the grid,
 * to find a column of the soil block.
 */
#include "flow/discharge_surfaces.h"

#include <omp.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "control/side_files.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

namespace {

const char* const kRoutine = "SetDischargeSurfaces";

// Marks are relaxed atomic stores: groups handled by different threads may share a face.
void Mark(int* array, int index, int value) { std::atomic_ref<int>(array[index]).store(value, std::memory_order_relaxed); }

// Nearest side found so far for one point; side stays 0 until Try accepts a candidate.
struct Match {
  double best = 1e10;
  int side = 0;  // 1 S, 2 E, 3 N, 4 W
  int i = 0, j = 0;
};

// The distance is the sum of the x and y offsets, not the straight line: offsets of 3 and 4 give
// 7.
double Midpoint(int i1, int j1, int i2, int j2, double x, double y) {
  const double xm = 0.5 * (xcoord[i1][j1] + xcoord[i2][j2]);
  const double ym = 0.5 * (ycoord[i1][j1] + ycoord[i2][j2]);
  return std::fabs(x - xm) + std::fabs(y - ym);
}

void Try(Match& m, double dist, int side, int i, int j) {
  // The strict comparison keeps the first candidate on ties, so the order of blocks and sides
  // decides between equally near faces.
  if (dist < m.best) {
    m.best = dist;
    m.side = side;
    m.i = i;
    m.j = j;
  }
}

// Appends the face of cell c on the matched side to group g.
void Take(DischargeGroup& grp, int g, int c, int side) {
  int s = 0;
  switch (side) {
    case 1: s = Csurfs[c]; break;
    case 2: s = Csurfe[c]; break;
    case 3: s = Csurfn[c]; break;
    case 4: s = Csurfw[c]; break;
    default: break;
  }
  // A cell without a face on this side adds nothing, and the caller goes on with the next cell.
  if (s <= 0) return;
  if (s > NoSurfaces) GridIndexError(kRoutine, "cell", c, "surface", s, NoSurfaces);
  // Tested before the write, because surf has room for indices 0 to kGroupMaxSurfaces - 1 only.
  if (grp.surfaces >= kGroupMaxSurfaces) {
    Log("Error in SetDischargeSurfaces: discharge group %d lists more than %d surfaces\n", g,
        kGroupMaxSurfaces);
    EndProcess(-1);
  }
  grp.surf[grp.surfaces++] = s;
  Mark(Fflagflow, s, 1);
  // The sign carries the direction: g for an inflow group, -g otherwise. A cell taken more than
  // once keeps the last mark stored.
  Mark(CgroupMark, c, grp.inflow == 1 ? g : -g);
}

// Cells from c down to the bed, c included.
int CellsDownToBed(int c) {
  // The limit ends the walk with an error if the downward links ever form a loop.
  const int limit = ColumnWalkLimit();
  int n = 0;
  for (int x = c; x > 0; x = Ccellb[x])
    if (++n > limit) ColumnWalkError("SetAllDischargeSurfaces", c);
  return n;
}

// The warning of a group that matched no face.
void ZeroAreaWarning(int g) {
  const DischargeGroup& grp = DischargeGroups[g];
  const int bi = (Bkooi && BedCellCapacity > 3) ? Bkooi[3] : 0;
  const int bj = (Bkooj && BedCellCapacity > 3) ? Bkooj[3] : 0;
  Log("\nWarning: Zero inflow/outflow area for discharge group no. %d\n", g);
  Log("Possible problem: levels in discharge struct below bed\n");
  Log("Top level group %d: %d, top node: %d\n", g, grp.levels, znumber);
  Log("Low level group %d: %d\n", g, grp.lowlevel);
  Log("Bkooi[3] = %d, Bkooj[3] = %d\n\n", bi, bj);
}

}  // namespace

void SetDischargeSurfaces(int g) {
  if (g < 1 || g > 9) return;
  DischargeGroup& grp = DischargeGroups[g];
  // Starting from an empty list lets the function be called again after a grid change without
  // adding the old faces twice.
  grp.surfaces = 0;
  const int nblocks = CheckedNoBlocks(kRoutine);
  const int npoints = grp.xyno < kGroupMaxPoints ? grp.xyno : kGroupMaxPoints;
  for (int p = 0; p < npoints; ++p) {
    const double x = grp.x[p], y = grp.y[p];
    Match m;
    double tol = 0.0;
    for (int b = 1; b <= nblocks; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (r.lastcell <= 0 || r.special != 0) continue;
      if (r.istart < 1 || r.jstart < 1 || r.iend > inumber || r.jend > jnumber || r.iend < r.istart ||
          r.jend < r.jstart)
        continue;  // no column of this block can carry a group face
      const int ie = r.iend, je = r.jend;
      const double d1x = xcoord[ie][je] - xcoord[ie - 1][je - 1], d1y = ycoord[ie][je] - ycoord[ie - 1][je - 1];
      const double d2x = xcoord[ie - 1][je] - xcoord[ie][je - 1], d2y = ycoord[ie - 1][je] - ycoord[ie][je - 1];
      // The cross product of the diagonals of the block's last cell is twice its plan area. A 10
      // by 10 cell gives 200, so tol is 0.1 x 14.14 = 1.41.
      tol = 0.1 * std::sqrt(std::fabs(d1x * d2y - d1y * d2x));
      // Node (i, j) is the corner of column (i, j) at its high-i, high-j end, so the west side
      // lies on node line istart - 1 and the south side on jstart - 1.
      for (int k = r.jstart; k <= r.jend; ++k)
        Try(m, Midpoint(r.istart - 1, k - 1, r.istart - 1, k, x, y), 4, r.istart, k);
      for (int k = r.jstart; k <= r.jend; ++k) Try(m, Midpoint(r.iend, k - 1, r.iend, k, x, y), 2, r.iend, k);
      for (int i = r.istart; i <= r.iend; ++i)
        Try(m, Midpoint(i - 1, r.jstart - 1, i, r.jstart - 1, x, y), 1, i, r.jstart);
      for (int i = r.istart; i <= r.iend; ++i) Try(m, Midpoint(i - 1, r.jend, i, r.jend, x, y), 3, i, r.jend);
    }
    // With no usable block tol is still 0 and the point is dropped. The negated test also drops a
    // point whose tolerance is not a number.
    if (!(tol > m.best) || m.side == 0) continue;
    const int bottom = ColumnBottomCell(kRoutine, m.i, m.j);
    if (bottom <= 0) continue;
    if (m.side < 1 || m.side > 4) {
      Log("Internal error in setting discharge area\n\n");
      continue;
    }
    // The column from the bed up; levels count from the bed cell (1) to the top cell (n).
    std::vector<int> cells;
    WalkColumnUp(kRoutine, bottom, [&](int c) { cells.push_back(c); });
    const int n = static_cast<int>(cells.size());
    // A group with levels equal to 2 takes the bed cell alone, whatever its lowlevel.
    if (grp.levels == 2) {
      Take(grp, g, bottom, m.side);
    } else {
      // Faces are listed from the top down. With n = 5, lowlevel 2 and levels 4, cells[3],
      // cells[2] and cells[1] are taken.
      for (int level = n; level >= 1; --level)
        if (level >= grp.lowlevel && level <= grp.levels) Take(grp, g, cells[level - 1], m.side);
    }
  }
  double area = 0.0;
  for (int k = 0; k < grp.surfaces; ++k) area += Fareas[grp.surf[k]];
  grp.area = area;
  if (grp.surfaces == 0) ZeroAreaWarning(g);
  if (DebugLetter == 'D' && MPIBlocks >= 1) {
    Log("Have interpolated %d surfaces for discharge group %d\n", grp.surfaces, g);
    for (int k = 0; k < grp.surfaces; ++k) {
      const int s = grp.surf[k];
      if (Fcell1[s] > 0 || Fcell2[s] > 0) continue;
      Log("Error setting boundary conditions for surface %d %d\n", k, s);
      const int p1 = Fpoint1[s];
      Log("Farea = %lf, Ftype1 = %d, Ftype2 = %d, Px1 = %lf, Py1 = %lf\n", Fareas[s], Ftype1[s], Ftype2[s],
          p1 > 0 ? Px[p1] : 0.0, p1 > 0 ? Py[p1] : 0.0);
    }
  }
}

void SetAllDischargeSurfaces() {
  // Take only sets marks, so they are cleared here once, before any group runs; clearing inside a
  // group would wipe the marks of the others.
  for (int c = 1; c <= NoCells; ++c) CgroupMark[c] = 0;
  auto active = [](int g) {
    const DischargeGroup& grp = DischargeGroups[g];
    return std::fabs(grp.discharge) > 1e-20 && grp.xyno > 0;
  };
  // Groups can run side by side because each writes its own record, and the shared mark arrays are
  // written through Mark.
  if (NoThreads > 0 && F269_1 != 1) {
    // The nine groups in contiguous runs: 9 / T each, one more for the first 9 mod T threads.
#pragma omp parallel num_threads(NoThreads)
    {
      const int T = omp_get_num_threads(), t = omp_get_thread_num();
      const int q = 9 / T, r = 9 % T;
      // With T = 4, q is 2 and r is 1: thread 0 takes groups 1 to 3, and the others 4 to 5, 6 to 7
      // and 8 to 9. Threads beyond the ninth get a count of 0.
      const int from = t < r ? t * (q + 1) : r + t * q;
      const int count = t < r ? q + 1 : q;
      for (int g = from + 1; g <= from + count; ++g)
        if (active(g)) SetDischargeSurfaces(g);
    }
  } else {
    for (int g = 1; g <= 9; ++g)
      if (active(g)) SetDischargeSurfaces(g);
  }
  if (F174Option1 != 0 || InflowSections > 0) {
    // Group 0 is included here although SetDischargeSurfaces rejects it, and every face number is
    // checked before it is used as an index.
    for (int g = 0; g <= 9; ++g) {
      DischargeGroup& grp = DischargeGroups[g];
      for (int k = 0; k < grp.surfaces; ++k) {
        const int s = grp.surf[k];
        if (s < 1 || s > NoSurfaces) GridIndexError("SetAllDischargeSurfaces", "discharge group", g, "surface", s, NoSurfaces);
        const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
        // The cell at the face counts too, so a face on the third cell above the bed, bed cell
        // included, gives 3.
        grp.ncells[k] = c > 0 ? CellsDownToBed(c) : 0;
      }
    }
  }
}

// Searches single columns instead of block edges: every top cell offers those of its four sides
// that have no neighbour. Like the block matcher it rebuilds the list and area of the group, but
// it leaves older cell marks in place.
void SetDischargeSurfacesByEdge(int g) {
  if (g < 1 || g > 9) return;
  DischargeGroup& grp = DischargeGroups[g];
  grp.surfaces = 0;
  const int ncells = std::min(NoCellsGrid, NoCells);
  const int npoints = grp.xyno < kGroupMaxPoints ? grp.xyno : kGroupMaxPoints;
  for (int p = 0; p < npoints; ++p) {
    const double x = grp.x[p], y = grp.y[p];
    double best = 1e10;
    int top = 0, side = 0;
    for (int c = 1; c <= ncells; ++c) {
      // A cell with nothing above it is the top of its column, so each column is tried once.
      if (Ccellt[c] != 0 || (Ccelltype && Ccelltype[c] == 1)) continue;
      const int b = Cbedcell[c];
      if (b <= 0 || b > NoBedCells) continue;
      const int i = Bkooi[b], j = Bkooj[b];
      if (i < 1 || j < 1 || i > inumber || j > jnumber) continue;
      const int nb[4] = {Ccells[c], Ccelle[c], Ccelln[c], Ccellw[c]};
      // Ends of the south, east, north and west sides of the column (i, j).
      const int ends[4][4] = {{i - 1, j - 1, i, j - 1}, {i, j - 1, i, j}, {i - 1, j, i, j}, {i - 1, j - 1, i - 1, j}};
      for (int k = 0; k < 4; ++k) {
        if (nb[k] != 0) continue;
        const double xm = 0.5 * (xcoord[ends[k][0]][ends[k][1]] + xcoord[ends[k][2]][ends[k][3]]);
        const double ym = 0.5 * (ycoord[ends[k][0]][ends[k][1]] + ycoord[ends[k][2]][ends[k][3]]);
        const double d = (x - xm) * (x - xm) + (y - ym) * (y - ym);
        if (d < best) {
          best = d;
          top = c;
          // Sides are numbered 1 to 4 in the order of nb, the codes that Take expects.
          side = k + 1;
        }
      }
    }
    // best is a squared distance, so 1e-5 allows about 0.0032 coordinate units.
    if (!(best < 1e-5) || top == 0) continue;
    int level = znumber;
    int n = 0;
    const int limit = ColumnWalkLimit();
    // Levels count down from znumber here, not up from the bed as in SetDischargeSurfaces. With
    // znumber 11, a column of four cells has levels 11 to 8 here but 4 to 1 there.
    for (int c = top; c > 0 && level >= 2; c = Ccellb[c], --level) {
      if (++n > limit) ColumnWalkError("SetDischargeSurfacesByEdge", top);
      if (level >= grp.lowlevel && level <= grp.levels) Take(grp, g, c, side);
    }
  }
  double area = 0.0;
  for (int k = 0; k < grp.surfaces; ++k) area += Fareas[grp.surf[k]];
  grp.area = area;
  if (grp.surfaces == 0) {
    ZeroAreaWarning(g);
    if (NoBlocks >= 1) {
      const BlockRecord& r = BlockTable[1];
      const int jm = r.jend / 2 + 1;
      for (int i : {r.istart, r.iend})
        if (InStructuredTables(i, jm))
          Log("zval[%d][%d][1,%d] = %lf %lf\n", i, jm, znumber, zval[i][jm][1], zval[i][jm][znumber]);
    }
  }
}

int FindNearestLevelColumn(int m, double z) {
  // A label of 0 or less marks an empty slot; without this test it could match bed cells that
  // carry no slide label.
  if (m < 0 || m >= kSlideSlots || BVal[m] <= 0) return 0;
  if (!Bflag || !Bcellb) return 0;
  // The soil block of the slides: the last block whose special field is 1 (block 1 itself
  // when F 236 1 marks it).
  const int nblocks = CheckedNoBlocks("FindNearestLevelColumn");
  int block = 0;
  for (int n = nblocks; n >= 1 && block == 0; --n)
    if (BlockTable[n].special == 1) block = n;
  if (block == 0) return 0;
  const BlockRecord& blk = BlockTable[block];
  // The bed range is clamped to the existing bed cells, so an empty or oversized range cannot
  // index past Bflag.
  const int first = std::max(blk.firstbed, 1), last = std::min(blk.lastbed, NoBedCells);
  double best = 1e10;
  int found = 0;
  for (int b = first; b <= last; ++b) {
    if (Bflag[b] != BVal[m]) continue;
    int c = Bcellb[b];
    // The column must start inside the block, since the climb below only checks the cells above.
    if (c < blk.firstcell || c > blk.lastcell || c > NoCells) continue;
    // Up to the highest cell of the column that still belongs to the block.
    for (int steps = 0; steps <= znumber + 2; ++steps) {
      const int up = Ccellt[c];
      if (up < blk.firstcell || up > blk.lastcell || up > NoCells) break;
      c = up;
    }
    const double d = std::fabs(z - (Czcenter[c] + Ckdist[c]));
    if (d < best) {
      best = d;
      found = b;
    }
  }
  return found;
}
