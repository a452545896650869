// Dredging, dumping and feeding of sediment by the operations of the file "bagger": each
// operation acts inside its time window on the columns of its areas (or on the whole of block
// 1) and logs the volume it moved in "bag_res".
#pragma once

// Reads "bagger" when the operations are not loaded (after every reading of "control"),
// then applies every operation whose window holds the present time.
void ComputeDredging();
// The time window of operation op (0-based) as read from its T record; false when no such
// operation was read.
bool DredgingOperationWindow(int op, double* start, double* end);
// Under the bed changes that take the grid's bed from the layer stacks (F 255 4 and 5) a
// grid point's level is the mean of the columns around it, which cannot hold a dredged
// rectangle's edge: the dredging keeps, per grid point, how far it left the point from that
// mean, and the bed change adds it. 0 where no dredging acted.
double DredgedPointOffset(int i, int j);
