// Multigrid correction of the current equation: before the point solver runs, coarser forms
// of the equation are solved on the level blocks of BuildMultigridLevels (one cell per water
// column, then cells of 2 x 2 merged columns) with the horizontal neighbours only, and the
// result is carried back to the cells. The pressure correction, which starts from zero at
// every inner iteration, is solved for itself on the levels (sums of the fine equations) and
// its column values replace the fine ones; the other equations solve for a correction built
// from their cell residuals, which is added.
#pragma once

// The level blocks as the builder made them, found by their marks (appendkind 2, gridlevel
// 2 for the column level, 3, 4, ... for the 2 x 2 levels), wherever they lie in the block
// table. count is 0 when there are no levels.
struct MultigridLevelBlocks {
  int column = 0;      // block of the column level
  int count = 0;       // 2 x 2 levels found after it: blocks column + 1 .. column + count
};
MultigridLevelBlocks FindMultigridLevelBlocks();

// The correction of EquationNo on the levels (F 168 = 1: the column level only; above 1 also
// the 2 x 2 levels, F 520 sweeps each; F 374 sweeps of the column level for the pressure
// correction), then the smoothing of F 344 (1: SolveColumnsTdma, 2: SolveVerticalTdma).
void MultigridCorrection();

// Solves the column level block with `sweeps` horizontal sweeps: in the calling thread when
// F 206 is 0, the G 50 ninth value is 1 or F 164 is above 26, else in one region on F 206
// chunks of the block.
void SolveColumnLevel(int block, int sweeps);
