// The depth-averaged drivers on the example channel generated from "koosurf" (40 m x 4 m x
// 0.4 m, 40 x 4 columns of 10 cells, 0.8 m3/s, Strickler 50, frictionless sides, rigid lid):
// the column block carries the discharge and finds the Strickler normal-flow slope; the
// columns take its state (F 68 3) or its pressure, and then the hydrostatic 3D flow rebuilds
// W from continuity and follows the log law of the rough bed (F 68 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "channel_checks.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/column_block.h"
#include "flow/depth_averaged.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "flow/horizontal_velocities.h"
#include "flow/init_flow.h"
#include "grid/grid_fixture.h"
#include "grid/metric.h"
#include "grid/read_unstruc.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

namespace {

const ChannelGeometry kChannel = CoarseChannel();  // 40 x 4 x 10 cells of 1 m x 1 m
constexpr double kQ = 800.0;                        // kg/s
// rho g S of the Strickler normal flow: S = U^2 / (M^2 h^(4/3)), U = 0.5 m/s, h = 0.4 m.
const double kNormalSlope = 9810.0 * 0.25 / (2500.0 * std::pow(0.4, 4.0 / 3.0));

class DepthAveraged : public GridCase {
 protected:
  // Generates the channel with F 68 set as task Y does and starts task W's state.
  void Generate(const std::string& extra) {
    ChannelCase c = kChannel.Case();
    c.bed = 2.0;
    Load(GeneratedChannelControl(c, "W 1 50\nF 70 1\n" + extra), {{"koosurf", ChannelKoosurfText(c)}});
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoBlocks, 2);
    ASSERT_EQ(ColumnBlock(), 2);
    SetActiveRange();
    Iter = 0;
    ErrorBreak = 0;
    FluxesInitialised = 0;
    stimet = 0.0;
  }
  static int Column(int ci, int cj) { return BlockTable[2].firstcell + cj * kChannel.nx + ci; }
  // Mass flux through the east faces of column line ci of the column block.
  static double ColumnBlockSection(int ci) {
    double q = 0.0;
    for (int cj = 0; cj < kChannel.ny; ++cj) {
      const int c = Column(ci, cj), f = Csurfe[c];
      q += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
    }
    return q;
  }
  // Least-squares pressure fall per metre of the column block over the developed part.
  static double ColumnBlockSlope() {
    double sx = 0, sp = 0, sxx = 0, sxp = 0;
    int m = 0;
    for (int ci = kChannel.from_column; ci <= kChannel.to_column; ++ci)
      for (int cj = 0; cj < kChannel.ny; ++cj) {
        const double x = ci + 0.5, p = Cpres[Column(ci, cj)];
        sx += x, sp += p, sxx += x * x, sxp += x * p, ++m;
      }
    return -(m * sxp - sx * sp) / (m * sxx - sx * sx);
  }
  // The depth-averaged part: 20 x F 33 inner iterations, the discharge in every section of
  // the column block and the normal-flow slope.
  static void ExpectDepthAveragedChannel(int inner) {
    EXPECT_EQ(LastInnerCount, 20 * inner);
    EXPECT_EQ(ErrorBreak.load(), 0);
    for (int ci = 0; ci < kChannel.nx - 1; ++ci) EXPECT_NEAR(ColumnBlockSection(ci), kQ, 0.005 * kQ) << ci;
    const double slope = ColumnBlockSlope();
    EXPECT_NEAR(slope, kNormalSlope, 0.15 * kNormalSlope);
    std::printf("column block: dp/dx %.3f Pa/m (rho g S %.3f)\n", slope, kNormalSlope);
  }
};

