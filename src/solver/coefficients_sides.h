// Small helpers shared by the routines that assemble an equation: the coefficient array of a
// side code, writes that may land on the spare element 0, the face tests and the face
// viscosity.
#pragma once

#include <atomic>

#include "model/arrays.h"

namespace assembly {

// Coefficient array of side code 1 S, 2 E, 3 N, 4 W, 5 B, 6 T; null for any other code.
inline double* SideArray(int side) {
  switch (side) {
    case 1: return Cas;
    case 2: return Cae;
    case 3: return Can;
    case 4: return Caw;
    case 5: return Cab;
    case 6: return Cat;
    default: return nullptr;
  }
}

// Second-neighbour coefficient array of a side code (the cell beyond the neighbour).
inline double* SecondSideArray(int side) {
  switch (side) {
    case 1: return Cass;
    case 2: return Caee;
    case 3: return Cann;
    case 4: return Caww;
    case 5: return Cabb;
    case 6: return Catt;
    default: return nullptr;
  }
}

// Stores v at a[c]. The boundary surfaces of every chunk share the spare element 0, so that
// one is written as a relaxed atomic: same values, no data race between chunks.
inline void Put(double* a, int c, double v) {
  if (!a) return;
  if (c == 0)
    std::atomic_ref<double>(a[0]).store(v, std::memory_order_relaxed);
  else
    a[c] = v;
}

// Stores v into the array of side code `side` at cell c (codes outside 1..6 are skipped).
inline void PutSide(int side, int c, double v) { Put(SideArray(side), c, v); }
inline void PutSecond(int side, int c, double v) { Put(SecondSideArray(side), c, v); }

// A vertical-flux face: the surface between two stacked cells (side code 5 on either side).
inline bool IsVerticalFluxFace(int s) { return Ftype1[s] == 5 || Ftype2[s] == 5; }



// The stacked cells of a vertical-flux face in the order (lower, upper).
inline void LowerUpper(int s, int c1, int c2, int* lower, int* upper) {
  if (Ftype1[s] == 5 || Ftype2[s] == 6) {
    *lower = c2;
    *upper = c1;
  } else {
    *lower = c1;
    *upper = c2;
  }
}

// Clamps a surface range to the surfaces of the grid; false when it is empty.
bool ClampSurfaceRange(int* first, int* last);
// Clamps a cell range to the cells of the grid; false when it is empty.
bool ClampCellRange(int* first, int* last);


// Ends the run (exit code 1) when the second-neighbour coefficient arrays were not made.
void RequireSecondOrderArrays();

// Index of the equation tables for the current equation (0 when EquationNo is outside them).
int EquationIndex();

}  // namespace assembly
