// In-process bed-change cases on a box grid: its geometry and bed cells, a deep lowest movable
// level, no bed moves yet, no discharge groups and no regeneration of the grid.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "sediment/sediment_state.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

namespace bed_test {

inline BoxGrid BedBox(int nx, int ny, double dx, double dy, std::function<double(int, int)> bed = nullptr,
                      double depth = 1.0, int nz = 2) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  spec.dx = dx;
  spec.dy = dy;
  spec.depth = depth;
  spec.bed = bed;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  SetActiveRange();
  FirstBedCell = 1;
  LastBedCell = NoBedCells;
  for (int p = 0; p < SurfacesPlanes; ++p)
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) Surfaces[p][i][j] = 0.0;
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j) {
      Surfaces[0][i][j] = zval[i][j][1];
      Surfaces[3][i][j] = -100.0;
    }
  for (int b = 0; b < BedCellCapacity; ++b) Bedmove[b] = 0.0;
  for (int s = 0; s <= NoSizes; ++s)
    for (int c = 0; c < CellCapacity; ++c) Cconc[s][c] = 0.0;
  Bgroupflux.assign(BedCellCapacity, 0.0);
  BedMoveDefect = BedMoveDefectAbs = BedOutflowMoveDefect = SuspVolumeChangeDefect = 0.0;
  Iter = 2;       // no regeneration of the grid at this step ...
  F99_1 = 1000;   // ... nor at any other of the test
  F222_1 = 0;
  return g;
}

inline int BedAt(int i, int j) { return BedCellOf[i][j]; }

// Bed levels of every grid point of the box.
inline std::vector<double> Levels(const BoxGrid& g) {
  std::vector<double> z;
  for (int i = g.i0; i <= g.i0 + g.nx; ++i)
    for (int j = g.j0; j <= g.j0 + g.ny; ++j) z.push_back(zval[i][j][1]);
  return z;
}

// The bed levels of the grid points of the 6 x 5 columns before a bed change, and the volume
// the change moved: the sum over the columns of the plan area times the mean rise of the
// four corners.
struct CornerLevels {
  double z[8][7];
  CornerLevels() {
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 5; ++j) z[i][j] = zval[i][j][1];
  }
  double Rise(int i, int j) const { return zval[i][j][1] - z[i][j]; }
  double VolumeMoved() const {
    double moved = 0.0;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 5; ++j)
        moved += ColumnArea[i][j] * 0.25 * (Rise(i, j) + Rise(i - 1, j) + Rise(i - 1, j - 1) + Rise(i, j - 1));
    return moved;
  }
};

}  // namespace bed_test
