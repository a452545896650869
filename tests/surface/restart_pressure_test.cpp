// A transient run of a surface-cell rule continued from its own files (task R from "result.end"
// and "bedres.t") goes on from the state the uninterrupted run carries into its next step: after
// two steps and a restart and two steps more, every current and level stands where four steps
// without the restart leave them, to the digits the files hold.
//
// The channel: 12 x 6 grid points 10 m x 2 m apart, bed slope 1/1000, a pool 0.3 m deeper on the
// lines j = 2 and 3 from i = 5 to 7, a bank line 0.4 m up and a dry one 1.2 m up (j = 5 and 6),
// 5 m3/s in and out, started 1 m deep over the deepest line, 0.9 s steps of 6 inner iterations,
// so that every step ends its iterations unfinished and the pressure misses zero at the surface
// by what they leave.
//
// The restart measured the restored pressure from the surface again, taking out that miss
// (hundredths of a pascal), which the uninterrupted run keeps: the continued run parted from it
// in its first step and grew apart with every unfinished step after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "end_levels.h"
#include "pool_bank_channel.h"
#include "restart_channel.h"

namespace {

static_assert(kNi == restart_channel::kPointsI && kNj == restart_channel::kPointsJ);

std::string Control(const char* tasks, const char* method, int steps) {
  return restart_channel::Control("restart against the uninterrupted run", tasks, steps, 6, method);
}

std::string GridCase() {
  return restart_channel::GridCase(
      "restart_pressure", restart_channel::Koosurf(Bed, [](int i, int) { return Bed(i, 1) + 1.0; }));
}

// `binary`: the halves write and read the raw "resultb" (F 48 15), which holds the fields alone,
// no time: the run continued from it cannot tell a transient run's files from a steady start's,
// measures the restored pressure from the surface as for a steady start (whose constant, 82.5 Pa
// on this channel, kept would put 4 steps of F 36 16 0.21 of the fastest current and 2.7 cm of
// level off) and stands apart from the uninterrupted run by what that takes out (0.050 Pa:
// 2.4e-4 of the fastest current, 2.0e-6 m); it says so, and how to continue exactly.
// `withoutRule`: the "result" of the halves loses the header line that names its level rule, as
// files written before transient files named theirs: such a file is taken as its own run's.
struct RestartRow {
  const char* name;
  const char* method;
  bool binary;
  bool withoutRule;
};

const RestartRow kRows[] = {
    {"Continuity16", "F 36 16\n", false, false},
    {"Continuity12", "F 36 12\n", false, false},
    {"Continuity16FromResultb", "F 36 16\nF 48 15\n", true, false},
    {"Continuity16FileWithoutItsRule", "F 36 16\n", false, true},
};

// A result file without its line "Level rule ...".
std::string WithoutRuleLine(const std::string& text) {
  const size_t at = text.find("\nLevel rule ");
  if (at == std::string::npos) return text;
  return text.substr(0, at + 1) + text.substr(text.find('\n', at + 1) + 1);
}

void PrintTo(const RestartRow& row, std::ostream* os) { *os << row.name; }

class RestartAgainstWhole : public ::testing::TestWithParam<RestartRow> {};

TEST_P(RestartAgainstWhole, ContinuesTheUninterruptedRun) {
  const RestartRow& row = GetParam();
  const std::string halves = GridCase();
  WriteFile(halves + "/control", Control("UWMX", row.method, 2));
  ASSERT_EQ(RunBatch(halves), 0) << Tail(halves + "/boogie", 2000);
  if (!row.binary) {
    const std::string written = ReadFile(halves + "/result.end");
    ASSERT_NE(written.find("\nLevel rule "), std::string::npos) << written.substr(0, 300);
    WriteFile(halves + "/result", row.withoutRule ? WithoutRuleLine(written) : written);
  }
  WriteFile(halves + "/bedres", ReadFile(halves + "/bedres.t"));
  WriteFile(halves + "/control", Control("URWMX", row.method, 2));
  ASSERT_EQ(RunBatch(halves), 0) << Tail(halves + "/boogie", 2000);
  if (row.binary) {
    const std::string boogie = ReadFile(halves + "/boogie");
    const size_t measured = boogie.find("the restored pressure missed that zero by 0.05");
    ASSERT_NE(measured, std::string::npos) << Tail(halves + "/boogie", 2000);
    const size_t note = boogie.find("Note: the flow was restored from 'resultb', which holds no time", measured);
    ASSERT_NE(note, std::string::npos) << Tail(halves + "/boogie", 2000);
    EXPECT_NE(boogie.find("To continue a transient run exactly, write and read the text result file (without F 48 "
                          "15: \"result.end\" renamed \"result\")",
                          note),
              std::string::npos)
        << boogie.substr(note, 600);
    return;
  }
  const std::string whole = GridCase();
  WriteFile(whole + "/control", Control("UWMX", row.method, 4));
  ASSERT_EQ(RunBatch(whole), 0) << Tail(whole + "/boogie", 2000);
  // Every step ran its inner iterations unfinished: the case is the one that carries a miss.
  EXPECT_NE(ReadFile(halves + "/boogie").find("ended their 6 inner iterations (F 33) unfinished"), std::string::npos)
      << Tail(halves + "/boogie", 1500);

  const auto a = ResultCellValues(whole + "/result.end");
  const auto b = ResultCellValues(halves + "/result.end");
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  double fastest = 0.0, apart = 0.0;
  for (const auto& [c, v] : a) {
    fastest = std::max(fastest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    for (int k = 0; k < 3; ++k) apart = std::max(apart, std::fabs(v[k] - b.at(c)[k]));
  }
  ASSERT_GT(fastest, 0.1);
  // "result" holds nine digits: a restart exact to them stays within 1e-7 of the fastest current.
  EXPECT_LE(apart / fastest, 1e-6) << "the currents after the restart stand " << apart / fastest
                                   << " of the fastest apart from the uninterrupted run's";

  const auto la = BedresLevels(whole + "/bedres.t");
  const auto lb = BedresLevels(halves + "/bedres.t");
  ASSERT_EQ(la.size(), static_cast<size_t>(kNi * kNj));
  ASSERT_EQ(lb.size(), la.size());
  double level = 0.0;
  for (const auto& [ij, v] : la) level = std::max(level, std::fabs(v.second - lb.at(ij).second));
  EXPECT_LE(level, 1e-7) << "the levels after the restart stand " << level << " m apart from the uninterrupted run's";
}

INSTANTIATE_TEST_SUITE_P(SurfaceCells, RestartAgainstWhole, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RestartRow>& info) { return std::string(info.param.name); });

// F 36 16 continued from the files of two transient steps of another level rule. The lid and the
// level rules 2 and 9 leave in their pressure the constant their own reference chooses (here
// thousands of pascals at the surface), which F 36 16, holding the pressure at zero at the water
// surface, must measure from there as it does a steady start's: the flow depends on pressure
// differences only, so a constant added to every pressure of the file changes nothing. Kept as a
// transient file of its own rule would be, the first pressure corrections took it out of the top
// cells alone, and the two runs stood 1.4e-2 of the fastest current and 4.9 mm of level apart
// after two steps. F 36 12 holds the zero at the surface as F 36 16 does: its file is kept, as
// every transient file was before the files named their rule.
struct WriterRow {
  const char* name;
  const char* writer;
  int rule;
  bool measured;
};

const WriterRow kWriters[] = {
    {"Lid", "F 36 0\n", 0, true},
    {"CornerPressure2", "F 36 2\n", 2, true},
    {"Conveyance9", "F 36 9\n", 9, true},
    {"ColumnBalance12", "F 36 12\n", 12, false},
};

void PrintTo(const WriterRow& row, std::ostream* os) { *os << row.name; }

// A result file with every cell's pressure raised by `by` Pa.
std::string WithPressureRaised(const std::string& text, double by) {
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    int c = 0;
    double v[6];
    if (line.rfind("C ", 0) == 0 &&
        std::sscanf(line.c_str(), "C %d %lf %lf %lf %lf %lf %lf", &c, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 7) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "C %d %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e", c, v[0], v[1], v[2], v[3], v[4],
                    v[5] + by);
      line = buf;
    }
    out += line + "\n";
    from = end + 1;
  }
  return out;
}

