// The water-quality components task (letter C) on the 4 x 3 channel: one set of coefficients,
// the central coefficient without relaxation (plus the storage of a transient run), and a
// case with a constituent run to its end; on the converged example channel a steady tracer
// leaves with the value it came in with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "channel_checks.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/components.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

namespace {

class Components : public GridCase, public ::testing::WithParamInterface<double> {};

// Cap is the neighbour sum, with the water surface closed (Cat 0 in the top cells), plus
// 1000 V / dt in a transient run; without components no "Loop0" status.
TEST_P(Components, CentralCoefficientIsTheNeighbourSum) {
  const double dt = GetParam();
  const ChannelCase ch = FourByThreeChannel();
  std::string extra = "F 2 UC\n";
  if (dt > 0.0) extra += "F 33 " + std::to_string(dt) + " 1\n";
  Load(ChannelControl(ch, extra), {{"unstruc", ChannelUnstruc(ch)}});
  ASSERT_EQ(ReadUnstructure(), 0);
  SetActiveRange();
  FluxesInitialised = 0;
  SetStatusText("before");
  ComputeComponents();
  EXPECT_NE(Log().find("Started components\n"), std::string::npos);
  EXPECT_EQ(GetStatusText(), "before");
  EXPECT_EQ(FluxesInitialised, 1);
  int tops = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] == 0) {
      EXPECT_EQ(Cat[c], 0.0) << c;
      ++tops;
    }
    const double sum = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    EXPECT_GT(sum, 0.0) << c;
    EXPECT_NEAR(Cap[c], sum + (dt > 0.0 ? 1000.0 * Cvolume[c] / dt : 0.0), 1e-12 * Cap[c]) << c;
  }
  EXPECT_EQ(tops, 12);
}

INSTANTIATE_TEST_SUITE_P(Flow, Components, ::testing::Values(0.0, 5.0));

// A transient run of twenty steps with a constituent carried in by the inflow group at value 1:
// every step starts from the transport coefficients, so the cells behind the inflow faces,
// where the inflow's discharge dominates the storage, reach the inflow value. (Taking the
// central coefficient of the last pass of the step before, with its inflow term, into the next
// step counted the inflow again every step and held those cells at 0.05.)
class ComponentsTransient : public GridCase {};

TEST_F(ComponentsTransient, InflowCellsReachTheInflowValue) {
  const ChannelCase ch = FourByThreeChannel();
  Load(ChannelControl(ch, "F 2 UC\nF 33 5 1\nK 1 20\nF 50 1\n"), {{"unstruc", ChannelUnstruc(ch)}});
  ASSERT_EQ(ReadUnstructure(), 0);
  SetActiveRange();
  FluxesInitialised = 0;
  DischargeGroup& in = DischargeGroups[1];
  ASSERT_EQ(in.inflow, 1);
  in.wqcomponent = 0;
  in.wqconc = 1.0;
  ComputeComponents();
  ASSERT_GT(in.surfaces, 0);
  for (int n = 0; n < in.surfaces; ++n) {
    const int f = in.surf[n];
    const int c = Fcell1[f] > 0 ? Fcell1[f] : Fcell2[f];
    EXPECT_NEAR(Cwq[0][c], 1.0, 0.02) << c;
  }
}

// A case with a constituent: the task runs to its end.
TEST(ComponentsRun, ConstituentRunsToItsEnd) {
  const ChannelCase ch = FourByThreeChannel();
  std::string dir = MakeTempCase("components");
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UCX\nF 50 1\n"));
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Started components\n"), std::string::npos) << log;
}

// A steady run is one step of F 33 2nd value passes. A volume source in water that nothing
// carries away has no steady field: the passes leave it changing, and the run says so in the
// words of every steady run that ends unconverged (it ended 0 without a word).
TEST(ComponentsRun, SteadyRunThatEndsUnconvergedSaysSo) {
  const ChannelCase ch = FourByThreeChannel();
  std::string dir = MakeTempCase("components-steady");
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UCX\nF 50 1\nQ 1 0 0.001\nF 33 1e-20 5\n"));
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Solution not converged after 5 iterations, largest residual "), std::string::npos) << log;
}

// A steady tracer carried in by the inflow group at value 1, on the converged example
// channel (its own settings, zero-gradient outflow): with no source and no decay the water
// crossing the last section carries 1, flux-weighted, within 1e-3, and so does every
// cell. Each inner pass starts from the transport coefficients: when the inflow's discharge
// piled up in the central coefficient pass after pass, the tracer settled at 1/800.
class ComponentsChannel : public GridCase {};

