// A transient run that continues a steady flow is judged on the balance of its sections over its
// last minute as well as over its whole run. A reach of 22 x 8 grid points (3.155 m x 2.446 m
// apart, bed falling 1/1000, Strickler 50, 6.302 m3/s in and out) with a bank rising over its
// first three lines across the water line, a pit and a bar beside it: the steady F 36 2 surface,
// then from it 125 steps of 0.676 s with the inflow and outflow lines of F 353 1. Over its first
// 13.5 s, while its columns wetted and dried, the levels took up 1.9 % of the inflow more than
// the faces carried; over the rest of the run the grid line i = 15 carried 2.3 % more than the
// groups bring less what the columns up to it store (2.4 % over the last minute). Over the whole
// run the two stood against each other (1.9 %) and the run ended 0. It now stops on its last
// minute, naming the whole run's figure beside it, and the bank on the other wall (the mirror
// image) stops with the same figures. The steps take 24 inner iterations: every one ends them
// unfinished, and which of the end's checks the last state meets first follows the last digits
// of the grid (with 19, F 36 18 stopped on its whole run, 2.0 % at the line i = 15, once the
// removal of the levels' alternation no longer ended its sweeps at a fixed count; with 19 to 24
// the last minute of F 36 16 and 18 carries 0.14 to 0.15 m3/s more).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "common/batch.h"
#include "common/uneven_beds.h"

namespace {

// The bed of the reach: its lines j = 1 to 3 raised as a bank; the pit and the bar as departures
// from the sloping bed (m).
double Departure(int i, int j) {
  const double bank[] = {0.0, 1.578436, 0.879648, 0.180860, 0.0, 0.0, 0.0, 0.0, 0.0};
  struct Point {
    int i, j;
    double dz;
  };
  const Point shape[] = {{10, 4, -0.043949}, {10, 5, -0.469309}, {10, 6, -0.207409}, {11, 4, -0.322886},
                         {11, 5, -0.748247}, {11, 6, -0.486347}, {12, 4, -0.199663}, {12, 5, -0.625024},
                         {12, 6, -0.363123}, {13, 5, 0.298936},  {14, 5, 1.098574},  {14, 6, 0.366860},
                         {15, 5, 1.407366},  {15, 6, 0.675652},  {16, 5, 1.324953},  {16, 6, 0.593239},
                         {17, 5, 0.851336},  {17, 6, 0.119621}};
  double dz = bank[j];
  for (const Point& p : shape)
    if (p.i == i && p.j == j) dz += p.dz;
  return dz;
}

std::string Koosurf(bool mirror) {
  return SlopingReachKoosurf(22, 8, 3.155329, 2.446276, 8.874413, 10.0, 0.0031553333, Departure, mirror);
}

struct MinuteRow {
  const char* name;
  bool mirror;
  const char* method;  // F 36 and F 353 lines
  int code;
  double defect;  // m3/s more through the grid line i = 15 over the last minute, 0 where the run ends 0
};

const MinuteRow kRows[] = {
    {"Bank16", false, "F 36 16\nF 353 1\n", -1, 0.1502},
    {"Mirror16", true, "F 36 16\nF 353 1\n", -1, 0.1502},
    {"Bank18", false, "F 36 18\nF 353 1\n", -1, 0.1488},
    // What the stop advises: the levels from the balance of the columns, from the same steady surface.
    {"Bank5", false, "F 36 5\n", 0, 0.0},
};

void PrintTo(const MinuteRow& row, std::ostream* os) { *os << row.name; }

class ContinuedFlowMinute : public ::testing::TestWithParam<MinuteRow> {};

TEST_P(ContinuedFlowMinute, LastMinuteOfTheSectionsIsJudged) {
  const MinuteRow& row = GetParam();
  const std::string common =
      "G 1 24 10 6 1\nF 314 1 1\nF 237 1 6.302\nF 237 2 6.302\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
      "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n" +
      std::string(row.mirror ? "F 91 18 2\n" : "F 91 18 8\n");  // the reference column mirrored too
  const std::string steady = MakeTempCase("minute-steady");
  WriteFile(steady + "/koosurf", Koosurf(row.mirror));
  WriteFile(steady + "/control", "T steady\nF 2 YWHX\n" + common + "F 36 2\nK 1 4000 20\n");
  ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase("minute-transient");
  WriteFile(dir + "/koosurf", Koosurf(row.mirror));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
  WriteFile(dir + "/control", "T continued\nF 2 YRWMHX\n" + common + row.method + "F 33 0.676 24\nK 1 125\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(row.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  if (row.code != 0) {
    const std::string head = "F 36 = " + std::string(row.method).substr(5, 2) +
                             " does not keep the discharge of the sections: over the 60.2 seconds of its last minute "
                             "the grid line i = 15 carries ";
    const size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    // The figures named close: what the line carries less what the groups bring plus what the
    // columns store is the defect, above 2 % of the inflow, while the whole run keeps within 2 %.
    double carried = 0.0, defect = 0.0, percent = 0.0, brought = 0.0, stored = 0.0, whole = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + head.size(),
                          "%lf m3/s, %lf m3/s (%lf %%) more than the discharge groups bring up to it (%lf m3/s) less "
                          "what the columns up to it store (%lf m3/s), above 2 %% of the 6.3020 m3/s of the discharge "
                          "groups (over the whole run of 84.5 seconds %lf %%",
                          &carried, &defect, &percent, &brought, &stored, &whole),
              6)
        << log.substr(at, 600);
    EXPECT_NEAR(carried - brought + stored, defect, 2e-4);
    EXPECT_NEAR(brought, 6.302, 1e-4);
    EXPECT_GT(defect, 0.02 * 6.302);
    EXPECT_LE(whole, 2.0);
    // The bank on either wall, and the other balance rule, alike within 0.05 % of the inflow.
    EXPECT_NEAR(defect, row.defect, 0.003);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
  } else {
    EXPECT_EQ(log.find("Error in surface_tfs"), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_TRUE(FileExists(dir + "/result.end"));
  }
}

INSTANTIATE_TEST_SUITE_P(BankReach, ContinuedFlowMinute, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<MinuteRow>& info) { return std::string(info.param.name); });

}  // namespace
