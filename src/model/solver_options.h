// What the numbers of the water solver's options mean to the model: the multigrid levels of
// the pressure solver (F 168, MultigridOption), the fast water solver (F 170, F170Option) and the
// pressure-velocity coupling of the outer driver (F 171, F171Option). The control file keeps
// their numbers; the code asks these names.
#pragma once

#include "model/params_f001_299.h"

// F 168: the number of multigrid levels; 0 (or less) solves the pressure without them.
inline int MultigridLevelLimit() { return MultigridOption; }
// Multigrid levels are built and the K 5 corrections 10 to 12 apply.
inline bool MultigridCorrections() { return MultigridOption > 0; }
// Two levels or more: the merged levels are solved as well, and a restart after divergence
// starts the flow from rest.
inline bool MergedMultigridLevels() { return MultigridOption > 1; }
// The flushing after divergence drops to a single level.
inline void DropToOneMultigridLevel() { MultigridOption = 1; }
// The alternative driver starts every call from the levels as read.
inline void RestoreMultigridLevelsAsRead() { MultigridOption = MultigridOptionRead; }

// F 170: 1 selects the fast coupled water solver (the reader refuses numbers above 1); 0 the
// segregated drivers. A negative number, which the reader lets through, selects neither here.
inline bool FastWaterSolver() { return F170Option > 0; }
inline bool SegregatedWaterSolver() { return F170Option == 0; }

// F 171: the pressure-velocity coupling of the outer driver.
enum PressureCouplingKind : int {
  kSimpleCoupling = 0,                  // SIMPLE: momentum, then the pressure correction
  kSimplecCoupling = 1,                 // SIMPLEC: the relaxed 1/aP in the velocity correction of U
  kPressureEquationCoupling = 2,        // a pressure equation before the momentum and the correction
  kSecondCorrectorCoupling = 3,         // SIMPLE with a second corrector
  kPressureEquationOnly = 4,            // a pressure equation before the momentum, no pressure correction
  kVelocityReconstructionCoupling = 5,  // a pressure equation and the velocities reconstructed from it
};

inline bool SimplecCoupling() { return F171Option == kSimplecCoupling; }
// Any coupling but SIMPLE keeps the relaxed 1/aP.
inline bool RelaxedInverseKept() { return F171Option > kSimpleCoupling; }
// SIMPLE and SIMPLEC (and any number below): the pressure correction is added to the pressure.
inline bool PressureFromCorrection() { return F171Option <= kSimplecCoupling; }
// The couplings that solve a pressure equation before the momentum (2, 4, 5).
inline bool PressureEquationStepCoupling() {
  return F171Option == kPressureEquationCoupling || F171Option == kPressureEquationOnly ||
         F171Option == kVelocityReconstructionCoupling;
}
// 5: the velocities come from the pressure equation; no momentum step.
inline bool VelocityReconstructionCoupling() { return F171Option == kVelocityReconstructionCoupling; }
// The couplings that correct the pressure after the momentum step (all but 4 and 5).
inline bool PressureCorrectionStepCoupling() {
  return F171Option != kPressureEquationOnly && F171Option != kVelocityReconstructionCoupling;
}
inline bool SecondCorrectorCoupling() { return F171Option == kSecondCorrectorCoupling; }
