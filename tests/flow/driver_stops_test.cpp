// Stops of the default water-flow driver: the continuity check, a residual reference that
// was never set, divergence (also of a residual that is not a number), the convergence
// limit, flushing and the quiet steps of the residual monitor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <ostream>
#include <functional>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "flow/flushing.h"
#include "flow/monitor.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"
#include "solver/residual.h"

namespace {

ChannelCase SmallChannel() {
  ChannelCase c;
  c.nx = 20;
  c.ny = 4;
  c.nz = 5;
  c.dx = 1.0;
  c.dy = 1.0;
  c.depth = 0.4;
  c.discharge = 200.0;
  return c;
}

// The grid text with the discharge of group 1 or 2 changed, or group 1 made an outflow.
std::string EditedGroups(double q2, bool no_inflow) {
  std::string text = ChannelUnstruc(SmallChannel());
  const std::string in = "1 0 0 1 200 20 4 200.000000", out = "0 0 0 1 200 20 4 200.000000";
  char line[80];
  std::snprintf(line, sizeof line, "0 0 0 1 200 20 4 %.6f", q2);
  size_t at = text.find(out);
  if (at != std::string::npos) text.replace(at, out.size(), line);
  if (no_inflow) {
    at = text.find(in);
    if (at != std::string::npos) text.replace(at, in.size(), out);
  }
  return text;
}

struct StopCase {
  const char* name;
  double q2;         // discharge of group 2 (l/s)
  bool no_inflow;    // group 1 is an outflow too
  std::string extra; // further control lines
  int exit_code;     // as the process reports it
  const char* message;
};

class WaterFlowStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(WaterFlowStops, EndsWithItsMessageAndCode) {
  const StopCase& p = GetParam();
  const std::string dir = MakeTempCase(p.name);
  WriteFile(dir + "/unstruc", EditedGroups(p.q2, p.no_inflow));
  WriteFile(dir + "/control", ChannelControl(SmallChannel(), "F 2 UWX\nK 1 300\n" + p.extra));
  EXPECT_EQ(RunBatch(dir), ExitStatus(p.exit_code));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(p.message), std::string::npos) << Tail(dir + "/boogie", 1500);
  // A converged run leaves its result file.
  if (p.exit_code == 0) {
    EXPECT_TRUE(FileExists(dir + "/result.end"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaterFlowStops,
    ::testing::Values(
        // 150 l/s leave where 200 l/s enter: stopped at the first iteration.
        StopCase{"continuity", 150.0, false, "", 1,
                 "Iter: 1, Resid: 9.96e-01 0.00e+00 0.00e+00 1.43e+00 1.29e+01 1.19e+00\n"
                 "Error in continuity, WaterSolve. Defect = 50.000000 l/s\n"},
        StopCase{"noinflow", 200.0, true, "", 1, "Error, residual not set for Equation no. 5\n"},
        StopCase{"diverged", 200.0, false, "F 301 1e-20\n", -1,
                 "Solution diverged after 1 inner and 1 outer iterations\nMax residual is "},
        StopCase{"converged", 200.0, false, "K 1 3000\n", 0, "Iter: 800, Resid: 4.01e-05 3.96e-06 8.96e-07 2.20e-04 2.54e-03 3.46e-03\nSolution converged\n"},
        // Stopped by its iteration count: the log says so and the results are written; the
        // exit code is that of a finished run.
        StopCase{"not_converged", 200.0, false, "K 1 5\n", 0, "Solution not converged after 5 iterations, largest residual "},
        // The alternative driver (F 328 1) converges through the same monitor; it refuses
        // the grid-generation letter Q of F 1.
        StopCase{"new_converged", 200.0, false, "F 328 1\nK 1 3000\n", 0, "Solution converged\n"},
        StopCase{"new_q", 200.0, false, "F 328 1\nF 1 Q\n", -5,
                 "Error: The F 1 Q data set in the control file is only used when generating\n"
                 "the grid. It is not used when running the program\n\n"},
        // The fast coupled driver (F 170 1) decides for itself, with lines of its own.
        StopCase{"fast_continuity", 150.0, false, "F 170 1\n", 1, "Error in continuity\n"},
        StopCase{"fast_diverged", 200.0, false, "F 170 1\nF 301 1e-20\n", -1, "Solution diverged\n"},
        StopCase{"fast_converged", 200.0, false, "F 170 1\nK 1 3000\nP 11 4\n", 0,
                 "Number of cells: 400, surfaces: 1400, points: 630\n"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST(WaterFlowStops, DivergenceReportNamesTheWorstCell) {
  const std::string dir = MakeTempCase("report");
  WriteFile(dir + "/unstruc", ChannelUnstruc(SmallChannel()));
  WriteFile(dir + "/control", ChannelControl(SmallChannel(), "F 2 UWX\nK 1 300\nF 301 1e-20\n"));
  ASSERT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  for (const char* line : {"Cont: ", "Largest residual is in cell b=", "Please look at the pav2_00000.vtk file",
                           "Debugging information: Cell height: 0.080000 meters\n",
                           "Horizontal cell distances: 1.000000 1.000000 meters\n",
                           "Bed surface vector components: 0.000000 0.000000 1.000000\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // The report asks the output dispatcher for the ParaView plan file (F 48 = 91), numbered,
  // and points to that file, not to a "ParaView2.vtk" it did not write.
  EXPECT_TRUE(FileExists(dir + "/pav2_00000.vtk"));
  EXPECT_FALSE(FileExists(dir + "/ParaView2.vtk"));
  // A steady run has no time and discharge lines.
  EXPECT_EQ(log.find("Water discharge (l/s)"), std::string::npos);
}

// The monitor in-process on the small channel's grid.
class Monitor : public GridCase {
 protected:
  void SetUp() override {
    Load(ChannelControl(SmallChannel(), "F 2 U\n"), {{"unstruc", ChannelUnstruc(SmallChannel())}});
    ASSERT_EQ(ReadUnstructure(), 0);
    SetActiveRange();
    ReferenceFlux[4] = 210.0;
    ContinuityDefect = 0.0;
    ErrorBreak = 0;
    FlushCount = 0;
    ResMax = 0.0;
    QuietIteration = 0;
    Iter = 7;
    NoInnerIter = 1;
  }
  void Residuals(double u, double v, double w, double p, double k, double e) {
    const double r[7] = {0, u, v, w, p, k, e};
    for (int i = 1; i <= 6; ++i) MaxResidual[i] = r[i];
  }
};

TEST_F(Monitor, ConvergesOnlyBelowTheLimit) {
  Residuals(1e-4, 2e-4, 1e-5, 0.001, 3e-4, 1e-4);
  EXPECT_EQ(CheckWaterResiduals(1), 0);  // exactly 0.001 does not converge
  EXPECT_DOUBLE_EQ(ResMax, 0.001);
  EXPECT_EQ(GetStatusText(), "7 ResMax: 1.00e-03 for eq: 4");
  Residuals(1e-4, 2e-4, 1e-5, 0.00099, 3e-4, 1e-95);
  EXPECT_EQ(CheckWaterResiduals(1), 1);
  EXPECT_EQ(MaxResidual[6], 0.0);  // below 1e-90 counts as 0
  EXPECT_EQ(ErrorBreak.load(), 0);
  EXPECT_EQ(GetWriteReasonText(), "Written from watersolver due to convergence");
  // A transient run converges only with F 221 = 1.
  TimeStep = 1.0;
  EXPECT_EQ(CheckWaterResiduals(1), 0);
  F221_1 = 1;
  EXPECT_EQ(CheckWaterResiduals(1), 1);
  F221_1 = 0;
  TimeStep = 1e-20;
}

TEST_F(Monitor, NotANumberIsDivergence) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Residuals(1e-5, 1e-5, nan, 1e-5, 1e-5, 1e-5);
  EXPECT_EQ(CheckWaterResiduals(1), 1);
  EXPECT_EQ(ErrorBreak.load(), 1);
  EXPECT_EQ(FlowStopReason, kFlowStopDiverged);
  EXPECT_NE(Log().find("Solution diverged after 1 inner and 7 outer iterations\n"), std::string::npos);
  EXPECT_EQ(ResultFormat, 91);  // the report asks for the ParaView plan file
  int eq = 0;
  EXPECT_TRUE(std::isnan(LargestResidual(&eq)));
  EXPECT_EQ(eq, 3);
}

TEST_F(Monitor, ContinuityStopsOnlyWithoutFreeSurface) {
  Residuals(0.5, 0.1, 0.1, 0.1, 0.1, 0.1);
  ContinuityDefect = 1e-3;  // 4.8e-6 of the reference
  FreeSurfaceOption = 1;
  EXPECT_EQ(CheckWaterResiduals(1), 0);
  FreeSurfaceOption = 0;
  EXPECT_EQ(CheckWaterResiduals(1), 1);
  EXPECT_EQ(FlowStopReason, kFlowStopContinuity);
  EXPECT_NE(Log().find("Error in continuity, WaterSolve. Defect = 0.001000 l/s\n"), std::string::npos);
}

TEST_F(Monitor, ThreeFlushesThenDivergence) {
  F219_1 = 3;
  F301_1 = 1e9;
  VelocityRelaxation = 0.8;
  PressureRelaxation = 0.2;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 3.0;
  double r = 6e8;
  for (int n = 1; n <= 3; ++n) {
    Residuals(r, 0, 0, 0, 0, 0);
    EXPECT_EQ(CheckWaterResiduals(n), 0) << n;
    EXPECT_EQ(FlushCount, n);
    r *= 2.0;
  }
  EXPECT_NEAR(PressureRelaxation, 0.1, 1e-12);  // only the first flush halves here
  EXPECT_EQ(Cxvel[1], 1.0);                      // restarted with clipped velocities
  EXPECT_NE(Log().find("Solution flushed at Iter=7, InnerIter=1, Residual=600000000.000000, relax=0.200000"),
            std::string::npos);
  Residuals(r, 0, 0, 0, 0, 0);
  EXPECT_EQ(CheckWaterResiduals(4), 1);
  EXPECT_EQ(FlowStopReason, kFlowStopDiverged);
  F219_1 = 0;
  F301_1 = 1e10;
}

TEST_F(Monitor, QuietStepsWriteNoProgressLine) {
  Residuals(0.5, 0.1, 0.1, 0.1, 0.1, 0.1);
  QuietIteration = 1;
  EXPECT_EQ(CheckWaterResiduals(1), 0);
  EXPECT_EQ(Log().find("Iter: 7"), std::string::npos);
  EXPECT_EQ(GetStatusText(), "7 ResMax: 5.00e-01 for eq: 1");
  QuietIteration = 0;
  NoInnerIter = 2;
  EXPECT_EQ(CheckWaterResiduals(1), 0);  // not the last inner iteration
  EXPECT_EQ(Log().find("Iter: 7"), std::string::npos);
  EXPECT_EQ(CheckWaterResiduals(2), 0);
  EXPECT_NE(Log().find("Iter: 7, Resid: 5.00e-01 1.00e-01 1.00e-01 1.00e-01 1.00e-01 1.00e-01\n"), std::string::npos);
}

}  // namespace

namespace {

// The channel's koosurf with its grid lines from..to raised 0.2 m above the water surface (by
// default the first two: the inflow group finds no wet face).
std::string DryInletKoosurf(const ChannelCase& c, int from = 1, int to = 2) {
  const std::string koosurf = ChannelKoosurfText(c);
  std::string out;
  for (size_t at = 0; at < koosurf.size();) {
    const size_t end = koosurf.find('\n', at);
    int i = 0, j = 0;
    double x = 0, y = 0, bed = 0, surf = 0;
    std::sscanf(koosurf.c_str() + at, "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &surf);
    char text[120];
    std::snprintf(text, sizeof text, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y, i >= from && i <= to ? surf + 0.2 : bed, surf);
    out += text;
    at = end + 1;
  }
  return out;
}

}  // namespace

namespace {

// One run on a grid that holds no water where the flow needs it: bad input refused before the
// first iteration, or a section that the moving surface dried during the run.
struct NoWaterRow {
  std::string name;
  std::string koosurf;
  std::string control;
  std::string timei;  // none when empty
  int exit_code;
  std::vector<std::string> messages;
  std::string once;  // a line the run writes exactly once (none when empty)
};

void PrintTo(const NoWaterRow& row, std::ostream* os) { *os << row.name; }

// 8 x 3 columns of 1 m, 0.4 m deep, three cells high; 200 l/s through groups 1 and 2.
ChannelCase NoWaterChannel() {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.ny = 3;
  c.nz = 3;
  return c;
}

// The channel's koosurf with the bed and the levels of each grid point (i, j) and its x
// coordinate given by the functions (null: the channel's own).
std::string EditedKoosurf(const std::function<double(int i, int j, double bed)>& bed,
                          const std::function<std::string(int i, int j, double level)>& level,
                          const std::function<double(int i, double x)>& x = nullptr) {
  const ChannelCase c = NoWaterChannel();
  std::string out;
  for (int i = 1; i <= c.nx + 1; ++i)
    for (int j = 1; j <= c.ny + 1; ++j) {
      const double x0 = (i - 1) * c.dx, z = c.bed - c.slope * x0;
      char text[160];
      std::snprintf(text, sizeof text, "%d %d %.6f %.6f %.6f %s\n", i, j, x ? x(i, x0) : x0, (j - 1) * c.dy,
                    bed ? bed(i, j, z) : z, level(i, j, c.bed + c.depth).c_str());
      out += text;
    }
  return out;
}

std::string Level(double z) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", z);
  return text;
}

std::vector<NoWaterRow> NoWaterRows() {
  const ChannelCase c = NoWaterChannel();
  const auto same = [](int, int, double level) { return Level(level); };
  // The water 0.1 m below the bed at every grid point.
  const std::string below = EditedKoosurf(nullptr, [](int, int, double) { return Level(-0.1); });
  // Point (4, 2), line 14 of the file, without a water level.
  const std::string nan = EditedKoosurf(nullptr, [](int i, int j, double level) {
    return i == 4 && j == 2 ? std::string("nan") : Level(level);
  });
  // Grid lines 4 and 5 on one x: column 5 has no plan area.
  const std::string flat = EditedKoosurf(nullptr, same, [](int i, double x) { return i >= 5 ? x - 1.0 : x; });
  // The first two grid lines 0.2 m above the water: the inflow group finds no wet face.
  const std::string dry_inlet =
      EditedKoosurf([](int i, int, double bed) { return i <= 2 ? 0.6 : bed; }, same);
  // The last two grid lines across, j = 3 and 4, 0.2 m above the water: column j = 4 lies dry.
  const std::string bank = EditedKoosurf([](int, int j, double bed) { return j >= 3 ? 0.6 : bed; }, same);

  const struct {
    const char* name;
    std::string options;
  } generators[] = {{"columns", ""}, {"planes", "F 64 0\nG 3 0 0.1 0.2 0.3 0.4\n"}};
  // F 36 0 moves the levels every 10 iterations against the reference column (5, 2).
  const std::string free_surface = "G 6 1 0 0 0.1 0.01\nF 36 0\nF 91 5 2\n";
  const std::string steady = "F 2 YWX\nK 1 50 10\n";
  const std::string transient = "F 2 YWX\nK 1 20 10\nF 33 0.5 10\nF 36 3\nG 6 1 0 0 0.1 0.01\nF 91 5 2\n";
  const std::string no_inflow = "Error: discharge group 1 carries 200.000000 l/s but has no inflow face in the grid\n";

  std::vector<NoWaterRow> rows;
  rows.push_back({"nocells", ChannelKoosurfText(c), GeneratedChannelControl(c, steady + "F 64 20\n"), "", 1,
                  {"Error in control file: F 64 20 selects no grid-generation algorithm"}, ""});
  for (const auto& g : generators) {
    for (const bool free : {false, true}) {
      const std::string control = GeneratedChannelControl(c, steady + g.options + (free ? free_surface : ""));
      const std::string tag = std::string(g.name) + (free ? "_free" : "_lid");
      rows.push_back({"below_" + tag, below, control, "", -4,
                      {"Error in koosurf file: the water level lies below the bed at every grid point\n"}, ""});
      rows.push_back({"nan_" + tag, nan, control, "", -4, {"Error in file koosurf, line 14: nan is not a finite number\n"}, ""});
      rows.push_back({"zero_area_" + tag, flat, control, "", -1,
                      {"In metric, Error for cell ", "Cell indexes: i=5, j=2, ",
                       "The grid points (4,1), (5,1), (5,2) and (4,2) of column i=5, j=2 enclose no plan area"},
                      ""});
      rows.push_back({"dry_inlet_" + tag, dry_inlet, control, "", 1, {no_inflow, "Its first point: x = 0.000000, y = "}, ""});
    }
    // The reference column of the levels lies dry: the first level update, once the residuals
    // are below 0.01 (some 100 iterations), stops the run.
    rows.push_back({std::string("dry_reference_") + g.name, bank,
                    GeneratedChannelControl(c, "F 2 YWX\nK 1 300 10\n" + g.options + "G 6 1 0 0 0.1 0.01\nF 36 0\nF 91 5 4\n"),
                    "", -1,
                    {"Error 1 in Surface update, reference cell 5 4 is dry\n"}, ""});
    // The same column dry from the start, in a run too short to reach a level update: it used
    // to run its 50 iterations and end as a finished run; the water-flow task now stops before
    // its first iteration.
    rows.push_back({std::string("dry_reference_short_") + g.name, bank,
                    GeneratedChannelControl(c, "F 2 YWX\nK 1 50 10\n" + g.options + "G 6 1 0 0 0.1 0.01\nF 36 0\nF 91 5 4\n"),
                    "", -1,
                    {"Error 1 in Surface update, reference cell 5 4 is dry\n"}, ""});
    // A level series whose first level is not a number.
    rows.push_back({std::string("timei_nan_") + g.name, ChannelKoosurfText(c), GeneratedChannelControl(c, transient + g.options),
                    "D 0 0.2 0.2 0 0 0 0 0 0 0 nan\nD 100 0.2 0.2 0 0 0 0 0 0 0 0.4\n", 1,
                    {"Error in file timei, line 1: nan is not a finite number\n"}, ""});
  }
  // A level series 1.4 m below the bed everywhere: the shifted surface leaves no cell.
  const std::string low_series = "D 0 0.2 0.2 0 0 0 0 0 0 0 -1.0\nD 100 0.2 0.2 0 0 0 0 0 0 0 -1.0\n";
  rows.push_back({"timei_below_bed", ChannelKoosurfText(c), GeneratedChannelControl(c, transient), low_series, 1,
                  {"Warning: No cells were generated in grid\n"}, ""});
  // The level-plane grid keeps its surface on the top plane whatever level is asked for: the
  // run goes on at that surface to its end, and says once that the levels are not taken.
  rows.push_back({"timei_below_bed_planes", ChannelKoosurfText(c), GeneratedChannelControl(c, transient + generators[1].options),
                  low_series, 0, {},
                  "Warning: F 64 0 builds every column on the level planes of G 3 with the water surface on the top "
                  "plane: the levels F 36 3 computes are not taken into the grid, and the surface stays on that plane\n"});

  // Sections that the moving surface dries during the run. The outflow group's faces go, and
  // the run stops there (-1) instead of going on without the group's water to the end.
  const char* lost = "Error: discharge group 2 carries ";
  const std::string stop = "The water surface left no wet face in the group's section at iteration ";
  const std::string zero_area = "Warning: Zero inflow/outflow area for discharge group no. 2\n";
  // A 144 m x 10 m channel, slope 1/1024, whose last two grid lines are raised to a sill 0.3 m
  // above the water at the reference column upstream: the first level update empties the
  // outlet, transient (F 36 2, at iteration 40, 20 s) and steady (F 36 0).
  std::string sill;
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 6; ++j) {
      char line[120];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 16.0, (j - 1) * 2.0,
                    i >= 9 ? 10.8 : 10.0 - (i - 1) / 64.0, i >= 5 ? 11.0 : 10.5);
      sill += line;
    }
  const std::string sill_head = "T sill\nG 1 12 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 5\nF 237 2 5\nF 91 2 4\n";
  const std::string transient_sill = sill_head + "K 1 600 20\nF 33 0.5 10\nF 2 YWX\nF 36 2\nG 6 1 0 0 0.1 0.01\n";
  rows.push_back({"dried_outlet_transient", sill, transient_sill, "", -1,
                  {lost, "Its first point: x = 144.000000, y = 1.000000\n", stop}, zero_area});
  const std::string steady_sill = sill_head + "K 1 3000 20\nF 2 YWX\nF 36 0\nG 6 1 0 0 0.1 0.01\n";
  rows.push_back({"dried_outlet_steady", sill, steady_sill, "", -1, {lost, stop}, zero_area});
  return rows;
}

class GridWithoutWater : public ::testing::TestWithParam<NoWaterRow> {};

// None of these runs may end as a converged one: each ends with its code and message and never
// reports convergence. A run that stops writes no result file; the one that goes on to its
// last time step (exit 0) keeps its final state as every transient run does.
TEST_P(GridWithoutWater, EndsWithItsMessageAndNoResult) {
  const NoWaterRow& row = GetParam();
  const std::string dir = MakeTempCase(row.name);
  WriteFile(dir + "/koosurf", row.koosurf);
  WriteFile(dir + "/control", row.control);
  if (!row.timei.empty()) WriteFile(dir + "/timei", row.timei);
  EXPECT_EQ(RunBatch(dir), ExitStatus(row.exit_code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  for (const std::string& m : row.messages) EXPECT_NE(log.find(m), std::string::npos) << m << "\n" << Tail(dir + "/boogie", 1500);
  if (!row.once.empty()) {
    const size_t first = log.find(row.once);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(row.once, first + 1), std::string::npos) << "written more than once";
  }
  EXPECT_EQ(log.find("Solution converged"), std::string::npos);
  EXPECT_EQ(log.find("Solution not converged"), std::string::npos);
  EXPECT_EQ(FileExists(dir + "/result.end"), row.exit_code == 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridWithoutWater, ::testing::ValuesIn(NoWaterRows()),
                         [](const ::testing::TestParamInfo<NoWaterRow>& info) { return info.param.name; });

}  // namespace

// On a generated grid the divergence report names the column of the worst cell, found from
// the generator's column table where the bed cells were not made.
TEST(WaterFlowStops, DivergenceReportNamesTheColumnOnAGeneratedGrid) {
  ChannelCase c = SmallChannel();
  c.nx = 6;
  c.ny = 2;
  c.nz = 3;
  const std::string dir = MakeTempCase("report_generated");
  WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
  WriteFile(dir + "/control", GeneratedChannelControl(c, "F 2 YWX\nK 1 50\nF 301 1e-20\n"));
  ASSERT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("Largest residual is in cell b=");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  int b = 0, cell = 0, i = 0, j = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Largest residual is in cell b=%d, c=%d, i=%d, j=%d", &b, &cell, &i, &j), 4);
  // Columns i = 2..7, j = 2..3 hold the water of a 6 x 2 channel generated from its koosurf.
  EXPECT_GE(i, 2);
  EXPECT_LE(i, 7);
  EXPECT_GE(j, 2);
  EXPECT_LE(j, 3);
  EXPECT_NE(log.find("Neighbour cells (wsentb): "), std::string::npos);
  // The grid was generated in this run: no advice about an older "unstruc" file.
  EXPECT_EQ(log.find("older version of the unstruc file"), std::string::npos);
}

// Every water-flow driver ends the same way: a generated channel whose inlet lies dry is
// refused before the first iteration (exit 1, the group named, no result), and a steady run
// stopped by its iteration count says that it did not converge, with its largest residual,
// and leaves its results (exit 0). The grid-level driver stops after the pass in which its
// channel's outer steps reach K 1.
TEST(WaterFlowStops, EveryDriverRefusesADryInletAndSaysWhenItDidNotConverge) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.ny = 2;
  c.nz = 3;
  // Low relaxation keeps the grid-level driver (one pass: kCoarseLevelSteps on the column
  // level, then 300 on the channel) and the depth-averaged ones (20 inner iterations a step)
  // from converging.
  const std::string slow = "K 3 0.02 0.02 0.02 0.01 0.02 0.02\n";
  const struct {
    const char* name;
    std::string options;
    int steps;  // K 1, which stops the run before it converges
    int iterations;
  } drivers[] = {
      {"default", "", 3, 3},
      {"alternative", "F 328 1\n", 3, 3},
      {"fast", "F 170 1\n", 3, 3},
      {"levels", "F 152 2\n" + slow, 1, kCoarseLevelSteps + 300},
      // Passes of 300 outer steps on the channel stop once they reach K 1 (they ran K 1
      // passes, here 150 000 outer steps).
      {"levels_passes", "F 152 2\n" + slow, 500, kCoarseLevelSteps + 600},
      {"hydrostatic", "F 68 1\n" + slow, 2, 2},
      {"depth_averaged", "F 68 3\n" + slow, 2, 2},
  };
  for (const auto& d : drivers) {
    for (const bool dry : {true, false}) {
      const std::string koosurf = dry ? DryInletKoosurf(c) : ChannelKoosurfText(c);
      const std::string name = std::string(d.name) + (dry ? "_dry" : "_stopped");
      const std::string dir = MakeTempCase(name);
      WriteFile(dir + "/koosurf", koosurf);
      WriteFile(dir + "/control",
                GeneratedChannelControl(c, "F 2 YWX\nK 1 " + std::to_string(d.steps) + "\n" + d.options));
      const std::string log_name = dir + "/boogie";
      if (dry) {
        EXPECT_EQ(RunBatch(dir), 1) << name;
        const std::string log = ReadFile(log_name);
        EXPECT_NE(log.find("Error: discharge group 1 carries 200.000000 l/s but has no inflow face in the grid\n"),
                  std::string::npos)
            << name << "\n" << Tail(log_name, 1500);
        EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << name;
        EXPECT_EQ(log.find("Solution converged"), std::string::npos) << name;
        EXPECT_FALSE(FileExists(dir + "/result.end")) << name;
      } else {
        EXPECT_EQ(RunBatch(dir), 0) << name;
        const std::string log = ReadFile(log_name);
        const size_t at = log.find("Solution not converged after ");
        ASSERT_NE(at, std::string::npos) << name << "\n" << Tail(log_name, 1500);
        int iterations = 0;
        double largest = 0.0;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "Solution not converged after %d iterations, largest residual %lf",
                              &iterations, &largest),
                  2)
            << name;
        EXPECT_GE(largest, 0.001) << name;
        EXPECT_EQ(log.find("Solution converged"), std::string::npos) << name;
        EXPECT_TRUE(FileExists(dir + "/result.end")) << name;
        EXPECT_EQ(iterations, d.iterations) << name;
      }
    }
  }
}

// The three drivers that start a flow run on a generated grid, by the options that choose them.
const struct {
  const char* name;
  const char* options;
} kThreeDrivers[] = {{"default", ""}, {"fast", "F 170 1\n"}, {"hydrostatic", "F 68 1\n"}};

// A group whose own grid line lies dry while the line next to it is wet has faces, but faces
// of no area: the inflow would enter at an unbounded speed (the run diverged in its first
// iteration with advice about old grid files) and the outflow could not leave (the run ended
// "Error in continuity" without naming the group). Every driver refuses both before its
// first iteration, naming the group and the grid line.
TEST(WaterFlowStops, EveryDriverRefusesAGroupOnADryGridLine) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.ny = 2;
  c.nz = 3;
  const struct {
    const char* name;
    int line;  // the dry grid line (koosurf numbering)
    const char* message;
  } lines[] = {
      {"inlet", 1, "Error: discharge group 1 carries 200.000000 l/s, but its inflow faces on grid line i = 1 have no "
                   "wetted area"},
      {"outlet", 9, "Error: discharge group 2 carries 200.000000 l/s, but its outflow faces on grid line i = 9 have "
                    "no wetted area"},
  };
  const auto& drivers = kThreeDrivers;
  for (const auto& l : lines)
    for (const auto& d : drivers) {
      const std::string name = std::string(l.name) + "_" + d.name;
      const std::string dir = MakeTempCase(name);
      WriteFile(dir + "/koosurf", DryInletKoosurf(c, l.line, l.line));
      WriteFile(dir + "/control", GeneratedChannelControl(c, std::string("F 2 YWX\nK 1 20\n") + d.options));
      EXPECT_EQ(RunBatch(dir), 1) << name;
      const std::string log = ReadFile(dir + "/boogie");
      EXPECT_NE(log.find(l.message), std::string::npos) << name << "\n" << Tail(dir + "/boogie", 1500);
      EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << name;
      EXPECT_FALSE(FileExists(dir + "/result.end")) << name;
    }
}

// A reach cut across by a dry cross-section falls into a part with the inflow and a part with
// the outflow: no iteration can pass the water, and each driver ran to its iteration count and
// ended 0 with sections that carried part of the inflow. Every driver refuses it before its
// first iteration with -77, the dry cross-section named with its profile, whatever F 1 says.
TEST(WaterFlowStops, EveryDriverRefusesAReachSplitByADryCrossSection) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.ny = 2;
  c.nz = 3;
  const auto& drivers = kThreeDrivers;
  for (const auto& d : drivers) {
    const std::string dir = MakeTempCase(std::string("split_") + d.name);
    // Grid lines 4 and 5 above the water: the columns between them (cross-section 5) are dry.
    WriteFile(dir + "/koosurf", DryInletKoosurf(c, 4, 5));
    WriteFile(dir + "/control", GeneratedChannelControl(c, std::string("F 2 YWX\nK 1 20\n") + d.options));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-77)) << d.name;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error: Grid split for cross-section no 5\n"
                       "Cross-section profile: zval[1],zval[i][znumber],zval[i-1][znumber],Bminwaterlevel\n"),
              std::string::npos)
        << d.name << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(log.find("Error: Grid split for cross-section no 4\n"), std::string::npos) << d.name;
    EXPECT_NE(log.find("No water can pass from the inflow of discharge group 1 to an outflow group"), std::string::npos)
        << d.name;
    EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << d.name;
    EXPECT_FALSE(FileExists(dir + "/result.end")) << d.name;
  }
}

