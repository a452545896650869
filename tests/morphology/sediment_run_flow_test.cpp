// The flow of a sediment run under a free surface is a transient water run. A sediment run whose
// bed does not move (stones of 0.2 m that the flow cannot lift, under the bed rule that holds the
// grid's bed, F 255 2, or the one that moves it, F 255 0) must give the velocities and levels of
// the water run of the same level method from the same start, step for step, and its sections
// are judged at its end as the water run's are, the water the bed change moved between the steps
// left out of the rows' storage. Two small beds from their steady surfaces: a plain channel
// 30 m x 5 m (16 x 6 points of 2 m x 1 m, slope 1/1000, 1 m3/s, 0.5 m deep) and a bank beside a
// dry line (16 x 7 points, lines j = 3/2/1 raised 0.15/0.40/0.80 m, j = 1 dry).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "morphology_fixture.h"

namespace {

struct Bed {
  const char* name;
  int ni, nj, jref;
  double dx, dy, slope, discharge;  // m, m, m/m, m3/s
  double water;                     // start level: over the first bed point, or over the last
  bool overOutlet;
  double raise[3];                  // lines j = 1, 2, 3 raised (m)
  double dt;                        // time step of the transient runs (s)
  const char* more;                 // further lines of every run
};

const Bed kPlain{"plain", 16, 6, 3, 2.0, 1.0, 0.001, 1.0, 0.5, false, {0.0, 0.0, 0.0}, 0.3, ""};
const Bed kBank{"bank", 16, 7, 5, 2.0, 1.0, 0.001, 1.0, 0.5, false, {0.80, 0.40, 0.15}, 0.3, ""};
// A wider bank of 180 m x 12 m (21 x 7 points of 9 m x 2 m, slope 1/900, 5.5 m3/s, lines j =
// 3/2/1 raised 0.22/0.60/1.20 m, started 0.80 m over the last flat point), at 0.3 of its wave limit.
const Bed kWideBank{"widebank", 21, 7, 6, 9.0, 2.0, 1.0 / 900.0, 5.5, 0.8, true, {1.20, 0.60, 0.22}, 0.376,
                        "F 53 1 100 1 1\n"};

std::string Lines(const Bed& bed) {
  char text[300];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 6 1\nF 70 1\nF 314 1 1\nW 1 45\nF 237 1 %g\nF 237 2 %g\nF 91 %d %d\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n",
                bed.ni + 2, bed.nj + 2, bed.discharge, bed.discharge, bed.ni, bed.jref);
  return text + std::string(bed.more);
}

using Files = std::map<std::string, std::string>;

// The bed's steady surface (F 36 2) with its grid and restart files, once per bed.
const Files& SteadyStart(const Bed& bed) {
  static std::map<std::string, Files> made;
  auto at = made.find(bed.name);
  if (at != made.end()) return at->second;
  const std::string dir = MakeTempCase(std::string("still-bed-steady-") + bed.name);
  const double level = 10.0 + bed.water - (bed.overOutlet ? bed.slope * bed.dx * (bed.ni - 1) : 0.0);
  WriteFile(dir + "/koosurf", KoosurfOfBed(bed.ni, bed.nj, bed.dx, bed.dy,
                                           [&](double x, double y) {
                                             const int j = static_cast<int>(std::lround(y / bed.dy)) + 1;
                                             return 10.0 - bed.slope * x + (j <= 3 ? bed.raise[j - 1] : 0.0);
                                           },
                                           level));
  WriteFile(dir + "/control",
            "T steady\nF 2 YWHX\n" + Lines(bed) + "K 1 20000 20\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n");
  Files files;
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos) {
    ADD_FAILURE() << "the steady surface of " << bed.name << " did not converge: " << Tail(dir + "/boogie", 2000);
  } else {
    files = {{"unstruc", ReadFile(dir + "/unstruc")},
             {"result", ReadFile(dir + "/result.end")},
             {"bedres", ReadFile(dir + "/bedres.t")}};
  }
  return made.emplace(bed.name, files).first->second;
}

