// Values shared by the water-flow drivers, the initialisation, the boundary conditions, the
// turbulence model and the wall laws.
#pragma once

#include "model/shared_values.h"     // FluxesInitialised
#include "solver/fluxes.h"          // InvVelocityRelaxation
#include "solver/pressure_state.h"  // VelocityRelaxation, PressureRelaxation
#include "solver/residual.h"        // ReferenceFlux, set by the flow initialisation

// Working relaxation factors, set from K 3 by SetRelaxationFactors (the flow initialisation
// and every outer step of the default driver); flushing halves them. The finishing of the
// equations and the pressure correction use these, never K 3 itself. The velocity and
// pressure factors (and 1 / velocity factor) are declared with the pressure step.
extern double KinenRelaxation;    // K 3 fifth value
extern double EpsilonRelaxation;  // K 3 sixth value


// von Karman constant of the wall laws (stored at every wall-law call).
extern double Kappa;

// Recording of the cyclic inflow profile: averages recorded so far.
extern int CyclicCount;

// Sets the working relaxation factors from K 3. Velocity and pressure factors outside the
// open interval (0.001, 2) become 0.001, k and epsilon factors outside (0.01, 2) become 0.01,
// so no factor is ever 0 (the finishing divides by them).
void SetRelaxationFactors();

