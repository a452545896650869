// The block correction: the planes of a pass are solved exactly as a tridiagonal system, so
// after a call every i-plane of a block holds a zero residual sum; checked against plane sums
// formed cell by cell and a dense solve of the plane system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/boxgrid.h"
#include "solver/block_correction.h"
#include "solver/corrections_fixture.h"

namespace {

using namespace corrections_test;

class BlockCorrectionTest : public ::testing::Test {
  Saved saved_;
};

// The residual sum of the i-plane i of block b (cells with Cap below 1e15).
double IPlaneResidual(const BoxGrid& g, int i) {
  double r = 0.0;
  for (int j = g.j0 + 1; j <= g.j0 + g.ny; ++j)
    for (int k = 1; k <= g.nz; ++k) {
      const int c = g.Cell(i, j, k);
      if (Cap[c] < 1e15) r += Imbalance(c);
    }
  return r;
}

// The plane system of the i-planes of one block formed cell by cell: D_i d_i - W_i d_(i-1) -
// E_i d_(i+1) = R_i, solved densely.
std::vector<double> IPlaneCorrections(const BoxGrid& g) {
  const int n = g.nx;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  std::vector<double> r(n, 0.0);
  for (int p = 0; p < n; ++p) {
    const int i = g.i0 + 1 + p;
    for (int j = g.j0 + 1; j <= g.j0 + g.ny; ++j)
      for (int k = 1; k <= g.nz; ++k) {
        const int c = g.Cell(i, j, k);
        if (Cap[c] >= 1e15) continue;
        a[p][p] += Cap[c] - Cat[c] - Cab[c] - (j > g.j0 + 1 ? Cas[c] : 0.0) - (j < g.j0 + g.ny ? Can[c] : 0.0);
        if (p > 0) a[p][p - 1] -= Caw[c];
        if (p + 1 < n) a[p][p + 1] -= Cae[c];
        r[p] += Imbalance(c);
      }
  }
  return DenseSolve(a, r);
}

// A diffusion equation that varies only along i (or only along j): couplings 1 along the
// axis, weaker ones across it and in the vertical, and the two end faces of the axis tied to
// the end values half a cell away through Cap and Csource (no fixed cells).
void AlongOneAxis(bool along_i, double low, double high) {
  ClearEquation(CellCapacity - 1);
  const double ai = along_i ? 1.0 : 0.4, aj = along_i ? 0.7 : 1.0;
  for (int c = 1; c <= NoCells; ++c) {
    Cae[c] = Ccelle[c] ? ai : 0.0;
    Caw[c] = Ccellw[c] ? ai : 0.0;
    Can[c] = Ccelln[c] ? aj : 0.0;
    Cas[c] = Ccells[c] ? aj : 0.0;
    Cat[c] = Ccellt[c] ? 0.3 : 0.0;
    Cab[c] = Ccellb[c] ? 0.3 : 0.0;
    Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    if (!(along_i ? Ccellw[c] : Ccells[c])) {
      Cap[c] += 2.0;
      Csource[c] += 2.0 * low;
    }
    if (!(along_i ? Ccelle[c] : Ccelln[c])) {
      Cap[c] += 2.0;
      Csource[c] += 2.0 * high;
    }
  }
}

TEST_F(BlockCorrectionTest, SatisfiedEquationGetsNoCorrection) {
  Grid(4, 3, 3);
  RandomEquation(false);
  for (int c = 1; c <= NoCells; ++c) Csource[c] -= Imbalance(c);
  const std::vector<double> before = Field(Cf);
  BlockCorrection();
  for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Cf[c], before[c], 1e-12);
}

TEST_F(BlockCorrectionTest, PlanesOfFixedCellsGetNoCorrection) {
  for (const int nx : {1, 3}) {
    Grid(nx, 2, 2);
    RandomEquation(false);
    for (int c = 1; c <= NoCells; ++c) {
      Cap[c] = 1e30;
      Csource[c] = Cf[c] * 1e30;
    }
    const std::vector<double> before = Field(Cf);
    BlockCorrection();
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cf[c], before[c]);
  }
}