// Transient runs of F 36 `method` from the steady start, `steps` steps of 0.3 s with 30 inner
// iterations: the water run, and the sediment run of one size under the bed rule F 255 `rule`.
std::string TransientLines(const Bed& bed, int method, int steps) {
  char run[160];
  std::snprintf(run, sizeof run, "K 1 %d 20\nF 33 %g 30\nF 179 0 0\nF 36 %d\n", steps, bed.dt, method);
  return Lines(bed) + run;
}
std::string WaterControl(const Bed& bed, int method, int steps) {
  return "T water\nF 2 URWX\n" + TransientLines(bed, method, steps);
}
const char* const kStones = "S 1 0.2 2.0\n";
const char* const kSand = "S 1 0.0003 0.03\n";
std::string SedimentControl(const Bed& bed, int method, int steps, int rule, const std::string& size) {
  return "T sediment\nF 2 URSX\n" + TransientLines(bed, method, steps) + size + "N 0 1 1.0\nF 37 2\nF 255 " +
         std::to_string(rule) + "\n";
}
std::string Start(const Files& files, const std::string& name, const std::string& control) {
  const std::string dir = MakeTempCase(name);
  for (const auto& [file, text] : files) WriteFile(dir + "/" + file, text);
  WriteFile(dir + "/control", control);
  return dir;
}

// The line of the end-of-run section stop in a log ("" when there is none).
std::string SectionStop(const std::string& log) {
  const size_t at = log.find("Error in surface_tfs: at the end of the run");
  return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

struct StillRow {
  const char* name;
  const Bed* bed;
  int method;   // F 36
  int rule;     // F 255
  int steps;
};

void PrintTo(const StillRow& row, std::ostream* os) { *os << row.name; }

class StillBedFlow : public ::testing::TestWithParam<StillRow> {};

TEST_P(StillBedFlow, IsTheWaterRunOfTheSameLevels) {
  const StillRow& row = GetParam();
  Files files;
  [&] { ASSERT_NO_FATAL_FAILURE(files = SteadyStart(*row.bed)); }();
  ASSERT_FALSE(files.empty());
  const std::string water = Start(files, "still-bed-water", WaterControl(*row.bed, row.method, row.steps));
  const std::string sediment =
      Start(files, "still-bed-sediment", SedimentControl(*row.bed, row.method, row.steps, row.rule, kStones));
  ASSERT_EQ(RunBatch(water), 0) << Tail(water + "/boogie", 2000);
  ASSERT_EQ(RunBatch(sediment), 0) << Tail(sediment + "/boogie", 2000);
  // The stones lay still.
  ASSERT_NE(ReadFile(sediment + "/boogie").find("Total change in bed levels: 0.000000e+00"), std::string::npos)
      << Tail(sediment + "/boogie", 2000);
  // Velocities to the last digit "result.end" writes (nine figures of some 0.4 m/s), levels to
  // rounding.
  const auto a = ResultCellValues(water + "/result.end"), b = ResultCellValues(sediment + "/result.end");
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  double velocity = 0.0;
  int worst = 0;
  for (const auto& [c, v] : a) {
    ASSERT_TRUE(b.count(c)) << "cell " << c;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(v[k] - b.at(c)[k]) > velocity) velocity = std::fabs(v[k] - b.at(c)[k]), worst = c;
  }
  EXPECT_LE(velocity, 2e-9) << "cell " << worst;
  using morphology_test::ColumnLine;
  const auto za = morphology_test::ColumnLineField(ReadFile(water + "/bedres.t"), ColumnLine::kSurface);
  const auto zb = morphology_test::ColumnLineField(ReadFile(sediment + "/bedres.t"), ColumnLine::kSurface);
  ASSERT_EQ(za.size(), zb.size());
  ASSERT_FALSE(za.empty());
  double level = 0.0;
  for (const auto& [i, line] : za) {
    ASSERT_EQ(line.size(), zb.at(i).size()) << "line " << i;
    for (const auto& [j, z] : line) level = std::max(level, std::fabs(z - zb.at(i).at(j)));
  }
  EXPECT_LE(level, 1e-12);
}

