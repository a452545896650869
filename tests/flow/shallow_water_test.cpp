// The explicit shallow-water solver (task L) on a flat block with its bed at level 0, 0.22 m
// deep (20 x 2 columns of 0.5 m x 0.5 m, Strickler 50, time steps of 0.1 and 0.05 s, below
// dx / (|u| + sqrt(g h)) = 0.28 s): the start state, the water volume of every step against
// the inflow and outflow through the faces, the corner floors, and the steady flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/column_block.h"
#include "flow/shallow_water.h"
#include "grid/grid_fixture.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/points.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "output/reader_tools.h"

namespace {

ChannelCase Block() {
  ChannelCase c;
  c.nx = 20;
  c.ny = 2;
  c.nz = 2;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.22;
  c.bed = 0.0;
  c.discharge = 0.0;
  return c;
}

class ShallowWater : public GridCase {
 protected:
  void Generate(int steps, double dt = 0.1) {
    const ChannelCase c = Block();
    char extra[200];
    std::snprintf(extra, sizeof extra, "F 311 1\nW 1 50\nK 1 %d\nF 33 %g 1\n", steps, dt);
    Load(GeneratedChannelControl(c, extra), {{"koosurf", ChannelKoosurfText(c)}});
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(ColumnBlock(), NoBlocks);
    first_ = BlockTable[NoBlocks].firstcell;
    last_ = BlockTable[NoBlocks].lastcell;
    ASSERT_EQ(last_ - first_ + 1, 40);
  }
  // Column cell of column ci (0 = upstream), row cj.
  int Column(int ci, int cj) const { return first_ + cj * 20 + ci; }
  double StoredVolume() const {
    double v = 0.0;
    for (int c = first_; c <= last_; ++c) v += SwState[0][c] * Faz[Csurfb[c]];
    return v;
  }
  int first_ = 0, last_ = 0;
};

TEST_F(ShallowWater, NoStepsSetsTheStartAndTheInflow) {
  Generate(0);
  SolveShallowWater();
  for (int c = first_; c <= last_; ++c) {
    EXPECT_NEAR(SwState[0][c], 0.22, 1e-12) << c;
    EXPECT_NEAR(SwState[1][c], 0.044, 1e-12) << c;
    EXPECT_EQ(SwState[2][c], 0.0) << c;
  }
  EXPECT_EQ(Log().find("Iter "), std::string::npos);
  for (int cj = 0; cj < 2; ++cj) {
    const int c = Column(0, cj), w = Csurfw[c], t = Csurft[c];
    EXPECT_EQ(Pz[Cpoint5[c]], 0.22);
    EXPECT_EQ(Pz[Cpoint8[c]], 0.22);
    EXPECT_EQ(SwFaceX[0][w], 0.066);
    EXPECT_NEAR(SwFaceX[1][w], 0.066 * 0.066 / 0.22 + 4.905 * 0.22 * 0.22, 1e-6);
    EXPECT_EQ(SwFaceX[3][w], 0.22);
    EXPECT_NEAR(SwFaceY[2][w], 4.905 * 0.22 * 0.22, 1e-6);
    EXPECT_EQ(SwFluxX[0][c], 0.066);
    EXPECT_EQ(Fvec_x[t], 0.1);
    EXPECT_EQ(Fvec_z[t], 0.994987);
  }
}

// Stored volume sum(h x bottom area) of step n against step n - 1 and dt x (inflow - outflow)
// through the boundary faces of step n (unit discharge times the face's width: its x area
// over its height, in the geometry the step started from). Each step count is a fresh run
// from the same start.
TEST_F(ShallowWater, EveryStepBalancesTheStoredVolume) {
  const double dt = 0.1;
  for (int n = 1; n <= 4; ++n) {
    Generate(n - 1);
    SolveShallowWater();
    const double before = StoredVolume();
    std::vector<double> width(NoSurfaces + 1);
    for (int s = 1; s <= NoSurfaces; ++s) {
      std::vector<double> z = {Pz[Fpoint1[s]], Pz[Fpoint2[s]], Pz[Fpoint3[s]], Pz[Fpoint4[s]]};
      std::sort(z.begin(), z.end());
      const double height = 0.5 * (z[2] + z[3] - z[0] - z[1]);
      width[s] = height > 0.0 ? Fareax[s] / height : 0.0;
    }
    Generate(n);
    SolveShallowWater();
    double in = 0.0, out = 0.0;
    for (int cj = 0; cj < 2; ++cj) {
      const int w = Csurfw[Column(0, cj)], e = Csurfe[Column(19, cj)];
      in += SwFaceX[0][w] * width[w];
      out += SwFaceX[0][e] * width[e];
    }
    const double after = StoredVolume();
    EXPECT_NEAR(after - before, dt * (in - out), 1e-12 * after) << "step " << n;
    EXPECT_NEAR(in, 2.0 * 0.066 * 0.5, 1e-12);  // 0.066 m2/s over two columns of 0.5 m
  }
}

// After 150 s (3000 steps of 0.05 s) the flow is steady: every cell carries the inflow's
// 0.066 m2/s within 2 %, and the depth falls from every cell to the next downstream, as the
// bed friction on the flat bed needs. A discharge alternating from cell to cell (the face
// means and the averaged corner heights do not see it) breaks both: the inflow cell pushed
// by a face pressure that does not match its own depth starts one of 4 %, and the outflow
// cell's copied face one that lifts a cell above its upstream neighbour.
TEST_F(ShallowWater, SteadyFlowCarriesTheInflowWithAFallingSurface) {
  Generate(3000, 0.05);
  SolveShallowWater();
  const std::string log = Log();
  EXPECT_NE(log.find("Iter 0\n"), std::string::npos);
  EXPECT_NE(log.find("Iter 2999\n"), std::string::npos);
  EXPECT_EQ(log.find("Iter 3000\n"), std::string::npos);
  for (int c = first_; c <= last_; ++c) {
    EXPECT_EQ(SwState[2][c], 0.0) << c;  // hv stays 0
    EXPECT_NEAR(SwState[1][c], 0.066, 0.02 * 0.066) << c;
    const double floor = Ccelle[c] > 0 ? 0.1 : 0.2;
    for (int p : {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]}) EXPECT_GE(Pz[p], floor) << c;
  }
  for (int cj = 0; cj < 2; ++cj)
    for (int ci = 1; ci < 20; ++ci)
      EXPECT_LT(SwState[0][Column(ci, cj)], SwState[0][Column(ci - 1, cj)]) << ci << " " << cj;
  std::printf("depth %.4f .. %.4f m, hu %.5f .. %.5f\n", SwState[0][Column(0, 0)], SwState[0][Column(19, 0)],
              SwState[1][Column(0, 0)], SwState[1][Column(19, 0)]);
}

