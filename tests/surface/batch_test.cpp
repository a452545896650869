// The free surface in runs of korvu-batch: the trace "boogie-t" and the log lines of the
// updates, the level algorithms that are not part of this build, and the reference point
// checked against the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "common/standard_step.h"
#include "end_levels.h"

namespace {

// The 20 x 6 point channel (16 m x 2 m, bed 10 - (i - 1)/64) with a horizontal start surface at
// `level`. At 10.7109375 m (1 m deep at the outlet) it holds 2 612.5 m3; with a free outlet and
// 15.625 m3/s in and out the water stays that, less than the lowest steady surface of the
// discharge holds (the drawdown curve from the critical depth at the outlet, 2 729 m3), so the
// runs of the balance rules (F 36 11, 12, 16, 18), which keep the water, start at 10.8 m.
std::string Koosurf(double level = 10.7109375) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 6; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 16.0, (j - 1) * 2.0,
                    10.0 - (i - 1) / 64.0, level);
      text += line;
    }
  return text;
}

// The channel with the updates of F 36 0 at every 20th iteration from the start (G 6
// residual limit far above any residual), and extra lines.
std::string Control(const std::string& extra) {
  return "T surface\nG 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 15.625\nF 237 2 15.625\nF 91 20 4\n"
         "G 6 1 0 0 0.1 1000000\n" +
         extra;
}

