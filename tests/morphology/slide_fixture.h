// In-process cases of the soil-slide routines on a box grid whose block 1 is the soil block
// (as F 236 1 marks it when the grid is read): the slide arrays, a deep lowest movable level
// and no slides yet.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace slide_test {

template <class T>
void Ensure(T*& a, int n) {
  if (!a) a = new T[n]();
  for (int k = 0; k < n; ++k) a[k] = T();
}

// A box of nx x ny columns of nz cells with the given bed and top levels at the grid points,
// block 1 marked as the soil block, every slide array cleared and the lowest movable level
// far below.
inline BoxGrid SoilBox(int nx, int ny, int nz, double dx, double dy, std::function<double(int, int)> bed,
                       std::function<double(int, int)> top) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  spec.dx = dx;
  spec.dy = dy;
  spec.bed = std::move(bed);
  spec.top = std::move(top);
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  SetActiveRange();
  BlockTable[1].special = 1;
  Ensure(Cslideratio, CellCapacity);
  Ensure(Cslidecount, CellCapacity);
  Ensure(Bslidelevel, BedCellCapacity);
  Ensure(Bslidework1, BedCellCapacity);
  Ensure(Bslidework2, BedCellCapacity);
  Ensure(Bgroundwater, BedCellCapacity);
  if (!Csoilstress) {
    Csoilstress = new double*[13];
    for (int r = 0; r < 13; ++r) Csoilstress[r] = new double[CellCapacity]();
  }
  for (int r = 0; r < 13; ++r)
    for (int c = 0; c < CellCapacity; ++c) Csoilstress[r][c] = 0.0;
  for (int b = 0; b < BedCellCapacity; ++b) Bflag[b] = 0;
  for (int m = 0; m < kSlideSlots; ++m) BVal[m] = 0;
  for (int p = 0; p < SurfacesPlanes; ++p)
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) Surfaces[p][i][j] = 0.0;
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j) Surfaces[3][i][j] = -100.0;
  for (int c = 0; c < CellCapacity; ++c) {
    Cpres[c] = Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
    if (Cxvel_old) Cxvel_old[c] = 0.0;
    Cap[c] = 1.0;
    Csource[c] = 0.0;
  }
  return g;
}

// Level of the top face of the column (i, j).
inline double TopFace(const BoxGrid& g, int i, int j) {
  const int c = g.Cell(i, j, g.nz);
  return Czcenter[c] + Ckdist[c];
}

}  // namespace slide_test
