// The slides of the soil block: the columns that may slide grouped into numbered slides
// (labels in Bflag, slots in BVal), the geometry of every slide (columns, height, length,
// target depth, centre column, reference plane) and the safety factor of the soil above a
// slide surface (cohesion and friction over the gravity and groundwater drive).
#pragma once

// Labels the slide regions of the last block whose special field is 1 and fills the slots and
// their geometry. Ends the run with -4 when the centre column of a slide cannot be found.
void SlideRegions();
// Reference plane of slot m through the bottom-cell centres of the upper and lower column at
// the upper and lower levels (nothing when the two are the same column).
void SlidePlane(int m, int upper, int lower, double zupper, double zlower);
// Level of the reference plane of slot m at the plan position (x, y).
double SlidePlaneLevel(int m, double x, double y);
// Safety factor of the slide in slot m over the first block whose special field is 1; also
// stores the slot's mean resistance, drive and thickness terms and SlideSafety[m].
double SlideSafetyFactor(int m);
