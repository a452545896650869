// In-process cases for the sediment formulas: a box grid with its geometry and bed cells, a
// bed of given grain sizes, and the near-bed flow set cell by cell.
#pragma once

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "sediment/sediment_state.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

namespace sediment_test {

// The test model carries three sediment sizes (rows of Cconc, Bconc and the bed stack).
inline const bool kThreeSizes = (TestModelLimitsFor().sizes = 3, true);

constexpr double kG = 9.81;
constexpr double kGp = 1.65;  // relative submerged density of quartz (F 11 default 2.65)

struct Grain {
  double D;     // diameter, m
  double w;     // fall velocity, m/s
  double f;     // fraction in the bed
};

inline void ZeroCells(double* a) {
  if (a) std::memset(a, 0, sizeof(double) * CellCapacity);
}

// A box of columns (and a second block of its own when `second` is given) with a bed of the
// given sizes (coarsest first) in layers 0 and 1, each `thick` metres thick; still water,
// k = 0, roughness ks in every cell. The sediment books (the bed change, inflow and outflow
// mass per size) start empty, as a run's set-up leaves them: the routines add to them, and a
// test that reads them must not find the mass an earlier test booked.
inline BoxGrid MakeBed(const BoxSpec& spec, std::initializer_list<Grain> grains, double thick = 0.0,
                       double ks = 0.01, const BoxSpec* second = nullptr) {
  ResetTestControls();
  BoxGrid g = BuildBoxGrid(spec);
  if (second) AddBoxBlock(*second);
  metric();
  BedMake();
  SetActiveRange();
  ResetSedimentAccounts();
  FirstBedCell = 1;  // the active bed cells, as the sediment time loop sets them
  LastBedCell = NoBedCells;
  for (double* a : {Cxvel, Cyvel, Czvel, Ckinen, Cepsilon}) ZeroCells(a);
  for (int c = 1; c <= NoCells; ++c) Croughness[c] = ks;
  NoSizes = static_cast<int>(grains.size());
  int s = 0;
  for (const Grain& gr : grains) {
    ++s;
    SedimentSize[s] = gr.D;
    FallVelocity[s] = gr.w;
  }
  for (int b = 1; b <= NoBedCells; ++b) {
    Bformheight[b] = Broughness[b] = Bd90[b] = 0.0;
    for (int l = 0; l <= 1; ++l) {
      BSedDistrib[l][0][b] = thick;
      int k = 0;
      for (const Grain& gr : grains) BSedDistrib[l][++k][b] = gr.f;
    }
    for (int k = 0; k <= NoSizes; ++k) Bconc[k][b] = 0.0;
  }
  Iter = 1;
  return g;
}

// Sets the velocity (u, v) of every cell of column (i, j) and k of its bottom cell so that the
// bed shear 300 k is tau.
inline void SetColumn(const BoxGrid& g, int i, int j, double u, double v, double tau) {
  for (int k = 1; k <= g.nz; ++k) {
    Cxvel[g.Cell(i, j, k)] = u;
    Cyvel[g.Cell(i, j, k)] = v;
  }
  Ckinen[g.Cell(i, j, 1)] = tau / 300.0;
}


// Dimensionless grain size D* = D (g' g / nu^2)^(1/3) with the program's exponent 0.3333.
inline double Dstar(double D) { return D * std::pow(kGp * 9.81e12, 0.3333); }

}  // namespace sediment_test

namespace sediment_test {
// The bed cell of column (i, j) of the box.
inline int BedOfColumnCell(const BoxGrid& g, int i, int j) { return Cbedcell[g.Cell(i, j, 1)]; }
}  // namespace sediment_test
