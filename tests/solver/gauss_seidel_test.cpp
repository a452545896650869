// The solver of the current equation: symmetric Gauss-Seidel, the sweep counts, the
// chunked form and the dispatch between the solver forms.
#include "solver/gauss_seidel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "box.h"
#include "model/log.h"
#include "solver/chunks.h"
#include "solver/coupled_gauss_seidel.h"
#include "solver/sweep_kernels.h"

using namespace solver_test;

namespace {

class GaussSeidel : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("gs");
    DefaultSolverControls();
  }
  SavedState saved_;
};

// A chain of 10 cells, both ends fixed (1 and 10), unit coefficients between: the exact
// solution is the straight line value(c) = c.
Box FixedEndChain() {
  Box box(10, 1, 1);
  for (int c = 1; c <= 10; ++c) {
    box.ae[c] = box.e[c] ? 1.0 : 0.0;
    box.aw[c] = box.w[c] ? 1.0 : 0.0;
    box.ap[c] = box.ae[c] + box.aw[c];
    box.f[c] = 0.0;
  }
  box.Fix(1, 1.0);
  box.Fix(10, 10.0);
  box.Aim(false);
  return box;
}

TEST_F(GaussSeidel, ChainWithFixedEndsConvergesToTheStraightLine) {
  struct Case {
    int equation, k4, threads;
  };
  // Equation 1 with 200 sweeps; the pressure correction gets three times K 4. The chunked
  // form (no barrier: a thread may finish its sweeps before its neighbours start) reaches
  // the same solution over repeated calls, as the outer iterations make them.
  for (Case c : {Case{1, 200, 0}, Case{4, 70, 0}, Case{1, 20, 3}, Case{2, 20, 12}}) {
    Box box = FixedEndChain();
    EquationNo = c.equation;
    K4[c.equation] = c.k4;
    NoThreads = c.threads;
    omp_set_num_threads(c.threads > 0 ? c.threads : 1);
    const int calls = c.threads > 0 ? 200 : 1;
    for (int call = 0; call < calls; ++call) SolveCurrentEquation();
    for (int k = 1; k <= 10; ++k) EXPECT_NEAR(box.f[k], k, 1e-12) << "cell " << k << " threads " << c.threads;
    EXPECT_EQ(box.f[1], 1.0);  // fixed cells keep their value
    EXPECT_EQ(box.f[10], 10.0);
  }
}

TEST_F(GaussSeidel, ZeroSweepsLeaveTheFieldUnchanged) {
  Box box(4, 3, 2);
  box.Diffusion();
  const std::vector<double> before = box.f;
  K4[1] = 0;
  SolveCurrentEquation();
  EXPECT_EQ(box.f, before);
}

TEST_F(GaussSeidel, SweepCounts) {
  EXPECT_EQ(SolverSweepCount(1), 1);
  EXPECT_EQ(SolverSweepCount(4), 15);  // the default 5, three times for the pressure correction
  EXPECT_EQ(SolverSweepCount(6), 1);
  EXPECT_EQ(SolverSweepCount(7), 1);  // equations above 6 keep the default
  K4[4] = 0;
  EXPECT_EQ(SolverSweepCount(4), 0);
}

TEST_F(GaussSeidel, ForwardThenBackwardInPlace) {
  // Three cells, a_P = 2 and unit neighbour coefficients, start (0, 0, 4):
  // forward 0, 2, 1; backward 1, 0.5, 0.25 (each update sees the ones before it).
  Box box(3, 1, 1);
  for (int c = 1; c <= 3; ++c) {
    box.ap[c] = 2;
    box.ae[c] = box.e[c] ? 1 : 0;
    box.aw[c] = box.w[c] ? 1 : 0;
  }
  box.f = {0, 0, 0, 4};
  SolveGaussSeidel(1, 3, 1);
  EXPECT_EQ(box.f[1], 0.25);
  EXPECT_EQ(box.f[2], 0.5);
  EXPECT_EQ(box.f[3], 1.0);
}

