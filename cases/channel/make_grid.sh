#!/bin/bash
# Writes the grid file "unstruc" of this case: 10 x 4 water columns of 2 m x 1 m with 4 cells
# each, 1 m deep, 1 m3/s in at the west end (group 1) and out at the east end (group 2).
# G 1 of "control" must hold it: at least 12 x 6 grid lines and 5 levels.
cd "$(dirname "$0")" && python3 ../../scripts/make_channel.py 10 4 4 --dx 2 --dy 1 --depth 1 -o unstruc
