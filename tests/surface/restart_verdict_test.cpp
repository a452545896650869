// A transient run stopped after part of its steps and continued from its own restart files (task
// R from "result.end" and "bedres.t") must reach the verdict the uninterrupted run reaches at its
// end: the same exit code and the same measured point, line and figure. The end checks that look
// at a run's length counted only the continued part, so a continued run shorter than their
// threshold ended 0 where the uninterrupted run stops (F 36 11 over a sill, 90 s: the point beside
// the crest 2.85 cm under its neighbours, the continued 9 s not judged; F 36 5 on a plain channel,
// 225 s: the inflow line 9.98 cm above a standard step, the continued 45 s not judged), and a
// restart of a restart counted its flow from the time of the part before it alone.
//
// The channels: 12 x 6 grid points 10 m x 2 m apart, bed slope 1/1000, 5 m3/s in and out, started
// 1 m deep from rest, 0.9 s steps of 25 inner iterations with the solver lines of cases/channel;
// plain, or with a sill 0.3 m high on the lines i = 6 and 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "restart_channel.h"

namespace {

double Bed(bool sill, int i) { return 10.0 - (i - 1) * 0.01 + (sill && (i == 6 || i == 7) ? 0.3 : 0.0); }

std::string Control(const char* tasks, int method, int steps) {
  return restart_channel::Control("restart verdict", tasks, steps, 25, "F 36 " + std::to_string(method) + "\n");
}

std::string GridCase(bool sill) {
  return restart_channel::GridCase(
      "restart_verdict", restart_channel::Koosurf([sill](int i, int) { return Bed(sill, i); },
                                                  [sill](int i, int) { return Bed(sill, i) + 1.0 + (sill ? 0.3 : 0.0); }));
}

// The first line of "boogie" that starts "Error", from what follows its time on.
std::string Verdict(const std::string& dir) {
  const std::string boogie = ReadFile(dir + "/boogie");
  for (size_t at = 0; at < boogie.size();) {
    const size_t end = std::min(boogie.find('\n', at), boogie.size());
    const std::string line = boogie.substr(at, end - at);
    if (line.rfind("Error", 0) == 0) {
      const size_t time = line.find("seconds)");
      return time == std::string::npos ? line : line.substr(time);
    }
    at = end + 1;
  }
  return "";
}

// The run's steps, and the parts it is stopped and continued in (a restart of a restart too: the
// restart files kept only the time of the part that wrote them).
struct VerdictRow {
  const char* name;
  bool sill;
  int method, steps;
  std::vector<int> parts;
};

// The parts of the sill channel under F 36 11 end within a passage of a surface wave up the reach
// and back (61 s): a first part of 81 s is measured against a standard step and stops as a surface
// still moving (4.55 cm off the step, its lines moving 14.85 cm), which is no state to continue.
const VerdictRow kRows[] = {
    {"BalanceOverASill", true, 11, 100, {60, 40}},
    {"BalanceOverASillTwice", true, 11, 100, {45, 45, 10}},
    {"FluxOnAPlainChannel", false, 5, 250, {200, 50}},
    {"FluxOnAPlainChannelTwice", false, 5, 250, {100, 100, 50}},
    {"FluxOverASill", true, 5, 250, {200, 50}},
};

void PrintTo(const VerdictRow& row, std::ostream* os) { *os << row.name; }

class RestartVerdict : public ::testing::TestWithParam<VerdictRow> {};

TEST_P(RestartVerdict, ContinuedRunEndsAsTheUninterruptedRun) {
  const VerdictRow& row = GetParam();
  const std::string whole = GridCase(row.sill);
  WriteFile(whole + "/control", Control("UWMHX", row.method, row.steps));
  const int wholeCode = RunBatch(whole);
  const std::string wholeVerdict = Verdict(whole);
  ASSERT_NE(wholeCode, 0) << "the uninterrupted run is to stop on its end check\n" << Tail(whole + "/boogie", 2000);
  ASSERT_FALSE(wholeVerdict.empty()) << Tail(whole + "/boogie", 2000);

  const std::string halves = GridCase(row.sill);
  int done = 0;
  for (size_t k = 0; k + 1 < row.parts.size(); ++k) {
    WriteFile(halves + "/control", Control(k ? "URWMX" : "UWMX", row.method, row.parts[k]));
    ASSERT_EQ(RunBatch(halves), 0) << "part " << k + 1 << "\n" << Tail(halves + "/boogie", 2000);
    WriteFile(halves + "/result", ReadFile(halves + "/result.end"));
    WriteFile(halves + "/bedres", ReadFile(halves + "/bedres.t"));
    done += row.parts[k];
  }
  ASSERT_EQ(done + row.parts.back(), row.steps);
  WriteFile(halves + "/control", Control("URWMHX", row.method, row.parts.back()));
  EXPECT_EQ(RunBatch(halves), wholeCode) << Tail(halves + "/boogie", 2000);
  EXPECT_EQ(Verdict(halves), wholeVerdict);
}

// The restart files hold the levels, not how far the grid lines moved before: a run that
// continues a transient flow for less than a surface wave takes to run the reach up and back
// (70 s on the plain channel) cannot measure its end against a standard step as the uninterrupted
// run does, and says so at its start (before, only at its end, as for a short run from rest).
// The uninterrupted 90 s lie 25.43 cm off the step with the lines still moving 29.18 cm over the
// last passage: they ended 0 and now stop on that; the first part of the run continued is kept
// shorter than a passage (63 s), where nothing is measured.
TEST(RestartVerdictNote, ShortContinuationSaysAtItsStartWhatItCannotJudge) {
  const std::string whole = GridCase(false);
  WriteFile(whole + "/control", Control("UWMHX", 16, 100));
  ASSERT_EQ(RunBatch(whole), ExitStatus(-1)) << Tail(whole + "/boogie", 2000);
  EXPECT_NE(ReadFile(whole + "/boogie")
                .find("0.2543 m above the level of 10.8538 m that a standard step of the energy equation (Strickler 50, "
                      "one level across) gives there for 5.000 m3/s up from the outflow line's own 10.8430 m, more than "
                      "2 cm, and the surface has not settled: its lines still moved by up to 0.2918 m over the last 70 s"),
            std::string::npos)
      << Tail(whole + "/boogie", 2000);

  const std::string halves = GridCase(false);
  WriteFile(halves + "/control", Control("UWMX", 16, 70));
  ASSERT_EQ(RunBatch(halves), 0) << Tail(halves + "/boogie", 2000);
  WriteFile(halves + "/result", ReadFile(halves + "/result.end"));
  WriteFile(halves + "/bedres", ReadFile(halves + "/bedres.t"));
  WriteFile(halves + "/control", Control("URWMHX", 16, 10));
  ASSERT_EQ(RunBatch(halves), 0) << Tail(halves + "/boogie", 2000);
  const std::string boogie = ReadFile(halves + "/boogie");
  const size_t note = boogie.find("the run continues a transient flow restored at 63.0 seconds for 9.0 seconds");
  ASSERT_NE(note, std::string::npos) << Tail(halves + "/boogie", 2000);
  EXPECT_NE(boogie.find("not measured against a standard step", note), std::string::npos);
  // Said before the run's end lines.
  EXPECT_LT(note, boogie.find("is not measured against a standard step at the end of the run"));
}

// A transient run from a steady surface is judged on its sections at any length; the restart
// files of its first part hold the time it had run, not that it started from a steady flow, so
// its continuation is counted from rest and not judged before two minutes. It must reach the
// uninterrupted run's verdict or say at its start that it cannot (before, it said at its end that
// it was not judged and ended 0). A channel 30 m x 6 m (16 x 7 points 2 m x 1 m, slope 1/1000,
// 1 m3/s, a sill 0.06 m high on the lines i = 8 and 9), F 36 16, 30 + 30 steps of 0.35 s from its
// steady F 36 2 surface: the uninterrupted run stops on a section 2.2 % off the inflow (with steps of
// 0.3 s its sections keep within 2 % over the run and it ends 0).
std::string SteadySillCase() {
  const std::string dir = MakeTempCase("restart_verdict_steady");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 16; ++i)
    for (int j = 1; j <= 7; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f 10.5\n", i, j, (i - 1) * 2.0, (j - 1) * 1.0,
                    10.0 - 0.002 * (i - 1) + (i == 8 || i == 9 ? 0.06 : 0.0));
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  return dir;
}
const char* const kSteadySillLines =
    "G 1 18 9 6 1\nF 70 1\nF 314 1 1\nW 1 45\nF 237 1 1\nF 237 2 1\nF 91 16 3\nK 5 0 0 0 1 0 0\n"
    "K 3 0.5 0.5 0.5 0.1 0.5 0.5\n";
