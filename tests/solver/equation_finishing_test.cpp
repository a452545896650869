// Finishing of an assembled equation on chunks: the dealing of chunks to threads, the
// residual sum against the serial one, the central coefficient of the pressure correction,
// the 5 % floor of F 373, the under-relaxation, fixed values, the interface lists, the
// transient term by F 74, the column mean of 1/aP, the refusal of a non-velocity equation by
// the velocity body, the net outflow in a velocity's central coefficient and the relaxation
// of dead-end cells.
#include "solver/equation_finishing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "box.h"
#include "flow/flow_state.h"
#include "solver/body_chunks.h"
#include "solver/fluxes.h"
#include "solver/pressure_state.h"

using namespace solver_test;

namespace {

class Finishing : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("finishing");
    DefaultSolverControls();
    F153Option = 0;  // no per-cell fields; the sums alone
    TimeStep = 0.0;
    FreeSurfaceOption = 0;
    F373Option = F181Option = F382Option = F171Option = F327_1 = F74_1 = 0;
    CellChunkSize = 0;
    Fflux = nullptr;  // the box equations have no surface fluxes (no net outflow term)
  }
  SavedState saved_;
  Restore<double> dt_{TimeStep};
  Restore<int> fs_{FreeSurfaceOption}, f373_{F373Option}, f181_{F181Option}, f382_{F382Option};
  Restore<int> f171_{F171Option}, f327_{F327_1}, f74_{F74_1}, chunk_{CellChunkSize};
  Restore<double> rk_{KinenRelaxation}, re_{EpsilonRelaxation}, rv_{VelocityRelaxation};
  Restore<double> riv_{InvVelocityRelaxation};
  Restore<double*> k_{Ckinen}, e_{Cepsilon}, u_{Cxvel}, v_{Cyvel}, w_{Czvel}, inv_{CinvAp};
  Restore<double*> old_{Cf_old}, vol_{Cvolume}, kd_{Ckdist}, faz_{Faz};
  Restore<int*> sb_{Csurfb};
  Restore<int> ns_{NoSurfaces};
};

void Region(int threads, const std::function<void()>& body) {
#pragma omp parallel num_threads(threads)
  body();
}

TEST_F(Finishing, FourChunksOnThreeThreads) {
  // Thread 0 finishes chunks 1 and 2, thread 1 chunk 3, thread 2 chunk 4.
  const int expect_from[] = {1, 3, 4}, expect_count[] = {2, 1, 1};
  for (int t = 0; t < 3; ++t) {
    int from, count;
    OwnChunkNumbers(4, 3, t, &from, &count);
    EXPECT_EQ(from, expect_from[t]) << t;
    EXPECT_EQ(count, expect_count[t]) << t;
  }
  // A team of 4 takes one chunk each.
  for (int t = 0; t < 4; ++t) {
    int from, count;
    OwnChunkNumbers(4, 4, t, &from, &count);
    EXPECT_EQ(from, t + 1);
    EXPECT_EQ(count, 1);
  }
}

// k on four chunks with one, three and eight threads: the same equation as the serial steps,
// and a residual equal to the serial residual of the finished equation.
TEST_F(Finishing, ResidualEqualsTheSerialSum) {
  std::vector<double> serial_cap, serial_src;
  double serial_residual = 0.0;
  {
    Box box(5, 4, 6);
    box.Diffusion();
    Ckinen = box.f.data();
    KinenRelaxation = 0.5;
    EquationNo = 5;
    SumNeighbourCoefficients(1, box.n, false);
    RelaxScalarEquation(1, box.n, 0.5, box.f.data(), false);
    MaxResidual[5] = 0.0;
    ComputeResidual(1, box.n);
    serial_residual = MaxResidual[5];
    serial_cap = box.ap;
    serial_src = box.src;
  }
  ASSERT_GT(serial_residual, 0.0);
  for (int threads : {1, 3, 8}) {
    Box box(5, 4, 6);
    box.Diffusion();
    Ckinen = box.f.data();
    KinenRelaxation = 0.5;
    EquationNo = 5;
    NoThreads = 4;
    CellChunkSize = box.n / 4;
    FinishSumRecord rec{0.0};
    Region(threads, [&] { FinishKEquationParallel(&rec); });
    EXPECT_NEAR(rec.sum, serial_residual, 1e-13 * serial_residual) << threads;
    for (int c = 1; c <= box.n; ++c) {
      ASSERT_EQ(box.ap[c], serial_cap[c]) << c;
      ASSERT_EQ(box.src[c], serial_src[c]) << c;
    }
  }
}

