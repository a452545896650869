// Terms of the momentum equations of the default driver: the pressure force of F 114, the
// level interpolation inside water columns, and the water-flow worker's way out.
#include <gtest/gtest.h>

#include "common/batch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/channel_case.h"
#include "control/params.h"
#include "flow/flow_state.h"
#include "flow/flow_thread.h"
#include "flow/gradients.h"
#include "flow/pressure_gradient_sources.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/pause.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

ChannelCase Box() { return FourByThreeChannel(); }
// Columns j outer, i inner, as the generator numbers them (and the channel helper writes them).
int CellAt(int ci, int cj, int k) { return (cj * 4 + ci) * 4 + k; }

class FlowTerms : public GridCase {
 protected:
  void SetUp() override {
    Load(ChannelControl(Box(), "F 2 U\n"), {{"unstruc", ChannelUnstruc(Box())}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    SetActiveRange();
    F114Option = 0;
  }
  void TearDown() override {
    F114Option = 0;
    GridCase::TearDown();
  }
  // Csource of every cell after the pressure force of component eq of p(x, y, z).
  template <class P>
  void Force(int eq, P p) {
    for (int c = 1; c <= NoCells; ++c) {
      Cpres[c] = p(Cxcenter[c], Cycenter[c], Czcenter[c]);
      Csource[c] = 0.0;
    }
    EquationNo = eq;
    AddPressureForces(1, NoCells);
  }
};

// A linear pressure field: every cell, ends included, feels -grad p times its volume.
TEST_F(FlowTerms, LinearPressureGivesTheGradientForceEverywhere) {
  struct Case {
    int eq;
    double ax, ay, az;  // gradient of p
  };
  for (const Case& t : {Case{1, 30.0, 0.0, 0.0}, Case{2, 0.0, -12.0, 0.0}, Case{3, 0.0, 0.0, -9810.0}}) {
    Force(t.eq, [&](double x, double y, double z) { return t.ax * x + t.ay * y + t.az * z; });
    const double g = t.eq == 1 ? t.ax : t.eq == 2 ? t.ay : t.az;
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Csource[c], -g * Cvolume[c], 1e-9 * std::fabs(g)) << "eq " << t.eq << " cell " << c;
  }
}

TEST_F(FlowTerms, OneSidedDifferenceIsNotHalved) {
  // p = x^2: at the west end the forward difference p(E) - p(P), at an interior cell the
  // central one, each times the side area (1 m x 0.25 m).
  Force(1, [](double x, double, double) { return x * x; });
  const int west = CellAt(0, 1, 2), inner = CellAt(1, 1, 2);
  EXPECT_NEAR(Csource[west], -0.25 * (9.0 - 1.0), 1e-9);
  EXPECT_NEAR(Csource[inner], -0.25 * (25.0 - 1.0) / 2.0, 1e-9);
}

TEST_F(FlowTerms, LevelOptionLeavesBottomCellsWithoutForce) {
  F114Option = 6;
  for (int eq = 1; eq <= 3; ++eq) {
    Force(eq, [](double x, double y, double z) { return 5.0 * x + 3.0 * y + 9810.0 * (1.0 - z); });
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellb[c] == 0) {
        EXPECT_EQ(Csource[c], 0.0) << c;
      } else if (eq == 1) {
        EXPECT_NEAR(Csource[c], -5.0 * Cvolume[c], 1e-9) << c;
      }
    }
  }
}