std::string FromSteady(const std::string& dir, const char* tasks, int steps) {
  WriteFile(dir + "/control", std::string("T from steady\nF 2 ") + tasks + "\n" + kSteadySillLines + "K 1 " +
                                  std::to_string(steps) + " 20\nF 33 0.35 30\nF 179 0 0\nF 36 16\n");
  return dir;
}

TEST(RestartVerdictNote, ContinuationOfARunFromASteadySurfaceSaysItIsCountedFromRest) {
  std::string files[2];
  for (std::string& dir : files) {
    dir = SteadySillCase();
    WriteFile(dir + "/control", std::string("T steady\nF 2 YWHX\n") + kSteadySillLines +
                                    "K 1 20000 20\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n");
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
    WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  }
  const int wholeCode = RunBatch(FromSteady(files[0], "URWX", 60));
  ASSERT_NE(wholeCode, 0) << "the uninterrupted run is to stop on its sections\n" << Tail(files[0] + "/boogie", 2000);

  const std::string halves = FromSteady(files[1], "URWX", 30);
  ASSERT_EQ(RunBatch(halves), 0) << Tail(halves + "/boogie", 2000);
  WriteFile(halves + "/result", ReadFile(halves + "/result.end"));
  WriteFile(halves + "/bedres", ReadFile(halves + "/bedres.t"));
  const int code = RunBatch(FromSteady(halves, "URWX", 30));
  if (code == wholeCode) return;
  const std::string boogie = ReadFile(halves + "/boogie");
  const size_t note = boogie.find("the run continues a transient flow restored at 10.5 seconds and counts it from rest");
  ASSERT_NE(note, std::string::npos) << "exit " << code << " against " << wholeCode << "\n" << Tail(halves + "/boogie", 2000);
  EXPECT_LT(note, boogie.find("Note in surface_tfs: the run ends after"));
}

