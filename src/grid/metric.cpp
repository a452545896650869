/*
 * Computes the geometry of the grid from its corner points: sizes, centres, areas and volumes of
 * cells, then areas, normals and neighbour data of surfaces, and finally a flow flag for each
 * surface. metric runs the steps in a fixed order, since surfaces copy distances from cells,
 * FlowTypes reads the side codes that earlier steps complete, and later steps override its flags.
 * Results go to shared arrays counted from 1, where index 0 stands for no cell or surface. A bad
 * cell stops the work, and MetricDone is set only after the last step.
 */
#include "grid/metric.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "control/params.h"
#include "control/side_files.h"
#include "grid/grid_index.h"
#include "grid/nested.h"
#include "model/arrays.h"
#include "grid/grid_services.h"
#include "model/file_write.h"
#include "model/log.h"
#include "model/scan.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/nested_options.h"
#include "model/cell_shape_options.h"
#include "model/neighbour_options.h"

// Side code of surface s as a face of cell c: 1 S, 2 E, 3 N, 4 W, 5 B, 6 T; the last match
// wins; 0 when c does not list s.
int SideCode(int c, int s) {
  int code = 0;
  if (Csurfs[c] == s) code = 1;
  if (Csurfe[c] == s) code = 2;
  if (Csurfn[c] == s) code = 3;
  if (Csurfw[c] == s) code = 4;
  if (Csurfb[c] == s) code = 5;
  if (Csurft[c] == s) code = 6;
  return code;
}

