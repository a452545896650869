// Cell, surface and point assembly: every grid builder adds its hexahedral cells here, one
// at a time, sharing faces and corner points with the cells built before.
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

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

int NewPoint(int corner) {
  if (NoPoints + 1 >= PointCapacity) AssemblyError("point number", NoPoints + 1, PointCapacity - 1);
  ++NoPoints;
  Px[NoPoints] = NewCellRecord.x[corner];
  Py[NoPoints] = NewCellRecord.y[corner];
  Pz[NoPoints] = NewCellRecord.z[corner];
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
  return cell >= 1 && cell <= CellCapacity - 1 && NoSurfaces + 6 <= SurfaceCapacity - 1 &&
         NoPoints + 8 <= PointCapacity - 1;
}

int AddCell(int cell) {
  CheckCellNumber(cell);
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
  CheckGivenSurfaces();
  int p[9];
  PointsFromGivenSurfaces(p);
  if (F299_1 > 0)
    for (int c = 1; c <= 4; ++c)
      if (Flat(c) && p[c] > 0) p[c + 4] = p[c];
  const bool noWest = NewCellRecord.surf[kWest] <= 0;
  const bool noSouth = NewCellRecord.surf[kSouth] <= 0;
  // Cells that touch this one only along an upper edge.
  if (noWest) {
    const int e = LevelCellAt(i - 1, j, k + 1);
    if (e > 0 && p[5] == 0 && p[8] == 0) {
      p[5] = Cpoint2[e];
      p[8] = Cpoint3[e];
    }
  }
  if (noSouth) {
    const int e = LevelCellAt(i, j - 1, k + 1);
    if (e > 0 && p[5] == 0 && p[6] == 0) {
      p[5] = Cpoint4[e];
      p[6] = Cpoint3[e];
    }
  }
  for (int c = 5; c <= 8; ++c)
    if (p[c] < 0 || p[c] > NoPoints) AssemblyError("point of an edge neighbour", p[c], NoPoints);
  if (GridAlgorithm == 2) {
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
