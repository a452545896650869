// Water-quality constituents on small box grids: first-order decay in still water against
// the exact exponential, the mass of the first-step releases, settling out through the bed,
// the one-cell-height limit of the Stokes settling, and the mean concentration below an
// inflow and a surface source in a uniform flow against the hand balance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/boxgrid.h"
#include "control/params.h"
#include "flow/flow_state.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "sediment/water_quality.h"
#include "solver/active_range.h"

namespace {

void Zero(double* a) {
  if (a) std::memset(a, 0, sizeof(double) * CellCapacity);
}

void ClearGroups() {
  for (int g = 0; g < kDischargeGroups; ++g) {
    DischargeGroup& grp = DischargeGroups[g];
    grp.inflow = grp.zerograd = grp.wqcomponent = grp.lowlevel = grp.levels = grp.surfaces = grp.xyno = 0;
    grp.discharge = grp.wqconc = grp.kinen = grp.epsilon = grp.area = 0.0;
  }
  for (double& q : GroupDischarge) q = 0.0;
}

// A box of still water carrying one constituent of value c0, transient with step dt.
BoxGrid StillWater(const BoxSpec& spec, double c0, double dt) {
  ResetTestControls();
  ClearGroups();
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  SetActiveRange();
  for (double* a : {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, Cgamma, Cgammav, Cap, Csource}) Zero(a);
  for (ConstituentRelease& r : ConstituentReleases) r.count = 0;
  NoConstituents = 1;
  QCount = 0;
  MCount = 0;
  NoInnerIter = 1;
  TimeStep = dt;
  stimet = 0.0;
  FluxesInitialised = 0;
  // No eddy viscosity: still water exchanges nothing between cells, so each cell follows its
  // own balance exactly.
  MinGamma = 0.0;
  ArtEddyVisc = 0.0;
  for (int c = 0; c < CellCapacity; ++c) Cwq[0][c] = Cwq_old[0][c] = c0;
  return g;
}

QRecord& AddRecord(int code, std::initializer_list<int> ints, std::initializer_list<double> reals) {
  QRecord& r = QList[QCount++];
  std::memset(&r, 0, sizeof r);
  r.s = 0;
  r.n = code;
  int i = 0;
  for (int v : ints) r.ivalue[i++] = v;
  i = 0;
  for (double v : reals) r.rvalue[i++] = v;
  return r;
}

// One time step as the flow drivers make it: old values, time, solve.
void Step() {
  for (int c = 1; c <= NoCells; ++c) Cwq_old[0][c] = Cwq[0][c];
  stimet += TimeStep;
  SolveWaterQuality();
}

// Constituent mass 1000 sum(C V), kg x value.
double Mass() {
  double m = 0.0;
  for (int c = 1; c <= NoCells; ++c) m += 1000.0 * Cwq[0][c] * Cvolume[c];
  return m;
}

TEST(WaterQuality, LimitedGrowthRateDecaysAsTheExactExponential) {
  struct Case {
    double r, dt;
    int steps;
  };
  for (const Case& k : {Case{0.5, 3600.0, 10}, Case{2.0, 600.0, 25}, Case{0.1, 86400.0, 4}}) {
    SCOPED_TRACE(k.r);
    BoxSpec spec;
    const double c0 = 8.0;
    BoxGrid g = StillWater(spec, c0, k.dt);
    // Light-limited growth whose rate is held at -r by its bounds.
    AddRecord(152, {}, {0.2, 3.0, 50.0, -k.r, -k.r});
    for (int n = 0; n < k.steps; ++n) Step();
    const double want = c0 * std::exp(-k.r * 1.182033e-5 * k.steps * k.dt);
    for (int c = g.firstcell; c <= g.lastcell; ++c) EXPECT_NEAR(Cwq[0][c] / want, 1.0, 1e-9) << "cell " << c;
  }
}

// A volume source of code 1 (P1 = 0.001) in a still tank, 20 steps of 10 s: every cell gains
// P1 (1 - P1)^(dt - 1) a second, whatever the number of inner passes (F 33 2) that solve each
// step; the factor was raised to passes x dt, 17 % less at 20 passes than at 1.
TEST(WaterQuality, VolumeSourceActsAtItsRateWhateverThePasses) {
  for (int passes : {1, 3, 20}) {
    SCOPED_TRACE(passes);
    BoxSpec spec;
    BoxGrid g = StillWater(spec, 0.0, 10.0);
    NoInnerIter = passes;
    AddRecord(1, {}, {0.001});
    for (int n = 0; n < 20; ++n) Step();
    const double want = 200.0 * 0.001 * std::pow(0.999, 9.0);  // 0.19820...
    for (int c = g.firstcell; c <= g.lastcell; ++c) EXPECT_NEAR(Cwq[0][c], want, 1e-9 * want) << "cell " << c;
  }
  NoInnerIter = 1;
}

TEST(WaterQuality, ReleaseActsOnlyInTheFirstStepAndKeepsItsMass) {
  BoxSpec spec;
  spec.nx = 3;
  BoxGrid g = StillWater(spec, 0.0, 100.0);
  ConstituentRelease& rel = ConstituentReleases[0];
  rel.constituent = 0;
  rel.count = 2;
  rel.amount = 5000.0;
  rel.cells[0] = g.Cell(1, 1, 2);
  rel.cells[1] = g.Cell(2, 1, 2);
  Step();
  EXPECT_NEAR(Mass(), rel.amount, 1e-6 * rel.amount);
  // Equal top areas share the amount equally.
  EXPECT_NEAR(Cwq[0][rel.cells[0]], Cwq[0][rel.cells[1]], 1e-6 * Cwq[0][rel.cells[0]]);
  Step();
  Step();
  EXPECT_NEAR(Mass(), rel.amount, 1e-6 * rel.amount);
  rel.count = 0;
}

TEST(WaterQuality, SettlingThroughTheBedLeavesTheWater) {
  BoxSpec spec;
  spec.nx = 1;
  spec.nz = 2;
  const double c0 = 3.0, dt = 10.0, P1 = -0.01;
  BoxGrid g = StillWater(spec, c0, dt);
  AddRecord(11, {}, {P1});
  const double before = Mass();
  Step();
  const int top = g.Cell(1, 1, 2), bottom = g.Cell(1, 1, 1);
  const double h = 0.5;  // cell height of a 1 m column in two cells
  // The top cell hands its settling flux down; the bottom cell receives as much as it loses.
  EXPECT_NEAR(Cwq[0][top], c0 * (1.0 - std::fabs(P1) * dt / h), 1e-9);
  EXPECT_NEAR(Cwq[0][bottom], c0, 1e-9);
  // What settles out of the bottom cell is gone: |P1| 1000 A C dt.
  const double area = spec.dx * spec.dy;
  EXPECT_NEAR(before - Mass(), std::fabs(P1) * 1000.0 * area * c0 * dt, 1e-6);
}

TEST(WaterQuality, StokesSettlingMovesAtMostOneCellHeightPerStep) {
  BoxSpec spec;
  spec.nx = 1;
  spec.nz = 4;
  const double c0 = 2.0;
  BoxGrid g = StillWater(spec, c0, 50.0);
  // A heavy particle (density share C_0 = 2 above 1) with a huge Stokes velocity.
  AddRecord(131, {0}, {1.0, 1e-3, 20.0});
  Step();
  // The top cell empties, but not beyond: one cell height in one step.
  EXPECT_NEAR(Cwq[0][g.Cell(1, 1, 4)], 0.0, 1e-9);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(Cwq[0][g.Cell(1, 1, k)], c0, 1e-9) << k;
}

TEST(WaterQuality, WithoutConstituentsOnlyFluxesAndCoefficientsAreMade) {
  BoxSpec spec;
  BoxGrid g = StillWater(spec, 7.0, 1.0);
  NoConstituents = 0;
  const double u = 0.3;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = u;
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = -1.0;
  SolveWaterQuality();
  const int c1 = g.Cell(1, 1, 1);
  const int east = Csurfe[c1];
  EXPECT_NEAR(Fflux[east], 1000.0 * u * Fareas[east], 1e-9);
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cwq[0][c], 7.0);
}

}  // namespace