namespace {

const char* const kRoutine = "metric";

// Indexed by corner number 1 .. 8, with slot 0 zeroed and unused. Corners 1 .. 4 are the bottom of
// the cell and 5 .. 8 lie above them in the same order.
struct Corners {
  double x[9], y[9], z[9];
  int p[9];
};

Corners CellCorners(int c) {
  Corners k;
  int* const pts[8] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  k.x[0] = k.y[0] = k.z[0] = 0.0;
  k.p[0] = 0;
  for (int n = 1; n <= 8; ++n) {
    const int p = pts[n - 1][c];
    k.p[n] = p;
    k.x[n] = Px[p];
    k.y[n] = Py[p];
    k.z[n] = Pz[p];
  }
  return k;
}

// The corners in the order the reports list them: 1, 5, 2, 6, 3, 7, 4, 8.
constexpr int kReportOrder[8] = {1, 5, 2, 6, 3, 7, 4, 8};

// Bed cell of a cell when bed cells exist and its column lies inside the structured tables;
// 0 otherwise (the report lines that need the column are then left out).
int ReportBedCell(int c) {
  if (NoBedCells <= 0 || !Cbedcell) return 0;
  const int b = Cbedcell[c];
  if (b < 1 || b > NoBedCells || b >= BedCellCapacity) return 0;
  const int i = Bkooi[b], j = Bkooj[b];
  // The reports also read the columns at i + 1 and j + 1, so those must lie inside the tables too.
  if (i < 1 || j < 1 || i + 1 >= StructRows || j + 1 >= StructCols) return 0;
  return b;
}

// Does not return. It logs the cell and its column, writes the numbered data and ends the process,
// so callers need no way to continue.
[[noreturn]] void ZeroVolumeError(int c, const Corners& k) {
  Log("\nIn metric, Error for cell %d, zero volume: %lf\n ", c, Cvolume[c]);
  Log("Bed cell b=%d\n", Cbedcell ? Cbedcell[c] : 0);
  // The column from the bed cells, or, before they are made (the first geometry of a
  // generated grid), from the generator's table of the cells of every column.
  int i = 0, j = 0;
  if (const int b = ReportBedCell(c)) {
    i = Bkooi[b];
    j = Bkooj[b];
  } else if (!CellColumn(c, &i, &j) || i < 1 || j < 1 || i + 1 >= StructRows || j + 1 >= StructCols) {
    i = j = 0;
  }
  if (i > 0) {
    const int zn = znumber;
    Log("Cell indexes: i=%d, j=%d, bed cell=%d\n", i, j, static_cast<int>(zval[i][j][0]));
    Log("zval[1]: %lf %lf %lf %lf\n", zval[i - 1][j - 1][1], zval[i][j - 1][1], zval[i][j][1],
        zval[i - 1][j][1]);
    Log("zval[znumber]: %lf %lf %lf %lf\n", zval[i - 1][j - 1][zn], zval[i][j - 1][zn],
        zval[i][j][zn], zval[i - 1][j][zn]);
    double* const* lb = Surfaces[3];
    Log("Surfaces[LB]: %lf %lf %lf %lf\n", lb[i - 1][j - 1], lb[i][j - 1], lb[i][j], lb[i - 1][j]);
    // Twice the plan area of the column: the cross product of its diagonals.
    const double d1x = xcoord[i][j] - xcoord[i - 1][j - 1], d1y = ycoord[i][j] - ycoord[i - 1][j - 1];
    const double d2x = xcoord[i - 1][j] - xcoord[i][j - 1], d2y = ycoord[i - 1][j] - ycoord[i][j - 1];
    const double scale = d1x * d1x + d1y * d1y + d2x * d2x + d2y * d2y;
    // The limit is relative to the squared diagonals, so it works for grids of any size. Negating
    // the comparison also reports coordinates that are not numbers.
    if (!(std::fabs(d1x * d2y - d1y * d2x) > 1e-12 * scale))
      Log("The grid points (%d,%d), (%d,%d), (%d,%d) and (%d,%d) of column i=%d, j=%d enclose no plan area: "
          "check their coordinates\n",
          i - 1, j - 1, i, j - 1, i, j, i - 1, j, i, j);
  }
  Log("Iter = %d\n", Iter.load());
  Log("idist,jdist,kdist = %lf %lf %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
  Log("Careax = %lf, Careay = %lf, Careaz = %lf\n", Careax[c], Careay[c], Careaz[c]);
  for (int half = 0; half < 2; ++half) {
    const int o = half * 4;
    Log("Coordinates: x: %lf %lf %lf %lf\n", k.x[o + 1], k.x[o + 2], k.x[o + 3], k.x[o + 4]);
    Log("Coordinates: y: %lf %lf %lf %lf\n", k.y[o + 1], k.y[o + 2], k.y[o + 3], k.y[o + 4]);
    Log("Coordinates: z: %lf %lf %lf %lf\n", k.z[o + 1], k.z[o + 2], k.z[o + 3], k.z[o + 4]);
  }
  if (F488Option > 0)
    Log("Point numbers: %d %d %d %d %d %d %d %d\n", k.p[1], k.p[2], k.p[3], k.p[4], k.p[5], k.p[6],
        k.p[7], k.p[8]);
  WriteAlldataNumbered();
  EndProcess(-1);
}

[[noreturn]] void SkewedCellError(int c, const Corners& k) {
  Log("\nIn metric, Error for cell %d, skewed in horizontal direction\n", c);
  Log("Iter = %d\n", Iter.load());
  Log("Cdxdk,Cdydk = %lf %lf\n", Cdxdk[c], Cdydk[c]);
  Log("Both these numbers should have very small values\n");
  Log("This error may be due to too large numbers in the geometry data\n");
  Log("A correction is to use a local coordinate system,\n");
  Log("with origo close to the work area\n");
  Log("Another cause of the error may be incorrect data in the input files\n");
  Log("Then check that pairs of coordinates below are identical:\n");
  Log("Coordinates: x and y values for the eight corners of the cell: \n");
  for (int n = 0; n < 8; ++n) {
    const int q = kReportOrder[n];
    Log("Point %d: %lf %lf\n", n + 1, k.x[q], k.y[q]);
  }
  Log("Indexes for pointers to cells: \n");
  for (int n = 0; n < 8; ++n) Log("Point %d: %d\n", n + 1, k.p[kReportOrder[n]]);
  if (NoBedCells > 0) {
    // The grid indexes are looked up through the bottom cell of the column, not through c itself.
    const int bottom = BottomCellOf(kRoutine, c);
    if (const int b = ReportBedCell(bottom)) Log("Grid indexes: (%d,%d)\n", Bkooi[b], Bkooj[b]);
  }
  Log("Neighbour cells: \n");
  Log("North: %d, South: %d, East: %d, West: %d, Top: %d, Bottom: %d\n", Ccelln[c], Ccells[c],
      Ccelle[c], Ccellw[c], Ccellt[c], Ccellb[c]);
  WriteAlldataNumbered();
  WriteFailureOutputFiles();
  EndProcess(-1);
}

// Unlike the two reports above this one returns; CellGeometry then calls the halt.
void NegativeDirectionReport(int c, const Corners& k) {
  Log("\nIn metric, Error for cell %d, negative vertical direction\n", c);
  Log("Iter = %d\n", Iter.load());
  Log("Cdzdk = %le, Ckdist = %le\n", Cdzdk[c], Ckdist[c]);
  Log("Ccellb = %d, Ccellt = %d\n", Ccellb[c], Ccellt[c]);
  Log("Cdzdk[Ccellt[ll]] = %le\n", Cdzdk[Ccellt[c]]);
  for (int n = 0; n < 8; ++n) {
    const int q = kReportOrder[n];
    Log("Point %d: %lf %lf %le\n", n + 1, k.x[q], k.y[q], k.z[q]);
  }
  const int b = ReportBedCell(c);
  if (b && Bkooi[b] > 1 && Bkooj[b] > 1) {
    const int i = Bkooi[b], j = Bkooj[b];
    const int zn = znumber;
    // Water depth at one grid point; the mean below is over the four grid points of the column.
    auto depth = [&](int a, int e) { return zval[a][e][zn] - zval[a][e][1]; };
    const double mean =
        0.25 * (depth(i - 1, j - 1) + depth(i, j - 1) + depth(i, j) + depth(i - 1, j));
    Log("2D cell indexes: %d %d, depth = %lf meters.\n", i, j, mean);
    Log("ant = %d, antlin = %d, %d, %d, %d\n", NoCellsColumn ? NoCellsColumn[i][j] : 0,
        PointLayers ? PointLayers[i - 1][j - 1] : 0, PointLayers ? PointLayers[i][j - 1] : 0,
        PointLayers ? PointLayers[i][j] : 0, PointLayers ? PointLayers[i - 1][j] : 0);
    Log("zval[i-1][j-1] = %lf %lf\n", zval[i - 1][j - 1][1], zval[i - 1][j - 1][zn]);
    Log("zval[i][j-1] = %lf %lf\n", zval[i][j - 1][1], zval[i][j - 1][zn]);
    Log("zval[i][j] = %lf %lf\n", zval[i][j][1], zval[i][j][zn]);
    Log("zval[i-1][j] = %lf %lf\n", zval[i - 1][j][1], zval[i - 1][j][zn]);
    Log("Bed neighbours (senw): %d %d %d %d\n", BedCellOf[i][j - 1], BedCellOf[i + 1][j],
        BedCellOf[i][j + 1], BedCellOf[i - 1][j]);
    Log("Cell neighbours (senw): %d %d %d %d\n", static_cast<int>(zval[i][j - 1][0]),
        static_cast<int>(zval[i + 1][j][0]), static_cast<int>(zval[i][j + 1][0]),
        static_cast<int>(zval[i - 1][j][0]));
    Log("zval[0] = %d\n", static_cast<int>(zval[i][j][0]));
  }
}

// Step 2: the geometry of one cell, then its three fatal checks. Returns false when the
// negative-direction halt returned (window thread): metric then stops without finishing.
bool CellGeometry(int c) {
  const Corners k = CellCorners(c);
  const double* x = k.x;
  const double* y = k.y;
  const double* z = k.z;
  // The mean over the four edges along i of the east corner minus the west corner. A box 10 long
  // gives 40 / 4 = 10; the j and k differences work the same way.
  Cdxdi[c] = (x[2] + x[3] + x[6] + x[7] - x[1] - x[4] - x[5] - x[8]) / 4.0;
  Cdydi[c] = (y[2] + y[3] + y[6] + y[7] - y[1] - y[4] - y[5] - y[8]) / 4.0;
  Cdzdi[c] = (z[2] + z[3] + z[6] + z[7] - z[1] - z[4] - z[5] - z[8]) / 4.0;
  // Half the cell length, that is from centre to face: 5 for a cell 10 long. The three dist arrays
  // share this convention, hence the factors of 2 below.
  Cidist[c] = 0.5 * std::sqrt(Cdxdi[c] * Cdxdi[c] + Cdydi[c] * Cdydi[c] + Cdzdi[c] * Cdzdi[c]);
  Cxcenter[c] = (x[1] + x[2] + x[3] + x[4] + x[5] + x[6] + x[7] + x[8]) / 8.0;
  Cdxdj[c] = (x[3] + x[4] + x[7] + x[8] - x[1] - x[2] - x[5] - x[6]) / 4.0;
  Cdydj[c] = (y[3] + y[4] + y[7] + y[8] - y[1] - y[2] - y[5] - y[6]) / 4.0;
  Cdzdj[c] = (z[3] + z[4] + z[7] + z[8] - z[1] - z[2] - z[5] - z[6]) / 4.0;
  Cjdist[c] = 0.5 * std::sqrt(Cdxdj[c] * Cdxdj[c] + Cdydj[c] * Cdydj[c] + Cdzdj[c] * Cdzdj[c]);
  Cycenter[c] = (y[1] + y[2] + y[3] + y[4] + y[5] + y[6] + y[7] + y[8]) / 8.0;
  Cdxdk[c] = (x[5] + x[6] + x[7] + x[8] - x[1] - x[2] - x[3] - x[4]) / 4.0;
  Cdydk[c] = (y[5] + y[6] + y[7] + y[8] - y[1] - y[2] - y[3] - y[4]) / 4.0;
  Cdzdk[c] = (z[5] + z[6] + z[7] + z[8] - z[1] - z[2] - z[3] - z[4]) / 4.0;
  Ckdist[c] = 0.5 * std::sqrt(Cdxdk[c] * Cdxdk[c] + Cdydk[c] * Cdydk[c] + Cdzdk[c] * Cdzdk[c]);
  Czcenter[c] = (z[1] + z[2] + z[3] + z[4] + z[5] + z[6] + z[7] + z[8]) / 8.0;
  // Half the cross product of the bottom diagonals. It is positive when corners 1 .. 4 run
  // counterclockwise seen from above; the opposite order gives a negative volume, which the first
  // check catches.
  Careaz[c] = 0.5 * ((x[1] - x[3]) * (y[2] - y[4]) - (y[1] - y[3]) * (x[2] - x[4]));
  // Plan area times full height: area 20 and height 3 give Ckdist 1.5 and volume 60.
  Cvolume[c] = Careaz[c] * 2.0 * Ckdist[c];
  Careay[c] = std::sqrt(Cdxdi[c] * Cdxdi[c] + Cdydi[c] * Cdydi[c]) * 2.0 * Ckdist[c];
  Careax[c] = std::sqrt(Cdxdj[c] * Cdxdj[c] + Cdydj[c] * Cdydj[c]) * 2.0 * Ckdist[c];

  // The volume test needs the separate isnan, since a comparison with NaN is false. Ckdist is a
  // length and has no sign, so an upside-down cell can pass this test; the check of Cdzdk below
  // finds it.
  if (Cvolume[c] < 1e-30 || std::isnan(Cvolume[c])) ZeroVolumeError(c, k);
  // Top corners must stand above the bottom ones, because the volume and side areas are computed
  // for vertical columns. The limit is absolute, in the unit of the coordinates.
  if (std::fabs(Cdxdk[c]) > 1e-7 || std::fabs(Cdydk[c]) > 1e-7) SkewedCellError(c, k);
  if (Cdzdk[c] < 1e-30) {
    NegativeDirectionReport(c, k);
    HaltNegativeDepth();
    return false;
  }
  return true;
}


// The cell behind c, away from its face with the given side code.
int CellBehind(int c, int code) {
  // The neighbour on the opposite side: for a south face (code 1) this is the north cell. At the
  // grid edge the result is 0.
  switch (code) {
    case 1: return Ccelln[c];
    case 2: return Ccellw[c];
    case 3: return Ccells[c];
    case 4: return Ccelle[c];
    case 5: return Ccellt[c];
    case 6: return Ccellb[c];
    default: return 0;
  }
}

// Distance from the centre of c to its face, taken from the half lengths that CellGeometry has
// set.
double CentreDistance(int c, int code) {
  switch (code) {
    case 1: case 3: return Cjdist[c];
    case 2: case 4: return Cidist[c];
    case 5: case 6: return Ckdist[c];
    default: return 0.0;
  }
}

// Step 3 for one surface.
void SurfaceGeometry(int s) {
  const int p1 = Fpoint1[s], p2 = Fpoint2[s], p3 = Fpoint3[s], p4 = Fpoint4[s];
  // The cross product of the two diagonals is twice the area and points along the normal, whose
  // direction follows the order of the points. A 4 by 3 rectangle gives length 24 and area 12.
  const double ax = Px[p1] - Px[p3], ay = Py[p1] - Py[p3], az = Pz[p1] - Pz[p3];
  const double bx = Px[p2] - Px[p4], by = Py[p2] - Py[p4], bz = Pz[p2] - Pz[p4];
  const double nx = ay * bz - az * by;
  const double ny = az * bx - ax * bz;
  const double nz = ax * by - ay * bx;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  Fareas[s] = 0.5 * len;
  // The small term gives a collapsed face a zero normal instead of a division by zero.
  Fvec_x[s] = nx / (len + 1e-20);
  Fvec_y[s] = ny / (len + 1e-20);
  Fvec_z[s] = nz / (len + 1e-20);
  Fareax[s] = 0.5 * nx;
  Fareay[s] = 0.5 * ny;
  Faz[s] = 0.5 * nz;

  // Cleared on each run, because 0 means that a side is still empty; FillLinkedSide depends on
  // that. A side stays 0 when there is no cell or the cell does not list this surface.
  Ftype1[s] = 0;
  Ftype2[s] = 0;
  if (const int c1 = Fcell1[s]; c1 > 0) {
    if (const int code = SideCode(c1, s)) {
      Ftype1[s] = code;
      Fcell11[s] = CellBehind(c1, code);
      Fdist1[s] = CentreDistance(c1, code);
      // Mean vertical extent of the face. Which two points are the upper ones depends on the side:
      // 2 and 3 on south and north faces, 3 and 4 on east and west faces.
      if (code == 1 || code == 3)
        Fheight[s] = 0.5 * (Pz[p2] + Pz[p3] - Pz[p1] - Pz[p4]);
      else if (code == 2 || code == 4)
        Fheight[s] = 0.5 * (Pz[p3] + Pz[p4] - Pz[p1] - Pz[p2]);
      else
        Fheight[s] = 0.0;
    }
  }
  if (const int c2 = Fcell2[s]; c2 > 0) {
    if (const int code = SideCode(c2, s)) {
      Ftype2[s] = code;
      Fcell22[s] = CellBehind(c2, code);
      Fdist2[s] = CentreDistance(c2, code);
    }
  }
}

// Step 4: triangular cells.
void TriangularCells() {
  // Works on areas and volumes that the earlier steps have just recomputed, so the doubling does
  // not build up over repeated runs of metric.
  if (!TriangleGeometryChanged()) return;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ctrekant[c] == 0) continue;
    if (CellShapeIs(kTriangleFaceAreas)) {
      const int faces[4] = {Csurfe[c], Csurfn[c], Csurfs[c], Csurfw[c]};
      const int nbs[4] = {Ccelle[c], Ccelln[c], Ccells[c], Ccellw[c]};
      for (int k = 0; k < 4; ++k)
        if (nbs[k] > 0 && faces[k] > 0) Fareas[faces[k]] *= 2.0;
    } else if (CellShapeIs(kTriangleVolume)) {
      Cvolume[c] *= 2.0;
    } else {
      // The larger of two opposite faces is taken, so a face that has collapsed to nothing does
      // not set the area.
      Careax[c] = std::fmax(Fareas[Csurfe[c]], Fareas[Csurfw[c]]);
      Careay[c] = std::fmax(Fareas[Csurfs[c]], Fareas[Csurfn[c]]);
    }
  }
}