// A block 20 m long (40 x 2 columns of 0.5 m, Strickler 35) run until every cell carries the
// inflow's 0.066 m2/s within 1 %: on its flat bed the depth falls downstream as the gradually
// varied flow needs, -dh/dx = S_f / (1 - Fr^2) with Strickler's S_f = u^2 / (M^2 h^(4/3)) and
// Fr^2 = u^2 / (g h) taken at each cell's own depth and velocity. Counting the pressure
// gradient 1.5 times gave slopes of 0.63 to 0.68 of that.
TEST_F(ShallowWater, SteadySlopeFollowsStricklersFriction) {
  ChannelCase c = Block();
  c.nx = 40;
  Load(GeneratedChannelControl(c, "F 311 1\nW 1 35\nK 1 6000\nF 33 0.05 1\n"),
       {{"koosurf", ChannelKoosurfText(c)}});
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int first = BlockTable[NoBlocks].firstcell;
  ASSERT_EQ(BlockTable[NoBlocks].lastcell - first + 1, 80);
  SolveShallowWater();
  auto cell = [&](int ci, int cj) { return first + cj * 40 + ci; };
  for (int ci = 0; ci < 40; ++ci)
    for (int cj = 0; cj < 2; ++cj) ASSERT_NEAR(SwState[1][cell(ci, cj)], 0.066, 0.01 * 0.066) << ci;
  double worst = 0.0;
  for (int ci = 5; ci <= 34; ++ci) {
    const int c = cell(ci, 0);
    const double h = SwState[0][c], u = SwState[1][c] / h;
    const double Sf = u * u / (35.0 * 35.0 * std::pow(h, 4.0 / 3.0));
    const double expected = Sf / (1.0 - u * u / (9.81 * h));
    const double slope = (SwState[0][cell(ci - 1, 0)] - SwState[0][cell(ci + 1, 0)]) / (2.0 * 0.5);
    worst = std::max(worst, std::fabs(slope / expected - 1.0));
  }
  EXPECT_LT(worst, 0.03);
  std::printf("slope within %.2f %% of S_f / (1 - Fr^2)\n", 100.0 * worst);

  // The block's h, hu and hv in its plan file, read by VTK's own reader: 80 quadrilaterals,
  // the three fields and the velocity per cell, no message; the first cell's values as solved.
  const std::string file = dir_ + "/ParaView2_n" + std::to_string(NoBlocks) + ".vtk";
  ASSERT_TRUE(FileExists(file));
  const std::string python = VtkPython();
  ASSERT_NE(python, "") << "python3-vtk9 is needed";
  const VtkReport report = ReadWithVtk(python, file);
  EXPECT_EQ(report.cells, 80) << report.raw;
  EXPECT_EQ(report.celltypes, std::vector<int>{9});
  EXPECT_EQ(report.cellNames, (std::vector<std::string>{"h", "hu", "hv", "Velocities"}));
  EXPECT_TRUE(report.messages.empty()) << report.raw;
  const std::string values = RunCommand(python + " -c \"import vtk; r = vtk.vtkUnstructuredGridReader(); "
                                        "r.SetFileName('" + file + "'); r.ReadAllScalarsOn(); r.Update(); "
                                        "d = r.GetOutput().GetCellData(); "
                                        "print(*[d.GetArray(n).GetValue(0) for n in ('h', 'hu', 'hv')])\"");
  double h = 0.0, hu = 0.0, hv = 1.0;
  ASSERT_EQ(std::sscanf(values.c_str(), "%lf %lf %lf", &h, &hu, &hv), 3) << values;
  EXPECT_NEAR(h, SwState[0][first], 1e-5);
  EXPECT_NEAR(hu, SwState[1][first], 1e-5);
  EXPECT_EQ(hv, 0.0);
}

