// Bed points: the scattered survey points (x, y, z) of the bed, read from one of the files
// "geodata", "geodatk", "geodatm", "geodatn", "lumbrix" (or "geodata.mpi%d" with F 308).
// Unlike the rest of the model the points are numbered from 0.
#pragma once

#include "model/geodata.h"

// Finds the bed-point file of the case, counts its points, makes the four arrays anew
// (zero-filled, NoGeoPoints + 5002 elements; the arrays of an earlier read are left alone
// for whoever still holds them) and reads the points; logs what it did in "boogie.bed".
// A missing file leaves the points as they were. A "lumbrix" raster read while no block
// exists also becomes block 1 of the structured grid. Format errors of "lumbrix" and
// "geodatk" line numbers that fall outside the arrays end the process with -1.
void ReadGeodata();
