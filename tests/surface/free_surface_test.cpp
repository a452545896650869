// The free surface of a straight sloping channel (16 m x 2 m columns, 10 m wide, bed slope
// 1/1024, Strickler 50, frictionless side walls, so that it acts as a wide channel) moved by
// the reference-cell update F 36 0 during the steady flow computation, in process: the
// normal depth and a backwater curve against the Strickler formula and a standard-step
// computation, a reservoir at rest, and the mass balance of every cross-section, every
// regrid and the water volume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "common/sound_grid.h"
#include "control/kread.h"
#include "control/params.h"
#include "control/timei.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "solver/active_range.h"
#include "surface/surface.h"

namespace {

constexpr int kWidthPoints = 6;  // grid lines j = 1 .. 6, 2 m apart
constexpr double kDx = 16.0, kDy = 2.0, kWidth = 10.0, kSlope = 1.0 / 1024.0;

// "koosurf" of the channel: ni x 6 points, bed 10 - (i - 1)/64, water level level(i).
template <class Level>
std::string ChannelKoosurf(int ni, Level level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) {
      const double bed = 10.0 - (i - 1) / 64.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy, bed,
                    level(i, bed));
      text += line;
    }
  return text;
}

// The channel's control; `surface` chooses the free-surface algorithm (the reference-cell
// update by default), `extra` adds lines.
std::string ChannelControl(int ni, double q, int iterations, const std::string& surface = "F 36 0\nG 6 1 0 0 0.1 0.01\n",
                           const std::string& extra = "") {
  char text[600];
  std::snprintf(text, sizeof text,
                "T free surface channel\nG 1 %d 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\n"
                "F 91 %d 4\nK 1 %d 20\nF 2 YWX\n",
                ni + 2, q, q, ni, iterations);
  return text + surface + extra;
}

class FreeSurfaceChannel : public ::testing::Test {
 protected:
  // Generates the grid from "koosurf" and computes the flow to its end, as "F 2 YW" does.
  void Run(const std::string& control, const std::string& koosurf, const std::string& timei = "") {
    char cwd[4096];
    if (home_.empty() && getcwd(cwd, sizeof cwd)) home_ = cwd;
    dir_ = MakeTempCase("surface");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    WriteFile("control", control);
    WriteFile("koosurf", koosurf);
    if (!timei.empty()) WriteFile("timei", timei);
    ASSERT_TRUE(GenerateFromKoosurf());
    first_cells_ = NoCells;
    RunSteadyFlowFromRest();
  }
  void TearDown() override {
    if (!home_.empty()) (void)chdir(home_.c_str());
  }
  std::string Log() const { return ReadFile(dir_ + "/boogie"); }

