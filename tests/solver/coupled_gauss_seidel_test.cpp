// The coupled five-variable Gauss-Seidel of the fast water-flow driver: a chain solved by
// hand, each variable against the single-variable sweeps, and its place in the dispatch.
#include "solver/coupled_gauss_seidel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "box.h"
#include "model/bedcells.h"
#include "solver/gauss_seidel.h"

using namespace solver_test;

namespace {

// Five rows per variable table, aimed at the model's Cf5, Cap5 and Csourcem.
struct FiveRows {
  std::array<std::vector<double>, 5> f, inv, src;
  std::array<double*, 5> pf{}, pinv{}, psrc{};
  explicit FiveRows(int n) {
    for (int m = 0; m < 5; ++m) {
      f[m].assign(n + 1, 0.0);
      inv[m].assign(n + 1, 0.0);
      src[m].assign(n + 1, 0.0);
      pf[m] = f[m].data();
      pinv[m] = inv[m].data();
      psrc[m] = src[m].data();
    }
    Cf5 = pf.data();
    Cap5 = pinv.data();
    Csourcem = psrc.data();
    CsourcemRows = 5;
  }
  // Variable m as the box's one variable, for the single-variable sweeps.
  void VariableInto(int m, Box* box) const {
    for (int c = 1; c <= box->n; ++c) {
      box->ap[c] = 1.0 / inv[m][c];
      box->src[c] = src[m][c];
      box->f[c] = f[m][c];
    }
  }
  // Five variables on the box's neighbour coefficients, each with its own central coefficient,
  // source and start: the box's own scaled by 1 + 0.3 m, m - 1.5, plus m.
  void FiveVariablesOf(const Box& box) {
    for (int m = 0; m < 5; ++m)
      for (int c = 1; c <= box.n; ++c) {
        inv[m][c] = 1.0 / (box.ap[c] * (1.0 + 0.3 * m));
        src[m][c] = box.src[c] * (m - 1.5);
        f[m][c] = box.f[c] + m;
      }
  }
};

class CoupledGaussSeidel : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("coupled");
    DefaultSolverControls();
  }
  SavedState saved_;
  Restore<int> rows_{CsourcemRows};
};

// Three cells in a row, coupled by 1 to each neighbour, central coefficient 4 and sources
// (4, 8, 12) times the variable's scale: 4 x1 - x2 = 4 s, -x1 + 4 x2 - x3 = 8 s,
// -x2 + 4 x3 = 12 s. One symmetric sweep from 0 gives, by hand, x = s (1.78515625,
// 3.140625, 3.5625) (forward 1, 2.25, 3.5625; backward x3 again, then x2 and x1); the
// solution is s (13/7, 24/7, 27/7).
TEST_F(CoupledGaussSeidel, ChainMatchesTheHandSolution) {
  Box box(3, 1, 1);
  for (int c = 1; c <= 3; ++c) {
    box.ae[c] = box.e[c] ? 1.0 : 0.0;
    box.aw[c] = box.w[c] ? 1.0 : 0.0;
  }
  FiveRows rows(3);
  const double scale[5] = {1.0, -2.0, 0.5, 4.0, 0.25};
  for (int m = 0; m < 5; ++m)
    for (int c = 1; c <= 3; ++c) {
      rows.inv[m][c] = 0.25;
      rows.src[m][c] = 4.0 * c * scale[m];
    }
  SolveCoupledFiveGaussSeidel(1, 3, 1);
  const double one_sweep[3] = {1.78515625, 3.140625, 3.5625};
  for (int m = 0; m < 5; ++m)
    for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(rows.f[m][c], scale[m] * one_sweep[c - 1]) << m << " " << c;
  SolveCoupledFiveGaussSeidel(1, 3, 60);
  const double exact[3] = {13.0 / 7.0, 24.0 / 7.0, 27.0 / 7.0};
  for (int m = 0; m < 5; ++m)
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(rows.f[m][c], scale[m] * exact[c - 1], 1e-14) << m << " " << c;
}

// Five different central coefficients and sources on the shared neighbour coefficients of
// a 4 x 3 x 3 box: each variable ends where the single-variable sweeps take it with
// Cap = 1 / Cap5, with six neighbours, and with twelve when U is second order (K 6 = 1) or
// F 137 is above 0.
TEST_F(CoupledGaussSeidel, EachVariableEqualsTheSingleVariableSweeps) {
  struct Case {
    const char* name;
    bool second;
    int scheme_u, f137;
  };
  for (Case k : {Case{"six", false, 0, 0}, Case{"twelve_k6", true, 1, 0}, Case{"twelve_f137", true, 0, 1}}) {
    Box box(4, 3, 3);
    box.Diffusion(k.second);
    box.Aim(k.second);
    FiveRows rows(box.n);
    rows.FiveVariablesOf(box);
    EquationNo = 1;
    EquationScheme[1] = k.scheme_u;
    F137Option = 0;  // the single-variable sweeps of the comparison run without lists
    const int sweeps = 3;
    std::array<std::vector<double>, 5> expect;
    for (int m = 0; m < 5; ++m) {
      rows.VariableInto(m, &box);
      if (k.f137) EquationScheme[1] = 1;  // F 137 switches on the same twelve-point stencil
      SolveGaussSeidel(1, box.n, sweeps);
      EquationScheme[1] = k.scheme_u;
      expect[m] = box.f;
    }
    F137Option = k.f137;
    SolveCoupledFiveGaussSeidel(1, box.n, sweeps);
    for (int m = 0; m < 5; ++m)
      for (int c = 1; c <= box.n; ++c)
        ASSERT_NEAR(rows.f[m][c], expect[m][c], 1e-13 * (1.0 + std::fabs(expect[m][c]))) << k.name << " " << m << " " << c;
  }
}

