// Regrids that change the cell counts of a steady run keep the flow: right after the regrid
// no velocity exceeds twice the largest before it, every cross-section carries the inflow
// within its relative change of wetted area plus 1 %, and the run goes on to convergence.
// The channel: 8 x 4 columns of 8 m x 2 m, bed slope 1/400, Strickler 40, the last column
// line a bank 0.45 m above the bed, computed in process under a fixed surface; the levels are
// then raised by enough to add a layer and lowered until the bank falls dry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_shared.h"
#include "flow/flow_state.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "surface/surface.h"

namespace {

constexpr int kNi = 9, kNj = 6;  // grid points
constexpr double kDx = 8.0, kDy = 2.0, kSlope = 1.0 / 400.0, kQ = 1.2;

// The bank: grid lines j = 4, 5 and 6 stand 0.22, 0.55 and 0.75 m above the channel's bed.
double Bed(int i, int j) {
  constexpr double bank[kNj + 1] = {0.0, 0.0, 0.0, 0.0, 0.22, 0.55, 0.75};
  return 10.0 - (i - 1) * kDx * kSlope + bank[j];
}

std::string Koosurf(double depth, int ni = kNi) {
  std::string text;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= kNj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy, Bed(i, j),
                    Bed(i, 1) + depth);
      text += line;
    }
  return text;
}

// `solver`: further solver lines (K 3, K 5 ...) after the task letters.
std::string Control(int iterations, int ni = kNi, const char* solver = "") {
  char text[400];
  std::snprintf(text, sizeof text,
                "T regrid cell counts\nG 1 %d %d 7 1\nW 1 40\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nK 1 %d 20\n"
                "F 2 YWX\n%s",
                ni + 2, kNj + 2, kQ, kQ, iterations, solver);
  return text;
}

// The flow as a hydraulic engineer would look at it right before and right after a regrid.
struct FlowPicture {
  int cells = 0;
  double vmax = 0.0;
  std::vector<double> q, area;  // discharge (m3/s) and wetted area (m2) of grid lines i
};

FlowPicture Picture() {
  FlowPicture p;
  p.cells = NoCells;
  for (int c = 1; c <= NoCells; ++c)
    p.vmax = std::max(p.vmax, std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c] + Czvel[c] * Czvel[c]));
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart; i < r.iend; ++i) {
    double q = 0.0, a = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int c = static_cast<int>(zval[i][j][0]); c > 0; c = Ccellt[c]) {
        const int f = Csurfe[c];
        q += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f] / 1000.0;
        a += Fareas[f];
      }
    p.q.push_back(q);
    p.area.push_back(a);
  }
  return p;
}

class RegridCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) home_ = cwd;
    dir_ = MakeTempCase("regrid_counts");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    if (!home_.empty()) (void)chdir(home_.c_str());
  }
  std::string Log() const { return ReadFile(dir_ + "/boogie"); }
  int Converged() const {
    const std::string log = Log();
    int n = 0;
    for (size_t at = log.find("Solution converged"); at != std::string::npos; at = log.find("Solution converged", at + 1)) ++n;
    return n;
  }

  // Generates the grid and computes the flow from rest, as "F 2 YW" does.
  void Start(double depth) { Start(Control(10000), Koosurf(depth)); }
  void Start(const std::string& control, const std::string& koosurf) {
    WriteFile("control", control);
    WriteFile("koosurf", koosurf);
    ASSERT_TRUE(GenerateFromKoosurf());
    RunSteadyFlowFromRest();
    ASSERT_EQ(Converged(), 1) << Tail(dir_ + "/boogie", 2000);
  }

  // Moves the water levels of the grid lines i = from .. to (every line by default) by dz and
  // regrids as the surface update does: the flow right before and right after the regrid.
  static std::pair<FlowPicture, FlowPicture> RaiseAndRegrid(double dz, int from = 0, int to = 1 << 20) {
    const FlowPicture before = Picture();
    for (int i = std::max(from, 0); i <= std::min(to, inumber + 1); ++i)
      for (int j = 0; j <= jnumber + 1; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = zval[i][j][znumber] + dz;
    RegridAfterSurface();
    return {before, Picture()};
  }

  // On a flow that is not yet steady each section is held to what it carried before the
  // regrid: its discharge changes by no more than its wetted area plus 1 %.
  static void ExpectSectionsKept(const FlowPicture& before, const FlowPicture& after) {
    ASSERT_EQ(after.q.size(), before.q.size());
    for (size_t k = 0; k < after.q.size(); ++k) {
      const double change = std::fabs(after.area[k] - before.area[k]) / before.area[k];
      EXPECT_LE(std::fabs(after.q[k] - before.q[k]) / std::fabs(before.q[k]), change + 0.01)
          << "section " << k << ", area change " << change;
    }
  }

  // Every section carries the inflow within its relative change of wetted area plus 1 %.
  static void ExpectInflowCarried(const FlowPicture& before, const FlowPicture& after) {
    ASSERT_EQ(after.q.size(), before.q.size());
    for (size_t k = 0; k < after.q.size(); ++k) {
      const double change = std::fabs(after.area[k] - before.area[k]) / before.area[k];
      EXPECT_LE(std::fabs(after.q[k] - kQ) / kQ, change + 0.01) << "section " << k << ", area change " << change;
    }
  }

  // Moves the water levels of the grid lines from .. to (every line by default) by dz, regrids
  // as the surface update does, checks the flow right after it and in the face fluxes the flow
  // driver computes before its first momentum equations on the new grid, and computes on to
  // convergence.
  void MoveLevels(double dz, int* cellsAfter, int from = 0, int to = 1 << 20) {
    const auto [before, after] = RaiseAndRegrid(dz, from, to);
    *cellsAfter = after.cells;
    EXPECT_LE(after.vmax, 2.0 * before.vmax);
    EXPECT_GT(after.vmax, 0.5 * before.vmax);
    ExpectInflowCarried(before, after);
    RefreshAfterRegrid();
    ExpectInflowCarried(before, Picture());
    const int converged = Converged();
    Iter = 0;
    WaterSolveMultiblock();
    EXPECT_EQ(Converged(), converged + 1) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
    const FlowPicture end = Picture();
    for (size_t k = 0; k < end.q.size(); ++k) EXPECT_NEAR(end.q[k], kQ, 0.005 * kQ) << "section " << k;
  }

  std::string dir_, home_;
};