// Largest distance of the currents (as a share of the fastest) and of the levels (m) of two runs.
std::pair<double, double> Apart(const std::string& a, const std::string& b) {
  const auto ra = ResultCellValues(a + "/result.end");
  const auto rb = ResultCellValues(b + "/result.end");
  EXPECT_FALSE(ra.empty());
  EXPECT_EQ(ra.size(), rb.size());
  double fastest = 0.0, apart = 0.0;
  for (const auto& [c, v] : ra) {
    fastest = std::max(fastest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    if (rb.count(c) == 0) return {1.0, 1.0};
    for (int k = 0; k < 3; ++k) apart = std::max(apart, std::fabs(v[k] - rb.at(c)[k]));
  }
  EXPECT_GT(fastest, 0.1);
  const auto la = BedresLevels(a + "/bedres.t");
  const auto lb = BedresLevels(b + "/bedres.t");
  EXPECT_EQ(la.size(), static_cast<size_t>(kNi * kNj));
  EXPECT_EQ(lb.size(), la.size());
  double level = 0.0;
  for (const auto& [ij, v] : la) level = std::max(level, lb.count(ij) ? std::fabs(v.second - lb.at(ij).second) : 1.0);
  return {apart / std::max(fastest, 1e-12), level};
}

class RestartFromAnotherRule : public ::testing::TestWithParam<WriterRow> {};

TEST_P(RestartFromAnotherRule, MeasuresAPressureItsRuleDidNotHold) {
  const WriterRow& row = GetParam();
  const std::string first = GridCase();
  WriteFile(first + "/control", Control("UWMX", row.writer, 2));
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
  const std::string written = ReadFile(first + "/result.end");
  char named[120];
  std::snprintf(named, sizeof named, "\nLevel rule %d: the pressure is %s the water surface\n", row.rule,
                row.measured ? "not referred to" : "held at zero at");
  EXPECT_NE(written.find(named), std::string::npos) << written.substr(0, 300);
  const std::string bedres = ReadFile(first + "/bedres.t");

  // The file as written and, beside it, the same with 25 Pa more in every cell (measured) or
  // without its line that names the rule (kept).
  std::string runs[2];
  for (int k = 0; k < 2; ++k) {
    runs[k] = GridCase();
    const std::string result = k == 0 ? written : row.measured ? WithPressureRaised(written, 25.0) : WithoutRuleLine(written);
    WriteFile(runs[k] + "/result", result);
    WriteFile(runs[k] + "/bedres", bedres);
    WriteFile(runs[k] + "/control", Control("URWMX", "F 36 16\n", 2));
    ASSERT_EQ(RunBatch(runs[k]), 0) << Tail(runs[k] + "/boogie", 2000);
  }
  const std::string boogie = ReadFile(runs[0] + "/boogie");
  const auto [currents, levels] = Apart(runs[0], runs[1]);
  if (row.measured) {
    EXPECT_NE(boogie.find("the restored pressure missed that zero by"), std::string::npos) << Tail(runs[0] + "/boogie", 2000);
    char said[120];
    std::snprintf(said, sizeof said, "holds the state of a transient run of F 36 %d at 1.800000 seconds", row.rule);
    EXPECT_NE(boogie.find(said), std::string::npos) << Tail(runs[0] + "/boogie", 2000);
    EXPECT_LE(currents, 1e-6) << "25 Pa more in the restored pressure moved the currents by " << currents
                              << " of the fastest";
    EXPECT_LE(levels, 1e-7) << "25 Pa more in the restored pressure moved the levels by " << levels << " m";
  } else {
    EXPECT_EQ(boogie.find("the restored pressure missed that zero by"), std::string::npos)
        << Tail(runs[0] + "/boogie", 2000);
    EXPECT_EQ(currents, 0.0);
    EXPECT_EQ(levels, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(SurfaceCells, RestartFromAnotherRule, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<WriterRow>& info) { return std::string(info.param.name); });

}  // namespace
