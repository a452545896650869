// The water-level solvers on the bottom cells of box grids: against the exact solution of
// small level equations (a linear profile between fixed ends, a dense solve of the
// nine-point system), the bounds of Benergy and Bwlevel, the blocks that take part, and the
// levels of the pre-solvers and of the backwater equation against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "solver/corrections_fixture.h"
#include "solver/multigrid_correction.h"
#include "solver/surface_equation.h"

namespace {

using namespace corrections_test;

class SurfaceEquation : public ::testing::Test {
 protected:
  // A grid of nx x ny columns with its geometry and bed cells; block 1 takes part.
  BoxGrid Columns(int nx, int ny, int nz) {
    const BoxGrid g = Grid(nx, ny, nz);
    metric();
    BedMake();
    ClearEquation(CellCapacity - 1);
    G26Flags[1] = 1;
    return g;
  }
  // The five-point level equation with the given couplings along i and j on every bottom
  // cell; other cells keep Cap 0.
  void Couplings(double ai, double aj) {
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellb[c] != 0) continue;
      Cae[c] = Ccelle[c] ? ai : 0.0;
      Caw[c] = Ccellw[c] ? ai : 0.0;
      Can[c] = Ccelln[c] ? aj : 0.0;
      Cas[c] = Ccells[c] ? aj : 0.0;
      Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c];
    }
  }
  static void Fix(int c, double v) {
    Cap[c] = 1e30;
    Csource[c] = v * 1e30;
  }

 private:
  Saved saved_;
};

// A strip of 10 bottom cells with both ends fixed: method 4 reaches the linear profile.
TEST_F(SurfaceEquation, MethodFourReachesTheLinearProfile) {
  const BoxGrid g = Columns(10, 1, 2);
  Couplings(1.0, 0.0);
  Fix(g.Cell(1, 1, 1), 2.0);
  Fix(g.Cell(10, 1, 1), 11.0);
  F345_1 = 1e-12;
  F239_2 = 1000;
  SolveSurfaceEquation(4);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(Cf[g.Cell(i, 1, 1)], 1.0 + i, 1e-9);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Cf[g.Cell(i, 1, 2)], 0.0);  // not a bottom cell
}

// With the default F 345 the cycles stop early, at a cycle whose result the same number of
// cycles reproduces exactly; F 239 (second value) 0 makes no cycle.
TEST_F(SurfaceEquation, MethodFourStopsOnItsMeanChange) {
  auto run = [&](int cycles, double limit) {
    const BoxGrid g = Columns(10, 1, 1);
    Couplings(1.0, 0.0);
    Fix(g.Cell(1, 1, 1), 2.0);
    Fix(g.Cell(10, 1, 1), 11.0);
    F239_2 = cycles;
    F345_1 = limit;
    SolveSurfaceEquation(4);
    return Field(Cf);
  };
  const std::vector<double> none = run(0, 1e-5);
  for (int c = 2; c <= 9; ++c) EXPECT_EQ(none[c], 0.0);
  const std::vector<double> stopped = run(350, 1e-5);
  int k = 1;
  while (k < 350 && run(k, 0.0) != stopped) ++k;
  EXPECT_LT(k, 350);
  // Stopped short of the solution that F 345 = 1e-12 reaches.
  double off = 0.0;
  for (int i = 1; i <= 10; ++i) off = std::max(off, std::fabs(stopped[i] - (1.0 + i)));
  EXPECT_GT(off, 1e-9);
  EXPECT_LT(off, 1e-2);
  std::printf("method 4 stopped after %d cycles\n", k);
}

