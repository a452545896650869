// A small channel for the tests of the pressure step and the source terms: a box grid with
// its geometry and bed cells, every field and coefficient cleared, no discharge groups.
#pragma once

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/shared_values.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

inline void ClearPressureFields() {
  for (int c = 0; c <= NoCells; ++c) {
    for (double* a : {Cxvel, Cyvel, Czvel, Cpres, Csource, Cap, Cae, Caw, Can, Cas, Cat, Cab, Cf,
                      Cf_old, Ckinen})
      a[c] = 0.0;
    CinvAp[c] = 1e-3;
    CgroupMark[c] = 0;
    Ctrekant[c] = 0;
  }
  for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  for (int g = 1; g <= 9; ++g) {
    DischargeGroups[g].surfaces = 0;
    DischargeGroups[g].inflow = 0;
    DischargeGroups[g].zerograd = 0;
    DischargeGroups[g].discharge = 0.0;
    DischargeGroups[g].area = 0.0;
    GroupDischarge[g] = 0.0;
  }
  NetGroupInflow = 0.0;
  PressureRelaxation = 0.2;
  CurrentGridLevel = 0;
}

// nx x ny columns of nz cells, 2 m x 1 m columns, 1 m deep.
inline BoxGrid PressureChannel(int nx = 4, int ny = 3, int nz = 2) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  spec.dx = 2.0;
  spec.dy = 1.0;
  spec.depth = 1.0;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  ClearPressureFields();
  return g;
}

// Fluxes of a uniform velocity (u, v, w) through every interior face (boundary faces closed).
inline void UniformInteriorFluxes(double u, double v, double w) {
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Fcell1[s] > 0 && Fcell2[s] > 0)
      Fflux[s] = 1000.0 * (u * Fareax[s] + v * Fareay[s] + w * Faz[s]);
    else
      Fflux[s] = 0.0;
  }
}
