// The shape of the surface the surface-cell rules settle on behind a free outlet. The outflow
// group takes its discharge whatever water arrives, so a reach started with too little water keeps
// too little, and its surface cannot rise to the slope the flow's friction asks for. A channel of
// 60 m x 4.5 m (13 x 4 grid points 5 m x 1.5 m apart, bed slope 1/500, Strickler 40, 2 m3/s in
// and out), 200 steps of 1 s from a surface parallel to the bed:
// - started 0.375 m deep (101.25 m3, 1.3 cm on average under a standard step's surface, within
//   the 2 cm the water check at the updates allows), F 36 11 and F 36 16 with the boundary lines
//   as the columns give them (F 353 0) settled with the line before the outflow line 4.3 and
//   4.6 cm under a standard step up from the outflow line's level, its lines still by a
//   millimetre, and ended 0; they now stop, naming the method, the line, the figure and the water;
// - started 0.39 m deep the surface settles within 0.8 cm of the step and the run ends 0, as do
//   runs from the steady surface of the flow (F 36 2);
// - the short start continued from the state of its first 40 s stops as the uninterrupted run.
// The reference is a standard step of our own (panels across the section, the water at one level
// across) up from the outflow line's level, and the water of the start and under that step by
// hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/standard_step.h"
#include "end_levels.h"

namespace {

constexpr int kLines = 13, kAcross = 4;
constexpr double kDx = 5.0, kDy = 1.5, kQ = 2.0, kStrickler = 40.0;
constexpr double kWidth = (kAcross - 1) * kDy;

double Bed(int i) { return 10.0 - (i - 1) * kDx / 500.0; }

// Parallel to the bed `depth` deep, or level at `level` where depth < 0.
std::string Koosurf(double depth, double level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kAcross; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * kDx, (j - 1) * kDy, Bed(i),
                    depth > 0.0 ? Bed(i) + depth : std::max(Bed(i), level));
      text += line;
    }
  return text;
}

std::string Control(const std::string& run) {
  char text[600];
  std::snprintf(text, sizeof text,
                "T cell level shape\nG 1 %d %d 6 1\nW 1 %g\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nF 53 1 100 1 1\n"
                "F 91 %d 2\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n",
                kLines + 2, kAcross + 2, kStrickler, kQ, kQ, kLines);
  return text + run;
}

// Our own step up from the outflow line's level z0, each line's level.
std::map<int, double> Step(double z0) {
  return PanelStepLevels([](int i) { return std::vector<double>(kAcross, Bed(i)); }, kDy, kQ, kStrickler, kDx,
                         kLines, z0);
}

struct ShapeRow {
  const char* name;
  const char* method;  // the level method's lines
  double depth;        // the start parallel to the bed (m); 0: the steady surface of the flow
  bool stops;
};

class CellLevelShape : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(CellLevelShape, SurfaceEndsOnTheStepOrTheRunStops) {
  const ShapeRow& row = GetParam();
  const std::string transient = std::string("K 1 200 20\nF 33 1 30\nF 179 0 0\n") + row.method;
  std::string dir = MakeTempCase("cell-level-shape");
  if (row.depth > 0.0) {
    WriteFile(dir + "/koosurf", Koosurf(row.depth, 0.0));
    WriteFile(dir + "/control", Control("F 2 YWHX\n" + transient));
  } else {
    WriteFile(dir + "/koosurf", Koosurf(-1.0, Bed(kLines) + 0.5));
    WriteFile(dir + "/control", Control("K 1 20000 20\nF 2 YWHX\nF 36 2\n"));
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::string steady = dir;
    dir = MakeTempCase("cell-level-shape-continued");
    WriteFile(dir + "/koosurf", ReadFile(steady + "/koosurf.t"));
    WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
    WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
    WriteFile(dir + "/control", Control("F 2 YRWHX\n" + transient));
  }
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  if (row.stops) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    const size_t at = log.find("Error: at the end of the transient run (200.000000 seconds) of F 36 = ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    int method = 0, line = 0;
    double stands = 0.0, off = 0.0, stepLevel = 0.0, outflow = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + at,
                          "Error: at the end of the transient run (200.000000 seconds) of F 36 = %d grid line i = %d "
                          "stands at %lf m (the mean of its wet points), %lf m under the level of %lf m that a "
                          "standard step of the energy equation (Strickler 40, one level across) gives there for "
                          "2.000 m3/s up from the outflow line's own %lf m",
                          &method, &line, &stands, &off, &stepLevel, &outflow),
              6)
        << log.substr(at, 800);
    EXPECT_EQ(method, std::atoi(row.method + 5));
    // The line before the outflow line, where the drawdown to a free outlet is steepest; the step
    // named is our own step's there, and the surface lies more than 2 cm under it.
    const auto step = Step(outflow);
    EXPECT_EQ(line, kLines - 1);
    EXPECT_NEAR(stepLevel, step.at(line), 2e-3);
    EXPECT_NEAR(off, stepLevel - stands, 1e-4);
    EXPECT_GT(off, 0.02);
    // The reach holds the start's water (the groups let in what they let out), and the step's
    // surface more: each column's plan area times the mean depth of its lines.
    double have = 0.0, need = 0.0;
    const size_t w = log.find("The reach holds ", at);
    ASSERT_NE(w, std::string::npos) << log.substr(at, 1500);
    ASSERT_EQ(std::sscanf(log.c_str() + w, "The reach holds %lf m3, the step's surface %lf m3", &have, &need), 2);
    EXPECT_NEAR(have, kDx * (kLines - 1) * kWidth * row.depth, 0.06);
    double under = 0.0;
    for (int i = 1; i < kLines; ++i)
      under += kDx * kWidth * 0.5 * (step.at(i) - Bed(i) + step.at(i + 1) - Bed(i + 1));
    EXPECT_NEAR(need, under, 0.6);
    EXPECT_GT(need, have);
    EXPECT_NE(log.find("or with at least ", w), std::string::npos) << log.substr(w, 800);
    return;
  }
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  const auto end = EndLevels(dir);
  std::vector<double> level(kLines + 1, 0.0);
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kAcross; ++j) level[i] += end.at({i, j}).second / kAcross;
  const auto step = Step(level[kLines]);
  for (int i = 1; i < kLines; ++i) EXPECT_NEAR(level[i], step.at(i), 0.02) << "line i = " << i;
}