// The first neighbour of a side list and its count, checked against the cell count.
bool SideList(int c, int* counts, int** lists, int* first, int* count) {
  if (!counts || !lists) return false;
  const int n = counts[c];
  if (n <= 0) return false;
  // The neighbours on one side have consecutive cell numbers, so the first number and the count
  // describe the whole list. First cell 40 and count 3 mean cells 40, 41 and 42.
  const int f = lists[c][0];
  if (f < 1 || f + n - 1 > NoCells) GridIndexError(kRoutine, "interface list of cell", c, "cell", f, NoCells);
  *first = f;
  *count = n;
  return true;
}

// Step 5: several neighbours on one side (F 137).
void InterfaceNeighbours() {
  // A cell has one surface slot per side, so SideCode cannot match it to the surfaces of several
  // neighbours. This step must follow SurfaceGeometry and fills those sides through the surfaces
  // of the neighbours.
  if (!MultiNeighbourGrid()) return;
  for (int c = 1; c <= NoCells; ++c) {
    int f = 0, n = 0;
    // The west faces of the eastern neighbours have c as their first cell. Seen from c they are
    // east faces, hence code 2, and the cell behind is the one west of c.
    if (SideList(c, Cnbno_e, Cnbcell_e, &f, &n)) {
      for (int nb = f; nb < f + n; ++nb) {
        const int s = Csurfw[nb];
        if (s <= 0) continue;
        Fcell1[s] = c;
        Fdist1[s] = Cidist[c];
        Fcell11[s] = Ccellw[c];
        Ftype1[s] = 2;
      }
      // The neighbour that c itself names gets its own half length on the far side of the shared
      // face.
      if (const int e = Ccelle[c]; e > 0 && Csurfw[e] > 0) Fdist2[Csurfw[e]] = Cidist[e];
    }
    // The mirror case: c is the second cell of these faces. East and north lists fill side 1, west
    // and south lists fill side 2.
    if (SideList(c, Cnbno_w, Cnbcell_w, &f, &n)) {
      for (int nb = f; nb < f + n; ++nb) {
        const int s = Csurfe[nb];
        if (s <= 0) continue;
        Fcell2[s] = c;
        Fdist2[s] = Cidist[c];
        Fcell22[s] = Ccelle[c];
        Ftype2[s] = 4;
      }
      if (const int w = Ccellw[c]; w > 0 && Csurfe[w] > 0) Fdist1[Csurfe[w]] = Cidist[w];
    }
    if (SideList(c, Cnbno_n, Cnbcell_n, &f, &n)) {
      for (int nb = f; nb < f + n; ++nb) {
        const int s = Csurfs[nb];
        if (s <= 0) continue;
        Fcell1[s] = c;
        Fdist1[s] = Cjdist[c];
        Fcell11[s] = Ccells[c];
        Ftype1[s] = 3;
      }
      if (const int nn = Ccelln[c]; nn > 0 && Csurfs[nn] > 0) Fdist2[Csurfs[nn]] = Cjdist[nn];
    }
    if (SideList(c, Cnbno_s, Cnbcell_s, &f, &n)) {
      for (int nb = f; nb < f + n; ++nb) {
        const int s = Csurfn[nb];
        if (s <= 0) continue;
        Fcell2[s] = c;
        Fdist2[s] = Cjdist[c];
        Fcell22[s] = Ccelln[c];
        Ftype2[s] = 1;
      }
      if (const int so = Ccells[c]; so > 0 && Csurfn[so] > 0) Fdist1[Csurfn[so]] = Cjdist[so];
    }
  }
}

