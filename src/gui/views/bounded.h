// Bounded reads of the cell links for the result views: the drawings read the model arrays
// while a worker may rewrite them, so every link is checked against the arrays before use.
#pragma once
#include "model/arrays.h"

// The cell that table `a` names for cell c: 0 when the table is missing, c lies outside the
// arrays or the entry names no cell of them.
inline int CellLink(const int* a, int c) {
  if (a == nullptr || c < 0 || c >= CellCapacity) return 0;
  const int n = a[c];
  return n >= 1 && n < CellCapacity ? n : 0;
}

// The surface that table `a` names for cell c, 0 as above.
inline int SurfaceLink(const int* a, int c) {
  if (a == nullptr || c < 0 || c >= CellCapacity) return 0;
  const int s = a[c];
  return s >= 1 && s < SurfaceCapacity ? s : 0;
}
