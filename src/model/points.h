// Per-point arrays: PointCapacity elements, points numbered from 1, element 0 spare.
#pragma once

extern double* Px;
extern double* Py;
extern double* Pz;
extern int* PointList1;  // index tables of the three-dimensional plot writers
extern int* PointList2;
extern int* PointList3;