// Step 6: side normals tilted with the water surface (F 230 = 1).
void TiltedSideNormals() {
  if (F230_1 != 1) return;
  for (int s = 1; s <= NoSurfaces; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    // Only faces with a cell on both sides and no clear upward normal are tilted; this leaves the
    // upward horizontal faces alone.
    if (!(Fvec_z[s] < 0.01) || c1 <= 0 || c2 <= 0) continue;
    const double a = 0.5 * (Fvec_z[Csurft[c1]] + Fvec_z[Csurft[c2]]);
    // A level water surface has a = 1, so nz = 0 and the direction stays as it was. With a = 0.8,
    // nz = 0.6 and a normal (1, 0) becomes about (0.86, 0, 0.51) after scaling. The lower bound
    // guards against a slightly above 1 from rounding.
    const double nz = std::sqrt(std::fmax(0.0, 1.0 - a * a));
    const double nx = Fvec_x[s], ny = Fvec_y[s];
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0.0)) {
      LogOnce("metric-tilt", "metric: a side face without a normal keeps its normal (F 230)\n");
      continue;
    }
    Fvec_x[s] = nx / len;
    Fvec_y[s] = ny / len;
    Fvec_z[s] = nz / len;
    // The area itself is unchanged; its components are redone to stay equal to area times normal.
    Fareax[s] = Fareas[s] * Fvec_x[s];
    Fareay[s] = Fareas[s] * Fvec_y[s];
    Faz[s] = Fareas[s] * Fvec_z[s];
  }
}

