// The soil block under block a for sand slides (F 236 above 1) and the groundwater table
// (F 262 above 0): the same grid points, from the soil's lower limit up to the bed, as a
// block of its own two empty grid lines beyond block a in j.
#pragma once

// 0 until the first soil block of the process has copied its columns (then 1, never reset):
// the first copy starts the slide level at the bed and clears plane 7 of Surfaces.
extern int SoilBlockInitialised;

// Builds, or rebuilds in place, the soil block a + 1 behind the cells of block a. Every soil
// column has a thin bottom cell below the slide level (plane 5 of Surfaces) and, where the
// soil above the slide level is thick enough, upper cells from the slide level to the bed.
// Returns 0, or minus the largest of NoCells, NoSurfaces and NoPoints after the F 65 report
// when the capacities are reached. Ends the run (-1) when block a + 1 is a block of the grid
// and (-44) when the soil block would reach the last grid line in j of G 1.
int AppendSlideBlock(int a);
// A plainer form: one cell per soil column from its bottom to the bed, no layering.
int AppendSlideBlock2(int a);