int RunCase(const std::string& control, std::string* dir, double level = 10.7109375) {
  *dir = MakeTempCase("surface-run");
  WriteFile(*dir + "/koosurf", Koosurf(level));
  WriteFile(*dir + "/control", control);
  return RunBatch(*dir);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// With F 1 D: the header, then one row per update of 14 values ending with the mean depth
// after the regrid and a line end; dh is GlobZRef minus the reference point's level before
// the update; "boogie" has one reference line per update.
TEST(SurfaceTrace, RowsOfTheDebugLetters) {
  std::string dir;
  ASSERT_EQ(RunCase(Control("F 1 D\nK 1 100 20\nF 2 YWX\n"), &dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string trace = ReadFile(dir + "/boogie-t");
  const std::vector<std::string> lines = Lines(trace);
  ASSERT_EQ(lines.size(), 6u) << trace;  // header and the updates at 20, 40, 60, 80, 100
  EXPECT_EQ(lines[0] + "\n",
            "Time   dh  Czcenter  Ckdist  iSurfLocal  iPres  jPres   zval   GlobZRef GlobPresRef residualP BI1 dep1 dep2\n");
  double previous_depth = -1.0;
  for (size_t k = 1; k < lines.size(); ++k) {
    std::istringstream row(lines[k]);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 14u) << lines[k];
    EXPECT_EQ(v[5], 20);
    EXPECT_EQ(v[6], 4);
    EXPECT_NEAR(v[1], v[8] - v[7], 2e-6) << lines[k];  // dh = GlobZRef - zval
    EXPECT_NEAR(v[8], 10.7109375, 1e-6);                // the outlet column's start level
    if (previous_depth >= 0.0) {
      EXPECT_NEAR(v[12], previous_depth, 1e-6) << "dep1 is the last dep2";
    }
    previous_depth = v[13];
  }
  EXPECT_EQ(trace.back(), '\n');
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(Count(log, "In surface generation, iSurfLocal = "), 5);
  EXPECT_NE(log.find("In surface generation, iSurfLocal = 228, iSurfLocal2 = 0, ZRef = 10.7109, ZRef2 = 0\n"),
            std::string::npos)
      << log.substr(0, 3000);
}

// The first row of a process truncates the file; with F 1 J the rows carry no line end.
TEST(SurfaceTrace, LetterJRunsOnInOneLine) {
  std::string dir = MakeTempCase("surface-run");
  WriteFile(dir + "/boogie-t", "an old trace\n");
  WriteFile(dir + "/koosurf", Koosurf());
  WriteFile(dir + "/control", Control("F 1 J\nK 1 60 20\nF 2 YWX\n"));
  ASSERT_EQ(RunBatch(dir), 0);
  const std::vector<std::string> lines = Lines(ReadFile(dir + "/boogie-t"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Time   dh", 0), 0u);
  std::istringstream row(lines[1]);
  int values = 0;
  for (double x; row >> x;) ++values;
  EXPECT_EQ(values, 3 * 13);
}

// The driver's own level equations run the channel to its end: F 36 4 (also with the
// backwater start values of F 343 30, the line start values of F 343 4 (both with the
// multigrid levels of F 168 they need) and the factors of
// F 477), 7, 8 and 9. F 36 21 with a reference group ran its 40 iterations to levels 5.4 to
// 5.7 m deep on a channel 1 m deep, a grid line 1.1 m off its neighbours across, and ended 0:
// it now stops at the end on the levels across the flow, without a result.
TEST(SurfaceRun, DriverEquationsRun) {
  for (const char* lines : {"F 36 4\n", "F 36 4\nF 168 1\nF 343 30\n", "F 36 4\nF 168 1\nF 343 4\n", "F 36 4\nF 477 3\n", "F 36 7\n",
                            "F 36 8\n", "F 36 9\n"}) {
    std::string dir;
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 40 20\nF 2 YWX\n"), &dir), 0) << lines << Tail(dir + "/boogie", 1500);
  }
  std::string dir;
  EXPECT_EQ(RunCase(Control("F 36 21\nG 6 1 0 2 0.1 1000000\nK 1 40 20\nF 2 YWX\n"), &dir), ExitStatus(-1))
      << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Iter: 40,"), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("Error in surface update: at the end of the steady run (iteration 40, not converged) the water "
                     "surface departs across the flow"),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

// The backwater levels (F 36 30, also through the switch, and under the factors of F 477)
// and the levels that keep the grid whole (F 371) run the channel to its end. (The relaxed
// update of F 323 2 drifts: a steady run of it is refused, see SurfaceHolds.
// LevelsFromAPressureWithoutZeroAreRefusedInASteadyRun.)
TEST(SurfaceRun, BackwaterAndRelaxedUpdatesRun) {
  for (const char* lines : {"F 36 30\n", "F 36 30\nF 323 1\n", "F 36 2\nF 477 3\n",
                            "F 36 2\nF 371 1 0 0\n", "F 36 2\nF 371 48 0 0\n", "F 36 2\nF 371 9 0 0 1\n"}) {
    std::string dir;
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 40 20\nF 2 YWX\n"), &dir), 0) << lines << Tail(dir + "/boogie", 1500);
  }
}

// The surface-cell algorithms: each
// runs the channel to its end (the forms that move a level by the flow of one time step, F 36
// 11 to 19, in a transient run); F 469 outside 0.9 .. 2.1 is refused by the reader. The rules
// F 36 11 to 19 keep the water, so they start with more than the drawdown curve of their free
// outlet holds: the balance rules at 10.8 m; the velocity rules and their blends (13 to 19),
// which answer a horizontal start more slowly and empty their outflow line for some two minutes
// from 10.8 m, at 11 m (see VelocityRulesStopWhereTheirFreeOutletRunsDry below).
TEST(SurfaceRun, SurfaceCellAlgorithmsRun) {
  for (const char* lines : {"F 36 1\nF 33 1 10\n", "F 36 11\nF 33 1 10\n", "F 36 12\nF 33 1 10\n", "F 36 13\nF 33 1 10\n",
                            "F 36 14\nF 33 1 10\n", "F 36 15\nF 33 1 10\n", "F 36 16\nF 33 1 10\n", "F 36 17\nF 33 1 10\n",
                            "F 36 18\nF 33 1 10\n", "F 36 19\nF 33 1 10\n"}) {
    std::string dir;
    const std::string method = std::string(lines).substr(0, 7);
    const bool balance = method == "F 36 11" || method == "F 36 12" || method == "F 36 16" || method == "F 36 18";
    const double start = method == "F 36 1\n" ? 10.7109375 : balance ? 10.8 : 11.0;
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 40 20\nF 2 YWX\n"), &dir, start), 0)
        << lines << Tail(dir + "/boogie", 1500);
  }
  // The levels from column changes (F 36 50) are refused before the first iteration, steady
  // and transient: the flux through the water surface is taken from the top cells' velocity,
  // so the flow's continuity no longer holds there, and every run diverged (steady at
  // iteration 60, transient within 11 to 92 steps) and ended -1, or ended 0 after 40
  // iterations with the water crossing its surface.
  std::string dir;
  for (const char* lines : {"F 36 50\nF 227 2\n", "F 36 50\nF 227 3\nF 154 1 0.5\n", "F 36 50\nF 33 1 10\n"}) {
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 40 20\nF 2 YWX\n"), &dir), 1) << lines;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error: F 36 = 50, the levels from column changes, is refused"), std::string::npos) << lines;
    EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << lines;
  }
  EXPECT_EQ(RunCase(Control("F 36 16\nF 469 2.5\nF 2 YWX\n"), &dir), 1);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error for F 469 in control"), std::string::npos);
}

// The velocity rules and their blends (F 36 13 to 19) on the channel started horizontal, 10
// inner iterations, 1 s steps, with a free outlet (15.625 m3/s in and out, critical depth
// 0.629 m). At 10.7109375 m the channel holds 2 612.5 m3, 3.8 cm on average less than the
// drawdown curve from the critical depth at the outlet (2 728.7 m3): they ended 40 s with
// exit 0, the outflow line at the least depth of F 403 (0.02 m) and the drawdown above it 8 to
// 13 times the limit of a smooth surface; they now stop at the first update for the water the
// channel lacks, as the balance rules do. At 10.8 m (enough water) they empty the outflow line
// for some two minutes after the start: a run that ends there (40 s: points 10.5 to 13.6 times
// that limit off their neighbours) stops at its end naming the dry outlet; one that runs on
// settles (F 36 15, 17 and 19 after 600 s within 1 cm of a standard step up from the line
// before the outflow line). With the outflow line of F 353 1, set a friction step below the line
// inside it, F 36 15 carries 2.7 % more than the inflow into the outflow column and ended 0 with a
// warning; it now stops there.
TEST(SurfaceRun, VelocityRulesStopWhereTheirFreeOutletRunsDry) {
  struct Row {
    const char* method;
    double start;  // m
    int steps;
    const char* stop;  // nullptr: the run ends 0
    const char* extra = "";
  };
  for (const Row& row : {Row{"13", 10.7109375, 40, "holds too little water for the free outflow of discharge group 2: it "
                                                   "holds 2612.5 m3 with 15.625 m3/s in and out"},
                         Row{"15", 10.7109375, 40, "holds too little water for the free outflow"},
                         Row{"14", 10.8, 40, "the outflow line of discharge group 2 holds only the least depth of F 403"},
                         Row{"15", 10.8, 40, "the outflow line of discharge group 2 holds only the least depth of F 403"},
                         Row{"19", 10.8, 40, "the outflow line of discharge group 2 holds only the least depth of F 403"},
                         Row{"15", 10.8, 600, "F 36 = 15 does not keep the discharge of the sections: over the 60.0 "
                                              "seconds of its last minute the grid line i = 19 carries 16.0410 m3/s, "
                                              "0.4165 m3/s (2.7 %) more"}}) {
    SCOPED_TRACE(std::string(row.method) + " " + std::to_string(row.start) + " " + std::to_string(row.steps));
    std::string dir;
    const int code = RunCase(Control(std::string("F 36 ") + row.method + "\nF 33 1 10\nK 1 " + std::to_string(row.steps) +
                                     " 20\nF 2 YWHX\n" + row.extra),
                             &dir, row.start);
    if (row.stop) {
      EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
      EXPECT_NE(ReadFile(dir + "/boogie").find(row.stop), std::string::npos) << Tail(dir + "/boogie", 1500);
      EXPECT_FALSE(FileExists(dir + "/result.end"));
      continue;
    }
    ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    const auto level = EndLevels(dir);  // (i, j) -> (bed, surface)
    ASSERT_EQ(level.size(), 120u);
    const double critical = std::cbrt(1.5625 * 1.5625 / 9.81);
    EXPECT_GE(level.at({20, 3}).second - level.at({20, 3}).first, critical);
    const auto& [bed19, z19] = level.at({19, 3});
    const std::map<int, double> step =
        StandardStepLevels([](int i) { return 10.0 - (i - 1) / 64.0; }, 15.625, 10.0, 50.0, 16.0, 19, z19 - bed19);
    for (int i = 1; i < 19; ++i) EXPECT_NEAR(level.at({i, 3}).second, step.at(i), 0.02) << "line " << i;
  }
}

// What a run is told about an F 36 that cannot move its levels: a value that selects no
// method is named once and the run goes on on the grid's surface; F 36 0 whose update
// interval (K 1) lies beyond the run's iterations; F 36 3 without a "timei"
// level has nothing to shift to; a surface-cell form that moves a level by the flow of one
// time step is refused in a steady run, which has none, with exit code 1; F 36 10, 21 and
// F 323 2, F 36 9 through the switch without a line solver (F 343), and F 36 5 in a steady
// run, run with a warning; F 36 6, which ends the flow computation after its first update,
// is refused in a water-only run with exit code 1.
TEST(SurfaceRun, MethodsThatCannotMoveTheLevelsSaySo) {
  std::string dir;
  EXPECT_EQ(RunCase(Control("F 36 25\nK 1 30 20\nF 2 YWX\n"), &dir), 0);
  EXPECT_EQ(Count(ReadFile(dir + "/boogie"),
                  "F 36 = 25 selects no water-surface method: the surface stays where the grid puts it\n"),
            1);
  // The alternative drivers say it as well.
  for (const char* driver : {"F 328 1\n", "F 170 1\n"}) {
    EXPECT_EQ(RunCase(Control(std::string("F 36 25\n") + driver + "K 1 10 20\nF 2 YWX\n"), &dir), 0) << driver;
    EXPECT_EQ(Count(ReadFile(dir + "/boogie"), "F 36 = 25 selects no water-surface method"), 1) << driver;
  }
  // F 36 0 with the interval of K 1 left at its default (50000) in a run of 30 iterations:
  // named once, and the run converges on its start surface as a rigid lid.
  EXPECT_EQ(RunCase(Control("F 36 0\nK 1 30\nF 2 YWX\n"), &dir), 0);
  EXPECT_EQ(Count(ReadFile(dir + "/boogie"), "Warning: F 36 0 moves the surface every 50000 iterations (second value of "
                                             "K 1), and this run has 30: the surface stays where it starts"),
            1);
  EXPECT_EQ(RunCase(Control("F 36 0\nK 1 30 20\nF 2 YWX\n"), &dir), 0);
  EXPECT_EQ(Count(ReadFile(dir + "/boogie"), "Warning: F 36 0 moves"), 0);
  EXPECT_EQ(RunCase(Control("F 36 3\nK 1 30 20\nF 2 YWX\n"), &dir), 0);
  EXPECT_EQ(Count(ReadFile(dir + "/boogie"), "F 36 3 shifts the surface to the downstream level of the time series"), 1);
  // F 36 10, which takes the pressure as a head from zero and drifts on a uniform channel
  // (here with its reference level held by a reference group), and F 36 5 in a steady run,
  // warn once and run.
  for (const auto& [lines, warning] : std::vector<std::pair<std::string, std::string>>{
           {"F 36 10\nG 26 1 1\nG 6 1 0 2 0.1 1000000\n", "Warning: F 36 10 moves the reference level"},
           {"F 36 9\nF 323 1\n", "Warning: F 36 9 with F 323 1 solves the conveyance equation for the levels by point"},
           {"F 36 5\n", "Warning: F 36 5 moves each level by the flow of one time step"},
           {"F 36 1\nF 33 1 10\n", "Warning: F 36 1 moves the levels by the pressure at the surface"}}) {
    EXPECT_EQ(RunCase(Control(lines + "K 1 30 20\nF 2 YWX\n"), &dir), 0) << lines;
    EXPECT_EQ(Count(ReadFile(dir + "/boogie"), warning), 1) << lines;
  }
  // The forms that move the levels by continuity keep the surface condition without the warning.
  EXPECT_EQ(RunCase(Control("F 36 16\nF 33 1 10\nK 1 30 20\nF 2 YWX\n"), &dir, 10.8), 0);
  EXPECT_EQ(Count(ReadFile(dir + "/boogie"), "Warning: F 36 1 moves"), 0);
  for (const char* lines : {"F 36 1\n", "F 36 11\n", "F 36 16\n", "F 36 19\n"}) {
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 30 20\nF 2 YWX\n"), &dir), 1) << lines;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find(std::string(lines) == "F 36 1\n"
                           ? "F 36 = 1, the surface-cell method, moves the levels at every iteration of a transient run"
                           : "moves each level by the flow of one time step, and a steady run has no time step (F 33)"),
              std::string::npos)
        << lines;
    EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << lines;
  }
  // F 36 6 ends the flow computation at its first level update, once a step of the sediment
  // loop: a water-only run, steady or transient, ended 0 there with the flow of one iteration
  // written as its result. It is refused before the first iteration.
  for (const char* lines : {"F 36 6\n", "F 36 6\nF 323 1\nF 33 1 10\n"}) {
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 30 20\nF 2 YWX\n"), &dir), 1) << lines;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error: F 36 6 ends the water-flow computation after its first level update"), std::string::npos)
        << lines;
    EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << lines;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << lines;
  }
}

