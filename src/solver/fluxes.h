// Surface mass fluxes: the flux Fflux (kg/s, positive from Fcell1 to Fcell2) of every surface
// from the interpolated cell velocities with the Rhie-Chow pressure term.
#pragma once

// 1 / velocity relaxation of the U equation in use (first value of K 3), kept by the
// water-flow driver; scales the Rhie-Chow term.
extern double InvVelocityRelaxation;

// Fluxes of the surfaces first .. last by the variant that F 36, F 235, F 113 and F 69 select,
// then the steps that cover the whole grid: nested-block surfaces, interface sums (F 137),
// the top-face limit (F 203 = 4), top-surface fluxes (F 36 = 50, F 226 = 1) and the block
// interface balance (F 348).
void ComputeSurfaceFluxes(int first, int last);

// The same over FirstSurface .. LastSurface cut into NoThreads chunks of *chunk surfaces
// (pressure-correction and velocity steps of the step-wise driver). The chunks compute the
// fluxes; the whole-grid steps run once after all chunks.
void ComputeSurfaceFluxesParallel(int* chunk);
void ComputeSurfaceFluxesParallel2(int* chunk);
// The same with chunks of SurfaceChunkSize (the two flux regions of the default driver).
void ComputeSurfaceFluxesParallel3();
void ComputeSurfaceFluxesParallel4();
