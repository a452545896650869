// Wall laws: the terms that wall faces (Fflagflow -1) add to the equation being solved, in
// Cap and Csource of the cells next to them. The momentum wall stress is here, the k and
// epsilon terms in near_wall.h and the compact set of F 305 = 1 below.
#pragma once

// Constants shared by every law of one call.
struct WallConstants {
  double cmu;    // 0.0845 for the RNG model (F 24 = 1), otherwise 0.09
  double S;      // 1000 sqrt(cmu): wall stress in Pa per unit k
  double M;      // 1000 cmu^0.75
  double kappa;  // 0.4
  double ln30;   // ln(30 x F 397 third value)
};
WallConstants MakeWallConstants();

// Adds the wall terms of the current equation (EquationNo 1, 2, 3 momentum, 5 k, 6 epsilon)
// to the cells first..last. Cells with a wall face lose the terms they held (cleared first);
// any other equation is only cleared. Raises Roughness (F 16) to at least 1e-6 for good.
void ApplyWallLaws(int first, int last);

// Momentum coefficient of one wall face s of cell c for law F 15 (returns C in kg/s, and
// adds nothing): used by ApplyWallLaws; exposed for the tests.
double WallShearCoefficient(int c, int s, char side, const WallConstants& w);

// u+ of the transitional law after Cebeci and Bradshaw (laws 8 and 9), before the 0.025
// limit, from y+, the shear velocity ustar_l of the cell's k, the roughness ks and kappa.
double CebeciBradshaw(double yplus, double ustar_l, double ks, double kappa_b);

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

#include <functional>
// Calls f(cell, y, bottom) for every cell of every column whose bottom cell lies in
// first..last and whose summed half heights are below F 86, from the bottom up (cells above
// the range included); y is the distance of the cell centre from the bed.
void ForShallowColumnCells(int first, int last, const std::function<void(int, double, int)>& f);
// Shared quantities of the laws for cell c: k' = max(k, F 138), u* = sqrt(S k 0.001) and
// q = sqrt(S k').
double LimitedK(int c);
double ShearVelocity(int c, const WallConstants& w);
// Concentration of the density row 0 of cell c (0 without sediment rows).
double BedConcentration(int c);