// Methods 43 and 83 never leave a level below the column's energy level; with F 371 no bottom
// cell of block 1 ends below its lowest level.
TEST_F(SurfaceEquation, LowerBounds) {
  ASSERT_NE(Benergy, nullptr);
  ASSERT_NE(Bwlevel, nullptr);
  for (const int method : {43, 83, 4}) {
    const BoxGrid g = Columns(5, 3, 2);
    Couplings(1.0, 0.5);
    Fix(g.Cell(1, 2, 1), 1.0);
    Fix(g.Cell(5, 2, 1), 0.0);
    F239_1 = 20;
    F371Option = method == 4 ? 1 : 0;
    for (int b = 1; b <= NoBedCells; ++b) Benergy[b] = Bwlevel[b] = 0.6 + 0.1 * (b % 3);
    SolveSurfaceEquation(method);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 3; ++j) {
        const int c = g.Cell(i, j, 1);
        if (Cap[c] >= 1e15) continue;
        EXPECT_GE(Cf[c], 0.6 + 0.1 * (Cbedcell[c] % 3) - 1e-15) << method << " " << i << " " << j;
      }
  }
}

// The nine-point methods converge to the solution of the nine-point system.
TEST_F(SurfaceEquation, NinePointMethodReachesTheDenseSolution) {
  const BoxGrid g = Columns(4, 3, 1);
  Couplings(1.0, 0.8);
  for (int c = 1; c <= NoCells; ++c) {
    Caee[c] = Cass[c] = Cann[c] = Caww[c] = 0.0;
    auto diag = [](int a, int b) { return a > 0 && b > 0; };
    if (diag(Ccelln[c], Ccelle[c])) Caee[c] = 0.3;
    if (diag(Ccells[c], Ccelle[c])) Cass[c] = 0.3;
    if (diag(Ccelln[c], Ccellw[c])) Cann[c] = 0.3;
    if (diag(Ccells[c], Ccellw[c])) Caww[c] = 0.3;
    Cap[c] += Caee[c] + Cass[c] + Cann[c] + Caww[c] + 0.2;
    Csource[c] = Hash(c) - 0.5;
  }
  const int n = NoCells;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  std::vector<double> b(n);
  auto put = [&](int c, int nb, double v) {
    if (nb > 0) a[c - 1][nb - 1] -= v;
  };
  for (int c = 1; c <= n; ++c) {
    a[c - 1][c - 1] = Cap[c];
    b[c - 1] = Csource[c];
    put(c, Ccelle[c], Cae[c]);
    put(c, Ccellw[c], Caw[c]);
    put(c, Ccelln[c], Can[c]);
    put(c, Ccells[c], Cas[c]);
    put(c, Ccelle[Ccelln[c]], Caee[c]);
    put(c, Ccelle[Ccells[c]], Cass[c]);
    put(c, Ccellw[Ccelln[c]], Cann[c]);
    put(c, Ccellw[Ccells[c]], Caww[c]);
  }
  const std::vector<double> x = DenseSolve(a, b);
  F239_1 = 300;
  SolveSurfaceEquation(8);
  for (int c = 1; c <= n; ++c) EXPECT_NEAR(Cf[c], x[c - 1], 1e-10);
  (void)g;
}

// Blocks whose G 26 flag is not 1 and the multigrid level blocks keep their values.
TEST_F(SurfaceEquation, OnlyTakingPartBlocksChange) {
  for (const int method : {4, 8, 42}) {
    const BoxGrid a = Columns(3, 2, 1);
    BoxSpec s;
    s.nx = 3;
    s.ny = 2;
    s.nz = 1;
    s.j0 = 2;
    s.y0 = 2.0;
    AddBoxBlock(s);
    SetActiveRange();
    MultigridOption = 1;
    NoConnections = NoConnectionsGrid = NoLinkedPairs = NoLinkedPairsGrid = 0;
    BuildMultigridLevels();
    ClearEquation(CellCapacity - 1);
    Couplings(1.0, 1.0);
    for (int c = 1; c < CellCapacity; ++c) {
      Csource[c] = 1.0;
      Cap[c] += 1.0;
      Cf[c] = -3.0;
    }
    G26Flags[1] = 1;
    G26Flags[2] = 0;
    F239_1 = 2;
    SolveSurfaceEquation(method);
    for (int c = a.lastcell + 1; c < CellCapacity; ++c) ASSERT_EQ(Cf[c], -3.0) << method << " cell " << c;
    for (int c = a.firstcell; c <= a.lastcell; ++c) EXPECT_NE(Cf[c], -3.0) << method;
  }
}

