#!/bin/bash
# Writes "koosurf" for this case: a straight channel of 20 x 6 grid points, 16 m apart along
# the channel (i) and 2 m across it (j), the bed falling 1 m in 1024 m, the water 1 m deep.
# Every level is a whole multiple of 1/64 m, so the file holds it exactly.
# Lines: i j x y bed-level water-level.
cd "$(dirname "$0")" && awk 'BEGIN {
  for (i = 1; i <= 20; i++)
    for (j = 1; j <= 6; j++) {
      bed = 2.0 - (i - 1) * 16.0 / 1024.0
      printf "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * 16.0, (j - 1) * 2.0, bed, bed + 1.0
    }
}' > koosurf
