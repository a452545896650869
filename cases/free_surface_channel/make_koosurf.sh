#!/bin/bash
# Writes "koosurf" for this case: a straight channel of 20 x 6 grid points, 16 m apart along
# the channel (i) and 2 m across it (j), 10 m wide, the bed falling 1 m in 1024 m from 10 m,
# the water surface horizontal at 10.7109375 m (1 m deep at the outlet column, 0.711 m at the
# inflow line). Every level is a whole multiple of 1/128 m, so the file holds it exactly.
# Lines: i j x y bed-level water-level.
cd "$(dirname "$0")" && awk 'BEGIN {
  for (i = 1; i <= 20; i++)
    for (j = 1; j <= 6; j++)
      printf "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 16.0, (j - 1) * 2.0, 10.0 - (i - 1) / 64.0, 10.7109375
}' > koosurf
