// The solver forms of F 164 above 20 reached through SolveCurrentEquation: the Jacobi forms
// against each other for any thread count, the fallback against the serial sweeps, the
// chunk tables of the column forms as the dispatcher builds them, convergence of every
// form on a steady problem, and the horizontal form.
#include "solver/parallel_variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "box.h"
#include "model/blocks.h"
#include "solver/gauss_seidel.h"
#include "solver/sweep_kernels.h"

using namespace solver_test;

namespace {

class Variants : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("variants");
    DefaultSolverControls();
    saved_recip_ = CinvApSolver;
  }
  void TearDown() override { CinvApSolver = saved_recip_; }
  SavedState saved_;
  double* saved_recip_ = nullptr;
};

// The field after F 164 `form` with `threads` threads (F 206) and n sweeps on a fresh
// 5 x 4 x 6 box with one fixed cell.
std::vector<double> Solve(int form, int threads, bool second, int sweeps = 6) {
  Box box(5, 4, 6);
  box.Diffusion(second);
  box.Fix(37, 2.5);
  box.Aim(second);
  std::vector<double> recip(box.n + 1, 0.0);
  CinvApSolver = recip.data();
  EquationScheme[1] = second ? 1 : 0;
  K4[1] = sweeps;
  F164_1 = form;
  NoThreads = threads;
  SolveCurrentEquation();
  EquationScheme[1] = 0;
  return box.f;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (size_t i = 1; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

TEST_F(Variants, JacobiFormsAreBitIdenticalForAnyThreadCount) {
  for (bool second : {false, true}) {
    const std::vector<double> reference = Solve(27, 1, second);
    for (int threads : {1, 2, 3, 8}) {
      EXPECT_EQ(Solve(27, threads, second), reference) << "27, threads " << threads << " second " << second;
      EXPECT_EQ(Solve(29, threads, second), reference) << "29, threads " << threads << " second " << second;
    }
    // Jacobi changed the field: the comparison is not between untouched fields.
    Box untouched(5, 4, 6);
    untouched.Diffusion(second);
    EXPECT_GT(LargestDifference(reference, untouched.f), 1e-3);
  }
}

// The fallback (F 164 25, first order, no lists) is the symmetric Gauss-Seidel of F 164 0
// multiplied by 1/Cap instead of divided by Cap.
TEST_F(Variants, FallbackIsTheSerialSweeps) {
  const std::vector<double> serial = Solve(0, 0, false);
  for (int form : {21, 25, 26, 34, 100}) {
    const std::vector<double> fallback = Solve(form, 3, false);
    EXPECT_LT(LargestDifference(fallback, serial), 1e-13) << form;
  }
}

// F 164 28 for a second-order equation has no form of its own: the fallback runs.
TEST_F(Variants, InPlaceFormOfSecondOrderTakesTheFallback) {
  const std::vector<double> fallback = Solve(25, 3, true);
  EXPECT_EQ(Solve(28, 3, true), fallback);
  EXPECT_EQ(Solve(28, 1, true), fallback);
  // A first-order equation keeps its own form: with one thread it is Gauss-Seidel too.
  EXPECT_LT(LargestDifference(Solve(28, 1, false), Solve(0, 0, false)), 1e-12);
}

// Every form reaches the solution of the equation (a steady problem) after enough sweeps.
TEST_F(Variants, EveryFormConverges) {
  const std::vector<double> exact = Solve(0, 0, false, 200);
  for (int form : {25, 27, 28, 29, 30, 31, 32, 33}) {
    for (int threads : {0, 3}) {
      EXPECT_LT(LargestDifference(Solve(form, threads, false, 200), exact), 1e-10)
          << "form " << form << " threads " << threads;
    }
  }
}

TEST_F(Variants, ColumnChunksOfTheDispatcher) {
  {
    // Ten active cells in columns of 3 (the last column cut by the range), F 206 = 3.
    Box box(4, 1, 3);
    box.Diffusion();
    std::vector<double> recip(box.n + 1, 0.0);
    CinvApSolver = recip.data();
    znumber = 3;
    LastCell = 10;
    F164_1 = 31;
    NoThreads = 3;
    const double outside = box.f[11];
    SolveCurrentEquation();
    EXPECT_EQ(std::vector<int>(SweepChunkBounds.begin(), SweepChunkBounds.begin() + 4),
              (std::vector<int>{0, 3, 6, 10}));
    EXPECT_EQ(box.f[11], outside);  // outside the range: untouched
  }
  {
    // Twelve cells in columns of 4 with F 206 = 2: the cut at 6 moves up to 8.
    Box box(3, 1, 4);
    box.Diffusion();
    znumber = 4;
    F164_1 = 33;
    NoThreads = 2;
    SolveCurrentEquation();
    EXPECT_EQ(std::vector<int>(SweepChunkBounds.begin(), SweepChunkBounds.begin() + 3),
              (std::vector<int>{0, 8, 12}));
    // F 206 = 0: one chunk, the whole range.
    NoThreads = 0;
    SolveCurrentEquation();
    EXPECT_EQ(SweepChunkBounds[0], 0);
    EXPECT_EQ(SweepChunkBounds[1], 12);
  }
  {
    // Sixteen chunks of six cells: empty chunks, the last ends at the last cell.
    Box box(2, 1, 3);
    box.Diffusion();
    znumber = 3;
    F164_1 = 32;
    NoThreads = 4;
    SolveCurrentEquation();
    EXPECT_EQ(SweepChunkBounds[16], 6);
    int empty = 0;
    for (int k = 1; k <= 16; ++k) {
      ASSERT_GE(SweepChunkBounds[k], SweepChunkBounds[k - 1]);
      if (SweepChunkBounds[k] == SweepChunkBounds[k - 1]) ++empty;
    }
    EXPECT_GE(empty, 14);
  }
}

// The horizontal form: Cat and Cab take no part; F 164 29 runs serially up to 301 cells and as
// Jacobi in two regions per sweep from 302 cells on.
TEST_F(Variants, HorizontalSweeps) {
  auto run = [](int nx, int form, bool vertical_coefs, int threads) {
    Box box(nx, 1, 1);
    box.Diffusion();
    if (vertical_coefs)
      for (int c = 1; c <= box.n; ++c) box.at[c] = box.ab[c] = 5.0 + c;
    F164_1 = form;
    NoThreads = threads;
    SolveHorizontalSweeps(1, box.n, 3);
    return box.f;
  };
  for (int form : {0, 27, 29}) {
    EXPECT_EQ(run(302, form, true, 3), run(302, form, false, 3)) << form;
  }
  // 301 cells: the serial sweeps (F 164 0 is never a horizontal Jacobi form).
  EXPECT_EQ(run(301, 29, false, 3), run(301, 0, false, 0));
  // 302 cells: Jacobi, the same as the one-region Jacobi of F 164 27.
  EXPECT_EQ(run(302, 29, false, 3), run(302, 27, false, 3));
  EXPECT_GT(LargestDifference(run(302, 29, false, 3), run(302, 0, false, 0)), 1e-6);
}

// The block body: one chunk is the horizontal sweeps of the block's cells; on three threads
// the chunks reach the same solution after enough calls.
TEST_F(Variants, HorizontalBlockBody) {
  const BlockRecord saved_block = BlockTable[1];
  const int saved_blocks = NoBlocks;
  auto run = [](int threads, int calls) {
    Box box(12, 6, 1);
    box.Diffusion();
    BlockTable[1].firstcell = 1;
    BlockTable[1].lastcell = box.n;
    NoBlocks = 1;
    NoThreads = threads;
    const HorizontalBlockRecord rec{1, box.n / std::max(threads, 1), 2};
    for (int k = 0; k < calls; ++k) {
#pragma omp parallel num_threads(std::max(threads, 1))
      SolveHorizontalBlockParallel(&rec);
    }
    return box.f;
  };
  auto serial = [] {
    Box box(12, 6, 1);
    box.Diffusion();
    NoThreads = 0;
    SolveHorizontalSweeps(1, box.n, 2);
    return box.f;
  };
  EXPECT_EQ(run(1, 1), serial());
  const std::vector<double> converged = run(1, 200);
  EXPECT_LT(LargestDifference(run(3, 200), converged), 1e-10);
  BlockTable[1] = saved_block;
  NoBlocks = saved_blocks;
}

}  // namespace
