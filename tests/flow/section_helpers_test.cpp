// Cross-section discharge, bed-pressure limiter, block time step and column integrals of
// block 1, on small box grids with hand-set fluxes, velocities and pressures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/section_helpers.h"
#include "flow_fixture.h"
#include "model/bedcells.h"
#include "model/groups.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

using namespace flow_test;

namespace {

constexpr double kQ = 500.0;  // group 1 discharge, l/s

// 4 x 3 columns of 3 cells; section i = column line i.
BoxGrid Box(int nz = 3) {
  BoxSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = nz;
  spec.dx = 2.0;
  spec.dy = 1.0;
  spec.depth = 1.5;
  BoxGrid g = MakeGrid(spec);
  DischargeGroups[1].discharge = kQ;
  return g;
}

double SectionSum(const BoxGrid& g, int i) {
  double s = 0.0;
  for (int j = 1; j <= g.ny; ++j)
    for (int k = 1; k <= g.nz; ++k) s += Fflux[Csurfe[g.Cell(i, j, k)]];
  return s;
}

// East-face fluxes of section i: f(j, k) each.
template <class F>
void SetSection(const BoxGrid& g, int i, F f) {
  for (int j = 1; j <= g.ny; ++j)
    for (int k = 1; k <= g.nz; ++k) Fflux[Csurfe[g.Cell(i, j, k)]] = f(j, k);
}

TEST(SectionDischarge, ScaledFluxesCarryGroupOneThroughEverySection) {
  BoxGrid g = Box();
  for (int i = 1; i <= 3; ++i) SetSection(g, i, [&](int j, int k) { return 7.0 * i + 3.0 * j - 1.3 * k; });
  SetSection(g, 4, [](int, int) { return 0.0; });  // a section without flux
  const double before = Fflux[Csurfe[g.Cell(4, 2, 2)]];
  ScaleInflowFluxes();
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(SectionSum(g, i), kQ, 1e-12 * kQ) << "section " << i;
  // Scaling keeps the distribution over the section.
  EXPECT_NEAR(Fflux[Csurfe[g.Cell(2, 3, 1)]] / Fflux[Csurfe[g.Cell(2, 1, 1)]], (14.0 + 9.0 - 1.3) / (14.0 + 3.0 - 1.3),
              1e-12);
  EXPECT_EQ(Fflux[Csurfe[g.Cell(4, 2, 2)]], before);
  EXPECT_TRUE(Contains(TestLog(), "section 4 of block 1 carries no flux"));
}

TEST(SectionDischarge, MomentumFactorIsClampedToOneToThree) {
  BoxGrid g = Box();
  // Section sums Q/2 (factor 2), 2 Q (1), 0 (3) and Q/5 (5, clamped to 3).
  const double sums[5] = {0.0, kQ / 2.0, 2.0 * kQ, 0.0, kQ / 5.0};
  for (int i = 1; i <= 4; ++i) SetSection(g, i, [&](int, int) { return sums[i] / 9.0; });
  for (int c = 1; c <= NoCells; ++c) {
    Cap[c] = 10.0 + c;
    Csource[c] = 1.0;
  }
  EquationNo = 1;
  NormaliseSectionDischarge();
  const double factor[5] = {0.0, 2.0, 1.0, 3.0, 3.0};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) {
        const int c = g.Cell(i, j, k);
        EXPECT_NEAR(Csource[c], 1.0 + (factor[i] - 1.0) * Cap[c], 1e-12) << "section " << i;
      }
}

TEST(SectionDischarge, PressureStepScalesVelocitiesAndLeavesAnEmptySection) {
  BoxGrid g = Box();
  const double sums[5] = {0.0, kQ / 2.0, 2.0 * kQ, 0.0, kQ / 4.0};
  for (int i = 1; i <= 4; ++i) SetSection(g, i, [&](int, int) { return sums[i] / 9.0; });
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.5;
  F452Option3 = 3;  // sections 1 .. 3 only
  EquationNo = 4;
  NormaliseSectionDischarge();
  const double expect[5] = {0.0, 1.0, 0.25, 0.5, 0.5};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(Cxvel[g.Cell(i, 2, 2)], expect[i], 1e-12) << "section " << i;
  EXPECT_TRUE(Contains(TestLog(), "section 3 of block 1 carries no flux"));
}

// One column of 3 cells of 0.5 m: depth 1.5 m, hydrostatic bottom pressure 14715 Pa.
struct Column {
  BoxGrid g;
  int c[4];
};
Column OneColumn() {
  BoxSpec spec;
  spec.nx = 1;
  spec.ny = 1;
  spec.nz = 3;
  spec.dx = 1.0;
  spec.dy = 1.0;
  spec.depth = 1.5;
  Column col{MakeGrid(spec), {}};
  for (int k = 1; k <= 3; ++k) col.c[k] = col.g.Cell(1, 1, k);
  return col;
}