// The channel's koosurf with the points of grid line i = line raised 0.2 m above the water,
// all but those of j = wet_from .. wet_to.
std::string GapLineKoosurf(const ChannelCase& c, int line, int wet_from, int wet_to) {
  std::string out;
  for (int i = 1; i <= c.nx + 1; ++i)
    for (int j = 1; j <= c.ny + 1; ++j) {
      const double x = (i - 1) * c.dx, y = (j - 1) * c.dy, surf = c.bed + c.depth;
      const bool raised = i == line && (j < wet_from || j > wet_to);
      char text[120];
      std::snprintf(text, sizeof text, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y, raised ? surf + 0.2 : c.bed - c.slope * x,
                    surf);
      out += text;
    }
  return out;
}

// The channel's koosurf with the points of grid line i = line raised 0.2 m above the water,
// all but those of column j = wet_j (0: the whole line).
std::string RaisedLineKoosurf(const ChannelCase& c, int line, int wet_j) {
  return wet_j ? GapLineKoosurf(c, line, wet_j, wet_j) : GapLineKoosurf(c, line, 1, 0);
}

// A single grid line above the water between wet columns keeps its columns (each has a wet
// side), but its faces have no area: the check joined the cells through them, and every
// driver, F 1 D included, ran to its iteration count and ended 0 with residuals up to 1e7.
// Each refuses it before the first iteration with -77, naming the line; the same line with
// one wet point still passes water and is not refused.
TEST(WaterFlowStops, EveryDriverRefusesAReachCutByOneDryGridLine) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.ny = 2;
  c.nz = 3;
  const struct {
    const char* name;
    const char* options;
  } drivers[] = {{"default", ""}, {"fast", "F 170 1\n"}, {"hydrostatic", "F 68 1\n"}, {"depth_averaged", "F 68 3\n"},
                 {"alternative", "F 328 1\n"}, {"check_letter", "F 1 D\n"}};
  for (const auto& d : drivers)
    for (const int wet_j : {0, 2}) {
      const std::string name = std::string("line_") + d.name + (wet_j ? "_gap" : "_dry");
      const std::string dir = MakeTempCase(name);
      WriteFile(dir + "/koosurf", RaisedLineKoosurf(c, 5, wet_j));
      WriteFile(dir + "/control", GeneratedChannelControl(c, std::string("F 2 YWX\nK 1 20\n") + d.options));
      const int code = RunBatch(dir);
      const std::string log = ReadFile(dir + "/boogie");
      if (wet_j == 0) {
        EXPECT_EQ(code, ExitStatus(-77)) << name;
        EXPECT_NE(log.find("Error: Grid split at grid line i = 5: its faces have no wetted area over the whole width"),
                  std::string::npos)
            << name << "\n" << Tail(dir + "/boogie", 1500);
        EXPECT_NE(log.find("No water can pass from the inflow of discharge group 1 to an outflow group"),
                  std::string::npos)
            << name;
        EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << name;
        EXPECT_FALSE(FileExists(dir + "/result.end")) << name;
      } else {
        EXPECT_NE(code, ExitStatus(-77)) << name;
        EXPECT_EQ(log.find("Grid split"), std::string::npos) << name << "\n" << Tail(dir + "/boogie", 1500);
      }
    }
}

