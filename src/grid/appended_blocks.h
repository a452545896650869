// Blocks appended to the generated or read grid: the column block of the depth-averaged and
// shallow-water solvers, the coarse grid levels of the nested grid-level solver, the coarse
// cells of the multigrid correction and the soil block under block 1.
//
// Every builder checks the block table, the G 1 room and the F 65 capacities before it
// writes: a builder that cannot finish stops the run after its message, so no solver ever
// sees a half-built block.
#pragma once

#include "model/blocks.h"

// One depth-spanning cell for every wet water column of every block 1..NoBlocks, appended as
// the last block (appendkind 1); a trailing column block of an earlier call is replaced.
// Leaves the active cell range on the new block.
void AddDepthAveragedBlock();
// The same for every column of block 1, with the corners at the bed and water levels of the
// grid points; the columns' bottom-cell numbers (zval[i][j][0]) then name the column cells.
void AddShallowWaterBlock();

// The coarse grid levels 2..F 152 as ordinary blocks with cells and surfaces: level 2 one
// cell per water column, each further level 2 x 2 cells of the one below. Restores the
// counts of the grid first (so a call replaces the levels of an earlier call) and leaves the
// active cell range on the coarsest level.
void BuildGridLevels();

// The coarse cells of the multigrid correction (F 168): cells numbered beyond NoCells and
// records beyond NoBlocks (appendkind 2), with neighbours and ChildLists but no geometry.
// Sets NoMultigridLevels.
void BuildMultigridLevels();

// Builds, or rebuilds in place, the soil block a + 1 under block a: the same plan grid two
// empty grid lines beyond it in j, from the lowest movable bed (plane 3 of Surfaces) up to
// the present bed, with layer counts by the depth rule of the grid generator.
void CreateBlockFromBlock(int a);

// Helpers shared by the builders above.
namespace appended {

// Ends the run with -2 after "Error: too many blocks, at most 99" when a block record
// beyond `last` would be needed.
void RequireBlockRecords(int last);
// Ends the run with -44 after the G 1 message when block b reaches grid line jnumber.
void RequireRoomInJ(int b);
// The rows of the soil block beside block `from`: two empty grid lines beyond it in j, as many
// rows as `from` has. Ends the run with -44 after the G 1 message when they pass jnumber,
// before anything of the soil block is written.
void SoilBlockRows(const BlockRecord& from, int* jstart, int* jend);
// The record of the soil block r on those rows: the plan range of `from`, special 1, a block
// of the computational grid at level 0, its first cell, surface and point after the present
// counts.
void StartSoilBlockRecord(BlockRecord& r, const BlockRecord& from, int jstart, int jend);
// Stops the run (-5) after the F 65 message of the column builders when a cell numbered
// `cell`, 6 surfaces and 8 points do not fit.
void RequireRoomForCell(int cell);
// The same before a numbering pass of `count` cells beyond NoCells.
void RequireRoomForCells(int count);
// The F 65 message of the column builders, then the run stops with -5.
[[noreturn]] void ColumnBlockOverflow();
// Links the free vertical sides of the top cells first..last to the columns of other blocks
// (only when the grid has block connections).
void ConnectFreeSides(int first, int last);
// A block of the computational grid: neither an appended column block nor a level block.
bool GridBlock(const BlockRecord& b);
// Columns with cells in the grid blocks 1..nblocks (their ranges checked first).
int CountWetColumns(const char* routine, int nblocks);
// The cell of column (i, j) in LevelCellTable slot k, 0 outside the tables.
int LevelCell(int i, int j, int k);

}  // namespace appended
