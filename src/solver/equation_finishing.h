// Finishing of an assembled equation before it is solved: the central coefficient from the
// neighbour coefficients, the transient term, the under-relaxation, 1/aP of U for the
// pressure correction, and the residual of the finished equation.
//
// Each body below is the function that one OpenMP parallel region runs (every thread of the
// team calls it with the same record); called outside a region it does the whole work in the
// calling thread. A body cuts the active range FirstCell..LastCell into max(F 206, 1) chunks
// of its chunk size, the last chunk running to LastCell, and deals the chunks to the threads
// (DealShare). Per chunk it runs the steps of the equation; steps that read other cells'
// coefficients (corner cells, the top condition of the pressure correction, the column mean
// of 1/aP) wait at a barrier until every chunk has reached them, so the finished equation is
// the same for any number of threads. The residual of each chunk is kept in its own slot and
// the slots are added in chunk order after all chunks are done: the sum added to the record
// never depends on which thread finished first.
#pragma once

// FinishPressureCorrectionParallel, FinishVelocityEquationParallel.
struct FinishRecord {
  double sum;     // out: the residual of the finished equation (added to)
  int chunksize;  // cells per chunk
};
// FinishScalarEquationParallel.
struct FinishScalarRecord {
  double relaxation;  // the factor a
  double sum;         // out
  int chunksize;
};
// The bodies of the default driver, whose chunk size is CellChunkSize.
struct FinishSumRecord {
  double sum;  // out
};

// Pressure correction: Cap = the neighbour sum (1 below 1e-30, at least 1e-10); the top
// condition by F 181 (which F 36 1 and 11 to 19 set); residual; Cf = 0.
void FinishPressureCorrectionParallel(FinishRecord* rec);
// The same with the F 373 5 % floor of the horizontal coefficients, and the top condition by
// F 181 and for the slide block (its cells only) instead of F 36.
void FinishPressureCorrectionLimitedParallel(FinishSumRecord* rec);
// k, epsilon or another scalar with relaxation factor a on Cf (epsilon's fixed values, a
// central coefficient of 1e20 and more, not relaxed).
void FinishScalarEquationParallel(FinishScalarRecord* rec);
// k with KinenRelaxation on Ckinen.
void FinishKEquationParallel(FinishSumRecord* rec);
// Epsilon with EpsilonRelaxation on Cepsilon; cells with Cap of 1e20 or more keep theirs.
void FinishEpsEquationParallel(FinishSumRecord* rec);
// The same, with before(first, last) run on each chunk's cells ahead of its finishing; it may
// change the coefficients of those cells only.
void FinishEpsEquationParallelAfter(FinishSumRecord* rec, void (*before)(int first, int last));
// U, V or W (EquationNo 1, 2, 3); for U also the SIMPLEC coefficients of F 171 1, CinvAp with the range check of Cap and the
// F 327 column mean. Any other equation number is an internal error (exit code -1).
void FinishVelocityEquationParallel(FinishRecord* rec);
void FinishVelocityEquationParallel2(FinishSumRecord* rec);

