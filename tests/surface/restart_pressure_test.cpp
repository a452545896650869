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
struct RestartRow {
  const char* name;
  const char* method;
  bool binary;
};

const RestartRow kRows[] = {
    {"Continuity16", "F 36 16\n", false},
    {"Continuity12", "F 36 12\n", false},
    {"Continuity16FromResultb", "F 36 16\nF 48 15\n", true},
};

void PrintTo(const RestartRow& row, std::ostream* os) { *os << row.name; }

class RestartAgainstWhole : public ::testing::TestWithParam<RestartRow> {};

TEST_P(RestartAgainstWhole, ContinuesTheUninterruptedRun) {
  const RestartRow& row = GetParam();
  const std::string halves = GridCase();
  WriteFile(halves + "/control", Control("UWMX", row.method, 2));
  ASSERT_EQ(RunBatch(halves), 0) << Tail(halves + "/boogie", 2000);
  if (!row.binary) WriteFile(halves + "/result", ReadFile(halves + "/result.end"));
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

}  // namespace
