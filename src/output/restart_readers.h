// The parts of the restart reader, for the tests.
#pragma once
#include <cstdio>

// Reads an open "bedres" file: header, column lines, then rebuild() (grid regeneration,
// geometry and bed cells), then the bed-cell lines. Ends the process on grid sizes that
// differ (-3) and on an index outside its table (-1).
void ReadBedres(FILE* f, const char* name, void (*rebuild)());
// The rebuild of the restart reader: the grid regenerated from the levels in zval
// (Unstructure), its geometry (metric) and its bed cells (BedMake).
void RebuildGridFromLevels();
// Reads an open text result file. Returns the number of cell records read, or -1 when the
// counts of its U record do not fit the grid (the report is in "boogie").
int ReadResultText(FILE* f, const char* name);
