// The grid-level water-flow driver (F 152): the default driver run on a hierarchy of coarse
// copies of the grid, from the coarsest level to the computational grid, each coarse change
// carried down to the level below.
#pragma once

#include <vector>

// Fields of a level's cells, one row per moved field.
using LevelFields = std::vector<std::vector<double>>;

// Builds the levels when they are missing (F 152 of 2 and more), restricts an existing flow
// field onto them, and runs K 1 passes (20 in the sediment time loop) over the levels. A
// steady run ends its passes as soon as level 1 has converged. The log's iteration number
// ("Iter") counts the outer steps of all levels and passes. A coarse level whose start field
// already carries the discharge (the default driver measures its continuity residual before
// the first step) makes no outer step and passes nothing down.
void WaterSolveLevels();

// The block of grid level L (2 and above) found by its level mark; 0 when it is missing.
int GridLevelBlock(int level);
// Restriction of the moved fields onto level L (2 and above): on level 2 the mean of each
// water column, above it the quarter sum of the four covered cells.
void RestrictToLevel(int level);
// Prolongation of level L (2 and above) onto the level below: the difference between a
// level cell and the restriction of what it covers is added to every covered cell; k is then
// at least F 138 and epsilon at least 1e-15 in the changed cells.
void ProlongFromLevel(int level);
// The same with the change of level L since `start` (the fields its cells held when the pass
// began) in place of the difference from the restriction; without a start (null or empty) it
// is ProlongFromLevel. With `flow_only` only U, V, W and the pressure are carried down, k and
// epsilon of the level below are kept.
void ProlongChange(int level, const LevelFields* start, bool flow_only = false);
