// Per-cell arrays: CellCapacity elements, cells numbered from 1, element 0 spare.
#pragma once

// Topology.
extern int* Csurfw;   // west, south, east, north, bottom and top face of the cell
extern int* Csurfs;
extern int* Csurfe;
extern int* Csurfn;
extern int* Csurfb;
extern int* Csurft;
extern int* Ccellw;   // neighbour cell on each side, 0 = none
extern int* Ccells;
extern int* Ccelle;
extern int* Ccelln;
extern int* Ccellb;
extern int* Ccellt;
extern int* Cpoint1;  // corners 1..4 at the bottom, 5..8 above them
extern int* Cpoint2;
extern int* Cpoint3;
extern int* Cpoint4;
extern int* Cpoint5;
extern int* Cpoint6;
extern int* Cpoint7;
extern int* Cpoint8;
extern int* Ccelltype;        // 0 ordinary, 1 appended for a column or level block, 2 nested block
extern int* CellColumnOrder;  // cells of the ordinary blocks column by column, bottom to top
extern int* Clevelmap;        // cell map of the grid levels
extern int* Csurfacelist;     // cell list of the surface solvers
extern int* CellNearest;      // nearest cell of the next coarser nested block
extern int* CgroupMark;       // +g / -g behind a surface of discharge group g, 1 inflow-file cell
extern int* Cmark;
extern int* Ctrekant;         // triangular-cell type, 0 ordinary
extern int* Ccelle2;          // substitute neighbours (F 114 = 20 only)
extern int* Ccellw2;
extern int* Ccells2;
extern int* Ccelln2;
extern int* Cbedcell;         // bed cell (water column) of the cell

// Several neighbours on one side (F 137 only); lists [cell][k], k 0..InterfaceWidth-1.
extern int* Cnbno_w;
extern int* Cnbno_e;
extern int* Cnbno_s;
extern int* Cnbno_n;
extern int** Cnbcell_e;
extern int** Cnbcell_w;
extern int** Cnbcell_s;
extern int** Cnbcell_n;
extern double** Cae_k;
extern double** Caw_k;
extern double** Cas_k;
extern double** Can_k;
extern double** Caee_k;  // second-order schemes only
extern double** Caww_k;
extern double** Cass_k;
extern double** Cann_k;

// Geometry.
extern double* Cdxdi;
extern double* Cdxdj;
extern double* Cdxdk;
extern double* Cdydi;
extern double* Cdydj;
extern double* Cdydk;
extern double* Cdzdi;
extern double* Cdzdj;
extern double* Cdzdk;
extern double* Cidist;   // half lengths in i, j, k
extern double* Cjdist;
extern double* Ckdist;
extern double* Cxcenter;
extern double* Cycenter;
extern double* Czcenter;
extern double* Cvolume;
extern double* Careax;
extern double* Careay;
extern double* Careaz;
extern double* Croughness;
extern double* Cporosity;     // F 115
extern double* Czcenter_old;  // F 147 second value 0
extern double* Ckdist_old;    // F 147 second value 2

// Fields.
extern double* Cxvel;
extern double* Cyvel;
extern double* Czvel;
extern double* Cpres;
extern double* Ckinen;
extern double* Cepsilon;
extern double* Cgamma;    // horizontal eddy viscosity
extern double* Cgammav;   // vertical eddy viscosity
extern double* CbaroclinicI;
extern double* CbaroclinicJ;
extern double* Cdamping;  // F 71 = 5
extern double* CresU;     // residuals per cell (F 153 = 1)
extern double* CresV;
extern double* CresW;
extern double* Cpres_res;
extern double* CresK;
extern double* CresEps;
extern int* Cslidecount;      // sand slides (F 236 or F 248)
extern double* Cslideratio;
extern double** Csoilstress;  // [13][cell] (F 248)
extern double* Cxvel_old;     // transient runs
extern double* Cyvel_old;
extern double* Czvel_old;
extern double* Cpres_old;
extern double* Ckinen_old;
extern double* Cepsilon_old;
extern double* Cextra_old;
extern double* Cxvel_older;   // transient runs with F 208
extern double* Cyvel_older;
extern double* Czvel_older;

// Per sediment size [0..NoSizes][cell] and per constituent [0..NoConstituents-1][cell].
extern double** Cconc;
extern double** Cconc_old;
extern double** Catm;
extern double** Cabm;
extern double** Capm;
extern double** Csourcem;  // CsourcemRows rows
extern double** Caem;
extern double** Canm;
extern double** Casm;
extern double** Cawm;
extern double** Cwq;
extern double** Cwq_old;

// Five-variable solver (F 170): rows U, V, W, k, epsilon.
extern double** Cap5;
extern double** Cf5;

// Shallow-water solver (F 311).
extern double** ShallowCell1;  // [3][cell]
extern double** ShallowCell2;
extern double** ShallowCell3;
extern double** ShallowFace1;  // [4][surface]
extern double** ShallowFace2;
