// Coupling of nested blocks to their parent block: the parent flow around each boundary face
// of a nested block becomes an upwind inflow condition of the nested cell, and in the
// pressure correction a mass source that keeps the block's outflow equal to its inflow.
#pragma once

#include <vector>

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

// The same water on the faces of the entries: for each boundary face of a nested block that
// has its nested cell on one side only, adds to face_flux[s] (kg/s, positive from Fcell1 to
// Fcell2 as a face flux) what the last pressure correction let through it. A per-column
// balance of face fluxes (the flux level change of a free surface) sees the water the block
// exchanges with its parent there; without it the block's inflow columns drained and its
// outflow columns filled by the discharge every second.
void AddNestedEntryFluxes(std::vector<double>& face_flux);

// True for a cell of a nested block (a block of level above 0): its water lies over the
// parent's own, which holds the reach's water.
bool NestedBlockCell(int c);

// F 488 with a nested block, at the start of a flow run: the second grid generator builds the
// grid anew (at every regrid of a free surface or a moving bed) without the nested block's
// boundary lists, so the block would keep lists of the grid before and take no water (or the
// wrong cells' water) from its parent. Refused, naming the block, before the first iteration;
// the grid editor (window thread) goes on.
void RefuseNestedBlocksUnderF488();
