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
