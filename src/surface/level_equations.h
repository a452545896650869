// The water-level equations of the free surface and the switch that runs them: one unknown
// per water column, held in Cf of the column's bottom cell, assembled from the three-
// dimensional flow, solved, and turned into grid-point levels by the vertex updates.
#pragma once

// One move of the water surface by the algorithm of F 36, followed by the regeneration of
// the grid; RoutineText reads "End Surface " on return. The whole update of F 323 1.
void SurfaceSolverSwitch();

// What the solved column values in Cf are: water levels or corrections of the levels. By
// default the option decides (levels for F 36 9, whose switch equation solves the levels,
// corrections otherwise); an equation that knows what it solved says so.
enum class ColumnUnknown { kByOption, kLevels, kCorrections };
// Vertex updates: the solved column values become the levels of the grid points around the
// columns. A point whose columns give no count or no number ends the run with -99; with
// F 369 1 a level outside [-1000, 10000] halts the worker (flag 40; a batch run ends with -1).
void surfaceUpdate(ColumnUnknown unknown = ColumnUnknown::kByOption);
// Upwind-weighted form (F 36 7 with F 282): the columns whose flow runs toward a point weigh
// by that flow, the others nearly nothing.
void UpwindVertexUpdate();
// F 229: the levels rise where the flow runs against a wall (1) or where a nearly dry column
// carries fast flow between two walls (2). Levels never fall here.
void WallRiseUpdate();
// The level difference between the tops of cells a and b that the pressure field asks for
// (slope limited by F 246 fourth value), minus the one the grid has; d is their distance.
double PressureSlope(int a, int b, double d);
// Weight of a neighbour at direction cosine c (positive downstream) at Froude number Fr, by
// F 278; L is a level difference that some forms return as the weight.
double SlopeFroudeWeight(double c, double Fr, double L);
// Logs the bottom-cell equations that look wrong; `location` names the caller.
void CheckSurfaceCoefficients(int location);

// The free-surface driver's own equations, solved and applied to the grid points: F 36 4
// (corrections) and 21 (levels) with the four side neighbours, F 36 7, 8 and 9 (corrections)
// with the eight neighbours (9 without coupling). refcell is the reference bottom cell;
// threshold the pressure residual above which F 427 5 drops the pressure term.
void FourNeighbourLevelEquation(int option, int refcell, double threshold);
void EightNeighbourLevelEquation(int option, int refcell);
// Three times the mean absolute pressure-correction residual of the cells.
double PressureResidualLimit();
// F 343 4: start values of the corrections of block 1, line by line from the downstream line
// (0 there) by the pressure difference of neighbouring lines less the lines' height above the
// reference level.
void RowLevelGuess();
// The level difference b minus a (cells at distance d) that their pressures call for, slope
// limited by F 246 fourth value.
double PressureLevelDifference(int a, int b, double d);
// The level difference between the tops of a and b that Strickler's friction of the flux
// through face s calls for (sign: +1 for a neighbour east or north), less the grid's.
double OutflowSlope(int a, int b, int s, double sign, double d, double K);
// F 246 third value: the depth a fast outflow column of bottom cell B (Froude number Fr, mean
// speed U) keeps at least; 0 for subcritical columns.
double OutflowDischargePerWidth(int B, double Fr, double U);

// The level-correction equations of F 36 4, 7 and 8 (the unknown is the correction of a
// column's level). 4 and 8 end with FixWaterLevels; after 7 the caller fixes the levels.
void AssembleSurfaceEquation4();
void AssembleSurfaceEquation7();
void AssembleSurfaceEquation8();
// The reference columns and reference groups fixed in the current equation; with F 36 9 also
// the discharges of the groups as sources and the start values raised to the reference level.
void FixWaterLevels();
// After a correction equation is solved: no column on a bed milder than the critical slope of
// its discharge keeps a correction that leaves it shallower than the critical depth of its
// discharge per width (a shallower column is raised to it); the reference columns keep theirs.
// The pressure-following correction enlarges the level errors of supercritical flow.
void KeepAboveCriticalDepth();
// The least level of grid point (i, j) by the same rule: its bed plus the largest critical
// depth of the columns around it whose bed is mild for their discharge; -infinity where no
// column around it has one and at a dry point.
double LeastPointLevel(int i, int j);
// The rise dz of grid point (i, j) with least level `least` (LeastPointLevel), limited where
// the point lies below it: such a point is a leftover of a shallow start whose flow has not
// developed, its pressure still forces the whole discharge through the shallow reach and asks
// for a rise of metres. One update raises it by at most its present depth, so the flow carried
// onto the new cells meets a section at most twice the one it came from. Elsewhere dz is kept.
double LimitShallowRise(int i, int j, double least, double dz);
// The same for the solved column levels of the conveyance equation (F 36 9 with F 323 1): a
// column on a mild bed shallower than its critical depth is raised by at most its depth.
void LimitShallowColumnRise();
// After the F 36 7 update (F 271 3 or 4): the solved corrections kept per column.
void AverageSurfaceValues();
// The F 36 9 discharge source of every inflow group, scaled by the coefficients of its cell.
void WaterLevelInflowSources();
// The cells of FixWaterLevels fixed at the levels of the "timei" series at the current time.
void FixWaterLevelsFromSeries();
// Sum over the given cells (those >= 1) of the mean pressure of the cell and the cells below.
double ColumnMeanPressure(const int cells[4]);
// Plan distance between the centres of cells a and b.
double PlanDistance(int a, int b);

// F 36 5 and 6: the level change of every column from the side fluxes of the flow, solved and
// added to the grid points.
void AssembleLevelEquation2D();

// F 36 9: the conveyance equation for the level of every column.
void ConveyanceCoefficients();
// F 322 second value 1: the source from the difference of the mean normal velocities of
// neighbouring columns.
void VelocityDifferenceSource();
// G 28: the levels of the columns along each rating-curve line fixed at the level of its
// discharge.
void RatingCurveLevel();

// F 36 0 and 2: every grid point moved toward the level its top cells' pressure asks for.
void LevelsFromPressure();