// Step 7: copies the filled side of surface `from` into the empty side of surface `to`: the
// side of `from` that belongs to the cell `to` lacks. The two surfaces of a pair may face
// opposite ways (a south face linked to a west face at the ring of a refined block), and the
// side of `from` filled by the pair's other call must not be copied back.
void FillLinkedSide(int to, int from) {
  const int lacking = Ftype1[to] == 0 ? Fcell1[to] : Fcell2[to];
  bool first = Ftype1[from] != 0;
  // Matching by cell decides which side to copy. If both sides name the same cell there is nothing
  // to tell them apart, and the first filled side is used.
  if (lacking > 0 && Fcell1[from] != Fcell2[from]) {
    if (Fcell1[from] == lacking) first = true;
    if (Fcell2[from] == lacking) first = false;
  }
  int code;
  int behind;
  double dist;
  if (first) {
    code = Ftype1[from];
    behind = Fcell11[from];
    dist = Fdist1[from];
  } else {
    code = Ftype2[from];
    behind = Fcell22[from];
    dist = Fdist2[from];
  }
  if (Ftype1[to] == 0) {
    Ftype1[to] = code;
    Fcell11[to] = behind;
    Fdist1[to] = dist;
  } else {
    Ftype2[to] = code;
    Fcell22[to] = behind;
    Fdist2[to] = dist;
  }
}

