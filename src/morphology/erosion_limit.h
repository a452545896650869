// How deep a column may erode in the present step (the three-layer sediment solver asks it per
// bed cell), and two small plan-vector helpers.
#pragma once

// Minus the depth bed cell b may erode this step (0 or negative), chosen by F 447 from the
// step's bed change, the grain sizes or the layer thicknesses; dref is the largest grain
// diameter and fallback the limit of the previous bed cell (used by unknown F 447 values).
// Also sets BlayerLimit[b] to the lowest layer that depth reaches (layer 0 is never counted).
double BedChangeLimit(int b, double dref, double fallback);

// a d - b c: the z component of the cross product of the plan vectors (a, b) and (c, d).
double CrossProduct2D(double a, double b, double c, double d);
// asin(|a e - b d| / sqrt((c e)^2 + (c d)^2 + (a e - b d)^2)), in radians between 0 and pi/2.
double AngleFromComponents(double a, double b, double c, double d, double e);
