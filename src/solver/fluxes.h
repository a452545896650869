// Surface mass fluxes: the flux Fflux (kg/s, positive from Fcell1 to Fcell2) of every surface
// from the interpolated cell velocities with the Rhie-Chow pressure term.
#pragma once

// ComputeSurfaceFluxes(first, last), the fluxes of the surfaces first .. last, is declared
// with the grid's upward calls (the full-state reader computes the fluxes of block 1).
#include "grid/grid_services.h"

// 1 / velocity relaxation of the U equation in use (first value of K 3), kept by the
// water-flow driver; scales the Rhie-Chow term.
extern double InvVelocityRelaxation;

// Switches the under-relaxation of the explicit part of the plain Rhie-Chow term on (true)
// or off, and forgets the values of earlier flux computations either way: the first flux
// computation after it takes the whole term. The water-flow driver switches it on for a
// steady rigid-lid run (surface numbers stay the same throughout) and off when it returns.
void RelaxFaceSmoothing(bool on);

// The value of F 113 when the face-flux rule in force clips its pressure term to 0.2 of the
// face's own flux (4 and 7; 8 on a grid that holds triangular cells), else 0.
int ClippedFaceFluxForm();

// ComputeSurfaceFluxes over FirstSurface .. LastSurface cut into NoThreads chunks of *chunk surfaces
// (pressure-correction and velocity steps of the step-wise driver). The chunks compute the
// fluxes; the whole-grid steps run once after all chunks.
void ComputeSurfaceFluxesParallel(int* chunk);
void ComputeSurfaceFluxesParallel2(int* chunk);
// The same with chunks of SurfaceChunkSize (the two flux regions of the default driver).
void ComputeSurfaceFluxesParallel3();
void ComputeSurfaceFluxesParallel4();
// ComputeSurfaceFluxesParallel3 in a region of other work (F 206 above 0): every thread calls
// SurfaceFluxChunksInTeam (its chunks, no wait at the end), then after a wait one thread
// SurfaceFluxWholeGridSteps. The same chunks and the same numbers.
void SurfaceFluxChunksInTeam();
void SurfaceFluxWholeGridSteps();

// Before a regrid: keeps the discharge and wetted area of every column side (the east and the
// north faces of its cells). After the new grid's bed cells are built, CarryColumnSideDischarges
// makes the flux computations give every column side the old side's discharge per unit of
// wetted area over its new faces, for as long as the cells hold the velocities the regrid
// carried onto them.
void KeepColumnSideDischarges();
void CarryColumnSideDischarges();
