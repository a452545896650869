// The default water-flow driver on the straight rectangular channel with a rigid lid
// (40 m x 4 m x 0.4 m in 80 x 8 x 10 cells, 0.8 m3/s, Strickler 50, frictionless side
// walls so that the channel acts as a wide one): the converged flow against the flux
// balance, the log law of a rough bed and the friction slope, and the same channel
// computed on four threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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

constexpr int kNx = 80, kNy = 8, kNz = 10;
constexpr double kDx = 0.5, kDy = 0.5, kDepth = 0.4, kQ = 0.8, kWidth = kNy * kDy;
constexpr double kStrickler = 50.0;
// Developed part: columns 40 .. 71 (x from 20 m to 36 m), behind the inlet and ahead of the
// outlet, whose discharge is spread over the section by area.
constexpr int kFromColumn = 40, kToColumn = 71;

ChannelCase Channel() {
  ChannelCase c;
  c.nx = kNx;
  c.ny = kNy;
  c.nz = kNz;
  c.dx = kDx;
  c.dy = kDy;
  c.depth = kDepth;
  c.discharge = kQ * 1000.0;
  return c;
}

// Cell of column (ci, cj) (0-based from the upstream south corner), layer k (1 = bed cell).
// Columns j outer, i inner, as the generator numbers them (and the channel helper writes them).
int CellAt(int ci, int cj, int k) { return (cj * kNx + ci) * kNz + k; }

struct Solution {
  std::vector<double> u, v, w, p, k;
  std::vector<double> section_flux;  // kg/s through the east faces of column line ci
  int iterations = 0;
};

