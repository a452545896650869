// Sides of a water column that stand dry over their whole height.
#pragma once

#include "model/cells.h"
#include "model/counts.h"
#include "model/params_f001_299.h"
#include "model/surfaces.h"

// Whether cell c's face in `side` (Csurfe, Csurfw, Csurfn or Csurfs) has no area and neither
// has any face of c's water column on that side: the grid line between the column and the next
// stands at or above the water there (a dry stub from the bank, a dry line along the flow), and
// the cell beyond lies on the other side of dry ground. A face of no area beside faces that have
// some (a layer of the next column that meets none of this column's, where the cell counts step)
// is no such side: water passes the column's other faces.
inline bool DryColumnSide(int c, const int* side) {
  auto open = [side](int k) {
    const int f = side[k];
    return f >= 1 && f <= NoSurfaces && Fareas[f] >= F193_1;
  };
  if (c < 1 || c > NoCells || open(c)) return false;
  int b = c;
  for (int n = 0; Ccellb[b] >= 1 && Ccellb[b] <= NoCells && n < NoCells; ++n) b = Ccellb[b];
  for (int k = b, n = 0; k >= 1 && k <= NoCells && n <= NoCells; k = Ccellt[k], ++n)
    if (open(k)) return false;
  return true;
}
