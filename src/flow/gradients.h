// Differences and gradients of a cell field across one cell, pressure forces taken at the
// cell's own elevation in the neighbouring water columns, and linear interpolation of a
// field inside a water column. Directions: 1 x, 2 y, 3 z; any other gives 0.
#pragma once

// q interpolated at elevation z in the column of cell c (linear extrapolation past the
// centres of the top and bottom cells).
double ValueAtLevel(const double* q, double z, int c);
// q at the centre elevation of cell p in the column of cell c.
double ValueAtCellLevel(const double* q, int p, int c);
// Cpres at the centre elevation of p in the column of c; above the centre of a top cell the
// pressure falls linearly to zero at its top face.
double PressureAtCellLevel(int p, int c);

double CellGradient(const double* q, int direction, int c);
double CellDifference(const double* q, int direction, int c);
double CellAreaDifference(const double* q, int direction, int c);
double CellAreaDifferencePlain(const double* q, int direction, int c);
double CellGradientPlain(const double* q, int direction, int c);
double CellGradientWide(const double* q, int direction, int c);

// Pressure force component of cell c (N) from differences at the cell's level.
double PressureForceAtLevel(int direction, int c);
double PressureForceAtLevelPlain(int direction, int c);
// Blends of the level difference and the plain difference by the bed slope of the
// neighbouring columns (F 355 options 10 to 12) or by the slope of the water surface
// (options 20 to 22).
double PressureForceBedBlend(int direction, int c);
double PressureForceNormalBlend(int direction, int c);

// Mixed horizontal-vertical difference of the stress computation (direction 1 or 2).
double CrossDerivativeXZ(const double* q, int direction, int c);
// Normal-stress term of F 324 added to Csource of the velocity equation EquationNo.
void AddNormalStressSource(int first, int last);
