// The alternative water-flow driver (F 328 = 1, built from the reusable SIMPLE steps) and the
// fast coupled driver (F 170 = 1) on the straight channel of the default driver's tests, in
// 40 x 4 x 10 cells: each against the default driver's converged channel and against the
// rough-bed laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "channel_checks.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/alternative_drivers.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

const ChannelGeometry kChannel = CoarseChannel();

class DriverChannel : public GridCase {
 protected:
  // Reads the channel with the extra control lines and runs `driver` from rest to its end.
  ChannelSolution Run(const std::string& extra, void (*driver)()) {
    Load(ChannelControl(kChannel.Case(), "F 2 UW\nK 1 20000\nF 70 1\n" + extra),
         {{"unstruc", ChannelUnstruc(kChannel.Case())}});
    EXPECT_EQ(ReadUnstructure(), 0) << Log();
    Iter = 0;
    ErrorBreak = 0;
    FluxesInitialised = 0;
    RecomputeFluxes = 0;
    stimet = 0.0;
    SetActiveRange();
    driver();
    EXPECT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
    return TakeChannel(kChannel);
  }
};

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
  for (int ci = kChannel.from_column; ci <= kChannel.to_column; ++ci)
    for (int cj = 0; cj < kChannel.ny; ++cj)
      for (int k = 1; k <= kChannel.nz; ++k) {
        const int c = kChannel.CellAt(ci, cj, k);
        ASSERT_NEAR(fast.u[c], ref.u[c], 0.03 * U) << "cell " << c;
      }
  ExpectRoughBedChannel(kChannel, fast, "fast coupled driver", 0.10);
  std::printf("default %d, fast %d iterations; friction slope %.4f and %.4f Pa/m\n", ref.iterations, fast.iterations,
              PressureSlope(kChannel, ref), PressureSlope(kChannel, fast));
}

}  // namespace
