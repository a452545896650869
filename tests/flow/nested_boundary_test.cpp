// Coupling of a nested block to its parent: inflow weights from the parent velocities, and
// the outflow balance of the pressure correction by the F 280 rules. A 4 x 3 parent block and
// a 2 x 1 block beside it in the cell list, made nested by its level; the entries are its
// west faces (parent flow into the block) and east faces (out of it).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/nested_boundary.h"
#include "flow_fixture.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/nested.h"
#include "model/surfaces.h"

using namespace flow_test;

namespace {

struct Nest {
  BoxGrid parent, nested;
  std::vector<int> west, east;  // entries of the west and east faces
};

// Entry m: nested cell c, its face s; parents p0..p3 with unit vectors along x.
void AddEntry(int c, int s, int block, const int p[4], const double dir[4][3]) {
  const int m = ++NoNestSurf;
  NestCell[m] = c;
  NestSurface[m] = s;
  NestBlock[m] = block;
  NestFlux[m] = 0.0;
  for (int i = 0; i < 4; ++i) {
    NestParent[m][i] = p[i];
    for (int d = 0; d < 3; ++d) NestVector[m][i][d] = dir[i][d];
    NestWeight[m][i] = 0.0;
  }
}

Nest MakeNest(int level = 2) {
  BoxSpec ps;
  ps.nx = 4;
  ps.ny = 3;
  ps.nz = 2;
  ps.dx = 1.0;
  ps.dy = 1.0;
  Nest n{MakeGrid(ps), {}, {}, {}};
  BoxSpec ns;
  ns.nx = 2;
  ns.ny = 1;
  ns.nz = 2;
  ns.dx = 0.5;
  ns.dy = 0.5;
  ns.i0 = 10;
  n.nested = AddBoxBlock(ns);
  BlockTable[2].level = level;
  NoNestSurf = 0;
  MetricDone = 0;
  metric();
  const double along[4][3] = {{-1, 0, 0}, {-0.6, 0.8, 0}, {-0.6, -0.8, 0}, {0, 0, 1}};
  const double ahead[4][3] = {{1, 0, 0}, {0.6, 0.8, 0}, {0.6, -0.8, 0}, {0, 0, 1}};
  for (int k = 1; k <= 2; ++k) {
    const int p[4] = {n.parent.Cell(1, 2, k), n.parent.Cell(1, 1, k), n.parent.Cell(1, 3, k), 0};
    const int q[4] = {n.parent.Cell(4, 2, k), n.parent.Cell(4, 1, k), n.parent.Cell(4, 3, k), 0};
    const int w = n.nested.Cell(11, 1, k), e = n.nested.Cell(12, 1, k);
    AddEntry(w, Csurfw[w], 2, p, along);
    n.west.push_back(NoNestSurf);
    AddEntry(e, Csurfe[e], 2, q, ahead);
    n.east.push_back(NoNestSurf);
  }
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.4;
    Cyvel[c] = 0.0;
    Czvel[c] = 0.0;
  }
  return n;
}

double SumWeights(int m) {
  double s = 0.0;
  for (int i = 0; i < 4; ++i) s += NestWeight[m][i];
  return s;
}

TEST(NestedBoundary, SwitchedOffOnlyWritesTheBlockFlags) {
  Nest n = MakeNest();
  F126Option = 1;
  NestedBlockFlag[1] = NestedBlockFlag[2] = 7;
  EquationNo = 1;
  ApplyNestedBoundary();
  EXPECT_EQ(NestedBlockFlag[1], 0);
  EXPECT_EQ(NestedBlockFlag[2], 1);
  for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(Cap[c], 0.0);
  for (int m = 1; m <= NoNestSurf; ++m) EXPECT_EQ(SumWeights(m), 0.0);
  F126Option = 0;
}

