// The shape of the surface the flux level change (F 36 5) ends a transient run with. It moves
// each column by the water its sides carry, which the flow's iterations bring to zero wherever
// the groups let in what they let out: the surface keeps the shape it starts with. A channel of
// 60 m x 4 m (13 x 3 grid points 5 m x 2 m apart, bed slope 1/500, Strickler 40, 2 m3/s in and
// out), 400 steps of 0.5 s (200 s, longer than three times a surface wave at 0.5 m takes to run
// the reach up and back, 54 s):
// - started level at the outlet's level 0.50 m deep, the surface stayed level where a standard
//   step of the energy equation rises 9.8 cm to the inflow, and the run ended 0; it now stops
//   naming the method, the line and the step's level;
// - started from the steady surface of the flow (F 36 2) it keeps that surface, which lies within
//   2 cm of the step, and ends 0;
// - the same channel 1.50 m deep at the outlet, a pool whose step rises 2 mm, keeps its level
//   surface and ends 0.
// The reference is a standard step of our own (panels across the section, the water at one
// level across) up from the outflow line's level at the end of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/standard_step.h"
#include "end_levels.h"

namespace {

constexpr int kLines = 13, kAcross = 3;
constexpr double kDx = 5.0, kDy = 2.0, kQ = 2.0, kStrickler = 40.0;

double Bed(int i) { return 10.0 - (i - 1) * kDx / 500.0; }

std::string Koosurf(double level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kAcross; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * kDx, (j - 1) * kDy, Bed(i),
                    std::max(Bed(i), level));
      text += line;
    }
  return text;
}

std::string Control(const std::string& run) {
  char text[600];
  std::snprintf(text, sizeof text,
                "T flux level shape\nG 1 %d %d 6 1\nW 1 %g\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nF 91 %d 2\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\n",
                kLines + 2, kAcross + 2, kStrickler, kQ, kQ, kLines);
  return text + run;
}

constexpr const char* kTransient = "K 1 400 20\nF 33 0.5 20\nF 36 5\n";

// The mean level of each line's points, and the standard step up from the outflow line's.
struct Shape {
  std::vector<double> level, step;
};
Shape ShapeOf(const std::string& dir) {
  const auto end = EndLevels(dir);
  Shape s;
  s.level.assign(kLines + 1, 0.0);
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kAcross; ++j) s.level[i] += end.at({i, j}).second / kAcross;
  const auto step = PanelStepLevels([](int i) { return std::vector<double>(kAcross, Bed(i)); }, kDy, kQ, kStrickler,
                                    kDx, kLines, s.level[kLines]);
  s.step.assign(kLines + 1, 0.0);
  for (const auto& [i, z] : step) s.step[i] = z;
  return s;
}

struct ShapeRow {
  const char* name;
  double depth;  // at the outlet, level start (m)
  bool steady;   // start from the steady surface of the flow
  bool stops;
};

class FluxLevelShape : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(FluxLevelShape, SurfaceEndsOnTheStepOrTheRunStops) {
  const ShapeRow& row = GetParam();
  const double level = Bed(kLines) + row.depth;
  std::string dir = MakeTempCase("flux-level-shape");
  WriteFile(dir + "/koosurf", Koosurf(level));
  if (row.steady) {
    WriteFile(dir + "/control", Control("K 1 20000 20\nF 2 YWHX\nF 36 2\nF 148 0.7\n"));
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::string steady = dir;
    dir = MakeTempCase("flux-level-shape-continued");
    WriteFile(dir + "/koosurf", ReadFile(steady + "/koosurf.t"));
    WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
    WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
    WriteFile(dir + "/control", Control(std::string("F 2 YRWHX\n") + kTransient));
  } else {
    WriteFile(dir + "/control", Control(std::string("F 2 YWHX\n") + kTransient));
  }
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  if (row.stops) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    const size_t at = log.find("Error: at the end of the transient run (200.000000 seconds) of F 36 = 5 grid line i = ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    int line = 0;
    double stands = 0.0, off = 0.0, stepLevel = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + at,
                          "Error: at the end of the transient run (200.000000 seconds) of F 36 = 5 grid line i = %d "
                          "stands at %lf m (the mean of its wet points), %lf m under the level of %lf m",
                          &line, &stands, &off, &stepLevel),
              4)
        << log.substr(at, 600);
    // The surface stood where it started, and the step named is our own step's there.
    const auto step = PanelStepLevels([](int i) { return std::vector<double>(kAcross, Bed(i)); }, kDy, kQ,
                                      kStrickler, kDx, kLines, level);
    EXPECT_NEAR(stands, level, 1e-3);
    EXPECT_NEAR(stepLevel, step.at(line), 2e-3);
    EXPECT_GT(off, 0.02);
    EXPECT_NE(log.find("Take F 36 16, which moves the surface by the columns' balance, or start F 36 = 5 from the "
                       "steady surface of the flow (F 36 2 or 30)",
                       at),
              std::string::npos)
        << log.substr(at, 1200);
    return;
  }
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  const Shape s = ShapeOf(dir);
  for (int i = 1; i < kLines; ++i) EXPECT_NEAR(s.level[i], s.step[i], 0.02) << "line i = " << i;
}

INSTANTIATE_TEST_SUITE_P(Starts, FluxLevelShape,
                         ::testing::Values(ShapeRow{"LevelStart", 0.50, false, true},
                                           ShapeRow{"SteadyStart", 0.50, true, false},
                                           ShapeRow{"DeepPool", 1.50, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
