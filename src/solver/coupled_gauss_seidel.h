// Symmetric point Gauss-Seidel for the five coupled variables of the fast water-flow driver
// (U, V, W, k, epsilon): one set of neighbour coefficients, five central coefficients and
// five sources.
#pragma once

// n times a forward and a backward pass over Cf5[0..4] in the order of the serial sweeps of a
// single variable (the lines j of each block from both banks towards the middle, so that a bed
// and its mirror image across the channel make the same updates; first..last and back in the
// cell order where the grid gives no lines), each cell's coefficients and neighbour numbers
// fetched once for all five variables:
// Cf5[m][P] = (sum of a_nb Cf5[m][nb] + Csourcem[m][P]) * Cap5[m][P], Cap5 holding the
// reciprocal central coefficients. Twelve neighbours when the current equation is second
// order or F 137 is above 0 (and the second-neighbour coefficients exist), else six.
void SolveCoupledFiveGaussSeidel(int first, int last, int sweeps);

// The coupled solve needs Cf5, Cap5 and five rows of Csourcem.
bool CoupledFiveArraysExist();

// 1 while the fast driver's coupled five-variable solve runs: the dispatcher then takes the
// coupled sweeps (F 170 = 1, no threads); every other equation is one variable in Cf.
extern int CoupledFiveSolve;