TEST_F(Finishing, PressureCorrectionCentralCoefficient) {
  Box box(3, 3, 3);
  box.Diffusion();
  const int isolated = box.Cell(1, 1, 1), tiny = box.Cell(0, 0, 0);
  for (auto* a : {&box.ae, &box.aw, &box.an, &box.as, &box.at, &box.ab}) (*a)[isolated] = 0.0;
  for (auto* a : {&box.ae, &box.aw, &box.an, &box.as, &box.at, &box.ab}) (*a)[tiny] = 0.0;
  box.ae[tiny] = 1e-20;
  EquationNo = 4;
  NoThreads = 2;
  FinishRecord rec{0.0, box.n / 2};
  Region(2, [&] { FinishPressureCorrectionParallel(&rec); });
  EXPECT_EQ(box.ap[isolated], 1.0);
  EXPECT_EQ(box.ap[tiny], 1e-10);
  const int c = box.Cell(2, 1, 1);
  EXPECT_DOUBLE_EQ(box.ap[c], box.an[c] + box.as[c] + box.ae[c] + box.aw[c] + box.at[c] + box.ab[c]);
  // The correction is solved from zero.
  for (int x = 1; x <= box.n; ++x) ASSERT_EQ(box.f[x], 0.0);
  // The residual of the pressure correction is the summed |source| over the reference.
  double expect = 0.0;
  for (int x = 1; x <= box.n; ++x) expect += std::fabs(box.src[x]);
  EXPECT_NEAR(rec.sum, expect / ReferenceFlux[4], 1e-12 * expect);
}

TEST_F(Finishing, FivePercentFloorOfF373) {
  Box box(3, 3, 3);
  box.Diffusion();
  const int c = box.Cell(1, 1, 1);  // every neighbour exists
  const int edge = box.Cell(0, 1, 1);  // no west neighbour
  box.aw[c] = 0.01;
  box.ae[c] = 0.49;
  box.an[c] = 0.25;
  box.as[c] = 0.25;
  box.at[c] = 0.0;
  box.ab[c] = 0.0;
  box.aw[edge] = 0.0;
  box.at[edge] = box.ab[edge] = 0.0;
  EquationNo = 4;
  F373Option = 1;
  NoThreads = 3;
  CellChunkSize = box.n / 3;
  FinishSumRecord rec{0.0};
  Region(3, [&] { FinishPressureCorrectionLimitedParallel(&rec); });
  EXPECT_DOUBLE_EQ(box.aw[c], 0.05);  // 0.01 Cap raised to 0.05 Cap (Cap = 1)
  EXPECT_EQ(box.ae[c], 0.49);
  EXPECT_EQ(box.at[c], 0.0);          // top and bottom are never raised
  EXPECT_EQ(box.ab[c], 0.0);
  EXPECT_DOUBLE_EQ(box.ap[c], 1.04);
  EXPECT_EQ(box.aw[edge], 0.0);       // no west neighbour: nothing to raise
  EXPECT_EQ(box.at[edge], 0.0);
}

struct RelaxCase {
  double a;
  bool keep_fixed;
};

TEST_F(Finishing, UnderRelaxation) {
  for (const RelaxCase rc : {RelaxCase{1.0, false}, RelaxCase{0.5, false}, RelaxCase{0.5, true}}) {
    Box box(2, 2, 2);
    box.Diffusion();
    const std::vector<double> cap0 = box.ap, src0 = box.src;
    RelaxScalarEquation(1, box.n, rc.a, box.f.data(), rc.keep_fixed);
    for (int c = 1; c <= box.n; ++c) {
      if (rc.a == 1.0) {
        ASSERT_EQ(box.ap[c], cap0[c]);
        ASSERT_EQ(box.src[c], src0[c]);
      } else {
        ASSERT_DOUBLE_EQ(box.ap[c], 2.0 * cap0[c]);
        ASSERT_DOUBLE_EQ(box.src[c], src0[c] + cap0[c] * box.f[c]);
      }
    }
  }
}