TEST_F(ComponentsChannel, SteadyTracerLeavesWithItsInflowValue) {
  const ChannelGeometry channel = StandardChannel();
  std::string grid = ChannelUnstruc(channel.Case());
  const std::string group1 = "1 0 0 1 200 80 8 800.000000 0.000000\n";
  const size_t at = grid.find(group1);
  ASSERT_NE(at, std::string::npos);
  grid.replace(at, group1.size(), "1 0 0 1 200 80 8 800.000000 1.000000\n");
  Load(ChannelControl(channel.Case(), "F 2 UWC\nK 1 12000\nF 70 1\nF 263 2 1\nF 50 1\nF 33 1e-20 20\n"
                                      "K 5 0 0 0 1 0 0\nK 3 0.8 0.8 0.8 0.2 0.8 0.8\nK 4 1 1 1 5 2 2\n"),
       {{"unstruc", grid}});
  ASSERT_EQ(ReadUnstructure(), 0) << Log();
  RunSteadyFlowFromRest();
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  ComputeComponents();
  // The last section whose faces carry the flux (the outflow faces themselves hold none under
  // the zero-gradient outflow).
  double flux = 0.0, carried = 0.0;
  for (int cj = 0; cj < channel.ny; ++cj)
    for (int k = 1; k <= channel.nz; ++k) {
      const int c = channel.CellAt(channel.nx - 2, cj, k);
      const int f = Csurfe[c];
      const double q = (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
      flux += q;
      carried += q * Cwq[0][c];
    }
  EXPECT_NEAR(flux, 800.0, 4.0);
  ASSERT_GT(flux, 0.0);
  EXPECT_NEAR(carried / flux, 1.0, 1e-3);
  for (int c = 1; c <= NoCells; ++c) ASSERT_NEAR(Cwq[0][c], 1.0, 1e-3) << c;
  EXPECT_EQ(Log().find("Task C: the last of the"), std::string::npos) << "the passes reached the steady field";
}


// A first-order decay at k (1/s) by Q code 152 with its limits both at -k (in its rate units,
// per 84600 s): the growth term with a negative rate.
void FirstOrderDecay(double k) {
  QRecord& r = QList[0];
  r = QRecord{};
  r.n = 152;
  r.s = 0;
  r.rvalue[2] = 1.0;
  r.rvalue[3] = r.rvalue[4] = -k / 1.182033e-5;
  QCount = 1;
}

// Flux-weighted value of constituent 0 crossing the east faces of column line ci, and the flux.
double CarriedAcross(const ChannelGeometry& g, int ci, double* flux) {
  double q = 0.0, carried = 0.0;
  for (int cj = 0; cj < g.ny; ++cj)
    for (int k = 1; k <= g.nz; ++k) {
      const int c = g.CellAt(ci, cj, k);
      const int f = Csurfe[c];
      const double w = (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
      q += w;
      carried += w * Cwq[0][c];
    }
  *flux = q;
  return carried / q;
}

// A steady tracer of value 1 at the inflow of the converged coarse channel (40 m, 0.5 m/s)
// decaying at k = 0.5 U / L: the water leaving the last section carries exp(-k L / U) = 0.607,
// whatever the number of inner passes of task C, each run until it no longer changes. Applying
// the rate divided by the passes at each pass left 0.90 for 5 passes, 0.975 for 20.
TEST_F(ComponentsChannel, SteadyDecayActsAtItsRateWhateverThePasses) {
  const ChannelGeometry g = CoarseChannel();
  Load(ChannelControl(g.Case(), "F 2 UWC\nK 1 12000\nF 70 1\nF 263 2 1\nF 50 1\nF 33 1e-20 20\n"),
       {{"unstruc", ChannelUnstruc(g.Case())}});
  ASSERT_EQ(ReadUnstructure(), 0) << Log();
  RunSteadyFlowFromRest();
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  DischargeGroup& in = DischargeGroups[1];
  ASSERT_EQ(in.inflow, 1);
  in.wqcomponent = 0;
  in.wqconc = 1.0;
  const int last = g.nx - 2;
  const double L = (last + 1) * g.dx, U = g.MeanVelocity(), k = 0.5 * U / L;
  FirstOrderDecay(k);
  std::vector<double> outlet;
  for (int passes : {5, 20, 60}) {
    NoInnerIter = passes;
    for (int c = 1; c <= NoCells; ++c) Cwq[0][c] = 0.0;
    double value = -1.0, before = -2.0, flux = 0.0;
    for (int run = 0; run < 400 && std::fabs(value - before) > 1e-9; ++run) {
      before = value;
      ComputeComponents();
      value = CarriedAcross(g, last, &flux);
    }
    EXPECT_NEAR(flux, 1000.0 * g.q, 0.01 * 1000.0 * g.q);
    EXPECT_LT(std::fabs(value - before), 1e-9) << passes << " passes did not settle";
    outlet.push_back(value);
  }
  EXPECT_NEAR(outlet[0], outlet[2], 0.01 * outlet[2]);
  EXPECT_NEAR(outlet[1], outlet[2], 0.01 * outlet[2]);
  EXPECT_NEAR(outlet[2], std::exp(-k * L / U), 0.05 * std::exp(-k * L / U));
}

// A still tank (the 4 x 3 channel without discharge) whose constituent is released in the first
// step decays as exp(-k t), ten passes a step: its mass 95 s later is exp(-0.95) times its mass
// after the first step, within 1 % (exp(-0.095) with the rate divided by the passes).
TEST_F(ComponentsTransient, StillTankDecaysAtItsRate) {
  const ChannelCase ch = FourByThreeChannel();
  const double k = 0.01, dt = 5.0;
  const int steps = 20;
  Load(ChannelControl(ch, "F 2 UC\nF 33 5 10\nK 1 1\nF 50 1\n"), {{"unstruc", ChannelUnstruc(ch)}});
  ASSERT_EQ(ReadUnstructure(), 0);
  SetActiveRange();
  for (int gi = 1; gi <= 9; ++gi) {
    DischargeGroups[gi].discharge = 0.0;
    GroupDischarge[gi] = 0.0;
  }
  for (int f = 1; f <= NoSurfaces; ++f) Fflux[f] = 0.0;
  FluxesInitialised = 1;
  ConstituentRelease& rel = ConstituentReleases[0];
  rel.constituent = 0;
  rel.count = std::min(NoCells, kReleaseCells);
  for (int i = 0; i < rel.count; ++i) rel.cells[i] = i + 1;
  rel.amount = 1.0;
  FirstOrderDecay(k);
  auto mass = [] {
    double m = 0.0;
    for (int c = 1; c <= NoCells; ++c) m += Cwq[0][c] * Cvolume[c];
    return m;
  };
  // Task C starts a transient run from zero and releases in its first step: a run of one step
  // gives the mass after the first, a run of twenty the same first step and nineteen more.
  iterGlobalMax = 1;
  ComputeComponents();
  const double first = mass();
  ASSERT_GT(first, 0.0);
  iterGlobalMax = steps;
  ComputeComponents();
  const double expected = first * std::exp(-k * (steps - 1) * dt);
  EXPECT_NEAR(mass(), expected, 0.01 * expected) << "after the first step " << first;
}


// Task C on a flow restored by task R ("F 2 URCEX") gives the constituent task C gives right
// after task W on the same flow ("F 2 UWMCEX", M writing the restart): the restored fluxes come without the groups'
// discharges, and the inflow must still carry its value in, steady and transient. Task C
// with no constituent says so.
namespace restart {

std::vector<double> Compres(const std::string& dir) {
  std::vector<double> v;
  std::istringstream in(ReadFile(dir + "/compres"));
  for (double x; in >> x;) v.push_back(x);
  return v;
}

double TimeStepOf(const std::string& timing) { return std::stod(timing.substr(timing.find("F 33 ") + 5)); }

class ComponentsAfterRestart : public ::testing::TestWithParam<std::string> {};

TEST_P(ComponentsAfterRestart, GivesTheConstituentsOfTheSameFlow) {
  const std::string timing = GetParam();
  const ChannelCase ch = FourByThreeChannel();
  std::string grid = ChannelUnstruc(ch);
  // Group 1 carries constituent 0 in at 2.5.
  const size_t line = grid.find("1 0 0 1 ");
  ASSERT_NE(line, std::string::npos);
  const size_t end = grid.find('\n', line);
  const size_t last = grid.rfind(' ', end);
  grid.replace(last + 1, end - last - 1, "2.500000");
  const std::string settings = "F 50 1\nK 1 200\nK 5 0 0 0 1 0 0\n" + timing;

  const std::string direct = MakeTempCase("components_direct");
  WriteFile(direct + "/unstruc", grid);
  WriteFile(direct + "/control", ChannelControl(ch, "F 2 UWMCEX\n" + settings));
  ASSERT_EQ(RunBatch(direct), 0) << Tail(direct + "/boogie", 2000);
  ASSERT_TRUE(FileExists(direct + "/result.end"));

  const std::string restarted = MakeTempCase("components_restart");
  WriteFile(restarted + "/unstruc", grid);
  WriteFile(restarted + "/result", ReadFile(direct + "/result.end"));
  WriteFile(restarted + "/control", ChannelControl(ch, "F 2 URCEX\n" + settings));
  ASSERT_EQ(RunBatch(restarted), 0) << Tail(restarted + "/boogie", 2000);

  const std::vector<double> a = Compres(direct), b = Compres(restarted);
  ASSERT_EQ(a.size(), static_cast<size_t>(ChannelCells(ch)));
  ASSERT_EQ(b.size(), a.size());
  double lo = 1e30, hi = -1e30;
  for (size_t c = 0; c < a.size(); ++c) {
    EXPECT_NEAR(b[c], a[c], 1e-6 * 2.5) << "cell " << c + 1;
    lo = std::min(lo, b[c]);
    hi = std::max(hi, b[c]);
  }
  EXPECT_GE(lo, 0.0);
  EXPECT_LE(hi, 2.5 * (1.0 + 1e-6));
  if (TimeStepOf(timing) < 1e-8) {
    EXPECT_NEAR(lo, 2.5, 1e-6 * 2.5);  // steady: the inflow value everywhere
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, ComponentsAfterRestart, ::testing::Values("F 33 1e-20 20\n", "F 33 5 5\nK 1 6\n"));

TEST(ComponentsRun, NoConstituentIsSaid) {
  const ChannelCase ch = FourByThreeChannel();
  const std::string dir = MakeTempCase("components_none");
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UCX\n"));
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_NE(ReadFile(dir + "/boogie").find("no constituent is set"), std::string::npos);
}

}  // namespace restart

}  // namespace
