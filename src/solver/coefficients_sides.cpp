/*
 * Guards for the assembly of an equation: table indexes and ranges are brought inside their
 * limits, and missing second-neighbour arrays end the run.
 */
#include "solver/coefficients_sides.h"

#include <cmath>

#include "control/params.h"
#include "model/log.h"

namespace assembly {

int EquationIndex() { return (EquationNo >= 0 && EquationNo <= kMaxEquationNo) ? EquationNo : 0; }

void RequireSecondOrderArrays() {
  if (!Caee || !Caww || !Cass || !Cann || !Catt || !Cabb)
    LogAndExit(1,
               "Error: the second-order scheme of K 6 for equation %d needs the arrays made when K 6 of U, W "
               "or the sediment is 1\n",
               EquationNo);
}

bool ClampSurfaceRange(int* first, int* last) {
  if (*first < 1) *first = 1;
  if (*last > NoSurfaces) *last = NoSurfaces;
  // The lower of the two limits wins: with 100 surfaces and a capacity of 81, a request for 1 ..
  // 100 becomes 1 .. 80.
  if (*last > SurfaceCapacity - 1) *last = SurfaceCapacity - 1;
  return *first <= *last;
}

bool ClampCellRange(int* first, int* last) {
  if (*first < 1) *first = 1;
  if (*last > NoCells) *last = NoCells;
  if (*last > CellCapacity - 1) *last = CellCapacity - 1;
  return *first <= *last;
}

}  // namespace assembly
