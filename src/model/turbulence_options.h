// What the turbulence model number (F 24, TurbulenceModel) means to the model.
// The control file keeps its numbers (the reader takes 0 to 20); the code asks these names.
#pragma once

#include "model/params_f001_299.h"

enum TurbulenceModelKind : int {
  kStandardKEpsilon = 0,        // k-epsilon, C_mu 0.09
  kRngKEpsilon = 1,             // k-epsilon with C_mu 0.0845 and the RNG sources
  kSourcelessKEpsilon = 2,      // the standard eddy viscosity, k and epsilon solved without sources
  kWallSetKEpsilon = 3,         // no turbulence sources: the wall laws set the k and epsilon terms of every cell
  kConstantViscosity = 4,       // constant eddy viscosity (F 72 + F 34), no k or epsilon
  kWindProfile = 5,             // wind profile, one value for the range, no k or epsilon
  kDirectionalViscosity = 6,    // constant viscosities of F 77 (horizontal, vertical), no k or epsilon
  kWindParabolic = 7,           // wind, a parabolic value per water column, no k or epsilon
  // 8 to 13: the standard viscosity, then a vertical value of its own per water column.
  kColumnDampedWall = 8,        // damped near the bed by 1 - exp(-0.0002 y+ - 0.00065 y+^2) below Re 3000
  kColumnDampedLowRe = 9,       // damped near the bed by the low-Reynolds function of y+ and k^2/epsilon
  kColumnMixing = 10,           // the mixing value of shallow columns (depth / width below 0.1)
  kColumnMixingShallow = 11,    // as 10, and the depth-mean value below depth / width 0.05
  kColumnMixingBedArea = 12,    // the mixing and depth-mean values by the depth over the bed cell's area
  kColumnMixingOpenTop = 13,    // as 12, only for columns whose top cell lacks a horizontal neighbour
  kKDiffusionKEpsilon = 14,     // k-epsilon with the k diffusion times 1.5 and no epsilon wall term
  kKOmega = 15,                 // k-omega, no omega wall term
  kKOmegaWallOmega = 16,        // k-omega with an omega wall value of its own
  kRealizableKEpsilon = 17,     // realizable k-epsilon
  // 18 to 20: k is solved, epsilon follows from it algebraically.
  kAlgebraicEpsilonViscosity = 18,   // epsilon = F 527 k^2 / eddy viscosity
  kAlgebraicEpsilonLayerDepth = 19,  // epsilon = F 527 k^1.5 / the flow-layer depth of the column
  kAlgebraicEpsilonDepth = 20,       // epsilon = F 527 k^1.5 / the water depth of the column
};

// The model number, for a switch over the single models and the log lines that print it.
inline int TurbulenceModelNumber() { return TurbulenceModel; }
inline bool TurbulenceModelIs(int model) { return TurbulenceModel == model; }

// The models 4 to 7 give the eddy viscosity without k and epsilon: neither equation is solved.
inline bool NoTurbulenceEquations() {
  return TurbulenceModel >= kConstantViscosity && TurbulenceModel <= kWindParabolic;
}
// The models 2 to 7 add no production or sink to k and epsilon: 2 and 3 solve the two
// equations without them (3's wall laws set the terms), 4 to 7 do not solve them at all.
inline bool NoTurbulenceSources() {
  return TurbulenceModel >= kSourcelessKEpsilon && TurbulenceModel <= kWindParabolic;
}
// The wind models (5, 7): the eddy viscosity from the wind speed of F 52.
inline bool WindModel() { return TurbulenceModel == kWindProfile || TurbulenceModel == kWindParabolic; }
// The models 8 to 13: a vertical eddy viscosity of their own per water column.
inline bool ColumnViscosityModel() {
  return TurbulenceModel >= kColumnDampedWall && TurbulenceModel <= kColumnMixingOpenTop;
}
// The models whose eddy viscosity is divided by the turbulent Prandtl number of epsilon (1.3)
// while epsilon is assembled: 0, 2 and 8 to 13.
inline bool EpsilonPrandtlModel() {
  return TurbulenceModel == kStandardKEpsilon || TurbulenceModel == kSourcelessKEpsilon || ColumnViscosityModel();
}
// The models 18 to 20: epsilon from k by an algebraic relation instead of its equation.
inline bool AlgebraicEpsilonModel() {
  return TurbulenceModel >= kAlgebraicEpsilonViscosity && TurbulenceModel <= kAlgebraicEpsilonDepth;
}
// The k-omega models (15, 16).
inline bool KOmegaModel() { return TurbulenceModel == kKOmega || TurbulenceModel == kKOmegaWallOmega; }
// The RNG model (1): C_mu 0.0845 in the eddy viscosity and the wall laws.
inline bool RngModel() { return TurbulenceModel == kRngKEpsilon; }
// The constant horizontal and vertical viscosities of F 77 (6) in place of the eddy viscosity.
inline bool DirectionalViscosity() { return TurbulenceModel == kDirectionalViscosity; }
