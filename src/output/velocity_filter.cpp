/*
 * Zeroes the velocity field except in the bottom and top cells of the columns picked by the P17
 * windows. The unfiltered values go to the _old arrays first and are copied back from there, so
 * those arrays lose their former content.
 */
#include "output/velocity_filter.h"

#include "control/params.h"
#include "model/arrays.h"

void FilterVelocitiesToRegions() {
  if (!Cxvel_old || !Cyvel_old || !Czvel_old || !Cxvel || !Cyvel || !Czvel) return;
  const int cells = NoCells < CellCapacity ? NoCells : CellCapacity - 1;
  for (int c = 1; c <= cells; ++c) {
    Cxvel_old[c] = Cxvel[c];
    Cyvel_old[c] = Cyvel[c];
    Czvel_old[c] = Czvel[c];
    Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
  }
  auto restore = [](int c) {
    Cxvel[c] = Cxvel_old[c];
    Cyvel[c] = Cyvel_old[c];
    Czvel[c] = Czvel_old[c];
  };
  // Returning here leaves the velocities at zero, since the loop above has already run.
  if (!zval || !Ccellt) return;
  for (int r = 1; r <= P17Count && r <= kP17Capacity; ++r) {
    const P17Record& w = P17Records[r];
    // The control reader refuses steps below 1; a window outside the grid is cut to it.
    if (w.istep < 1 || w.jstep < 1) continue;
    for (int i = w.i1; i <= w.i2; i += w.istep)
      for (int j = w.j1; j <= w.j2; j += w.jstep) {
        if (i < 0 || i >= StructRows || j < 0 || j >= StructCols) continue;
        const int bottom = static_cast<int>(zval[i][j][0]);
        if (bottom < 1 || bottom > cells) continue;
        int top = bottom;
        for (int steps = 0; steps <= znumber + 2; ++steps) {
          const int up = Ccellt[top];
          if (up < 1 || up > cells) break;
          top = up;
        }
        // A column of a single cell has bottom equal to top and stays at zero.
        if (bottom < top) {
          restore(bottom);
          restore(top);
        }
      }
  }
}