TEST_F(DepthAveraged, ColumnsTakeTheNormalFlowOfTheColumnBlock) {
  ASSERT_NEAR(kNormalSlope, 3.33, 0.005);
  Generate("F 68 3\nK 1 40\nF 33 0.000000001 2\n");
  WaterSolve2D();
  ExpectDepthAveragedChannel(2);
  // Every 3D cell holds its column cell's state, W = 0.
  for (int ci = 0; ci < kChannel.nx; ++ci)
    for (int cj = 0; cj < kChannel.ny; ++cj) {
      const int col = Column(ci, cj);
      for (int k = 1; k <= kChannel.nz; ++k) {
        const int c = kChannel.CellAt(ci, cj, k);
        ASSERT_EQ(Cxvel[c], Cxvel[col]) << c;
        ASSERT_EQ(Cyvel[c], Cyvel[col]) << c;
        ASSERT_EQ(Ckinen[c], Ckinen[col]) << c;
        ASSERT_EQ(Cepsilon[c], Cepsilon[col]) << c;
        ASSERT_EQ(Cpres[c], Cpres[col]) << c;
        ASSERT_EQ(Czvel[c], 0.0) << c;
      }
    }
  // The 3D sections then carry the discharge as well.
  const ChannelSolution s = TakeChannel(kChannel);
  for (int ci = 0; ci < kChannel.nx; ++ci) {
    double q = 0.0;
    for (int cj = 0; cj < kChannel.ny; ++cj)
      for (int k = 1; k <= kChannel.nz; ++k) {
        const int c = kChannel.CellAt(ci, cj, k);
        q += 1000.0 * s.u[c] * Fareas[Csurfe[c]];
      }
    EXPECT_NEAR(q, kQ, 0.005 * kQ) << ci;
  }
  EXPECT_NEAR(PressureSlope(kChannel, s), kNormalSlope, 0.15 * kNormalSlope);
}

// F 68 1: the same depth-averaged flow, then the hydrostatic 3D flow on its pressure, W
// rebuilt by the rigid-lid rule (F 69 4th value 4: each column's net horizontal inflow is
// taken out in proportion to the cell heights, so no vertical flux crosses the bed or the
// lid). The 3D flow has no pressure correction, so a column's horizontal fluxes need not
// balance; the top-down rule (the default 0) passes that imbalance down every face of the
// column into the bed cell, where it enters the next momentum step's coefficients as an
// inflow from above that never leaves, and the bed layer slows: the sections behind the
// uniform inflow carried 705 kg/s (12 % short) and the developed part 746 kg/s. With the
// rigid-lid rule they carry 768 to 791 kg/s. The same with the zero-gradient outflow
// (F 263 2 1): its share of each outlet column once followed the 3D phase's velocities, and
// the lower half of the channel ran backwards (sections down to -2.4 times the discharge).
class HydrostaticOutlets : public DepthAveraged, public ::testing::WithParamInterface<const char*> {};

