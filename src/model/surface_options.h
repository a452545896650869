// What the free-surface method number (F 36, FreeSurfaceOption) means to the model.
// The control file keeps its numbers; the code asks these names. The number picks one of three
// kinds of free surface: a lid (0), surface cells that move column by column with the flow
// through their top cells (1, 11 to 19), and water levels that the free-surface driver moves
// at the grid points between outer steps (2 to 10, 21, 30), or from the columns' collected
// level changes (50).
#pragma once

#include <initializer_list>
#include <string>

#include "model/params_f001_299.h"
#include "model/params_f300_534.h"

// The single methods, by their number in "control".
enum FreeSurfaceMethod : int {
  kLidSurface = 0,                 // lid: levels move only at the reference-cell checks (G 6, every K 1 steps)
  kTopPressureCells = 1,           // surface cells: a column moves by its top cell's pressure head
  kCornerPressureLevels = 2,       // every grid-point level from the relaxed pressure head around it
  kUniformShift = 3,               // every level shifted by the change of the reference level
  kFourNeighbourCorrections = 4,   // four-neighbour equation of the level corrections
  kFluxLevels = 5,                 // flux level equation after the inner loop
  kFluxLevelsInInnerLoop = 6,      // flux level equation at the last inner iteration; ends the driver call
  kEightNeighbourUpwind = 7,       // eight-neighbour equation of the corrections, energy levels, upwind points
  kEightNeighbourCorrections = 8,  // eight-neighbour equation of the level corrections
  kConveyanceLevels = 9,           // conveyance equation of the levels (the driver's own: each column alone)
  kReferenceBackwater = 10,        // reference level from its pressure, then the backwater-type equation
  kTopBalanceCells = 11,           // surface cells: the top cell's flux balance, piezometric face fluxes
  kColumnBalanceCells = 12,        // surface cells: the whole column's horizontal flux balance
  kTopVelocityCells = 13,          // surface cells: the top cell's velocity across the surface
  kKinematicCells = 14,            // surface cells: the kinematic condition on the top face
  kContinuityKinematicCells = 15,  // surface cells: the mean of the top cell's continuity and kinematic change
  kTopContinuityCells = 16,        // surface cells: the top cell's continuity alone
  kWeightedBlendCells = 17,        // surface cells: continuity and kinematic change weighted by F 254 (slides move the soil)
  kBoundedInflowCells = 18,        // surface cells: continuity with the inflow from below bounded by the sides
  kDepthBlendCells = 19,           // surface cells: 15 in fast shallow columns, 12 in slow deep ones
  kFourNeighbourLevels = 21,       // four-neighbour equation of the column levels themselves
  kBackwaterLevels = 30,           // one-dimensional backwater levels along block 1
  kColumnChangeLevels = 50,        // levels from the columns' depth-integrated continuity
};

// The method number, for a switch over the single methods.
inline int SurfaceMethod() { return FreeSurfaceOption; }
inline bool SurfaceMethodIs(int method) { return FreeSurfaceOption == method; }

// A lid: no free-surface method runs in the flow iterations, so the flow must hold its
// continuity, and the surface moves only by the reference-cell update when G 6 gives one.
inline bool RigidLid() { return FreeSurfaceOption == kLidSurface; }
// Any method that moves the surface (everything but the lid).
inline bool FreeSurface() { return FreeSurfaceOption > kLidSurface; }
// A method above the top-cell pressure rule: the lid and rule 1 take the level from the
// pressure head alone, the others from a reference column, a time series or the storage of
// the columns' depth.
inline bool ReferencedSurface() { return FreeSurfaceOption > kTopPressureCells; }

// Surface cells (surface_tfs): every water column moves its corner levels by a change of its
// own, computed from its top cell (1, 11 to 19).
inline bool SurfaceCellMethod() {
  return FreeSurfaceOption == kTopPressureCells ||
         (FreeSurfaceOption >= kTopBalanceCells && FreeSurfaceOption <= kDepthBlendCells);
}
// How a run refers its pressure to the water surface, which a continued run must know of the
// pressure it restores: the surface cells with the surface condition of the pressure correction
// (F 181, the top cells tied to the cell below) hold it at zero at the surface in every step; F 323
// 2 measures it from there at the start and raises the levels by the top cells' head; the other
// rules leave the constant the corner of the grid numbered last chooses. A transient "result"
// records it for the run that goes on from it.
enum SurfacePressureReference : int {
  kPressureFreeOfTheSurface = 0,
  kPressureMeasuredAtStart = 1,
  kPressureHeldAtSurface = 2,
};
inline int RunSurfacePressureReference() {
  if (SurfaceCellMethod() && F181Option > 0 && F357_1 >= 0 && F357_1 <= 2) return kPressureHeldAtSurface;
  if (F323_1 == 2 && FreeSurfaceOption != kReferenceBackwater) return kPressureMeasuredAtStart;
  return kPressureFreeOfTheSurface;
}