TEST(NestedBoundary, InflowWeightsFromTheParentVelocities) {
  Nest n = MakeNest();
  // Parent (1, 1) and (1, 3) faster: shares by the speed along each vector.
  for (int k = 1; k <= 2; ++k) {
    Cxvel[n.parent.Cell(1, 1, k)] = 0.6;
    Cyvel[n.parent.Cell(1, 1, k)] = 0.1;
  }
  EquationNo = 1;
  ApplyNestedBoundary();
  const int m = n.west[0], c = NestCell[m];
  // |u . e|: 0.4, |0.6 x -0.6 + 0.1 x 0.8| = 0.28, |0.4 x -0.6| = 0.24, 0.
  const double a[3] = {0.4, 0.28, 0.24}, sum = 0.92;
  const double u = (0.4 * 0.4 + 0.28 * 0.6 + 0.24 * 0.4) / sum, v = 0.28 * 0.1 / sum;
  const int s = NestSurface[m];
  const double N = u * Fareax[s] + v * Fareay[s];  // the nested cell is Fcell2 of its west face
  EXPECT_NEAR(NestFlux[m], N, 1e-14);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(NestWeight[m][i], a[i] / sum * 1000.0 * N, 1e-10);
  EXPECT_EQ(NestWeight[m][3], 0.0);
  EXPECT_NEAR(Cap[c], 1000.0 * N, 1e-10);
  EXPECT_NEAR(Csource[c], 1000.0 * N * u, 1e-10);
  // The east faces carry the parent flow out of the block: four zero weights, nothing added.
  for (int me : n.east) {
    EXPECT_LT(NestFlux[me], 0.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(NestWeight[me][i], 0.0);
    EXPECT_EQ(Cap[NestCell[me]], 0.0);
  }
  // V reuses the weights of U.
  for (int c2 = 1; c2 <= NoCells; ++c2) Cap[c2] = Csource[c2] = 0.0;
  for (int k = 1; k <= 2; ++k) Cyvel[n.parent.Cell(1, 2, k)] = 0.05;
  EquationNo = 2;
  ApplyNestedBoundary();
  EXPECT_NEAR(Csource[c], NestWeight[m][0] * 0.05 + NestWeight[m][1] * 0.1, 1e-12);
}

TEST(NestedBoundary, PerpendicularParentVelocitiesGiveZeroShares) {
  Nest n = MakeNest();
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.0;
  for (int c = 1; c <= NoCells; ++c) Czvel[c] = 0.0;
  // Parent velocities along z, vectors 0 .. 2 horizontal, vector 3 a missing parent.
  for (int c = 1; c <= NoCells; ++c) Czvel[c] = 0.3;
  EquationNo = 1;
  ApplyNestedBoundary();
  for (int m = 1; m <= NoNestSurf; ++m) {
    EXPECT_EQ(NestFlux[m], 0.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(NestWeight[m][i], 0.0);
  }
  for (int c = 1; c <= NoCells; ++c) EXPECT_TRUE(std::isfinite(Csource[c]) && std::isfinite(Cap[c]));
}

// Scaled outflow of the block against its inflow after the pressure-correction rule.
void ExpectBalanced(const Nest& n) {
  double in = 0.0, out = 0.0, source = 0.0;
  for (int m = 1; m <= NoNestSurf; ++m) {
    if (NestFlux[m] > 0) in += NestFlux[m];
    else out -= NestFlux[m];
  }
  for (int c = n.nested.firstcell; c <= n.nested.lastcell; ++c) source += Csource[c];
  EXPECT_GT(in, 0.0);
  EXPECT_NEAR(out, in, 1e-12 * in);
  EXPECT_NEAR(source, 0.0, 1e-12 * 1000.0 * in);
}

TEST(NestedBoundary, PressureCorrectionBalancesEveryRule) {
  struct Case {
    int level, rule;
  } cases[] = {{2, 0}, {2, 1}, {2, 2}, {1, 2}};
  for (const Case& t : cases) {
    Nest n = MakeNest(t.level);
    // The nested cells run slower than the parent, and faster at the east end.
    for (int k = 1; k <= 2; ++k) {
      Cxvel[n.nested.Cell(11, 1, k)] = 0.2;
      Cxvel[n.nested.Cell(12, 1, k)] = 0.7;
    }
    F280Option = t.rule;
    EquationNo = 4;
    ApplyNestedBoundary();
    SCOPED_TRACE(testing::Message() << "level " << t.level << " rule " << t.rule);
    ExpectBalanced(n);
    if (t.level == 1) {
      // Level 1 always takes rule 0: the mean of parent and own flux at the inflow faces.
      const int m = n.west[0], s = NestSurface[m];
      EXPECT_NEAR(NestFlux[m], 0.5 * 0.4 * Fareax[s] + 0.5 * 0.2 * Fareax[s], 1e-14);
    }
  }
  F280Option = 0;
}

TEST(NestedBoundary, RuleThreeWithoutReferenceAndUnknownRulesLeaveTheFluxes) {
  for (int rule : {3, 7}) {
    Nest n = MakeNest();
    for (int k = 1; k <= 2; ++k) Cxvel[n.nested.Cell(11, 1, k)] = 0.2;
    F280Option = rule;
    GroupDischarge[1] = 0.0;
    EquationNo = 4;
    ApplyNestedBoundary();
    const int me = n.east[0];
    const double parentOut = -0.4 * Fareax[NestSurface[me]];
    // Rule 3 takes the mean flux only where the nested cell's own flux enters; the outflow
    // keeps the parent value (r = 1), as every entry does under an unknown rule.
    EXPECT_NEAR(NestFlux[me], parentOut, 1e-14) << rule;
    EXPECT_TRUE(std::isfinite(Csource[NestCell[me]]));
    EXPECT_NEAR(Csource[NestCell[me]], 1000.0 * parentOut, 1e-10) << rule;
    EXPECT_TRUE(Contains(TestLog(), rule == 3 ? "group 1 carries no discharge" : "F 280 7 is no rule")) << rule;
  }
  F280Option = 0;
  GroupDischarge[1] = 0.0;
}

}  // namespace
