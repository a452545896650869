// Neighbour coefficients of the suspended-sediment equations from the water fluxes, the eddy
// viscosity and the fall velocity of each size (settling carries sediment down through every
// vertical face), by the upwind scheme with the power law, or the second-order upwind scheme
// (K 6 / F 63 of the sediment equation). Each routine works on the surfaces first..last.
#pragma once

// One size (size 1): Cas, Cae, Can, Caw, Cab, Cat and the second-upwind arrays.
void SedimentCoefficients(int first, int last);
// Several sizes or F 37 3: shared horizontal coefficients, per-size Cabm and Catm.
void SedimentCoefficientsMulti(int first, int last);
// F 78 5..9: per-size coefficients on all six sides (upwind only).
void SedimentCoefficientsAlt(int first, int last);
// F 78 5..9: the bed-slope transport between neighbouring bottom cells, added to the per-size
// side coefficients and to Capm.
void SedimentSlopeTerms(int first, int last);
// One size: the horizontal coefficients anew from the present fluxes (no settling, no
// Schmidt number, no power law).
void SedimentCoefficientTerms(int first, int last);
// Second-order scheme, one size: the faces' share of the upwind extrapolation set again on the
// present concentrations, the neighbour coefficients, the upwind cells' central coefficients
// (`central`, cells held fixed left alone) and the bottom cells' held coefficient (`held` by bed
// cell, `bed_of` the bed cell of each cell; both may be null) moved with it.
void LimitSecondOrderAgain(double* central, double* held, const int* bed_of);
