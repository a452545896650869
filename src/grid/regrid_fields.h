// Moving the flow and concentration fields onto a regenerated grid.
#pragma once

// Carries the saved old fields column by column onto the new cells, fills columns that
// have just become wet, applies the slide-block rules; does nothing unless
// RegridFieldsFlag is 1. Ends at pause checkpoint 40.
void RegridFields();

// Fill the bottom cell of every newly wet column from its neighbours (F 147, third value).
void ExtrapolateFromOldColumns();
void ExtrapolateFromNeighbourCells();
void ExtrapolateFromNeighbourColumns();
// Reports doubtful pressures of newly wet columns (debug letter D).
void CheckExtrapolatedPressure();
