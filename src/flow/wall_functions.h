// The quantities every wall law shares: the constants of one call, the transitional law of
// Cebeci and Bradshaw, the limited k and shear velocity of a wall cell, the walk up the
// shallow columns. Used by the momentum wall stress and by the k and epsilon wall terms.
#pragma once

#include <functional>

// Constants shared by every law of one call.
struct WallConstants {
  double cmu;    // 0.0845 for the RNG model (F 24 = 1), otherwise 0.09
  double S;      // 1000 sqrt(cmu): wall stress in Pa per unit k
  double M;      // 1000 cmu^0.75
  double kappa;  // 0.4
  double ln30;   // ln(30 x F 397 third value)
  double roughness;  // F 16 as the laws of this call use it (see RaiseRoughness)
};
WallConstants MakeWallConstants();

// Raises F 16's roughness height (Roughness) to at least `floor` for good and returns it. Every
// thread of a wall-law sweep calls this at once, so the global is read and raised through
// atomic_ref (each thread stores the same floor) and the laws use the returned value, kept in
// WallConstants::roughness, instead of reading the global again.
double RaiseRoughness(double floor);

// u+ of the transitional law after Cebeci and Bradshaw (laws 8 and 9), before the 0.025
// limit, from y+, the shear velocity ustar_l of the cell's k, the roughness ks and kappa.
double CebeciBradshaw(double yplus, double ustar_l, double ks, double kappa_b);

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
