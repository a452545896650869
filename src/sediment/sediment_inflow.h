// Sediment entering and leaving through the discharge groups: the inflow concentrations
// (constant, from the time series, fed back from the outlet, or from the spatial
// polynomials of "inspace") put into the equations of the cells beside the inflow faces, the
// outflow water of the bottom cells for the fixed-bottom coupling, and the mean bed rise at
// the two ends of block 1.
#pragma once

#include <vector>

// A run starts with no note of the inflow said yet (the M records of "timei" beside M data sets).
void ResetSedimentInflowNotes();
// One size (F 37 1 or 2): the inflow terms into Cap and Csource.
void SetInflowConcOneSize();
// Size s: the inflow terms into Capm[s] and Csourcem[s].
void SetInflowConcSize(int s);
// The water (kg/s) the last inflow terms handed to each cell beside an inflow face, indexed by
// cell (0 elsewhere).
const std::vector<double>& InflowWaterOfCells();
// The water (kg/s) that leaves through each outflow face, indexed by face (0 elsewhere): what the
// face's cell receives through its other faces, shared by area among the cell's outflow faces;
// none where the cell receives none. The outflow books and the bottom cells of the fixed-bottom
// coupling under a held flow let the water out alike.
std::vector<double> OutflowFaceWater();
// F 37 1: the water leaving each bottom cell through the outflow groups and the nested-block
// boundaries, added to Bcapm[s].
void AddSedimentInflow(int s);
// MeanDepositionDown and MeanDepositionUp of block 1.
void MeanDepositionEnds();
