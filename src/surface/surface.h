// The free surface: the update of the grid-point water levels during a water-flow
// computation (`surface`), its reference level and pressure, the direct level updates from
// the cell pressures, the level corrections before a regrid, the regrid itself and the levels
// of nested blocks.
#pragma once

#include <functional>

#include "grid/grid_services.h"  // SurfaceFromParentBlock, called by the grid reader as well

struct BlockRecord;

// One update of the water surface by the algorithm of F 36 (and F 323), followed by the
// regeneration of the grid. May halt the worker or end the run on an undefined reference
// (see RefCellUpdate).
void surface();
// Levels at the start of an update, against which the update's largest level change is
// measured (surface calls it; the other level methods are measured from the previous update).
void NoteLevelsBeforeUpdate();
// After the level corrections of an update: its largest level change over the wet grid points
// into LastLevelChange (1e20 when nothing was there to compare with).
void MeasureLevelChange();
// False when the grid built on the present levels is the grid the flow has: no point fell dry
// or came wet and no column's levels moved by more than a hundredth of its smallest cell
// height, 0.2 mm, or what a settled surface may still move in one update. The levels then go
// back to those of the grid. Always true in a transient or sediment run.
bool RegridNeeded();
// The grid was regenerated on the present levels.
void NoteGridBuilt();
// A sediment run regenerates its grid in its own loop: a level update of its flow notes that its
// levels wait for the grid, and the loop's regrid that builds them in notes that they are in it.
void NoteLevelsAwaitGrid();
void NoteLevelsInGrid();
bool LevelsAwaitGrid();
// Largest level change (m) a settled surface may still make in one update: 1 mm, or a tenth
// of the smallest cell height when that is less.
double LevelSettlingTolerance();
// True when a steady run moves its water levels (every_step: the driver updates the surface
// after every outer step whatever F 105 says).
bool SteadySurfaceMoves(bool every_step);
// True unless the run is a steady free-surface run whose last update moved a level by more
// than LevelSettlingTolerance (for the relaxed methods, which move a level by RefRelax of its
// distance to go, than half RefRelax times it; where the moves of the last updates that reached
// the grid shrink more slowly, than the share of the distance they show, so that what is still
// to go stays within the tolerance), or that has not updated the surface yet: convergence of
// the residuals alone is not a steady surface.
bool SurfaceLevelsSettled(bool every_step);
// At the end of a steady water-only run whose levels moved (converged or at its last
// iteration), before anything is written: a wet grid point away from the water's edge that
// stands more than twice the limit of a smooth surface (the larger of 5 mm and 2 % of its
// depth) off the mean of its two neighbours across the flow (grid lines j - 1 and j + 1) ends
// the run with exit code -1, naming the point, the figure and the level method.
void StopOnUnevenSteadySurface(bool converged);
// Said once at the start of a water-flow computation: an F 36 value that moves no level, an
// F 36 3 without a level to shift to, the methods that drift; the surface-cell method (F 36 1,
// 11 to 19) in a steady run, where its levels do not move (11 to 19: one time step's flow) or
// its sections lose the discharge (1), ends the run with exit code 1.
void NoteSurfaceMethod();

// Reference level GlobZRef and pressure GlobPresRef (and the second reference) from the
// reference column of F 91; returns the top cell of the reference column (0 only with F 36 3
// when it is dry). A dry reference without a fallback halts the worker (ends a batch run
// with -1); a dry reference whose outflow group gives no cell either ends the run with -5.
int RefCellUpdate();
// Called once as a water-flow task starts on its grid. When the level method measures the
// surface against the reference column of F 91 (F 36 0 with a G 6 or G 62 reference cell,
// 2 to 10, 21, 30) and that column is dry, the run stops as its first level update would
// (the same lines in "boogie", -1, or 1 for a point outside every block), instead of after
// the flow has run up to that update or, in a run too short to reach it, not at all.
void CheckReferenceColumnAtStart();
// Median pressure of the top cells next to the surfaces of discharge group g (at most the
// first 49 of them; the upper middle value for an even count); 0 when there is none.
double GroupMedianPressure(int g);
// True when a surface of discharge group g lies beside a top cell (the median exists).
bool GroupHasTopCell(int g);

