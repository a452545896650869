// The fill algorithms of the structured-grid editor. They work on the grid points of block
// BlockID (0 is taken as block 1) only: xcoord, ycoord and the bed and water-surface levels
// zval[.][.][1] and zval[.][.][znumber]; the unstructured grid is left alone. The first i
// line they use is istart - 1, or istart when the grid is split for MPI (F 308 at least 2).
#pragma once

// The four sides of the block, each interpolated linearly between its anchors: its ends, the
// fixed points (W 6) and the ends of block connections on it.
void GenerateSides();
// Every inner i line, linearly in j between its first point, its fixed points and its last.
void GenerateTransfiniteI();
// Every inner point, linearly in i between the first and the last i line (x, y and bed; the
// water surface stays). Fixed points are not kept.
void GenerateTransfiniteJ();
// Elliptic smoothing of the inner points with the attraction of the W 7 records (21 sweeps);
// fixed points stay, the levels stay.
void GenerateElliptic();
// The grid points between the last two fixed points, when they share a grid line, are
// interpolated (x, y and bed) and become fixed points too.
void AddFixpointsOnLine();

// Further fills that no editor command offers.
// 501 sweeps moving every inner point (fixed points excepted) to the mean of its four
// diagonal neighbours.
void SmoothBlockLaplace();
// Every inner point as the mean of the interpolations in i and in j (x, y and bed).
void GenerateTransfiniteBilinear();
// When the last three fixed points lie on one i line: the grid points of that line between
// the third-last and the last fixed point on the circle through the three, at equal angles.
void ArcGridLinePoints();
// Per column of block 1 the cells from the bottom up to the first without sediment
// (concentrations summed over the sizes below 0.0001): their count in NoCellsColumn and
// their height; per grid point the largest count of its four columns in SigmaLevelCount and
// the largest height, truncated, in ColumnSumPointHeight.
void ColumnCellSums();
double ColumnSumHeight(int i, int j);
double ColumnSumPointHeight(int i, int j);
// The larger of the water-surface slopes along i and along j at grid point (i, j) of block 1.
double MaxSurfaceSlopeAtPoint(int i, int j);
