// What the turbulence model number (F 24, TurbulenceModel) means to the model.
// The control file keeps its numbers (the reader takes 0 to 20); the code asks these names.
#pragma once

#include "model/params_f001_299.h"

enum TurbulenceModelKind : int {
  kStandardKEpsilon = 0,        // k-epsilon, C_mu 0.09
  kRngKEpsilon = 1,             // k-epsilon with C_mu 0.0845 and the RNG sources
  kWallSetKEpsilon = 3,         // no turbulence sources: the wall laws set the k and epsilon terms of every cell
  kConstantViscosity = 4,       // constant eddy viscosity (F 72 + F 34), no k or epsilon
  kWindProfile = 5,             // wind profile, one value for the range, no k or epsilon
  kDirectionalViscosity = 6,    // constant viscosities of F 77 (horizontal, vertical), no k or epsilon
  kWindParabolic = 7,           // wind, a parabolic value per water column, no k or epsilon
  kKDiffusionKEpsilon = 14,     // k-epsilon with the k diffusion times 1.5 and no epsilon wall term
  kKOmega = 15,                 // k-omega, no omega wall term
  kKOmegaWallOmega = 16,        // k-omega with an omega wall value of its own
  kRealizableKEpsilon = 17,     // realizable k-epsilon
};

// The model number, for a switch over the single models and the log lines that print it.
inline int TurbulenceModelNumber() { return TurbulenceModel; }
inline bool TurbulenceModelIs(int model) { return TurbulenceModel == model; }

// The models 4 to 7 give the eddy viscosity without k and epsilon: neither equation is solved.
inline bool NoTurbulenceEquations() {
  return TurbulenceModel >= kConstantViscosity && TurbulenceModel <= kWindParabolic;
}
// The k-omega models (15, 16).
inline bool KOmegaModel() { return TurbulenceModel == kKOmega || TurbulenceModel == kKOmegaWallOmega; }
// The RNG model (1): C_mu 0.0845 in the eddy viscosity and the wall laws.
inline bool RngModel() { return TurbulenceModel == kRngKEpsilon; }
// The constant horizontal and vertical viscosities of F 77 (6) in place of the eddy viscosity.
inline bool DirectionalViscosity() { return TurbulenceModel == kDirectionalViscosity; }
