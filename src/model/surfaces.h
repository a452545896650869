// Per-surface arrays: SurfaceCapacity elements, surfaces numbered from 1, element 0 spare.
// Normals and area vectors point from Fcell1 toward Fcell2.
#pragma once

extern int* Fcell1;
extern int* Fcell2;
extern int* Fcell11;
extern int* Fcell22;
extern int* Ftype1;     // side code of the surface seen from Fcell1 (1 S, 2 E, 3 N, 4 W, 5 B, 6 T)
extern int* Ftype2;
extern int* Fflagflow;  // 1 flow, 0 no wall law, -1 wall, 2 small side face at a bed step
extern int* Fpoint1;
extern int* Fpoint2;
extern int* Fpoint3;
extern int* Fpoint4;
extern int* Fsign;
extern int* Finterface;
extern double* Fflux;   // mass flux in kg/s, positive from Fcell1 to Fcell2
extern double* Fbaroclinic;
extern double* Fheight;
extern double* Fareas;
extern double* Fdist1;
extern double* Fdist2;
extern double* Fareax;
extern double* Fareay;
extern double* Faz;
extern double* Fvec_x;
extern double* Fvec_y;
extern double* Fvec_z;
