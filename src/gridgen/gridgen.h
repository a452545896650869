// Grid generation: the unstructured cells, surfaces and points built from the structured
// multiblock grid (xcoord, ycoord, zval), the grid-surface files "koosurf" and their exports.
#pragma once

#include "grid/grid_services.h"

// The same for the cell of column (i, j) in layer k; also shares points with cells that touch
// only along an edge (through LevelCellTable). May write the B entry of NewCellRecord.surf.
int AddCellAt(int cell, int i, int j, int k);
// The grid has reached an F 65 capacity: the generation stops after the cell just added
// (NoPoints, NoSurfaces or NoCells has reached its capacity - 1).
bool GridFull();

// Two levels of one grid point are the same level when they differ by less than this:
// 1e-8 m per metre of the largest depth (MaxDepth), far below the thinnest layer and far
// above the rounding of the level formulas.
double PointLevelTolerance();
// 1: segment AB lies on CD in the same direction, 2: in the opposite direction, 0: neither
// (plan coordinates, tolerance F 191, strict comparisons).
int PointsCoincide(double xA, double xB, double xC, double xD, double yA, double yB, double yC,
                   double yD);

// Unstructure, the generator's entry, ComputeCellAreas2D, the cell record with AddCell and
// RoomForCell, and AddConnection are declared with the other operations the grid floor calls
// in grid/grid_services.h.

// F 94 thresholds from the largest column area; returns the new second value.
double ComputeF94Thresholds();

// Column-layer building blocks of the default algorithm.
void ComputePointLevelCounts(int istart, int iend, int jstart, int jend, double factor);
void ComputeColumnCellCounts(int istart, int iend, int jstart, int jend);
void CorrectPointLevelCounts(int istart, int iend, int jstart, int jend);
void RemoveShallowCells(int istart, int iend, int jstart, int jend);
// Second generator: limits the counts at corner points that belong to one wet column only.
void LimitCornerPointCounts();
// Ponds (F 394): the open-edge maps of block 1 (F 394 above 1000) and the removal of the wet
// columns of block 1 that no discharge-group boundary reaches (needs the bed cells).
void FlagPondGridLines();
void removePonds();
// The default column-layer algorithm (F 64 8, 11, 13, 38, 100..500) over every block.
// Returns 0, or the overflow code below when a capacity was reached.
int DefaultColumnLayers();
// The point-count algorithms F 64 5, 35, 6, 36, 12, the steep-bed 7 and 37, the stepped 9 and
// the shore-following 10; `largest` is the largest point depth.
int PointCountColumnLayers(double largest);
// The step faces, step lines and point marks of the stepped algorithm in block b.
void FindStepFaces(const struct BlockRecord& b);
// Level planes and depth fractions (F 64 0 to 4 and 30 to 33).
int PlaneColumnLayers(double largest);
// Cells built from explicit level points (F 64 14 and 15).
int LevelPointColumnLayers(double largest);
// The multi-neighbour column generator (F 137).
int MultiNeighbourColumns(double largest);
constexpr int kGridOverflow = -1000000;

// The second generator (F 488): bed-following points on every vertical line, with F 488 1
// fixed planes above them. Returns 1; the run ends on the errors it finds (allocation -1,
// capacity -5, a full nested list -5).
int Unstructure2();

// Cross-section i of block 1 has no cell in any of its columns (the water cannot pass it).
bool CrossSectionDry(int i);
// "Error: Grid split for cross-section no %d" and the section's profile, one line per column.
void LogSplitCrossSection(int i);
// Its reset of the counts, the previous bottom cells, the cell and surface tables and the
// top of the bed-following part of every line.
void ResetGenerationArrays();
// Its point counts of the grid points of a block with the bed-roughness rule (F 531).
void ComputePointLevelCounts2(int istart, int iend, int jstart, int jend, double invDepth);

// The refined nested block of F 130: block record, fine points, column marks and the 12
// connections at its corners; added once per case.
void AddRefinedBlock();
// The interface of blocks 1 and 2 (F 348): the cells of the two column lines linked to the
// nearest cells of the other side, and the fluxes of both sides scaled to their mean total.
void ConnectInterfaceBlocks();
void BalanceInterfaceFluxes();

// Nested-block boundary lists: 0, or -46 after "the list is full" was logged.
int BuildNestBoundaryLists();
// Entries of those lists whose side the connection pass has joined to a cell of another block
// (the ring of a refined block): that side carries the flow of the joined cells, not the
// coupling of a nested block.
void DropJoinedNestEntries();
// Pair and triple codes of neighbouring triangular cells (Ctrekant), with F 235 1..30.
void SetCellTypeCodes();

// Shore corners of a generated grid: existing points move, nothing is added or removed.
// The slide of shore corners along the grid lines to the contour of the shore depth (F 533).
void AdjustPointsF533();
// The shore-corner variants of F 493 0..6.
void SmoothShorePoints0();
void SmoothShorePoints1();
void SmoothShorePoints2();
void SmoothShorePoints3();
void SmoothShorePoints4();
void SmoothShorePoints5();
void SmoothShorePoints6();
// The west corners of the inflow columns of block 1 back on their grid points (F 390 1).
void AdjustPointsF390();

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