// Direct level updates: the uniform shift of F 36 3 and the corner-level update from the
// pressures of the cells around each grid point (every F 36 value without an algorithm of
// its own). refcell is the bottom cell of the reference column, second the bottom cell of the
// second reference column (0 when there is none).
void ShiftSurfaceToReference();
void CornerLevelUpdate(int refcell, int second);
// The reference level of a steady corner-level update (F 36 0, 2) that continues a restored
// flow (task R): the level the restored surface stands at against the restored pressures
// around the reference column, so that a converged surface continued from its own files stays
// where it is. Called once, right after the first reference update of the run; does nothing
// for other methods, transient runs, runs from rest or references that follow a series, a
// second reference or a group.
void ContinueRestoredReference(int refcell);
// F 36 10 in a run that continues a restored flow: the pressure field measured from its value at
// the reference column's bottom cell, so that the levels the method takes from the pressure as a
// head from zero do not carry the constant of the run that wrote the restart. Called once before
// the first step.
void ReferRestoredPressureToReference();
// The surface-cell methods with the surface condition of the pressure correction (F 181, the
// top cells tied to the cell below so that the pressure falls to zero at the water surface), in
// a run that continues a restored flow: the pressure field less the constant by which it misses
// that zero over the top cells, so that the first pressure corrections do not take the constant
// the run that wrote the restart left out of the top cells alone; the same under F 323 2, which
// raises the levels by the top cells' pressure head measured from zero. Called once before the
// first step.
void ReferRestoredPressureToSurface();

// One-dimensional standard-step levels along block 1, from the downstream level (GlobZRef, or
// the W 1 level before there is one) upstream with the Strickler friction slope (F 475: the
// Strickler value from the d90 of the bed), limited by the Froude number of F 351. Leaves the
// rise over the block in BackwaterRise; sets the downstream line to the start level, and with
// F 36 30 or F 343 30 every line and the start values Cf of the columns.
void BackwaterSurface();
// Froude number of the cell row between grid lines r - 1 and r of block 1 carrying Q (m3/s)
// at level z: the mean velocity over the square root of g times the hydraulic depth.
double CrossSectionFroude(int r, double Q, double z);
// F 323 2: every level of block 1 moved by a tenth of the mean pressure head of the top cells
// around its point, then the regeneration of the grid. A dry reference or second column ends
// the run with -1.
void surface3();

// F 371: the lowest water level Bwlevel of every column of block 1 (and for the options below
// 7 the smallest level correction Bwlevel2) that keeps the wet area in one piece, by the
// algorithm of the first value; the path walk of 48 and above leaves its columns in
// NoGridSplitPath.
void NoGridSplit();
// F 371 7 and 8: each run of wet columns of a cross-section held at the depth at which it
// flows at the split Froude number (F 371 fourth value).
void RunFroudeLevels();
// F 371 9: each cross-section at the level at which the discharge of group 1 flows at the
// split Froude number, found by iteration; two warnings in the log.
void CrossSectionFroudeLevels();
// The side neighbours of path column (i, j) (with F 423 above 1 also the diagonal ones) at
// least 0.8 f above its bed level z.
void RaisePathNeighbours(int i, int j, double z, double f);
// F 407 1: the wet runs through the path columns that flow supercritically keep a depth that
// grows with their Froude number.
void SupercriticalPathLevels();
// F 351 2: the energy level of the path columns, n less their depth.
void PathEnergyLevels(int n);
// Every cross-section of block 1 at the critical depth of its discharge above its lowest bed.
void CrossSectionDischargeLevels();