// A time step far beyond the stable one empties a cell: the run stops instead of dividing.
TEST_F(ShallowWater, DepthAtOrBelowZeroStopsTheRun) {
  Generate(200, 5.0);
  EXPECT_EXIT(SolveShallowWater(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(Log().find("Error in computation of Shallow Water Equations: depth "), std::string::npos);
}

struct BadShallowCase {
  const char* name;
  std::string control;
  bool generated;
  std::string logged;
  double bed = 0.0;  // bed level of the generated block
};
class ShallowWaterInput : public ::testing::TestWithParam<BadShallowCase> {};

TEST_P(ShallowWaterInput, EndsWithThePartsLinesAndExitOne) {
  const BadShallowCase& p = GetParam();
  std::string dir = MakeTempCase(p.name);
  if (p.generated) {
    ChannelCase block = Block();
    block.bed = p.bed;
    WriteFile(dir + "/koosurf", ChannelKoosurfText(block));
    WriteFile(dir + "/control", GeneratedChannelControl(block, p.control));
  } else {
    const ChannelCase ch = FourByThreeChannel();
    WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
    WriteFile(dir + "/control", ChannelControl(ch, p.control));
  }
  EXPECT_EQ(RunBatch(dir), 1);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(p.logged), std::string::npos) << log;
  EXPECT_EQ(log.find("Iter 0"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Flow, ShallowWaterInput,
    ::testing::Values(
        BadShallowCase{"no_f311", "F 2 YLX\n", true,
                       "The F 311 data set has to be used in the control file when computing the \n"
                       "Shallow-Water equations\n\n"},
        BadShallowCase{"read_grid", "F 311 1\nF 2 ULX\n", false,
                       "Error in computation of Shallow Water Equations: 2D block not correctly made\n"},
        // The depths count from z = 0: a bed at 0.5 m put the cell tops below it (the run ended -1
        // in the geometry).
        BadShallowCase{"bed_above_zero", "F 311 1\nF 2 YLX\nK 1 5\nF 33 0.1 1\n", true,
                       "Error: task L counts the water depths from z = 0 (the top of each cell lies at its depth), "
                       "but the bed of the shallow-water block lies at 0.500000 to 0.500000 m",
                       0.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
