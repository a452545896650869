#!/bin/bash
# Writes the grid file "unstruc" of this case: a straight rectangular channel 40 m long,
# 4 m wide and 0.4 m deep in 80 x 8 water columns of 0.5 m x 0.5 m with 10 cells each,
# 0.8 m3/s in at the west end (group 1) and out at the east end (group 2).
# G 1 of "control" must hold it: at least 82 x 10 grid lines, and 12 levels so that a grid
# regenerated from these levels (a restart from "bedres") has the same 10 cells per column.
cd "$(dirname "$0")" && python3 ../../scripts/make_channel.py 80 8 10 --dx 0.5 --dy 0.5 --depth 0.4 --discharge 800 -o unstruc
