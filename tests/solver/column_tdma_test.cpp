// The column line solvers against a dense solve of each column's equation, with the
// horizontal neighbours taken from the field before the pass.
#include <gtest/gtest.h>

#include <vector>

#include "solver/column_tdma.h"
#include "solver/corrections_fixture.h"

namespace {

using namespace corrections_test;

// The exact values of the column first..first+n-1 with the horizontal terms of field f.
std::vector<double> DirectColumn(int first, int n, const std::vector<double>& f) {
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  std::vector<double> b(n);
  for (int r = 0; r < n; ++r) {
    const int c = first + r;
    a[r][r] = Cap[c];
    if (r + 1 < n) a[r][r + 1] = -Cat[c];
    if (r > 0) a[r][r - 1] = -Cab[c];
    b[r] = Csource[c] + Cae[c] * f[Ccelle[c]] + Caw[c] * f[Ccellw[c]] + Can[c] * f[Ccelln[c]] + Cas[c] * f[Ccells[c]];
  }
  return DenseSolve(a, b);
}

class ColumnTdma : public ::testing::Test {
  Saved saved_;
};

TEST_F(ColumnTdma, EveryColumnEqualsTheDirectSolveAndFixedCellsKeepTheirValue) {
  const BoxGrid g = Grid(3, 2, 7);
  RandomEquation(false);
  // One fixed cell in the middle of a column: it keeps its value and the cells above see it.
  const int fixed = g.Cell(2, 1, 4);
  Cap[fixed] = 1e30;
  Csource[fixed] = 7.5e30;
  const std::vector<double> before = Field(Cf);
  // The vertical pass reads the horizontal neighbours of the field before it; the column
  // solver takes the columns in turn (i from the last line down, j up), each with the
  // neighbours as the columns before it left them.
  for (const bool columns : {false, true}) {
    for (int c = 1; c <= NoCells; ++c) Cf[c] = before[c];
    if (columns) SolveColumnsTdma();
    else SolveVerticalTdma();
    std::vector<double> expect = before;
    for (int i = 3; i >= 1; --i)
      for (int j = 1; j <= 2; ++j) {
        const int first = g.Cell(i, j, 1);
        const std::vector<double> x = DirectColumn(first, 7, columns ? expect : before);
        for (int k = 0; k < 7; ++k) expect[first + k] = x[k];
      }
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Cf[c], expect[c], 1e-12 * (1.0 + std::fabs(expect[c]))) << columns;
    EXPECT_NEAR(Cf[fixed], 7.5, 1e-12);
  }
}

TEST_F(ColumnTdma, OneCellColumnIsItsHorizontalEquation) {
  const BoxGrid g = Grid(3, 1, 1);
  RandomEquation(false);
  const std::vector<double> before = Field(Cf);
  SolveVerticalTdma();
  for (int i = 1; i <= 3; ++i) {
    const int c = g.Cell(i, 1, 1);
    const double h = Csource[c] + Cae[c] * before[Ccelle[c]] + Caw[c] * before[Ccellw[c]];
    EXPECT_DOUBLE_EQ(Cf[c], h / (Cap[c] + 1e-20));
  }
}

// Columns of four cells or fewer keep their values; five cells are solved.
TEST_F(ColumnTdma, ColumnsSolverSkipsShortColumns) {
  struct Case {
    int nz;
    bool solved;
  };
  for (const Case k : {Case{3, false}, Case{4, false}, Case{5, true}}) {
    const BoxGrid g = Grid(2, 2, k.nz);
    RandomEquation(false);
    const std::vector<double> before = Field(Cf);
    SolveColumnsTdma();
    // Column (1, 2) is solved last, with the neighbours the other columns left.
    const std::vector<double> x = DirectColumn(g.Cell(1, 2, 1), k.nz, Field(Cf));
    for (int r = 0; r < k.nz; ++r) {
      const int c = g.Cell(1, 2, 1) + r;
      if (k.solved) EXPECT_NEAR(Cf[c], x[r], 1e-12) << k.nz;
      else EXPECT_EQ(Cf[c], before[c]) << k.nz;
    }
  }
}

// The vertical pass works on the active range, except for a second-order equation whose
// second-neighbour arrays exist: then on every cell.
TEST_F(ColumnTdma, SecondOrderEquationCoversEveryCell) {
  for (const bool second : {false, true}) {
    const BoxGrid g = Grid(2, 2, 3);
    RandomEquation(false);
    EquationNo = 1;
    EquationScheme[1] = second ? 1 : 0;
    ASSERT_NE(Caee, nullptr);
    FirstCell = g.Cell(1, 1, 1);
    LastCell = g.Cell(1, 1, 3);  // the first column only
    const std::vector<double> before = Field(Cf);
    SolveVerticalTdma();
    const int last = g.Cell(2, 2, 1);
    const std::vector<double> x = DirectColumn(last, 3, before);
    for (int r = 0; r < 3; ++r) {
      if (second) EXPECT_NEAR(Cf[last + r], x[r], 1e-12);
      else EXPECT_EQ(Cf[last + r], before[last + r]);
    }
  }
}

}  // namespace