TEST_P(HydrostaticOutlets, FlowFollowsTheRoughBedLaws) {
  Generate(std::string("F 68 1\nK 1 500\nF 69 0 0 0 4 0 0 0\n") + GetParam());
  WaterSolve2DHystat();
  ExpectDepthAveragedChannel(1);
  const ChannelSolution s = TakeChannel(kChannel);
  const double U = kChannel.MeanVelocity();
  for (int ci = 0; ci < kChannel.nx; ++ci)
    for (int cj = 0; cj < kChannel.ny; ++cj)
      for (int k = 1; k <= kChannel.nz; ++k)
        ASSERT_EQ(s.p[kChannel.CellAt(ci, cj, k)], Cpres[Column(ci, cj)]);
  // No pressure correction in 3D: the discharge follows from the 2D pressure slope and the
  // 3D bed friction. At the same slope the log profile over the whole depth carries about 5 %
  // less than the column cell, whose wall law sits at half the depth, and a section short of
  // that recovers over h / (2 cf), about 36 m, since nothing but friction pulls it back.
  for (int ci = 0; ci < kChannel.nx - 1; ++ci) EXPECT_NEAR(s.section_flux[ci], kQ, 0.10 * kQ) << ci;
  double ustar2 = 0.0;
  std::vector<double> layer(kChannel.nz + 1, 0.0);
  int columns = 0;
  for (int ci = kChannel.from_column; ci <= kChannel.to_column; ++ci)
    for (int cj = 0; cj < kChannel.ny; ++cj) {
      for (int k = 1; k <= kChannel.nz; ++k) {
        const int c = kChannel.CellAt(ci, cj, k);
        ASSERT_LT(std::fabs(s.w[c]), 1e-3 * U) << c;
        layer[k] += s.u[c];
      }
      ustar2 += 0.3 * s.k[kChannel.CellAt(ci, cj, 1)];  // bed shear 300 k
      ++columns;
    }
  const double ustar = std::sqrt(ustar2 / columns), ks = std::pow(26.0 / 50.0, 6.0);
  for (int k = 1; k <= kChannel.nz / 2; ++k) {
    const double z = (k - 0.5) * kChannel.depth / kChannel.nz;
    const double law = ustar / 0.4 * std::log(30.0 * z / ks);
    EXPECT_NEAR(layer[k] / columns, law, 0.10 * law) << "layer " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, HydrostaticOutlets, ::testing::Values("", "F 263 2 1\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] ? "ZeroGradient" : "SpreadByArea");
                         });

// F 24 5: neither k nor epsilon is solved; the column cells keep their start values.
TEST_F(DepthAveraged, NoTurbulenceEquationsWithoutATurbulenceModelThatHasThem) {
  Generate("F 68 3\nK 1 3\nF 24 5\n");
  metric();
  InitFlowComputation();
  std::vector<double> k(Ckinen, Ckinen + NoCells + 1), eps(Cepsilon, Cepsilon + NoCells + 1);
  for (int e = 1; e <= 6; ++e) MaxResidual[e] = 0.0;
  WaterSolve2D();
  for (int c = BlockTable[2].firstcell; c <= BlockTable[2].lastcell; ++c) {
    ASSERT_EQ(Ckinen[c], k[c]) << c;
    ASSERT_EQ(Cepsilon[c], eps[c]) << c;
  }
  EXPECT_EQ(MaxResidual[5], 0.0);
  EXPECT_EQ(MaxResidual[6], 0.0);
}

// A residual that is not a number is divergence: the driver stops at once.
TEST_F(DepthAveraged, NotANumberIsDivergence) {
  Generate("F 68 3\nK 1 5\n");
  metric();
  InitFlowComputation();
  FluxesInitialised = 1;  // the state above is the flow field to continue from
  Cxvel[Column(10, 1)] = std::numeric_limits<double>::quiet_NaN();
  WaterSolve2D();
  EXPECT_EQ(ErrorBreak.load(), 1);
  EXPECT_EQ(FlowStopReason, kFlowStopDiverged);
  EXPECT_EQ(Iter.load(), 1);
  EXPECT_NE(Log().find("Solution diverged\n"), std::string::npos);
  EXPECT_EQ(GetStatusText(), "Solution diverged  ");
}

// The vertical velocity from the net horizontal inflow of each cell, by rule, on a hand-set
// column of the 4 x 3 channel (4 cells of 0.25 m on 2 m x 1 m): inflows 1, 2, -1 and 4 kg/s
// from the bed up.
class VerticalVelocity : public GridCase, public ::testing::WithParamInterface<int> {};

TEST_P(VerticalVelocity, FollowsContinuityOrIsLeftAlone) {
  const ChannelCase ch = FourByThreeChannel();
  Load(ChannelControl(ch, ""), {{"unstruc", ChannelUnstruc(ch)}});
  ASSERT_EQ(ReadUnstructure(), 0);
  metric();
  const int rule = GetParam();
  const double inflow[4] = {1.0, 2.0, -1.0, 4.0};
  FirstCell = 1;
  LastCell = 4;  // the first column
  for (int c = 1; c <= 4; ++c) {
    Csource[c] = inflow[c - 1];
    Czvel[c] = 0.125;
  }
  Fflux[Csurft[4]] = 0.0;
  RebuildVerticalVelocity(rule);
  const double area = 2.0;  // top face of each cell (m2)
  if (rule == 7) {
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(Czvel[c], 0.125);
    return;
  }
  if (rule == 0 || rule == 1 || rule == 4) {
    // The flux through the top of the bed cell is its inflow, and so on upward; from the top
    // down the column's 6 kg/s leave through the bed, and with the rigid lid (rule 4) they
    // are taken out by the cells' heights, 1.5 kg/s from each cell of 0.25 m.
    double up = 0.0, below = 0.0;
    for (int c = 1; c <= 4; ++c) {
      up += inflow[c - 1];
      const double expected = rule == 0 ? up - 6.0 : rule == 1 ? up : up - 1.5 * c;
      if (c < 4) {
        EXPECT_NEAR(Fflux[Csurft[c]], expected, 1e-12) << c;
      }
      const double top = c < 4 ? Fflux[Csurft[c]] : 0.0;
      EXPECT_NEAR(Czvel[c], (top + below) / 2.0 / 1000.0 / area, 1e-15) << c;
      below = top;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, VerticalVelocity, ::testing::Values(0, 1, 4, 7));

// A cell of the solved range whose central coefficient is 0 (no neighbour, no wall, no
// inflow) is reported and ends the step.
TEST_F(DepthAveraged, ZeroCentralCoefficientIsReported) {
  const ChannelCase ch = FourByThreeChannel();
  Load(ChannelControl(ch, ""), {{"unstruc", ChannelUnstruc(ch)}});
  ASSERT_EQ(ReadUnstructure(), 0);
  metric();
  const int c = 6;  // a cell of the second column, away from the groups
  for (int s : {Csurfw[c], Csurfe[c], Csurfs[c], Csurfn[c], Csurfb[c], Csurft[c]}) Fflagflow[s] = 0;
  Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
  FirstCell = LastCell = c;
  Cxvel[c] = Cyvel[c] = 0.0;
  ErrorBreak = 0;
  SolveHorizontalVelocities(kColumnBlockVelocities);
  EXPECT_EQ(ErrorBreak.load(), 1);
  EXPECT_EQ(EquationNo, 1);
  char line[80];
  std::snprintf(line, sizeof line, "Error 4, Cap(%d) = %e\n", c, 0.0);
  EXPECT_NE(Log().find(line), std::string::npos) << Log();
  EXPECT_NE(Log().find("Neighbour indexes: 7 5 "), std::string::npos) << Log();
  std::snprintf(line, sizeof line, "Error, Cap(%d) = %e\n", c, 0.0);
  EXPECT_EQ(GetStatusText(), line);
}

// Task W: a grid without the column block ends the run (exit 1); an F 68 value that
// chooses no driver computes nothing and writes no result: the run ends with exit 1, naming
// F 68 and the values that compute the flow.
struct BadFlowCase {
  const char* name;
  std::string extra;
  std::string logged;
  int exit_code;
};
class DepthAveragedInput : public ::testing::TestWithParam<BadFlowCase> {};

TEST_P(DepthAveragedInput, SaysWhatIsNotComputed) {
  const ChannelCase ch = FourByThreeChannel();
  std::string dir = MakeTempCase(GetParam().name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UWX\n" + GetParam().extra));
  EXPECT_EQ(RunBatch(dir), GetParam().exit_code);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
  EXPECT_EQ(log.find("Iter:"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Flow, DepthAveragedInput,
    ::testing::Values(
        BadFlowCase{"read_grid_f68_1", "F 68 1\n", "The grid has no depth-averaged column block: generate the grid with F 68 set\n", 1},
        BadFlowCase{"read_grid_f68_3", "F 68 3\n", "The grid has no depth-averaged column block: generate the grid with F 68 set\n", 1},
        BadFlowCase{"f68_2", "F 68 2\n",
                    "No water-flow driver for F 68 = 2: the water flow is not computed\nError: task W computes no water "
                    "flow with F 68 2: ",
                    1},
        BadFlowCase{"f68_4", "F 68 4\n",
                    "Error: task W computes no water flow with F 68 4: F 68 2 keeps the flow of the restart files and "
                    "F 68 4 runs its two drivers only in the sediment loop (task S); use F 68 0, 1 or 3 for task W\n",
                    1},
        BadFlowCase{"f68_7", "F 68 7\n", "No water-flow driver for F 68 = 7: the water flow is not computed\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The depth-averaged drivers iterate the column block, which does not cover the refined block
// of F 130: F 68 3 ended "converged" with 16 % of the inflow through every section of the
// refined block and F 68 1 with face fluxes 12 % short. The combination is refused when
// "control" is read, before the grid is generated: nothing is written but "boogie".
TEST(DepthAveragedRefined, RefinedBlockIsRefusedBeforeTheGridIsMade) {
  ChannelCase ch;
  ch.nx = 8;
  ch.ny = 4;
  ch.nz = 3;
  ch.bed = 9.4;
  ch.slope = 0.001;
  ch.depth = 0.6;
  for (const int f68 : {1, 3}) {
    const std::string name = "refined_f68_" + std::to_string(f68);
    const std::string dir = MakeTempCase(name);
    WriteFile(dir + "/koosurf", ChannelKoosurfText(ch));
    WriteFile(dir + "/control", "T refined\nG 1 30 20 5 1\nF 2 YWX\nF 314 1 1\nF 237 1 1.0\nF 237 2 1.0\nK 1 20\n"
                                "F 130 4 6 3 4\nF 238 1 10.0\nF 68 " + std::to_string(f68) + "\n");
    EXPECT_EQ(RunBatch(dir), 1) << name;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error in control file: F 68 " + std::to_string(f68) +
                       " computes the flow on the depth-averaged column block, which does not cover the refined "
                       "block of F 130; leave out F 130, or use the 3D driver (F 68 0) with it\n"),
              std::string::npos)
        << name << "\n" << log;
    EXPECT_FALSE(FileExists(dir + "/unstruc")) << name;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << name;
    EXPECT_EQ(log.find("Iter:"), std::string::npos) << name;
  }
}

}  // namespace
