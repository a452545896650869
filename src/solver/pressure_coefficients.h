// Neighbour coefficients of the pressure-correction equation: the mass flux that a unit
// difference of p' across a face drives, 1000 x (1/a_P of U at the face) x area^2.
#pragma once

// Coefficients Cas .. Cat of every cell touching an active surface, by the default body or
// (F 271 = 1) the storage body, then the per-neighbour lists of F 137. Cap and Csource are
// not touched.
void ComputePressureCorrectionCoefficients();
// The two bodies over surfaces first .. last; `floor` is the area floor of F 184 = 1.
void ComputePressureCorrectionCoefficientsBody(int first, int last, double floor);
void ComputeStoragePressureCoefficientsBody(int first, int last);
// The face coefficient 1000 x interpolated 1/a_P x Fareas^2 of a surface with two cells
// (0 when a cell is missing).
double PressureFaceCoefficient(int s);