// The line solver of block 1 solves a one-column-wide strip exactly in one call.
TEST_F(SurfaceEquation, BlockSolverSolvesAStrip) {
  const BoxGrid g = Columns(8, 1, 2);
  Couplings(1.0, 0.0);
  const double left = -1.0, right = 3.0;
  for (int i = 1; i <= 8; ++i) {
    const int c = g.Cell(i, 1, 1);
    Cf[c] = 0.37 * i;
    if (i == 1) {
      Cap[c] += 2.0;
      Csource[c] += 2.0 * left;
    }
    if (i == 8) {
      Cap[c] += 2.0;
      Csource[c] += 2.0 * right;
    }
  }
  SurfaceBlockSolver();
  for (int i = 1; i <= 8; ++i) EXPECT_NEAR(Cf[g.Cell(i, 1, 1)], left + (right - left) * (i - 0.5) / 8.0, 1e-12);
}

// Three lines: the hierarchy has no coarse level of three lines, so level 0 is solved by two
// Gauss-Seidel cycles of the line sums, computed here by hand, and given to the cells.
TEST_F(SurfaceEquation, MultilevelLineSolverOnAFewLines) {
  const BoxGrid g = Columns(3, 2, 1);
  Couplings(1.0, 0.5);
  double D[4] = {}, W[4] = {}, E[4] = {}, S[4] = {}, X[5] = {};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int c = g.Cell(i, j, 1);
      Csource[c] = 0.3 * i + 0.1 * j;
      Cap[c] += 0.5;
      Cf[c] = i * j;
      D[i] += Cap[c] - Can[c] - Cas[c];
      W[i] += Caw[c];
      E[i] += Cae[c];
      S[i] += Csource[c];
      X[i] += Cf[c] / 2;
    }
  for (int cycle = 0; cycle < 2; ++cycle)
    for (const int i : {1, 2, 3, 3, 2, 1}) X[i] = (E[i] * X[i + 1] + W[i] * X[i - 1] + S[i]) / (D[i] + 1e-30);
  SurfaceBlockSolverMultilevel();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(Cf[g.Cell(i, j, 1)], X[i], 1e-14);
}

// A line of block 1 without any column is passed by (no division by zero).
TEST_F(SurfaceEquation, MultilevelLineSolverSkipsEmptyLines) {
  const BoxGrid g = Columns(6, 2, 1);
  Couplings(1.0, 0.5);
  for (int c = 1; c <= NoCells; ++c) {
    Csource[c] = 1.0;
    Cap[c] += 1.0;
  }
  for (int j = 1; j <= 2; ++j) zval[4][j][0] = 0.0;
  SurfaceBlockSolverMultilevel();
  for (int c = 1; c <= NoCells; ++c) EXPECT_TRUE(std::isfinite(Cf[c]));
  (void)g;
}

class Presolvers : public SurfaceEquation {
 protected:
  // nx x ny one-cell columns with their multigrid levels and a level equation.
  MultigridLevelBlocks Levels(int nx, int ny) {
    Columns(nx, ny, 1);
    MultigridOption = 1;
    NoConnections = NoConnectionsGrid = NoLinkedPairs = NoLinkedPairsGrid = 0;
    BuildMultigridLevels();
    ClearEquation(CellCapacity - 1);
    Couplings(1.0, 1.0);
    for (int c = 1; c <= NoCells; ++c) {
      Csource[c] = Hash(c);
      Cap[c] += 0.1;
    }
    return FindMultigridLevelBlocks();
  }
};

