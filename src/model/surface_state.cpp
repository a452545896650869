/*
 * Defines the free-surface globals shared across subsystems and sets the scalars back to their
 * start values, so a new reading of "control" inherits no levels, factors or counts.
 */
#include "model/surface_state.h"

double GlobZRef = -1e20;
double GlobPresRef = 0.0;
double ReferenceSurfacePressure = 0.0;
int ReferenceSurfacePressureSet = 0;
double ZRef2 = 0.0;
double PresRef2 = 0.0;
int RefGroupFound = -1;
int SurfaceCount = 0;
double GroupPressure1 = 0.0;
double GroupPressure2 = 0.0;
double BackwaterRise = -1e20;
// Static storage zeroes it, so the list starts empty; the extra element leaves room for the
// closing 0 after 10000 cells.
int NoGridSplitPath[kGridSplitPathSize + 1];
double BackwaterSlopeFactor = 1.0;
double PressureLevelFactor = 1.0;
double WaterVolumeBefore = 0.0;
double MeanDepositionDown = 0.0;
double MeanDepositionUp = 0.0;
double SurfaceTimeTotal = 0.0;
double LastLevelChange = 1e20;
int SurfaceUpdates = 0;
int SecondColumnNoted = 0;
int SurfaceRegrids = 0;
int SurfaceLevelsRestored = 0;

void ResetSurfaceState() {
  // Must stay below kNoLevel: -1e20 > -1e10 is false, so ReferenceLevelSet() reports no level.
  GlobZRef = -1e20;
  GlobPresRef = 0.0;
  ReferenceSurfacePressure = 0.0;
  ReferenceSurfacePressureSet = 0;
  ZRef2 = 0.0;
  PresRef2 = 0.0;
  RefGroupFound = -1;
  SurfaceCount = 0;
  GroupPressure1 = GroupPressure2 = 0.0;
  BackwaterRise = -1e20;
  // A factor of 1 leaves the scaled terms unchanged.
  BackwaterSlopeFactor = 1.0;
  PressureLevelFactor = 1.0;
  WaterVolumeBefore = 0.0;
  MeanDepositionDown = MeanDepositionUp = 0.0;
  SurfaceTimeTotal = 0.0;
  LastLevelChange = 1e20;
  SurfaceUpdates = SurfaceRegrids = 0;
  SurfaceLevelsRestored = 0;
  SecondColumnNoted = 0;
}
