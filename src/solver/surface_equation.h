// Solvers of the two-dimensional water-level equation. The equation has one unknown per
// water column and lives on the column's bottom cell (Ccellb = 0) in the ordinary equation
// arrays: Cap, the horizontal coefficients Cae, Caw, Can, Cas and Csource, with Cf aimed at
// the field being solved (a level or a level change). For the nine-point methods the
// diagonal coefficients are kept in the second-neighbour arrays: Caee north-east, Cass
// south-east, Cann north-west, Caww south-west.
//
// A block takes part when it belongs to the grid (gridlevel 0) and its G 26 flag is 1.
#pragma once

// Gauss-Seidel solution of the bottom-cell equation of the taking-part blocks:
//   4  cycles of a forward pass in cell order and a backward pass in reverse order, at most
//      F 239 (second value) of them, until the mean change of the backward pass is below
//      F 345; with F 343 above 2 and F 168 levels a multilevel pre-solver runs first; with
//      F 369 = 1 the coefficient checks run around it;
//   43 the same without the checks, every value raised to at least the column's Benergy;
//   8  F 239 (first value) cycles of four passes over the grid columns with the nine-point
//      stencil;
//   83 method 8 with the Benergy bound;
//   42 three cycles over the grid columns: i from the last line down, j up and then down.
// Afterwards, with F 371 above 0, no bottom cell of block 1 stays below its Bwlevel. Any
// other method is refused (exit code 1).
void SolveSurfaceEquation(int method);

// F 343 = 2: one correction per i-line of block 1, found by a Thomas solve along i of the
// lines' summed equations, added to the bottom cells of the line.
void SurfaceBlockSolver();

// F 343 = 1: one level per i-line of block 1 on a hierarchy of line groups (pairs of lines
// merged level by level), solved from the coarsest group to the single lines and given to
// every bottom cell of the line.
void SurfaceBlockSolverMultilevel();

// F 343 above 2: the bottom-cell equation solved for the level itself on the multigrid level
// blocks of F 168, from the coarsest to the column level, whose values start the
// Gauss-Seidel cycles. The plain form sums the children's equations with coarse values from
// 0; the averaged form starts the coarse values from the children's mean, halves the
// external couplings, keeps fixed levels out of the sums, drops the north-south couplings
// beyond F 468 levels and, with F 343 = 3, ties every level to the reference column.
void SurfaceMultilevelPresolve();
void SurfaceMultilevelPresolveAveraged();

// The water level of F 36 = 10: every column's level follows its neighbours downstream of its
// surface velocity; the reference column (cell refcell, any cell of it) holds `level`, and
// supercritical columns at least the level of critical depth. The solved variable is the
// level less the pressure head of the column's top cell; the grid points' levels are then
// moved toward their columns' levels by RefRelax.
void SurfaceBackwater(int refcell, double level);