// F 181 1 to 3, the pressure of the surface cells of a transient run, in a steady run: the flow
// did not converge on it under a lid or a moving surface (a plain channel that converges in 113
// iterations without it ended 5000 iterations 52 % off the inflow) and the run ended 0. It is
// refused before the first iteration; with a time step it runs.
TEST(SurfaceRun, SteadyRunRefusesTheSurfaceCellPressure) {
  std::string dir;
  for (const char* lines : {"F 181 1\n", "F 181 3\nF 36 2\n", "F 181 2\nF 36 30\n"}) {
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 30 20\nF 2 YWX\n"), &dir), 1) << lines;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("carries the weight of the water and holds the pressure of the top cells at the surface"),
              std::string::npos)
        << lines << log;
    EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << lines;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << lines;
  }
  EXPECT_EQ(RunCase(Control("F 181 1\nF 36 5\nF 33 1 10\nK 1 5 20\nF 2 YWX\n"), &dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(ReadFile(dir + "/boogie").find("F 181 1 carries the weight"), std::string::npos);
}

// F 36 2 and 3 run the corner-level update and the uniform shift to the end, F 36 10 the
// backwater level equation.
TEST(SurfaceRun, DirectUpdatesRun) {
  for (const char* lines : {"F 36 2\n", "F 36 3\n", "F 36 10\nG 26 1 1\nG 6 1 0 2 0.1 1000000\n"}) {
    std::string dir;
    EXPECT_EQ(RunCase(Control(std::string(lines) + "K 1 40 20\nF 2 YWHX\n"), &dir), 0) << lines << Tail(dir + "/boogie", 1500);
    // Four updates; each regrid after one (levels that moved by a negligible amount keep the
    // grid) keeps the 380 cells.
    const std::string log = ReadFile(dir + "/boogie");
    int updates = 0, regrids = 0;
    ASSERT_EQ(std::sscanf(log.substr(log.find("Free surface: ")).c_str(), "Free surface: %d updates, %d regrids", &updates,
                          &regrids),
              2)
        << lines;
    EXPECT_EQ(updates, 4) << lines;
    EXPECT_EQ(Count(log, "End Unstructure 380 cells\n"), 1 + regrids) << lines;
    EXPECT_EQ(Count(log, "End Unstructure "), 1 + regrids) << lines;
  }
}

// Through the solver switch (F 323 1) the channel runs to its end with the conveyance
// levels (F 36 9), the levels from the pressures (F 36 2), the shift (F 36 3) and a value of
// another routine (F 36 21), which only regrids. Each update ends with the timing line of
// F 1 P and every regrid keeps the 380 cells.
TEST(SurfaceRun, SolverSwitchRuns) {
  for (const char* lines : {"F 36 9\n", "F 36 2\n", "F 36 3\n", "F 36 21\n"}) {
    std::string dir;
    EXPECT_EQ(RunCase(Control(std::string(lines) + "F 323 1\nF 1 P\nK 1 40 20\nF 2 YWX\n"), &dir), 0)
        << lines << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const int regrids = Count(log, "End Unstructure 380 cells\n");
    EXPECT_EQ(Count(log, "End Unstructure "), regrids) << lines;
    int updates = 0, kept = 0;
    ASSERT_NE(log.find("Free surface: "), std::string::npos) << lines;
    std::sscanf(log.substr(log.find("Free surface: ")).c_str(), "Free surface: %d updates, %d regrids", &updates, &kept);
    EXPECT_GE(updates, 2) << lines;
    EXPECT_EQ(regrids, 1 + kept) << lines;
    EXPECT_EQ(Count(log, "Surface genereation time: "), updates) << lines;
  }
  // Without F 323 1, F 36 9 keeps its warning.
  std::string dir;
  EXPECT_EQ(RunCase(Control("F 36 9\nK 1 1 20\nF 2 YX\n"), &dir), 0);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Using F 36 9 in the control file should only be done in combination with F 323 1\n"),
            std::string::npos);
}

// The reference point of F 91 lies in the G 1 tables, or the control is refused.
TEST(SurfaceRun, ReferencePointOutsideTheGrid) {
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 91 23 4\nF 2 YX\n", &dir), 1);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error for F 91 in control"), std::string::npos);
}

// With F 238 3 the grid reader sets the levels of nested blocks from their parents after
// reading "koordina"; a grid without nested blocks keeps its levels.
TEST(SurfaceRun, GridReaderWithNestedLevels) {
  ChannelCase c;
  const std::string dir = MakeTempCase("surface-reader");
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  WriteFile(dir + "/koordina", "2 2 2.0 1.0 0.0 1.0\n");
  WriteFile(dir + "/control", ChannelControl(c, "F 238 3 0\nF 2 UHX\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
}

}  // namespace