class ChannelFlow : public GridCase {
 protected:
  // Reads the channel with the extra control lines and runs the driver to its end.
  void Run(const std::string& extra, const std::string& walls = "F 70 1\n") {
    Load(ChannelControl(Channel(), "F 2 UW\nK 1 12000\n" + walls + extra), {{"unstruc", ChannelUnstruc(Channel())}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    RunSteadyFlowFromRest();
    ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
  }
  static Solution Take() {
    Solution s;
    s.u.assign(Cxvel, Cxvel + NoCells + 1);
    s.v.assign(Cyvel, Cyvel + NoCells + 1);
    s.w.assign(Czvel, Czvel + NoCells + 1);
    s.p.assign(Cpres, Cpres + NoCells + 1);
    s.k.assign(Ckinen, Ckinen + NoCells + 1);
    for (int ci = 0; ci < kNx; ++ci) {
      double sum = 0.0;
      for (int cj = 0; cj < kNy; ++cj)
        for (int k = 1; k <= kNz; ++k) {
          const int c = CellAt(ci, cj, k);
          const int f = Csurfe[c];
          sum += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
        }
      s.section_flux.push_back(sum);
    }
    s.iterations = Iter.load();
    return s;
  }
};

// Least-squares slope of the section-mean pressure over the developed part (Pa/m, positive
// when the pressure falls downstream).
double PressureSlope(const Solution& s) {
  double sx = 0, sp = 0, sxx = 0, sxp = 0;
  int m = 0;
  for (int ci = kFromColumn; ci <= kToColumn; ++ci) {
    double pm = 0.0;
    for (int cj = 0; cj < kNy; ++cj)
      for (int k = 1; k <= kNz; ++k) pm += s.p[CellAt(ci, cj, k)];
    pm /= kNy * kNz;
    const double x = (ci + 0.5) * kDx;
    sx += x;
    sp += pm;
    sxx += x * x;
    sxp += x * pm;
    ++m;
  }
  return -(m * sxp - sx * sp) / (m * sxx - sx * sx);
}

// rho g S with S from the Strickler formula U = kst R^(2/3) S^(1/2).
double StricklerGradient(double R) {
  const double U = kQ / (kWidth * kDepth);
  return 9810.0 * std::pow(U / (kStrickler * std::pow(R, 2.0 / 3.0)), 2.0);
}

// The converged wide channel against the flux balance, the log law of a rough bed and the
// Strickler friction slope; `label` names the run in the printed figures.
void ExpectRoughBedChannel(const Solution& s, const char* label) {
  const double ks = std::pow(26.0 / kStrickler, 6.0);  // roughness of W 1 (m)
  const double U = kQ / (kWidth * kDepth);

  // Mass: every cross-section carries Q (the last line is the outlet itself).
  for (int ci = 0; ci < kNx - 1; ++ci) EXPECT_NEAR(s.section_flux[ci], 1000.0 * kQ, 0.005 * 1000.0 * kQ) << "section " << ci;

  // Straight flow: no lateral or vertical velocity in the developed part.
  for (int ci = kFromColumn; ci <= kToColumn; ++ci)
    for (int cj = 0; cj < kNy; ++cj)
      for (int k = 1; k <= kNz; ++k) {
        const int c = CellAt(ci, cj, k);
        ASSERT_LT(std::fabs(s.v[c]), 1e-3 * U) << "cell " << c;
        ASSERT_LT(std::fabs(s.w[c]), 1e-3 * U) << "cell " << c;
      }

  // Bed shear velocity from the wall value of k (bed shear 300 k Pa), per section.
  double ustar2 = 0.0, umean = 0.0;
  int nbed = 0, ncell = 0;
  std::vector<double> layer(kNz + 1, 0.0);
  for (int ci = kFromColumn; ci <= kToColumn; ++ci)
    for (int cj = 0; cj < kNy; ++cj) {
      ustar2 += 0.3 * s.k[CellAt(ci, cj, 1)];
      ++nbed;
      for (int k = 1; k <= kNz; ++k) {
        umean += s.u[CellAt(ci, cj, k)];
        layer[k] += s.u[CellAt(ci, cj, k)];
        ++ncell;
      }
    }
  const double ustar = std::sqrt(ustar2 / nbed);
  umean /= ncell;
  EXPECT_NEAR(umean, U, 1e-3 * U);
  const double law = 2.5 * std::log(11.0 * kDepth / ks);
  EXPECT_NEAR(umean / ustar, law, 0.05 * law) << "u* " << ustar;
  for (int k = 1; k <= kNz / 2; ++k) {
    const double z = (k - 0.5) * kDepth / kNz;  // height of the cell centre above the bed
    const double u = layer[k] / nbed;
    const double log_law = ustar / 0.4 * std::log(30.0 * z / ks);
    EXPECT_NEAR(u, log_law, 0.10 * log_law) << "layer " << k;
  }

  // Friction slope of the wide channel (R = h).
  const double slope = PressureSlope(s), S = StricklerGradient(kDepth) / 9810.0;
  EXPECT_NEAR(slope, 9810.0 * S, 0.15 * 9810.0 * S);
  std::printf("%s: %d iterations, U/u* %.3f (law %.3f), dp/dx %.4f Pa/m (rho g S %.4f)\n", label, s.iterations,
              umean / ustar, law, slope, 9810.0 * S);
}

TEST_F(ChannelFlow, ConvergedChannelFollowsTheRoughBedLaws) {
  Run("");
  ExpectRoughBedChannel(Take(), "channel");
}

// Other turbulence models and pressure couplings reach the same channel: the RNG model (whose
// epsilon sink is kept from turning into a source where the strain parameter is large) and
// SIMPLEC (F 171 1) with the pressure unrelaxed, as the README recommends for it, and the
// k-omega model (its eddy viscosity a dynamic one, omega fixed in the wall cells by the log law).
struct Variant {
  const char* name;
  const char* control;
};
class ChannelVariant : public ChannelFlow, public ::testing::WithParamInterface<Variant> {};

TEST_P(ChannelVariant, ConvergesToTheRoughBedChannel) {
  Run(GetParam().control);
  ExpectRoughBedChannel(Take(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Flow, ChannelVariant,
                         ::testing::Values(Variant{"rng", "F 24 1\n"},
                                           Variant{"simplec", "F 171 1\nK 3 0.8 0.8 0.8 1.0 0.5 0.5\n"},
                                           Variant{"komega", "F 24 15\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The example case's settings: the block correction of the pressure in every inner iteration
// (K 5), k and epsilon relaxed at 0.8 with two sweeps. The same channel in a thirtieth of the
// outer iterations.
TEST_F(ChannelFlow, ExampleSettingsConvergeInAFewHundredIterations) {
  Run("K 5 0 0 0 1 0 0\nK 3 0.8 0.8 0.8 0.2 0.8 0.8\nK 4 1 1 1 5 2 2\n");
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
    if (k > 1) EXPECT_LT(s.u[CellAt(ci, 0, k)], s.u[CellAt(ci, kNy / 2, k)]);

  }
  std::printf("walled channel: %d iterations, dp/dx %.4f Pa/m (rho g S with R = A/P %.4f)\n", s.iterations,
              PressureSlope(s), StricklerGradient(R));
}

TEST_F(ChannelFlow, FourThreadsGiveTheSerialChannel) {
  Run("");
  const Solution serial = Take();
  Run("F 206 4\n");
  const Solution parallel = Take();
  ASSERT_EQ(NoThreads, 4);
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

}  // namespace
