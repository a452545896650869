// A steady free-surface run reports "Solution converged" only on a settled surface: on two
// small sloping channels (18 x 5 columns, 380 cells) computed with solver settings under which
// the residuals fall below their limit long before the surface has found its levels, every run
// that reports convergence is continued, and the further iterations move no water level by
// more than 1 mm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/points.h"
#include "model/structured.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "surface/surface.h"

namespace {

// "koosurf" of ni x nj points dx x dy apart, the bed and the start level of each grid line i.
std::string LineKoosurf(int ni, int nj, double dx, double dy, const std::function<double(int)>& bed,
                        const std::function<double(int)>& level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * dx, (j - 1) * dy, bed(i),
                    level(i));
      text += line;
    }
  return text;
}

// "koosurf": 20 x 6 points 16 m x 2 m apart, bed falling 1/`fall` per point along i from
// 10 m, a horizontal start surface at `level`.
std::string Koosurf(double fall, double level) {
  return LineKoosurf(20, 6, 16.0, 2.0, [fall](int i) { return 10.0 - (i - 1) / fall; },
                     [level](int) { return level; });
}

// Writes "koosurf" into the case directory `dir` (the working directory), generates the grid
// and computes the steady flow from rest; the run must end without an error and converged.
void GenerateAndConverge(const std::string& dir, const std::string& koosurf) {
  WriteFile("koosurf", koosurf);
  ASSERT_TRUE(GenerateFromKoosurf());
  RunSteadyFlowFromRest();
  EXPECT_EQ(ErrorBreak.load(), 0);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 1500);
}

struct SettleCase {
  const char* name;
  double fall;       // bed drop per grid line is 1/fall m
  double level;      // start surface
  double q;          // m3/s
  const char* method;  // the level method's line
  const char* g6;    // the free-surface lines
};

class SettledSurface : public ::testing::TestWithParam<SettleCase> {
 protected:
  void TearDown() override {
    if (!home_.empty()) (void)chdir(home_.c_str());
  }
  std::string home_;
};

std::vector<double> Levels() {
  std::vector<double> z;
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) z.push_back(zval[i][j][znumber]);
  return z;
}

TEST_P(SettledSurface, ConvergedLevelsStayWhereFurtherIterationsPutThem) {
  const SettleCase& k = GetParam();
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) home_ = cwd;
  const std::string dir = MakeTempCase("settled");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  char control[800];
  // The example channel's corrections and relaxations, which converge a rigid lid fast.
  std::snprintf(control, sizeof control,
                "T settling channel\nG 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\n%s\n"
                "F 91 20 4\nK 1 4000 20\n%s\nF 2 YWX\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 263 2 1\n",
                k.q, k.q, k.method, k.g6);
  WriteFile("control", control);
  WriteFile("koosurf", Koosurf(k.fall, k.level));
  ASSERT_TRUE(GenerateFromKoosurf());
  RunSteadyFlowFromRest();
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(ErrorBreak.load(), 0);
  if (log.find("Solution converged") == std::string::npos) {
    // Not converged is an honest answer; the levels must then have been moving.
    EXPECT_NE(log.find("Solution not converged"), std::string::npos) << Tail(dir + "/boogie", 1500);
    return;
  }
  const std::vector<double> converged = Levels();
  // Continue the same flow for 1 000 further iterations in rounds of 20 (the update interval
  // of the run), the surface updated after each round whatever the residuals are, so that
  // the continuation does not rest on the convergence rule under test.
  for (int round = 0; round < 50; ++round) {
    iterGlobalMax = 19;
    Iter = 0;
    ErrorBreak = 0;
    WaterSolveMultiblock();
    ASSERT_EQ(ErrorBreak.load(), 0);
    surface();
  }
  const std::vector<double> later = Levels();
  ASSERT_EQ(later.size(), converged.size());
  double largest = 0.0;
  for (size_t p = 0; p < later.size(); ++p) largest = std::max(largest, std::fabs(later[p] - converged[p]));
  EXPECT_LE(largest, 0.001) << k.name;
}

