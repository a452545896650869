// Bed-level change of the morphology loop by column continuity (F 255 0) and the common end
// of every bed-level update: smoothing, bank failure, nested copies, the bed at the outflow
// edges, the sand slide, the regeneration of the grid and the suspended-volume bookkeeping.
#pragma once

// Hands the bed change of every water column (Bedmove, m, positive deposition) to its four
// corner points, shared out by the plan areas around each point and the weighting of F 205,
// limited on erosion by the movable thickness (Surfaces[3]); what cannot be placed goes to
// BedMoveDefect and BedMoveDefectAbs. Then runs the full tail.
void bedchange();

// The bed at inflow and outflow edges by F 222: 1 lowers the outer corners of boundary
// outflow columns to the column depth below the water level, but not below their start level,
// 2 resets the outer corners of boundary group columns to the initial bed, 3 resets every
// corner of outflow columns; every move is booked in BedOutflowMoveDefect (and, whatever its
// sign, in BedOutflowMoveGross). The lowering of 1 stays off the bed-movement plane; the resets
// of 2 and 3 go on it, so the plane holds what the grid moved.
void OutflowEdgeBed();
// Under F 255 4 and 5 a grid point takes its level from the layer stacks at every step, which
// undoes what the outflow edge rules moved it by; the booking of that move is taken back then,
// and the level change F 222 1 made there is returned (m), which the bed-movement plane never
// saw and which the plane's change at the point leaves out (0 for F 222 2 and 3, whose resets
// the plane holds).
double UnbookOutflowEdgeMove(int i, int j);
// Clears the per-point record of those bookings (the start of a sediment run).
void ResetOutflowEdgeMoves();
// What F 222 1 would lower on the grid as it stands: the outer corners of the outflow columns on a
// block's edge above their column's water less its depth (and above their start bed), their
// number, the bed volume above that level (m3, a quarter of the plan area of the columns around
// each point), the largest height and its point.
struct EdgeLowering {
  int points = 0;
  double volume = 0.0, largest = 0.0;
  int i = 0, j = 0;
};
EdgeLowering LowerableOutflowEdge();
// The start bed the outflow edge rules keep grid point (i, j) to: under F 255 4 and 5 the mean of
// its columns' start levels, weighed by plan area; else its level on the start bed.
double EdgeStartBed(int i, int j);

// Which steps of the tail an update runs (each update has its own copy of the tail).
struct BedChangeTailForm {
  bool smooth_all = true;      // smoothing after the move for F 144 1, 3, 6 and above 8 (else 1 and 3)
  bool bank_failure = false;   // F 266 above 0
  bool nested_by_points = false;  // nested copy by the parent points of the grid (else by Bparent)
  bool nested_plane1 = true;   // the nested copy also copies the bed-movement plane
  bool sand_slide = true;      // the sand slide by angle of repose
  bool smooth_layers = false;  // layer smoothing (F 451)
  bool full_regrid = false;    // free surface, grid-split levels and the connectivity check too
  bool stamps = true;          // wall-clock stamps
};
void BedChangeTail(const BedChangeTailForm& form);
// The bed rule that keeps the grid's bed (F 255 2) moves only the bed-movement plane, so no bed
// change regenerates the grid; the levels a level update of the step's flow moved are built into
// it here, on the schedule of the other rules (F 99), the flow and the suspended sediment carried
// over as their regrid carries them. Without a level update since the last regrid (a rigid lid,
// the surface updates off by K 2, an update that waited for the residuals) the grid stays, as a
// water run's does.
void RegridOnTheLevels();
// The bed and water levels of the grid points as the grid stands now (the start of a sediment
// run, and every regrid of its loop): a regrid due on the same levels keeps the grid.
void NoteGridLevels();

// Free-surface updates of the regrid skipped by the residual test (run total).
extern int SurfaceSkipCount;
