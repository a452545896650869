// Grid generation: the unstructured cells, surfaces and points built from the structured
// multiblock grid (xcoord, ycoord, zval), the grid-surface files "koosurf" and their exports.
#pragma once

#include "grid/grid_services.h"

// The cell being added: corners 1..8 (1..4 at the bottom: south-west, south-east, north-east,
// north-west; 5..8 above them), its six neighbours and the surfaces to take over, both by side
// code 1 S, 2 E, 3 N, 4 W, 5 B, 6 T. Element 0 is spare everywhere.
struct CellRecord {
  double x[9];
  double y[9];
  double z[9];
  int cell[7];  // neighbour stored for each side, 0 = none
  int surf[7];  // existing surface taken over as the face of that side, 0 or less = new one
  // Column (i, j) of the structured grid whose four grid points the corners stand on (corner
  // 1 over (i-1, j-1), 2 over (i, j-1), 3 over (i, j), 4 over (i-1, j)). Read only while a
  // generated block shares its points (BeginBlockPoints); AddCellAt takes it from its arguments.
  int i;
  int j;
};
extern CellRecord NewCellRecord;

// Side codes.
enum Side { kSouth = 1, kEast = 2, kNorth = 3, kWest = 4, kBottom = 5, kTop = 6 };

// Adds cell `cell` from NewCellRecord: takes over the given surfaces and their points, makes
// the other faces and points, fills the corner, face and neighbour tables. Adds at most 6
// surfaces and 8 points; the caller assigns the cell number and keeps NoCells. Returns 0.
int AddCell(int cell);
// The same for the cell of column (i, j) in layer k; also shares points with cells that touch
// only along an edge (through LevelCellTable). May write the B entry of NewCellRecord.surf.
int AddCellAt(int cell, int i, int j, int k);
// Room in the arrays for cell `cell` as NewCellRecord describes it: its number, a surface for
// every face it does not take over and a point for every corner no taken-over face names.
bool RoomForCell(int cell);
// The grid has reached an F 65 capacity: the generation stops after the cell just added
// (NoPoints, NoSurfaces or NoCells has reached its capacity - 1).
bool GridFull();

// One point per grid point and level within a generated block. From BeginBlockPoints until
// EndBlockPoints every corner point that AddCell or AddCellAt would create is first looked
// for among the points the block already has at the same grid point (the column in
// NewCellRecord.i, j and the corner give it) and at the same level: cells that touch only at
// a corner or along an edge (diagonal neighbours, the corners around a hole or a dry point)
// and the collapsed layers of a column then name one point, so every face lists the corner
// points of both its cells. The grid points of the block are (istart-1..iend) x (jstart-1..jend).
void BeginBlockPoints(int istart, int iend, int jstart, int jend);
void EndBlockPoints();
// Two levels of one grid point are the same level when they differ by less than this:
// 1e-8 m per metre of the largest depth (MaxDepth), far below the thinnest layer and far
// above the rounding of the level formulas.
double PointLevelTolerance();
// 1: segment AB lies on CD in the same direction, 2: in the opposite direction, 0: neither
// (plan coordinates, tolerance F 191, strict comparisons).
int PointsCoincide(double xA, double xB, double xC, double xD, double yA, double yB, double yC,
                   double yD);

// Unstructure, the generator's entry, and ComputeCellAreas2D are declared with the other
// operations the grid floor calls in grid/grid_services.h.

// F 94 thresholds from the largest column area; returns the new second value.
double ComputeF94Thresholds();

// Column-layer building blocks of the default algorithm.
void ComputePointLevelCounts(int istart, int iend, int jstart, int jend, double factor);
void ComputeColumnCellCounts(int istart, int iend, int jstart, int jend);
void CorrectPointLevelCounts(int istart, int iend, int jstart, int jend);
void RemoveShallowCells(int istart, int iend, int jstart, int jend);
// The default column-layer algorithm (F 64 8, 11, 13, 38, 100..500) over every block.
// Returns 0, or the overflow code below when a capacity was reached.
int DefaultColumnLayers();
// The point-count algorithms F 64 5, 35, 6, 36 and 12; `largest` is the largest point depth.
int PointCountColumnLayers(double largest);
constexpr int kGridOverflow = -1000000;

// Nested-block boundary lists: 0, or -46 after "the list is full" was logged.
int BuildNestBoundaryLists();
// Links the free side of the top cell `cell` to the column found with the same plan points.
// 1 linked, 0 none, -47 the pair list is full (logged).
int AddConnection(int pointA, int pointB, int cell, int side);

// Grid-surface files.
void ReadKoosurf();
void AddBlockFromKoosurf();
void AddNestedFromKoosurf();
void WriteKoosurfFamily();
int WriteKoosurfMpi();
void WriteKoordinaNew();

// Run state of the generator.
extern int** OldBottomCell;  // bottom cell of each column before this run (0 = none)
extern int* DeadEndCell;     // cells marked by the dead-end sweep
extern double GridTimeTotal;
extern int NoStatSamples;