// The example channel (slope 1/1024, normal depth 1 m) from a horizontal surface 0.29 m low at
// the inflow, with the shipped update residual 0.01 and with 1e-4, below which the residuals
// of the fast settings fall before the first update; and a steeper channel (1/512, normal
// depth 0.81 m) from a surface 0.3 m too high at the outlet. Each with the reference-cell
// update (F 36 0, RefRelax 0.1) and with the example's corner-level update (F 36 2, RefRelax
// 0.5, the surface slope bound F 148), which moves the levels every 20 iterations, and the
// same update taking the whole step the pressures ask for (RefRelax 1.0).
INSTANTIATE_TEST_SUITE_P(
    Channels, SettledSurface,
    ::testing::Values(SettleCase{"flat", 64.0, 10.7109375, 15.625, "F 36 0", "G 6 1 0 0 0.1 0.01"},
                      SettleCase{"flat_low_limit", 64.0, 10.7109375, 15.625, "F 36 0", "G 6 1 0 0 0.1 0.0001"},
                      // A negative update interval: the driver updates at the multiples of its size.
                      SettleCase{"flat_negative_interval", 64.0, 10.7109375, 15.625, "F 36 0",
                                 "G 6 1 0 0 0.1 0.01\nK 1 4000 -20"},
                      SettleCase{"steep_high", 32.0, 9.40625 + 1.11, 15.625, "F 36 0", "G 6 1 0 0 0.1 0.01"},
                      SettleCase{"example_flat", 64.0, 10.7109375, 15.625, "F 36 2", "G 6 1 0 0 0.5 0.01\nF 148 0.7"},
                      SettleCase{"example_steep_high", 32.0, 9.40625 + 1.11, 15.625, "F 36 2",
                                 "G 6 1 0 0 0.5 0.01\nF 148 0.7"},
                      SettleCase{"whole_step_flat", 64.0, 10.7109375, 15.625, "F 36 2",
                                 "G 6 1 0 0 1.0 0.01\nF 148 0.7"},
                      SettleCase{"whole_step_steep_high", 32.0, 9.40625 + 1.11, 15.625, "F 36 2",
                                 "G 6 1 0 0 1.0 0.01\nF 148 0.7"}),
    [](const ::testing::TestParamInfo<SettleCase>& i) { return std::string(i.param.name); });