TEST_F(GaussSeidel, ZeroCentralCoefficientKeepsTheValue) {
  // Cell 2 has no equation (a_P = 0): it keeps its value instead of becoming infinite,
  // and the first such cell is logged once.
  Box box(3, 1, 1);
  box.ap = {0, 2, 0, 2};
  box.ae = {0, 1, 1, 0};
  box.aw = {0, 0, 1, 1};
  box.f = {0, 0, 5, 0};
  SolveGaussSeidel(1, 3, 2);
  EXPECT_EQ(box.f[2], 5.0);
  EXPECT_EQ(box.f[1], 2.5);
  EXPECT_EQ(ReadFile("boogie"), "Warning: central coefficient 0 in cell 2 of equation 1, the cell keeps its value\n");
  const RangeCyclesRecord rec{1, 3, 2};
#pragma omp parallel num_threads(2)
  SweepJacobiCycles(&rec);
  EXPECT_EQ(box.f[2], 5.0);
  EXPECT_EQ(box.fnew[2], 5.0);
}

TEST_F(GaussSeidel, SecondOrderStencilReadsTheCellTwoAway) {
  // Only cell 1 is free: a_P = 1, a_EE = 0.5, the east-east cell holds 4.
  Box box(3, 1, 1);
  box.ap = {0, 1, 1e30, 1e30};
  box.aee[1] = 0.5;
  box.src = {0, 0, 2e30, 4e30};
  box.f = {0, 0, 2, 4};
  EquationScheme[1] = 1;
  box.Aim(true);
  SolveGaussSeidel(1, 3, 1);
  EXPECT_EQ(box.f[1], 2.0);
  // The same equation with the six-neighbour scheme ignores the second neighbour.
  box.f = {0, 0, 2, 4};
  EquationScheme[1] = 0;
  SolveGaussSeidel(1, 3, 1);
  EXPECT_EQ(box.f[1], 0.0);
  // Scheme 1 without second-neighbour arrays: six neighbours, no crash.
  box.f = {0, 0, 2, 4};
  EquationScheme[1] = 1;
  box.Aim(false);
  SolveGaussSeidel(1, 3, 1);
  EXPECT_EQ(box.f[1], 0.0);
}

// East interface lists of cells 0..n-1: cell c lists the cells from first[c] with the
// coefficients coef[c] (an empty vector: no list). The model pointers are aimed here.
struct EastLists {
  std::vector<int> count, zero, first;
  std::vector<std::vector<int>> cells;
  std::vector<std::vector<double>> coefs;
  std::vector<int*> list;
  std::vector<double*> ak;
  EastLists(const std::vector<int>& from, const std::vector<std::vector<double>>& coef, int width)
      : count(from.size(), 0), zero(from.size(), 0), cells(from.size()), coefs(coef), list(from.size()),
        ak(from.size()) {
    for (size_t c = 0; c < from.size(); ++c) {
      count[c] = static_cast<int>(coefs[c].size());
      cells[c].assign(width, 0);
      cells[c][0] = from[c];
      coefs[c].resize(width, 0.0);
      list[c] = cells[c].data();
      ak[c] = coefs[c].data();
    }
    Cnbno_e = count.data();
    Cnbno_w = Cnbno_s = Cnbno_n = zero.data();
    Cnbcell_e = list.data();
    Cae_k = ak.data();
    InterfaceWidth = width;
    F137Option = 1;
  }
};

TEST_F(GaussSeidel, InterfaceListsMakeAtLeastOnePass) {
  // Cell 1 has two east neighbours, cells 2 and 3 (fixed at 4 and 8), coefficients 0.25
  // and 0.75, a source of 0.5 and a_P = 1: its value is 0.5 + 0.25*4 + 0.75*8 = 7.5.
  Box box(3, 1, 1);
  box.ap = {0, 1, 1e30, 1e30};
  box.src = {0, 0.5, 4e30, 8e30};
  box.f = {0, 0, 4, 8};
  EastLists lists({0, 2, 0, 0}, {{}, {0.25, 0.75}, {}, {}}, 2);
  K4[1] = 0;
  SolveCurrentEquation();
  EXPECT_EQ(box.f[1], 7.5);
  EXPECT_EQ(box.f[2], 4.0);
  EXPECT_EQ(box.f[3], 8.0);
}

TEST_F(GaussSeidel, InterfaceListsMakeTheSweepsOfTheEquation) {
  // The chain of 10 cells with fixed ends, cell 5 reaching cell 6 through a one-entry east
  // list (its single east coefficient 0): K 4 sweeps with the list stencil reach the
  // straight line value(c) = c, as the plain sweeps do; one pass does not.
  Box box = FixedEndChain();
  std::vector<int> from(11, 0);
  std::vector<std::vector<double>> coef(11);
  from[5] = 6;
  coef[5] = {box.ae[5]};
  EastLists lists(from, coef, 1);
  Cae[5] = 0.0;
  K4[1] = 1;
  SolveCurrentEquation();
  EXPECT_GT(std::fabs(box.f[5] - 5.0), 0.1);  // one pass: far from the line
  K4[1] = 200;
  SolveCurrentEquation();
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(box.f[k], k, 1e-12) << "cell " << k;
}

