// The order in which the serial sweeps of a linear solver take the cells: the grid lines j of
// each block from both banks towards the middle, so that a bed and its mirror image across the
// channel make the same updates.
#pragma once

#include <vector>

// A stretch of cells first..last of one grid line j of a block, as the serial sweeps take them:
// the lines of a block from both banks towards the middle (the first, the last, the second,
// the one before the last, ...), each along i in the cell order. `partner` is the index in the
// list of the line taken just before this one whose values from before that line's update this
// one reads (the two read each other: the middle two, or lines two apart with the
// second-neighbour stencil), -1 where it reads the values as they stand. A forward pass takes
// the lines in the list's order; a backward pass the pairs in reverse, the second line of a
// pair first and then its partner, reading the second's values from before the pair, each line
// backwards along i. A bed and its mirror image across the channel then make the same updates.
struct SweepLine {
  int from;
  int to;
  int partner;
};
// The lines of first..last in that order (a cell without a column a line of its own); false,
// and none, where the grid gives no lines (interface lists, no columns): sweep in the cell order.
bool MirrorSweepLines(int first, int last, std::vector<SweepLine>* out);