  static double Depth(int i, int j) { return zval[i][j][znumber] - zval[i][j][1]; }
  // Discharge (m3/s) through the east faces of the cells of column line i.
  static double SectionDischarge(int i) {
    const BlockRecord& r = BlockTable[1];
    double q = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int c = static_cast<int>(zval[i][j][0]); c > 0; c = Ccellt[c]) {
        const int f = Csurfe[c];
        q += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f] / 1000.0;
      }
    return q;
  }
  // Every cross-section inside the channel carries q within 0.5 %.
  static void ExpectDischarge(double q) {
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart; i < r.iend; ++i) EXPECT_NEAR(SectionDischarge(i), q, 0.005 * q) << "section " << i;
  }
  // The grid after a regrid: the cell count of the first grid, no fault of the grid checks,
  // closed cells and shared faces, and each column's cells add up to its plan area times its
  // mean corner depth.
  void ExpectSoundGrid(bool sameCells = true) {
    if (sameCells) {
      EXPECT_EQ(NoCells, first_cells_);
    }
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(g.checkErrors, "");
    EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
    EXPECT_LT(g.worstClosure, 1e-12) << "cell " << g.worstClosureCell;
    EXPECT_LT(g.worstSharedFace, 1e-12) << "surface " << g.worstSharedSurface;
    for (int b = 1; b <= NoBedCells; ++b) {
      const int i = Bkooi[b], j = Bkooj[b];
      double v = 0.0, depth = 0.0;
      for (int c = Bcellb[b]; c > 0; c = Ccellt[c]) v += Cvolume[c];
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q) depth += 0.25 * Depth(p, q);
      EXPECT_NEAR(v, ColumnArea[i][j] * depth, 1e-9) << "column " << i << " " << j;
    }
  }
  // Every regrid of the run logged the cell count of the first grid.
  void ExpectRegridsKeptTheCells(int* regrids) {
    const std::string log = Log();
    const std::string same = "End Unstructure " + std::to_string(first_cells_) + " cells\n";
    int n = 0, all = 0;
    for (size_t at = log.find("End Unstructure "); at != std::string::npos; at = log.find("End Unstructure ", at + 1)) {
      ++all;
      if (log.compare(at, same.size(), same) == 0) ++n;
    }
    EXPECT_EQ(n, all);
    *regrids = all - 1;  // the first is the generation of task Y
  }
  // Least-squares slope of the water level along grid line j (over the grid points from
  // `first` to `last`, all of block 1 by default).
  static double SurfaceSlope(int j, int first = -1, int last = -1) {
    const BlockRecord& r = BlockTable[1];
    double sx = 0, sz = 0, sxx = 0, sxz = 0;
    int m = 0;
    for (int i = first < 0 ? r.istart - 1 : first; i <= (last < 0 ? r.iend : last); ++i) {
      const double x = xcoord[i][j], z = zval[i][j][znumber];
      sx += x, sz += z, sxx += x * x, sxz += x * z;
      ++m;
    }
    return (m * sxz - sx * sz) / (m * sxx - sx * sx);
  }

  std::string dir_, home_;
  int first_cells_ = 0;
};

// Q = 15.625 m3/s: Strickler's normal depth (Q / (50 x 10 / 32))^0.6 = 1.000 m, from a
// horizontal start surface 1 m deep at the outlet column and 0.711 m at the inflow.
TEST_F(FreeSurfaceChannel, NormalDepth) {
  const double q = 15.625;
  const double hn = std::pow(q / (50.0 * kWidth * std::sqrt(kSlope)), 0.6);
  ASSERT_NEAR(hn, 1.0, 1e-12);
  // The example case of the repository: its "control" and the "koosurf" of its script.
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/free_surface_channel/";
  const std::string koosurf = ChannelKoosurf(20, [](int, double) { return 10.7109375; });
  EXPECT_EQ(ReadFile(src + "koosurf"), koosurf);
  Run(ReadFile(src + "control"), ReadFile(src + "koosurf"));
  const std::string log = Log();
  ASSERT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  EXPECT_EQ(ErrorBreak.load(), 0);
  // The grid lines i = 4 .. 17 (grid points 4 .. 17 of the file) lie at the normal depth
  // within 1 %.
  for (int i = 4; i <= 17; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) EXPECT_NEAR(Depth(i, j), hn, 0.01 * hn) << i << " " << j;
  EXPECT_NEAR(-SurfaceSlope(4), kSlope, 0.1 * kSlope);
  // The reference column keeps its level: GlobZRef is the start level of the outlet column.
  EXPECT_NEAR(GlobZRef, 10.7109375, 1e-9);
  ExpectDischarge(q);
  // The shipped solver lines and RefRelax 1 settle the surface in a few updates.
  EXPECT_LT(Iter.load(), 2000);
  int regrids = 0;
  ExpectRegridsKeptTheCells(&regrids);
  EXPECT_GE(regrids, 3);
  ExpectSoundGrid();

  // One more update with the volume balance of F 287: the volume left in WaterVolumeBefore
  // is the volume before the change minus the volume after it. A larger relaxation makes the
  // change measurable.
  F287Option = 1;
  RefRelax = 1.0;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] += (Cxcenter[c] > 150.0 ? 20.0 : 0.0);
  const double before = ActiveWaterVolume();
  surface();
  const double after = ActiveWaterVolume();
  EXPECT_GT(before - after, 1.0);
  EXPECT_NEAR(WaterVolumeBefore, before - after, 1e-9 * before);
  ExpectSoundGrid();
}

