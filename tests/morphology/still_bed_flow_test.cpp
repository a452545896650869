// A sediment run whose bed does not move is a transient water run: stones of 0.2 m that the flow
// cannot lift, under the bed rule that holds the grid's bed (F 255 2) or the one that moves it
// (F 255 0), must give the velocities and levels of the water run of the same level method from
// the same start, step for step. Two small beds from their steady surfaces: a plain channel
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
  char run[160];
  std::snprintf(run, sizeof run, "K 1 %d 20\nF 33 0.3 30\nF 179 0 0\nF 36 %d\n", row.steps, row.method);
  auto start = [&](const std::string& name, const std::string& control) {
    const std::string dir = MakeTempCase(name);
    for (const auto& [file, text] : files) WriteFile(dir + "/" + file, text);
    WriteFile(dir + "/control", control);
    return dir;
  };
  const std::string water = start("still-bed-water", "T water\nF 2 URWX\n" + Lines(*row.bed) + run);
  const std::string sediment =
      start("still-bed-sediment", "T sediment\nF 2 URSX\n" + Lines(*row.bed) + run + "S 1 0.2 2.0\nN 0 1 1.0\nF 37 2\nF 255 " +
                                      std::to_string(row.rule) + "\n");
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
// fluxes of each new grid afresh, 3.7e-7 m/s and 1.6e-8 m beside the bank.
const StillRow kRows[] = {
    {"PlainContinuityHeldGrid", &kPlain, 16, 2, 30},
    {"PlainTopBalanceHeldGrid", &kPlain, 11, 2, 30},
    {"BankTopBalanceHeldGrid", &kBank, 11, 2, 30},
    {"BankTopBalanceMovingGrid", &kBank, 11, 0, 30},
    {"BankContinuityMovingGrid", &kBank, 16, 0, 10},
};

INSTANTIATE_TEST_SUITE_P(Morphology, StillBedFlow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StillRow>& info) { return std::string(info.param.name); });

}  // namespace
