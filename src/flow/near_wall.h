// Near-wall terms of the k (EquationNo 5) and epsilon (6) equations: the production by the
// wall shear and the wall-cell dissipation for k, a value fixed from k and the wall distance
// for epsilon. Called by ApplyWallLaws after it cleared the wall cells.
#pragma once

#include "flow/wall_functions.h"

// k terms of every wall direction of the cells first..last, law F 15.
void AddNearWallK(int first, int last, const WallConstants& w);
// Fixed epsilon of every wall direction, and the surface values of F 185.
void FixNearWallEpsilon(int first, int last, const WallConstants& w);
// Turbulence model 3: k and epsilon terms of every cell of the range, wall or not (assigned).
void SetModel3Terms(int first, int last, const WallConstants& w);
// Shallow columns (F 92 = 1, laws 0 and 11): bed terms of k and epsilon up every column whose
// half depth is below F 86.
void AddShallowColumnTurbulence(int first, int last, const WallConstants& w);
