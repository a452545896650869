// The grid-level water-flow driver (F 152): restriction and prolongation between the levels
// on hand-set fields of the 4 x 3 channel, the coarse-level coefficients against their
// formula, and the driver on the channel of 40 x 4 x 10 cells against the default driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "channel_checks.h"
#include "driver_channel_fixture.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "flow/grid_level_driver.h"
#include "grid/appended_blocks.h"
#include "grid/grid_fixture.h"
#include "grid/metric.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/nested.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"

namespace {

class GridLevels : public GridCase {
 protected:
  // The 4 x 3 channel (columns of 4 cells, cells 1 .. 48) with levels 2 and 3 built.
  void Build(int levels) {
    const ChannelCase ch = FourByThreeChannel();
    Load(ChannelControl(ch, "F 152 " + std::to_string(levels) + "\n"), {{"unstruc", ChannelUnstruc(ch)}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    BuildGridLevels();
    MetricDone = 0;
    metric();
  }
  static double* Field(int k) {
    double* const f[] = {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon};
    return f[k];
  }
};

// Level 2 holds the column means, level 3 the quarter sums of four level-2 cells.
TEST_F(GridLevels, RestrictionTakesColumnMeansAndQuarterSums) {
  Build(3);
  const int b2 = GridLevelBlock(2), b3 = GridLevelBlock(3);
  ASSERT_GT(b2, 0);
  ASSERT_GT(b3, 0);
  ASSERT_EQ(BlockTable[b2].lastcell - BlockTable[b2].firstcell + 1, 12);
  for (int c = 1; c <= 48; ++c)
    for (int k = 0; k < 6; ++k) Field(k)[c] = (k + 1) * c * c;
  RestrictToLevel(2);
  RestrictToLevel(3);
  // Column n (0-based, j outer, i inner) holds cells 4n + 1 .. 4n + 4.
  auto columnMean = [](int n, int k) {
    double s = 0.0;
    for (int c = 4 * n + 1; c <= 4 * n + 4; ++c) s += (k + 1) * c * c;
    return s / 4.0;
  };
  for (int n = 0; n < 12; ++n) {
    const int c = BlockTable[b2].firstcell + n;
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(Field(k)[c], columnMean(n, k)) << "column " << n;
  }
  // Level-3 cell at (i 2, j 2) covers the columns (2,2), (2,3), (3,3), (3,2): numbers 0, 4, 5, 1.
  const int c3 = BlockTable[b3].firstcell;
  for (int k = 0; k < 6; ++k)
    EXPECT_DOUBLE_EQ(Field(k)[c3], 0.25 * (columnMean(0, k) + columnMean(4, k) + columnMean(5, k) + columnMean(1, k)));
}

// The change of a coarse cell is added to every cell it covers; k and epsilon stay above
// their floors.
TEST_F(GridLevels, ProlongationAddsTheCoarseChange) {
  Build(3);
  const int b2 = GridLevelBlock(2), b3 = GridLevelBlock(3);
  for (int c = 1; c <= NoCells; ++c)
    for (int k = 0; k < 6; ++k) Field(k)[c] = 1.0 + 0.01 * c;
  RestrictToLevel(2);
  RestrictToLevel(3);
  std::vector<std::vector<double>> before(6);
  for (int k = 0; k < 6; ++k) before[k].assign(Field(k), Field(k) + NoCells + 1);
  // Level 3, first cell: U up by 0.5; level 2, column 7: U down by 0.25, k and epsilon far
  // below 0.
  const int c3 = BlockTable[b3].firstcell, c2 = BlockTable[b2].firstcell + 7;
  Cxvel[c3] += 0.5;
  ProlongFromLevel(3);
  for (int n : {0, 1, 4, 5}) EXPECT_NEAR(Cxvel[BlockTable[b2].firstcell + n], before[0][BlockTable[b2].firstcell + n] + 0.5, 1e-12);
  EXPECT_NEAR(Cxvel[BlockTable[b2].firstcell + 2], before[0][BlockTable[b2].firstcell + 2], 1e-12);
  Cxvel[c2] -= 0.25;
  Ckinen[c2] -= 100.0;
  Cepsilon[c2] -= 100.0;
  ProlongFromLevel(2);
  for (int c = 1; c <= 48; ++c) {
    const int column = (c - 1) / 4;
    const bool covered = column == 7;
    const bool raised = column == 0 || column == 1 || column == 4 || column == 5;  // under the level-3 cell
    EXPECT_NEAR(Cxvel[c], before[0][c] - (covered ? 0.25 : 0.0) + (raised ? 0.5 : 0.0), 1e-12) << c;
    EXPECT_NEAR(Cyvel[c], before[1][c], 1e-12) << c;
    EXPECT_EQ(Ckinen[c], covered ? F138_1 : before[4][c]) << c;
    EXPECT_EQ(Cepsilon[c], covered ? 1e-15 : before[5][c]) << c;
  }
}

// On level 2 the coefficients are first-order upwind plus max(e visc, MinGamma) A / (d1 + d2)
// with visc the distance-weighted Cgamma of the two cells.
TEST_F(GridLevels, CoarseLevelCoefficientsFollowTheFirstOrderForm) {
  Build(2);
  const int b2 = GridLevelBlock(2);
  const BlockRecord& r = BlockTable[b2];
  for (int c = r.firstcell; c <= r.lastcell; ++c) {
    Cgamma[c] = 0.5 + 0.1 * (c - r.firstcell);
    Cgammav[c] = 1000.0;  // not used on the levels
  }
  for (int s = r.firstsurface; s <= r.lastsurface; ++s) Fflux[s] = 3.0 * ((s % 3) - 1);
  NoGridLevels = 2;
  CurrentGridLevel = 2;
  EquationNo = 1;
  ComputeCoefficients(r.firstsurface, r.lastsurface);
  int checked = 0;
  for (int s = r.firstsurface; s <= r.lastsurface; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 == 0 || c2 == 0 || Ftype1[s] != 2) continue;  // east faces between two level cells
    const double d1 = Fdist1[s], d2 = Fdist2[s];
    const double visc = (d1 * Cgamma[c2] + d2 * Cgamma[c1]) / (d1 + d2);
    const double D = std::max(visc, MinGamma) * Fareas[s] / (d1 + d2);
    EXPECT_NEAR(Cae[c1], D + std::max(-Fflux[s], 0.0), 1e-12 * D) << s;
    EXPECT_NEAR(Caw[c2], D + std::max(Fflux[s], 0.0), 1e-12 * D) << s;
    ++checked;
  }
  EXPECT_EQ(checked, 9);  // 3 interior faces in i on each of 3 lines
  CurrentGridLevel = 0;
}

const ChannelGeometry kChannel = CoarseChannel();

// The example case's settings: the block correction of the pressure every inner iteration,
// k and epsilon relaxed at 0.8 with two sweeps.
const std::string kExampleSettings = "K 5 0 0 0 1 0 0\nK 3 0.8 0.8 0.8 0.2 0.8 0.8\nK 4 1 1 1 5 2 2\n";
using GridLevelChannel = DriverChannel;

// F 152 1: no levels, the default driver in passes of 300 outer steps; the passes end once
// the channel has converged.
TEST_F(GridLevelChannel, OneLevelReproducesTheDefaultDriver) {
  const ChannelSolution ref = Run(kExampleSettings, WaterSolveMultiblock);
  const ChannelSolution lev = Run(kExampleSettings + "F 152 1\n", WaterSolveLevels);
  EXPECT_EQ(NoBlocks, 1);
  const double U = kChannel.MeanVelocity();
  for (size_t c = 1; c < ref.u.size(); ++c) {
    ASSERT_NEAR(lev.u[c], ref.u[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(lev.v[c], ref.v[c], 1e-3 * U) << "cell " << c;
    ASSERT_NEAR(lev.w[c], ref.w[c], 1e-3 * U) << "cell " << c;
  }
  // Converged within the first pass; the log numbers the outer steps 1, 2, 3 ... (not the pass).
  const std::string log = Log();
  EXPECT_NE(log.find("Grid levels: pass 1,"), std::string::npos);
  EXPECT_EQ(log.find("Grid levels: pass 2,"), std::string::npos);
  EXPECT_NE(log.find("Iter: 1, Resid"), std::string::npos);
  EXPECT_NE(log.find("Iter: 2, Resid"), std::string::npos);
  EXPECT_NE(log.find("Iter: 9, Resid"), std::string::npos);
  int steps = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + log.find("Grid levels: pass 1,"), "Grid levels: pass 1, %d", &steps), 1);
  EXPECT_EQ(Iter.load(), steps);
}

// F 152 2: the column level first, then the channel; the channel of the rough-bed laws,
// with the outflow spread by area and with the zero-gradient outflow of the example case
// (whose coarse outlet must take the inflow's discharge out from the first coarse step on).
class TwoGridLevels : public GridLevelChannel, public ::testing::WithParamInterface<const char*> {};

TEST_P(TwoGridLevels, ReachTheRoughBedChannel) {
  const ChannelSolution lev = Run(kExampleSettings + "F 152 2\n" + GetParam(), WaterSolveLevels);
  ExpectRoughBedChannel(kChannel, lev, "two levels");
  EXPECT_EQ(Log().find("Error in continuity"), std::string::npos);
  EXPECT_EQ(CurrentGridLevel, 1);
  EXPECT_EQ(FirstCell, 1);
  EXPECT_EQ(LastCell, 1600);
}

INSTANTIATE_TEST_SUITE_P(Flow, TwoGridLevels, ::testing::Values("", "F 263 2 1\n"));

// With the default relaxation and the block correction, two and three levels reach the
// rough-bed channel within two passes (from the second pass on each coarse level passes down
// only its change in the pass; on the example channel, where the first pass does not converge,
// adding the difference from the finer level's mean again in every pass never converged).
class LevelsDefaultRelaxation : public GridLevelChannel, public ::testing::WithParamInterface<int> {};

TEST_P(LevelsDefaultRelaxation, ConvergeWithinTwoPasses) {
  const ChannelSolution lev =
      Run("K 5 0 0 0 1 0 0\nF 152 " + std::to_string(GetParam()) + "\n", WaterSolveLevels);
  const std::string log = Log();
  EXPECT_EQ(log.find("Grid levels: pass 3,"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  ExpectRoughBedChannel(kChannel, lev, "levels, default relaxation");
}

INSTANTIATE_TEST_SUITE_P(Flow, LevelsDefaultRelaxation, ::testing::Values(2, 3));

}  // namespace
