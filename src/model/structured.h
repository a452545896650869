// Tables per structured grid point (i, j): rows 0..inumber+1, columns 0..jnumber+1, each one
// zero-filled block behind a row table.
#pragma once

extern double** xcoord;       // x of grid point (i, j)
extern double** ycoord;       // y of grid point (i, j)
extern double*** zval;        // [i][j][k], k 0..znumber+1: [0] bottom cell (as a double), [1] bed,
                              // [znumber] water surface, [znumber+1] copy of the surface
extern double** EllipticP;    // i-direction attraction term of the elliptic smoothing
extern double** EllipticQ;    // j-direction attraction term
extern double*** Surfaces;    // [plane][i][j], 5 planes (8 with slides or the F 404 filter):
                              // [0] initial bed, [1] accumulated bed movement, [3] lowest movable bed,
                              // [4] surface change, [5] averaged bed, [6] slide movement
extern int AveragedSurfacesStarted;  // planes 5 and 6 cleared by the first F 404 update after reading "control"
extern double** ColumnArea;   // plan area of the column (i, j)
extern double** Croughness2D; // bed roughness per column
extern double** NodeValue;    // [NodeRows][NodeCols]: values of the view being drawn
extern int*** NodeMark;       // [NodeRows][NodeCols][3]: edge marks of the contour tracer
extern int** BedCellOf;       // bed cell of the column (i, j), 0 = none
extern int** RegionFlag;      // 1 inside a G 13 region
extern int** ColumnFirstCell;      // first cell of the column (second grid generator only; elsewhere BottomCellColumn)
extern int** ColumnFirstCell_old;  // ColumnFirstCell before the last regeneration
extern int*** ParentPoint;    // [i][j][2]: parent-block grid point of a nested-block point
extern int** F425Mark;        // block marks of the F 425 water-level correction
extern double** F358Table1;   // [a+2][b+2] tables of the F 358 option
extern double** F358Table2;
extern double** F358Table3;
extern double** F358Table4;
extern double*** DredgeLevel;     // [operation][i][j], operations 0..DredgeCount-1
extern double* DredgeValue;       // [operation]
extern int DredgeOperations;    // operations read from "bagger"; -1: read it on the next dredging call
extern double** DredgeFraction;   // [operation][size 0..NoSizes]
extern double** F143Sum1;     // statistics of F 143 per grid point
extern double** F143Sum2;
extern int** F143Count1;
extern long long** F143Count2;  // sums of t and t^2: 64-bit, t^2 passes 2^31 after ~1860 steps
extern long long** F143Count3;
extern double* InspaceTime;       // [F 294 + 2] times of the spatial-inflow records
extern double*** InspaceTable;    // [F 294 + 2][20][20] spatial-inflow values

// Grid-generation and grid-level tables per grid point (created with the unstructured arrays).
extern int** NoCellsColumn;   // cell layers of the column (i, j)
extern int** PointLayers;     // vertical levels at each grid point
extern int** PointLayersMin;
extern int** PointLayers2;
extern int** PointMark;
extern int** SigmaLevelCount; // points of the bed-following part of a vertical grid line
extern int*** LevelCellTable; // [i][j][LevelTableDepth]: cell of each column at each grid level
extern int*** F64CellMap3D;   // [i][j][znumber+2], grid algorithms 14 and 15
extern int** F64Grid9Table1;  // grid algorithm 9
extern int** F64Grid9Table2;
extern int** F64Grid9Table3;
extern int** PondMark1;       // pond marks (F 394 above 1000)
extern int** PondMark2;
// Tables of the second grid generator (F 488):
extern int** U2ColumnCells;   // bed-following cells of each column (elsewhere SigmaCellCount)
extern int** U2Table1;        // the bed point of each vertical line (elsewhere FirstPointLine)
extern int** U2Table2;        // first face between columns (i, j) and (i+1, j) (elsewhere FirstSurfaceI)
extern int** U2Table3;        // first face between columns (i, j) and (i, j+1) (elsewhere FirstSurfaceJ)
extern int** U2Table4;        // bottom face of each column (elsewhere FirstSurfaceK)
extern int** U2Table5;        // points made on each vertical line
extern double** U2Level1;     // top of the bed-following part of each line (elsewhere SigmaTopLevel)
extern double** U2Level2;
extern double** U2Table6;
extern double** Bshear;       // bed shear stress per grid column (F 499)