// A grid line that stands above the water but at one point holds about a sixth of the wetted
// area of the lines beside it. The default driver carries the flow through it, and so does
// F 328 1 now; F 170 1, F 68 1 and F 68 3 stalled there and ended 0 "not converged". They are
// refused before the first iteration, naming the line and the default driver, nothing written;
// the same line with three of its five points wet (two thirds of the area beside it) runs with
// each.
TEST(WaterFlowStops, DriversThatStallInANarrowGapRefuseIt) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.nz = 3;
  const struct {
    const char* name;
    const char* options;
    const char* driver;  // named in the refusal; null: the default driver, not refused
  } drivers[] = {{"default", "", nullptr},
                 {"alternative", "F 328 1\n", nullptr},
                 {"fast", "F 170 1\n", "F 170 1 (the fast coupled driver)"},
                 {"hydrostatic", "F 68 1\n", "F 68 1 (the hydrostatic depth-averaged driver)"},
                 {"depth_averaged", "F 68 3\n", "F 68 3 (the depth-averaged driver)"}};
  for (const auto& d : drivers)
    for (const bool narrow : {true, false}) {
      const std::string name = std::string("gap_") + d.name + (narrow ? "_narrow" : "_half");
      const std::string dir = MakeTempCase(name);
      WriteFile(dir + "/koosurf", narrow ? GapLineKoosurf(c, 5, 3, 3) : GapLineKoosurf(c, 5, 2, 4));
      WriteFile(dir + "/control", GeneratedChannelControl(c, std::string("F 2 YWHX\nK 1 5\n") + d.options));
      const int code = RunBatch(dir);
      const std::string log = ReadFile(dir + "/boogie");
      if (narrow && d.driver) {
        EXPECT_EQ(code, 1) << name << "\n" << Tail(dir + "/boogie", 1500);
        EXPECT_NE(log.find(std::string("Error: ") + d.driver + " does not carry the flow through grid line i = 5: "),
                  std::string::npos)
            << name << "\n" << Tail(dir + "/boogie", 1500);
        EXPECT_NE(log.find("Use the default driver (without F 170 and F 68)"), std::string::npos) << name;
        EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << name;
        for (const char* file : {"result.end", "koosurf.t", "bedres.t"})
          EXPECT_FALSE(FileExists(dir + "/" + file)) << name << " " << file;
      } else {
        EXPECT_EQ(code, 0) << name << "\n" << Tail(dir + "/boogie", 1500);
        EXPECT_EQ(log.find("does not carry the flow through grid line"), std::string::npos) << name;
      }
    }
}