// Transient runs whose level updates wait for the residuals (F 224): the driver notes each
// update that waits (with the largest residual that held it back) and every update that runs
// (surface does). A run whose levels have waited for longer than the fastest surface wave of
// block 1 takes to cross it stops with -1; before the state of a transient run is written,
// ApplyWaitingSurfaceUpdates says in "boogie" how many updates waited and for how long, and
// makes the update still waiting, so the levels hold the water of the whole run. Nothing is
// done in a steady run, whose updates may wait for the flow to settle.
void NoteWaitingSurfaceUpdate(double residual);
void NoteSurfaceUpdateRan();
void ApplyWaitingSurfaceUpdates();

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
// RegridAfterSurface, then (F 1 P) the time the update took, and "End Surface " as the
// running routine: how the switch and surface3 end.
void FinishSurfaceUpdate();
// Water volume (m3) of the blocks that take part.
double ActiveWaterVolume();
// F 128 -1 and 2: pressures reset after a surface change.
void ResetSurfacePressures();
// A regeneration of the grid that keeps the flow the way the level updates' own regrid does:
// `build` makes the new grid (cells, geometry, bed cells, which carry the fields column by
// column), and until the first velocities are solved on it every column side carries the old
// side's discharge per unit of wetted area over its new faces; under the pressure rule (F 36 1
// with the surface condition of F 181) the top cells keep their pressure at the surface. The
// caller computes the face fluxes after it.
void RegridCarryingTheFlow(const std::function<void()>& build);

// The surface-cell method (F 36 1 and 11 to 19): every water column of block `block` moves
// its four corner levels by a level change from its top cell; boundary levels, slope limits,
// smoothing and the regeneration of the grid follow. mode 0 is the only mode (it regrids).
// With F 236 3 a run without a slide block ends with -99; a slide block that cannot be
// rebuilt ends the run with -1.
void surface_tfs(int mode, int block);
// The levels of every nested block's grid points from its parent's: each point takes the
// parent's level at its place, bilinear over the parent column that holds it (at least its own
// bed). The surface-cell rules move the main block's columns by their balances; a nested block
// lies over them, its water is theirs, and its edge cells take their inflow from them as a
// source that no face of the balances carries, so its levels follow the parent's.
void NestedLevelsOnTheParents();
// A steady run: every nested block's wet grid points move together by the mean of the parent's
// level less their own at the points the parent holds.
void ShiftNestedLevelsOntoTheParents();
// F 236 3: the mean level change of the sliding soil per slide label (BValLevelChange).
void SlideLabelLevelChanges();
// Caps and clamps of the water levels of a block by F 178 and F 361.
void LimitSurfaceSlopes(int block);

