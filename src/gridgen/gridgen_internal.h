// Helpers shared by the grid-generation files.
#pragma once

struct BlockRecord;

// Shared steps of the two generators.
// Ends the run with -1 when a block's column ranges leave the [i][j] tables.
void CheckBlockRanges();
// OldBottomCell and DeadEndCell, made once with the unstructured arrays; false when they
// cannot be made.
bool AllocateGeneratorTables();
// The F 65 report: the grid points as "koosurf" files and "control.new", the advice in
// "boogie", then the run ends with -5 (a half-built grid is never used).
[[noreturn]] void CapacityOverflow();
// Column (i, j) lies along the edge of the refined block of F 130: in the ring of the block,
// or beside the rectangle the block refines. The connection pass joins these columns to each
// other across the edge, so they are no dead ends of their own block.
bool RefinedEdgeColumn(int i, int j);
// Every cell of the wet coarse columns beside the refined rectangle, and of the refined
// block's columns across from them, joined across the edge wherever the water of the other
// side stands; each cell that is not is named in "boogie" by its column and layer (with a
// closing line naming F 130). Returns their number.
int CheckRefinedBlockJoined();
// Ends the run on a grid without cells or one that fails the grid checks (not on the window thread).
void RefuseUnsoundGrid();
// The report alone, for a builder that ends in its own way (the soil block).
void WriteCapacityReport();
// The cell and surface tables of the previous grid emptied (neighbours, faces, types, cells
// of the surfaces, the linked pairs).
void ClearCellAndSurfaceTables();
// With F 369 1, the levels of grid point (i, j) out of range or not numbers halt the run.
void CheckPointLevels(int i, int j);
// The two allocation lines and the status, then the run ends with -1.
[[noreturn]] void ArraysNotMade();
// The slide or soil block appended after the grid (F 236 above 1 or F 262).
void AppendSlideOrSoilBlock();
// The corner adjustments of a finished grid (F 102 with F 533, F 493, F 235 and F 390).
void CornerAdjustments();

// Point and column queries of the column-layer algorithms and their filters. Indices outside
// the [i][j] tables count as a dry point (count 0) and as a column without cells.
namespace gridgen {
bool InTables(int i, int j);
// Water depth at grid point (i, j): surface minus bed.
double Depth(int i, int j);
// Vertical levels of grid point (i, j) (PointLayers); 0 outside the tables.
int Levels(int i, int j);
// Cells of column (i, j) (NoCellsColumn); 0 outside the tables.
int Cells(int i, int j);
bool HasCells(int i, int j);
// A dry point has at most one level.
bool Dry(int i, int j);
// The edge from point (i1, j1) to point (i2, j2) is wet when one of its ends is.
bool WetEdge(int i1, int j1, int i2, int j2);
// Mean of the four corner depths of column (i, j), and the same of the positive ones only.
double MeanDepth(int i, int j);
double PositiveMeanDepth(int i, int j);

// The steps every column-layer generator takes for a block and for the cells of its columns
// (the column corners are in grid/grid_services.h, which the block builders share).
// The block's first cell, surface and point are the next ones made; its last ones, the last made.
void BeginBlockRanges(BlockRecord& blk);
void EndBlockRanges(BlockRecord& blk);
// Levels of a grid point of depth d: 1 below the first F 94 value, 2 below the second, else
// `least` and the share (d / largest)^F 87 of the znumber - least levels above it.
int DepthLevelCount(double d, double largest, int least);
// The column beside column (i, j) on side kSouth, kEast, kNorth or kWest, and whether that
// side is the edge of block blk.
struct ColumnSide {
  int ni, nj;
  bool edge;
};
ColumnSide Beside(const BlockRecord& blk, int i, int j, int side);
// The neighbour table (Ccells .. Ccellw) and the face table (Csurfs .. Csurfw) of side
// kSouth, kEast, kNorth or kWest.
int** NeighbourTable(int side);
int** FaceTable(int side);
// The two bottom corner points of side kSouth, kEast, kNorth or kWest of cell c, in the
// cell's own order.
void SidePoints(int c, int side, int* a, int* b);
// The n cells of column (i, j) numbered on from NoCells in layers first .. first + n - 1; the
// column's first cell kept in zval[i][j][0].
void NumberColumnCells(int i, int j, int first, int n);
// NewCellRecord's faces: those of the west, south and bottom neighbour built before it where
// west, south and below allow it; every other face is made with the cell.
void ShareEarlierFaces(bool west, bool south, bool below);
// Adds the cell of layer k of column (i, j) from NewCellRecord, by its grid position where
// byPosition (corners shared with the cells that touch it along an edge only). False when it
// does not fit or the grid is full after it: the generator stops with kGridOverflow.
bool AddColumnCell(int i, int j, int k, bool byPosition);
}  // namespace gridgen