TEST_F(GaussSeidel, MoreChunksThanCellsLeavesTheWorkToTheLastChunk) {
  Box serial = FixedEndChain();
  K4[1] = 3;
  SolveCurrentEquation();
  const std::vector<double> expect = serial.f;
  Box chunked = FixedEndChain();
  NoThreads = 16;  // chunk size 0: chunks 1..15 empty, chunk 16 is the whole chain
  omp_set_num_threads(4);
  SolveCurrentEquation();
  EXPECT_EQ(chunked.f, expect);
}

// The chunked form (F 206 chunks) sweeps each chunk in place and reads the cells of the other
// chunks as they were when the sweep began, so its result depends on the chunk count only, never
// on how many threads share the chunks or when they run: a threaded run repeats exactly. The
// reference is that rule written out in one thread; the forms run with 1, 2 and 3 threads for 3
// chunks. (Before, a chunk read its neighbours' cells while they were written, so each run took
// whatever the other threads had reached: one thread gave the chunks one after the other.)
// Every second sweep moves the inner chunk bounds by half a chunk, so that the cells beside a
// bound, which read the other side a sweep late, lie inside a chunk in the next sweep; with the
// bounds fixed, the river case with an island diverged on 8 chunks at outer iteration 358.
TEST_F(GaussSeidel, ChunkedFormReadsTheOtherChunksAsTheSweepFoundThem) {
  for (const bool second : {false, true}) {
    Box start(5, 4, 3);
    start.Diffusion(second);
    std::vector<double> ref = start.f;
    const int chunks = 3, sweeps = 4, n = start.n;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
      const std::vector<double> began = ref;
      for (int chunk = 1; chunk <= chunks; ++chunk) {
        // Every second sweep moves the inner chunk bounds by half a chunk.
        int from, to;
        ChunkCells(1, n, chunks, chunk, &from, &to);
        if (sweep % 2 == 1) {
          const int half = n / chunks / 2;
          if (chunk > 1) from += half;
          if (chunk < chunks) to += half;
        }
        auto v = [&](int c) { return c >= from && c <= to ? ref[c] : began[c]; };
        auto update = [&](int c) {
          double sum = start.ae[c] * v(start.e[c]);
          sum += start.aw[c] * v(start.w[c]);
          sum += start.an[c] * v(start.nn[c]);
          sum += start.as[c] * v(start.s[c]);
          sum += start.at[c] * v(start.t[c]);
          sum += start.ab[c] * v(start.b[c]);
          if (second) {
            sum += start.aee[c] * v(start.e[start.e[c]]);
            sum += start.aww[c] * v(start.w[start.w[c]]);
            sum += start.ann[c] * v(start.nn[start.nn[c]]);
            sum += start.ass[c] * v(start.s[start.s[c]]);
            sum += start.att[c] * v(start.t[start.t[c]]);
            sum += start.abb[c] * v(start.b[start.b[c]]);
          }
          ref[c] = (sum + start.src[c]) / start.ap[c];
        };
        for (int c = from; c <= to; ++c) update(c);
        for (int c = to; c >= from; --c) update(c);
      }
    }
    for (const int team : {1, 2, 3}) {
      Box box(5, 4, 3);
      box.Diffusion(second);
      box.Aim(second);
      EquationScheme[1] = second ? 1 : 0;
      EquationNo = 1;
      K4[1] = sweeps;
      NoThreads = chunks;
      omp_set_num_threads(team);
      SolveCurrentEquation();
      for (int c = 1; c <= n; ++c)
        ASSERT_EQ(box.f[c], ref[c]) << "cell " << c << ", " << team << " threads, second order " << second;
    }
  }
}

// Symmetric Gauss-Seidel in cell order, in place, written out: the order every form keeps.
std::vector<double> CellOrderSweeps(const Box& box, int sweeps) {
  std::vector<double> f = box.f;
  auto update = [&](int c) {
    double sum = box.ae[c] * f[box.e[c]];
    sum += box.aw[c] * f[box.w[c]];
    sum += box.an[c] * f[box.nn[c]];
    sum += box.as[c] * f[box.s[c]];
    sum += box.at[c] * f[box.t[c]];
    sum += box.ab[c] * f[box.b[c]];
    f[c] = (sum + box.src[c]) / box.ap[c];
  };
  for (int n = 0; n < sweeps; ++n) {
    for (int c = 1; c <= box.n; ++c) update(c);
    for (int c = box.n; c >= 1; --c) update(c);
  }
  return f;
}