// A fixed epsilon cell keeps Cap and Csource through the epsilon body; a fixed k cell is
// relaxed like the others.
TEST_F(Finishing, FixedValues) {
  for (int eq : {5, 6}) {
    Box box(3, 2, 4);
    box.Diffusion();
    box.Fix(7, 2.5);
    Ckinen = Cepsilon = box.f.data();
    KinenRelaxation = EpsilonRelaxation = 0.5;
    EquationNo = eq;
    NoThreads = 2;
    CellChunkSize = box.n / 2;
    const double sum7 = box.ae[7] + box.aw[7] + box.an[7] + box.as[7] + box.at[7] + box.ab[7];
    const double cap7 = 1e30 + sum7, src7 = box.src[7];
    FinishSumRecord rec{0.0};
    Region(2, [&] {
      if (eq == 5) FinishKEquationParallel(&rec);
      else FinishEpsEquationParallel(&rec);
    });
    if (eq == 6) {
      EXPECT_EQ(box.ap[7], cap7);
      EXPECT_EQ(box.src[7], src7);
    } else {
      EXPECT_EQ(box.ap[7], 2.0 * cap7);
      EXPECT_DOUBLE_EQ(box.src[7], src7 + cap7 * box.f[7]);
    }
  }
}

// Interface lists: the coefficients of every listed neighbour enter Cap in the body as in the
// serial loop.
TEST_F(Finishing, InterfaceListsEnterTheCentralCoefficient) {
  Box box(3, 2, 2);
  box.Diffusion();
  std::vector<int> count(box.n + 1, 0);
  std::vector<std::vector<double>> ae_k(box.n + 1, std::vector<double>(2, 0.0));
  std::vector<double*> rows(box.n + 1);
  for (int c = 0; c <= box.n; ++c) rows[c] = ae_k[c].data();
  std::vector<int> none(box.n + 1, 0);
  std::vector<std::vector<int>> cells(box.n + 1, std::vector<int>(2, 0));
  std::vector<int*> cell_rows(box.n + 1);
  for (int c = 0; c <= box.n; ++c) cell_rows[c] = cells[c].data();
  const int c = box.Cell(0, 0, 0);
  count[c] = 2;
  ae_k[c][0] = 0.3;
  ae_k[c][1] = 0.4;
  cells[c][0] = box.e[c];  // the listed cells are consecutive from the first entry
  Cnbno_e = count.data();
  Cnbno_w = Cnbno_s = Cnbno_n = none.data();
  Cnbcell_e = Cnbcell_w = Cnbcell_s = Cnbcell_n = cell_rows.data();
  Cae_k = Caw_k = Cas_k = Can_k = rows.data();
  InterfaceWidth = 2;
  F137Option = 1;
  const double expect = box.ap[c] + box.an[c] + box.as[c] + box.ae[c] + box.aw[c] + box.at[c] + box.ab[c] + 0.7;
  Cxvel = box.f.data();
  VelocityRelaxation = 1.0;
  InvVelocityRelaxation = 1.0;
  std::vector<double> inv(box.n + 1, 0.0);
  CinvAp = inv.data();
  EquationNo = 2;
  Cyvel = box.f.data();
  NoThreads = 3;
  FinishRecord rec{0.0, box.n / 3};
  Region(3, [&] { FinishVelocityEquationParallel(&rec); });
  EXPECT_DOUBLE_EQ(box.ap[c], expect);
}