// The figures of a stop at the end of a run in "boogie": the line, its level and how far under.
struct StopFigures {
  int line = 0;
  double stands = 0.0, off = 0.0;
};
StopFigures StopOf(const std::string& log) {
  StopFigures f;
  const size_t at = log.find("Error: at the end of the transient run (");
  if (at == std::string::npos) return f;
  const size_t g = log.find("grid line i = ", at);
  if (g == std::string::npos) return f;
  if (std::sscanf(log.c_str() + g, "grid line i = %d stands at %lf m (the mean of its wet points), %lf m under", &f.line,
                  &f.stands, &f.off) != 3)
    f.line = 0;
  return f;
}

// A run continued from the state of its first 40 s (shorter than a wave takes up the reach and
// back, so not judged, exit 0) for 160 s more stops as the uninterrupted run of 200 s does, at
// the same line and level.
TEST(CellLevelShapeRestart, StopsAsTheUninterruptedRun) {
  const std::string lines = "F 179 0 0\nF 33 1 30\nF 36 11\n";
  const std::string whole = MakeTempCase("cell-level-shape-whole");
  WriteFile(whole + "/koosurf", Koosurf(0.375, 0.0));
  WriteFile(whole + "/control", Control("F 2 YWHX\nK 1 200 20\n" + lines));
  ASSERT_EQ(RunBatch(whole), ExitStatus(-1)) << Tail(whole + "/boogie", 1500);
  const std::string first = MakeTempCase("cell-level-shape-first");
  WriteFile(first + "/koosurf", Koosurf(0.375, 0.0));
  WriteFile(first + "/control", Control("F 2 YWHX\nK 1 40 20\n" + lines));
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 1500);
  EXPECT_NE(ReadFile(first + "/boogie").find("is not measured against a standard step at the end of the run: the run is "
                                             "shorter than a surface wave takes to run the reach up and back"),
            std::string::npos)
      << Tail(first + "/boogie", 1500);
  const std::string second = MakeTempCase("cell-level-shape-second");
  WriteFile(second + "/koosurf", ReadFile(first + "/koosurf.t"));
  WriteFile(second + "/result", ReadFile(first + "/result.end"));
  WriteFile(second + "/bedres", ReadFile(first + "/bedres.t"));
  WriteFile(second + "/control", Control("F 2 YRWHX\nK 1 160 20\n" + lines));
  ASSERT_EQ(RunBatch(second), ExitStatus(-1)) << Tail(second + "/boogie", 1500);
  EXPECT_FALSE(FileExists(second + "/result.end"));
  const StopFigures a = StopOf(ReadFile(whole + "/boogie")), b = StopOf(ReadFile(second + "/boogie"));
  ASSERT_EQ(a.line, kLines - 1) << Tail(whole + "/boogie", 1500);
  EXPECT_EQ(b.line, a.line) << Tail(second + "/boogie", 1500);
  EXPECT_NEAR(b.stands, a.stands, 1e-3);
  EXPECT_NEAR(b.off, a.off, 1e-3);
  EXPECT_GT(b.off, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Starts, CellLevelShape,
                         ::testing::Values(ShapeRow{"TopCell11Short", "F 36 11\n", 0.375, true},
                                           ShapeRow{"Continuity16ColumnLinesShort", "F 36 16\nF 353 0\n", 0.375, true},
                                           ShapeRow{"Continuity16Enough", "F 36 16\n", 0.39, false},
                                           ShapeRow{"TopCell11Steady", "F 36 11\n", 0.0, false},
                                           ShapeRow{"Continuity16Steady", "F 36 16\n", 0.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
