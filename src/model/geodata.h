// The loaded bed points ("geodata" and its kin): filled by the bed-point reader and the
// grid editor, written back by the main window's "Save geodata".
#pragma once

// Number of points in use; the arrays hold them at 0 .. NoGeoPoints - 1.
extern int NoGeoPoints;
// x and y in metres (after the F 225 scaling and shift), z the bed level in metres. Null
// until the first reading makes them.
extern double* GeoX;
extern double* GeoY;
extern double* GeoZ;