TEST_F(FlowTerms, ValuesAtLevelsInsideAColumn) {
  for (int c = 1; c <= NoCells; ++c) Cf_new[c] = 2.0 * Czcenter[c] + 1.0;  // linear in z
  const int bottom = CellAt(2, 1, 1), top = CellAt(2, 1, 4), other = CellAt(1, 0, 3);
  for (double z : {0.05, 0.3, 0.5, 0.71, 0.95})
    EXPECT_NEAR(ValueAtLevel(Cf_new, z, other), 2.0 * z + 1.0, 1e-12) << z;  // linear: exact, also extrapolated
  EXPECT_NEAR(ValueAtCellLevel(Cf_new, top, bottom), Cf_new[top], 1e-12);
  // The pressure above the centre of a top cell falls to 0 at its top face.
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 100.0;
  EXPECT_DOUBLE_EQ(PressureAtCellLevel(top, top), 100.0);
  Czcenter[0] = 0.0;
  const double saved = Czcenter[bottom];
  Czcenter[bottom] = Czcenter[top] + 0.5 * Ckdist[top];  // a cell centre half-way up the top cell
  EXPECT_NEAR(PressureAtCellLevel(bottom, top), 50.0, 1e-9);
  Czcenter[bottom] = saved;
  // The vertical gradient at the top cell is the one-sided difference to the cell below.
  EXPECT_NEAR(CellGradient(Cf_new, 3, top), 2.0, 1e-12);
  EXPECT_NEAR(CellGradient(Cf_new, 1, top), 0.0, 1e-12);
  EXPECT_EQ(CellGradient(Cf_new, 4, top), 0.0);
}

TEST_F(FlowTerms, WorkerRunsTheDriverAndClearsTheComputingFlag) {
  iterGlobalMax = 5;
  Iter = 0;
  ComputingFlag = 1;  // taken by the window command before the worker starts
  ComputeWaterFlowThread();
  EXPECT_EQ(ComputingFlag.load(), 0);
  EXPECT_EQ(Iter.load(), 5);
  EXPECT_NE(Log().find("Iter: 5, Resid:"), std::string::npos);
}

TEST_F(FlowTerms, OuterStepsClampTheRelaxationFactors) {
  // A velocity factor of 0 and a pressure factor of 3 from K 3 would divide by zero and
  // overshoot: every outer step takes the clamped factors of the flow initialisation.
  Relaxation[1] = 0.0;
  Relaxation[4] = 3.0;
  iterGlobalMax = 3;
  Iter = 0;
  ComputeWaterFlowThread();
  EXPECT_DOUBLE_EQ(VelocityRelaxation, 0.001);
  EXPECT_DOUBLE_EQ(InvVelocityRelaxation, 1000.0);
  EXPECT_DOUBLE_EQ(PressureRelaxation, 0.001);
  for (int c = 1; c <= NoCells; ++c) ASSERT_TRUE(std::isfinite(Cxvel[c]) && std::isfinite(Cpres[c])) << c;
  Relaxation[1] = 0.8;
  Relaxation[4] = 0.2;
}

TEST_F(FlowTerms, WorkerRefusesTheSedimentMode) {
  FlagTSC = 1;
  EXPECT_EXIT(ComputeWaterFlowThread(), ::testing::ExitedWithCode(ExitStatus(-7)), "");
  FlagTSC = 0;
  EXPECT_NE(Log().find("Error in control file: Remove the F 37 data set when computing the water flow only\n"),
            std::string::npos);
}

}  // namespace

namespace {

// The momentum sources on F 206 threads are the serial ones: a term that the parallel path
// left out would show as a difference of the size of the term itself.
class ThreadedSources : public GridCase {
 protected:
  std::vector<double> RunV(const std::string& extra) {
    ChannelCase c;
    c.nx = 12;
    c.ny = 4;
    c.nz = 4;
    c.dx = 1.0;
    c.dy = 1.0;
    c.depth = 0.4;
    c.discharge = 200.0;
    // 80 iterations bring the threaded run well within 5 % of the effect of the serial one.
    Load(ChannelControl(c, "F 2 UW\nK 1 80\n" + extra), {{"unstruc", ChannelUnstruc(c)}});
    EXPECT_EQ(ReadUnstructure(), 0) << Log();
    Iter = 0;
    FluxesInitialised = 0;
    SetActiveRange();
    ComputeWaterFlowThread();
    return std::vector<double>(Cyvel, Cyvel + NoCells + 1);
  }
};

TEST_F(ThreadedSources, WindAndCoriolisActOnEveryThreadSetting) {
  for (const char* term : {"F 52 10 0 1\n", "F 51 0.01\n"}) {
    const std::vector<double> none = RunV("");
    const std::vector<double> serial = RunV(term);
    const std::vector<double> threaded = RunV(std::string(term) + "F 206 3\n");
    double effect = 0.0, diff = 0.0;
    for (size_t c = 1; c < serial.size(); ++c) {
      effect = std::max(effect, std::fabs(serial[c] - none[c]));
      diff = std::max(diff, std::fabs(threaded[c] - serial[c]));
    }
    EXPECT_GT(effect, 1e-4) << term;
    EXPECT_LT(diff, 0.05 * effect) << term << " effect " << effect;
  }
}

}  // namespace

