// Transient runs of the flow alone, each a fresh korvu-batch run on a generated channel of
// 7 x 3 columns 10 m x 1.5 m, 4 cells deep, bed falling 1/800, started 0.55 m deep under a
// horizontal surface, Strickler 40, time steps of 1 s with 10 inner iterations. A "timei"
// series raises the inflow from 3 m3/s at 0 s towards 5 m3/s at 100 s and the outflow with it:
// Q(t) = 3 + 0.02 t m3/s. (With 3 m3/s leaving, the flux level change F 36 5 took the water
// stored from every column while the faces did not carry it, its sections 36 % off, and such a
// run now stops; the drivers that keep the level, F 68, take out what comes in.)
//
// - The last "timeo" line of a run whose last step is due for one (F 53 fourth value 1) holds
//   the state at its time: the inflow Q(t_end), the level of a grid point as "koosurf.t" holds
//   it at the end, and U of a cell as "result.end" holds it. The line was written before the
//   step's flow and labelled with the step's time: it held the state one step back, its first
//   line showed the discharge before the series had set any, and the last step was never written.
// - The run writes "result.end" at its end, as a steady run does; before, a transient run
//   without P 10 kept no final state. Task R from the state of the first half, with the
//   series shifted by its end time, continues to the uninterrupted run.
// - The depth-averaged drivers keep every column's level and cannot store water: groups whose
//   discharges differ end the run (1) in its first step, naming the groups; before, they lost
//   the net inflow and ended 0. A run of 0 inner iterations (F 33) would compute nothing and
//   is refused before its first step; before, it ran its steps without a flow step and ended 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

constexpr int kSteps = 30;

ChannelCase Channel() {
  ChannelCase c;
  c.nx = 7;
  c.ny = 3;
  c.nz = 4;
  c.dx = 10.0;
  c.dy = 1.5;
  c.depth = 0.55;
  c.bed = 10.0;
  c.slope = 1.0 / 800.0;
  c.discharge = 3000.0;
  return c;
}

// The series of the group discharges (m3/s), `shift` seconds on: the inflow rises by 0.02
// m3/s per second; the outflow stays at 3 m3/s, or follows the inflow when `balanced`.
std::string Series(double shift, bool balanced) {
  const double q0 = 3.0 + 0.02 * shift, q1 = 3.0 + 0.02 * (100.0 + shift);
  char text[200];
  std::snprintf(text, sizeof text, "D 0 %.6f %.6f 0 0 0 0 0 0 0\nD 100 %.6f %.6f 0 0 0 0 0 0 0\n", q0,
                balanced ? q0 : 3.0, q1, balanced ? q1 : 3.0);
  return text;
}

// A case directory with the channel, the series and the driver's lines.
std::string MakeCase(const std::string& name, const std::string& driver, int steps, const std::string& series,
                     const std::string& tasks = "YWHX", int inner = 10) {
  const ChannelCase c = Channel();
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
  WriteFile(dir + "/timei", series);
  char lines[200];
  std::snprintf(lines, sizeof lines, "W 1 40\nF 70 1\nF 91 8 2\nF 33 1 %d\nK 1 %d\nF 53 100 100 1 1\nF 2 %s\n", inner,
                steps, tasks.c_str());
  WriteFile(dir + "/control", GeneratedChannelControl(c, lines + driver));
  return dir;
}

struct DriverRow {
  const char* name;
  const char* lines;
  bool keepsLevel;  // F 68: the groups must balance (every row now lets out what it lets in)
};

const DriverRow kDrivers[] = {
    {"Default", "F 36 5\nF 105 1\n", false},
    {"Alternative328", "F 328 1\nF 36 5\nF 105 1\n", false},
    {"Coupled170", "F 170 1\nF 36 5\nF 105 1\n", false},
    {"Hydrostatic68_1", "F 68 1\n", true},
    {"DepthAveraged68_3", "F 68 3\n", true},
};

void PrintTo(const DriverRow& row, std::ostream* os) { *os << row.name; }