// The channel of 8 and of 15 column lines along, with the data sets' default solver settings
// and with the block correction and relaxations the example channel ships.
struct ChannelRun {
  int ni;
  const char* solver;
};
void PrintTo(const ChannelRun& run, std::ostream* os) {
  *os << run.ni - 1 << " column lines, " << (run.solver[0] ? "example's solver lines" : "default solver settings");
}
class RegridCountsOnChannels : public RegridCounts, public ::testing::WithParamInterface<ChannelRun> {};

TEST_P(RegridCountsOnChannels, ALayerAddedAndABankDriedKeepTheFlow) {
  Start(Control(10000, GetParam().ni, GetParam().solver), Koosurf(0.6, GetParam().ni));
  const int first = NoCells;
  // The last column line, over the upper bank, is wet at the start.
  const BlockRecord& r = BlockTable[1];
  EXPECT_GT(static_cast<int>(zval[r.istart][r.jend][0]), 0);
  int cells = 0;
  MoveLevels(0.03, &cells);
  EXPECT_GT(cells, first);
  MoveLevels(-0.1, &cells);
  EXPECT_LT(cells, first);
  EXPECT_EQ(static_cast<int>(zval[r.istart][r.jend][0]), 0);
}

constexpr const char* kExampleSolver = "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n";
INSTANTIATE_TEST_SUITE_P(Channels, RegridCountsOnChannels,
                         ::testing::Values(ChannelRun{kNi, ""}, ChannelRun{16, ""}, ChannelRun{kNi, kExampleSolver},
                                           ChannelRun{16, kExampleSolver}));

// The same channel in the middle of its computation, where the face fluxes still carry a large
// pressure-weighted part: a layer added after 150 iterations changes no section's discharge by
// more than its change of wetted area plus 1 % of what it carried before. With the data sets'
// defaults and with the example's solver lines. (The 15-line channel with the defaults changed
// a section by 9.3 % for 7.0 % of area while the regrid threw the momentum coefficients away.
// Earlier still, after 30 or 60 iterations, a section changes by up to 14.6 % and 8.0 %.)
TEST_P(RegridCountsOnChannels, DevelopingFlowKeepsItsSections) {
  WriteFile("control", Control(150, GetParam().ni, GetParam().solver));
  WriteFile("koosurf", Koosurf(0.6, GetParam().ni));
  ASSERT_TRUE(GenerateFromKoosurf());
  RunSteadyFlowFromRest();
  ASSERT_EQ(ErrorBreak.load(), 0);
  const auto [before, after] = RaiseAndRegrid(0.03);
  EXPECT_GT(after.cells, before.cells);
  ExpectSectionsKept(before, after);
}