// Before, the held grid bed (F 255 2) never took the levels into the grid: 4.2e-3 m/s and 2.3 mm
// apart on the plain channel after 30 steps of F 36 16, 2.9e-3 m/s under F 36 11, 3.4e-2 m/s
// beside the bank (8.7e-2 m/s and 3.4 cm after 10 steps of F 36 16); the bed rule that
// regenerates the grid (F 255 0) interpolated the first face fluxes of each new grid afresh,
// 3.7e-7 m/s and 1.6e-8 m beside the bank. The flux level change
// (F 36 5) waits for the residuals before it moves the levels, and the water run then keeps its
// grid: 6.5e-8 m/s (plain) and 5.9e-8 m/s (bank) apart, 1.1e-6 m/s while the held grid bed was
// regenerated at every step; the bed rule that moves the grid regenerated it at every step on the
// same bed and levels, 1.1e-6 m/s (plain) and 5.7e-7 m/s (bank) apart.
const StillRow kRows[] = {
    {"PlainFluxLevelsHeldGrid", &kPlain, 5, 2, 30},
    {"BankFluxLevelsHeldGrid", &kBank, 5, 2, 30},
    {"PlainFluxLevelsMovingGrid", &kPlain, 5, 0, 30},
    {"BankFluxLevelsMovingGrid", &kBank, 5, 0, 30},
    {"PlainContinuityHeldGrid", &kPlain, 16, 2, 30},
    {"PlainTopBalanceHeldGrid", &kPlain, 11, 2, 30},
    {"BankTopBalanceHeldGrid", &kBank, 11, 2, 30},
    {"BankTopBalanceMovingGrid", &kBank, 11, 0, 30},
};

INSTANTIATE_TEST_SUITE_P(Morphology, StillBedFlow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StillRow>& info) { return std::string(info.param.name); });



// A sediment run whose bed does not move is judged at its end as its water run is, and stops
// where that run stops with the same words and figures: on its sections (the bank under F 36 16
// after 30 steps: 2.2 % at the grid line i = 12, where F 353 1 sets the boundary lines), on a row
// of columns that does not follow its flow (the wide bank under F 36 16 after one step: 9.0 % of
// the inflow in the row i = 3 beside its inflow line) and on a point beside the inflow line (the
// wide bank under F 36 11 after 10 steps: 4.63 times the limit of a smooth surface at point 2 2).
// Before, a sediment run was judged on none of them and ended 0. The bank under F 36 16 after 10
// steps kept its sections within 1.1 % over the run while the state it wrote carried 3.5 % less
// than the inflow through the grid line i = 13, storage counted, and the water run and the
// sediment runs of both bed rules ended 0 and were compared there; they now stop alike on it.
struct StopRow {
  const char* name;
  const Bed* bed;
  int method, steps;
  const char* stop;  // what the stop names
  int rule = 2;      // F 255
};

void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

class StillBedStops : public ::testing::TestWithParam<StopRow> {};

TEST_P(StillBedStops, WhereItsWaterRunStops) {
  const StopRow& row = GetParam();
  Files files;
  [&] { ASSERT_NO_FATAL_FAILURE(files = SteadyStart(*row.bed)); }();
  ASSERT_FALSE(files.empty());
  const std::string water = Start(files, "stops-water", WaterControl(*row.bed, row.method, row.steps));
  const std::string sediment =
      Start(files, "stops-sediment", SedimentControl(*row.bed, row.method, row.steps, row.rule, kStones));
  EXPECT_EQ(RunBatch(water), ExitStatus(-1)) << Tail(water + "/boogie", 2000);
  EXPECT_EQ(RunBatch(sediment), ExitStatus(-1)) << Tail(sediment + "/boogie", 2000);
  const std::string stop = SectionStop(ReadFile(sediment + "/boogie"));
  EXPECT_NE(stop.find(row.stop), std::string::npos) << stop;
  EXPECT_EQ(stop, SectionStop(ReadFile(water + "/boogie")));
  EXPECT_FALSE(FileExists(sediment + "/result.end"));
}

