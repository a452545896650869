// Operations of the subsystems above the grid that the grid reader, the geometry, the level
// files and the field transfer call. They are declared here, where the grid floor can see
// them without including the headers of the floors above it; the headers of the generator
// and of the writers include this file, so each keeps one declaration.
#pragma once

#include "model/log.h"
#include "model/process.h"

// Grid generator: builds the unstructured grid anew. 1 built; 0 handed to the second
// generator (F 488). The run ends (after its messages and exports) when the arrays cannot be
// made or an F 65 capacity is reached, and on a full nested-boundary list.
int Unstructure();
// Plan area of every column of the blocks taking part (ColumnArea).
void ComputeCellAreas2D();

// Cell assembly of the generator, which the appended-block builders use too.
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

// The corners of a column, which every builder of column cells walks in the same order.
namespace gridgen {
// Grid point (*pi, *pj) of corner c of column (i, j): 1 south-west, 2 south-east, 3 north-east,
// 4 north-west.
void CornerPoint(int i, int j, int c, int* pi, int* pj);
// NewCellRecord on column (i, j): its position and the plan corners of its cells, lower and
// upper corner c over grid point c.
void PlaceColumnCorners(int i, int j);
}  // namespace gridgen

// Adds cell `cell` from NewCellRecord: takes over the given surfaces and their points, makes
// the other faces and points, fills the corner, face and neighbour tables. Adds at most 6
// surfaces and 8 points; the caller assigns the cell number and keeps NoCells. Returns 0.
int AddCell(int cell);
// Room in the arrays for cell `cell` as NewCellRecord describes it: its number, a surface for
// every face it does not take over and a point for every corner no taken-over face names.
bool RoomForCell(int cell);
// One point per grid point and level within a generated block. From BeginBlockPoints until
// EndBlockPoints every corner point that AddCell or AddCellAt would create is first looked
// for among the points the block already has at the same grid point (the column in
// NewCellRecord.i, j and the corner give it) and at the same level: cells that touch only at
// a corner or along an edge (diagonal neighbours, the corners around a hole or a dry point)
// and the collapsed layers of a column then name one point, so every face lists the corner
// points of both its cells. The grid points of the block are (istart-1..iend) x (jstart-1..jend).
void BeginBlockPoints(int istart, int iend, int jstart, int jend);
void EndBlockPoints();
// Links the free side of the top cell `cell` to the column found with the same plan points.
// 1 linked, 0 none, -47 the pair list is full (logged).
int AddConnection(int pointA, int pointB, int cell, int side);

// Discharge-group surfaces: rebuilds the surface list of group g (1..9): surf, surfaces and
// area; the listed faces get Fflagflow 1 and their cells CgroupMark g (inflow) or -g. A group
// that matches no face logs the zero-area warning and keeps an empty list.
void SetDischargeSurfaces(int g);
// Clears CgroupMark and rebuilds the lists of every group with a discharge and points; with
// F 174 or "inflow" sections also the level of every listed surface (ncells).
void SetAllDischargeSurfaces();

// Surface fluxes: the fluxes of the surfaces first .. last by the variant that F 36, F 235,
// F 113 and F 69 select, then the steps that cover the whole grid: nested-block surfaces,
// interface sums (F 137), the top-face limit (F 203 = 4), top-surface fluxes (F 36 = 50,
// F 226 = 1) and the block interface balance (F 348).
void ComputeSurfaceFluxes(int first, int last);

// Bed-layer stack: merges away the layers of bed cell b thinner than 1e-10 m (negative
// thicknesses included); returns the number merged in the main pass (a thin bottom layer
// taking the content of the layer above it afterwards is not counted).
int RemoveEmptyLayers(int b);

// Writers: every output the case selects (F 329, F 48, F 212): the result file, "bedres",
// the visualisation files, the cell table and the report files. Callers with a reason copy
// it into WriteReasonText first. Leaves StatusText at "have written output files  ".
void WriteOutputFiles();
// The same outputs of a computation that failed (a diverged flow, a fatal grid error) just
// before the run ends: the state is a diagnosis, not a restart. The result goes to
// "result.csh"; "result.end", "bedres.t" and "fracres.new" keep the last good state.
void WriteFailureOutputFiles();
// The numbered full state "alldata.%d". Returns 0.
int WriteAlldataNumbered();

// Slope-stability angles per bed cell (Bbedangle1..4) from the control values and the file
// "bedangle"; F 274 becomes 2 when the file was read.
void ReadBedAngles();

// Free surface: the water levels of nested blocks from their parent columns (F 238 3, 5).
void SurfaceFromParentBlock();