// The steps of the bodies over one cell range, for the serial loops of the drivers that
// insert terms of their own between them.
//
// Cap = (Can + Cas + Cae + Caw + Cat + Cab) + Cap, then with `second` the second-neighbour
// sum, then (F 137 above 0) the coefficients of the interface lists and, with `second`,
// their second-upwind ones.
void SumNeighbourCoefficients(int first, int last, bool second);
// A velocity's central coefficient from the neighbour sums alone holds the convection only
// while the cell's fluxes balance. Where the fluxes of the iteration take more water out of a
// cell than they bring in, the upwind neighbour coefficients are all near 0 and so would be
// a_p: the cell's velocity would answer any pressure difference without bound. That happens
// in the dead-end cells at a bank, where a grid line ends at the cell in both horizontal
// directions (open to two sides at most, often thin, with little eddy viscosity in the still
// water) while the pressure has not yet caught up. There the conservative upwind form keeps
// the outflow in a_p: a_p += the cell's net outflow where it is positive (0 once continuity
// holds, so converged flows keep their values). Any other cell takes it only where its net
// outflow exceeds its whole central coefficient: its inflow faces have all but gone (the top
// cell at the corner of a dry bar, when the slow water beside the bar turns), and the plain
// sum would leave a_p at little more than the diffusion; elsewhere the extra damping would
// only slow the convergence. On the multi-neighbour columns of F 137, whose thin top cells of
// shallow columns behave like dead ends, every cell takes the term. Cells of a discharge group
// and of a nested-block boundary (the latter except under F 137) are left out: their
// inflow, outflow or coupling face carries no surface flux, that water enters their equations
// as terms of its own. Under a free surface (F 36 above 0) a cell's continuity holds its share
// of the level change, so its fluxes need not balance while the levels move: no cell counts as
// a dead end there, and in a steady run every cell (F 137 or not) takes the term only where its
// net outflow exceeds its whole central coefficient; a transient run does not take it.
void AddNetOutflowToCentral(int first, int last);
// The velocity of a dead-end cell (the cells of AddNetOutflowToCentral) is relaxed by at most
// kDeadEndRelaxation in steady runs. Nothing else holds it: the face fluxes of such a
// cell carry no pressure smoothing (the grid line ends beyond it), its continuity fixes only
// the sum of its two open faces' fluxes, and its a_p is its bed friction plus the inflow
// through the face upstream, both of which grow with its own velocity. A large throughflow
// gives a large a_p, which takes the cell to its upstream neighbour's velocity, along the bank
// and so past the cell; a small one gives a small a_p, and the pressure drives the cell into
// the corner: a large throughflow again. With the data sets' relaxation 0.8 that loop
// repeats every two to four iterations (a meander's point bar: a one-cell column 4 cm high
// at the dry bank, its throughflow turning between 0.4 and 6.5 kg/s, a_p between 6 and 17);
// it settles below 0.6. Relaxation leaves the converged flow as it is, and CinvAp (the face
// fluxes' pressure smoothing and the pressure correction) keeps the cell's plain a_p: call it
// after StoreInverseCentral. Cells whose relaxation is already as low keep their equation.
constexpr double kDeadEndRelaxation = 0.5;
void RelaxDeadEndVelocities(int first, int last, const double* u);
// k and epsilon of the same cells are relaxed by at most kDeadEndRelaxation too (after
// RelaxScalarEquation with factor a; with `keep_fixed` a cell with Cap of 1e20 or more keeps
// its fixed value). The turbulence of such a cell is carried in by the one upstream face whose
// flux the velocity's loop above turns, and it is produced by the shear against the bank
// beside it: relaxed above 0.5 while its velocity is relaxed by 0.5, its k or epsilon follows
// every turn of the throughflow and the sources answer it in the same iteration, so the cell
// swings without settling (a riffle bed's bank column, a meander's one-cell column on its
// point bar). Relaxation leaves the converged fields as they are.
void RelaxDeadEndTurbulence(int first, int last, double a, const double* phi, bool keep_fixed);
// F 171 1 (SIMPLEC), U only: the pressure correction takes d = relax / (a_p / relax - sum a_nb)
// in place of 1 / a_p, that is relax / (S_p + (1 - relax) sum a_nb) with S_p the central
// coefficient of the source terms alone. KeepSourceCentral stores S_p (Cap before the
// neighbour sums) in CinvApRelax; SimplecCoefficients, after the sums, turns it into d. Where
// no source term acts S_p is 0 and the neighbour part keeps d finite; without relaxation and
// without a source term the cell keeps the plain SIMPLE value relax / a_p.
void KeepSourceCentral(int first, int last);
void SimplecCoefficients(int first, int last);
// Velocity under-relaxation: c = Cap / VelocityRelaxation; Cap = c;
// Csource += (1 - VelocityRelaxation) u c.
void RelaxVelocityEquation(int first, int last, const double* u);
// Scalar under-relaxation with factor a: Cap = Cap / a; Csource += (1 - a) phi Cap. With
// `keep_fixed` cells whose Cap is 1e20 or more are left as they are.
void RelaxScalarEquation(int first, int last, double a, const double* phi, bool keep_fixed);
// U only: CinvAp = 1 / Cap, a Cap outside 1e-30 .. 1e20 ending the run (CapErrorExit).
void StoreInverseCentral(int first, int last);
// F 327 = 1: every column whose bottom cell lies in first..last and is flat against its bottom
// face (Ckdist / sqrt(Faz) below 0.01) gets the mean CinvAp of its cells in all of them.
void AverageInverseCentralOfFlatColumns(int first, int last);
// Pressure correction: Cap = the sum of the six neighbour coefficients, 1 where it is below
// 1e-30 (a cell cut off from every neighbour), otherwise at least 1e-10.
void PressureCentralCoefficients(int first, int last);