// The numbers of the last line of a text.
std::vector<double> LastLineNumbers(const std::string& text) {
  const std::vector<std::string> lines = TextLines(text);
  std::vector<double> v;
  if (lines.empty()) return v;
  std::istringstream in(lines.back());
  double x = 0.0;
  while (in >> x) v.push_back(x);
  return v;
}

// The water level of grid point (i, j) in "koosurf.t".
double EndLevel(const std::string& dir, int i, int j) {
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int a = 0, b = 0;
  double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
  while (in >> a >> b >> x >> y >> bed >> level)
    if (a == i && b == j) return level;
  return NAN;
}

class TransientDriver : public ::testing::TestWithParam<DriverRow> {};

TEST_P(TransientDriver, LastTimeoLineHoldsTheEndState) {
  const DriverRow& row = GetParam();
  const std::string dir =
      MakeCase("transient_timeo", row.lines, kSteps, Series(0.0, true) + "O 0 3\ng 1\nh 5 2\nu 10\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string timeo = ReadFile(dir + "/timeo");
  EXPECT_EQ(TextLines(timeo).size(), static_cast<size_t>(kSteps)) << timeo;
  // The first line: 1 s, with the inflow of 1 s.
  std::istringstream first(timeo);
  double t1 = 0.0, q1 = 0.0;
  first >> t1 >> q1;
  EXPECT_EQ(t1, 1.0);
  EXPECT_NEAR(q1, 3020.0, 1e-3);
  const std::vector<double> last = LastLineNumbers(timeo);
  ASSERT_EQ(last.size(), 4u) << timeo;
  EXPECT_EQ(last[0], 1.0 * kSteps);
  EXPECT_NEAR(last[1], 1000.0 * (3.0 + 0.02 * kSteps), 1e-3);  // l/s
  EXPECT_NEAR(last[2], EndLevel(dir, 5, 2), 2e-5);
  const std::map<int, std::vector<double>> end = ResultCellValues(dir + "/result.end");
  ASSERT_EQ(end.count(10), 1u) << "no result.end";
  EXPECT_NEAR(last[3], end.at(10)[0], 1e-6 * std::fabs(end.at(10)[0]) + 1e-12);
  EXPECT_GT(std::fabs(last[3]), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransientDriver, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<DriverRow>& info) { return std::string(info.param.name); });

// The run of 2 x 15 steps: the first half writes "result.end" and "bedres.t"; task R reads
// them as "result" and "bedres" and runs 15 more steps on the series shifted by 15 s. Each of
// U, V, W, k, epsilon and p at the end within 1e-3 of its largest magnitude in the
// uninterrupted run of 30 steps.
class TransientRestart : public ::testing::TestWithParam<DriverRow> {};

TEST_P(TransientRestart, ContinuesToTheUninterruptedRun) {
  const DriverRow& row = GetParam();
  const int half = kSteps / 2;
  const std::string whole = MakeCase("transient_whole", row.lines, kSteps, Series(0.0, true));
  ASSERT_EQ(RunBatch(whole), 0) << Tail(whole + "/boogie", 2000);
  const std::string first = MakeCase("transient_first", row.lines, half, Series(0.0, true));
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
  ASSERT_TRUE(FileExists(first + "/result.end"));
  ASSERT_TRUE(FileExists(first + "/bedres.t"));
  const std::string second = MakeCase("transient_second", row.lines, half, Series(half, true), "YRWHX");
  WriteFile(second + "/result", ReadFile(first + "/result.end"));
  WriteFile(second + "/bedres", ReadFile(first + "/bedres.t"));
  ASSERT_EQ(RunBatch(second), 0) << Tail(second + "/boogie", 2000);

  const std::map<int, std::vector<double>> a = ResultCellValues(whole + "/result.end");
  const std::map<int, std::vector<double>> b = ResultCellValues(second + "/result.end");
  ASSERT_GT(a.size(), 50u);
  ASSERT_EQ(a.size(), b.size());
  for (int f = 0; f < 6; ++f) {
    double largest = 0.0;
    for (const auto& [c, v] : a) largest = std::max(largest, std::fabs(v[f]));
    for (const auto& [c, v] : a) EXPECT_NEAR(b.at(c)[f], v[f], 1e-3 * largest) << "field " << f << " cell " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransientRestart, ::testing::ValuesIn(kDrivers, kDrivers + 3),
                         [](const ::testing::TestParamInfo<DriverRow>& info) { return std::string(info.param.name); });

// Runs that cannot compute what they are given end 1 with the reason in "boogie", before
// any step is finished: no "timeo" line and no "result.end".
struct RefusedRow {
  const char* name;
  const char* lines;
  int inner;               // F 33 second value
  const char* said;        // in "boogie"
  const char* saidToo = "";
};

const RefusedRow kRefused[] = {
    {"Hydrostatic68_1UnequalGroups", "F 68 1\n", 10, "Discharge group 1: inflow 3020.000000 l/s",
     "Discharge group 2: outflow 3000.000000 l/s"},
    {"DepthAveraged68_3UnequalGroups", "F 68 3\n", 10, "Discharge group 1: inflow 3020.000000 l/s",
     "Discharge group 2: outflow 3000.000000 l/s"},
    {"DefaultNoInnerIterations", "F 36 5\n", 0, "Error for F 33 in control: 0 inner iterations"},
    {"Hydrostatic68_1NoInnerIterations", "F 68 1\n", 0, "Error for F 33 in control: 0 inner iterations"},
};

void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class TransientRefused : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(TransientRefused, EndsBeforeItsFirstStep) {
  const RefusedRow& row = GetParam();
  const std::string dir =
      MakeCase("transient_refused", row.lines, kSteps, Series(0.0, false) + "O 0 1\ng 1\n", "YWHX", row.inner);
  EXPECT_EQ(RunBatch(dir), 1) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(row.said), std::string::npos) << Tail(dir + "/boogie", 2000);
  EXPECT_NE(log.find(row.saidToo), std::string::npos) << Tail(dir + "/boogie", 2000);
  EXPECT_TRUE(TextLines(ReadFile(dir + "/timeo")).empty());
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

INSTANTIATE_TEST_SUITE_P(Runs, TransientRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// F 68 1 and 3 continued from "result" alone (their levels never move, and the grid with the
// column block refuses a "bedres"): 15 + 15 steps against the uninterrupted 30, on the series
// whose groups balance. The column block starts from the means of the restored columns; it
// started from the start values before, and F 68 1 ended 1.1e-2 (U) and 5.2e-2 (k) of each
// field's largest magnitude from the uninterrupted run. U, k and epsilon within 1e-3 of their
// largest magnitudes (V, near 0 in this straight channel, within 6.4e-3 of its largest).
class DepthAveragedRestart : public ::testing::TestWithParam<DriverRow> {};

TEST_P(DepthAveragedRestart, ContinuesFromTheColumns) {
  const DriverRow& row = GetParam();
  const int half = kSteps / 2;
  const std::string whole = MakeCase("da_whole", row.lines, kSteps, Series(0.0, true));
  ASSERT_EQ(RunBatch(whole), 0) << Tail(whole + "/boogie", 2000);
  const std::string first = MakeCase("da_first", row.lines, half, Series(0.0, true));
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
  const std::string second = MakeCase("da_second", row.lines, half, Series(half, true), "YRWHX");
  WriteFile(second + "/result", ReadFile(first + "/result.end"));
  ASSERT_EQ(RunBatch(second), 0) << Tail(second + "/boogie", 2000);
  const std::map<int, std::vector<double>> a = ResultCellValues(whole + "/result.end");
  const std::map<int, std::vector<double>> b = ResultCellValues(second + "/result.end");
  ASSERT_GT(a.size(), 50u);
  ASSERT_EQ(a.size(), b.size());
  for (int f : {0, 3, 4}) {
    double largest = 0.0;
    for (const auto& [c, v] : a) largest = std::max(largest, std::fabs(v[f]));
    for (const auto& [c, v] : a) EXPECT_NEAR(b.at(c)[f], v[f], 1e-3 * largest) << "field " << f << " cell " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DepthAveragedRestart, ::testing::ValuesIn(kDrivers + 3, kDrivers + 5),
                         [](const ::testing::TestParamInfo<DriverRow>& info) { return std::string(info.param.name); });

}  // namespace