// A box whose cells stand in water columns (as on a generated grid) is swept by the
// single-variable serial sweeps grid line j by grid line j from both banks towards the middle,
// so that a bed and its mirror image make the same updates. The coupled sweeps must make the
// same updates in the same order for each of the five variables: odd and even counts of lines
// across (a middle line of its own, or a middle pair read from before the pair), six and twelve
// neighbours (lines two apart read each other too). Swept in the cell order, from the j = 1
// bank, the variables ended 2.4e-2 to 4.9e-2 off (of values up to 0.64); now within 2e-16.
TEST_F(CoupledGaussSeidel, EachVariableEqualsTheSerialSweepsFromBothBanks) {
  struct Case {
    const char* name;
    int ny;
    bool second;
  };
  Restore<int*> bedcell(Cbedcell), kooj(Bkooj);
  for (Case k : {Case{"five_lines", 5, false}, Case{"four_lines", 4, false}, Case{"five_lines_twelve", 5, true},
                 Case{"six_lines_twelve", 6, true}}) {
    Box box(4, k.ny, 3);
    box.Diffusion(k.second);
    box.Aim(k.second);
    // Column (i, j) is bed cell 1 + i + nx j, on grid line j + 2 (the first line of water).
    std::vector<int> column(static_cast<size_t>(box.n) + 1, 0), line(static_cast<size_t>(box.nx * box.ny) + 1, 0);
    for (int j = 0; j < box.ny; ++j)
      for (int i = 0; i < box.nx; ++i) {
        line[static_cast<size_t>(1 + i + box.nx * j)] = j + 2;
        for (int z = 0; z < box.nz; ++z) column[static_cast<size_t>(box.Cell(i, j, z))] = 1 + i + box.nx * j;
      }
    Cbedcell = column.data();
    Bkooj = line.data();
    FiveRows rows(box.n);
    rows.FiveVariablesOf(box);
    EquationNo = 1;
    EquationScheme[1] = k.second ? 1 : 0;
    K4[1] = 3;
    std::array<std::vector<double>, 5> expect;
    for (int m = 0; m < 5; ++m) {
      rows.VariableInto(m, &box);
      SolveCurrentEquation();
      expect[m] = box.f;
    }
    SolveCoupledFiveGaussSeidel(1, box.n, 3);
    for (int m = 0; m < 5; ++m)
      for (int c = 1; c <= box.n; ++c)
        ASSERT_NEAR(rows.f[m][c], expect[m][c], 1e-13 * (1.0 + std::fabs(expect[m][c]))) << k.name << " " << m << " " << c;
  }
}

TEST_F(CoupledGaussSeidel, ZeroSweepsAndZeroDataChangeNothing) {
  Box box(4, 3, 2);
  box.Diffusion();
  FiveRows rows(box.n);
  for (int m = 0; m < 5; ++m)
    for (int c = 1; c <= box.n; ++c) {
      rows.inv[m][c] = 1.0 / box.ap[c];
      rows.src[m][c] = m == 2 ? 0.0 : box.src[c];
      rows.f[m][c] = m == 2 ? 0.0 : box.f[c];
    }
  const auto before = rows.f;
  SolveCoupledFiveGaussSeidel(1, box.n, 0);
  EXPECT_EQ(rows.f, before);
  // W's source and values are all 0: it stays 0 while the others move.
  SolveCoupledFiveGaussSeidel(1, box.n, 2);
  for (int c = 1; c <= box.n; ++c) EXPECT_EQ(rows.f[2][c], 0.0);
  EXPECT_NE(rows.f[0], before[0]);
}

// F 170 = 1 without threads: during the coupled solve the dispatcher runs the coupled sweeps
// with U's sweep count.
TEST_F(CoupledGaussSeidel, DispatcherRunsTheCoupledSweepsForF170) {
  Box box(4, 3, 2);
  box.Diffusion();
  FiveRows rows(box.n);
  for (int m = 0; m < 5; ++m)
    for (int c = 1; c <= box.n; ++c) {
      rows.inv[m][c] = 1.0 / box.ap[c];
      rows.src[m][c] = box.src[c] * (1 + m);
    }
  FiveRows copy(box.n);
  for (int m = 0; m < 5; ++m) {
    copy.inv[m] = rows.inv[m];
    copy.src[m] = rows.src[m];
  }
  SolveCoupledFiveGaussSeidel(1, box.n, 4);  // on the copy, which the model points at now
  const std::array<std::vector<double>, 5> direct = copy.f;
  // Aim at the first table again and let the dispatcher solve it.
  Cf5 = rows.pf.data();
  Cap5 = rows.pinv.data();
  Csourcem = rows.psrc.data();
  F170Option = 1;
  EquationNo = 1;
  K4[1] = 4;
  const std::vector<double> cf_before = box.f;
  CoupledFiveSolve = 1;
  SolveCurrentEquation();
  CoupledFiveSolve = 0;
  for (int m = 0; m < 5; ++m) EXPECT_EQ(rows.f[m], direct[m]) << m;
  EXPECT_EQ(box.f, cf_before);  // the single-variable field is not touched
  // Outside the coupled solve (the fast driver's pressure correction, water quality) the
  // same F 170 = 1 solves the single variable in Cf and leaves the five rows alone.
  EquationNo = 4;
  SolveCurrentEquation();
  for (int m = 0; m < 5; ++m) EXPECT_EQ(rows.f[m], direct[m]) << m;
  EXPECT_NE(box.f, cf_before);
}

}  // namespace
