// Bed levels of the structured grid from the scattered bed points: for each grid point the
// nearest bed point in each of the four quadrants around it, weighted by distance.
#pragma once

// Gives every grid point i = istart-1 .. iend, j = jstart-1 .. jend of the blocks with their
// own levels (ownlevels 1, appendkind not 1, gridlevel 0) a bed level zval[i][j][1], reading
// the bed points first when none are loaded. F 47: snapping distance of debug mode D and
// half-width of the search window; F 129: 1 diagonal weighting, 2 the distance test (a point
// farther than twice the column size from every bed point gets -1e10) and the fill of such
// points along i in block 1. Logs to "boogie.bed". Always returns 0.
int InterpolateBed();

// Bed levels of nested blocks onto the grid points of the blocks of a lower level that lie
// inside them: each such point takes the bed level and plane 1 of the nested column whose
// bottom cell has the nearest centre.
void CopyNestedBedToParent();