// The transient term of a velocity equation before (F 74 = 0) or after (F 74 = 1) the
// relaxation, by hand for one cell: relaxation 0.5, 1000 V / dt = 2.
TEST_F(Finishing, TransientTermPlacedByF74) {
  for (int f74 : {0, 1}) {
    Box box(2, 2, 2);
    box.Diffusion();
    std::vector<double> vol(box.n + 1, 0.002), old(box.n + 1, 0.3), inv(box.n + 1, 0.0);
    Cvolume = vol.data();
    Cf_old = old.data();
    CinvAp = inv.data();
    Cxvel = box.f.data();
    TimeStep = 1.0;
    F74_1 = f74;
    VelocityRelaxation = 0.5;
    InvVelocityRelaxation = 2.0;
    EquationNo = 1;
    const int c = 3;
    const double sum = box.ap[c] + box.an[c] + box.as[c] + box.ae[c] + box.aw[c] + box.at[c] + box.ab[c];
    const double u = box.f[c], src = box.src[c];
    double cap, source;
    if (f74 == 0) {
      cap = (sum + 2.0) * 2.0;
      source = src + 2.0 * 0.3 + 0.5 * u * cap;
    } else {
      const double relaxed = sum * 2.0;
      cap = relaxed + 2.0;
      source = src + 0.5 * u * relaxed + 2.0 * 0.3;
    }
    FinishRecord rec{0.0, 3};
    NoThreads = 2;
    Region(2, [&] { FinishVelocityEquationParallel(&rec); });
    EXPECT_DOUBLE_EQ(box.ap[c], cap) << f74;
    EXPECT_DOUBLE_EQ(box.src[c], source) << f74;
    EXPECT_DOUBLE_EQ(inv[c], 1.0 / cap) << f74;
  }
}

// F 327: columns whose bottom cell is flat get the mean 1/aP of the column in every cell, also
// where the chunks cut the columns.
TEST_F(Finishing, ColumnMeanOfInverseCentral) {
  Box box(4, 3, 5);
  box.Diffusion();
  std::vector<double> inv(box.n + 1, 0.0), kd(box.n + 1, 0.001), faz(box.nx * box.ny + 1, 1.0);
  std::vector<int> sb(box.n + 1, 0);
  for (int i = 0; i < box.nx; ++i)
    for (int j = 0; j < box.ny; ++j) sb[box.Cell(i, j, 0)] = 1 + i + box.nx * j;
  // One column is not flat: its bottom cell is tall against its bottom face.
  kd[box.Cell(2, 1, 0)] = 0.5;
  Csurfb = sb.data();
  Faz = faz.data();
  NoSurfaces = box.nx * box.ny;
  Ckdist = kd.data();
  CinvAp = inv.data();
  Cxvel = box.f.data();
  VelocityRelaxation = InvVelocityRelaxation = 1.0;
  EquationNo = 1;
  F327_1 = 1;
  znumber = box.nz + 1;
  NoThreads = 3;
  FinishRecord rec{0.0, 17};  // chunks of 17 cells cut columns of 5
  Region(3, [&] { FinishVelocityEquationParallel(&rec); });
  for (int i = 0; i < box.nx; ++i)
    for (int j = 0; j < box.ny; ++j) {
      double mean = 0.0;
      for (int k = 0; k < box.nz; ++k) mean += 1.0 / box.ap[box.Cell(i, j, k)];
      mean /= box.nz;
      for (int k = 0; k < box.nz; ++k) {
        const int c = box.Cell(i, j, k);
        if (i == 2 && j == 1) ASSERT_DOUBLE_EQ(inv[c], 1.0 / box.ap[c]);
        else ASSERT_NEAR(inv[c], mean, 1e-15 * mean) << c;
      }
    }
}