void LinkedSurfacePairs() {
  if (NoLinkedPairs <= 0) return;
  // The list is used from index 1, so it holds one pair less than its capacity.
  if (!LinkedPairs || NoLinkedPairs > LinkedPairCapacity - 1) {
    Log("Grid error in metric: %d linked surface pairs, the list holds %d\n", NoLinkedPairs,
        LinkedPairCapacity > 0 ? LinkedPairCapacity - 1 : 0);
    EndProcess(-1);
  }
  for (int k = 1; k <= NoLinkedPairs; ++k) {
    const int p = LinkedPairs[k][0], q = LinkedPairs[k][1];
    if (p < 1 || p > NoSurfaces) GridIndexError(kRoutine, "linked pair", k, "surface", p, NoSurfaces);
    if (q < 1 || q > NoSurfaces) GridIndexError(kRoutine, "linked pair", k, "surface", q, NoSurfaces);
    // Both directions are needed, since each surface of the pair lacks the side that the other one
    // has. The second call already sees what the first one filled.
    FillLinkedSide(p, q);
    FillLinkedSide(q, p);
  }
}

// Step 8: flow type and sign of every surface.
void FlowTypes() {
  // The branches are ordered and the first match decides. Two cells give 1; the other surfaces get
  // -1, 0, or 2 from IsSurfaceAtBedStep. The steps after this one only move flags to 0.
  for (int s = 1; s <= NoSurfaces; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    // The top face of its first cell with nothing above it.
    const bool water_surface = Ftype1[s] == 6 && c2 <= 0;
    int flag;
    if (c1 > 0 && c2 > 0) {
      flag = 1;
    } else if (F70Option == 5) {
      flag = water_surface ? -1 : 0;
    } else if (water_surface && F70Option != 4) {
      // With F70Option = 4 the water surface passes this branch and normally ends at -1 further
      // down.
      flag = 0;
    } else if (Ftype2[s] == 5 && c1 <= 0) {
      // The bottom face of a cell with nothing below is tested before the area, so a small bed
      // face still gets -1.
      flag = -1;
    } else if (Fareas[s] < F193_1) {
      flag = IsSurfaceAtBedStep(s);
    } else if (F70Option == 0 || F70Option == 3 || F70Option == 4) {
      flag = -1;
    } else {
      flag = 0;
    }
    Fflagflow[s] = flag;
    const int t2 = Ftype2[s];
    // Positive when the surface is the south, west or bottom face of its second cell. A surface
    // without a second cell has code 0 and gets -1.
    Fsign[s] = (t2 == 1 || t2 == 4 || t2 == 5) ? 1 : -1;
  }
}

// Step 9: the cut sides of an MPI block are open.
void OpenMpiCutSides() {
  if (MPIBlocks <= 0 || CheckedNoBlocks(kRoutine) < 1) return;
  CheckBlockColumns(kRoutine, 1);
  const BlockRecord& b = BlockTable[1];
  for (int j = b.jstart; j <= b.jend; ++j) {
    // Walks up the columns at both i ends of block 1. Only negative flags are cleared, so interior
    // faces keep theirs.
    WalkColumnUp(kRoutine, ColumnBottomCell(kRoutine, b.istart, j), [](int c) {
      if (const int s = Csurfw[c]; s > 0 && Fflagflow[s] < 0) Fflagflow[s] = 0;
    });
    WalkColumnUp(kRoutine, ColumnBottomCell(kRoutine, b.iend, j), [](int c) {
      if (const int s = Csurfe[c]; s > 0 && Fflagflow[s] < 0) Fflagflow[s] = 0;
    });
  }
}

// Step 10: small interior faces are cut (fifth value of F 159 = 5 or 6).
void CutSmallFaces() {
  if (F159Option5 != 5 && F159Option5 != 6) return;
  for (int s = 1; s <= NoSurfaces; ++s) {
    // Runs after FlowTypes because it overrides the flag 1 of interior faces. It also changes the
    // cell links, and nothing in metric sets those links again.
    if (!(Fareas[s] < F193_1) || Fcell1[s] <= 0 || Fcell2[s] <= 0) continue;
    // Removes the link of c across the given side and reports whether it did. Top and bottom faces
    // give false and stay joined, so that columns can still be walked.
    auto cut = [s](int c, int code) {
      switch (code) {
        case 1: Ccells[c] = 0; return true;
        case 2: Ccelle[c] = 0; return true;
        case 3: Ccelln[c] = 0; return true;
        case 4: Ccellw[c] = 0; return true;
        default: return false;
      }
    };
    if (cut(Fcell1[s], Ftype1[s])) {
      Fflagflow[s] = 0;
      Fcell1[s] = 0;
    }
    if (cut(Fcell2[s], Ftype2[s])) {
      Fflagflow[s] = 0;
      Fcell2[s] = 0;
    }
  }
}

