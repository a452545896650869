// Horizontal momentum step of the depth-averaged water-flow drivers: U and then V, each
// assembled and solved once on the active cells.
#pragma once

// Grid types of SolveHorizontalVelocities.
constexpr int kColumnBlockVelocities = 2;  // the column block behind the 3D blocks
constexpr int kMainBlockVelocities = 3;    // the 3D blocks on the pressure the driver gives

// Solves U and V over FirstCell..LastCell with the coefficients already assembled. With
// kColumnBlockVelocities the wall, pressure and inflow terms of every 3D water column are
// summed into its cell of the column block, and so are the column's density forces; with
// kMainBlockVelocities the 3D cells get the density forces of their own column. Any other
// type acts as kMainBlockVelocities without density forces. EquationNo ends at 2; CinvAp is
// 1/aP of U. A central coefficient of U below 1e-30 is reported ("Error 4, Cap(%d) = %e") and
// ends the step with ErrorBreak = 1.
void SolveHorizontalVelocities(int type);
