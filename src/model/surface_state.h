// State of the free surface shared across subsystems: the water-level reference, the factors
// that scale pressure-derived level changes, the water-volume balance of a surface change
// and the bed rise at the ends of the main block that raises the reference levels.
#pragma once

// Reference water level (m) and pressure (Pa) of the reference column; the level is -1e20
// until the first surface update sets it.
extern double GlobZRef;
extern double GlobPresRef;
// The pressure the reference column's top cell would have at the water surface (its pressure
// less the head of its half height): the datum of a pressure measured from the surface. The
// pressure field's constant is the solver's, and a bed and its mirror image settle at constants
// apart; set with the reference (ReferenceSurfacePressureSet 1).
extern double ReferenceSurfacePressure;
extern int ReferenceSurfacePressureSet;
// Below this a water level is no level: the values that stand for "none" (-1e20, -1e30) or a
// tenth of them, far below any bed.
constexpr double kNoLevel = -1e10;
// The reference level holds a level (not its "unset" value of -1e20).
inline bool ReferenceLevelSet() { return GlobZRef > kNoLevel; }
// Level and pressure of the second reference; ZRef2 is 0 when there is none.
extern double ZRef2;
extern double PresRef2;
// Outflow group whose surface list holds the reference top cell; -1 until found.
extern int RefGroupFound;
// Reference updates since the start.
extern int SurfaceCount;
// Median top-cell pressure of discharge groups 1 and 2 at the latest update.
extern double GroupPressure1;
extern double GroupPressure2;
// Level rise from the downstream to the upstream cross-section of the last one-dimensional
// backwater computation; -1e20 until one has run.
extern double BackwaterRise;
// Factor on the pressure-slope terms of the four-neighbour level equations.
extern double BackwaterSlopeFactor;
// Factor 0..1 on pressure-derived level changes (F 477).
extern double PressureLevelFactor;
// Water volume (m3) of the blocks taking part before a surface change; after the regrid it
// holds the volume the change removed, from which the reservoir balance of F 287 takes its
// outflow.
extern double WaterVolumeBefore;
// Mean rise of the bed above its initial level over the downstream and the upstream grid
// lines of block 1, never below 0; written by the sediment computation (0 until it runs).
extern double MeanDepositionDown;
extern double MeanDepositionUp;
// Wall-clock seconds spent in surface updates with their grid regeneration (F 1 P).
extern double SurfaceTimeTotal;

// Bed cells of the columns along the main current walked by the levels that keep the grid
// whole (F 371 48 and above), for the plan view; a 0 entry ends the list.
constexpr int kGridSplitPathSize = 10000;
extern int NoGridSplitPath[kGridSplitPathSize + 1];

// Largest level change (m) of the latest surface update over the wet grid points; 1e20 before
// the first update.
extern double LastLevelChange;
// Surface updates and grid regenerations after them since the start.
extern int SurfaceUpdates;
// Whether the levels' update has said which column it takes as its second column (once a run).
extern int SecondColumnNoted;
extern int SurfaceRegrids;
// 1 once task R has read the water levels of "bedres": the surface is a restored one.
extern int SurfaceLevelsRestored;

// The state a reading of "control" starts from.
void ResetSurfaceState();