// The surface solver switch (F 323 1) on the same channel from the same horizontal start.
// F 36 9 solves the conveyance equation for the levels: on every face it is Strickler's law
// with the face velocity, of which uniform flow at normal depth is the exact solution, so
// the depths meet the normal depth within 1 % and every grid line the bed slope within 2 %.
// The lateral coefficients (the lateral face velocity is only the floor of 1e-4 m/s) are
// about 1e6 times those along the channel; the line solver of F 343 2 moves the levels
// along i. F 36 0 (the levels from the pressures) and F 36 4 (the level-correction
// equation) meet the normal depth within 1 % and the slope within 5 % on every line (F 36 4's
// lines along the channel, coupled across only where the lateral velocity pointed towards a
// neighbour, settled up to 4.5 % apart). Every run carries Q through every cross-section and
// keeps the 380 cells of the first grid at every regrid.
class SolverSwitchChannel : public FreeSurfaceChannel {
 protected:
  // Depths on the lines 4 to 17 within `depth` of the normal depth, the slope of every grid
  // line j within `slope` of the bed slope.
  void ExpectNormalDepth(const std::string& surface, double depth, double slope) {
    const double q = 15.625, hn = 1.0;
    Run(ChannelControl(20, q, 60000, surface), ChannelKoosurf(20, [](int, double) { return 10.7109375; }));
    const std::string log = Log();
    ASSERT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
    for (int i = 4; i <= 17; ++i)
      for (int j = 1; j <= kWidthPoints; ++j) EXPECT_NEAR(Depth(i, j), hn, depth * hn) << i << " " << j;
    for (int j = 1; j <= kWidthPoints; ++j)
      EXPECT_NEAR(-SurfaceSlope(j, 4, 17), kSlope, slope * kSlope) << j;
    ExpectDischarge(q);
    int regrids = 0;
    ExpectRegridsKeptTheCells(&regrids);
    EXPECT_GT(regrids, 10);
    EXPECT_EQ(first_cells_, 380);
    ExpectSoundGrid();
  }
};

TEST_F(SolverSwitchChannel, ConveyanceLevels) { ExpectNormalDepth("F 36 9\nF 323 1\nF 343 2\nG 6 1 0 0 0.1 0.01\n", 0.01, 0.02); }
TEST_F(SolverSwitchChannel, LevelCorrectionEquation) { ExpectNormalDepth("F 36 4\nF 323 1\nG 6 1 0 0 0.1 0.01\n", 0.01, 0.05); }
// The driver's own equations (without the switch): the eight-neighbour corrections of F 36 8
// and the four-neighbour corrections of F 36 4 meet the normal depth within 1 % and the slope
// within 5 % on every line, as with the weight form F 278 2 (a floor of 0.1 under every
// weight). F 36 4's lines along the channel are coupled across by the small weight of a
// neighbour at right angles to slow flow; when that weight hung on the sign of the lateral
// velocity, line j = 5 settled 5.1 % low near the outlet.
TEST_F(SolverSwitchChannel, DriverFourNeighbourEquation) { ExpectNormalDepth("F 36 4\nG 6 1 0 0 0.1 0.01\n", 0.01, 0.05); }
TEST_F(SolverSwitchChannel, DriverFourNeighbourEquationCoupledLaterally) {
  ExpectNormalDepth("F 36 4\nF 278 2\nG 6 1 0 0 0.1 0.01\n", 0.01, 0.05);
}
TEST_F(SolverSwitchChannel, DriverEightNeighbourEquation) { ExpectNormalDepth("F 36 8\nG 6 1 0 0 0.1 0.01\n", 0.01, 0.05); }
TEST_F(SolverSwitchChannel, LevelsFromPressure) { ExpectNormalDepth("F 36 0\nF 323 1\nG 6 1 0 0 0.1 0.01\n", 0.01, 0.05); }