namespace {

// Uniform flow u along i through a box of nx columns; group 1 brings discharge Q at value cin
// through the west faces of the first column.
BoxGrid UniformFlow(int nx, double u, double cin) {
  BoxSpec spec;
  spec.nx = nx;
  spec.nz = 2;
  BoxGrid g = StillWater(spec, 0.0, 0.0);
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = u;
  DischargeGroup& grp = DischargeGroups[1];
  grp.inflow = 1;
  grp.wqcomponent = 0;
  grp.wqconc = cin;
  grp.surfaces = 0;
  grp.area = 0.0;
  for (int k = 1; k <= g.nz; ++k) {
    const int f = Csurfw[g.Cell(1, 1, k)];
    grp.surf[grp.surfaces++] = f;
    grp.area += Fareas[f];
  }
  GroupDischarge[1] = grp.discharge = 1000.0 * u * grp.area;
  return g;
}

double OutletMean(const BoxGrid& g) {
  double sum = 0.0, area = 0.0;
  for (int k = 1; k <= g.nz; ++k) {
    const int c = g.Cell(g.nx, 1, k);
    sum += Cwq[0][c] * Fareas[Csurfe[c]];
    area += Fareas[Csurfe[c]];
  }
  return sum / area;
}

// Steady uniform flow: the outlet mean is the inflow value plus the surface source over the
// discharge, Q_in C_in + S = Q C_out.
TEST(WaterQuality, OutletMeanIsTheBalanceOfInflowAndSource) {
  struct Case {
    const char* name;
    double cin, mvalue, p1;  // group value, M data set value (< 0: none), code 1001 rate
  };
  for (const Case& k : {Case{"group", 2.0, -1.0, 0.0}, Case{"group+surface", 2.0, -1.0, 0.01},
                        Case{"M data set", 0.0, 3.0, 0.0}, Case{"M+surface", 0.0, 3.0, 0.004}}) {
    SCOPED_TRACE(k.name);
    const double u = 0.5;
    BoxGrid g = UniformFlow(4, u, k.cin);
    if (k.mvalue >= 0.0) {
      DischargeGroups[1].wqcomponent = 7;  // the group names another constituent
      MCount = 1;
      for (int n = 0; n < kMRecords; ++n)
        for (int s = 0; s < 20; ++s) MData[n].order[s] = -1;
      MData[1].order[0] = 0;
      MData[1].value[0] = k.mvalue;
    }
    if (k.p1 != 0.0) AddRecord(1001, {}, {k.p1});
    for (int n = 0; n < 20; ++n) SolveWaterQuality();
    const double Q = GroupDischarge[1];
    const double plan = g.nx * 2.0 * 1.0;  // top area of the box
    const double cin = k.mvalue >= 0.0 ? k.mvalue : k.cin;
    EXPECT_NEAR(OutletMean(g), cin + k.p1 * 1000.0 * plan / Q, 1e-9);
    MCount = 0;
  }
}

// Steady first-order decay along the channel: C_out = C_in exp(-k L / U) (upwind cells of
// k dx / U = 0.0125 stay within 0.5 %).
TEST(WaterQuality, FirstOrderDecayAlongTheChannel) {
  const double u = 0.5, cin = 4.0, length = 80.0;
  const double k = 0.5 * u / length;   // k L / U = 0.5
  const double r = k / 1.182033e-5;    // the same rate per day
  BoxGrid g = UniformFlow(40, u, cin);
  AddRecord(152, {}, {0.0, 1.0, 1.0, -r, -r});
  for (int n = 0; n < 30; ++n) SolveWaterQuality();
  EXPECT_NEAR(OutletMean(g) / (cin * std::exp(-k * length / u)), 1.0, 5e-3);
}

// A transient inflow into clean water: what came in is what is stored plus what went out.
TEST(WaterQuality, InflowEqualsOutflowPlusStorage) {
  const double u = 0.5, cin = 2.0, dt = 2.0;
  BoxGrid g = UniformFlow(4, u, cin);
  TimeStep = dt;
  for (int c = 0; c < CellCapacity; ++c) Cwq[0][c] = 0.0;
  const double Q = GroupDischarge[1];
  double in = 0.0, out = 0.0;
  for (int n = 0; n < 12; ++n) {
    Step();
    in += Q * cin * dt;
    out += Q * OutletMean(g) * dt;
  }
  EXPECT_GT(out, 0.1 * in);
  EXPECT_NEAR(Mass() + out, in, 1e-6 * in);
}

// A second-order reaction (code 122) without a temperature base in cold water: the factor is
// 1 (not 0^(T - 20)), and one step adds exp(r c dt) - 1 with r = P1 C_i1 C_own.
TEST(WaterQuality, ReactionWithoutTemperatureBaseInColdWater) {
  BoxSpec spec;
  spec.nx = 1;
  const double c0 = 10.0, dt = 600.0, P1 = 0.02;  // constituent 0 is the temperature, 10 degrees
  BoxGrid g = StillWater(spec, c0, dt);
  F67Option = 1;
  AddRecord(122, {0}, {P1, 0.0});
  Step();
  const double want = c0 + std::expm1(P1 * c0 * c0 * 1.182033e-5 * dt);
  EXPECT_NEAR(Cwq[0][g.Cell(1, 1, 1)], want, 1e-9 * want);
  EXPECT_NEAR(Cwq[0][g.Cell(1, 1, 2)], want, 1e-9 * want);
  F67Option = 0;
}

// Code 2149 is not settled: it changes nothing and says so once.
TEST(WaterQuality, UnsettledBedExchangeAddsNothingAndSaysSoOnce) {
  BoxSpec spec;
  BoxGrid g = StillWater(spec, 5.0, 10.0);
  AddRecord(2149, {}, {1.0, 2.0});
  Step();
  Step();
  for (int c = g.firstcell; c <= g.lastcell; ++c) EXPECT_NEAR(Cwq[0][c], 5.0, 1e-12);
  const std::string log = TestLog();
  const std::string line = "Q 2149: the bed exchange of this code is not settled; it adds nothing\n";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos);
}

}  // namespace