// Levels moved over a part of the channel only, so that the columns there change their cell
// counts while their neighbours keep theirs: the cell count steps from one column to the next
// where it did not before, and the faces at the step join other cells than before (a face that
// had no cell beyond its neighbour now has one, and with it a pressure-weighted part). Right
// after the regrid, and in the fluxes the first momentum equations on the new grid are built
// with, every section still carries the inflow within its change of wetted area plus 1 %, and
// the run converges again. (The face fluxes as the new cells give them changed the section
// beside the step by 3.1 % of the inflow with no change of its area, where the upper reach
// fell, and by 3.1 % where the last two grid lines fell.) One grid line whose level falls by
// half the depth reshapes the cells on both sides of it without changing a cell count, and
// changed the sections beside it by 3.1 %.
struct ReachMove {
  const char* name;
  int from, to;  // grid lines i
  double dz;
  bool counts;  // the regrid changes the cell count
};
void PrintTo(const ReachMove& move, std::ostream* os) { *os << move.name; }
class RegridCountSteps : public RegridCounts, public ::testing::WithParamInterface<ReachMove> {};

TEST_P(RegridCountSteps, SectionsKeepTheInflowAtTheStep) {
  Start(0.6);
  const int first = NoCells;
  int cells = 0;
  MoveLevels(GetParam().dz, &cells, GetParam().from, GetParam().to);
  EXPECT_EQ(cells != first, GetParam().counts) << first << " cells before, " << cells << " after";
}

INSTANTIATE_TEST_SUITE_P(Reaches, RegridCountSteps,
                         ::testing::Values(ReachMove{"UpperReachFalls", 0, 4, -0.3, true},
                                           ReachMove{"OutletLinesFall", 8, 10, -0.25, true},
                                           ReachMove{"UpperReachRises", 0, 5, 0.4, true},
                                           ReachMove{"OneLineFalls", 5, 5, -0.3, false}),
                         [](const ::testing::TestParamInfo<ReachMove>& info) { return std::string(info.param.name); });

// A lake 152 m long, 1 m deep over a flat bed, with a bank rising across it from 0.4 m under
// the surface to 0.8 m above it, so that its wet edge lies inside a column line; the surface
// follows the reference-cell update (F 36 0) with a through-flow of 1e-3 m3/s. Every level
// stays within 1 mm of its start, no regrid changes the cell count, and no current exceeds
// three times the through-flow's mean speed.
TEST_F(RegridCounts, LakeWithADryBankStaysAtRest) {
  const double q = 0.001, level = 11.0;
  const double bed[8] = {0.0, 10.0, 10.0, 10.0, 10.0, 10.6, 11.2, 11.8};
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 7; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * 8.0, (j - 1) * 2.0, bed[j], level);
      koosurf += line;
    }
  Start("T lake\nG 1 22 9 7 1\nW 1 40\nF 70 1\nF 314 1 1\nF 237 1 0.001\nF 237 2 0.001\nF 91 20 3\nK 1 40000 20\n"
        "F 2 YWX\nF 36 0\nG 6 1 0 0 0.1 0.01\n",
        koosurf);
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 7; ++j) EXPECT_NEAR(zval[i][j][znumber], level, 0.001) << i << " " << j;
  const std::string log = Log();
  const std::string first = log.substr(log.find("End Unstructure "), log.find(" cells", log.find("End Unstructure ")) - log.find("End Unstructure "));
  int regrids = 0;
  for (size_t at = log.find("End Unstructure "); at != std::string::npos; at = log.find("End Unstructure ", at + 1), ++regrids)
    EXPECT_EQ(log.compare(at, first.size() + 6, first + " cells"), 0) << log.substr(at, 30);
  EXPECT_GT(regrids, 5);
  const FlowPicture p = Picture();
  const double area = p.area[p.area.size() / 2];
  EXPECT_GT(area, 7.0);  // the channel part and the wet part of the bank
  EXPECT_LE(p.vmax, 3.0 * q / area);
}

// Bad levels end the run with a line that says what is wrong: a level that is not a number,
// levels that leave no water anywhere (in a surface update and at the start).
TEST_F(RegridCounts, LevelsThatLeaveNoFlowEndTheRun) {
  Start(0.6);
  EXPECT_EXIT(
      {
        zval[4][3][znumber] = std::nan("");
        RegridAfterSurface();
      },
      ::testing::ExitedWithCode(157), "");
  EXPECT_NE(Log().find("Error in surface update: the water level of grid point (4, 3) is not a number"), std::string::npos);
  // The grid generator refuses to go on with a grid without cells.
  EXPECT_EXIT(
      {
        for (int i = 0; i <= inumber + 1; ++i)
          for (int j = 0; j <= jnumber + 1; ++j) zval[i][j][znumber] = zval[i][j][1] - 0.1;
        RegridAfterSurface();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_NE(Log().find("Warning: No cells were generated in grid"), std::string::npos);

  // At the start the "koosurf" reader refuses a surface below the bed everywhere.
  const std::string dir = MakeTempCase("regrid_counts_dry");
  WriteFile(dir + "/control", Control(100));
  WriteFile(dir + "/koosurf", Koosurf(-0.1));
  EXPECT_EQ(RunBatch(dir), 252);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error in koosurf file: the water level lies below the bed at every grid point"),
            std::string::npos);
  EXPECT_EQ(log.find("Solution converged"), std::string::npos);
}

// "koosurf" of a straight channel of ni x nj grid points, dx apart along it and 2 m across,
// whose bed falls from 10 m by drop from one grid line to the next, under a horizontal start
// surface at level.
std::string HorizontalStart(int ni, int nj, double dx, double drop, double level) {
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %g %g %.6f %.6f\n", i, j, (i - 1) * dx, (j - 1) * 2.0, 10 - (i - 1) * drop,
                    level);
      koosurf += line;
    }
  return koosurf;
}

