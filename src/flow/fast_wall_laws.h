// Wall laws of the coupled fast water solver: the rough-wall law applied to U, V, W, k and
// epsilon in one pass, into the five central coefficients Cap5 and sources Csourcem.
#pragma once

// For every cell of FirstCell..LastCell with a wall face (Fflagflow -1): clears its five
// central coefficients and sources, then adds every wall face's terms (E, W, S, N, T, B).
// Raises Roughness (F 16) to at least 1e-4 for the rest of the run.
void ApplyFastWallLaws();