// The same channel and horizontal start with the block correction and relaxations that
// cases/free_surface_channel ships and RefRelax 1.0: the reference-cell and corner-level
// updates, the driver's level equations with and without the switch, the switch's
// conveyance equation and the backwater levels each meet the normal depth within 1 % on
// every grid point of the lines 4 to 17, and carry Q through every section.
class ShippedSolverLevels : public FreeSurfaceChannel, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedSolverLevels, MeetTheNormalDepthWithinOnePercent) {
  const double q = 15.625, hn = 1.0;
  const std::string lines =
      std::string(GetParam()) + "G 6 1 0 0 1.0 0.01\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n";
  Run(ChannelControl(20, q, 20000, lines), ChannelKoosurf(20, [](int, double) { return 10.7109375; }));
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  EXPECT_EQ(ErrorBreak.load(), 0);
  for (int i = 4; i <= 17; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) EXPECT_NEAR(Depth(i, j), hn, 0.01 * hn) << i << " " << j;
  ExpectDischarge(q);
  ExpectSoundGrid();
}

INSTANTIATE_TEST_SUITE_P(Methods, ShippedSolverLevels,
                         ::testing::Values("F 36 0\n", "F 36 2\n", "F 36 4\n", "F 36 7\n", "F 36 8\n",
                                           "F 36 4\nF 323 1\n", "F 36 7\nF 323 1\n", "F 36 8\nF 323 1\n",
                                           "F 36 9\nF 323 1\nF 343 2\n", "F 36 30\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Water volume of block 1 from the grid-point levels: each column's plan area times the mean
// wet depth of its four corners.
double BlockWaterVolume() {
  const BlockRecord& r = BlockTable[1];
  double v = 0.0;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      double d = 0.0;
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q) d += 0.25 * std::max(zval[p][q][znumber] - zval[p][q][1], 0.0);
      v += d * (xcoord[i][j] - xcoord[i - 1][j]) * (ycoord[i][j] - ycoord[i][j - 1]);
    }
  return v;
}

// The flux level change (F 36 5) in a transient run of 600 s in steps of 0.5 s, the inflow
// equal to the outflow: the water volume stays within 0.5 % of its start, and on a channel
// started at its normal depth every depth stays within 3 % of it (a storage of time step x
// area in place of area / time step lost 12 % of the volume; the discharge of the inflow and
// outflow faces left out of the balance drained the inflow column and raised the outlet by
// 0.9 m). The channel with a dry bank (the bed rising 0.25 m a grid line across) started 1 m
// deep parallel to its bed kept its volume as well, but its surface stays where it started, 0.14
// m over the reach where the flow's steady surface (F 36 2) rises 0.21 m: such a run now stops at
// its end (tests/surface/transient_volume_test.cpp, the bank rows of F 36 5).
TEST_F(FreeSurfaceChannel, FluxLevelsKeepTheVolume) {
  for (const double bank : {0.0}) {
    const double q = bank > 0.0 ? 6.0 : 15.625;
    std::string koosurf;
    char line[160];
    for (int i = 1; i <= 10; ++i)
      for (int j = 1; j <= kWidthPoints; ++j) {
        const double bed = 10.0 - (i - 1) / 64.0;
        std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy,
                      bed + bank * (j - 1), bed + 1.0);
        koosurf += line;
      }
    Run(ChannelControl(10, q, 1200, "F 36 5\nF 33 0.5 10\n"), koosurf);
    EXPECT_EQ(ErrorBreak.load(), 0);
    EXPECT_NEAR(stimet, 600.0, 1e-6);
    const double start = bank > 0.0 ? 576.0 : 1440.0;  // 144 m x (10 m or 4 m) x 1 m
    EXPECT_NEAR(BlockWaterVolume(), start, 0.005 * start) << bank;
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        const double d = Depth(i, j);
        ASSERT_FALSE(std::isnan(d)) << i << " " << j;
        if (bank == 0.0) {
          EXPECT_NEAR(d, 1.0, 0.03) << i << " " << j;
        } else if (j <= 4) {
          EXPECT_GT(d, 0.0) << i << " " << j;  // the points wet at the start
        }
      }
  }
}