// A single column: D = sum Cap - Cat - Cab, and its only plane gets R / D.
TEST_F(BlockCorrectionTest, SingleColumnGetsResidualOverCoefficientSum) {
  const BoxGrid g = Grid(1, 1, 4);
  RandomEquation(false);
  double R = 0.0, D = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    R += Imbalance(c);
    D += Cap[c] - Cat[c] - Cab[c];
  }
  const std::vector<double> before = Field(Cf);
  BlockCorrection();
  for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Cf[c], before[c] + R / D, 1e-13);
  (void)g;
}

// One line in j: the j-pass gives the whole block R / D, then the i-planes are solved
// exactly, which leaves every i-plane with a zero residual sum.
TEST_F(BlockCorrectionTest, OneLineInJThenExactIPlanes) {
  const BoxGrid g = Grid(4, 1, 3);
  RandomEquation(false);
  double R = 0.0, D = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    R += Imbalance(c);
    const int i = g.i0 + 1 + (c - 1) / g.nz;
    D += Cap[c] - Cat[c] - Cab[c] - (i > 1 ? Caw[c] : 0.0) - (i < g.nx ? Cae[c] : 0.0);
  }
  const std::vector<double> before = Field(Cf);
  for (int c = 1; c <= NoCells; ++c) Cf[c] += R / D;
  const std::vector<double> delta = IPlaneCorrections(g);
  for (int c = 1; c <= NoCells; ++c) Cf[c] = before[c];
  BlockCorrection();
  for (int i = 1; i <= g.nx; ++i) {
    for (int k = 1; k <= g.nz; ++k) {
      const int c = g.Cell(i, 1, k);
      EXPECT_NEAR(Cf[c], before[c] + R / D + delta[i - 1], 1e-12);
    }
    EXPECT_NEAR(IPlaneResidual(g, i), 0.0, 1e-11);
  }
}

// An equation that varies only along i, with its end values held through Cap and Csource:
// the i-planes carry the whole error, and one call gives the solution.
TEST_F(BlockCorrectionTest, OneDimensionalProblemSolvedByOneCall) {
  const BoxGrid g = Grid(6, 2, 2);
  const double left = 2.0, right = 8.0;
  AlongOneAxis(true, left, right);
  BlockCorrection();
  // Exact: linear between the end values at x = 0 and x = nx (cell centres at i - 0.5).
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 2; ++k) EXPECT_NEAR(Cf[g.Cell(i, j, k)], left + (right - left) * (i - 0.5) / 6.0, 1e-10);
}

// The surface cells of a pressure-correction equation held at the fraction r of the cell below
// (Cap 1e20, Cab r x 1e20), as for the total hydrostatic pressure, which falls to zero at the
// water surface.
void HoldSurfaceCells(const BoxGrid& g, double r) {
  for (int i = 1; i <= g.nx; ++i)
    for (int j = 1; j <= g.ny; ++j) {
      const int top = g.Cell(i, j, g.nz), below = g.Cell(i, j, g.nz - 1);
      Cap[top] = 1e20;
      Cab[top] = 1e20 * r;
      Csource[top] = 0.0;
      Cf[top] = r * Cf[below];
    }
}

// A single column under a held surface cell: the surface cell follows a shift c of the column
// by r c only, so the column's coefficient sum keeps (1 - r) of the coupling to it:
// D = sum over the free cells of (Cap - Cat - Cab) + (1 - r) Cat of the cell below the
// surface. The column gets R / D, the surface cell r R / D, and the column's equations then
// sum to zero with the surface cell where its own equation puts it.
TEST_F(BlockCorrectionTest, HeldSurfaceCellFollowsByItsFraction) {
  for (const double r : {1.0 / 3.0, 0.5}) {
    SCOPED_TRACE(r);
    const BoxGrid g = Grid(1, 1, 4);
    RandomEquation(true);
    HoldSurfaceCells(g, r);
    const int top = g.Cell(1, 1, 4), below = g.Cell(1, 1, 3);
    double R = 0.0, D = (1.0 - r) * Cat[below];
    for (int k = 1; k <= 3; ++k) {
      const int c = g.Cell(1, 1, k);
      R += Imbalance(c);
      D += Cap[c] - Cat[c] - Cab[c];
    }
    const std::vector<double> before = Field(Cf);
    BlockCorrection();
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(Cf[g.Cell(1, 1, k)], before[g.Cell(1, 1, k)] + R / D, 1e-12);
    EXPECT_NEAR(Cf[top], before[top] + r * R / D, 1e-12);
    double after = 0.0;
    for (int k = 1; k <= 3; ++k) after += Imbalance(g.Cell(1, 1, k));
    EXPECT_NEAR(after, 0.0, 1e-11);
  }
}