// Boundary levels of the surface-cell method. The interval of the "timei" series around the
// simulated time: the step F (at least 1 while the series has two steps) and the weight w of
// step F - 1, which exceeds 1 before the first time and is 0 after the last; false without a
// series.
bool TimeiInterval(int* step, double* weight);
// A level column of the series (TimeiH1 or TimeiH2) interpolated in time; -1 without a series.
double TimeiLevel(const double* levels);
// The downstream level of the series to the first outflow group with surfaces, the upstream
// level to every inflow group (only levels above 0 are imposed); both are returned, -1 when the
// series is not used.
void SeriesBoundaryLevels(double* downstream, double* upstream);
// At the end of a transient run of the flux level change (F 36 5, 6) or the surface-cell rules
// (F 36 1, 11 to 19) whose series "timei" holds a level at the outlet or the inflow: a grid point
// of that line more than 1 cm off the level stops the run (exit code -1, no result), naming the
// method, the level held, the level found and what moved it.
void StopOnSeriesLevelNotHeld();
// At the end of a transient run of the flux level change (F 36 5, 6) longer than a surface wave
// takes to run the reach up and back: a grid line across the reach whose mean level lies more
// than 2 cm off a standard step up from the outflow line's level with the groups' discharges
// stops the run (exit code -1, no result), naming the method, the line and the figure.
void StopOnFluxLevelsOffTheFlow();
// At the end of a transient run of the surface-cell rules (F 36 11 to 19) at least as long as a
// surface wave takes to run the reach up and back: a grid line across the reach whose mean level
// lies more than 2 cm off a standard step up from the outflow line's level with the groups'
// discharge stops the run (exit code -1, no result), naming the method, the line and the figure,
// and, where the lines still moved over that last passage, the movement.
void StopOnCellLevelsOffTheStep();
// At the end of a transient water run of the driver's level methods (every F 36 but the
// surface-cell rules and those that keep the shape their levels start with: the lid, the uniform
// shift, the flux level change), judged after its first minute from rest, at once from a steady
// flow: a grid point away from the water's edge more than 3 times the larger of 5 mm and 2 % of
// its depth beyond the water's own shape (a flat surface, a standard step's bends along the flow,
// the steady start's own shape) stops the run (exit code -1, no result), naming the method, the
// point and the figure.
void StopOnUnevenTransientSurface();
// Keeps the mean level of each grid line across the reach at the end of every time step of the
// surface-cell rules, for the judgement above of whether the surface has settled.
void NoteReachLevels();
// The extrapolation of the boundary levels along the friction slope (F 353 1 to 6).
void FrictionSlopeBoundaryLevels(double downstream, double upstream);
// The minimum depth (F 403 second value) at the bottom-cell sides of the first outflow group.
// Without a downstream level of the series (downstream not above 0), on a bed milder than the
// critical slope of the group's discharge, the wet points of the outflow line are first raised
// together by the least amount with which the section passes that discharge at the critical
// depth (nothing where it passes it slower).
void OutflowMinimumDepth(double downstream = -1.0);
// There, a run of the surface-cell rules F 36 11 to 19 on one block whose groups carry all the
// water it gains (`inflow`, the block's net inflow of the groups in m3/s) and no level of "timei"
// stops (exit code -1) when its water and the most its groups and the series bring in by any time
// of the rest of the run lie well under the water of the lowest steady surface of the least
// discharge through the reach over the run, the drawdown curve from the critical depth at the
// outlet: its water can settle on no steady surface of the flow. Under the balance rules (F 36
// 11, 12, 16, 18) the run also stops once the lines before the outflow line have lain below
// their own critical depth of the discharge (by more than the larger of 1 cm and 2 % of the
// outlet's critical depth) for longer than a surface wave takes to run the reach up and back:
// the reach's water cannot bring the discharge to the outlet.
void StopOnWaterBelowCriticalAtOutflow(double downstream, const BlockRecord& r, double inflow);
// A free outlet on a mild bed (no level of the series holds it): its group, the discharge (m3/s)
// and the critical depth (m) at which the outflow section passes it, and whether its outflow line
// holds no more than the least depth of F 403 at any of its points while the group takes that
// discharge. False where the outlet is held or steep.
struct FreeOutflow {
  int group = -1;
  double Q = 0.0, critical = 0.0;
  bool dry = false;
};
bool FreeMildOutletNow(double downstream, FreeOutflow* outlet);

// F 36 50: the rise of every column of block 1 from the flux into its top cell over one time
// step, added to Bdzsurface.
void AssembleDepthIntegratedContinuity();
// F 36 50: the grid points move by the (flow-weighted, F 227 2) mean of the accumulated
// changes of their columns; smoothing (F 154 1) and the regeneration of the grid follow.
void SurfaceFromColumnChanges();
// Weight of the column of `cell` at grid point (p, q): its upstream corners in slow flow, its
// downstream corners in fast flow, 0.5 at Froude number 1.
double FlowDirectionWeight(int cell, int p, int q);
// The levels at the reference column and the reference group pulled to the downstream level
// of the series (or to the reference column's top without one), F 36 4; then the F 187
// boundary copy, F 154 smoothing and the regeneration of the grid.
void SurfaceFromTimeSeries();
