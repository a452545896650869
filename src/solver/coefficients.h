// Convection-diffusion coefficients of the current equation (EquationNo, solved variable Cf):
// per surface a diffusion conductance from the eddy viscosity and the upwind convection of
// the surface mass flux, written into the coefficient array of each cell's side.
#pragma once

// Coefficients of the surfaces first .. last: the power-law form, or the second-order upwind
// form on non-uniform spacing when K 6 of the equation is 1. Then, over the whole grid, the
// F 61 scaling (first-order form of a transient run) and the interface lists (F 137).
void ComputeCoefficients(int first, int last);

// The coefficients of the coarse levels of the grid-level driver (F 152 above 0 and
// CurrentGridLevel 2 or more), which ComputeCoefficients uses there instead of its own forms:
// first-order upwind convection plus the conductance max(e visc, MinGamma) A / (d1 + d2) f24
// with visc the distance-weighted Cgamma of the two cells (on every face) and e the first F 76
// value, or on vertical-flux faces the power-law weight times the second one. No
// stratification, no F 176; second-neighbour coefficients 0.
void GridLevelCoefficients(int first, int last);

// The same over FirstSurface .. LastSurface cut into NoThreads chunks of *chunk surfaces
// (k and epsilon solver, velocity step of the step-wise driver); the whole-grid steps run
// once after all chunks.
void ComputeCoefficientsParallel(int* chunk);
void ComputeCoefficientsParallel2(int* chunk);
void ComputeCoefficientsParallel3(int* chunk);
// The same with chunks of SurfaceChunkSize (U/V/W and epsilon regions of the default driver).
void ComputeCoefficientsParallel4();
void ComputeCoefficientsParallel5();
void ComputeCoefficientsParallel6();

// Whether ComputeCoefficientsParallel4/6 can be dealt to the team of a region that does other
// work before it: threads (F 206), the first-order form of a steady run on a grid of one
// neighbour per side, not a coarse grid level. Then, outside the region, PrepareCoefficients-
// InTeam; inside it, after a wait for what the coefficients read, every thread calls
// CoefficientChunksInTeam (no wait at its end): the same chunks and the same numbers.
bool CoefficientsInTeam();
void PrepareCoefficientsInTeam();
void CoefficientChunksInTeam();
