// The default water-flow driver: SIMPLE-type iterations of momentum, pressure correction,
// k, epsilon and the water-quality constituents on the whole multiblock grid, steady
// (outer steps are iterations) or transient (outer steps are time steps).
#pragma once

// Runs the outer steps until convergence, divergence, a continuity error, the end of the
// outer steps or of the simulated time (F 335). ErrorBreak is 1 after a stop on an error.
void WaterSolveMultiblock();
