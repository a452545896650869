// Preparation of the near-bed turbulence and of the bed-shear map Bshear[i][j] before the
// transport formulas take the bed shear of each water column. Run in this order, each when
// its data set is set: SetInflowCellK (F 320), BedShearForSediment (F 499),
// MinimumInflowK (F 512), NearBedKMax (F 189).
#pragma once

// k of the bottom cells at the faces of the discharge groups taken from the cell one (or two)
// inside the domain: inflow groups copy it, outflow groups (F 320 >= 20) take the smaller one.
void SetInflowCellK();

// Bed shear per column of the active blocks by method F 499: 1 300 k reduced for bed forms
// (normalised per grid line), 2 the log law, 3 the water-surface slope, 4 the larger of log law
// and 300 k, 5 their geometric mean, 6 the mean of log law, slope and 300 k.
void BedShearForSediment();

// k raised by F 512 / 300 in the bottom cells of outflow faces where the column is shallower
// than the second value of F 512.
void MinimumInflowK();

// Bed shear per column of the active blocks from the largest k of the cells whose centre lies
// within the roughness height (the top cell never counts).
void NearBedKMax();
