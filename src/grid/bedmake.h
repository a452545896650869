// Bed cells: one per water column of the computational blocks.
#pragma once

// Numbers the bed cells when none exist yet (NoBedCells 0) and links them to the current
// cells on every call: bottom cell, number of cells, depth, and the bed cell of every cell.
// After a grid regeneration (SaveColumnsFlag, RegridFieldsFlag) it keeps the old column data
// and rebuilds the discharge surfaces. Waits at pause checkpoints 5 and 6. Callers compute
// the geometry (metric) first.
void BedMake();
