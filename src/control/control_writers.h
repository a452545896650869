// Writers of control files and the grid-change reader.
#pragma once

// Writes the current values of the main data sets into "control.new", a control file that
// reads back into the same values (to the six decimals written). Returns the result of
// closing the file. Ends the process (-4) when "control.new" cannot be created.
int WriteControlNew();

// Sets a uniform level distribution and the W 2 lines 1, inumber / 2 and inumber, and
// writes a minimal "control" from the current grid sizes. Returns the result of closing the
// file. Ends the process (-4) when "control" cannot be created.
int WriteMinimalControl();

// Reads "control" again for Z data sets (new level distribution of the water columns in a
// rectangle of grid points) and P 3. Ends the process on a faulty Z or P 3 data set.
void gridchange();