namespace {

// Checkpoint 3 of the pressure step: a worker whose PauseFlag is 3 stops after the first
// pressure-correction solve, shows "PauseFlag = 3", and goes on when the flag is cleared.
TEST_F(FlowTerms, PauseCheckpointThreeHoldsTheWorker) {
  MarkWindowThread();  // a window exists to release the worker
  iterGlobalMax = 3;
  Iter = 0;
  PauseFlag = 3;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    ComputeWaterFlowThread();
    done = true;
  });
  for (int k = 0; k < 5000 && GetStatusText() != "PauseFlag = 3"; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(GetStatusText(), "PauseFlag = 3");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load());
  EXPECT_EQ(Iter.load(), 1);
  EXPECT_EQ(ComputingFlag.load(), 1);
  PauseFlag = 0;
  worker.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(Iter.load(), 3);
  EXPECT_EQ(ComputingFlag.load(), 0);
}

}  // namespace

namespace {

// The pressure force of F 114 1 and 2 on a channel whose layers tilt (the bed falls 0.1 m per m
// along i). Without F 181 1 to 3 the weight of the water is no source of W, and the cell
// pressure is the piezometric head less a constant: still water has one pressure everywhere.
// These options added 9810 z to that pressure as if it held the hydrostatic part, so still
// water over a sloping bed felt 9810 x 0.1 Pa/m along i (on a river bed two columns ran
// upstream). With the weight carried (F 181 1) the pressure 9810 (h - z) of still water is
// what they difference with 9810 z. Either way still water feels no force, and a piezometric
// slope of 30 Pa/m gives 30 Pa/m times the volume (each cell a prism of trapezoid section).
class TiltedLayers : public GridCase {
 protected:
  void SetUp() override {
    ChannelCase c = FourByThreeChannel();
    c.slope = 0.1;
    c.bed = 2.0;
    Load(ChannelControl(c, "F 2 U\n"), {{"unstruc", ChannelUnstruc(c)}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    SetActiveRange();
  }
  void TearDown() override {
    F114Option = 0;
    F181Option = 0;
    GridCase::TearDown();
  }
};

TEST_F(TiltedLayers, PiezometricOptionsLeaveStillWaterStill) {
  const struct {
    const char* name;
    int f114, f181;
    double slope;                  // piezometric slope along i (Pa/m)
    double (*p)(double x, double z, double slope);
  } rows[] = {
      {"f114_1_without_weight_still", 1, 0, 0.0, [](double, double, double) { return 1500.0; }},
      {"f114_2_without_weight_still", 2, 0, 0.0, [](double, double, double) { return 1500.0; }},
      {"f114_1_weight_still", 1, 1, 0.0, [](double, double z, double) { return 9810.0 * (3.0 - z); }},
      {"f114_2_weight_still", 2, 1, 0.0, [](double, double z, double) { return 9810.0 * (3.0 - z); }},
      {"f114_1_without_weight_slope", 1, 0, 30.0, [](double x, double, double s) { return 1500.0 - s * x; }},
      {"f114_2_without_weight_slope", 2, 0, 30.0, [](double x, double, double s) { return 1500.0 - s * x; }},
  };
  for (const auto& r : rows) {
    F114Option = r.f114;
    F181Option = r.f181;
    for (int c = 1; c <= NoCells; ++c) {
      Cpres[c] = r.p(Cxcenter[c], Czcenter[c], r.slope);
      Csource[c] = 0.0;
    }
    EquationNo = 1;
    AddPressureForces(1, NoCells);
    double worst = 0.0;
    for (int c = 1; c <= NoCells; ++c) worst = std::max(worst, std::fabs(Csource[c] - r.slope * Cvolume[c]));
    EXPECT_LT(worst, 1e-8) << r.name;
  }
}

}  // namespace
