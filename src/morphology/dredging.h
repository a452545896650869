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
