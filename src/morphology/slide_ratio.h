// How close each cell of the soil block is to failure while the soil is solved with the
// flow equations (the pressure of a cell stands for its soil stress): the driving shear stress
// on the cell's bottom face over its Mohr-Coulomb strength in Cslideratio, a failure counter
// in Cslidecount and the level of the failure surface of each column in Bslidelevel. The flow
// driver runs the variant of F 289 (first value 0 to 3) in every inner iteration.
#pragma once

// F 289 0: ratio of the slope-driven shear plus the inertia of the soil, relaxed 0.9 / 0.1 and
// smoothed east-west; counters move by one.
void FailureRatioSlope(int block);
// F 289 1: the ratio solved as a field whose neighbour mean differs from it by the local
// excess of shear over strength.
void FailureRatioEquation(int block);
// F 289 2: ratio of the slope-driven shear, relaxed 0.95 / 0.05, smoothed and capped.
void FailureRatioSlopeSmoothed(int block);
// F 289 3: ratio from the difference of the horizontal pressure loads of the neighbouring
// columns; a counter grows by the integer part of the ratio.
void FailureRatioPressure(int block);
// Pressure times height summed down the column from a cell, while the cells lie above the
// water level (W 1 third value); a cell cut by the water level counts from reference level
// zref up to its top.
double PressureLoadAboveWater(int cell, double zref);
