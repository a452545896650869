// Moving the flow and concentration fields onto a regenerated grid.
#pragma once

// Carries the saved old fields column by column onto the new cells, fills columns that
// have just become wet, applies the slide-block rules; does nothing unless
// RegridFieldsFlag is 1. Ends at pause checkpoint 40.
void RegridFields();

// After a steady run's surface regrid, once the first face fluxes of the new grid are
// formed from the carried fields: every wet column that got deeper keeps its pressure about
// the new surface's hydrostatic level, the flow's part scaled by the square of the depth
// ratio (old over new). Columns whose depth did not grow, newly wet columns, transient and
// sediment runs, and a pressure that is not piezometric (F 181, F 135) keep what they were given.
void ScaleDeepenedColumnsPressure();

// Fill the bottom cell of every newly wet column from its neighbours (F 147, third value).
void ExtrapolateFromOldColumns();
void ExtrapolateFromNeighbourCells();
void ExtrapolateFromNeighbourColumns();
// Reports doubtful pressures of newly wet columns (debug letter D).
void CheckExtrapolatedPressure();
