// A closed solid body given as an ASCII STL surface ("stlfile.stl", or "stlfileb.stl" when
// that is missing) turned into a vegetation-zone profile per water column of block 1
// ("vegdata.sl": 1000 inside the body, 0 outside) and bed points ("geodata.sl": the first
// corner of every triangle). The user renames the two into "vegdata" and "geodata".
#pragma once

// 0 when "vegdata.sl" was written, -1 when no triangle was found or the memory was not
// available. Ends the run with -4 when the STL file cannot be read or an output not written.
// Needs the bed cells of block 1.
int ConvertStlToVegdata();
// Level at (x, y) of the plane through the three corners of triangle t (0-based, of the
// triangles read by the last conversion); not finite for a vertical triangle.
double TrianglePlaneLevel(int triangle, double x, double y);
// Orders the crossing levels of every column of block 1 and removes coinciding faces.
void SortColumnLevels();