// Depth at distance `upstream` above a section of depth h0, by the standard-step method:
// the energy equation between sections 0.5 m apart with the mean of the two friction slopes
// of the Strickler formula, for a wide channel (hydraulic radius = depth).
double StandardStepDepth(double q_per_width, double h0, double upstream) {
  const double k = 50.0, g = 9.81, L = 0.5;
  auto sf = [&](double h) { return std::pow(q_per_width / (k * std::pow(h, 5.0 / 3.0)), 2.0); };
  auto energy = [&](double h) { return h + q_per_width * q_per_width / (2.0 * g * h * h); };
  double h = h0;
  for (int n = 0; n < static_cast<int>(std::lround(upstream / L)); ++n) {
    // Bed one step higher upstream: E(hu) + S0 L = E(h) + (Sf(hu) + Sf(h)) L / 2.
    double hu = h;
    for (int it = 0; it < 40; ++it) {
      const double f = energy(hu) + kSlope * L - energy(h) - 0.5 * (sf(hu) + sf(h)) * L;
      const double d = 1e-7;
      const double fd = energy(hu + d) + kSlope * L - energy(h) - 0.5 * (sf(hu + d) + sf(h)) * L;
      hu -= f * d / (fd - f);
    }
    h = hu;
  }
  return h;
}

// A backwater curve: Q = 10.772 m3/s (normal depth 0.800 m) held 1 m deep at the outlet
// column (x = 296 m) by the reference level; the start surface parallel to the bed. The
// depths follow the standard-step profile within 0.03 m and fall monotonically upstream.
TEST_F(FreeSurfaceChannel, BackwaterCurve) {
  const double q = 10.772;
  EXPECT_NEAR(std::pow(q / (50.0 * kWidth * std::sqrt(kSlope)), 0.6), 0.800, 5e-4);
  Run(ChannelControl(20, q, 60000), ChannelKoosurf(20, [](int, double bed) { return bed + 1.0; }));
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  EXPECT_NEAR(GlobZRef, 10.0 - 18.5 / 64.0 + 1.0, 1e-9);
  double previous = 1e9;
  for (int i : {19, 17, 13, 9, 5, 1}) {
    const double expected = StandardStepDepth(q / kWidth, 1.0, 296.0 - (i - 1) * kDx);
    for (int j = 1; j <= kWidthPoints; ++j) EXPECT_NEAR(Depth(i, j), expected, 0.03) << i << " " << j;
    EXPECT_LT(Depth(i, 4), previous) << i;
    previous = Depth(i, 4);
  }
  ExpectDischarge(q);
  int regrids = 0;
  ExpectRegridsKeptTheCells(&regrids);
  EXPECT_GT(regrids, 40);  // the late updates that move no column noticeably keep the grid
  ExpectSoundGrid();
}

