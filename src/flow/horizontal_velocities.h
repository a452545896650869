// Horizontal momentum step of the depth-averaged water-flow drivers: U and then V, each
// assembled and solved once on the active cells.
#pragma once

#include <vector>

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

// Forces (N per cell, x and y) that the 3D step (kMainBlockVelocities) adds to the momentum
// sources of cells 1 .. the size of the arrays less one, beside the pressure forces; empty
// arrays add nothing. The hydrostatic driver holds each water column to its column cell's
// discharge by them (flow/depth_averaged.cpp).
extern std::vector<double> ColumnForceX, ColumnForceY;

// When set, the 3D step (kMainBlockVelocities) keeps in MomentumImbalanceX and Y (per cell,
// index 0 unused) the imbalance of each cell's assembled U and V equation at the velocities
// it starts from: the source plus the neighbour terms less the central term, in N, which
// under-relaxation leaves unchanged.
extern bool KeepMomentumImbalance;
extern std::vector<double> MomentumImbalanceX, MomentumImbalanceY;
