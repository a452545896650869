// Wall laws: the terms that wall faces (Fflagflow -1) add to the equation being solved, in
// Cap and Csource of the cells next to them. The momentum wall stress is here, the k and
// epsilon terms in near_wall.h and the compact set of F 305 = 1 below.
#pragma once

#include "flow/wall_functions.h"


// Adds the wall terms of the current equation (EquationNo 1, 2, 3 momentum, 5 k, 6 epsilon)
// to the cells first..last. Cells with a wall face lose the terms they held (cleared first);
// any other equation is only cleared. Raises Roughness (F 16) to at least 1e-6 for good.
void ApplyWallLaws(int first, int last);

// Momentum coefficient of one wall face s of cell c for law F 15 (returns C in kg/s, and
// adds nothing): used by ApplyWallLaws; exposed for the tests.
double WallShearCoefficient(int c, int s, char side, const WallConstants& w);


// The compact laws of F 305 = 1 (constants of C_mu 0.09 whatever F 24 says).
void ApplyCompactWallLaws(int first, int last);
// u+ of the compact laws by F 15 (0 rough, 5 smooth, 8 transitional); `fallback` for the
// other laws.
double WallVelocityRatio(double yplus, double ratio, double fallback);
// Momentum term of the wall face of cell i on the side whose face numbers are `faces` and
// whose half lengths are `distances`.
void AddFaceWallShear(int i, const int* faces, const double* distances);
// k terms of one wall direction of cell i.
void AddWallTurbulenceProduction(int i, const double* distances);
// Fixed epsilon of one wall direction of cell i.
void FixWallEpsilon(int i, const double* distances);

