// The groundwater table under the river: a two-dimensional storage and conduction equation
// (Darcy flow) on the soil block, one unknown per soil column, held at the water surface
// where the river column above is wet and free below dry land, never above the ground.
#pragma once

// Runs the groundwater steps: K 1 steps for a transient groundwater run (F 262 1), which
// advances the simulated time and moves the water surface every 100 steps, otherwise 20
// steps. The start levels come from "wlinit" on the first call. Ends the run with -9 when no
// soil block is flagged.
void ComputeGroundwater();
// Reads the start levels of "wlinit" into Bgroundwater: one line "i j level" per column; lines
// outside the grid or at a column without a bed cell are counted but not used, blank lines
// skipped. Without the file every bed cell starts at 1.1 m (the computation then takes the
// river's levels where the soil block is block 2). A line that does not hold the three values
// or a level that is no finite number is refused with the line, exit 1; a file that exists but
// cannot be read likewise. Called by the first groundwater computation of a run.
void ReadWlinit();
// Assembles the groundwater equation from the present levels; the argument is not used.
// Ends the run with -8 when no soil block is flagged.
void GroundwaterCoefficients(int unused);
