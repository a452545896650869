// Sediment sliding down steep lateral slopes into the lower neighbouring cells, added to the
// suspended-sediment equations of every size before they are solved (layered bed, F 37 3);
// columns of block 1 only.
#pragma once

// F 78 2 to 4: a column steeper than 0.02 sends sediment to its lowest neighbour and the next
// lower one, shared by their drops.
void SideSlopeTransport();
// F 78 21 to 29: an edge column steeper than 0.1 moves part of its source (never more than it
// holds) to its lowest neighbour.
void SideSlopeTransport2();
// F 78 31 to 39: the same as a coefficient moved from the lowest neighbour to the edge column.
void SideSlopeTransport3();
// Codes 12 and 13: sediment only leaves steep edge columns (an extra central coefficient).
// Returns 0.
double SideSlopeSource();
