// The OpenFOAM case of the current grid, written by fixed names into the working folder:
// "blockMeshDict" (one hex block per cell, six boundary patches and "otherWalls" for outer
// faces that fit none of them), the initial fields "alpha.water", "U", "k", "epsilon", "nut",
// "p_rgh", "p", and "levels" (the cell-centre elevations). The geometry and the bed cells are
// recomputed first. A file that cannot be written ends the run with -3.
#pragma once

void WriteOpenFoamCase();
// The same case (a second entry point).
void WriteOpenFoamFiles();