TEST(BedPressureLimiter, RulesOnHandColumns) {
  // Rule 1 at standstill: a bottom pressure above hydrostatic is lowered to it (every cell
  // by the same ratio); a lower one and one near zero stay.
  struct Rule1 {
    double p0, expected;
  } cases[] = {{20000.0, 14715.0}, {12000.0, 12000.0}, {1e-7, 1e-7}, {-50.0, -50.0}};
  for (const Rule1& r : cases) {
    Column col = OneColumn();
    F426_1 = 1;
    Cpres[col.c[1]] = r.p0;
    Cpres[col.c[2]] = 0.5 * r.p0;
    Cpres[col.c[3]] = 0.25 * r.p0;
    LimitBedPressure();
    EXPECT_NEAR(Cpres[col.c[1]], r.expected, 1e-9) << r.p0;
    EXPECT_NEAR(Cpres[col.c[3]], 0.25 * r.expected, 1e-9) << r.p0;
    EXPECT_TRUE(std::isfinite(Cpres[col.c[2]]));
  }
  // Rule 1 with flow: F = 3 mean speed / sqrt(9.81 depth), r = (p0 F + 9810 depth (1 - F)) / p0.
  {
    Column col = OneColumn();
    F426_1 = 1;
    for (int k = 1; k <= 3; ++k) {
      Cxvel[col.c[k]] = 0.3;
      Cyvel[col.c[k]] = 0.4;  // speed 0.5
      Cpres[col.c[k]] = 30000.0;
    }
    LimitBedPressure();
    const double F = 3.0 * 0.5 / std::sqrt(9.81 * 1.5);
    const double r = (30000.0 * F + 9810.0 * 1.5 * (1.0 - F)) / 30000.0;
    EXPECT_NEAR(Cpres[col.c[2]], 30000.0 * r, 1e-8);
  }
  // Rule 2: at most twice hydrostatic at each centre (depths 0.25, 0.75, 1.25 m).
  {
    Column col = OneColumn();
    F426_1 = 2;
    Cpres[col.c[3]] = 9000.0;
    Cpres[col.c[2]] = 10000.0;
    Cpres[col.c[1]] = 20000.0;
    LimitBedPressure();
    EXPECT_NEAR(Cpres[col.c[3]], 2.0 * 9810.0 * 0.25, 1e-9);
    EXPECT_NEAR(Cpres[col.c[2]], 10000.0, 1e-9);
    EXPECT_NEAR(Cpres[col.c[1]], 20000.0, 1e-9);
  }
  // Rule 3: each cell at most the cell above + 39240 half heights; the top cell stays.
  {
    Column col = OneColumn();
    F426_1 = 3;
    Cpres[col.c[3]] = 50000.0;
    Cpres[col.c[2]] = 80000.0;
    Cpres[col.c[1]] = 75000.0;
    LimitBedPressure();
    EXPECT_NEAR(Cpres[col.c[3]], 50000.0, 1e-9);
    EXPECT_NEAR(Cpres[col.c[2]], 50000.0 + 39240.0 * 0.25, 1e-9);
    EXPECT_NEAR(Cpres[col.c[1]], 59810.0 + 39240.0 * 0.25, 1e-9);
  }
}

TEST(BlockTimeStep, TenthOfTheFirstStepBeyondBlockOne) {
  BoxGrid g = Box();
  BoxSpec second;
  second.nx = 2;
  second.ny = 1;
  second.nz = 2;
  second.i0 = 10;
  BoxGrid g2 = AddBoxBlock(second);
  BlockTimeStepFirst = -1.0;
  TimeStep = 2.0;
  FirstCell = g.firstcell;
  SetBlockTimeStep();
  EXPECT_EQ(TimeStep, 2.0);
  FirstCell = g2.firstcell;
  TimeStep = 7.0;  // changed elsewhere: overwritten
  SetBlockTimeStep();
  EXPECT_NEAR(TimeStep, 0.2, 1e-15);
  FirstCell = g.firstcell;
  SetBlockTimeStep();
  EXPECT_EQ(TimeStep, 2.0);
  BlockTimeStepFirst = -1.0;
  SetActiveRange();
}

TEST(ColumnIntegrals, StopAtTheFirstReversalAndUseTheSpeedFloor) {
  BoxGrid g = Box(4);  // cells of 0.375 m
  for (double** a : {&ColumnDepth, &ColumnUnitFlux, &ColumnTimeScale})
    if (!*a) *a = new double[BedCellCapacity]();
  // Column (1, 1): U 0.2, 0.5, -0.1, 0.3: the walk ends after the third cell.
  const double u1[5] = {0, 0.2, 0.5, -0.1, 0.3};
  for (int k = 1; k <= 4; ++k) Cxvel[g.Cell(1, 1, k)] = u1[k];
  // Column (2, 1): negative everywhere.
  for (int k = 1; k <= 4; ++k) Cxvel[g.Cell(2, 1, k)] = -0.1 * k;
  F82Value5 = 1e-6;
  ColumnDepthIntegrals(1, 4);
  const int b1 = Cbedcell[g.Cell(1, 1, 1)], b2 = Cbedcell[g.Cell(2, 1, 1)];
  EXPECT_NEAR(ColumnDepth[b1], 3 * 0.375, 1e-12);
  EXPECT_NEAR(ColumnUnitFlux[b1], 0.375 * (0.2 + 0.5 - 0.1), 1e-12);
  EXPECT_NEAR(ColumnTimeScale[b1], 3 * 0.375 / 0.5, 1e-12);
  EXPECT_NEAR(ColumnDepth[b2], 1.5, 1e-12);
  EXPECT_NEAR(ColumnTimeScale[b2], 1.5 / 1e-6, 1e-3);
}

}  // namespace
