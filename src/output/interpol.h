// Output points in the plane, read from "interpol": the values of the computation at these
// points ("interres" and its variants), the discharge per unit width across the point line,
// vertical sections along it for ParaView, the bed-layer profiles under timed points, and
// the thickness-weighted tracer fraction of the upper bed layers.
#pragma once

constexpr int kMaxInterpolPoints = 100000;

// Points 0 .. NoInterpolPoints - 1. NoInterpolPoints is -1 until "interpol" was read and
// -2 when it is missing.
extern int NoInterpolPoints;
extern double InterpolX[kMaxInterpolPoints];
extern double InterpolY[kMaxInterpolPoints];
extern double InterpolValue[kMaxInterpolPoints];  // measured value of an N record, else 1e20
extern double InterpolTime[kMaxInterpolPoints];   // time of a T record
extern int InterpolBreak[kMaxInterpolPoints];     // 1: a C record follows the point
extern int InterpolPending[kMaxInterpolPoints];   // 1: a T point not yet written
extern int InterpolCell[kMaxInterpolPoints];      // nearest top cell (section files)
// Measured points (N records) and the sum of their magnitudes.
extern int NoMeasuredPoints;
extern double MeasuredSum;
// Sum of |computed - measured| bed change of the last "interres" and the number of points
// compared.
extern double BedChangeDeviationSum;
extern int BedChangeComparisons;

// Reads "interpol" (records M x y, N x y value, T time x y, C). Without the file one
// warning line goes to "boogie" and NoInterpolPoints becomes -2.
void ReadInterpolPoints();

// Reads "interpol" at the start of a run whose output settings ask for its points (the point
// series of F 329 and F 48, F 309, the bed-layer profiles), so that a damaged file ends the
// run before any result is written rather than after the results it would follow.
void ReadInterpolPointsIfAsked();

// The point series "interres" (its mode from the 11th value of F 329, F 48 and F 309),
// "interres14", the plan sections "ParaView2c.vtk" and "ParaView2cc.vtk", and the
// cross-sections of the P 18 grid lines. fromDispatcher above 0 numbers "interres". The
// result has no meaning.
int WriteInterres(int fromDispatcher);

// The bed-layer profiles under the T points that fell due since the last call
// ("interres30", and "interres40" with at least three bed layers).
void WriteInterresProfiles();

// The share of the tracer sizes in the bed layers from the top down to the F 433 depth,
// per bed cell (Bfractionsum); only when the first F 433 value is above 0.
void SumFractionClasses();

// The end-of-run line on the measured bed changes, when points were compared.
void LogMeasuredComparison();
