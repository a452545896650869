// Surfaces of the discharge groups: the plan points of a group are matched to the nearest
// outer side faces of the grid blocks, and the side faces of the water column behind each
// within the group's level range become the group's inflow or outflow surfaces.
#pragma once

// Rebuilds the surface list of group g (1..9): surf, surfaces and area; the listed faces get
// Fflagflow 1 and their cells CgroupMark g (inflow) or -g. A group that matches no face logs
// the zero-area warning and keeps an empty list.
void SetDischargeSurfaces(int g);

// Clears CgroupMark and rebuilds the lists of every group with a discharge and points; with
// F 174 or "inflow" sections also the level of every listed surface (ncells).
void SetAllDischargeSurfaces();


// The alternative matcher: a point must hit the midpoint of an open side of a surface column
// within 1e-5 (squared plan distance); the column is walked down from its top cell, which
// counts as level znumber, to level 2.
void SetDischargeSurfacesByEdge(int g);
