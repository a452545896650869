/*
 * Defines the bed-point globals in their no-points state: zero counts, null arrays.
 */
#include "model/geodata.h"

int NoGeoPoints = 0;
double* GeoX = nullptr;
double* GeoY = nullptr;
double* GeoZ = nullptr;
int* GeoMark = nullptr;
int GeoCapacity = 0;
