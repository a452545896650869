// What the sediment computation number (F 37, FlagTSC) means to the model.
// The control file keeps its numbers (the reader takes 0 to 3); the code asks these names.
// 0 computes water alone; 1 and 2 couple the suspended sediment and the bed change in the
// sediment time loop, 1 with the concentrations held to the bed's capacity and the bed changed
// by the cells' mass balance, 2 with the bed changed by the bed fluxes; 3 runs the morphology
// time loop with bed layers and several grain sizes.
#pragma once

#include "model/params_f001_299.h"

enum SedimentComputationKind : int {
  kWaterOnly = 0,            // no sediment: the water flow alone
  kMassBalanceCoupling = 1,  // concentrations held to the capacity, bed change from the cells' mass balance
  kBedFluxCoupling = 2,      // bed change from the bed fluxes, a two-layer bed with the movable thickness on top
  kLayeredMorphology = 3,    // the morphology time loop with bed layers and several grain sizes
};

// The number, for the log lines that print it.
inline int SedimentComputation() { return FlagTSC; }

// No sediment is computed (F 37 0): the water flow alone.
inline bool WaterOnly() { return FlagTSC == kWaterOnly; }
// Any sediment computation (F 37 1 to 3).
inline bool SedimentComputed() { return FlagTSC > kWaterOnly; }
// The coupling that holds the concentrations to the capacity (F 37 1).
inline bool MassBalanceCoupling() { return FlagTSC == kMassBalanceCoupling; }
// The coupling that changes the bed by the bed fluxes (F 37 2).
inline bool BedFluxCoupling() { return FlagTSC == kBedFluxCoupling; }
// The morphology time loop with bed layers and several sizes (F 37 3); the other numbers keep
// the two-layer bed of the plain sediment loop.
inline bool LayeredMorphology() { return FlagTSC == kLayeredMorphology; }
