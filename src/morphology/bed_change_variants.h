// The bed-level updates of F 255 other than column continuity: in passes (1), corner-averaged
// (3), and from the layer stacks (4 and 5), with the smoothing of the layer stacks between
// columns (F 451).
#pragma once

#include <cstddef>
#include <functional>

// F 255 1: hands every column's Bedmove to its corners like the column continuity, block by
// block in three passes (depositing columns, then columns eroding more than 0.9 of their two
// lowest layers, then the other eroding columns); then the short tail.
void BedChangePasses();
// One column (i, j) with bed cell b of the block whose index ranges are given: its corners move
// by its Bedmove, and with F 132 the water level rises towards the critical depth.
void BedChangeColumn(int i, int j, int b, int istart, int iend, int jstart, int jend);

// F 255 3: every grid point moves by the mean Bedmove of the columns around it, never below
// the lowest movable level; then the short tail.
void BedChangeCorners();

// F 255 4: every grid point takes the mean level (lowest movable level plus stack thickness) of
// the columns around it (plus what a dredging left it below that mean), the two lateral edge lines of a block moving by the bed moves instead;
// on the first step (later 0) the bed-movement plane is left as it is. Then the short tail.
void bedchange4(int later);
// F 255 5: every grid point takes the mean level of the columns around it (plus what a dredging
// left it below that mean), after the sand slide
// and the layer smoothing; then the short tail.
void bedchange5();
// The level F 255 4 and 5 give grid point (i, j) from the stacks: the mean level of the columns
// (i..i+1, j..j+1) that have a layer stack, wet or dry, weighed by their plan areas; false when
// there is none.
bool StackPointLevel(int i, int j, double* level);
// Whether grid point (i, j) is a corner of a column on the edge of a block: the points the
// outflow edge rules (F 222) move.
bool OutflowEdgeBandPoint(int i, int j);

namespace morphology {
// True when the bed change moves the grid's bed points (F 255 0, 1, 3, 4, 5 without F 68 2);
// F 255 2 and F 68 2 leave them and book the movement on the accumulated-movement plane only.
bool GridBedMoves();
// The point of "bedres" (its place i StructCols + j) whose bed stands farthest from where a bed
// change leaves it: its start bed where the grid is `held`, else its start bed plus its
// accumulated movement; only the points `counted(i, j, d)` takes, d the point's distance. The
// number of points of "bedres" where it takes none; `gap` gets the farthest distance.
size_t FarthestFromStartBed(bool held, const std::function<bool(int, int, double)>& counted, double* gap);
}  // namespace morphology
// F 451: a column standing above (below) the mean of its two neighbours in j, then in i, by
// more than F 451 2nd times the width between them gives (takes) layer material to (from) them.
void SmoothBedLayers();