// The channel's koosurf with the points of grid line i = line raised across the whole width to
// `over` m under the water surface: a sill.
std::string SillLineKoosurf(const ChannelCase& c, int line, double over) {
  std::string out;
  for (int i = 1; i <= c.nx + 1; ++i)
    for (int j = 1; j <= c.ny + 1; ++j) {
      const double x = (i - 1) * c.dx, y = (j - 1) * c.dy, surf = c.bed + c.depth;
      char text[120];
      std::snprintf(text, sizeof text, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y,
                    i == line ? surf - over : c.bed - c.slope * x, surf);
      out += text;
    }
  return out;
}

// A grid line held under the water across the whole width, near the surface: a sill. On a reach
// of 30 x 7 points, 0.63 m deep, a sill under 10 cm of water (0.16 of the area of the lines
// beside it) gave F 68 1/3 "converged" with the jet over it turned to one side (mirror images
// 4.3-4.9 times the mean speed apart), F 170 1 and the default driver "not converged" (2.8-4.2)
// and at 1 mm and 1 cm a divergence; all ended 0 but the last. Under a quarter of the area
// beside it every driver refuses the sill before its first iteration, naming the line and both
// depths; under a half F 170 1 and under three fifths F 68 1/3 refuse it and name the default
// driver, which carries it. A run over such a sill that ends not converged is stopped, naming
// the sill and what to do; nothing is written (tests/flow/sill_flow_test.cpp judges the fields).
TEST(WaterFlowStops, EveryDriverRefusesASillNearTheSurface) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.nz = 3;
  const char* every = "Error: grid line i = 5 stands under only 0.060 m of water across the whole width of the reach, "
                      "where the lines beside it stand under 0.400 and 0.400 m: its faces hold 0.2400 m2 of water where "
                      "the lines beside it hold 1.6000 and 1.6000 m2 (0.15 of that, less than a quarter). Over such a "
                      "sill the jet does not settle";
  const char* stop = "Error: the steady run did not converge in 5 iterations over the sill at grid line i = 5, 0.200 m "
                     "under the water surface across the whole width of the reach: its faces hold 0.50 of the wetted "
                     "area of the lines beside it (less than three fifths)";
  const struct {
    const char* name;
    const char* options;
    double over;          // water over the sill (m); 0.4 beside it
    int iterations;       // K 1
    int code;             // 1 refused, -1 stopped after the last iteration, 0 converged
    const char* message;  // of the refusal or the stop
  } rows[] = {
      {"default_0.06", "", 0.06, 5, 1, every},
      {"alternative_0.06", "F 328 1\n", 0.06, 5, 1, every},
      {"levels_0.06", "F 152 1\n", 0.06, 5, 1, every},
      {"fast_0.06", "F 170 1\n", 0.06, 5, 1, every},
      {"hydrostatic_0.06", "F 68 1\n", 0.06, 5, 1, every},
      {"depth_averaged_0.06", "F 68 3\n", 0.06, 5, 1, every},
      {"default_0.09", "", 0.09, 5, 1, "(0.23 of that, less than a quarter). Over such a sill the jet does not settle"},
      {"default_0.12", "", 0.12, 1000, 0, nullptr},
      {"alternative_0.12", "F 328 1\n", 0.12, 1000, 0, nullptr},
      {"fast_0.12", "F 170 1\n", 0.12, 5, 1,
       "(0.30 of that, less than a half). Over such a sill F 170 1 (the fast coupled driver) ends not converged"},
      {"hydrostatic_0.12", "F 68 1\n", 0.12, 5, 1,
       "(0.30 of that, less than three fifths). Over such a sill F 68 1 (the hydrostatic depth-averaged driver) ends"},
      {"depth_averaged_0.12", "F 68 3\n", 0.12, 5, 1,
       "(0.30 of that, less than three fifths). Over such a sill F 68 3 (the depth-averaged driver) ends not converged"},
      {"fast_0.2", "F 170 1\n", 0.2, 5, -1, stop},
      {"default_0.2", "", 0.2, 5, -1, stop},
      {"depth_averaged_0.2", "F 68 3\n", 0.2, 5, 1,
       "(0.50 of that, less than three fifths). Over such a sill F 68 3 (the depth-averaged driver) ends not converged"},
      {"fast_0.24", "F 170 1\n", 0.24, 300, 0, nullptr},
      {"depth_averaged_0.24", "F 68 3\n", 0.24, 300, 0, nullptr},
  };
  for (const auto& row : rows) {
    const std::string name = std::string("sill_") + row.name;
    const std::string dir = MakeTempCase(name);
    WriteFile(dir + "/koosurf", SillLineKoosurf(c, 5, row.over));
    WriteFile(dir + "/control", GeneratedChannelControl(c, "F 2 YWHX\nK 1 " + std::to_string(row.iterations) + "\n" +
                                                              row.options));
    const int code = RunBatch(dir);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_EQ(code, ExitStatus(row.code)) << name << "\n" << Tail(dir + "/boogie", 1500);
    if (row.message) {
      EXPECT_NE(log.find(row.message), std::string::npos) << name << "\n" << Tail(dir + "/boogie", 1500);
      if (row.code == 1) {
        EXPECT_EQ(log.find("Iter: 1,"), std::string::npos) << name;
      }
      EXPECT_FALSE(FileExists(dir + "/result.end")) << name;
    } else {
      EXPECT_NE(log.find("Solution converged"), std::string::npos) << name << "\n" << Tail(dir + "/boogie", 1500);
      EXPECT_EQ(log.find("stands under only"), std::string::npos) << name;
    }
  }
}

