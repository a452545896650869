// Depth-averaged quantities of the water columns.
#pragma once

// For bed cells first .. last: water depth, Froude number of the depth-averaged velocity and
// the twist of the bed over the column; with F 351 = 1 the energy level of the free-surface
// algorithms 7 and 9 of F 36; with F 233 = 6 or 7 the mean pressure of the column.
void ComputeColumnAverages(int first, int last);
