// The equation being assembled and solved: coefficients per cell and the equation number.
#pragma once

// 1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon, 6+s sediment size s, 8+m constituent m.
extern int EquationNo;

extern double* Cap;
extern double* Cae;
extern double* Caw;
extern double* Cas;
extern double* Can;
extern double* Cat;
extern double* Cab;
extern double* Csource;
extern double* CinvAp;        // 1/a_P of the U equation
extern double* Cf;            // the variable being solved (the drivers aim it at a field)
extern double* Cf_old;        // its previous values
extern double* Cf_new;        // work buffers of the linear solvers
extern double* CinvApSolver;
extern double* Caee;          // second-upwind coefficients two cells away
extern double* Caww;
extern double* Cass;
extern double* Cann;
extern double* Catt;
extern double* Cabb;
extern double* CinvApRelax;   // F 171
extern double* F171Work1;
extern double* F171Work2;
extern double* F171Work3;
extern double* TdmaWork1;     // vertical and surface block solvers
extern double* TdmaWork2;
