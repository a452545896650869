// The alternative water-flow driver (F 328 = 1, built from the reusable SIMPLE steps) and the
// fast coupled driver (F 170 = 1) on the straight channel of the default driver's tests, in
// 40 x 4 x 10 cells: each against the default driver's converged channel and against the
// rough-bed laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "channel_checks.h"
#include "driver_channel_fixture.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/alternative_drivers.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/column_statistics.h"
#include "flow/flow_state.h"
#include "flow/init_flow.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/structured.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

const ChannelGeometry kChannel = CoarseChannel();


double Largest(const std::vector<double>& a) {
  double m = 0.0;
  for (size_t c = 1; c < a.size(); ++c) m = std::max(m, std::fabs(a[c]));
  return m;
}

// Pressure fall along the bed cells of the first column line, inlet to outlet.
double PressureFall(const ChannelSolution& s) {
  return s.p[kChannel.CellAt(0, 0, 1)] - s.p[kChannel.CellAt(kChannel.nx - 1, 0, 1)];
}

// The same discrete equations, assembled step by step instead of inline: the same fields.
TEST_F(DriverChannel, AlternativeDriverReachesTheDefaultSolution) {
  const ChannelSolution ref = Run("", WaterSolveMultiblock);
  const ChannelSolution alt = Run("F 328 1\n", WaterSolveNew);
  ExpectRoughBedChannel(kChannel, alt, "alternative driver");
  const double U = kChannel.MeanVelocity(), kmax = Largest(ref.k), emax = Largest(ref.eps);
  for (size_t c = 1; c < ref.u.size(); ++c) {
    ASSERT_NEAR(alt.u[c], ref.u[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(alt.v[c], ref.v[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(alt.w[c], ref.w[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(alt.k[c], ref.k[c], 1e-3 * kmax) << "cell " << c;
    ASSERT_NEAR(alt.eps[c], ref.eps[c], 1e-3 * emax) << "cell " << c;
  }
  EXPECT_NEAR(PressureFall(alt), PressureFall(ref), 1e-3 * PressureFall(ref));
  std::printf("default %d, alternative %d iterations; pressure fall %.5f and %.5f Pa\n", ref.iterations,
              alt.iterations, PressureFall(ref), PressureFall(alt));
}

// One eddy viscosity and U's coefficients for k and epsilon too (epsilon diffuses as k does,
// not 1.3 times less), and wall terms of their own: a field close to the default's, U within
// 3 % of the mean velocity, and the same channel physics: the flux balance, the log law in
// the lower half of the depth within 10 %, the friction slope within 15 % of rho g S (the
// depth-mean velocity over u* within 10 % of the law).
TEST_F(DriverChannel, FastCoupledDriverReachesTheDefaultChannel) {
  const ChannelSolution ref = Run("", WaterSolveMultiblock);
  const ChannelSolution fast = Run("F 170 1\n", watersolve_fast);
  const double U = kChannel.MeanVelocity(), Q = 1000.0 * kChannel.q;
  for (int ci = 0; ci < kChannel.nx - 1; ++ci) EXPECT_NEAR(fast.section_flux[ci], Q, 0.005 * Q) << "section " << ci;
  double worst = 0.0;
  for (int ci = kChannel.from_column; ci <= kChannel.to_column; ++ci)
    for (int cj = 0; cj < kChannel.ny; ++cj)
      for (int k = 1; k <= kChannel.nz; ++k) {
        const int c = kChannel.CellAt(ci, cj, k);
        ASSERT_NEAR(fast.u[c], ref.u[c], 0.03 * U) << "cell " << c;
        worst = std::max(worst, std::fabs(fast.u[c] - ref.u[c]) / U);
      }
  ExpectRoughBedChannel(kChannel, fast, "fast coupled driver", 0.10);
  std::printf("default %d, fast %d iterations; friction slope %.4f and %.4f Pa/m; U apart by up to %.2f %% of the mean\n",
              ref.iterations, fast.iterations, PressureSlope(kChannel, ref), PressureSlope(kChannel, fast), 100.0 * worst);
}

// With F 206 = 4 the alternative driver's threaded regions (start, coefficients, finishing,
// fluxes, correction) give its serial channel.
TEST_F(DriverChannel, AlternativeDriverOnFourThreadsGivesItsSerialChannel) {
  const int count = ParallelThreads();
  if (count < 2) GTEST_SKIP() << "one processor: no threaded run to compare";
  const ChannelSolution serial = Run("F 328 1\n", WaterSolveNew);
  const ChannelSolution threads = Run("F 328 1\nF 206 " + std::to_string(count) + "\n", WaterSolveNew);
  ASSERT_EQ(NoThreads, count);
  const double U = kChannel.MeanVelocity(), kmax = Largest(serial.k), emax = Largest(serial.eps);
  for (size_t c = 1; c < serial.u.size(); ++c) {
    ASSERT_NEAR(threads.u[c], serial.u[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(threads.v[c], serial.v[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(threads.w[c], serial.w[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(threads.k[c], serial.k[c], 1e-3 * kmax) << "cell " << c;
    ASSERT_NEAR(threads.eps[c], serial.eps[c], 1e-3 * emax) << "cell " << c;
  }
  EXPECT_NEAR(PressureFall(threads), PressureFall(serial), 1e-3 * PressureFall(serial));
  std::printf("alternative driver: %d iterations serially, %d on four threads\n", serial.iterations,
              threads.iterations);
}

// A short channel of 20 x 4 x 5 cells for runs of a few outer steps.
ChannelCase ShortChannel() {
  ChannelCase c;
  c.nx = 20;
  c.ny = 4;
  c.nz = 5;
  c.dx = c.dy = 1.0;
  c.depth = 0.4;
  c.discharge = 200.0;
  return c;
}

class ShortRun : public GridCase {
 protected:
  void Run(const std::string& extra, void (*driver)()) {
    Load(ChannelControl(ShortChannel(), "F 2 UW\nF 70 1\n" + extra), {{"unstruc", ChannelUnstruc(ShortChannel())}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    Iter = 0;
    ErrorBreak = 0;
    FluxesInitialised = 0;
    RecomputeFluxes = 0;
    stimet = 0.0;
    SurfaceStatCount = 0;
    SetActiveRange();
    driver();
    ASSERT_EQ(ErrorBreak.load(), 0) << Tail(dir_ + "/boogie", 1500);
  }
};

// F 143: after N outer steps every wet grid point holds the count N and the sums of t = 1..N
// and of t^2, whichever driver made the steps.
TEST_F(ShortRun, ColumnStatisticsOfEveryDriver) {
  struct Driver {
    const char* name;
    const char* control;
    void (*run)();
  };
  const int N = 6;
  for (const Driver& d : {Driver{"default", "", WaterSolveMultiblock}, Driver{"alternative", "F 328 1\n", WaterSolveNew},
                          Driver{"fast", "F 170 1\n", watersolve_fast}}) {
    Run(std::string("F 143 1\nK 1 6\n") + d.control, d.run);
    ASSERT_EQ(Iter.load(), N) << d.name;
    int wet = 0;
    const BlockRecord& b = BlockTable[1];
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        if (zval[i][j][0] <= 0) continue;
        ++wet;
        ASSERT_EQ(F143Count1[i][j], N) << d.name << " " << i << " " << j;
        ASSERT_EQ(F143Count2[i][j], N * (N + 1) / 2) << d.name;
        ASSERT_EQ(F143Count3[i][j], N * (N + 1) * (2 * N + 1) / 6) << d.name;
      }
    EXPECT_EQ(wet, 80) << d.name;
  }
}

// F 24 18: k solved and epsilon set from it, eps = F 527 k^2 / gamma with the eddy viscosity
// the k step left.
TEST_F(ShortRun, AlgebraicEpsilonFollowsK) {
  Run("F 328 1\nF 24 18\nK 1 5\n", WaterSolveNew);
  for (int c = 1; c <= NoCells; ++c)
    ASSERT_DOUBLE_EQ(Cepsilon[c], F527_1 * Ckinen[c] * Ckinen[c] / (Cgamma[c] + 1e-20)) << c;
}

// F 24 4 to 7: no turbulence equation: k and epsilon stay as the start left them while the
// velocities move.
TEST_F(ShortRun, ModelsWithoutTurbulenceEquationsLeaveKAndEpsilon) {
  for (int model : {4, 5, 6, 7}) {
    const std::string control = "F 328 1\nF 24 " + std::to_string(model) + "\n";
    Run(control + "K 1 1\n", WaterSolveNew);
    std::vector<double> k1(Ckinen, Ckinen + NoCells + 1), e1(Cepsilon, Cepsilon + NoCells + 1),
        u1(Cxvel, Cxvel + NoCells + 1);
    Run(control + "K 1 4\n", WaterSolveNew);
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_EQ(Ckinen[c], k1[c]) << model << " " << c;
      ASSERT_EQ(Cepsilon[c], e1[c]) << model << " " << c;
    }
    EXPECT_NE(std::vector<double>(Cxvel, Cxvel + NoCells + 1), u1) << model;
  }
}

// A residual that is not a number is divergence for the fast driver, never convergence: a
// NaN velocity in one cell of a restarted field ends the run as diverged, with no results.
TEST_F(ShortRun, FastDriverTakesANaNResidualForDivergence) {
  Load(ChannelControl(ShortChannel(), "F 2 UW\nF 70 1\nF 170 1\nK 1 50\n"), {{"unstruc", ChannelUnstruc(ShortChannel())}});
  ASSERT_EQ(ReadUnstructure(), 0) << Log();
  Iter = 0;
  ErrorBreak = 0;
  FluxesInitialised = 0;
  SetActiveRange();
  InitFlowComputation();
  FluxesInitialised = 1;  // a field to go on from, as after a restart
  Cxvel[37] = std::nan("");
  watersolve_fast();
  EXPECT_EQ(ErrorBreak.load(), 1);
  EXPECT_EQ(FlowStopReason, kFlowStopDiverged);
  EXPECT_NE(Log().find("Solution diverged\n"), std::string::npos) << Tail(dir_ + "/boogie", 800);
  EXPECT_EQ(Log().find("Solution converged"), std::string::npos);
}

// The sum of t^2 passes 2^31 after about 1 860 outer steps: held in 64 bits it stays exact.
TEST_F(ShortRun, ColumnStatisticsHoldLongRuns) {
  Load(ChannelControl(ShortChannel(), "F 2 U\nF 143 1\n"), {{"unstruc", ChannelUnstruc(ShortChannel())}});
  ASSERT_EQ(ReadUnstructure(), 0) << Log();
  const int i = BlockTable[1].istart, j = BlockTable[1].jstart;
  SurfaceStatCount = 49999;
  AccumulateColumnStatistics();
  EXPECT_EQ(F143Count2[i][j], 50000);
  EXPECT_EQ(F143Count3[i][j], 2500000000LL);
}

}  // namespace
