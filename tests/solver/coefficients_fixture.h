// Shared set-up of the assembly tests: a box grid with its geometry, the flow fields and the
// equation arrays cleared, and helpers to snapshot arrays.
#pragma once

#include <cstring>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/density.h"
#include "solver/fluxes.h"

namespace assembly_test {

inline void ZeroCells(double* a) {
  if (a) std::memset(a, 0, sizeof(double) * CellCapacity);
}

// A fresh box grid with geometry, every field 0, CinvAp 1, U-equation relaxation 1.
inline BoxGrid MakeGrid(const BoxSpec& spec) {
  ResetTestControls();
  BoxGrid g = BuildBoxGrid(spec);
  MetricDone = 0;
  metric();
  for (double* a : {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, Cgamma, Cgammav, Cas, Cae, Can, Caw, Cab,
                    Cat, Caee, Caww, Cass, Cann, Catt, Cabb, Csource, Cxvel_old, Cyvel_old, Czvel_old})
    ZeroCells(a);
  for (int c = 0; c < CellCapacity; ++c) CinvAp[c] = 1.0;
  std::memset(Fflux, 0, sizeof(double) * SurfaceCapacity);
  InvVelocityRelaxation = 1.0;
  EquationNo = 1;
  return g;
}

inline std::vector<double> CellValues(const double* a) { return std::vector<double>(a, a + NoCells + 1); }
inline std::vector<double> SurfaceValues(const double* a) { return std::vector<double>(a, a + NoSurfaces + 1); }

// Equality bit for bit of elements 1 .. n - 1 (element 0 is the spare slot).
inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  return std::memcmp(a.data() + 1, b.data() + 1, sizeof(double) * (a.size() - 1)) == 0;
}

// Surface between two cells (0 when they are not neighbours).
inline int SurfaceBetween(int c1, int c2) {
  for (int s : {Csurfw[c1], Csurfe[c1], Csurfs[c1], Csurfn[c1], Csurfb[c1], Csurft[c1]})
    if ((Fcell1[s] == c1 && Fcell2[s] == c2) || (Fcell1[s] == c2 && Fcell2[s] == c1)) return s;
  return 0;
}

}  // namespace assembly_test
