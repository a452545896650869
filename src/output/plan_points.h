// The plan points of a structured block, shared by the plan-view writers: one point on each
// boundary grid line and one per water column between them, so a block of n columns in i has
// n + 2 points in i. Each point has two corner indices per direction (the four-point mean of
// a grid quantity is taken over (A_i, A_j), (B_i, A_j), (B_i, B_j), (A_i, B_j)) and the index
// of the column it shows. Every read is bounded by the structured tables.
#pragma once

#include "model/arrays.h"

struct PlanIndex {
  int a, b, col;  // corner indices A and B, column index
};

// The indices of plan point ii of a block whose columns run first..last.
inline PlanIndex PlanIndexOf(int ii, int first, int last) {
  if (ii == first - 1) return {ii, ii, ii + 1};
  if (ii == last + 1) return {ii - 1, ii - 1, ii - 1};
  return {ii, ii - 1, ii};
}

inline bool InStructGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }
inline double GridAt(double** t, int i, int j) { return t && InStructGrid(i, j) ? t[i][j] : 0.0; }
inline double GridLevel(int i, int j, int k) {
  return zval && InStructGrid(i, j) && k >= 0 && k < StructLevels ? zval[i][j][k] : 0.0;
}
inline double GridPlane(int p, int i, int j) {
  return Surfaces && p >= 0 && p < SurfacesPlanes && InStructGrid(i, j) ? Surfaces[p][i][j] : 0.0;
}

// Mean of a grid-point quantity value(i, j) over the four corners of plan point (I, J).
template <class Fn>
double PlanMean(const PlanIndex& I, const PlanIndex& J, Fn value) {
  return 0.25 * (value(I.a, J.a) + value(I.b, J.a) + value(I.b, J.b) + value(I.a, J.b));
}

// The grid-point quantity of a plane letter at (i, j): y depth, z bed level, v water level,
// s accumulated bed movement, t sediment thickness above the lowest movable level.
inline double PlaneQuantity(char letter, int i, int j) {
  switch (letter) {
    case 'y': return GridLevel(i, j, znumber) - GridLevel(i, j, 1);
    case 'z': return GridLevel(i, j, 1);
    case 'v': return GridLevel(i, j, znumber);
    case 's': return GridPlane(1, i, j);
    case 't': return GridLevel(i, j, 1) - GridPlane(3, i, j);
    default: return 0.0;
  }
}

// The bottom cell of column (i, j), 0 when it has none.
inline int ColumnBottomCell(int i, int j) {
  if (!InStructGrid(i, j) || !zval) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return c >= 1 && c <= NoCells && c < CellCapacity ? c : 0;
}

// The n-th cell from the bottom of column (i, j), counting the bottom cell as 1 (n below 2
// gives the bottom cell), or its top cell when the column is lower; 0 without cells.
inline int ColumnCell(int i, int j, int n) {
  int c = ColumnBottomCell(i, j);
  if (c == 0) return 0;
  for (int counter = 1; counter < n && counter <= znumber + 2; ++counter) {
    const int up = Ccellt[c];
    if (up < 1 || up > NoCells || up >= CellCapacity) break;
    c = up;
  }
  return c;
}

// Stores in PointI and PointJ the grid indices of the corner points of every cell in the
// columns i0..i1 by j0..j1: corners 1 and 5 lie at (i-1, j-1), 2 and 6 at (i, j-1), 3 and 7 at
// (i, j), 4 and 8 at (i-1, j) of column (i, j).
inline void IndexColumnCorners(int i0, int i1, int j0, int j1, int* PointI, int* PointJ) {
  const int* corners[8] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      const int ci[8] = {i - 1, i, i, i - 1, i - 1, i, i, i - 1};
      const int cj[8] = {j - 1, j - 1, j, j, j - 1, j - 1, j, j};
      int c = ColumnBottomCell(i, j);
      for (int steps = 0; c >= 1 && c <= NoCells && c < CellCapacity && steps <= znumber + 2; ++steps) {
        for (int k = 0; k < 8; ++k) {
          const int p = corners[k][c];
          if (p < 1 || p >= PointCapacity) continue;
          PointI[p] = ci[k];
          PointJ[p] = cj[k];
        }
        c = Ccellt[c];
      }
    }
}
