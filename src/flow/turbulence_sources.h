// Model terms of the turbulence equations: production of k from the velocity gradients (with
// the buoyancy and Kato-Launder variants), the sink of k, and the production and sink of
// epsilon (or omega) for the turbulence model of F 24.
#pragma once

// Velocity gradients of cell c by face sums, each times the cell volume: g[i][j] is the
// derivative of velocity component i (U, V, W) in direction j (x, y, z). Face values are
// interpolated between the cell and its neighbour by the half lengths (a missing neighbour
// counts as the cell itself); x and y derivatives use the three grid directions, z
// derivatives only the vertical one with the Faz of the top and bottom faces.
void VelocityGradients(int c, double g[3][3]);

// The standard production bracket 2 (gxx^2 + gyy^2 + gzz^2) + (gxy + gyx)^2 + ... of the
// volume-weighted gradients (divide by V^2 for the strain rate squared).
double StrainBracket(const double g[3][3]);

// True when one of the six faces of cell c is a wall face (Fflagflow -1).
bool HasWallFace(int c);

// Production and sinks of k (EquationNo 5) and epsilon (6) in Cap and Csource of the cells
// first..last (assigned, not added). Models 2 to 7 get nothing; cells with a wall face get no
// production (the wall laws set their terms).
void ComputeTurbulenceSources(int first, int last);

// The strain production of the k equation, kept for the epsilon equation of the same outer
// step: both take it from the same velocities, so the epsilon step need not form the velocity
// gradients again. Called outside parallel regions: `KeepStrainProduction` before the k
// sources (sizes the store), `ReuseStrainProduction` before the epsilon sources (only when
// the k sources of the same cell range were formed and kept), `ForgetStrainProduction` after
// them. Without these calls every call forms the gradients itself.
void KeepStrainProduction();
void ReuseStrainProduction();
void ForgetStrainProduction();

// The same for the five-variable solver over FirstCell..LastCell: rows 3 (k) and 4 (epsilon)
// of Csourcem and Cap5, with the eddy viscosity of U (epsilon production 1.44 eps/k P).
void ComputeTurbulenceSourcesFast();

// Epsilon from k for the models 18 to 20 over FirstCell..LastCell. Any other model, or a
// missing depth array, is an error: "Error in combination of F 24 and F 328 in control file"
// and exit code -8.
void SetEpsilonFromK();
