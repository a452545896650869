// The weir as an obstacle surface: two polylines of "weir.txt" (a point of the upper line
// and the matching point of the lower line per row) become the closed triangulated surface
// "weir.stl" (ASCII STL) that the grid tools read as an obstacle.
#pragma once

// Task letter Z. Returns 1 when "weir.txt" cannot be opened (nothing is written), 0 after
// writing "weir.stl". A "weir.stl" that cannot be created ends the process with -3.
int WriteWeirStl();
