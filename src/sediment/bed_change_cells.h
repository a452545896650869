// Bed-level change of every water column from the sediment exchange at its bed in one
// morphology time step, with the update of the two-layer bed (active layer 1 on the
// inactive layer 0): Bedmove[b] (m, positive = deposition) and the run's bed-change mass.
#pragma once

// F 37 1: from the mass balance of the bottom cell (what its neighbours bring minus what stays
// suspended). ref is the reference layer thickness, also the thickness the active layer is
// filled up to.
void BedChangeFromMassBalance(double ref);
// F 37 2: settling at the bed minus the pick-up from the bed.
void BedChangeFromBedFlux(double ref);
// F 137: the mass balance with the extra face neighbours.
void BedChangeFromMassBalanceExtra(double ref);

// Message writers of the several-size update.
void LogSumGWarning(double SumG, int b, double bedmove);
void LogTSCFractionError(int iter, int b, int c, int s, double bedmove, double thick2, double SumG, double midA);
