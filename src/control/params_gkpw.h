// Control parameters of the data sets G, K, P, W, Q, H, I, L, M, N, S and T.
#pragma once

extern int inumber;  // G 1: grid points in i
extern int jnumber;  // G 1: grid points in j
extern int znumber;  // G 1: vertical levels per water column
extern int NoSizes;  // G 1: sediment sizes
