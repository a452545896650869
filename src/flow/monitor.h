// Residual monitor of the water-flow drivers: reduces the six equation residuals of an inner
// iteration to ResMax, writes the progress lines of "boogie" and "vostel", and decides
// convergence, flushing, divergence, the continuity stop and the debug stop.
#pragma once

// n: the driver's inner-iteration counter. Returns 1 when the driver must return at once
// (converged, diverged, continuity error, debug stop), 0 to go on (also after a flush).
// ErrorBreak is 1 exactly when the stop was an error. A residual that is not a number is
// divergence, never convergence.
int CheckWaterResiduals(int n);

// Largest of MaxResidual[1..6] after residuals below 1e-90 were set to 0; *eq receives its
// equation (the first of equal maxima, 0 when all are 0). A NaN residual gives NaN.
double LargestResidual(int* eq);

// A steady run converges when the largest residual of an iteration falls below this.
constexpr double kConvergenceLimit = 0.001;

// A steady run whose last outer iteration came without convergence: logs the largest
// residual it reached and the cell that holds most of it (the run's exit code is not changed
// by it); WriteNotConvergedResults then writes the results it has, as a converged run does.
void ReportNotConverged(int iterations, double largest);
void WriteNotConvergedResults();
// A steady run reached convergence: "Solution converged" and, on a line of its own, the
// outer iteration at which it did and the largest residual of that iteration.
void ReportConverged(int iterations, double largest);

// Names, after a run that ended without converging, the cell that holds the largest share
// of the residual of the equation whose residual is largest (the continuity defect's cell
// where no per-cell residual is kept): its column, its place in the column, its six
// neighbours, the areas of its side faces and the inclination of its layer faces.
void ReportStalledCell();

// Names, after a steady run that ended without converging, the cells whose k and epsilon
// flip between two states from one inner iteration to the next (a swing the relaxation of k
// and epsilon does not damp), and the relaxation factors; nothing when no cell does.
void ReportAlternatingTurbulence();

// Appends the divergence description of the cell DefectMaxCell to "boogie", writes the
// debugging files and the ParaView plan file, and checks the grid topology.
void ReportDivergence();

// The extra monitor line of P 11 (first value): 1 the amount of the second constituent,
// 2 the mean surface concentration of the first, 3 the mean top velocity, 4 the cell,
// surface and point counts, 5 the bed and surface profile with the bed shear.
void MonitorLine(int option);
