// Grid change at the largest residual of k: the bed is deepened around the bottom cell where
// the turbulence equation converges worst, so that the water there keeps a given depth.
#pragma once

// Lowers the bottom corners of the bottom cell with the largest k residual (and, with a first
// F 395 value above 1, the outer bottom corners of its four neighbours) to at least the
// third F 395 value below the water level at each grid point, then recomputes the geometry.
// Does nothing when the bed-cell indexes or the k residuals do not exist, or when no bottom
// cell of the active range has a residual above 0.
void ModifyGrid();
