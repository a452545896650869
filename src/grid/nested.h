// Nested blocks: maps from the cells, bed cells and grid points of a finer block to the
// block one level coarser, and the couplings of their solutions.
#pragma once

// CellNearest of every cell of a nested block (the nearest cell one level coarser).
void MapNestedCells();
// The parallel body of MapNestedCells for one nested block.
void MapNestedCellsParallel(int block);
// NestParent and NestVector of the nested-block boundary entries.
void FindNestBoundaryParents();
// Bparent of the bed cells of nested blocks and ParentPoint of the grid points.
void MapNestedBedCells();
// After a solve: relaxes the coarser cells toward the nested solution of Cf.
void CoupleNestedBlocks();
// Before a solve: coupling terms in Cap and Csource, by F 261.
void CoupleNestedBlockTerms();
// Shifts the pressure level of every nested block onto its parent.
void ShiftNestedBlockPressure();

// The nesting level of the refined block of F 130.
constexpr int kRefinedBlockLevel = 2;
// The refined block of F 130 among the blocks: a nested block of that level with the refined
// block's extent (an earlier generation of this case made it); 0 when there is none. Its
// columns meet the grid around it face to face, and it has no parent cells under it.
int RefinedBlockNumber();