// Surface cells moved by the flow (fluxes or velocities) rather than the top pressure: 11 to 19.
inline bool SurfaceCellFlowRule() {
  return FreeSurfaceOption >= kTopBalanceCells && FreeSurfaceOption <= kDepthBlendCells;
}
// Surface cells moved by a mass balance or the kinematic condition (12 to 19): the weight of
// the water is in the levels, so the pressure goes to zero at the surface.
inline bool ZeroSurfacePressureRule() {
  return FreeSurfaceOption >= kColumnBalanceCells && FreeSurfaceOption <= kDepthBlendCells;
}
// Surface cells moved by the kinematic condition at the top cell, in velocity or in balance
// form (13 to 19): the top cells take the top-cell condition of the pressure correction.
inline bool TopCellKinematicRule() {
  return FreeSurfaceOption >= kTopVelocityCells && FreeSurfaceOption <= kDepthBlendCells;
}
// Surface cells whose change holds the top cell's continuity (15 to 19).
inline bool TopCellContinuityRule() {
  return FreeSurfaceOption >= kContinuityKinematicCells && FreeSurfaceOption <= kDepthBlendCells;
}

// Surface cells moved by their column's water balance alone (11, 12, 16, 18): no velocity and
// no upstream corner in the change, so a level pattern that alternates from point to point,
// which no column's mean level sees, is not the flow's and is taken out.
inline bool BalanceOnlyCellRule() {
  return FreeSurfaceOption == kTopBalanceCells || FreeSurfaceOption == kColumnBalanceCells ||
         FreeSurfaceOption == kTopContinuityCells || FreeSurfaceOption == kBoundedInflowCells;
}

// The water-level methods 2 to 10: they keep their column values on the bed cells (made at
// the start of a steady run when none exist) and may take a second reference cell (G 6/62).
inline bool BedCellLevelMethod() {
  return FreeSurfaceOption >= kCornerPressureLevels && FreeSurfaceOption <= kReferenceBackwater;
}
// Every method of the free-surface driver `surface`, which moves the grid-point levels
// between flow iterations: 2 to 10, 21 and 30.
inline bool SurfaceDriverMethod() {
  return BedCellLevelMethod() || FreeSurfaceOption == kFourNeighbourLevels || FreeSurfaceOption == kBackwaterLevels;
}
// The driver methods that the flow drivers call after the inner loop, every F 105 outer
// steps: all but 6, which runs inside the inner loop.
inline bool SurfaceAfterInnerLoop() {
  return SurfaceDriverMethod() && FreeSurfaceOption != kFluxLevelsInInnerLoop;
}
// The driver methods that the bed change calls before it regenerates the grid: 2 to 5, 7 to
// 10 and 30 (not 6, which belongs to the inner loop, nor 21).
inline bool SurfaceAfterBedChange() {
  return SurfaceAfterInnerLoop() && FreeSurfaceOption != kFourNeighbourLevels;
}
// The methods that need bed cells from the set-up of the flow computation on: the surface
// cells (1) and every method numbered above the driver's classic ones (11 and above).
inline bool BedCellsAtFlowSetUp() {
  return FreeSurfaceOption == kTopPressureCells || FreeSurfaceOption > kReferenceBackwater;
}
// The level equations of the driver that read the column averages of the flow (4, 7, 8, 9).
inline bool ColumnAverageEquation() {
  return FreeSurfaceOption == kFourNeighbourCorrections || FreeSurfaceOption == kEightNeighbourUpwind ||
         FreeSurfaceOption == kEightNeighbourCorrections || FreeSurfaceOption == kConveyanceLevels;
}
// The four-neighbour equations of the driver, of the corrections (4) or the levels (21).
inline bool FourNeighbourEquation() {
  return FreeSurfaceOption == kFourNeighbourCorrections || FreeSurfaceOption == kFourNeighbourLevels;
}
// The methods 7 to 10, whose level equations keep couplings beyond the four side neighbours
// (the eight-neighbour equations their diagonal ones) in the second-neighbour coefficient
// arrays, so that these exist without second-order upwinding too.
inline bool SecondNeighbourCoefficients() {
  return FreeSurfaceOption >= kEightNeighbourUpwind && FreeSurfaceOption <= kReferenceBackwater;
}
// The methods that use the columns' energy level (F 351): 7 and 9.
inline bool EnergyLevelMethod() {
  return FreeSurfaceOption == kEightNeighbourUpwind || FreeSurfaceOption == kConveyanceLevels;
}
// Every number that selects a method at all (0 to 19, 21, 30, 50); the others leave the
// surface where the grid puts it.
inline bool KnownSurfaceMethod() {
  return (FreeSurfaceOption >= kLidSurface && FreeSurfaceOption <= kDepthBlendCells) ||
         FreeSurfaceOption == kFourNeighbourLevels || FreeSurfaceOption == kBackwaterLevels ||
         FreeSurfaceOption == kColumnChangeLevels;
}

// The level method of the run as a message names it: "F 36 9", or "F 36 21 with F 323 2" where
// F 323 hands the update to the switch or to the pressure-head levels.
inline std::string LevelMethodName() {
  std::string name = "F 36 " + std::to_string(SurfaceMethod());
  if (F323_1 == 1 || F323_1 == 2) name += " with F 323 " + std::to_string(F323_1);
  return name;
}

// The methods of `methods` a message may advise, as "F 36 a or F 36 b" ("F 36 a, F 36 b or F 36 c"):
// all but the one the run takes, which the advice of its own stop must not name; empty when
// none is left.
inline std::string OtherSurfaceMethods(std::initializer_list<int> methods) {
  std::string text;
  size_t left = 0;
  for (int m : methods) left += m != FreeSurfaceOption;
  size_t k = 0;
  for (int m : methods) {
    if (m == FreeSurfaceOption) continue;
    if (k > 0) text += k + 1 == left ? " or " : ", ";
    text += "F 36 " + std::to_string(m);
    ++k;
  }
  return text;
}
