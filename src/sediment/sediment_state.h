// Run state of a sediment computation shared by the suspended-sediment solvers, the inflow
// routines, the bed change per bed cell and the morphology time loop: the sediment mass
// accounts of the run (kg unless stated), the per-column inflow water flux, the
// recirculation state of the inlet, and the work arrays the loop owns.
#pragma once

#include <vector>

#include "model/params_gkpw.h"  // kSizeTable

// Mass accounts per size 1..NoSizes (zeroed by the morphology set-up).
extern double SizeInflowMass[kSizeTable];      // entered through inflows and sources
extern double SizeOutflowMass[kSizeTable];     // left through outflow groups
extern double SizeSuspendedStart[kSizeTable];  // in suspension at the run start
extern double SizeSuspendedMass[kSizeTable];   // in suspension now
extern double SizeBedMassStart[kSizeTable];    // in the bed-layer stack at the run start
extern double SizeBedLayerChange[kSizeTable];  // bed-layer mass now minus at the start
extern double BedchangeMass[kSizeTable];       // bed change, kg per unit relative density
extern double SizeMassDefect[kSizeTable];      // relative defect (F 448 modes)
extern double Bvollefttot[kSizeTable];         // volume left per size (multi-layer bed)
extern double ConcMassTotal[kSizeTable];       // suspended volume before a grid move, m3
// What the two-layer update of F 37 1 and 2 (several sizes) left out of each size's bed change
// (kg, the layers' content after the step less before less the step's change): the erosion of a
// size beyond what the active layer held of it, which the update clips at 0 and takes from no
// layer (the suspension keeps it), and the rest.
extern double SizeLayerClipped[kSizeTable];
extern double SizeLayerLeftOut[kSizeTable];
// What the continuity correction of the concentrations after a grid move (F 448) put into the
// suspension of each size (kg; negative where it took mass out): mass that came through no
// boundary and left no bed, a process total.
extern double SizeCorrectionMass[kSizeTable];

// Totals of all sizes.
extern double InflowMassTotal;
extern double OutflowMassTotal;
extern double BedchangeMassTotal;
extern double BedchangeMassStep;  // bed change of the last inner iteration (F 37 3)
extern double NonMovableDefect;
extern double BedOutflowMoveDefect;
// kg the outflow edge rules (F 222) hold the grid's points off the bed the sediment left them,
// each point's total taken whatever its sign (a rise at the inflow and a lowering at the outflow
// do not cancel, as they do in BedOutflowMoveDefect).
extern double BedOutflowMoveGross;
// m3 by which the first step of F 255 4 and 5 moved the grid to the levels of the layer stacks
// besides the bed change (left out of the bed-movement plane and the run's bed balance: no bed
// change of the run; a process total).
extern double StackSettleVolume;
// m3 of the first step's move at the edge points of a restart under F 222 2 or 3: the points that
// rule had set to their start bed at the last step of the run before come back to the stacks. The
// continued run takes it as its own grid change, books it as bed put back at the edge (on "Bed
// outflow move defect" too, where the run before had it), and its bed-movement plane takes it.
extern double StackSettleEdgeVolume;

extern double SuspVolumeChangeDefect;
extern double BedMoveDefectAbs;
extern double BedMoveDefect;
extern double BedVolumeChange;  // m3
extern double MaxDefectPercent;
extern double MaxFractionDefect;
extern double MeanBedThickness;
extern double MeanSolidFraction;
extern double MeanMovableDepth;

// Water flux of the discharge groups through the faces of each column's bottom cell, kg/s,
// inflow positive ([bed cell], valid from the inflow routines to the next step's reset).
extern std::vector<double> Bgroupflux;

// Solid fraction at which the step's bed change of each column (Bbedchange, bulk thickness) is
// given: that of the column's top layer when the change was computed ([bed cell], 0 = F 26).
extern std::vector<double> BchangeSolidFraction;

// Inlet recirculation: the mode (F 174 second value, 2 once the F 377 row is reached), the
// concentration last fed back per size (-1 before the first), the outlet period averages.
extern int RecirculationMode;
extern double RecirculatedConc[kSizeTable];
extern double OutletConcAverage[3][kSizeTable];
extern int OutletAveragePeriod;
extern int OutletAverageCount;

// MeanDepositionDown and MeanDepositionUp (the mean bed rise at the two ends of block 1) are
// read by the water-level updates: they live with the surface state.
#include "model/surface_state.h"

// Sizes the per-bed-cell work arrays of this state to the bed-cell capacity (once per run;
// they only grow) and sets every inlet and outlet value to its start.
void PrepareSedimentState();
// Zeroes every mass account of the run.
void ResetSedimentAccounts();
