// Explicit solver of the depth-averaged shallow-water equations on the column block of
// F 311 (task letter L): a fixed inflow of 0.066 m2/s at 0.22 m depth on the west side, an
// outflow that passes on what reaches the east side (and so keeps its depth), walls elsewhere.
// The block's top corner points follow the computed depths, so its cell heights are the water
// depths (bed at 0). At the end h, hu and hv go to the plan file "ParaView2_n<block>.vtk".
#pragma once

#include <vector>

// h, hu, hv per cell of the block ([component][cell]).
extern std::vector<double> SwState[3];
// Cell fluxes in x (hu, hu^2/h + g h^2/2, huv) and in y (hv, huv, hv^2/h + g h^2/2).
extern std::vector<double> SwFluxX[3];
extern std::vector<double> SwFluxY[3];
// Face values: the three x fluxes and the face depth, and the three y fluxes, per surface.
extern std::vector<double> SwFaceX[4];
extern std::vector<double> SwFaceY[3];

// Runs K 1 steps of TimeStep seconds, logging "Iter %d" per step. Without F 311 or without
// the column block it logs why and ends the run with exit code 1; a depth of 0 or below ends
// it with -1.
void SolveShallowWater();
