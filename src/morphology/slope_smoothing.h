// Smoothing of the bed by the rules of F 144, and the transfer of bed material between two
// grid points through the two top layers of the columns around them (used by the sand slide).
#pragma once

#include "model/params_gkpw.h"  // kSizeTable

// Option 5 smooths the column moves Bedmove before a bed-change update; options 1, 3, 6 and 9
// to 14 move the grid-point bed levels (and the bed-movement plane) after it. Other options do
// nothing.
void SmoothBedLevels();

// Work sums of a slide transfer: [0] the volume taken, [s] per size (after the transfer, the
// size fractions of the material moved).
extern double SlideMoved[kSizeTable];
// Largest thickness a slide deposit lets the top layer grow to (nothing sets it: the top layer
// keeps its thickness and the rest goes to layer 0).
extern double TopLayerCapacity;

// Moves thickness x from grid point (i1, j1) to the neighbouring point (i2, j2): b1..b4 are the
// bed cells of the columns around the giving point, b1 and b2 also lie around the receiving
// point, whose other two columns are b5 and b6 (0 = none; b1 always present).
void SlideTransferSediment(double x, int b1, int b2, int b3, int b4, int b5, int b6, int i1, int j1, int i2, int j2);
// Takes thickness x from the top of bed cell b (at most what its two layers hold) into
// SlideMoved, per size as volume; the top layer keeps its thickness, refilled from the layer
// below. Returns the thickness taken.
double SlideTakeSediment(int b, double x);
// Puts thickness x of the material in SlideMoved onto bed cell b.
void SlidePutSediment(int b, double x);