// A block of columns under held surface cells: after a call every surface cell still holds its
// fraction of the cell below (where the point solver keeps it) and every i-plane's equations
// sum to zero.
TEST_F(BlockCorrectionTest, PlanesUnderHeldSurfaceCellsAreSolvedExactly) {
  const BoxGrid g = Grid(5, 3, 4);
  RandomEquation(true);
  const double r = 0.4;
  HoldSurfaceCells(g, r);
  BlockCorrection();
  for (int i = 1; i <= g.nx; ++i) {
    for (int j = 1; j <= g.ny; ++j) EXPECT_NEAR(Cf[g.Cell(i, j, 4)], r * Cf[g.Cell(i, j, 3)], 1e-12);
    EXPECT_NEAR(IPlaneResidual(g, i), 0.0, 1e-10);
  }
}

// With the interface lists, or for a second-order equation with its arrays, nothing changes;
// an unknown F 98 form changes nothing either and is said once.
TEST_F(BlockCorrectionTest, SwitchedOffForms) {
  struct Case {
    int f137, scheme, f98;
  };
  for (const Case k : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 2}}) {
    Grid(3, 3, 2);
    RandomEquation(false);
    F137Option = k.f137;
    EquationNo = 2;
    EquationScheme[2] = k.scheme;
    F98_1 = k.f98;
    const std::vector<double> before = Field(Cf);
    BlockCorrection();
    BlockCorrection();
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cf[c], before[c]);
  }
  const std::string log = TestLog();
  const std::string line = "F 98 = 2: the block correction knows the forms 0 and 1 only";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// Two strips side by side in j over one i range, joined north-south: a problem that varies
// only along j is solved by one call of the combined form (its j-chain runs through both
// blocks); the per-block form cannot carry the error across the block boundary.
TEST_F(BlockCorrectionTest, CombinedFormChainsTheBlocksAlongJ) {
  double worst[2] = {0.0, 0.0};
  for (const int form : {0, 1}) {
    const BoxGrid a = Grid(3, 2, 2);
    BoxSpec s;
    s.nx = 3;
    s.ny = 3;
    s.nz = 2;
    s.j0 = 2;
    s.y0 = 2.0;
    const BoxGrid b = AddBoxBlock(s);
    SetActiveRange();
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 2; ++k) {
        const int lo = a.Cell(i, 2, k), hi = b.Cell(i, 3, k);
        Ccelln[lo] = hi;
        Ccells[hi] = lo;
      }
    const double south = -1.0, north = 4.0;
    AlongOneAxis(false, south, north);
    F98_1 = form;
    BlockCorrection();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 5; ++j)
        for (int k = 1; k <= 2; ++k) {
          const int c = j <= 2 ? a.Cell(i, j, k) : b.Cell(i, j, k);
          worst[form] = std::max(worst[form], std::fabs(Cf[c] - (south + (north - south) * (j - 0.5) / 5.0)));
        }
  }
  EXPECT_GT(worst[0], 0.1);
  EXPECT_LT(worst[1], 1e-10);
}

using BlockCorrectionDeath = BlockCorrectionTest;

// The combined form on blocks that do not share their i range would count columns twice.
TEST_F(BlockCorrectionDeath, CombinedFormRefusesOtherLayouts) {
  Grid(3, 2, 2);
  BoxSpec s;
  s.nx = 4;
  s.ny = 2;
  s.j0 = 2;
  AddBoxBlock(s);
  RandomEquation(false);
  F98_1 = 1;
  EXPECT_EXIT(BlockCorrection(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(TestLog().find("F 98 = 1 needs blocks side by side in j"), std::string::npos);
}

}  // namespace