TEST_F(Presolvers, OneLevelDoesNothing) {
  Levels(6, 6);
  for (int c = 1; c < CellCapacity; ++c) Cf[c] = 5.0;
  for (void (*solve)() : {SurfaceMultilevelPresolve, SurfaceMultilevelPresolveAveraged}) {
    MultigridOption = 1;
    solve();
    for (int c = 1; c < CellCapacity; ++c) ASSERT_EQ(Cf[c], 5.0);
  }
}

// Coarsest levels of fewer than 10 cells take no part, at most two of them.
TEST_F(Presolvers, SmallCoarseLevelsAreDropped) {
  struct Case {
    int nx, ny;
    int touched;  // levels that take part, the column level included
  };
  for (const Case k : {Case{8, 8, 2}, Case{6, 5, 1}}) {
    const MultigridLevelBlocks lv = Levels(k.nx, k.ny);
    ASSERT_GE(lv.count, 2) << k.nx;
    for (int c = NoCells + 1; c < CellCapacity; ++c) Cf[c] = 123.0;
    MultigridOption = 9;
    SurfaceMultilevelPresolve();
    for (int b = lv.column; b <= lv.column + lv.count; ++b) {
      const BlockRecord& r = BlockTable[b];
      int changed = 0;
      for (int C = r.firstcell; C <= r.lastcell; ++C) changed += Cf[C] != 123.0;
      if (b - lv.column < k.touched) EXPECT_EQ(changed, r.lastcell - r.firstcell + 1) << k.nx << " level block " << b;
      else EXPECT_EQ(changed, 0) << k.nx << " level block " << b;
    }
  }
}

// The averaged form keeps a fixed bottom cell out of the coarse sums; the plain form sums it.
TEST_F(Presolvers, AveragedFormKeepsFixedLevelsOut) {
  for (const bool averaged : {false, true}) {
    const MultigridLevelBlocks lv = Levels(8, 8);
    Fix(1, 4.0);
    MultigridOption = 3;
    F239_2 = 0;
    if (averaged) SurfaceMultilevelPresolveAveraged();
    else SurfaceMultilevelPresolve();
    const int C = ChildLists[1][0], P = ChildLists[C][0];
    ASSERT_GT(P, 0);
    double cap = 0.0;
    for (int k = 1; k <= 4; ++k)
      if (const int ch = ChildLists[P][k]; ch > 0 && ch != C) cap += Cap[ch];
    if (averaged) {
      EXPECT_EQ(Csource[C], 0.0);
      EXPECT_DOUBLE_EQ(Cap[C], Caw[C] + Cae[C] + Can[C] + Cas[C]);
      EXPECT_LT(Cap[P], cap + 1.0);
    } else {
      EXPECT_EQ(Cap[C], 1e30);
      EXPECT_GT(Cap[P], 1e29);
    }
    (void)lv;
  }
}

// With F 468 = 0 every 2 x 2 level of the averaged form is coupled along i only.
TEST_F(Presolvers, F468ZeroCouplesAlongIOnly) {
  for (const int f468 : {0, 100}) {
    const MultigridLevelBlocks lv = Levels(8, 8);
    MultigridOption = 9;
    F468_1 = f468;
    SurfaceMultilevelPresolveAveraged();
    double ns = 0.0, ew = 0.0;
    for (int b = lv.column + 1; b <= lv.column + lv.count; ++b)
      for (int C = BlockTable[b].firstcell; C <= BlockTable[b].lastcell; ++C) {
        ns += Can[C] + Cas[C];
        ew += Cae[C] + Caw[C];
      }
    EXPECT_GT(ew, 0.0);
    if (f468 == 0) EXPECT_EQ(ns, 0.0);
    else EXPECT_GT(ns, 0.0);
  }
}

class Backwater : public SurfaceEquation {};

