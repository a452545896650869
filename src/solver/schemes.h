// Higher-order convection schemes selected per equation by K 6: the second-order upwind
// coefficients of the velocity equations, a power-law routine for grids of structured
// orientation, and the deferred correction of the TVD schemes (K 6 10 to 19).
#pragma once

// Second-order upwind coefficients (face value 1.5 phi_C - 0.5 phi_U on uniform spacing) of
// the surfaces first .. last. Every interior surface must be seen from Fcell1 as its east,
// north or top face and from Fcell2 as its west, south or bottom face: otherwise the process
// ends with exit code -77 (Fcell1 side) or -78 (Fcell2 side) without a message.
void ComputeCoefficientsSou(int first, int last);

// Power-law coefficients of the surfaces first .. last for grids of structured orientation;
// a surface of another orientation is logged and gets no coefficient on that side.
void ComputeCoefficientsStructured(int first, int last);

// Limiter psi(r) of the TVD scheme `scheme` (K 6 10 to 19). Values without a limiter (below 10
// or above 19) and a result that is not a number give 0.
double TvdLimiter(int scheme, double r);

// Adds the TVD correction of the current equation over the surfaces first .. last to Csource
// (Csourcem of the size for suspended sediment with several sizes).
void AddTvdCorrection(int first, int last);

// FirstSurface .. LastSurface in NoThreads chunks of *chunk (velocity step of the step-wise
// driver) or of SurfaceChunkSize (default driver).
void ComputeCoefficientsSouParallel(int* chunk);
void ComputeCoefficientsSouParallel2();
// The k equation of the default driver in chunks of SurfaceChunkSize (serially when the first
// value of G 50 is set).
void ComputeCoefficientsStructuredParallel();