// A steep rough channel (bed slope 1/512, Strickler 30, 0.9375 m3/s per metre) with the
// example's shipped lines, from a start 0.08 m below the outlet level upstream of the two
// outlet lines: 0.23 m deep at the inflow, where the flow is supercritical and the rigid-lid
// friction on the start asks for a level 8 m higher. Without a bound on the surface slope the
// first update takes that whole rise and the run diverges; with the example's F 148 it
// settles at the uniform depth of the roughness height the bed law takes,
// ks = (26 / 30)^6 = 0.424 m, by Keulegan's law U / u* = 5.75 log10(12.2 h / ks):
// 0.888 m (Strickler's formula, which parts from the log law where the depth is only twice
// ks, gives 0.812 m). The 3D flow on its four cells over the depth settles 1.3 % below it.
TEST(SettledSurface, SteepRoughChannelFromShallowStartReachesItsUniformDepth) {
  char cwd[4096];
  std::string home;
  if (getcwd(cwd, sizeof cwd)) home = cwd;
  const double q = 0.9375, slope = 1.0 / 512.0, ks = std::pow(26.0 / 30.0, 6.0);
  double lo = 0.1, hi = 3.0;
  for (int n = 0; n < 100; ++n) {
    const double h = 0.5 * (lo + hi);
    (h * std::sqrt(9.81 * h * slope) * 5.75 * std::log10(12.2 * h / ks) < q ? lo : hi) = h;
  }
  const double hn = 0.5 * (lo + hi);
  ASSERT_NEAR(hn, 0.888, 0.001);
  std::string control = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/free_surface_channel/control");
  for (auto [from, to] : {std::pair<std::string, std::string>{"W 1 50\n", "W 1 30\n"},
                          {"F 237 1 15.625\n", "F 237 1 9.375\n"},
                          {"F 237 2 15.625\n", "F 237 2 9.375\n"}}) {
    const size_t at = control.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    control.replace(at, from.size(), to);
  }
  ASSERT_NE(control.find("\nF 148 "), std::string::npos);
  const std::string dir = MakeTempCase("steeprough");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  WriteFile("control", control);
  // The outlet column (between grid lines 19 and 20, F 91 20 4) at the uniform depth.
  const double outlet = 10.0 - 18.5 / 32.0 + hn;
  GenerateAndConverge(dir, LineKoosurf(20, 6, 16.0, 2.0, [](int i) { return 10.0 - (i - 1) / 32.0; },
                                       [outlet](int i) { return i >= 19 ? outlet : outlet - 0.08; }));
  for (int i = 4; i <= 17; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(zval[i][j][znumber] - zval[i][j][1], hn, 0.02 * hn) << i << " " << j;
  if (!home.empty()) (void)chdir(home.c_str());
}

// A sill that chokes the flow, run with the free-surface example's own solver and level lines
// (read from its "control"): a channel 190 m long and 20 m wide (20 x 9 grid points 10 m x
// 2.5 m apart), bed slope 1/1000, Strickler 40, 25.3 m3/s, whose bed rises 0.6 m over the
// lines 6 to 10 and falls again to line 15. The critical depth of 1.265 m2/s, 0.546 m, is less
// than the 0.6 m rise: the crest is a control and the reach above it is held up. The start is
// horizontal at the outlet column's level, 0.19 m over the crest, where the rigid-lid flow is
// at Froude 5; the first updates must not lift the reach above the sill to the head that start
// asks for (taken whole, it was 2.33 m deep at line 3 and the run diverged). Reference: the
// energy level over the crest (its bed plus 1.5 times the critical depth) carried up to line 3
// by a standard step, once without friction and once with Strickler's friction slope. The
// depth at line 3 must lie between the two (1.30 and 1.39 m): the flow accelerating over the
// sill loses less than the uniform-flow friction of its depth.
TEST(SettledSurface, ExampleLinesHoldTheReachAboveAChokingSill) {
  char cwd[4096];
  std::string home;
  if (getcwd(cwd, sizeof cwd)) home = cwd;
  const double q = 25.3, width = 20.0, K = 40.0, S = 1e-3, dx = 10.0;
  auto bed = [&](int i) {
    double b = 10.0 - (i - 1) * dx * S;
    if (i >= 6 && i <= 10) b += 0.6 * (i - 5) / 5.0;
    if (i >= 11 && i <= 15) b += 0.6 * (15 - i) / 5.0;
    return b;
  };
  const double qw = q / width, hc = std::cbrt(qw * qw / 9.81);
  auto energy = [&](int i, double h) { return bed(i) + h + qw * qw / (2.0 * 9.81 * h * h); };
  auto depth_at_line3 = [&](double strickler_factor) {
    auto friction = [&](double h) { return strickler_factor * std::pow(qw / h / (K * std::pow(h, 2.0 / 3.0)), 2.0); };
    double h = hc, e = energy(10, hc);
    for (int i = 9; i >= 3; --i) {  // the subcritical branch of each step upstream
      double lo = hc, hi = 5.0;
      for (int n = 0; n < 200; ++n) {
        const double m = 0.5 * (lo + hi);
        (energy(i, m) - e - 0.5 * (friction(m) + friction(h)) * dx < 0.0 ? lo : hi) = m;
      }
      h = 0.5 * (lo + hi);
      e = energy(i, h);
    }
    return h;
  };
  const double lossless = depth_at_line3(0.0), rough = depth_at_line3(1.0);
  ASSERT_NEAR(lossless, 1.30, 0.01);
  ASSERT_NEAR(rough, 1.39, 0.01);

  std::string lines;
  {
    const std::string example = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/free_surface_channel/control");
    size_t at = 0;
    while (at < example.size()) {
      const size_t end = example.find('\n', at);
      const std::string line = example.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      for (const char* key : {"F 36 ", "G 6 ", "F 148 ", "K 3 ", "K 4 ", "K 5 "})
        if (line.rfind(key, 0) == 0) lines += line;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  ASSERT_NE(lines.find("F 36 "), std::string::npos);
  const std::string dir = MakeTempCase("sill");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  WriteFile("control", "T choking sill\nG 1 22 11 6 1\nW 1 40\nF 70 1\nF 314 1 1\nF 237 1 25.3\nF 237 2 25.3\n"
                       "F 91 20 5\nK 1 20000 20\nF 2 YW\n" + lines);
  const double start = 11.0 - 19 * dx * S;  // the outlet column's level, horizontal
  GenerateAndConverge(dir, LineKoosurf(20, 9, dx, 2.5, bed, [&](int i) { return std::max(bed(i), start); }));
  for (int j = 1; j <= 9; ++j) {
    EXPECT_GT(zval[3][j][znumber] - zval[3][j][1], lossless - 0.01) << j;
    EXPECT_LT(zval[3][j][znumber] - zval[3][j][1], rough + 0.01) << j;
  }
  std::printf("sill: depth at line 3 %.3f m, standard step %.3f m without friction, %.3f m with Strickler's\n",
              zval[3][5][znumber] - zval[3][5][1], lossless, rough);
  if (!home.empty()) (void)chdir(home.c_str());
}

}  // namespace

namespace {

// The example channel in a new case directory, made the working directory, after 40
// iterations of flow on its start surface (F 36 0, its update interval 20).
void StartExampleChannel(const char* name) {
  const std::string dir = MakeTempCase(name);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  WriteFile("control",
            "T example channel\nG 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 15.625\nF 237 2 15.625\nF 36 0\n"
            "F 91 20 4\nG 6 1 0 0 0.1 0.01\nK 1 40 20\nF 2 YWX\n");
  WriteFile("koosurf", Koosurf(64.0, 10.7109375));
  ASSERT_TRUE(GenerateFromKoosurf());
  RunSteadyFlowFromRest();
  ASSERT_EQ(ErrorBreak.load(), 0);
}

// The regrid after a surface change on the example channel: 1 cm at one point regenerates
// the grid, whose top point there follows the level; levels that then move by nothing or by
// 0.05 mm keep the grid, its levels and every field bit for bit.
TEST(SurfaceRegrid, SkippedWhenNoColumnMovedNoticeably) {
  char cwd[4096];
  std::string home;
  if (getcwd(cwd, sizeof cwd)) home = cwd;
  ASSERT_NO_FATAL_FAILURE(StartExampleChannel("regridskip"));
  auto fields = [] {
    std::vector<double> f;
    for (int c = 1; c <= NoCells; ++c)
      for (const double* a : {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, Cvolume}) f.push_back(a[c]);
    return f;
  };
  const int cells = NoCells, regrids = SurfaceRegrids;
  // 1 cm at one point: the grid is regenerated and its top point there follows the level.
  NoteLevelsBeforeUpdate();
  zval[10][3][znumber] += 0.01;
  RegridAfterSurface();
  EXPECT_EQ(SurfaceRegrids, regrids + 1);
  EXPECT_EQ(NoCells, cells);
  double top = -1e9;
  for (int p = 1; p <= NoPoints; ++p)
    if (std::fabs(Px[p] - xcoord[10][3]) < 1e-9 && std::fabs(Py[p] - ycoord[10][3]) < 1e-9) top = std::max(top, Pz[p]);
  EXPECT_NEAR(top, zval[10][3][znumber], 1e-9);
  const double level = zval[10][3][znumber];
  const std::vector<double> before = fields();
  for (double move : {0.0, 0.00005}) {
    NoteLevelsBeforeUpdate();
    zval[10][3][znumber] += move;
    RegridAfterSurface();
    EXPECT_EQ(SurfaceRegrids, regrids + 1) << move;
    EXPECT_EQ(zval[10][3][znumber], level) << move;  // the grid's level, not the skipped move
    EXPECT_NEAR(LastLevelChange, move, 1e-12);
    EXPECT_TRUE(fields() == before) << move;
  }
  if (!home.empty()) (void)chdir(home.c_str());
}

// A surface that closes in slowly on its levels: the whole surface of the example channel
// rises update by update by a move that shrinks by a factor 0.97 each time, as a column's
// correction does where it fills a dip left by the inflow only through its neighbours. After a
// move m the levels still have m 0.97 / 0.03 = 32 m to go, by the sum of the geometric series.
// The surface counts as settled only once that is within the tolerance; before, a move of half
// RefRelax of the tolerance was settled whatever followed it (5e-5 m here, 1.6 mm still to go).
TEST(SettledSurface, SlowApproachSettlesOnlyWithinTheToleranceOfItsEnd) {
  char cwd[4096];
  std::string home;
  if (getcwd(cwd, sizeof cwd)) home = cwd;
  ASSERT_NO_FATAL_FAILURE(StartExampleChannel("slowsettle"));
  const double tolerance = LevelSettlingTolerance(), rate = 0.97;
  ASSERT_GT(tolerance, 0.0);
  const BlockRecord& r = BlockTable[1];
  double move = 4e-4, to_go = move * rate / (1.0 - rate);
  int settled_at = -1;
  for (int update = 0; update < 200 && settled_at < 0; ++update) {
    NoteLevelsBeforeUpdate();
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) zval[i][j][znumber] += move;
    RegridAfterSurface();
    ASSERT_EQ(ErrorBreak.load(), 0);
    to_go = move * rate / (1.0 - rate);
    if (SurfaceLevelsSettled(false)) settled_at = update;
    move *= rate;
  }
  ASSERT_GE(settled_at, 0) << "never settled";
  EXPECT_LE(to_go, tolerance) << "settled after update " << settled_at;
  if (!home.empty()) (void)chdir(home.c_str());
}

}  // namespace