// Every column subcritical and the reference column fixed at z: the solved variable is z
// everywhere, so with RefRelax 1 each grid point's level becomes z plus the pressure head of
// the mean pressure of its columns' cells (bottom cells; top cells with F64Flag 1, which
// matches on one-cell columns). A grid point without a column keeps its level.
TEST_F(Backwater, SubcriticalLevelsFollowTheReference) {
  struct Case {
    int nz, f64;
  };
  for (const Case k : {Case{2, 0}, Case{1, 1}}) {
    const BoxGrid g = Columns(4, 3, k.nz);
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = 1.0;
      Cyvel[c] = 0.2;
      Cpres[c] = 1000.0 + 37.0 * c;
      Cf[c] = -5.0;
    }
    for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 0.5;
    zval[1][1][0] = 0.0;  // column (1, 1) left out: grid point (0, 0) has no column
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 4; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = 9.0;
    RefRelax = 1.0;
    F64Flag = k.f64;
    const double z = 2.5;
    SurfaceBackwater(g.Cell(4, 2, k.nz), z);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 3; ++j) {
        int n = 0;
        double p = 0.0;
        for (const auto& [ci, cj] : {std::pair{i, j}, std::pair{i, j + 1}, std::pair{i + 1, j + 1}, std::pair{i + 1, j}}) {
          if (ci < 1 || ci > 4 || cj < 1 || cj > 3 || (ci == 1 && cj == 1)) continue;
          ++n;
          p += Cpres[g.Cell(ci, cj, 1)];
        }
        const double expect = n == 0 ? 9.0 : z + 0.0001019 * p / n;
        EXPECT_NEAR(zval[i][j][znumber], expect, 1e-12) << i << " " << j;
        EXPECT_EQ(zval[i][j][znumber + 1], zval[i][j][znumber]);
      }
  }
}

// A supercritical column is held at the level of critical depth, never below z.
TEST_F(Backwater, SupercriticalColumnsNeverBelowTheReference) {
  const BoxGrid g = Columns(4, 2, 2);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 1.0;
    Cpres[c] = 500.0;
  }
  for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 0.5;
  const int low = g.Cell(2, 1, 1), high = g.Cell(3, 2, 1);
  Bfroude[Cbedcell[low]] = 1.5;
  Bfroude[Cbedcell[high]] = 3.0;
  const double z = 1.5;
  SurfaceBackwater(g.Cell(1, 1, 1), z);
  auto critical = [&](int c) {
    const double h = 1.0, fr = Bfroude[Cbedcell[c]];
    const double q = fr * std::sqrt(9.81 * h) * h;
    return std::pow(q * q / 9.81, 0.3333333) + 0.0 - 0.0001019 * Cpres[Ccellt[c]];
  };
  EXPECT_LT(critical(low), z);
  EXPECT_GT(critical(high), z);
  EXPECT_NEAR(Cf[low], z, 1e-12);
  EXPECT_NEAR(Cf[high], critical(high), 1e-12);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_GE(Cf[g.Cell(i, j, 1)], z - 1e-12);
}

}  // namespace

namespace {

// With F 369 1 method 4 logs the bottom cells whose equation looks wrong before it solves
// (location 8) and again after the pre-solvers (location 9): here a central coefficient below
// 1e-5 under a value of 5.
TEST_F(SurfaceEquation, CoefficientChecksWithF369) {
  const BoxGrid g = Columns(3, 1, 1);
  Couplings(1.0, 0.0);
  const int c = g.Cell(2, 1, 1);
  Cap[c] = 1e-6;
  Cf[c] = 5.0;
  F369Option = 1;
  F239_2 = 0;
  SolveSurfaceEquation(4);
  const std::string head = "Warning, strange values in surface algorithm, F 36 0, cell " + std::to_string(c) + "\n";
  const std::string log = TestLog();
  EXPECT_NE(log.find(head + "Called from location 8\n"), std::string::npos) << log;
  EXPECT_NE(log.find(head + "Called from location 9\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Cap, Cae, Caw, Cas, Can, Cf, Csource = 0.000001 1.000000 1.000000 0.000000 0.000000 5.000000 0.000000\n"),
            std::string::npos)
      << log;
}

}  // namespace
