// Shared set-up of the water-flow tests: a box grid with its geometry and bed cells, the
// fields and equation arrays cleared, and the discharge groups emptied.
#pragma once

#include <cstring>
#include <string>

#include "common/boxgrid.h"
#include "control/params.h"
#include "flow/flow_state.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace flow_test {

inline void ZeroCells(double* a) {
  if (a) std::memset(a, 0, sizeof(double) * CellCapacity);
}

inline void ClearGroups() {
  for (int g = 0; g < kDischargeGroups; ++g) {
    DischargeGroup& grp = DischargeGroups[g];
    grp.inflow = grp.zerograd = grp.lowlevel = grp.levels = grp.surfaces = grp.xyno = 0;
    grp.discharge = grp.kinen = grp.epsilon = grp.area = 0.0;
  }
  for (double& q : GroupDischarge) q = 0.0;
}

inline BoxGrid MakeGrid(const BoxSpec& spec) {
  ResetTestControls();
  ClearGroups();
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  for (double* a : {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, Cgamma, Cgammav, Cap, Csource})
    ZeroCells(a);
  std::memset(CgroupMark, 0, sizeof(int) * CellCapacity);
  EquationNo = 1;
  FluxesInitialised = 0;
  Iter = 0;
  return g;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace flow_test