// Joins each level k of a column to level k - 1 of the next column east, as on a bed that rises
// by one cell from column to column.
void RiseEastward(Box* box) {
  for (int j = 0; j < box->ny; ++j)
    for (int i = 0; i < box->nx; ++i)
      for (int k = 0; k < box->nz; ++k) {
        const int c = box->Cell(i, j, k);
        box->e[c] = i + 1 < box->nx && k > 0 ? box->Cell(i + 1, j, k - 1) : 0;
        box->w[c] = i > 0 && k + 1 < box->nz ? box->Cell(i - 1, j, k + 1) : 0;
      }
}

// The sweeps update two neighbouring columns at once, the second one cell behind, where that
// keeps the order of the updates; on a bed that rises from column to column the lower cell of
// the next column would be updated before the higher cell it reads, so those columns are swept
// one cell after the other. Either way the numbers are those of the cell order, serially and in
// one chunk, also when the grid's neighbours change in place between two solves.
TEST_F(GaussSeidel, PairedColumnsKeepTheCellOrder) {
  for (const int threads : {0, 1}) {
    for (const bool rising : {false, true}) {
      Box box(4, 3, 3);
      if (rising) RiseEastward(&box);
      box.Diffusion();
      const std::vector<double> expect = CellOrderSweeps(box, 3);
      EquationNo = 1;
      K4[1] = 3;
      NoThreads = threads;
      omp_set_num_threads(1);
      SolveCurrentEquation();
      for (int c = 1; c <= box.n; ++c)
        ASSERT_EQ(box.f[c], expect[c]) << "cell " << c << ", F 206 " << threads << ", rising " << rising;
    }
    // The same arrays rewired between two solves.
    Box box(4, 3, 3);
    box.Diffusion();
    EquationNo = 1;
    K4[1] = 3;
    NoThreads = threads;
    omp_set_num_threads(1);
    SolveCurrentEquation();
    RiseEastward(&box);
    box.Diffusion();
    const std::vector<double> expect = CellOrderSweeps(box, 3);
    SolveCurrentEquation();
    for (int c = 1; c <= box.n; ++c) ASSERT_EQ(box.f[c], expect[c]) << "cell " << c << ", rewired, F 206 " << threads;
  }
}

TEST_F(GaussSeidel, SerialFormsAreTheSameSweeps) {
  // G 50 ninth value 1 and a slide computation run the serial sweeps whatever F 206 and
  // F 164 say; F 164 = 20 is not a parallel variant.
  Box reference(4, 3, 3);
  reference.Diffusion();
  K4[1] = 4;
  SolveCurrentEquation();
  const std::vector<double> expect = reference.f;

  int slide_counter[1] = {0};
  struct Form {
    const char* name;
    int threads, g50, slide, f164;
  };
  for (Form form : {Form{"g50", 3, 1, 0, 0}, Form{"slide", 3, 0, 1, 25}, Form{"f164_20", 0, 0, 0, 20}}) {
    Box box(4, 3, 3);
    box.Diffusion();
    NoThreads = form.threads;
    omp_set_num_threads(form.threads > 0 ? form.threads : 1);
    OpenMPOptions[8] = form.g50;
    SlideOption = form.slide;
    FlowSlideFlag = form.slide;
    Cslidecount = form.slide ? slide_counter : nullptr;
    F164_1 = form.f164;
    SolveCurrentEquation();
    EXPECT_EQ(box.f, expect) << form.name;
  }
}

using GaussSeidelDeath = GaussSeidel;

TEST_F(GaussSeidelDeath, CoupledFormWithoutItsArraysIsRefused) {
  // (The F 164 variants above 20 all exist: tests/solver/parallel_variants_test.cpp; the
  // coupled five-variable sweeps: tests/solver/coupled_gauss_seidel_test.cpp.)
  Box box = FixedEndChain();
  F170Option = 1;
  CoupledFiveSolve = 1;
  Cf5 = Cap5 = Csourcem = nullptr;
  EXPECT_EXIT(SolveCurrentEquation(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadFile("boogie").find("Error for F 170 in control: the coupled five-variable arrays do not exist"),
            std::string::npos);
}

}  // namespace
