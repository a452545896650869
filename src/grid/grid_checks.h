// Diagnostic checks of the unstructured topology over the active ranges. They only report
// in "boogie"; neither changes the grid nor stops the run (a number outside its table is the
// exception: it ends the run with -1 before it is used).
#pragma once

// Neighbour symmetry, faces and their corner points of every active cell: each failure
// appends "Error %d in grid for cell %d\n" and shows it in the status line.
void CheckUnstructuredGrid();

// Faces and side codes of every active cell and the side codes of every active surface,
// reported in words, then the two closing lines. Does nothing with F 488 above 0.
void CheckGridConnectivity();
