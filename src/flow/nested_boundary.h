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

// Water (kg/s, positive into the block) that the last pressure correction put into the
// nested cell of boundary entry m: NestFlux after the block's balance, before the next
// equation interpolates the parent again. 0 for an entry no pressure correction has seen.
double NestedEntryMassFlux(int m);

// F 488 with a nested block, at the start of a flow run: the second grid generator builds the
// grid anew (at every regrid of a free surface or a moving bed) without the nested block's
// boundary lists, so the block would keep lists of the grid before and take no water (or the
// wrong cells' water) from its parent. Refused, naming the block, before the first iteration;
// the grid editor (window thread) goes on.
void RefuseNestedBlocksUnderF488();