// The backwater levels of F 36 30 in the flow computation (a standard step from the reference
// level at the top of the outlet column): from the horizontal start every grid point of the
// reach meets the normal depth within 1 % (the march once crept to the normal depth plus one
// bed step), and from a start 0.5 m above it, held 1.5 m deep at the outlet column, every line
// lies within 1 cm of the standard-step M1 curve.
TEST_F(FreeSurfaceChannel, BackwaterLevelsInTheFlow) {
  const double q = 15.625;
  Run(ChannelControl(20, q, 60000, "F 36 30\nG 6 1 0 0 0.1 0.01\n"), ChannelKoosurf(20, [](int, double) { return 10.7109375; }));
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  for (int i = 4; i <= 17; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) EXPECT_NEAR(Depth(i, j), 1.0, 0.01) << i << " " << j;
  ExpectDischarge(q);
  ExpectSoundGrid();

  Run(ChannelControl(20, q, 60000, "F 36 30\nG 6 1 0 0 0.1 0.01\n"), ChannelKoosurf(20, [](int, double bed) { return bed + 1.5; }));
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  for (int i = 1; i <= 20; ++i) {
    const double expected = StandardStepDepth(q / kWidth, 1.5, 296.0 - (i - 1) * kDx);
    for (int j = 1; j <= kWidthPoints; ++j) EXPECT_NEAR(Depth(i, j), expected, 0.01) << i << " " << j;
  }
  ExpectDischarge(q);
  ExpectSoundGrid();
}

// A reservoir at rest: flat bed, 4 m deep, Q = 0.4 m3/s (0.01 m/s, friction drop below
// 1e-5 m): the surface stays level and the water still.
TEST_F(FreeSurfaceChannel, ReservoirAtRest) {
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f 10 14\n", i, j, (i - 1) * kDx, (j - 1) * kDy);
      koosurf += line;
    }
  Run(ChannelControl(20, 0.4, 40000), koosurf);
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  const BlockRecord& r = BlockTable[1];
  const double outlet = zval[r.iend][4][znumber];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) EXPECT_NEAR(zval[i][j][znumber], outlet, 0.001) << i << " " << j;
  for (int i = 10; i <= 15; ++i)
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int c = static_cast<int>(zval[i][j][0]); c > 0; c = Ccellt[c]) {
        EXPECT_LT(std::fabs(Cyvel[c]), 2e-5) << i << " " << j;
        EXPECT_LT(std::fabs(Czvel[c]), 2e-5) << i << " " << j;
      }
  ExpectDischarge(0.4);
  int regrids = 0;
  ExpectRegridsKeptTheCells(&regrids);
  EXPECT_GT(regrids, 0);
  ExpectSoundGrid();
}

// The surface-cell method (F 36 16) in a transient run of the channel, the downstream level
// rising in "timei" from 10.7109375 m at 0 s to 10.9109375 m at 100 s: 20 steps of 1 s, each
// ending in the update with its four trace lines; the outflow side follows the series, and
// the grid of the last regrid is sound (the grid checks and metric, which ends the run on a
// cell without volume, have passed every regrid on the way).
TEST_F(FreeSurfaceChannel, SurfaceCellsInATransientRun) {
  const double q = 15.625;
  Run(ChannelControl(20, q, 20, "F 36 16\nF 33 1 10\nF 521 1\nF 1 A\n"),
      ChannelKoosurf(20, [](int, double) { return 10.7109375; }),
      "I 0 15.625 15.625 0 10.7109375\nI 100 15.625 15.625 0 10.9109375\n");
  const std::string log = Log();
  EXPECT_EQ(log.find("rror"), std::string::npos) << log;
  for (const char* line : {"In surface_tfs-1\n", "In surface_tfs-2\n", "In surface_tfs-3\n", "End surface_tfs\n"}) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    EXPECT_EQ(n, 20) << line << Tail(dir_ + "/boogie", 2000);
  }
  EXPECT_NEAR(stimet, 20.0, 1e-9);
  const BlockRecord& r = BlockTable[1];
  for (int j = r.jstart - 1; j <= r.jend; ++j) EXPECT_NEAR(zval[r.iend][j][znumber], 10.7109375 + 0.2 * 0.2, 1e-9) << j;
  ExpectSoundGrid(false);
}

}  // namespace
