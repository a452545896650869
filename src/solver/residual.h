// Residual of the current equation: the sum over a cell range of the absolute cell
// imbalances of the assembled equation, divided by the reference flux of the equation.
#pragma once

#include "model/shared_values.h"  // NetGroupInflow

// Reference fluxes per equation 1..6 (momentum for 1 to 3, the total inflow discharge
// for the pressure correction 4, k and epsilon for 5 and 6), set when a flow computation
// starts. A value below 1e-10 means that the reference was not set.
extern double ReferenceFlux[7];

// Adds the normalised residual of `EquationNo` over first..last to MaxResidual[EquationNo].
// With F 153 = 1 it keeps the per-cell residual field of the equation; otherwise it
// reports cells with a large imbalance to "boogie". A reference flux that was not set
// ends the program (exit code 1).
void ComputeResidual(int first, int last);

// The same sum over one chunk of a parallel region, returned instead of added; writes only
// the field entries of its own cells. The pressure-correction net inflow is not taken
// off here: the parent adds the chunk results with AddChunkedResidual after the reduction.
double ComputeChunkResidual(int first, int last);

// Adds the reduced sum of the ComputeChunkResidual results to MaxResidual[EquationNo],
// taking off the net group inflow for the pressure correction (F 153 = 1) once, as
// ComputeResidual does.
void AddChunkedResidual(double chunk_sum);

// Residuals of the five coupled variables (U, V, W, k, epsilon) of the fast solver over
// FirstCell..LastCell; `Cap5` holds the reciprocal central coefficients. Assigns
// MaxResidual 1, 2, 3, 5 and 6 and, with F 153 = 1, the per-cell fields. `Cf5` keeps
// its values.
void ComputeResidualsFast();

// Per-cell field of the horizontal residual of the current equation (F 153 = 1 only).
void ComputeHorizontalResidualField(int first, int last);

// The per-cell residual field of equation e (CresU, CresV, CresW, Cpres_res, CresK,
// CresEps for 1 to 6), or null.
double* ResidualField(int equation);
