// Bed cells: one per water column of the computational blocks.
#pragma once

// Numbers the bed cells when none exist yet (NoBedCells 0) and links them to the current
// cells on every call: bottom cell, number of cells, depth, and the bed cell of every cell.
// After a grid regeneration (SaveColumnsFlag, RegridFieldsFlag) it keeps the old column data
// and rebuilds the discharge surfaces. Waits at pause checkpoints 5 and 6. Callers compute
// the geometry (metric) first.
void BedMake();

// The bed-cell list of every discharge group with surfaces: the bed cells of the bottom
// cells its surfaces belong to (Fcell1, or Fcell2 when Fcell1 is 0), in the order of the
// surfaces, from position 1, with their number at position 0. A list longer than its table
// ends the run (-1) with a message naming `routine`.
void CollectGroupBedCells(const char* routine);
