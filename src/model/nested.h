// Nested-block boundary lists (entries 1..NoNestSurf, capacity NestCapacity), the linked
// surface pairs across block interfaces and the grid-level tables per cell.
#pragma once

extern int** NestParent;      // [m][4] parent cells
extern int* NestSide;
extern int* NestSurface;
extern int* NestCell;
extern int* NestBlock;
extern double*** NestVector;  // [m][4][3] direction vector per parent cell
extern double** NestWeight;   // [m][4]
extern double* NestFlux;

extern int** LinkedPairs;     // [pair][2], pairs 1..NoLinkedPairs, capacity LinkedPairCapacity

extern int** ChildLists;      // [cell][ChildListWidth] children of a coarse-level cell
extern int NoMultigridLevels; // levels of the multigrid correction, the grid itself being level 1
extern double* BlockCorrLine1;  // line buffers of the block correction (BlockCorrLength)
extern double* BlockCorrLine2;
