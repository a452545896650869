// Small box grids at rest for the in-process tests of the water-level routines.
#pragma once

#include "common/boxgrid.h"
#include "control/params.h"
#include "control/timei.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "grid/references.h"
#include "model/arrays.h"
#include "model/surface_state.h"

// Water level and its copy at grid point (i, j).
inline double& Z(int i, int j) { return zval[i][j][znumber]; }
inline double& Zc(int i, int j) { return zval[i][j][znumber + 1]; }

// The state every surface test starts from: the control defaults, no surface reference, no
// second reference column, no "timei" series, every discharge group an empty inflow group.
inline void ResetSurfaceTestState() {
  ResetTestControls();
  ResetSurfaceState();
  iPres2 = jPres2 = 0;
  NoTimeiSteps = 0;
  for (DischargeGroup& g : DischargeGroups) {
    g.surfaces = 0;
    g.inflow = 1;
  }
}

// nx x ny columns of nz cells, 2 m x 1 m, 1 m deep on a bed at 0 (columns from i0 + 1 and
// j0 + 1), with geometry and bed cells, no flow, no pressure, no flux and an empty equation.
inline BoxGrid StillBox(int nx, int ny, int nz, int i0 = 0, int j0 = 0) {
  BoxSpec s;
  s.nx = nx, s.ny = ny, s.nz = nz, s.i0 = i0, s.j0 = j0;
  const BoxGrid g = BuildBoxGrid(s);
  metric();
  BedMake();
  for (int c = 0; c <= NoCells; ++c) Cxvel[c] = Cyvel[c] = Czvel[c] = Cpres[c] = Cf[c] = Csource[c] = Cap[c] = 0.0;
  for (int f = 0; f <= NoSurfaces; ++f) Fflux[f] = 0.0;
  for (int b = 0; b <= NoBedCells; ++b) Bfroude[b] = 0.0;
  return g;
}