// Step 11: nested-block boundaries carry no wall law.
void NestedBoundaries() {
  if (NoNestSurf <= 0) return;
  // Checked before the loop, because entries run from 1 to NoNestSurf and the last usable index is
  // NestCapacity - 1.
  if (!NestSurface || !NestBlock || NoNestSurf > NestCapacity - 1) {
    Log("Grid error in metric: %d nested-block boundary entries, the lists hold %d\n", NoNestSurf,
        NestCapacity > 0 ? NestCapacity - 1 : 0);
    EndProcess(-1);
  }
  for (int m = 1; m <= NoNestSurf; ++m) {
    const int s = NestSurface[m], b = NestBlock[m];
    if (s < 1 || s > NoSurfaces) GridIndexError(kRoutine, "nested boundary entry", m, "surface", s, NoSurfaces);
    if (b < 0 || b > kBlockTableSize - 1)
      GridIndexError(kRoutine, "nested boundary entry", m, "block", b, kBlockTableSize - 1);
    const bool horizontal = Ftype1[s] == 5 || Ftype2[s] == 5;
    // A bottom face belonging to a block with its own levels keeps its flag; the other boundary
    // faces are set to 0.
    if (!(horizontal && BlockTable[b].ownlevels == 1)) Fflagflow[s] = 0;
  }
}

// Step 12: cells under the surfaces of the discharge groups.
void DischargeSurfaceColumns() {
  if (F174Option1 == 0 && InflowSections <= 0) return;
  for (int g = 1; g <= 9; ++g) {
    DischargeGroup& grp = DischargeGroups[g];
    if (grp.surfaces < 0 || grp.surfaces > kGroupMaxSurfaces) {
      Log("Grid error in metric: discharge group %d lists %d surfaces, at most %d\n", g,
          grp.surfaces, kGroupMaxSurfaces);
      EndProcess(-1);
    }
    for (int k = 0; k < grp.surfaces; ++k) {
      const int s = grp.surf[k];
      if (s < 1 || s > NoSurfaces) GridIndexError(kRoutine, "discharge group", g, "surface", s, NoSurfaces);
      // The cell on either side will do. A surface without cells gives a count of 0.
      int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
      int n = 0;
      const int limit = ColumnWalkLimit();
      // Counts the cells from c downwards, c included. The limit ends the walk if the Ccellb links
      // form a loop.
      for (int cc = c; cc > 0; cc = Ccellb[cc])
        if (++n > limit) ColumnWalkError(kRoutine, c);
      grp.ncells[k] = n;
    }
  }
}

// Step 15, F 212 = 12: histogram of the bed levels into "cellvol".
void WriteCellVolumeHistogram() {
  double zmax = -100000.0, zmin = 10000.0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Czcenter[c] > zmax) zmax = Czcenter[c];
    if (Czcenter[c] - Ckdist[c] < zmin) zmin = Czcenter[c] - Ckdist[c];
  }
  // 100 steps but 101 classes, because the highest level itself falls in class 100.
  const double step = (zmax - zmin) / 100.0;
  long counts[101] = {0};
  auto add = [&](double level) {
    if (!(step > 0.0)) return;
    // The small addition keeps a level on a class limit from dropping a class through rounding.
    // From 0 to 50 the step is 0.5, and level 12.5 gives 25.000001, class 25.
    const double cls = (level - zmin) / step + 1e-6;
    if (cls >= 0.0 && cls < 101.0) ++counts[static_cast<int>(cls)];
  };
  auto open_cellvol = [](const char* mode) {
    FILE* f = std::fopen("cellvol", mode);
    if (!f) OpenFailedExit("cellvol");
    return f;
  };
  // Only cells without a cell below count; centre minus half height is their bed level.
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellb[c] == 0) add(Czcenter[c] - Ckdist[c]);
  FILE* f = open_cellvol("w");
  for (int k = 0; k <= 100; ++k) std::fprintf(f, "%lf %lf\n", zmin + k * step, static_cast<double>(counts[k]));
  std::fclose(f);

  FILE* g = std::fopen("geodata", "r");
  if (!g) return;
  // The class limits stay those of the grid, so the two histograms can be compared line by line.
  // Points outside the range are left out of the classes but still included in the number of
  // points.
  for (long& n : counts) n = 0;
  long points = 0;
  double x, y, z;
  const ScanSource src{"geodata", -1};
  while (points < 1000000000L && ScanChecked(g, src, "E %lf %lf %lf\n", &x, &y, &z) == 3) {
    ++points;
    add(z);
  }
  std::fclose(g);
  f = open_cellvol("a");
  std::fprintf(f, "No. points used in geodata file: %ld\n", points);
  for (int k = 0; k <= 100; ++k) std::fprintf(f, "%lf %lf\n", zmin + k * step, static_cast<double>(counts[k]));
  std::fclose(f);
}

void Statistics() {
  if (F212Option == 12) {
    WriteCellVolumeHistogram();
  } else if (F212Option == 15) {
    double hmax = 0.0, hmin = 1e7, sum = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
      hmax = std::fmax(hmax, Cdzdk[c]);
      hmin = std::fmin(hmin, Cdzdk[c]);
      sum += Cdzdk[c];
    }
    Log("Vertical cell size: Max: %lf, Min: %lf, Average: %lf m\n\n", hmax, hmin,
        NoCells > 0 ? sum / NoCells : 0.0);
  } else if (F212Option == 16) {
    double sum = 0.0;
    // The half lengths cancel, so this is full height over mean width: a cell of 10 by 10 by 2
    // gives 1 / 5 = 0.2.
    for (int c = 1; c <= NoCells; ++c) sum += Ckdist[c] / std::sqrt(Cidist[c] * Cjdist[c] + 1e-20);
    Log("Average cell height/width = %lf\n", NoCells > 0 ? sum / NoCells : 0.0);
  }
}

