// Inner iterations of the suspended-sediment equations of a morphology time step: each size
// is solved over the active cells and, in the bottom cell of every water column, coupled to
// the bed, by the coupling of F 37 (1 the bottom cell fixed between what the bed can supply
// and what settles; 2 the pick-up from the bed as a source; 3 the pick-up with the bed
// change per size inside the iterations). With the helpers of the time loop: the block-group
// ranges, the suspended mass kept over a grid move, and the time step from the discharge.
#pragma once

#include <functional>

// F 37 1, one size and several sizes.
void SolveConcLimitedOneSize();
void SolveConcLimitedSizes();
// F 37 2, one size and several sizes.
void SedimentIterationsSingleSize();
void SedimentIterationsV2();
// F 37 3 (any number of sizes); returns the new BedchangeMassTotal.
double SedimentSolverV3();

// Side-slope transport of the layered bed (F 78 2 to 4 and 31 to 39): the central coefficient
// of `from` lets size s out at `rate` (kg/s per unit of concentration), and `to` receives rate
// times the concentration `from` holds at every pass of SedimentSolverV3, so what one cell
// gives the other takes. The list is cleared every time step.
void ClearSideSlopeGains();
void AddSideSlopeGain(int s, int from, int to, double rate);
// Adds (sign 1) to the sources of size s what the listed cells give at their present
// concentration, or takes the same amounts back (sign -1) after the solve.
void ApplySideSlopeGains(int s, int sign);

// 1 / (summed saturation c_s / Bconc_s of bed cell b) when that lies in 0.02..1, else 1.
double CapacitySharingFactor(int b);

// ConcMassTotal[s] = suspended volume of every size before a grid move.
void sumConcGridMove();
// Scales every size back to ConcMassTotal after the grid move (F 448: with its defect).
void scaleConcGridMove2();

// Makes the blocks for which member(n) holds active and the others inactive, and sets the
// cell, surface and bed-cell ranges from the first to the last of them; without any,
// FirstCell is 0 and the other bounds keep their values. Returns whether any block belongs.
bool SelectMarkedBlocks(const std::function<bool(int)>& member);

// The cell, surface and bed-cell ranges and the blocks' active flags of block group `group`
// (the whole grid without G 25).
void SelectBlockRange(int group);

// What the neighbours of the bottom cell c of bed cell b bring of size s (the coefficients of
// the last assembly times their concentrations) plus its bed source Bsource; `lists` adds the
// extra face neighbours of F 137.
double BottomNeighbourSum(int s, int b, int c, bool lists);

// TimeStep from the discharge of group 1 (F 350); keeps the previous step while that
// discharge is 0. Returns the time step.
double SedimentTimeStepFromDischarge();
