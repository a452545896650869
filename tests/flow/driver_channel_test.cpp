// The default water-flow driver on the straight rectangular channel with a rigid lid
// (40 m x 4 m x 0.4 m in 80 x 8 x 10 cells, 0.8 m3/s, Strickler 50, frictionless side
// walls so that the channel acts as a wide one): the converged flow against the flux
// balance, the log law of a rough bed and the friction slope, and the same channel
// computed on four threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "channel_checks.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

namespace {

const ChannelGeometry kChannel = StandardChannel();
constexpr int kNx = 80, kNy = 8, kNz = 10;
constexpr double kDepth = 0.4, kQ = 0.8, kWidth = kNy * 0.5;
constexpr int kFromColumn = 40, kToColumn = 71;

int CellAt(int ci, int cj, int k) { return kChannel.CellAt(ci, cj, k); }

using Solution = ChannelSolution;

class ChannelFlow : public GridCase {
 protected:
  // Reads the channel with the extra control lines and runs the driver to its end.
  void Run(const std::string& extra, const std::string& walls = "F 70 1\n") {
    Load(ChannelControl(kChannel.Case(), "F 2 UW\nK 1 12000\n" + walls + extra),
         {{"unstruc", ChannelUnstruc(kChannel.Case())}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    RunSteadyFlowFromRest();
    ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
  }
  static Solution Take() { return TakeChannel(kChannel); }
};

double PressureSlope(const Solution& s) { return PressureSlope(kChannel, s); }
double StricklerGradient(double R) { return StricklerGradient(kChannel, R); }
void ExpectRoughBedChannel(const Solution& s, const char* label) { ExpectRoughBedChannel(kChannel, s, label); }

TEST_F(ChannelFlow, ConvergedChannelFollowsTheRoughBedLaws) {
  Run("");
  ExpectRoughBedChannel(Take(), "channel");
}

// Other turbulence models and pressure couplings reach the same channel: the RNG model (whose
// epsilon sink is kept from turning into a source where the strain parameter is large) and
// SIMPLEC (F 171 1) with the pressure unrelaxed, as docs/flow.md recommends for it, and the
// k-omega model (its eddy viscosity a dynamic one, omega fixed in the wall cells by the log law).
// The pressure-equation couplings (F 171 2, 4 and 5: the pressure from the pseudo-velocities,
// then a correction of the velocities, the momentum step alone, or the velocities rebuilt from
// the pressure) on the example case's settings, with the velocity relaxation docs/flow.md gives
// for F 171 4, also give the very flow of the default coupling.
struct Variant {
  const char* name;
  const char* control;
  bool against_default;  // also compared cell by cell with the default coupling
};
class ChannelVariant : public ChannelFlow, public ::testing::WithParamInterface<Variant> {};

// The example case's solver settings, as cases/channel ships them: the block correction of
// the pressure in every inner iteration (K 5), the relaxation and sweeps of K 3 and K 4 and
// the uniform start field of G 18. The same channel in a fortieth of the outer iterations.
std::string ShippedSolverSettings() {
  std::ifstream in(std::string(KORVU_SOURCE_DIR) + "/cases/channel/control");
  std::string line, lines;
  while (std::getline(in, line))
    if (line.rfind("K 3 ", 0) == 0 || line.rfind("K 4 ", 0) == 0 || line.rfind("K 5 ", 0) == 0 ||
        line.rfind("G 18 ", 0) == 0)
      lines += line + "\n";
  return lines;
}

// The variant's flow against the default coupling's: every section carries the same
// discharge within 0.5 %, the friction slope agrees within 5 % and U within 3 % of the mean
// velocity in every cell of the developed part.
void ExpectSameChannel(const Solution& ref, const Solution& s, const char* label) {
  const double U = kChannel.MeanVelocity();
  double flux_worst = 0.0;
  for (int ci = 0; ci < kNx - 1; ++ci) {
    EXPECT_NEAR(s.section_flux[ci], ref.section_flux[ci], 0.005 * std::fabs(ref.section_flux[ci]))
        << label << " section " << ci;
    flux_worst = std::max(flux_worst, std::fabs(s.section_flux[ci] / ref.section_flux[ci] - 1.0));
  }
  EXPECT_NEAR(PressureSlope(s), PressureSlope(ref), 0.05 * PressureSlope(ref)) << label;
  double worst = 0.0;
  for (int ci = kFromColumn; ci <= kToColumn; ++ci)
    for (int cj = 0; cj < kNy; ++cj)
      for (int k = 1; k <= kNz; ++k) {
        const int c = CellAt(ci, cj, k);
        worst = std::max(worst, std::fabs(s.u[c] - ref.u[c]));
      }
  EXPECT_LT(worst, 0.03 * U) << label;
  std::printf("%s against the default coupling (%d iterations): sections within %.1e, U within %.1e U, dp/dx %.6f "
              "against %.6f Pa/m\n",
              label, ref.iterations, flux_worst, worst / U, PressureSlope(s), PressureSlope(ref));
}

TEST_P(ChannelVariant, ConvergesToTheRoughBedChannel) {
  // The couplings compared with the default one run with the example case's settings and
  // the lines docs/flow.md adds to them.
  const bool compared = GetParam().against_default;
  Solution ref;
  if (compared) {
    Run(ShippedSolverSettings());
    ref = Take();
  }
  Run((compared ? ShippedSolverSettings() : std::string()) + GetParam().control);
  const Solution s = Take();
  ExpectRoughBedChannel(s, GetParam().name);
  if (compared) ExpectSameChannel(ref, s, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, ChannelVariant,
    ::testing::Values(Variant{"rng", "F 24 1\n", false},
                      Variant{"simplec", "F 171 1\nK 3 0.8 0.8 0.8 1.0 0.5 0.5\n", false},
                      Variant{"komega", "F 24 15\n", false},
                      Variant{"pressure_equation", "F 171 2\n", true},
                      Variant{"pressure_equation_momentum", "F 171 4\nK 3 0.55 0.55 0.55 0.2 0.85 0.85\n", true},
                      Variant{"pressure_equation_rebuilt", "F 171 5\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The couplings without a pressure-correction step form the residuals it would have formed:
// after 50 iterations from rest the continuity residual of F 171 4 and 5 is a measured
// imbalance, neither the zero of a residual never formed nor twice the discharge of
// fluxes that leave out the inflow and the outflow, and F 171 5 forms the momentum residual
// of the equations it never solves. Without them convergence would be declared on the
// residuals left, or never.
TEST_F(ChannelFlow, PressureEquationCouplingsFormTheirOwnResiduals) {
  for (const int option : {4, 5}) {
    const std::string relax = option == 4 ? "K 3 0.55 0.55 0.55 0.2 0.8 0.8\n" : "K 3 0.8 0.8 0.8 0.2 0.8 0.8\n";
    Load(ChannelControl(kChannel.Case(), "F 2 UW\nK 1 50\nF 70 1\nK 5 0 0 0 1 0 0\nK 4 1 1 1 5 2 2\n" + relax +
                                             "F 171 " + std::to_string(option) + "\n"),
         {{"unstruc", ChannelUnstruc(kChannel.Case())}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    RunSteadyFlowFromRest();
    ASSERT_EQ(Iter.load(), 50) << "F 171 " << option;
    std::printf("F 171 %d after 50 iterations: residuals %.2e (continuity), %.2e (U)\n", option, MaxResidual[4].load(),
                MaxResidual[1].load());
    EXPECT_GT(MaxResidual[4].load(), 1e-6) << "F 171 " << option;
    EXPECT_LT(MaxResidual[4].load(), 0.1) << "F 171 " << option;
    if (option == 5) {
      EXPECT_GT(MaxResidual[1].load(), 1e-6);
      EXPECT_TRUE(std::isfinite(MaxResidual[1].load()));
    }
  }
}

TEST_F(ChannelFlow, ExampleSettingsConvergeInAFewHundredIterations) {
  const std::string settings = ShippedSolverSettings();
  ASSERT_NE(settings.find("K 5 "), std::string::npos) << settings;
  Run(settings);
  const Solution s = Take();
  EXPECT_LE(s.iterations, 300);
  ExpectRoughBedChannel(s, "example settings");
}

// With friction on the side walls too (F 70 0) the friction slope follows the hydraulic
// radius A / P of the closed section (rigid lid: bed and two walls).
TEST_F(ChannelFlow, WalledChannelFrictionSlopeFollowsTheHydraulicRadius) {
  Run("", "");
  const Solution s = Take();
  const double U = kQ / (kWidth * kDepth);
  for (int ci = 0; ci < kNx - 1; ++ci) EXPECT_NEAR(s.section_flux[ci], 1000.0 * kQ, 0.005 * 1000.0 * kQ) << "section " << ci;
  for (int ci = kFromColumn; ci <= kToColumn; ++ci)
    for (int cj = 0; cj < kNy; ++cj)
      for (int k = 1; k <= kNz; ++k) ASSERT_LT(std::fabs(s.w[CellAt(ci, cj, k)]), 1e-3 * U);
  const double R = kWidth * kDepth / (kWidth + 2.0 * kDepth);
  EXPECT_NEAR(PressureSlope(s), StricklerGradient(R), 0.15 * StricklerGradient(R));
  // The walls slow the flow beside them: the section is symmetric and, above the bed cell,
  // the centre is fastest.
  for (int k = 1; k <= kNz; ++k) {
    const int ci = 60;
    EXPECT_NEAR(s.u[CellAt(ci, 0, k)], s.u[CellAt(ci, kNy - 1, k)], 1e-6);
    if (k > 1) {
      EXPECT_LT(s.u[CellAt(ci, 0, k)], s.u[CellAt(ci, kNy / 2, k)]);
    }
  }
  std::printf("walled channel: %d iterations, dp/dx %.4f Pa/m (rho g S with R = A/P %.4f)\n", s.iterations,
              PressureSlope(s), StricklerGradient(R));
}

TEST_F(ChannelFlow, FourThreadsGiveTheSerialChannel) {
  const int threads = ParallelThreads();
  if (threads < 2) GTEST_SKIP() << "one processor: no threaded run to compare";
  Run("");
  const Solution serial = Take();
  Run("F 206 " + std::to_string(threads) + "\n");
  const Solution parallel = Take();
  ASSERT_EQ(NoThreads, threads);
  double umax = 0.0, pscale = 0.0, kmax = 0.0;
  for (int c = 1; c < static_cast<int>(serial.u.size()); ++c) {
    umax = std::max(umax, std::fabs(serial.u[c]));
    kmax = std::max(kmax, std::fabs(serial.k[c]));
  }
  // The pressure is compared through its differences along the channel.
  pscale = std::fabs(serial.p[CellAt(0, 0, 1)] - serial.p[CellAt(kNx - 1, 0, 1)]);
  const double pref_s = serial.p[CellAt(kNx - 1, 0, 1)], pref_p = parallel.p[CellAt(kNx - 1, 0, 1)];
  for (int c = 1; c < static_cast<int>(serial.u.size()); ++c) {
    ASSERT_NEAR(parallel.u[c], serial.u[c], 1e-3 * umax) << "cell " << c;
    ASSERT_NEAR(parallel.v[c], serial.v[c], 1e-3 * umax) << "cell " << c;
    ASSERT_NEAR(parallel.w[c], serial.w[c], 1e-3 * umax) << "cell " << c;
    ASSERT_NEAR(parallel.k[c], serial.k[c], 1e-3 * kmax) << "cell " << c;
    ASSERT_NEAR(parallel.p[c] - pref_p, serial.p[c] - pref_s, 1e-3 * pscale) << "cell " << c;
  }
  EXPECT_LE(std::abs(parallel.iterations - serial.iterations), 0.02 * serial.iterations)
      << parallel.iterations << " against " << serial.iterations;
}

// A channel 300 m long, some 300 depths, so that the flow over its lower middle is the
// developed flow of a wide channel (frictionless side walls); generated with its bed slope and
// the surface at the uniform depth, run with the example channel's corrections and relaxations
// under a rigid lid. The section mean of every layer there must be the k-epsilon model's
// developed flow on the same cells, worked out apart from the drivers and driven by the run's
// own pressure slope: this holds the assembly of the momentum, k and epsilon equations, the
// wall laws and the eddy viscosity to the model they describe (0.8 % more on the epsilon
// equation's production fails it). Rows: the rough channel of the free-surface bench
// (Strickler 30, ks 0.42 m, 0.888 m deep, four cells) and a smooth one, 1 m deep on ten cells,
// whose upper layers still develop 150 m from the inflow (0.6 % on epsilon).
struct DevelopedCase {
  const char* name;
  ChannelGeometry g;
  double slope;
};

class DevelopedChannel : public GridCase, public ::testing::WithParamInterface<DevelopedCase> {};

TEST_P(DevelopedChannel, LayersAreTheKEpsilonColumn) {
  const DevelopedCase& d = GetParam();
  ChannelCase c = d.g.Case();
  c.slope = d.slope;
  c.bed = 10.0;
  // The water surface parallel to the bed, at the uniform depth.
  std::string koosurf;
  for (int i = 1; i <= c.nx + 1; ++i)
    for (int j = 1; j <= c.ny + 1; ++j) {
      const double x = (i - 1) * c.dx, bed = c.bed - c.slope * x;
      char line[160];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * c.dy, bed, bed + c.depth);
      koosurf += line;
    }
  Load(GeneratedChannelControl(c, "F 2 W\nK 1 4000\nF 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n"
                                  "W 1 " + std::to_string(d.g.strickler) + "\n"),
       {{"koosurf", koosurf}});
  ASSERT_TRUE(GenerateFromKoosurf());
  ASSERT_EQ(NoCells, d.g.nx * d.g.ny * d.g.nz);
  RunSteadyFlowFromRest();
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  EXPECT_EQ(ErrorBreak.load(), 0);
  ExpectKEpsilonColumn(d.g, TakeChannel(d.g), d.name);
}

INSTANTIATE_TEST_SUITE_P(
    WideChannels, DevelopedChannel,
    ::testing::Values(DevelopedCase{"rough_four_cells", {19, 2, 4, 16.0, 2.0, 0.888, 3.75, 30.0, 6, 13}, 1.0 / 512},
                      DevelopedCase{"smooth_ten_cells", {30, 2, 10, 10.0, 2.0, 1.0, 6.25, 50.0, 16, 25}, 1.0 / 1024}),
    [](const ::testing::TestParamInfo<DevelopedCase>& i) { return std::string(i.param.name); });

}  // namespace
