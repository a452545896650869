// A small channel for the tests of the pressure step and the source terms: a box grid with
// its geometry and bed cells, every field and coefficient cleared, no discharge groups.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/shared_values.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

// The discharge groups, their discharges and the net group inflow as a channel test found them,
// put back when that test ends. The channel tests set groups of their own (an inflow on the west
// faces, an outflow on the east faces); left in place, they became the inflow of a later test of
// the same program that sets no groups, which then found water coming in where it has none.
class ChannelGroupsKept : public ::testing::EmptyTestEventListener {
 public:
  // Keeps the groups the first time a test builds a channel.
  static void KeepForThisTest() {
    static ChannelGroupsKept* kept = [] {
      auto* k = new ChannelGroupsKept;
      ::testing::UnitTest::GetInstance()->listeners().Append(k);  // the runner owns it
      return k;
    }();
    kept->Keep();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { PutBack(); }

 private:
  struct Group {
    int inflow, zerograd, wqcomponent, lowlevel, levels, surfaces, xyno;
    double discharge, wqconc, kinen, epsilon, area;
    std::vector<int> surf, ncells;
  };
  void Keep() {
    if (kept_) return;
    kept_ = true;
    groups_.clear();
    for (const DischargeGroup& d : DischargeGroups) {
      const int n = std::clamp(d.surfaces, 0, kGroupMaxSurfaces);
      groups_.push_back({d.inflow, d.zerograd, d.wqcomponent, d.lowlevel, d.levels, d.surfaces, d.xyno, d.discharge,
                         d.wqconc, d.kinen, d.epsilon, d.area, std::vector<int>(d.surf, d.surf + n),
                         std::vector<int>(d.ncells, d.ncells + n)});
    }
    std::copy(GroupDischarge, GroupDischarge + kGroupDischargeSize, discharges_);
    net_inflow_ = NetGroupInflow;
  }
  void PutBack() {
    if (!kept_) return;
    kept_ = false;
    for (int g = 0; g < kDischargeGroups; ++g) {
      const Group& k = groups_[g];
      DischargeGroup& d = DischargeGroups[g];
      d.inflow = k.inflow;
      d.zerograd = k.zerograd;
      d.wqcomponent = k.wqcomponent;
      d.lowlevel = k.lowlevel;
      d.levels = k.levels;
      d.surfaces = k.surfaces;
      d.xyno = k.xyno;
      d.discharge = k.discharge;
      d.wqconc = k.wqconc;
      d.kinen = k.kinen;
      d.epsilon = k.epsilon;
      d.area = k.area;
      std::copy(k.surf.begin(), k.surf.end(), d.surf);
      std::copy(k.ncells.begin(), k.ncells.end(), d.ncells);
    }
    std::copy(discharges_, discharges_ + kGroupDischargeSize, GroupDischarge);
    NetGroupInflow = net_inflow_;
  }
  bool kept_ = false;
  std::vector<Group> groups_;
  double discharges_[kGroupDischargeSize] = {};
  double net_inflow_ = 0.0;
};

inline void ClearPressureFields() {
  ChannelGroupsKept::KeepForThisTest();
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
