// Block correction of the current equation: before the point solver runs, every plane of
// cells through one grid line of a structured block gets one uniform correction, found from
// the plane's summed residual and summed coefficients by a tridiagonal solve along the
// block. The planes across j are corrected first (j-planes), then those across i (i-planes),
// whose sums already hold the j-plane corrections. The long-wave part of the error, which
// point sweeps remove only slowly, is thereby taken out at once.
#pragma once

// Adds the corrections to Cf of the cells of the computational blocks. F 98 = 0 treats each
// block on its own; F 98 = 1 chains the j-planes of all blocks and forms the i-planes
// across all blocks (the blocks must be strips side by side in j sharing one i range: other
// layouts are refused, exit code 1). Nothing is done for a second-order equation whose
// second-neighbour arrays exist, with the interface lists of F 137, or for F 98 above 1
// (said once in "boogie").
void BlockCorrection();

// The per-block form (F 98 0) inside a region that does other work: outside the region
// PrepareBlockCorrectionInTeam checks the blocks and sizes the buffers, and says whether
// BlockCorrection would correct at all by that form; inside it, after a wait for the
// coefficients and Cf, every thread calls BlockCorrectionInTeam (a wait at its end). The same
// sums, recursions and shifts as BlockCorrection, so the same numbers.
bool PrepareBlockCorrectionInTeam();
void BlockCorrectionInTeam();
