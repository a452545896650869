/*
 * Defines the global accounts and inlet recirculation state that the sediment routines share, and
 * brings them back to a starting state. Inflow routines add to the mass totals and to the bed-cell
 * water flux, while the recirculation step reads and rewrites the fed-back concentrations.
 * Clearing is split between a set-up routine, an account reset and a run-start hook, and the three
 * cover different variables.
 */
#include "sediment/sediment_state.h"

#include <algorithm>

#include "control/params.h"
#include "model/capacity.h"
#include "model/run_start.h"

double SizeInflowMass[kSizeTable];
double SizeOutflowMass[kSizeTable];
double SizeSuspendedStart[kSizeTable];
double SizeSuspendedMass[kSizeTable];
double SizeBedMassStart[kSizeTable];
double SizeBedLayerChange[kSizeTable];
double BedchangeMass[kSizeTable];
double SizeMassDefect[kSizeTable];
double Bvollefttot[kSizeTable];
double ConcMassTotal[kSizeTable];
double SizeLayerClipped[kSizeTable];
double SizeLayerLeftOut[kSizeTable];
double SizeCorrectionMass[kSizeTable];

double InflowMassTotal = 0.0;
double OutflowMassTotal = 0.0;
double BedchangeMassTotal = 0.0;
double BedchangeMassStep = 0.0;
double NonMovableDefect = 0.0;
double BedOutflowMoveDefect = 0.0;
double BedOutflowMoveGross = 0.0;
double StackSettleVolume = 0.0;
double StackSettleEdgeVolume = 0.0;
double SuspVolumeChangeDefect = 0.0;
double BedMoveDefectAbs = 0.0;
double BedMoveDefect = 0.0;
double BedVolumeChange = 0.0;
double MaxDefectPercent = 0.0;
double MaxFractionDefect = 0.0;
double MeanBedThickness = 0.0;
double MeanSolidFraction = 0.0;
double MeanMovableDepth = 0.0;

std::vector<double> Bgroupflux;
std::vector<double> BchangeSolidFraction;

int RecirculationMode = 0;
double RecirculatedConc[kSizeTable];
double OutletConcAverage[3][kSizeTable];
// Selects the row of OutletConcAverage being summed; it reaches 3 once the last period is closed,
// and from then on nothing more is added.
int OutletAveragePeriod = 0;
int OutletAverageCount = 0;


void PrepareSedimentState() {
  const size_t n = static_cast<size_t>(std::max(BedCellCapacity, 1));
  // Growing keeps the fluxes already stored, whereas the solid fractions below are all set back to
  // 0.
  if (Bgroupflux.size() < n) Bgroupflux.resize(n, 0.0);
  BchangeSolidFraction.assign(n, 0.0);
  RecirculationMode = F174Option3;
  for (int s = 0; s < kSizeTable; ++s) {
    // Negative marks "nothing fed back yet": Recirculate then seeds the value with the current
    // outlet concentration O, so mode 3 starts at 0.99 O + 0.01 O = O. A 0 here would pass as a
    // real concentration and give 0.01 O.
    RecirculatedConc[s] = -1.0;
    for (auto& row : OutletConcAverage) row[s] = 0.0;
  }
  OutletAveragePeriod = 0;
  OutletAverageCount = 0;
}

// Leaves ConcMassTotal and the two stack-settling volumes untouched; the run-start hook clears
// those itself.
void ResetSedimentAccounts() {
  for (double* a : {SizeInflowMass, SizeOutflowMass, SizeSuspendedStart, SizeSuspendedMass, SizeBedMassStart,
                    SizeBedLayerChange, BedchangeMass, SizeMassDefect, Bvollefttot, SizeLayerClipped, SizeLayerLeftOut,
                    SizeCorrectionMass})
    std::fill(a, a + kSizeTable, 0.0);
  InflowMassTotal = OutflowMassTotal = BedchangeMassTotal = BedchangeMassStep = 0.0;
  NonMovableDefect = BedOutflowMoveDefect = BedOutflowMoveGross = SuspVolumeChangeDefect = BedMoveDefectAbs = BedMoveDefect = 0.0;
  BedVolumeChange = MaxDefectPercent = MaxFractionDefect = 0.0;
  MeanBedThickness = MeanSolidFraction = MeanMovableDepth = 0.0;
}

namespace {
// A run starts with empty books and none of the outlet averages of a run before it.
const RunStartReset kFreshRun([] {
  ResetSedimentAccounts();
  std::fill(ConcMassTotal, ConcMassTotal + kSizeTable, 0.0);
  StackSettleVolume = StackSettleEdgeVolume = 0.0;
  Bgroupflux.clear();
  BchangeSolidFraction.clear();
  RecirculationMode = 0;
  std::fill(RecirculatedConc, RecirculatedConc + kSizeTable, 0.0);
  for (auto& row : OutletConcAverage) std::fill(row, row + kSizeTable, 0.0);
  OutletAveragePeriod = OutletAverageCount = 0;
});
}  // namespace