// Runs korvu-batch on the case and expects it to end 0 with "Solution converged"; its log.
std::string RunToConvergence(const std::string& dir, const std::string& koosurf, const std::string& control) {
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control", control);
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 2000);
  return log;
}

// A steady run of korvu-batch on a 348 m channel (12 m wide, slope 1/500, Strickler 40,
// 14.8 m3/s) from a horizontal start surface: the reference-cell update deepens the upper
// reach, so the regrids add cells (648 at the start) while the flow is being computed. The
// run converges and every cross-section carries the inflow.
TEST(RegridCountsBatch, DeepeningReachConverges) {
  const std::string dir = MakeTempCase("regrid_counts_batch");
  const std::string log = RunToConvergence(dir, HorizontalStart(30, 7, 12.0, 0.024, 10.616),
                                           "G 1 32 9 6 1\nW 1 40\nF 70 1\nF 314 1 1\nF 237 1 14.799245\n"
                                           "F 237 2 14.799245\nF 91 30 4\nK 1 400000 20\nF 2 YWX\nF 36 0\n"
                                           "G 6 1 0 0 0.1 0.01\n");
  std::vector<int> counts;
  for (size_t at = log.find("End Unstructure "); at != std::string::npos; at = log.find("End Unstructure ", at + 1)) {
    const int n = std::atoi(log.c_str() + at + 16);
    if (counts.empty() || counts.back() != n) counts.push_back(n);
  }
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(counts.front(), 648);
  EXPECT_GT(counts.back(), counts.front());
}

// The free-surface example's lines with the whole update step (corner-level update every 20
// iterations with RefRelax 1.0, the slope bound F 148 0.7, the K 3 and K 5 lines) on a 304 m channel 10 m wide at 1/512,
// Strickler 50, 15.625 m3/s (Keulegan's normal depth 0.81 m), from a horizontal start at the
// outlet column's level: the upper reach starts 0.23 m deep at Froude 4.6. Its first update
// lifts that reach to several times its depth; the momentum coefficients carried onto those
// larger cells made their face fluxes' pressure part grow with the square of the face area,
// and the run diverged at iteration 24. The run converges.
TEST(RegridCountsBatch, ShallowFastStartConvergesWithTheWholeUpdateStep) {
  const std::string dir = MakeTempCase("regrid_shallow_start");
  RunToConvergence(dir, HorizontalStart(20, 6, 16.0, 16.0 / 512.0, 10.2308094),
                   "G 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 15.625\nF 237 2 15.625\nK 1 20000 20\n"
                   "F 2 YW\nF 148 0.7\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 36 2\nF 91 20 4\n"
                   "G 6 1 0 0 1.0 0.01\n");
}

// A transient run (time steps of 1 s, the levels held by the series) does the same: the layer
// added on the bank changes each section's discharge by no more than its wetted area (the
// field is not yet steady, so the change is measured against the discharge before the
// regrid), and 300 more steps carry the inflow through every section within 1 %.
TEST_F(RegridCounts, TransientRunKeepsTheFlow) {
  WriteFile("control", Control(300) + "F 33 1 20\n");
  WriteFile("koosurf", Koosurf(0.6));
  WriteFile("timei", "I 0 1.2 1.2 0 10.6\nI 100000 1.2 1.2 0 10.6\n");
  ASSERT_TRUE(GenerateFromKoosurf());
  ASSERT_NE(Cxvel_old, nullptr);
  RunSteadyFlowFromRest();
  ASSERT_EQ(ErrorBreak.load(), 0);
  const auto [before, after] = RaiseAndRegrid(0.03);
  EXPECT_GT(after.cells, before.cells);
  EXPECT_LE(after.vmax, 2.0 * before.vmax);
  ExpectSectionsKept(before, after);
  Iter = 0;
  WaterSolveMultiblock();
  EXPECT_EQ(ErrorBreak.load(), 0);
  const FlowPicture end = Picture();
  for (size_t k = 0; k < end.q.size(); ++k) EXPECT_NEAR(end.q[k], kQ, 0.01 * kQ) << "section " << k;
}

}  // namespace
