// The loaded bed points ("geodata" and its kin): filled by the bed-point reader and the
// grid editor, written back by the main window's "Save geodata". Unlike the rest of the
// model the points are numbered from 0.
#pragma once

extern int NoGeoPoints;   // points 0 .. NoGeoPoints - 1; 0 = no points loaded
// x and y in metres (after the F 225 scaling and shift), z the bed level in metres. Null
// until the first reading makes them.
extern double* GeoX;
extern double* GeoY;
extern double* GeoZ;
extern int* GeoMark;      // per-point mark (0 as read; the triangle marking sets 1)
extern int GeoCapacity;   // elements of the four arrays: NoGeoPoints + 5002 at the last read
                          // (the spare elements take points that the grid editor adds)
