// Per-bed-cell arrays (water columns): BedCellCapacity = (inumber+3) x (jnumber+3) elements,
// bed cells numbered from 1. Tables [row][bedcell] have one row per size or layer.
#pragma once

extern int* Bcellb;        // bottom cell of the column
extern int* Bcellt_old;    // top cell before the last regrid
extern int* Bflag;
extern int* Bnocells;      // cells in the column
extern int* Bnocells_old;
extern int* Bkooi;         // grid indices of the column
extern int* Bkooj;
extern int* BlayerTop;     // top layer of the bed stack
extern int* Bregridmark;   // F 339
extern int* Bparent;       // nested blocks: nearest bed cell of the parent block
extern int* Bponds;        // F 394
extern int* Blayerflag;    // F 37 = 3
extern int* BlayerLimit;   // F 37 = 3: lowest layer erosion may draw from (F 412 2)

extern double* Bdepth;
extern double* Bdepth_old;
extern double* Bslopediff;
extern double* Bformheight;
extern double* Broughness;
extern double* Bd90;       // d90 of the bed surface layer (reference concentrations)
extern double* Bshearstress;
extern double* Bfroude;
extern double* Bedmove;
extern double* Bsedbalance;
extern double* Barea;
extern double* Bbedlevel;
extern double* Bslidelevel;  // level of the slide (failure) surface in the column
extern double* Bslidework1;  // lowest slide-surface level the column has reached
extern double* Bslidework2;  // slide deficit: 0 where the column is stable, negative where it fails
extern double* Bcolumnaverage;
extern double* Bdzsurface;
extern double* Bsurfacework;
extern double* Bgroundwater;
extern double* Bbedangle1;
extern double* Bbedangle2;
extern double* Bbedangle3;
extern double* Bbedangle4;
extern double* Bdefect;
extern double* Benergy;
extern double* Bwlevel;    // -1000 marks a level not set
extern double* Bwlevel2;
extern double* F285Bed1;
extern double* F285Bed2;
extern double* Bfractionsum;
extern double* ColumnTimeScale;
extern double* ColumnDepth;
extern double* ColumnUnitFlux;

extern double** Bsolidfraction;  // [layer 0..NoLayers][bedcell]
extern double** Bcohesion;       // [layer][bedcell]
extern double* Bcohesion2;       // F 385 above 4: lowest bed level the column has reached (cohesion modes 5 to 7)
extern double*** BSedDistrib;    // [layer][0..NoSizes][bedcell]: [l][0] thickness, [l][s] fraction
extern double** Bconc;           // [size 0..NoSizes][bedcell]
extern double** Bcapm;
extern double** Bsource;
extern double** Bsizework;
extern double** Bupflux;
extern double** Bbedchange;
extern double** Bvolleft;        // [size][bedcell]: erosion the layer stack could not supply (solid m, <= 0)
extern double** Bsizevalue;
extern double** Bwqstate;        // [WqStateRows][bedcell]

// Vegetation (F 115): [bedcell][c][a+1][b] with a, b, c from F 201; levels [c+1].
extern double**** VegParameters;
extern double* VegLevels;
// 1 once "vegdata" was read (cleared by every reading of "control").
extern int VegdataRead;

// Tracer stones (F 424).
constexpr int kMaxTracers = 1000;
extern double* TracerX;
extern double* TracerY;
extern double* TracerZ;
extern int* TracerBedCell;

// Slide slots: BVal[m] is the label of the slide in slot m (the bed cell that names its
// region; Bflag of each of its columns holds the label), 0 for an empty slot.
constexpr int kSlideSlots = 3000;
extern int BVal[kSlideSlots];
// Per slot m: the number of bed cells whose Bflag holds the label BVal[m], and the mean level
// change of the sliding soil of that label at the latest surface-cell update (F 236 3).
extern int BValCount[kSlideSlots];
extern double BValLevelChange[kSlideSlots];
// Geometry of the slide in slot m, set when the slide regions are labelled.
extern int SlideNoColumns[kSlideSlots];      // columns of the slide
extern int BCen[kSlideSlots];                // centre column (bed cell), 0 when not set
extern double SlideHeight[kSlideSlots];      // top level of the highest column minus the lowest
extern double SlideLength[kSlideSlots];      // horizontal length
extern double SlideDepthFactor[kSlideSlots]; // slide depth over length
extern double SlideTargetLevel[kSlideSlots]; // target level of the slide surface at BCen
extern double SlidePlaneA[kSlideSlots];      // reference plane: level (A x + B y + D) E
extern double SlidePlaneB[kSlideSlots];
extern double SlidePlaneC[kSlideSlots];
extern double SlidePlaneD[kSlideSlots];
extern double SlidePlaneE[kSlideSlots];
extern double SlidePlaneDiff[kSlideSlots];   // depth of the slide below its reference plane
extern double SlideExtra[kSlideSlots];
// Force balance of the slide in slot m (area means over its columns, Pa and m).
extern double SlideSafety[kSlideSlots];      // last safety factor
extern double SlideSourceFactor[kSlideSlots];
extern double SlideCohesionTerm[kSlideSlots];
extern double SlideFrictionTerm[kSlideSlots];
extern double SlideGravityX[kSlideSlots];    // drives along the grid's i and j directions
extern double SlideGravityY[kSlideSlots];
extern double SlideGroundwaterX[kSlideSlots];
extern double SlideGroundwaterY[kSlideSlots];
extern double SlideThickness[kSlideSlots];   // soil above the slide surface, below and above
extern double SlideWetThickness[kSlideSlots];  // the groundwater level
extern double SlideDryThickness[kSlideSlots];