const StopRow kStopRows[] = {
    {"Sections", &kBank, 16, 30, "F 36 = 16 does not keep the discharge of the sections"},
    {"RowOfColumns", &kWideBank, 16, 1, "the columns of the row i = 3 do not follow their flow"},
    {"PointBesideTheInflowLine", &kWideBank, 11, 10, "next to the inflow line"},
    {"LastStepHeldGrid", &kBank, 16, 10,
     "in its last time step the grid line i = 13 carries 1.0003 m3/s, 0.0373 m3/s (3.7 %) less than"},
    {"LastStepMovingGrid", &kBank, 16, 10,
     "in its last time step the grid line i = 13 carries 1.0003 m3/s, 0.0373 m3/s (3.7 %) less than", 0},
};

INSTANTIATE_TEST_SUITE_P(Morphology, StillBedStops, ::testing::ValuesIn(kStopRows),
                         [](const ::testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });

// The sections of a bed that moves: the water the bed put out of a row of columns between the
// steps (or a scour let in) crossed no face. Sand of 0.3 mm that the flow scours from the bank
// (0.024 m3 in 30 steps) keeps them within 2 % over the run under F 36 16 and F 353 1 (1.6 %; it
// ended 2.1 % off before the mends of the restored pressure's constant and of the sediment's
// last inner solves and outlet cells), but the state it writes carries 6.5 % more than the inflow
// through the grid line i = 13 in its last step, storage counted and the bed's water left out (its
// water run on the still bed 8.8 % there), and it stops on that now, where it ended 0; a feed that
// lays 0.51 m3 of sand in 9 s keeps them within 1.2 % under F 36 11 and F 353 0 once that water is
// left out of the rows' storage (5.7 % counted in; the still bed 0.48 %). A run that stops on its
// sections with a bed that does not move is in StillBedStops.
struct SectionRow {
  const char* name;
  int method;
  const char* more;  // further lines
  bool stops;
  double moved;  // m3 of bed the run moves at least
};

void PrintTo(const SectionRow& row, std::ostream* os) { *os << row.name; }

class MovingBedSections : public ::testing::TestWithParam<SectionRow> {};

TEST_P(MovingBedSections, LeaveTheBedsWaterOut) {
  const SectionRow& row = GetParam();
  Files files;
  [&] { ASSERT_NO_FATAL_FAILURE(files = SteadyStart(kBank)); }();
  ASSERT_FALSE(files.empty());
  const std::string dir =
      Start(files, "sections-sediment", SedimentControl(kBank, row.method, 30, 0, kSand) + row.more);
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string stop = SectionStop(log);
  // The bed moved by some hundredths of a cubic metre at least.
  const size_t moved = log.find("Total change in bed levels: ");
  if (!row.stops) {
    EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 2000);
    EXPECT_EQ(stop, "");
    ASSERT_NE(moved, std::string::npos);
    EXPECT_GT(std::fabs(std::stod(log.substr(moved + 28))), row.moved) << log.substr(moved, 80);
    return;
  }
  EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
  char method[80];
  std::snprintf(method, sizeof method, "F 36 = %d does not keep the discharge of the sections", row.method);
  EXPECT_NE(stop.find(method), std::string::npos) << stop;
  const size_t line = stop.find("the grid line i = ");
  ASSERT_NE(line, std::string::npos) << stop;
  const size_t open = stop.find(" (", line);
  ASSERT_NE(open, std::string::npos) << stop;
  EXPECT_GT(std::stod(stop.substr(open + 2)), 2.0) << stop;
}

const SectionRow kSectionRows[] = {
    {"ScouredSandStopsOnItsLastStep", 16, "", true, 0.02},
    {"FedBedHolds", 11, "F 353 0\nM 1 1 0.1\nF 106 0.05\n", false, 0.3},
};

INSTANTIATE_TEST_SUITE_P(Morphology, MovingBedSections, ::testing::ValuesIn(kSectionRows),
                         [](const ::testing::TestParamInfo<SectionRow>& info) { return std::string(info.param.name); });

}  // namespace
