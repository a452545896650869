// Two small measures of the river in block 1, read by the water-surface trace and the
// braiding statistics.
#pragma once

// Mean number of channels per cross-section of block 1 (cross-sections i = F 368 first
// value .. iend): along each, runs of columns whose bed shear stress (300 k of the bottom
// cell) exceeds the F 368 third value; a run ends where the stress is at or below the second
// value and counts when it is at least F 368 sixth value columns long (also at the last
// column). The count divided by the number of cross-sections (+ 1e-20).
double CountChannels();
// Mean of the positive water depths (surface minus bed level) over the grid points of
// block 1; 0 when all are dry.
double MeanWaterDepth();
