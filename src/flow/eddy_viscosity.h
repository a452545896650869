// Eddy viscosity of the turbulence models of F 24 with their additions and factors. Both
// Cgamma and Cgammav are dynamic viscosities in Pa s (kinematic value times 1000).
#pragma once

// Fills Cgamma and Cgammav of the cells first..last for the equation EquationNo is about to
// assemble (divided by 1.3 for epsilon in the models that use it). The column rules (models
// 8 to 13, F 281, F 290, F 440) expect the range to begin at a column's bottom cell; the
// wind model 7 and the slide blocks also write cells of whole columns and blocks.
void ComputeEddyViscosity(int first, int last);

// The realizable model (F 24 = 17): Cgamma of first..last from the strain and rotation rates.
void ComputeRealizableEddyViscosity(int first, int last);