TEST_F(Finishing, VelocityBodyRefusesOtherEquations) {
  Box box(2, 2, 2);
  box.Diffusion();
  EquationNo = 5;
  FinishRecord rec{0.0, 8};
  EXPECT_EXIT(FinishVelocityEquationParallel(&rec), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(ReadFile("boogie").find("velocity finishing called for equation 5"), std::string::npos);
}

// A dead-end cell (grid lines end at it along i and j) whose fluxes take more water out than
// they bring in keeps that net outflow in its central coefficient (the outflow part of the
// conservative upwind convection, which the neighbour sums hold only when the fluxes
// balance); a cell on a through grid line only where that outflow exceeds its whole central
// coefficient (its inflow faces gone: a_p would be the diffusion alone, and a pressure
// difference would drive its velocity without bound). A cell of an outflow group takes it
// under that second rule alone, dead end or not: what its faces give out came in through the
// outlet. The cells of an inflow group never take it (their inflow is in a_p). Under a free
// surface no cell counts as a dead end and in a steady run every cell but those of an inflow
// group takes it under the second rule; a transient run under a free surface does not take it. Hand values on
// one cell with six faces; the fluxes are positive along i, j and k, so a west, south or bottom
// face with a negative flux carries water out.
TEST_F(Finishing, NetOutflowEntersTheCentralCoefficient) {
  struct Case {
    const char* name;
    double e, w, n, s, t, b;  // face fluxes (kg/s)
    int group;                // discharge-group mark of the cell
    double added;             // expected rise of Cap
    bool through_i = false;   // the cell has neighbours to the east and west
    double ap = 0.05;         // Cap before the term
    int free_surface = 0;     // FreeSurfaceOption
    double dt = 0.0;          // TimeStep (s)
  };
  const Case cases[] = {
      {"out through every face", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 4.5},
      {"through-flow in balance", 1.0, 1.0, 0.3, 0.3, -0.2, -0.2, 0, 0.0},
      {"net inflow", 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0},
      {"out along i only", 3.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0, 2.0},
      {"inflow cell of a discharge group", 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 0.0},
      {"outflow cell fed from the grid", 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, -2, 0.0},
      {"outflow cell giving water back, a_p the diffusion alone", 0.0, -2.0, 0.0, 0.0, 0.0, 0.0, -2, 2.0},
      {"outflow cell giving water back, a_p equal to it", 0.0, -2.0, 0.0, 0.0, 0.0, 0.0, -2, 0.0, false, 2.0},
      {"outflow cell giving water back, a_p just under it", 0.0, -2.0, 0.0, 0.0, 0.0, 0.0, -2, 2.0, false, 1.9},
      {"out through every face, on a through line, a_p above the outflow", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 0.0,
       true, 6.0},
      {"out through every face, on a through line, a_p the diffusion alone", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 4.5,
       true, 0.05},
      {"out along i, on a through line, a_p equal to the outflow", 3.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, true, 2.0},
      {"out along i, on a through line, a_p just under it", 3.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0, 2.0, true, 1.9},
      {"through-flow in balance, on a through line", 1.0, 1.0, 0.3, 0.3, -0.2, -0.2, 0, 0.0, true},
      {"outflow cell giving water back, on a through line", 0.0, -2.0, 0.0, 0.0, 0.0, 0.0, -2, 2.0, true},
      {"outflow cell giving water back, on a through line, a_p above it", 0.0, -2.0, 0.0, 0.0, 0.0, 0.0, -2, 0.0,
       true, 6.0},
      {"inflow cell of a discharge group, a_p the diffusion alone, on a through line", 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1,
       0.0, true},
      // Under a free surface no cell is a dead end: the outflow enters a_p once it exceeds it.
      {"free surface, out through every face, a_p the diffusion alone", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 4.5,
       false, 0.05, 2},
      {"free surface, out through every face, a_p above the outflow", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 0.0,
       false, 6.0, 2},
      {"free surface, out along i, on a through line, a_p just under it", 3.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0, 2.0, true,
       1.9, 2},
      {"free surface, through-flow in balance, a_p the diffusion alone", 1.0, 1.0, 0.3, 0.3, -0.2, -0.2, 0, 0.0, true,
       0.05, 2},
      {"free surface, outflow cell giving water back", 0.0, -2.0, 0.0, 0.0, 0.0, 0.0, -2, 2.0, false, 0.05, 2},
      {"free surface, inflow cell of a discharge group", 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 0.0, false, 0.05, 2},
      {"free surface, transient, out through every face", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 0.0, false, 0.05, 2,
       1.0},
      {"rigid lid, transient, out through every face", 2.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0, 4.5, false, 0.05, 0, 1.0},
  };
  Restore<int*> group_{CgroupMark};
  for (const Case& k : cases) {
    Box box(1, 1, 1);
    box.Diffusion();
    if (k.through_i) box.e[1] = box.w[1] = 1;  // any neighbour number: the line goes on
    box.ap[1] = k.ap;
    std::vector<int> se{0, 1}, sw{0, 2}, sn{0, 3}, ss{0, 4}, st{0, 5}, sb{0, 6}, mark{0, k.group};
    std::vector<double> flux{0.0, k.e, k.w, k.n, k.s, k.t, k.b};
    Csurfe = se.data();
    Csurfw = sw.data();
    Csurfn = sn.data();
    Csurfs = ss.data();
    Csurft = st.data();
    Csurfb = sb.data();
    Fflux = flux.data();
    NoSurfaces = 6;
    CgroupMark = mark.data();
    FreeSurfaceOption = k.free_surface;
    TimeStep = k.dt;
    const double before = box.ap[1];
    AddNetOutflowToCentral(1, 1);
    EXPECT_DOUBLE_EQ(box.ap[1] - before, k.added) << k.name;
  }
}


// A dead-end cell's velocity is relaxed by 0.5 where the run's relaxation is higher: its
// equation, relaxed by 0.8 as a_p / 0.8 = 10 and S + 0.25 a_p u = 3 with u = 0.2 (a_p = 8,
// S = 2.6), becomes a_p / 0.5 = 16 and S + a_p u = 4.2. Three cells along i: the two end
// cells are dead ends (no neighbour to the north or south, none beyond them along i), the
// middle one lies on a through line and keeps its equation; so does every cell of a steady
// run relaxed by 0.5 or less, of a transient run, of a free-surface run, and a cell of a
// discharge group.
TEST_F(Finishing, DeadEndVelocitiesAreRelaxedByHalf) {
  struct Case {
    const char* name;
    double relax;
    double dt;
    int free_surface;
    int group1;        // discharge-group mark of the first cell
    bool end1, end3;   // the end cells take the relaxation
  };
  const Case cases[] = {
      {"steady, relaxation 0.8", 0.8, 0.0, 0, 0, true, true},
      {"steady, relaxation 0.5", 0.5, 0.0, 0, 0, false, false},
      {"steady, relaxation 0.3", 0.3, 0.0, 0, 0, false, false},
      {"transient", 0.8, 10.0, 0, 0, false, false},
      {"free surface", 0.8, 0.0, 1, 0, false, false},
      {"first cell in a discharge group", 0.8, 0.0, 0, 1, false, true},
  };
  Restore<int*> group_{CgroupMark};
  Restore<int*> se_{Csurfe}, sw_{Csurfw}, sn_{Csurfn}, ss_{Csurfs}, st_{Csurft};
  for (const Case& k : cases) {
    Box box(3, 1, 1);
    std::vector<int> faces(4, 0), mark{0, k.group1, 0, 0};
    std::vector<double> flux{0.0}, u(4, 0.2);
    Csurfe = Csurfw = Csurfn = Csurfs = Csurft = Csurfb = faces.data();
    Fflux = flux.data();
    NoSurfaces = 0;
    CgroupMark = mark.data();
    VelocityRelaxation = k.relax;
    TimeStep = k.dt;
    FreeSurfaceOption = k.free_surface;
    for (int c = 1; c <= 3; ++c) {
      box.ap[c] = 10.0;
      box.src[c] = 3.0;
    }
    RelaxDeadEndVelocities(1, 3, u.data());
    const bool relaxed[] = {false, k.end1, false, k.end3};
    for (int c = 1; c <= 3; ++c) {
      EXPECT_DOUBLE_EQ(box.ap[c], relaxed[c] ? 16.0 : 10.0) << k.name << ", cell " << c;
      EXPECT_NEAR(box.src[c], relaxed[c] ? 4.2 : 3.0, 1e-12) << k.name << ", cell " << c;
    }
  }
  Fflux = nullptr;
}


// k and epsilon of the dead-end cells are relaxed by 0.5 as their velocities are: with the run's
// 0.8, a_p / 0.8 = 10 and S + 0.25 a_p phi = 3 with phi = 0.2 become 16 and 4.2 in the two end
// cells of a line of three, the middle one keeps its equation; an epsilon fixed at the second
// end (a_p of 1e30) keeps its fixed value, and a steady run relaxed by 0.5 changes nothing.
TEST_F(Finishing, DeadEndTurbulenceIsRelaxedByHalf) {
  struct Case {
    const char* name;
    double relax;
    bool keep_fixed;
    double ap3;        // a_p of the third cell
    bool end1, end3;   // the end cells take the relaxation
  };
  const Case cases[] = {
      {"k, 0.8", 0.8, false, 10.0, true, true},
      {"epsilon, 0.8, third cell fixed", 0.8, true, 1e30, true, false},
      {"k, 0.5", 0.5, false, 10.0, false, false},
  };
  Restore<int*> group_{CgroupMark};
  Restore<int*> se_{Csurfe}, sw_{Csurfw}, sn_{Csurfn}, ss_{Csurfs}, st_{Csurft};
  for (const Case& k : cases) {
    Box box(3, 1, 1);
    std::vector<int> faces(4, 0), mark(4, 0);
    std::vector<double> flux{0.0}, phi(4, 0.2);
    Csurfe = Csurfw = Csurfn = Csurfs = Csurft = Csurfb = faces.data();
    Fflux = flux.data();
    NoSurfaces = 0;
    CgroupMark = mark.data();
    TimeStep = 0.0;
    FreeSurfaceOption = 0;
    for (int c = 1; c <= 3; ++c) {
      box.ap[c] = c == 3 ? k.ap3 : 10.0;
      box.src[c] = 3.0;
    }
    RelaxDeadEndTurbulence(1, 3, k.relax, phi.data(), k.keep_fixed);
    const bool relaxed[] = {false, k.end1, false, k.end3};
    for (int c = 1; c <= 3; ++c) {
      const double ap = c == 3 ? k.ap3 : 10.0;
      EXPECT_DOUBLE_EQ(box.ap[c], relaxed[c] ? 16.0 : ap) << k.name << ", cell " << c;
      EXPECT_NEAR(box.src[c], relaxed[c] ? 4.2 : 3.0, 1e-12) << k.name << ", cell " << c;
    }
  }
  Fflux = nullptr;
}

// Through the velocity body on two threads: the dead-end cells at the two ends of a line of
// three leave the body relaxed by 0.5, the middle one by the run's 0.8, and every cell keeps
// 1/a_p of the plain relaxation in CinvAp (the face fluxes' pressure smoothing and the pressure
// correction see the same a_p as before).
TEST_F(Finishing, DeadEndRelaxationKeepsThePlainInverseCentral) {
  Box box(3, 1, 1);
  box.Diffusion();
  Restore<int*> se_{Csurfe}, sw_{Csurfw}, sn_{Csurfn}, ss_{Csurfs}, st_{Csurft}, group_{CgroupMark};
  std::vector<int> faces(4, 0);
  std::vector<double> flux{0.0}, inv(4, 0.0);
  Csurfe = Csurfw = Csurfn = Csurfs = Csurft = Csurfb = faces.data();
  Fflux = flux.data();
  NoSurfaces = 0;
  CgroupMark = nullptr;
  CinvAp = inv.data();
  Cxvel = box.f.data();
  VelocityRelaxation = 0.8;
  InvVelocityRelaxation = 1.25;
  EquationNo = 1;
  double sum[4], src[4];
  for (int c = 1; c <= 3; ++c) {
    sum[c] = box.ap[c] + box.ae[c] + box.aw[c] + box.an[c] + box.as[c] + box.at[c] + box.ab[c];
    src[c] = box.src[c];
  }
  NoThreads = 2;
  FinishRecord rec{0.0, 1};
  Region(2, [&] { FinishVelocityEquationParallel(&rec); });
  for (int c = 1; c <= 3; ++c) {
    const double relax = c == 2 ? 0.8 : 0.5, u = box.f[c];
    EXPECT_NEAR(box.ap[c], sum[c] / relax, 1e-12 * sum[c]) << c;
    EXPECT_NEAR(box.src[c], src[c] + (1.0 - relax) / relax * sum[c] * u, 1e-12 * sum[c]) << c;
    EXPECT_NEAR(inv[c], 0.8 / sum[c], 1e-12 / sum[c]) << c;
  }
  Fflux = nullptr;
}

}  // namespace
