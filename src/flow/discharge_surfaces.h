// Surfaces of the discharge groups: the plan points of a group are matched to the nearest
// outer side faces of the grid blocks, and the side faces of the water column behind each
// within the group's level range become the group's inflow or outflow surfaces.
#pragma once

// SetDischargeSurfaces (one group) and SetAllDischargeSurfaces (every group) are declared in
// grid/grid_services.h: the bed cells and the default groups of the grid reader call them.
#include "grid/grid_services.h"

// The alternative matcher: a point must hit the midpoint of an open side of a surface column
// within 1e-5 (squared plan distance); the column is walked down from its top cell, which
// counts as level znumber, to level 2.
void SetDischargeSurfacesByEdge(int g);

// The column of the soil block (the last block whose special field is 1) labelled with the
// slide of slot m (Bflag equal to BVal[m]) whose top face lies nearest the level z, the first
// one on ties: its bed cell, or 0 when no column carries the label, the slot is empty or
// there is no soil block.
int FindNearestLevelColumn(int m, double z);