// A block refined three times (F 130) over the middle of a plain reach, 12 x 11 points 2 m x 1 m
// apart, 1 m deep, stopped after 12 iterations: the coarse columns under the refined block have
// no cells, their water runs through the refined block, and the lines across them held a
// fraction of the area of the lines beside them in the grid around it alone. Read as a sill
// (0.40 of the area beside it with the window over columns 4 to 9, 0.20 over 3 to 10), the run was
// stopped "over the sill at grid lines i = 5 and 6, 1.020 m under the water surface" where no
// sill stands, and nothing was written. The columns under the block are now left out of every
// line alike: the run ends not converged with its field, and a real sill beside the block is
// still named.
TEST(WaterFlowStops, ARefinedBlockIsNoSill) {
  const struct {
    const char* name;
    int j1, j2;        // F 130's lines j (lines i 6..6)
    double sill;       // water over a sill on line i = 10 (m); 0: none
    const char* stop;  // the stop's words, or none (the run ends not converged, its field written)
  } rows[] = {
      {"window_4_columns_of_10", 5, 8, 0.0, nullptr},
      {"window_8_columns_of_10", 4, 9, 0.0, nullptr},
      {"real_sill_beside_it", 5, 8, 0.45,
       "did not converge in 12 iterations over the sill at grid line i = 10, 0.450 m under the water surface across "
       "the whole width of the reach: its faces hold 0.44 of the wetted area"},
  };
  for (const auto& row : rows) {
    const std::string dir = MakeTempCase(std::string("refined_") + row.name);
    std::string koosurf;
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 11; ++j) {
        const double bed = row.sill > 0.0 && i == 10 ? 10.0 - row.sill : 9.0 - 0.004 * (i - 1);
        char line[120];
        std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, 2.0 * (i - 1), 1.0 * (j - 1), bed);
        koosurf += line;
      }
    WriteFile(dir + "/koosurf", koosurf);
    char control[400];
    std::snprintf(control, sizeof control,
                  "G 1 14 %d 6 1\nF 130 6 6 %d %d\nF 238 1 10.0\nF 2 YWHX\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\n"
                  "W 1 50\nF 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 12\n",
                  25 + 3 * (row.j2 - row.j1), row.j1, row.j2);
    WriteFile(dir + "/control", control);
    const int code = RunBatch(dir);
    const std::string log = ReadFile(dir + "/boogie");
    if (row.stop) {
      EXPECT_EQ(code, ExitStatus(-1)) << row.name << "\n" << Tail(dir + "/boogie", 1500);
      EXPECT_NE(log.find(row.stop), std::string::npos) << row.name << "\n" << Tail(dir + "/boogie", 1500);
    } else {
      EXPECT_EQ(code, 0) << row.name << "\n" << Tail(dir + "/boogie", 1500);
      EXPECT_NE(log.find("Solution not converged after 12 iterations"), std::string::npos) << row.name;
      EXPECT_EQ(log.find("sill"), std::string::npos) << row.name << "\n" << Tail(dir + "/boogie", 1500);
      EXPECT_TRUE(FileExists(dir + "/result.end")) << row.name;
    }
  }
}