// Step 16: the cells of the computational blocks, column by column, bottom to top.
void BuildCellColumnOrder() {
  // The list starts at index 1 with a 0 before and, if there is room, after the cells. Since the
  // walk goes upwards, the cell below is always earlier in the list.
  const int nblocks = CheckedNoBlocks(kRoutine);
  const int cap = CellCapacity;
  int n = 0;
  CellColumnOrder[0] = 0;
  for (int bl = 1; bl <= nblocks; ++bl) {
    const BlockRecord& b = BlockTable[bl];
    if (b.appendkind != 0 || b.gridlevel != 0) continue;  // appended and level blocks
    CheckBlockColumns(kRoutine, bl);
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j)
        WalkColumnUp(kRoutine, ColumnBottomCell(kRoutine, i, j), [&](int c) {
          if (n + 1 > cap - 1) {
            Log("Grid error in metric: the column order lists more than %d cells\n", cap - 1);
            EndProcess(-1);
          }
          CellColumnOrder[++n] = c;
        });
  }
  // A grid that fills every cell slot has no room for the closing 0: the list then ends
  // with the last slot.
  if (n + 1 <= cap - 1) CellColumnOrder[n + 1] = 0;
}

}  // namespace

void HaltNegativeDepth() {
  // The text first: whoever sees the flag finds the reason already shown.
  SetStatusText("Error, negative depth");
  PauseFlag = 10073;
  // This is the only case that returns here; CellGeometry then gives false and metric leaves
  // without setting MetricDone.
  if (OnWindowThread()) {
    LogTry("The window thread does not halt on a negative depth; the geometry is left unfinished\n");
    return;
  }
  // Nothing releases this halt: a worker of the window program stays there for the user to
  // look at the grid; a run without a window ends.
  Log("Error, negative depth: a cell's top lies below its bottom\n");
  HaltForGood(10073, "Error, negative depth", -1);
}

int IsSurfaceAtBedStep(int s) {
  // The bottom cell of a column: walking down by decreasing cell number until Ccellb is 0.
  auto bottom = [](int c) {
    const int limit = ColumnWalkLimit();
    int n = 0;
    while (c > 1 && Ccellb[c] != 0) {
      if (++n > limit) ColumnWalkError("IsSurfaceAtBedStep", c);
      // Stepping by number relies on the cells of a column being numbered consecutively from the
      // bottom up.
      --c;
    }
    return c;
  };
  // A side face without a neighbour, in a column whose bottom cell does have one on that side,
  // lies at a step and gives 2. The first cell is tested for east and north, the second for south
  // and west.
  if (const int c1 = Fcell1[s]; c1 > 0) {
    const int b = bottom(c1);
    if (Ftype1[s] == 2 && Ccelle[b] > 0) return 2;
    if (Ftype1[s] == 3 && Ccelln[b] > 0) return 2;
  }
  if (const int c2 = Fcell2[s]; c2 > 0) {
    const int b = bottom(c2);
    if (Ftype2[s] == 1 && Ccells[b] > 0) return 2;
    if (Ftype2[s] == 4 && Ccellw[b] > 0) return 2;
  }
  return 0;
}

void metric() {
  // The shared arrays must not be rewritten while a computation uses them, so the window thread
  // gives up instead of waiting.
  if (OnWindowThread() && ComputingFlag.load() != 0) {
    LogTry("The geometry is not computed on the window thread while a computation runs\n");
    return;
  }
  if (DebugTrace == 1) Log("In start of metric %d\n", MetricDone.load());
  // Finished geometry is kept. A caller that has moved the points must reset MetricDone first,
  // unless F523_1 makes each call compute anew.
  if (MetricDone.load() == 1 && F523_1 == 0) return;

  // The index check comes first, since the steps below use point, cell and surface numbers
  // directly as array indexes.
  CheckGridIndexes(kRoutine);
  for (int c = 1; c <= NoCells; ++c)
    if (!CellGeometry(c)) return;
  for (int s = 1; s <= NoSurfaces; ++s) SurfaceGeometry(s);
  TriangularCells();
  InterfaceNeighbours();
  TiltedSideNormals();
  LinkedSurfacePairs();
  FlowTypes();
  OpenMpiCutSides();
  CutSmallFaces();
  NestedBoundaries();
  DischargeSurfaceColumns();
  if (NoNestSurf > 1 && F126Option <= 0) FindNestBoundaryParents();
  // Cleared even when no mapping follows, so no cell keeps a nearest cell from an earlier
  // geometry.
  if (CellNearest)
    for (int c = 0; c <= NoCells; ++c) CellNearest[c] = 0;
  if (F66Value > 1e-8 || NestedCellsCoupled() || F238Option == 4) MapNestedCells();
  Statistics();
  BuildCellColumnOrder();
  MetricDone = 1;
  if (DebugTrace == 1) Log("End metric\n");
}
