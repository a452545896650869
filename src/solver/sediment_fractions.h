// Solvers of the suspended-sediment equation of one grain-size fraction s. The caller has
// aimed Cf at the concentration of size s, set EquationNo to the sediment equation and
// filled the per-size rows Capm, Csourcem, Catm, Cabm of size s (and Caem, Cawm, Canm, Casm
// for the full form); the horizontal coefficients Cae, Caw, Can, Cas are shared by all sizes.
//
// Each solver makes exactly five cycles of a forward and a backward pass over
// FirstCell..LastCell, in one of three ways chosen by F 164, F 206 and the scheme of the
// equation: sequential Gauss-Seidel in the calling thread; column passes on chunks cut at
// column tops (F 164 31 or 33; Gauss-Seidel up and down each column, Jacobi across columns,
// with the work buffer Cf_new); or in-place passes on the threads' shares of the range.
// Chunked and thread-range forms run on a team of F 206 threads (one with F 206 = 0 or the
// G 50 ninth value 1).
#pragma once

// Shared horizontal coefficients, per-size vertical ones. With F 253 = 1 the sequential
// cycles add to every bottom cell the bed pick-up limited by what the bed can give,
// p = min(E, M) with E = f Bconc w A 1000 (pick-up at the equilibrium concentration) and
// M = A f d 1000 SolidFraction / TimeStep + phi w 1000 A (what layer 1 of thickness d and
// fraction f of size s gives in one time step plus what settles; A the bed area, w the
// fall velocity, phi the cell's value before the update); the backward passes store p in
// Bsource[s] of the bed cell. A second-order equation (scheme 1) is solved with the twelve
// neighbours of the shared Cap, Csource and coefficients.
void SolveSedimentFraction(int s);
// Per-size coefficients on all six sides (no second-order form: the control reader refuses
// that combination).
void SolveSedimentFractionFull(int s);
// Bottom cells only (no cell below), with the four horizontal neighbours; cells with a cell
// below keep their values.
void SolveBottomCellFraction(int s);

// The bed pick-up of size s into the bottom cell c whose value before the update is phi
// (0 where the bed has none of size s or the data are missing).
double BedPickup(int s, int c, double phi);
