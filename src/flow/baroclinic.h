// Baroclinic pressure gradient: with the water temperature computed (F 67 = 1) the density
// varies in space and the hydrostatic pressure gets a horizontal gradient of its own. The
// force is integrated column by column from the surface down, differenced against the
// neighbouring columns and, except in variant B, freed of its depth-integrated part (which
// the water-level slope carries). F 40 scales it, F 69 chooses the variant.
#pragma once

#include <vector>

// Acts on the current equation over FirstCell..LastCell:
// U and V (F 40 > 0): F 69 2nd = 3 surface-following integrals (A); else F 69 1st 2 or 3
// column means with a depth distribution (B); else F 69 1st 0 or 1 integrals on level layers
// (C with F 64 = 0, D with F 64 = 1200), which also write CbaroclinicI, CbaroclinicJ and
// Fbaroclinic for the surface fluxes.
// W (F 69 1st > 0, a G 40 profile, F 40 > 0): buoyancy damping of vertical motion in stably
// stratified water (E).
void AddBaroclinicForces();

// Density forces of the column whose top cell is t, without the F 40 factor and without
// taking out a column share: the cells top down and, per cell, ((A_e + A_w) Ci + (A_n + A_s)
// Cj) 9810/2 with Ci, Cj the running differences of the pieces (rho kd of a cell and of the
// cell above it) against the neighbouring columns. A is the area component of EquationNo
// (Fareax for U, Fareay for V). Needs the temperature in Cwq[0].
void ColumnPieceForces(int t, std::vector<int>* cells, std::vector<double>* force);
