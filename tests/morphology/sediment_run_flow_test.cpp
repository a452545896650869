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

namespace {

struct Bed {
  const char* name;
  int ni, nj, jref;
  double raise[3];  // lines j = 1, 2, 3 raised (m)
};

const Bed kPlain{"plain", 16, 6, 3, {0.0, 0.0, 0.0}};
const Bed kBank{"bank", 16, 7, 5, {0.80, 0.40, 0.15}};

std::string Lines(const Bed& bed) {
  char text[200];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 6 1\nF 70 1\nF 314 1 1\nW 1 45\nF 237 1 1.0\nF 237 2 1.0\nF 91 %d %d\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n",
                bed.ni + 2, bed.nj + 2, bed.ni, bed.jref);
  return text;
}

using Files = std::map<std::string, std::string>;

// The bed's steady surface (F 36 2) with its grid and restart files, once per bed.
const Files& SteadyStart(const Bed& bed) {
  static std::map<std::string, Files> made;
  auto at = made.find(bed.name);
  if (at != made.end()) return at->second;
  const std::string dir = MakeTempCase(std::string("still-bed-steady-") + bed.name);
  WriteFile(dir + "/koosurf", KoosurfOfBed(bed.ni, bed.nj, 2.0, 1.0,
                                           [&](double x, double y) {
                                             const int j = static_cast<int>(std::lround(y)) + 1;
                                             return 10.0 - 0.001 * x + (j <= 3 ? bed.raise[j - 1] : 0.0);
                                           },
                                           10.5));
  WriteFile(dir + "/control", "T steady\nF 2 YWHX\n" + Lines(bed) + "K 1 20000 20\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n");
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

// The water level of each grid point of a written "bedres.t" (i * 1000 + j).
std::map<int, double> Levels(const std::string& text) {
  std::map<int, double> z;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    int i, j;
    double cell, bed, surface, s3, s1;
    char extra;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf %c", &i, &j, &cell, &bed, &surface, &s3, &s1, &extra) != 7)
      break;
    z[i * 1000 + j] = surface;
  }
  return z;
}

// Transient runs of F 36 `method` from the steady start, `steps` steps of 0.3 s with 30 inner
// iterations: the water run, and the sediment run of one size under the bed rule F 255 `rule`.
std::string TransientLines(const Bed& bed, int method, int steps) {
  char run[160];
  std::snprintf(run, sizeof run, "K 1 %d 20\nF 33 0.3 30\nF 179 0 0\nF 36 %d\n", steps, method);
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
  const auto za = Levels(ReadFile(water + "/bedres.t")), zb = Levels(ReadFile(sediment + "/bedres.t"));
  ASSERT_EQ(za.size(), zb.size());
  ASSERT_FALSE(za.empty());
  double level = 0.0;
  for (const auto& [k, z] : za) level = std::max(level, std::fabs(z - zb.at(k)));
  EXPECT_LE(level, 1e-12);
}

// Before, the held grid bed (F 255 2) never took the levels into the grid: 4.2e-3 m/s and 2.3 mm
// apart on the plain channel after 30 steps of F 36 16, 2.9e-3 m/s under F 36 11, 3.4e-2 m/s
// beside the bank; the bed rule that regenerates the grid (F 255 0) interpolated the first face
// fluxes of each new grid afresh, 3.7e-7 m/s and 1.6e-8 m beside the bank. The flux level change
// (F 36 5) waits for the residuals before it moves the levels, and the water run then keeps its
// grid: 6.5e-8 m/s (plain) and 5.9e-8 m/s (bank) apart, 1.1e-6 m/s while the held grid bed was
// regenerated at every step.
const StillRow kRows[] = {
    {"PlainFluxLevelsHeldGrid", &kPlain, 5, 2, 30},
    {"BankFluxLevelsHeldGrid", &kBank, 5, 2, 30},
    {"PlainContinuityHeldGrid", &kPlain, 16, 2, 30},
    {"PlainTopBalanceHeldGrid", &kPlain, 11, 2, 30},
    {"BankTopBalanceHeldGrid", &kBank, 11, 2, 30},
    {"BankTopBalanceMovingGrid", &kBank, 11, 0, 30},
    {"BankContinuityMovingGrid", &kBank, 16, 0, 10},
};

INSTANTIATE_TEST_SUITE_P(Morphology, StillBedFlow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StillRow>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The sections of a sediment run's flow. A still bed stops where its water run stops, with the
// same words and figures (the bank under F 36 16 after 30 steps: 2.2 % at the grid line i = 12,
// where F 353 1 sets the boundary lines); a bed of sand that the flow scours stops as well; a bed
// that a feed raises by centimetres keeps its sections once the water the bed put out of the rows
// between the steps is left out of their storage (0.51 m3 of deposit: 1.2 %, where the rows'
// water alone gave 5.7 %; the still bed 0.48 %). Before, a sediment run never judged them and
// ended 0.
struct SectionRow {
  const char* name;
  int method, rule;
  const char* size;
  const char* more;  // further lines
  bool stops;
};

void PrintTo(const SectionRow& row, std::ostream* os) { *os << row.name; }

class SedimentRunSections : public ::testing::TestWithParam<SectionRow> {};

TEST_P(SedimentRunSections, AreJudgedAsTheWaterRuns) {
  const SectionRow& row = GetParam();
  Files files;
  [&] { ASSERT_NO_FATAL_FAILURE(files = SteadyStart(kBank)); }();
  ASSERT_FALSE(files.empty());
  const std::string dir =
      Start(files, "sections-sediment", SedimentControl(kBank, row.method, 30, row.rule, row.size) + row.more);
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string stop = SectionStop(log);
  if (!row.stops) {
    EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 2000);
    EXPECT_EQ(stop, "");
    return;
  }
  EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
  ASSERT_NE(stop, "") << Tail(dir + "/boogie", 2000);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
  char method[80];
  std::snprintf(method, sizeof method, "F 36 = %d does not keep the discharge of the sections", row.method);
  EXPECT_NE(stop.find(method), std::string::npos) << stop;
  const size_t line = stop.find("the grid line i = ");
  ASSERT_NE(line, std::string::npos) << stop;
  const size_t open = stop.find(" (", line);
  ASSERT_NE(open, std::string::npos) << stop;
  EXPECT_GT(std::stod(stop.substr(open + 2)), 2.0) << stop;
  if (row.rule == 2 && std::string(row.size) == kStones) {
    // The water run of the same levels stops with the same line.
    const std::string water = Start(files, "sections-water", WaterControl(kBank, row.method, 30) + row.more);
    EXPECT_EQ(RunBatch(water), ExitStatus(-1)) << Tail(water + "/boogie", 2000);
    EXPECT_EQ(stop, SectionStop(ReadFile(water + "/boogie")));
  }
}

const SectionRow kSectionRows[] = {
    {"StillBedStopsAsItsWaterRun", 16, 2, kStones, "", true},
    {"ScouredSandStops", 16, 0, kSand, "", true},
    {"FedBedHoldsWithTheBedLeftOut", 11, 0, kSand, "F 353 0\nM 1 1 0.1\nF 106 0.05\n", false},
};

INSTANTIATE_TEST_SUITE_P(Morphology, SedimentRunSections, ::testing::ValuesIn(kSectionRows),
                         [](const ::testing::TestParamInfo<SectionRow>& info) { return std::string(info.param.name); });

}  // namespace
