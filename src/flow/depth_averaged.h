// The depth-averaged water-flow drivers: the flow of the column block (one cell per water
// column), then handed down the water columns of the 3D blocks.
#pragma once

// F 68 = 1: per outer step 20 x F 33 depth-averaged inner iterations on the column block, the
// pressure copied down the columns, F 33 iterations of the 3D horizontal velocities on that
// (hydrostatic) pressure, W rebuilt from continuity by the rule of F 69 4th value, and the
// water-quality constituents (F 50).
void WaterSolve2DHystat();
// F 68 = 3: the depth-averaged iterations only; pressure, U, V, k, epsilon and the eddy
// viscosity of each column cell copied down its column, W = 0.
void WaterSolve2D();

// The vertical velocity of the 3D columns of the active range from continuity, by rule
// (F 69 4th value, 0 .. 4; others leave W alone). Csource holds the net horizontal mass
// inflow of every active cell (kg/s).
void RebuildVerticalVelocity(int rule);
