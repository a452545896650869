// The free surface: the update of the grid-point water levels during a water-flow
// computation (`surface`), its reference level and pressure, the direct level updates from
// the cell pressures, the level corrections before a regrid, the regrid itself and the levels
// of nested blocks.
#pragma once

#include "grid/grid_services.h"  // SurfaceFromParentBlock, called by the grid reader as well

// One update of the water surface by the algorithm of F 36 (and F 323), followed by the
// regeneration of the grid. May halt the worker or end the run on an undefined reference
// (see RefCellUpdate).
void surface();

// Reference level GlobZRef and pressure GlobPresRef (and the second reference) from the
// reference column of F 91; returns the top cell of the reference column (0 only with F 36 3
// when it is dry). A dry reference without a fallback halts the worker (ends a batch run
// with -1); a dry reference whose outflow group gives no cell either ends the run with -5.
int RefCellUpdate();
// Median pressure of the top cells next to the surfaces of discharge group g (at most the
// first 49 of them; the upper middle value for an even count); 0 when there is none.
double GroupMedianPressure(int g);

// Direct level updates: the uniform shift of F 36 3 and the corner-level update from the
// pressures of the cells around each grid point (every F 36 value without an algorithm of
// its own). refcell is the bottom cell of the reference column, second the bottom cell of the
// second reference column (0 when there is none).
void ShiftSurfaceToReference();
void CornerLevelUpdate(int refcell, int second);

// Level corrections before a regrid.
void OutletLevel();
void CopyBoundaryLevels(double level);
void SmoothShorelineLevels();
void SmoothSurfaceLevels();
void RaiseSurfaceToColumnLevels();
void LevelsFromTurbulence();

// The common end of every water-level update: level corrections, regeneration of the grid,
// geometry, bed cells and fluxes, water balance, pressure reset and statistics.
void RegridAfterSurface();
// Water volume (m3) of the blocks that take part.
double ActiveWaterVolume();
// F 128 -1 and 2: pressures reset after a surface change.
void ResetSurfacePressures();
