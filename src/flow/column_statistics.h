// Column statistics of F 143, accumulated by every water-flow driver after the inner
// iterations of an outer step and read (and reset) by the water-level update.
#pragma once

// SurfaceStatCount += 1 (t is its new value); for every grid point (i, j) of the blocks on
// the computational level whose column has a bottom cell: count += 1, sum of t += t, sum of
// t^2 += t^2 (64-bit), sum of the top cell's pressure p += p, sum of t p += t p.
void AccumulateColumnStatistics();
