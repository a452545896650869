// Coupling of nested blocks to their parent block: the parent flow around each boundary face
// of a nested block becomes an upwind inflow condition of the nested cell, and in the
// pressure correction a mass source that keeps the block's outflow equal to its inflow.
#pragma once

// Acts on the current equation EquationNo (Cap and Csource, or Capm and Csourcem of a
// sediment size). Writes NestedBlockFlag of blocks 1..NoBlocks; does nothing more with
// F 126 above 0. U, the pressure correction, k and equation 8 interpolate the parent
// velocities anew (NestWeight, NestFlux); the other equations reuse the last weights.
// F 280 chooses how the pressure correction balances the fluxes of blocks above level 1.
void ApplyNestedBoundary();