// The grid-level driver (F 152 1) on a reach of 30 x 7 points, 2 m x 1 m, bed 9.4 m falling
// 1/1000 under water at 10.0 m, with a divergence limit (F 301) that its first level passes at
// once. On a grid line raised to 1 cm under the water across the whole width (a sill now refused
// before the run) the passes went on, each diverging again and writing another plan file, and
// the run ended -1 only after K 1 of them (2 000 plan files, 1.7 GB, for K 1 2000). It stops at
// the first divergence, as the default driver does.
TEST(WaterFlowStops, GridLevelDriverStopsAtItsFirstDivergence) {
  const std::string dir = MakeTempCase("levels_diverged");
  WriteFile(dir + "/koosurf", KoosurfOfBed(30, 7, 2.0, 1.0, [](double x, double) { return 9.4 - 0.001 * x; }, 10.0));
  WriteFile(dir + "/control",
            "T levels\nG 1 32 9 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 1\nF 237 2 1\nW 1 40\nK 1 20\n"
            "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 152 1\nF 301 1e-20\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  size_t count = 0;
  for (size_t at = log.find("Solution diverged"); at != std::string::npos; at = log.find("Solution diverged", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("The water-flow computation diverged in iteration "), std::string::npos);
  EXPECT_TRUE(FileExists(dir + "/pav2_00000.vtk"));
  EXPECT_FALSE(FileExists(dir + "/pav2_00001.vtk"));
}

// Each of these ends with a message that names its cause: the plane generators without planes
// at the water (only "No cells were generated" was logged), a flow without an inflow group
// (only "residual not set for Equation no. 5"), and the divergence of the fast driver (no cell
// was named).
TEST(WaterFlowStops, MessagesNameTheirCause) {
  ChannelCase c = SmallChannel();
  c.nx = 8;
  c.ny = 2;
  c.nz = 3;
  ChannelCase raised = c;
  raised.bed = 2.0;
  ChannelCase no_inflow = c;
  no_inflow.discharge = 0.0;
  const struct {
    const char* name;
    ChannelCase channel;
    std::string options;
    int code;
    std::string message;
  } rows[] = {
      {"planes_without_g3", raised, "F 64 0\n", 1,
       "Error: F 64 0 builds the cells on the level planes of G 3 (not given: the default planes), and no cell fits "
       "between them and the bed: the planes run from 0.000000 to 0.400000 m, the bed from 2.000000 m up"},
      {"planes_kept_bed_without_g3", raised, "F 64 1\n", 1, "Error: F 64 1 builds the cells on the level planes of G 3"},
      {"no_inflow_group", no_inflow, "F 314 0 1\nF 237 2 0.2\n", 1,
       "Error: no discharge group brings water into the grid (group 1 is not set)"},
      {"fast_diverged", c, "F 170 1\nF 301 1e-20\n", -1, "Largest residual of the "},
  };
  for (const auto& r : rows) {
    const std::string dir = MakeTempCase(r.name);
    WriteFile(dir + "/koosurf", ChannelKoosurfText(r.channel));
    WriteFile(dir + "/control", GeneratedChannelControl(r.channel, "F 2 YWX\nK 1 20\n" + r.options));
    EXPECT_EQ(RunBatch(dir), ExitStatus(r.code)) << r.name;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find(r.message), std::string::npos) << r.name << "\n" << Tail(dir + "/boogie", 1500);
  }
}
