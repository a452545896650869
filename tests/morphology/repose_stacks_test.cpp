// Sand slides on a bed taken from the layer stacks (F 255 4 and 5): a pit with 60-degree walls
// (a block of 12 x 10 columns) and a trench across a flume one column wide, at rest (no
// sediment moves), run step after step through the bed change until nothing moves. Every
// option ends with the steepest slope between neighbouring grid points, along i and along j,
// within 2 % of tan(phi), the volume of the stacks kept and the grid at the stacks' levels, or
// says once in "boogie" why it stops short. Whole top layers (203) of a fresh stack, thicker than the step they would
// level, are such a stop; so is 206, which diverts pending deposition only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/batch.h"
#include "model/log.h"
#include "morphology/bed_change_variants.h"
#include "morphology/grid_file_points.h"
#include "morphology/bed_fixture.h"
#include "morphology/morphology_fixture.h"
#include "morphology/sand_slide.h"
#include "sediment/bed_layers.h"
#include "sediment/stack_fixture.h"

using namespace bed_test;
using stack_test::Stack;

namespace {

constexpr double kSpacing = 0.5, kWall = 1.732, kDepth = 2.0, kTanPhi = 0.6;

struct SlideCase {
  int option;
  int algorithm;  // F 255
  bool flume;     // one column wide in j (options 203 to 206 work along i only)
  bool pit;       // a pit (steep along i and j) or a trench (steep along i) across the block
  double layer;   // thickness of the stack's upper layers (m)
  const char* stop;  // the log line of an option that cannot reach the angle of repose
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.option << " under F 255 " << c.algorithm; }

// Level of a grid point: a pit (or trench) 2 m deep with walls of slope 1.732 (60 degrees)
// round a flat bottom 1 m across; settled, its walls are long enough to keep a straight
// stretch at tan(phi) between the rounded foot and crest.
double Pit(double x, double y, bool flume, bool pit) {
  const double d = flume ? std::fabs(x - 10.0) - 0.5
                   : pit ? std::max(std::fabs(x - 7.0), std::fabs(y - 6.0)) - 0.5
                         : std::fabs(x - 7.0) - 0.5;
  return std::min(0.0, -kDepth + kWall * std::max(d, 0.0));
}

class ReposeOnStacks : public ::testing::TestWithParam<SlideCase> {
 protected:
  void Build(const SlideCase& c) {
    nx_ = c.flume ? 40 : 28;
    ny_ = c.flume ? 1 : 24;
    const bool flume = c.flume, pit = c.pit;
    g_ = BedBox(nx_, ny_, kSpacing, kSpacing,
                [flume, pit](int i, int j) { return Pit(i * kSpacing, j * kSpacing, flume, pit); },
                3.0);
    // Thin layers (203 moves whole ones) fill the top 2.5 m, with room for as many more.
    const int upper = c.layer < 0.1 ? static_cast<int>(std::ceil(2.5 / c.layer)) : 4;
    const int layers = c.layer < 0.1 ? 2 * upper + 2 : upper + 1;
    stack_ = std::make_unique<Stack>(NoBedCells, layers, 1);
    Iter = 2;
    F99_1 = 1000;
    F222_1 = 0;
    FirstBedCell = 1;
    LastBedCell = NoBedCells;
    FlagTSC = 3;
    BedChangeAlgorithm = c.algorithm;
    F56_1 = c.option;
    F56_2 = kTanPhi;
    F270_2 = kTanPhi;  // 201: the same angle whatever the flow direction
    // The lowest movable level lies 3 m under every grid point, so a column's stack level is
    // the mean of its corners: grid and stacks start alike. The upper layers are c.layer thick,
    // layer 0 the rest.
    for (int i = 0; i <= nx_; ++i)
      for (int j = 0; j <= ny_; ++j) Surfaces[3][i][j] = zval[i][j][1] - 3.0;
    for (int b = 1; b <= NoBedCells; ++b) {
      BlayerTop[b] = upper;
      for (int l = 1; l <= upper; ++l) stack_->Set(b, l, c.layer, {1.0}, 0.6);
      stack_->Set(b, 0, 3.0 - upper * c.layer, {1.0}, 0.6);
    }
  }
  double StackVolume() const {
    double v = 0.0;
    for (int b = 1; b <= NoBedCells; ++b) v += StackThickness(b) * Barea[b];
    return v;
  }
  // Steepest slope between neighbouring grid points along i and along j.
  double Steepest() const {
    double s = 0.0;
    for (int i = 0; i <= nx_; ++i)
      for (int j = 0; j <= ny_; ++j) {
        if (i > 0) s = std::max(s, std::fabs(zval[i][j][1] - zval[i - 1][j][1]) / kSpacing);
        if (j > 0) s = std::max(s, std::fabs(zval[i][j][1] - zval[i][j - 1][1]) / kSpacing);
      }
    return s;
  }
  // One time step of the morphology loop with no sediment moving: options 205 and 206 act on
  // the pending change before the layers take it, then the bed change of F 255.
  void Step(int step) {
    if (F56_1 == 205 || F56_1 == 206) {
      SandSlideRepose();
      for (int b = 1; b <= NoBedCells; ++b) {
        const double movement = Bedmove[b];
        Bedmove[b] = -StackThickness(b);
        ChangeLayers(b, movement);
        Bedmove[b] += StackThickness(b);
      }
    }
    if (BedChangeAlgorithm == 4)
      bedchange4(step == 0 ? 0 : 1);
    else
      bedchange5();
    for (int b = 0; b <= NoBedCells; ++b) {
      Bedmove[b] = 0.0;
      Bbedchange[1][b] = 0.0;
    }
  }
  int nx_ = 0, ny_ = 0;
  BoxGrid g_;
  std::unique_ptr<Stack> stack_;
};

TEST_P(ReposeOnStacks, SettlesAtTheAngleOfReposeOrSaysWhy) {
  const SlideCase& c = GetParam();
  Build(c);
  std::remove("boogie");  // the log of this case alone, in the test model's directory
  const double v0 = StackVolume();
  int steps = 0;
  for (; steps < 3000; ++steps) {
    const std::vector<double> before = Levels(g_);
    Step(steps);
    const std::vector<double> after = Levels(g_);
    double moved = 0.0;
    for (size_t k = 0; k < after.size(); ++k) moved = std::max(moved, std::fabs(after[k] - before[k]));
    if (moved < 1e-10) break;
  }
  const double slope = Steepest() / kTanPhi, dv = (StackVolume() - v0) / v0;
  if (std::getenv("KORVU_FIGURES"))
    std::printf("FIG option %d F 255 %d: %d steps, slope / tan %.4f, volume %.2e\n", c.option, c.algorithm, steps, slope,
                dv);
  EXPECT_NEAR(dv, 0.0, 1e-3) << "stack volume";
  const std::string log = ReadFile("boogie");
  if (c.stop) {
    EXPECT_NE(log.find(c.stop), std::string::npos) << log;
    EXPECT_EQ(log.find(c.stop), log.rfind(c.stop)) << "said once: " << log;
    return;
  }
  EXPECT_LT(steps, 3000) << "still moving";
  EXPECT_NEAR(slope, 1.0, 0.02);
  // The grid is the stacks' bed: off the lateral edge lines every point stands at the mean
  // stack level of the columns around it (a slide of the grid alone would be undone, or would
  // leave the stacks behind).
  double apart = 0.0;
  for (int i = 0; i <= nx_; ++i)
    for (int j = ny_ > 1 ? 1 : 0; j <= (ny_ > 1 ? ny_ - 1 : ny_); ++j)
      if (double mean; StackPointLevel(i, j, &mean)) apart = std::max(apart, std::fabs(zval[i][j][1] - mean));
  EXPECT_LT(apart, 1e-6) << "grid and stacks apart";
  EXPECT_EQ(log.find("Sand slide F 56"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReposeOnStacks,
    ::testing::Values(SlideCase{100, 4, false, true, 0.2, nullptr}, SlideCase{100, 5, false, true, 0.2, nullptr},
                      SlideCase{200, 4, false, false, 0.2, nullptr}, SlideCase{200, 5, false, false, 0.2, nullptr},
                      SlideCase{201, 4, false, false, 0.2, nullptr}, SlideCase{201, 5, false, false, 0.2, nullptr},
                      SlideCase{202, 4, false, true, 0.2, nullptr}, SlideCase{202, 5, false, true, 0.2, nullptr},
                      SlideCase{100, 4, false, false, 0.2, nullptr}, SlideCase{202, 4, false, false, 0.2, nullptr},
                      SlideCase{203, 4, true, false, 0.0024, nullptr}, SlideCase{203, 5, true, false, 0.0024, nullptr},
                      SlideCase{203, 5, true, false, 0.6, "Sand slide F 56 203 in block 1 stops short of the angle of repose"},
                      SlideCase{204, 4, true, false, 0.2, nullptr}, SlideCase{204, 5, true, false, 0.2, nullptr},
                      SlideCase{205, 4, true, false, 0.2, nullptr}, SlideCase{205, 5, true, false, 0.2, nullptr},
                      SlideCase{206, 5, true, false, 0.2, "Sand slide F 56 206 in block 1 leaves a bed steeper"}),
    [](const auto& info) {
      return "F56_" + std::to_string(info.param.option) + "_F255_" + std::to_string(info.param.algorithm) +
             (info.param.option == 203 && info.param.layer > 0.1 ? "_thick_layers" : "") +
             (!info.param.flume && !info.param.pit && info.param.option != 200 && info.param.option != 201 ? "_trench" : "");
    });

// The same in a sediment run (F 37 3, one grain size too coarse to move) on a grid generated
// from a trench 1 m deep with 60-degree walls across a reach of 12 x 4 m (0.5 m columns):
// after 20 steps the steepest slope between neighbouring bed points of the written grid,
// along i and j, is tan(phi) within 2 %, and the grid's bed keeps its volume within 0.1 %.
// Before, 202 under F 255 4 left the edge lines at 2.89 tan(phi), 200 under F 255 4 stopped at
// 1.22 tan(phi) having lost 0.11 % of the bed, and 1-199 under F 255 5 stayed at 60 degrees.

// Bed level per plan point (half-metre grid) of a grid file "unstruc": its lowest point there.
std::map<PlanPoint, double> BedPoints(const std::string& unstruc) {
  std::map<PlanPoint, double> bed;
  for (const auto& [p, span] : LevelSpans(unstruc, 0.5)) bed[p] = span.first;
  return bed;
}

struct RunCase {
  int algorithm, option;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.option << " under F 255 " << c.algorithm; }

class ReposeInARun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReposeInARun, GeneratedTrenchSettles) {
  const std::string dir = MakeTempCase("repose_run");
  std::string points;
  char line[120];
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double x = 0.5 * (i - 1), y = 0.5 * (j - 1);
      const double bed = std::min(0.0, -1.0 + 1.732 * std::max(std::fabs(x - 6.0) - 0.5, 0.0));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 1.0\n", i, j, x, y, bed);
      points += line;
    }
  WriteFile(dir + "/koosurf", points);
  const std::string common =
      "T trench\nG 1 28 30 8 1\nF 314 1 1\nF 237 1 0.2\nF 237 2 0.2\nF 70 1\nW 1 50\nS 1 0.01 0.03\nN 0 1 1.0\n"
      "F 37 3\nF 33 10 20\nK 1 20\nF 255 " + std::to_string(GetParam().algorithm) + "\nF 56 " +
      std::to_string(GetParam().option) + " 0.6\n";
  WriteFile(dir + "/control", common + "F 2 YHX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const auto before = BedPoints(ReadFile(dir + "/unstruc"));
  WriteFile(dir + "/control", common + "F 2 YSHX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const auto after = BedPoints(ReadFile(dir + "/unstruc"));
  ASSERT_EQ(after.size(), 25u * 9u);
  ASSERT_EQ(before.size(), after.size());
  // Steepest slope between neighbouring points; volume of the columns (0.25 m2 by the mean of
  // their four corners).
  double steepest = 0.0, v0 = 0.0, v1 = 0.0;
  for (const auto& [p, z] : after) {
    for (const auto& q : {std::pair<long, long>{p.first + 1, p.second}, std::pair<long, long>{p.first, p.second + 1}})
      if (const auto it = after.find(q); it != after.end()) steepest = std::max(steepest, std::fabs(it->second - z) / 0.5);
    const std::pair<long, long> corners[4] = {p, {p.first + 1, p.second}, {p.first, p.second + 1}, {p.first + 1, p.second + 1}};
    if (!after.count(corners[3])) continue;
    for (const auto& c : corners) {
      v0 += 0.25 * 0.25 * before.at(c);
      v1 += 0.25 * 0.25 * after.at(c);
    }
  }
  EXPECT_NEAR(steepest / 0.6, 1.0, 0.02);
  EXPECT_NEAR(v1, v0, 1e-3 * std::fabs(v0));
}

INSTANTIATE_TEST_SUITE_P(Options, ReposeInARun,
                         ::testing::Values(RunCase{5, 100}, RunCase{4, 200}, RunCase{4, 202}, RunCase{5, 202}),
                         [](const auto& info) {
                           return "F255_" + std::to_string(info.param.algorithm) + "_F56_" + std::to_string(info.param.option);
                         });

// A pit 0.8 m deep with 70-degree walls in a reach of 0.4 m columns (22 x 18 points), under
// F 255 5 with the point rule (F 56 30, tan(phi) 0.7): the slide sets the grid points to the
// angle, and the grid then takes the mean of the layer stacks around every point, which rounds
// the short walls off to 0.906 tan(phi). The run ends there with the stacks' volume kept and
// says once in "boogie" that it stops short, with the slope the grid was left at.
TEST(ReposeUnderStackMeans, PointSlideSaysWhereItStops) {
  const std::string dir = MakeTempCase("repose_means");
  std::string points;
  char line[120];
  const double walls = std::tan(70.0 * 3.14159265358979 / 180.0);
  for (int i = 1; i <= 22; ++i)
    for (int j = 1; j <= 18; ++j) {
      const double x = 0.4 * (i - 1), y = 0.4 * (j - 1);
      const double r = std::max(std::fabs(x - 4.2), std::fabs(y - 3.4));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 1.0\n", i, j, x, y,
                    std::min(0.0, -0.8 + walls * std::max(r - 0.6, 0.0)));
      points += line;
    }
  WriteFile(dir + "/koosurf", points);
  WriteFile(dir + "/control",
            "T pit\nG 1 24 20 8 1\nF 314 1 1\nF 237 1 0.2\nF 237 2 0.2\nF 70 1\nW 1 50\nS 1 0.012 0.9\nN 0 1 1.0\n"
            "F 37 3\nF 33 10 20\nK 1 10\nF 255 5\nF 56 30 0.7\nF 2 YSX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const auto z = morphology_test::BedLevels(ReadFile(dir + "/bedres.t"));
  double steepest = 0.0;
  for (const auto& [i, row] : z)
    for (const auto& [j, level] : row)
      for (const auto& [a, b] : {std::pair{i + 1, j}, {i, j + 1}})
        if (z.count(a) && z.at(a).count(b)) steepest = std::max(steepest, std::fabs(z.at(a).at(b) - level) / 0.4);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string head = "Sand slide F 56 30 under F 255 5 stops short of the angle of repose: the steepest slope "
                           "between grid points is ";
  ASSERT_NE(log.find(head), std::string::npos) << "slope " << steepest / 0.7 << " tan(phi)";
  EXPECT_EQ(log.find(head), log.rfind(head)) << "said once";
  const std::vector<double> said = morphology_test::ValuesAfter(log, head);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NEAR(said[0], steepest / 0.7, 2e-3);
  EXPECT_LT(said[0], 0.98);
}

}  // namespace
