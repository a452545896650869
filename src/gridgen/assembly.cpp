// Cell, surface and point assembly: every grid builder adds its hexahedral cells here, one
// at a time, sharing faces and corner points with the cells built before.
#include <algorithm>
#include <cmath>
#include <new>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"

CellRecord NewCellRecord;

namespace {

// Corners held in the four point slots of a face, per side code.
constexpr int kSlot[7][4] = {{0, 0, 0, 0}, {1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3},
                             {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};
// The same corners in ascending order: the order in which AddCell creates new points.
constexpr int kAscending[7][4] = {{0, 0, 0, 0}, {1, 2, 5, 6}, {2, 3, 6, 7}, {3, 4, 7, 8},
                                  {1, 4, 5, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}};

int** FaceTable(int side) {
  static int** const tables[7] = {nullptr, &Csurfs, &Csurfe, &Csurfn, &Csurfw, &Csurfb, &Csurft};
  return tables[side];
}
int** NeighbourTable(int side) {
  static int** const tables[7] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw, &Ccellb, &Ccellt};
  return tables[side];
}
int** CornerTable(int corner) {
  static int** const tables[9] = {nullptr,  &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                  &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return tables[corner];
}
int& Slot(int surface, int n) {
  switch (n) {
    case 0: return Fpoint1[surface];
    case 1: return Fpoint2[surface];
    case 2: return Fpoint3[surface];
    default: return Fpoint4[surface];
  }
}

[[noreturn]] void AssemblyError(const char* what, int value, int limit) {
  Log("Error in grid generation: %s %d outside 1..%d\n", what, value, limit);
  EndProcess(-1);
}

[[noreturn]] void NoMemoryForPointTables() {
  Log("Error in grid generation: no memory for the point tables of %d grid points\n", StructRows * StructCols);
  SetStatusText(" Error in array allocation       ");
  EndProcess(-3);
}

void CheckCellNumber(int cell) {
  if (cell < 1 || cell >= CellCapacity) AssemblyError("cell number", cell, CellCapacity - 1);
}

// Surfaces given in the record must exist; their points as well.
void CheckGivenSurfaces() {
  for (int side = 1; side <= 6; ++side) {
    const int s = NewCellRecord.surf[side];
    if (s <= 0) continue;
    if (s > NoSurfaces) AssemblyError("surface to take over", s, NoSurfaces);
    for (int n = 0; n < 4; ++n) {
      const int p = Slot(s, n);
      if (p < 1 || p > NoPoints) AssemblyError("point of a surface taken over", p, NoPoints);
    }
  }
}

// The points of the block being generated, chained per grid point: the newest point of each
// grid point, and for every point the one made before it at the same grid point.
struct BlockPointTables {
  bool active = false;
  int first = 1;  // points from this number on belong to the block
  int is = 0, ie = -1, js = 0, je = -1;
  double tolerance = 0.0;
  int** head = nullptr;
  int* next = nullptr;
  const double* madeWith = nullptr;  // the point arrays the tables were made for
};
BlockPointTables Shared;

// The column whose grid points the corners of the cell being added stand on.
int ColumnI = 0, ColumnJ = 0;
const RunStartReset kFreshRun([] {
  NewCellRecord = CellRecord();
  ColumnI = ColumnJ = 0;
});

// Grid point of corner c (1..8) of the current column, false outside the block.
bool CornerGridPoint(int c, int* gi, int* gj) {
  gridgen::CornerPoint(ColumnI, ColumnJ, c > 4 ? c - 4 : c, gi, gj);
  return *gi >= Shared.is - 1 && *gi <= Shared.ie && *gj >= Shared.js - 1 && *gj <= Shared.je;
}

// The point the block already has at the grid point and level of the corner, or 0.
int SharedPoint(int gi, int gj, int corner) {
  const double x = NewCellRecord.x[corner], y = NewCellRecord.y[corner], z = NewCellRecord.z[corner];
  const double t = Shared.tolerance;
  int steps = 0;
  for (int q = Shared.head[gi][gj]; q >= Shared.first && q <= NoPoints; q = Shared.next[q]) {
    if (std::fabs(Pz[q] - z) < t && std::fabs(Px[q] - x) < t && std::fabs(Py[q] - y) < t) return q;
    if (++steps > NoPoints) break;  // chains only run to older points; a bound all the same
  }
  return 0;
}

int NewPoint(int corner) {
  int gi = 0, gj = 0;
  const bool share = Shared.active && CornerGridPoint(corner, &gi, &gj);
  if (share)
    if (const int q = SharedPoint(gi, gj, corner)) return q;
  if (NoPoints + 1 >= PointCapacity) AssemblyError("point number", NoPoints + 1, PointCapacity - 1);
  ++NoPoints;
  Px[NoPoints] = NewCellRecord.x[corner];
  Py[NoPoints] = NewCellRecord.y[corner];
  Pz[NoPoints] = NewCellRecord.z[corner];
  if (share) {
    Shared.next[NoPoints] = Shared.head[gi][gj];
    Shared.head[gi][gj] = NoPoints;
  }
  return NoPoints;
}

int NewSurface() {
  if (NoSurfaces + 1 >= SurfaceCapacity)
    AssemblyError("surface number", NoSurfaces + 1, SurfaceCapacity - 1);
  ++NoSurfaces;
  Fcell1[NoSurfaces] = 0;
  Fcell2[NoSurfaces] = 0;
  return NoSurfaces;
}

// Steps 1 and 2: the corner points of the given surfaces; a later side wins.
void PointsFromGivenSurfaces(int p[9]) {
  for (int c = 0; c <= 8; ++c) p[c] = 0;
  for (int side = 1; side <= 6; ++side) {
    const int s = NewCellRecord.surf[side];
    if (s <= 0) continue;
    for (int n = 0; n < 4; ++n) p[kSlot[side][n]] = Slot(s, n);
  }
}

// Step 4 for one side, and step 5.
void MakeFaces(int cell, int p[9], bool layered) {
  for (int side = 1; side <= 6; ++side) {
    int s = NewCellRecord.surf[side];
    if (s > 0) {
      (*FaceTable(side))[cell] = s;
      if (layered && side == kBottom)
        Fcell2[s] = cell;
      else if (layered && side == kTop)
        Fcell1[s] = cell;
      else if (Fcell1[s] == 0)
        Fcell1[s] = cell;
      else
        Fcell2[s] = cell;
      continue;
    }
    s = NewSurface();
    if (side == kSouth || side == kWest || side == kBottom)
      Fcell2[s] = cell;
    else
      Fcell1[s] = cell;
    (*FaceTable(side))[cell] = s;
    const int (&order)[4] = layered ? kSlot[side] : kAscending[side];
    for (int n = 0; n < 4; ++n)
      if (p[order[n]] == 0) p[order[n]] = NewPoint(order[n]);
    for (int n = 0; n < 4; ++n) Slot(s, n) = p[kSlot[side][n]];
  }
  for (int c = 1; c <= 8; ++c) (*CornerTable(c))[cell] = p[c];
  for (int side = 1; side <= 6; ++side) (*NeighbourTable(side))[cell] = NewCellRecord.cell[side];
}

bool Flat(int c) { return NewCellRecord.z[c + 4] - NewCellRecord.z[c] < 1e-8; }

// Point p lies where corner c of the new cell lies (the tolerance of a flat edge). A point
// outside the table is left to the caller's check.
bool PointAtCorner(int p, int c) {
  if (p < 1 || p > NoPoints) return true;
  return std::fabs(Px[p] - NewCellRecord.x[c]) < 1e-8 && std::fabs(Py[p] - NewCellRecord.y[c]) < 1e-8 &&
         std::fabs(Pz[p] - NewCellRecord.z[c]) < 1e-8;
}

int LevelCellAt(int i, int j, int k) {
  if (i < 0 || j < 0 || k < 0 || i >= StructRows || j >= StructCols || k >= LevelTableDepth)
    return 0;
  const int e = LevelCellTable[i][j][k];
  return e >= 1 && e < CellCapacity ? e : 0;
}

// F 64 2: the lowest cell of a neighbour column from layer k upward whose corner lies at or
// below this cell's bottom corner gives both the bottom and the top corner.
void ShareWithSteppedNeighbour(int i2, int j2, int k, int cornerA, int** pointA, int cornerB,
                               int** pointB, int p[9]) {
  int e = 0;
  for (int kk = k; kk <= znumber && e == 0; ++kk) e = LevelCellAt(i2, j2, kk);
  if (e == 0) return;
  if (p[cornerA] == 0) {
    const int f = (*pointA)[e];
    if (f >= 1 && f <= NoPoints && Pz[f] < NewCellRecord.z[cornerA] + 1e-8)
      p[cornerA] = p[cornerA + 4] = f;
  }
  if (p[cornerB] == 0) {
    const int g = (*pointB)[e];
    if (g >= 1 && g <= NoPoints && Pz[g] < NewCellRecord.z[cornerB] + 1e-8)
      p[cornerB] = p[cornerB + 4] = g;
  }
}

}  // namespace

bool RoomForCell(int cell) {
  // A face not given is a new surface; a corner that no given face names may be a new point.
  int surfaces = 0;
  bool named[9] = {};
  for (int side = 1; side <= 6; ++side) {
    if (NewCellRecord.surf[side] <= 0) {
      ++surfaces;
      continue;
    }
    for (int n = 0; n < 4; ++n) named[kSlot[side][n]] = true;
  }
  int points = 0;
  for (int c = 1; c <= 8; ++c) points += named[c] ? 0 : 1;
  return cell >= 1 && cell <= CellCapacity - 1 && NoSurfaces + surfaces <= SurfaceCapacity - 1 &&
         NoPoints + points <= PointCapacity - 1;
}

bool GridFull() {
  return NoPoints >= PointCapacity - 1 || NoSurfaces >= SurfaceCapacity - 1 || NoCells >= CellCapacity - 1;
}

double PointLevelTolerance() { return 1e-8 * (1.0 + std::fabs(MaxDepth)); }

void BeginBlockPoints(int istart, int iend, int jstart, int jend) {
  if (Shared.madeWith != Px) {
    // Made once for the point arrays they serve (a new family of arrays gets new tables).
    Shared.head = nullptr;
    Shared.next = nullptr;
    Shared.madeWith = Px;
  }
  if (!Shared.head) {
    int* data = new (std::nothrow) int[static_cast<size_t>(StructRows) * StructCols]();
    int** rows = new (std::nothrow) int*[StructRows];
    if (!data || !rows) NoMemoryForPointTables();
    for (int r = 0; r < StructRows; ++r) rows[r] = data + static_cast<size_t>(r) * StructCols;
    Shared.head = rows;
  }
  if (!Shared.next) {
    Shared.next = new (std::nothrow) int[PointCapacity]();
    if (!Shared.next) NoMemoryForPointTables();
  }
  Shared.is = std::max(istart, 1);
  Shared.js = std::max(jstart, 1);
  Shared.ie = std::min(iend, StructRows - 1);
  Shared.je = std::min(jend, StructCols - 1);
  for (int i = Shared.is - 1; i <= Shared.ie; ++i)
    for (int j = Shared.js - 1; j <= Shared.je; ++j) Shared.head[i][j] = 0;
  Shared.first = NoPoints + 1;
  Shared.tolerance = PointLevelTolerance();
  Shared.active = true;
}

void EndBlockPoints() { Shared.active = false; }

int AddCell(int cell) {
  CheckCellNumber(cell);
  ColumnI = NewCellRecord.i;
  ColumnJ = NewCellRecord.j;
  CheckGivenSurfaces();
  int p[9];
  PointsFromGivenSurfaces(p);
  if (F299_1 > 0)
    for (int c = 1; c <= 4; ++c)
      if (Flat(c)) p[c + 4] = p[c];
  MakeFaces(cell, p, false);
  return 0;
}

int AddCellAt(int cell, int i, int j, int k) {
  CheckCellNumber(cell);
  ColumnI = i;
  ColumnJ = j;
  CheckGivenSurfaces();
  int p[9];
  PointsFromGivenSurfaces(p);
  if (F299_1 > 0)
    for (int c = 1; c <= 4; ++c)
      if (Flat(c) && p[c] > 0) p[c + 4] = p[c];
  const bool noWest = NewCellRecord.surf[kWest] <= 0;
  const bool noSouth = NewCellRecord.surf[kSouth] <= 0;
  // Cells that touch this one only along an upper edge share its points, where they lie at
  // this cell's corners: beside a column whose levels differ at a shared grid point (a corner
  // held up in one column and on the bed in the other) the point of the other level would fold
  // this cell.
  if (noWest) {
    const int e = LevelCellAt(i - 1, j, k + 1);
    if (e > 0 && p[5] == 0 && p[8] == 0 && PointAtCorner(Cpoint2[e], 5) && PointAtCorner(Cpoint3[e], 8)) {
      p[5] = Cpoint2[e];
      p[8] = Cpoint3[e];
    }
  }
  if (noSouth) {
    const int e = LevelCellAt(i, j - 1, k + 1);
    if (e > 0 && p[5] == 0 && p[6] == 0 && PointAtCorner(Cpoint4[e], 5) && PointAtCorner(Cpoint3[e], 6)) {
      p[5] = Cpoint4[e];
      p[6] = Cpoint3[e];
    }
  }
  for (int c = 5; c <= 8; ++c)
    if (p[c] < 0 || p[c] > NoPoints) AssemblyError("point of an edge neighbour", p[c], NoPoints);
  if (GridAlgorithm == 2 || GridAlgorithm == 32) {
    if (noSouth) ShareWithSteppedNeighbour(i, j - 1, k, 1, &Cpoint4, 2, &Cpoint3, p);
    if (noWest) ShareWithSteppedNeighbour(i - 1, j, k, 1, &Cpoint2, 4, &Cpoint3, p);
    if (LevelCellAt(i, j, k - 1) == 0) {
      const int s = NewSurface();
      Fcell2[s] = cell;
      Csurfb[cell] = s;
      for (int n = 0; n < 4; ++n)
        if (p[kSlot[kBottom][n]] == 0) p[kSlot[kBottom][n]] = NewPoint(kSlot[kBottom][n]);
      for (int n = 0; n < 4; ++n) Slot(s, n) = p[kSlot[kBottom][n]];
      for (int c = 1; c <= 4; ++c)
        if (Flat(c)) p[c + 4] = p[c];
      NewCellRecord.surf[kBottom] = s;
    }
  }
  MakeFaces(cell, p, true);
  return 0;
}

int PointsCoincide(double xA, double xB, double xC, double xD, double yA, double yB, double yC,
                   double yD) {
  const double t = F191_1;
  if (std::fabs(xA - xC) < t && std::fabs(yA - yC) < t && std::fabs(xB - xD) < t &&
      std::fabs(yB - yD) < t)
    return 1;
  if (std::fabs(xA - xD) < t && std::fabs(yA - yD) < t && std::fabs(xB - xC) < t &&
      std::fabs(yB - yC) < t)
    return 2;
  return 0;
}