// The same transient run from the steady surface written as "resultb" (F 48 15), which holds no
// time: the run counts its flow from rest and is not judged before two minutes, where the run
// from the steady "result" is judged at once and stops on its sections. It must say so at its
// start and name the text file that is judged (before, only its end note spoke of rest).
TEST(RestartVerdictNote, RunFromAResultbSaysItIsCountedFromRest) {
  const std::string dir = SteadySillCase();
  WriteFile(dir + "/control", std::string("T steady\nF 2 YWHX\n") + kSteadySillLines +
                                  "K 1 20000 20\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\nF 48 15\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  WriteFile(dir + "/control", std::string("T from steady\nF 2 URWX\n") + kSteadySillLines +
                                  "K 1 30 20\nF 33 0.3 30\nF 179 0 0\nF 36 16\nF 48 15\n");
  RunBatch(dir);
  const std::string boogie = ReadFile(dir + "/boogie");
  const size_t note = boogie.find("the run continues a flow restored from 'resultb', which holds no time, and counts "
                                  "it from rest");
  ASSERT_NE(note, std::string::npos) << Tail(dir + "/boogie", 2000);
  EXPECT_NE(boogie.find("this run ends after 9.0 seconds", note), std::string::npos) << boogie.substr(note, 600);
  EXPECT_LT(note, boogie.find("Note in surface_tfs: the run ends after"));
}

INSTANTIATE_TEST_SUITE_P(EndChecks, RestartVerdict, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<VerdictRow>& info) { return std::string(info.param.name); });

}  // namespace
