// The data sets F 1 to F 299 read one by one: values stored at the edges of their ranges,
// the exact log text and exit code just outside, derived values, warnings and the checks
// against data sets read before. Every case runs in a child process in a fresh directory,
// reading its "control" with the reader's rows (defaults first, then the data sets).
#include <gtest/gtest.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/f001_299_read.h"
#include "control/control_table.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/runstate.h"

namespace {

using Check = std::function<bool()>;

// One "control" text with its expected outcome. Accept and Refuse fill it by position, so a new or
// moved member must be matched in both. It is copied into the parameter lists, so its members own
// their data, apart from the globals that a check refers to.
struct Case {
  // Written to the file unchanged. Whether the text ends in a newline matters: without one the
  // last number is ended by the end of the file, and with one the reader meets white space first,
  // so both endings occur in the lists.
  std::string control;
  // For a refusal this is the code with which the reader itself ends the process. It must differ
  // from 98, 99, 120 and 121, which the child uses for failures of the test.
  int code;          // 0: accepted, the check must hold
  std::string log;   // the whole of "boogie" afterwards
  // Evaluated in the child after the reading, because the parent's copy of the parameters is not
  // touched by it. It is null for a refusal, where the process ends before a check could run.
  Check check;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be shown as a dump of the object's bytes; with it the report
// shows the "control" text that identifies the case.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.control << '"'; }

// An accepted text. Leaving out the log demands an empty one, so an unexpected warning fails the
// case even when the values stored are right.
Case Accept(std::string control, Check check, std::string log = "") {
  return {std::move(control), 0, std::move(log), std::move(check)};
}
// A text the reader must stop at. There is no check to give, since control does not come back from
// the reading.
Case Refuse(std::string control, std::string log, int code = 1) {
  return {std::move(control), code, std::move(log), nullptr};
}

// The check keeps a reference to the parameter and not its value, because the lists are built long
// before the reading takes place. The capture refers to the global itself, so it stays valid after
// this function has returned; a temporary passed here would not.
Check Is(const double& v, double x) {
  return [&v, x] { return v == x; };
}
// The number must be written in the type of the parameter: 5.0 for a double and 5 for an int. With
// one argument of each type neither overload is better and the call does not compile. That also
// keeps an int from being bound to the double reference through a temporary that would be gone
// when the check runs.
Check Is(const int& v, int x) {
  return [&v, x] { return v == x; };
}
// For results of a calculation, where the last bits may differ from the number in the test.
Check Near(const double& v, double x) {
  // The tolerance is relative for large numbers and absolute below 1: an expected 4e6 allows a
  // difference of 4e-6, while an expected 0.5 allows 1e-12.
  return [&v, x] { return std::fabs(v - x) <= 1e-12 * std::fmax(1.0, std::fabs(x)); };
}
// Joins several checks into one, as a case holds a single check.
Check All(std::vector<Check> checks) {
  // The list is captured by copy, because the parameter is gone by the time the check is called.
  return [checks] {
    // Stops at the first check that fails, so the exit code says that the case failed but not
    // which of its values was wrong. An empty list counts as true.
    for (const Check& c : checks)
      if (!c()) return false;
    return true;
  };
}

// The message without a line end. The reader's messages come in both forms, so the list has to use
// the one that belongs to the data set: this one for F 24, the one below for F 134.
std::string E(int n) { return "Error for F " + std::to_string(n) + " in control"; }
// The same message closed by a newline, which is also the form to which a second line of
// explanation is appended, as for F 242 or F 269.
std::string En(int n) { return E(n) + "\n"; }
// The rest of the F 130 message when the lines of the refined block leave the default grid.
std::string F130Margin(const std::string& values, int ia, int ib, int ja, int jb) {
  // The caller passes the lines already worked out: the first line of a range less two and the
  // last line plus one. For "3 10 3 300" that is i 1 to 11 and j 1 to 301, and 301 lies beyond the
  // 300 lines that the message names. The text starts with a colon because it continues the
  // message from E.
  return ": the refined block of F 130 " + values + " takes grid lines i " + std::to_string(ia) + " to " +
         std::to_string(ib) + " and j " + std::to_string(ja) + " to " + std::to_string(jb) +
         " (two lines before the first line of each range and one after the last), but G 1 holds lines 1 to 300 "
         "in i and 1 to 300 in j\n";
}

std::string ThreadLine(int value) {
  // The processor count is asked from OpenMP at run time, so that the expected text fits the
  // machine the test runs on. The second number is the one written in "control", even where a
  // smaller number is stored: for 100000 the log still says 100000 while NoThreads holds the
  // processor count.
  return "Max. number of threads: " + std::to_string(omp_get_num_procs()) + ", value F 206: " +
         std::to_string(value) + "\n";
}

// Runs one case in a child process; returns the case directory.
std::string RunCase(const Case& c) {
  // A new directory for the case, so that "boogie" can hold nothing but what this reading wrote.
  std::string dir = MakeTempCase("f001");
  WriteFile(dir + "/control", c.control);
  // The child leaves with 121 if it cannot enter the directory, 120 if "control" cannot be opened,
  // 99 if a text that should be refused was read to its end and 98 if the check fails.
  // ReadControlRows assigns the defaults first, so values left in the parent do not matter.
  // Because _exit flushes no stdio buffers, a warning is found in the log afterwards only if it
  // was flushed or closed during the reading.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(121);
        ReadControlRows();
        if (c.code != 0) _exit(99);  // should have been refused
        _exit(c.check && !c.check() ? 98 : 0);
      },
      ::testing::ExitedWithCode(ExitStatus(c.code)), "");
  // Handed back because the log is judged in the parent, once the child has ended.
  return dir;
}

// The fixture holds no state; it exists to tie one test body to the three lists of cases
// instantiated below.
class FRows : public ::testing::TestWithParam<Case> {};

TEST_P(FRows, StoredOrRefused) {
  const Case& c = GetParam();
  // EXPECT_EXIT does not end the test when the exit code is wrong, so the log is compared as well
  // and a failing case shows both results.
  std::string dir = RunCase(c);
  if (c.code == 0) {
    // The whole log is compared, so text before or after the expected warning is an error too.
    EXPECT_EQ(ReadFile(dir + "/boogie"), c.log);
  } else {
    // A refusal is not compared for plain equality, because the log can go on after the message
    // with a line giving the value read and the allowed range, as the whole-program test at the
    // end shows. The log is streamed out so that a failure shows what was really written.
    EXPECT_TRUE(IsRefusalLog(ReadFile(dir + "/boogie"), c.log, false)) << ReadFile(dir + "/boogie");
  }
}

// ------------------------------------------------------------------ F 1 to F 99

std::vector<Case> CasesF1to99() {
  // Many limits are tested in pairs, the last value accepted and the first refused. F 5 stores the
  // sine of its angle: 30 degrees gives 0.5. F 36 switches F181Option on for 1, 11 and 19 but not
  // for 20, and 11 also sets F157_1 to 30. F 65 raises its last two limits from 1 to 2. F 86 0.4
  // also sets F94Value1 to 0.25 * 0.4 = 0.1 and F94Value2 to 0.4, and F 94 in turn overwrites
  // F86Value. F 95 sets F92Option to 2 unless F 92 gave a value first.
  return {
      Accept("F 1 D\n", [] { return DebugLetter == 'D'; }),
      Accept("F 3 2.5", Is(F3_1, 2.5)),
      Accept("F 4 0.7 60 0.02", All({Is(F4_1, 0.7), Is(F4_2, 60), Is(F4_3, 0.02)})),
      Accept("F 5 30", Near(F5_1, 0.5)),
      Accept("F 5 90", Near(F5_1, 1.0)),
      Accept("F 6 0.02 1.6 0.4", All({Is(F6_1, 0.02), Is(F6_2, 1.6), Is(F6_3, 0.4)})),
      Accept("F 8 0", Is(F8_1, 0.0)),
      Accept("F 8 1", Is(F8_1, 1.0)),
      Refuse("F 8 1.001", E(8)),
      Refuse("F 8 -0.001", E(8)),
      Accept("F 9 0.1", Is(F9_1, 0.1)),
      Refuse("F 9 0.09", E(9)),
      Refuse("F 9 10.01", E(9)),
      Accept("F 10 M", [] { return SedimentFormula == 'M'; }),
      Accept("F 10 Y", [] { return SedimentFormula == 'Y'; }),
      Refuse("F 10 X", E(10)),
      Accept("F 11 1 1", All({Is(SedimentDensity, 1.0), Is(CriticalShields, 1.0)})),
      Refuse("F 11 0.99 -0.05", E(11)),
      Refuse("F 11 2.65 1.01", E(11)),
      Accept("F 12 5", Is(F12_1, 5.0)),
      Refuse("F 12 0", E(12)),
      Refuse("F 12 5.01", E(12)),
      Accept("F 13 5", Is(F13_1, 5.0)),
      Refuse("F 13 -0.1", E(13)),
      Accept("F 14 5e10", Is(F14_1, 5e10)),
      Refuse("F 14 6e10", E(14)),
      Accept("F 15 20", Is(F15_1, 20)),
      Refuse("F 15 21", E(15)),
      Refuse("F 15 -1", E(15)),
      Accept("F 16 -3", All({Is(Roughness, -3.0), Is(InflowRoughness, -3.0)})),
      Refuse("F 16 10.5", E(16)),
      Accept("F 17 1e-10", Is(TimeStep, 1e-10)),
      Refuse("F 17 1e-11", E(17)),
      Accept("F 18 1e-4", Is(F18_1, 1e-4)),
      Refuse("F 18 0", E(18)),
      Refuse("F 18 100.5", E(18)),
      Accept("F 19 10", Is(F19_1, 10.0)),
      Refuse("F 19 11", E(19)),
      Accept("F 20 1", Is(F20_1, 1)),
      Refuse("F 20 0", E(20)),
      Accept("F 21 -1", Is(RhieChowRelax, -1.0)),
      Refuse("F 21 20.5", E(21)),
      Accept("F 22 0.001 -1", All({Is(F22_1, 0.001), Is(F22_2, -1.0)})),
      Refuse("F 22 0.0009 2", E(22)),
      Refuse("F 22 0.5 10.1", E(22)),
      Accept("F 23 1 0", Is(F23_1, 1.0)),
      Refuse("F 23 1.1 0", E(23)),
      Refuse("F 23 0 -1", E(23)),
      Accept("F 24 20", Is(TurbulenceModel, 20)),
      Refuse("F 24 -1", E(24)),
      Refuse("F 24 21", E(24)),
      Accept("F 25 1 10 1 1 7", All({Is(F22_1, 1.0), Is(F22_2, 10.0), Is(F25_3, 1.0), Is(F25_4, 1.0), Is(F25_5, 7)})),
      Refuse("F 25 0.5 2 0.5 0.8 8", E(25)),
      Refuse("F 25 0.5 2 0.0005 0.8 5", E(25)),
      Accept("F 26 15", Is(SolidFraction, 15.0)),
      Refuse("F 26 15.1", E(26)),
      Accept("F 27 10", Is(F27_1, 10), "Using SOU scheme for sediment calculations\n"),
      Refuse("F 27 11", E(27)),
      Accept("F 28 0 0 0 100", All({Is(F28_1, 0), Is(F28_2, 0), Is(F28_4, 100.0)})),
      Refuse("F 28 2 2 0 1", E(28)),
      Refuse("F 28 1 -1 0 1", E(28)),
      Refuse("F 28 1 2 0 100.5", E(28)),
      Accept("F 30 6 0 0 0 0 6", All({Is(F30_1, 6), Is(F30_6, 6)})),
      Refuse("F 30 7", E(30)),
      Refuse("F 30 1 2 -1", E(30)),
      // Three of six: the others keep 0 and the next data set is read.
      Accept("F 30 1 2 3\nF 31 1 1\n", All({Is(F30_3, 3), Is(F30_4, 0), Is(F30_6, 0), Is(F31_1, 1.0)})),
      Accept("F 31 10 0", All({Is(F31_1, 10.0), Is(F31_2, 0.0)})),
      Refuse("F 31 0 10.5", E(31)),
      Accept("F 32 1000", Is(F32_1, 1000.0)),
      Refuse("F 32 1001", E(32)),
      Accept("F 33 10 0", All({Is(TimeStep, 10.0), Is(NoInnerIter, 0)})),
      Refuse("F 33 10", "Two numbers are required on F 33 data set\n"),
      Refuse("F 33 0 5", E(33)),
      Refuse("F 33 1 -1", E(33)),
      Accept("F 34 0", Is(ArtEddyVisc, 0.0)),
      Refuse("F 34 -1e-9", E(34)),
      Accept("F 35 1", Is(F35_1, 1.0)),
      Refuse("F 35 1.5", E(35)),
      Accept("F 36 200", All({Is(FreeSurfaceOption, 200), Is(F181Option, 0), Is(F157_1, 0)})),
      Refuse("F 36 201", E(36)),
      Accept("F 36 1", All({Is(F181Option, 1), Is(F157_1, 0)})),
      Accept("F 36 11", All({Is(FreeSurfaceOption, 11), Is(F181Option, 1), Is(F157_1, 30)})),
      Accept("F 36 19", All({Is(F181Option, 1), Is(F157_1, 0)})),
      Accept("F 36 20", Is(F181Option, 0)),
      Accept("F 36 11\nF 157 2\n", Is(F157_1, 2)),
      Accept("F 37 3", Is(FlagTSC, 3)),
      Refuse("F 37 4", E(37)),
      Refuse("F 37 -1", E(37)),
      Accept("F 38 0", Is(F38_1, 0.0)),
      Refuse("F 38 -1", E(38)),
      Refuse("F 39 -1", E(39)),
      Accept("F 40 10", Is(F40_1, 10.0)),
      Refuse("F 40 10.5", E(40)),
      Accept("F 41 10000", All({Is(F41_1, 10000.0), Is(LevelPlaneMode, 41)})),
      Refuse("F 41 -1", E(41)),
      Accept("F 42 -10000", All({Is(F42_1, -10000.0), Is(LevelPlaneMode, 42)})),
      Accept("F 42 5\nF 41 2\n", Is(LevelPlaneMode, 41)),
      Refuse("F 42 10001", E(42)),
      Accept("F 47 0", All({Is(F47_1, 0.0), Is(F47_2, 1e10)})),
      Accept("F 47 0.1 5", All({Is(F47_1, 0.1), Is(F47_2, 5.0)})),
      Refuse("F 47 -0.1 5", E(47)),
      Accept("F 48 100", Is(ResultFormat, 100)),
      Refuse("F 48 101", E(48)),
      Accept("F 50 10", Is(NoConstituents, 10)),
      Refuse("F 50 11", E(50)),
      Accept("F 51 -2", All({Is(Coriolis, -2.0), Is(CoriolisOn, 1)})),
      Refuse("F 51 2.1", E(51)),
      Accept("F 52 1000 1 -1", All({Is(Wind[0], 1000.0), Is(Wind[1], 1.0), Is(Wind[2], -1.0)})),
      Refuse("F 52 1000 1.5 -0.6", E(52)),
      Refuse("F 52 1e-8 0 0", E(52)),
      Refuse("F 52 5 0", E(52)),
      Accept("F 53 1 0 1 1", All({Is(PrintInterval, 1), Is(F53_2, 0), Is(TimeoInterval, 1)})),
      Refuse("F 53 0 100 1 1", E(53)),
      Refuse("F 53 100 100 1 0", E(53)),
      Refuse("F 53 100 100 1", E(53)),
      Accept("F 54 0", Is(F54_1, 0.0)),
      Refuse("F 54 -0.1", E(54)),
      Accept("F 56 0 0.01", All({Is(F56_1, 0), Is(F56_2, 0.01)})),
      Refuse("F 56 0 50.5", E(56)),
      Refuse("F 56 1", E(56)),
      Refuse("F 56 204 5", "Error for F 56/F 37 data sets: F 56 204/205 should only be used with F 37 3\n\n"),
      Refuse("F 37 2\nF 56 202 5", "Error for F 56/F 37 data sets: F 56 204/205 should only be used with F 37 3\n\n"),
      Accept("F 37 3\nF 56 204 5\n", Is(F56_1, 204)),
      Accept("F 56 206 5", Is(F56_1, 206)),
      Accept("F 58 0 1 1 0 0 5 5 -1e-4 5 0", All({Is(F58_4, 0), Is(F58_6, 5.0), Is(F58_8, -1e-4)})),
      Refuse("F 58 2 0 0 1 0.02 2 2 0 1 0", E(58)),
      Refuse("F 58 1 0 0 1 0.02 2 2 -0.001 1 0", E(58)),
      Refuse("F 58 1 0 0 1 0.02 2 2 0 1 -1", E(58)),
      Accept("F 60 10 10", All({Is(F60_1, 10), Is(F60_2, 10)})),
      Refuse("F 60 11 0", E(60)),
      Refuse("F 60 1", E(60)),
      Accept("F 61 1", Is(NeighbourWeight, 1.0)),
      Refuse("F 61 1.1", E(61)),
      Refuse("F 61\n", E(61)),
      Accept("F 62 1", Is(F62_1, 1)),
      Refuse("F 62 2", E(62)),
      Accept("F 63 100", Is(F63_1, 100)),
      Refuse("F 63 101", E(63)),
      Accept("F 63 1", All({Is(EquationScheme[8], 1), Is(EquationScheme[9], 1)})),
      Accept("F 37 2\nF 63 1\n", All({Is(EquationScheme[7], 1), Is(EquationScheme[8], 1)})),
      Accept("F 64 500", All({Is(GridAlgorithm, 500), Is(F64Flag, 0)})),
      Accept("F 64 12", Is(F64Flag, 0)),
      Accept("F 64 38", Is(F64Flag, 0)),
      Accept("F 64 14", Is(F64Flag, 1)),
      Accept("F 64 99", Is(F64Flag, 1)),
      Refuse("F 64 501", E(64)),
      Refuse("F 64\n", E(64)),
      Accept("F 65 100000 200000 100000 1 1",
             All({Is(MaxCeller, 100000), Is(MaxFlater, 200000), Is(F65Limit4, 2), Is(F65Limit5, 2)})),
      Refuse("F 65 1 5 6 9 9", "Error for F 65 in control: too low numbers"),
      Accept("F 66 1", Is(F66Value, 1.0)),
      Refuse("F 66 1.1", E(66)),
      Accept("F 67 1", All({[] { return std::strcmp(QNames[0], "Temperature        ") == 0; },
                            Is(NoConstituents, 1), Is(F67Option, 1)})),
      Accept("F 50 3\nF 67 1\n", Is(NoConstituents, 3)),
      Accept("F 67 0", Is(NoConstituents, 0)),
      Refuse("F 67 2", E(67)),
      Accept("F 68 10", Is(Hydrostatic, 10)),
      Refuse("F 68 11", E(68)),
      Accept("F 69 1 2 3 4 5 6 7", All({Is(F69_1, 1), Is(F69Option2, 2), Is(F69Option4, 4), Is(F69_7, 7)})),
      Refuse("F 69 1 2 3 4 5 6", E(69)),
      Accept("F 70 100", Is(F70Option, 100)),
      Refuse("F 70 101", E(70)),
      Refuse("F 71 101", E(71)),
      Accept("F 72 100", Is(MinGamma, 100.0)),
      Refuse("F 72 100.5", E(72)),
      Refuse("F 73 101", E(73)),
      Accept("F 74 2", Is(F74_1, 2)),
      Refuse("F 74 3", E(74)),
      Accept("F 75 -0.5", All({Is(F75_1, -0.5), Is(BuoyancyOn, 1)})),
      Refuse("F 75 40.5", E(75)),
      Accept("F 76 1000 0 1", All({Is(F76Value1, 1000.0), Is(F76Value2, 0.0), Is(F76_3, 1.0)})),
      Refuse("F 76 1 1 1.5", E(76)),
      Refuse("F 76 1 1", E(76)),
      Accept("F 77 0 0", All({Is(F77Value1, 0.0), Is(F77Value2, 0.0)})),
      Refuse("F 77 -1 1", E(77)),
      Accept("F 78 0 -5", All({Is(F78Option, 0), Is(F78Value, -5.0)})),
      Refuse("F 78 -1 0.6", E(78)),
      Accept("F 79 10 50", All({Is(F79_1, 10), Is(NoSizes, 50)})),
      Refuse("F 79 0 51", E(79)),
      Refuse("F 79 11 1", E(79)),
      Accept("F 80 2 0", All({Is(Coriolis, 2.0), Is(CoriolisOn, 1)})),
      Refuse("F 80 -2.5 0", E(80)),
      Refuse("F 80 1 -1", E(80)),
      Accept("F 81 1", Is(F81_1, 1)),
      Refuse("F 81 0", E(81)),
      Accept("F 82 0 0 0 0 0", All({Is(F82_1, 0.0), Is(F82Value5, 0.0)})),
      Refuse("F 82 0.1 10 -1.5 3.33 1e-6", "Error for F 82 in control, have read 5 of 5 floating point numbers,"),
      Refuse("F 82 -0.5 10", "Error for F 82 in control, have read 2 of 5 floating point numbers,"),
      Accept("F 83 1 2 3 4", Is(F83_4, 4.0)),
      Refuse("F 83 1 2 3", E(83)),
      Refuse("F 84 -1", E(84)),
      Refuse("F 85 -1", E(85)),
      Accept("F 86 0.4", All({Is(F86Value, 0.4), Is(F94Value2, 0.4), Is(F94Value1, 0.25 * 0.4)})),
      Refuse("F 86 10.5", E(86)),
      Accept("F 86 0.4\nF 94 -0.01 0.02\n", All({Is(F94Value1, -0.01), Is(F94Value2, 0.02), Is(F86Value, 0.02)})),
      Accept("F 87 10", Is(F87Value, 10.0)),
      Refuse("F 87 -0.1", E(87)),
      Refuse("F 88 -1", E(88)),
      Accept("F 89 0.001", Is(F89_1, 0.001)),
      Refuse("F 89 0.0009", E(89)),
      Refuse("F 90 11", E(90)),
      Accept("F 91 0 7", All({Is(iPres, 0), Is(jPres, 7)})),
      Refuse("F 91 -1 0", E(91)),
      Refuse("F 91 3", E(91)),
      Refuse("F 92 -1", E(92)),
      Accept("F 93 1000", All({Is(F93_1, 1000.0), Is(F93Given, 1)})),
      Refuse("F 93 1001", E(93)),
      Accept("F 94 -5 0", All({Is(F94Value1, -5.0), Is(F94Value2, 0.0), Is(F86Value, 0.0)})),
      Refuse("F 94 0 -0.001", E(94)),
      Accept("F 95 0 0", All({Is(F95_1, 0.0), Is(F92Option, 2)})),
      Accept("F 92 3\nF 95 0.5 0.2\n", Is(F92Option, 3)),
      Refuse("F 95 -1 0", E(95)),
      Refuse("F 96 -1", E(96)),
      Refuse("F 98 -1", E(98)),
      Accept("F 99 1", Is(F99_1, 1)),
      Refuse("F 99 0", E(99)),
  };
}

// ------------------------------------------------------------------ F 100 to F 199
std::vector<Case> CasesF100to199() {
  // F 101 500 0 200 -1 moves its numbers up one place and puts 200, the smallest positive one, in
  // element 0; four zeros give 1000000 there. F 111 1 is accepted but leaves its option at 0. F
  // 134 takes 5000 layers only after F 37 3, and F 110 1 0.5 needs F 60 1 before it. F 174 reads
  // its third number only when the second is 5, so "1 4 0.3" keeps 0.1. F 120 0 also sets F15_1 to
  // 1000.
  return {
      Accept("F 101 0 0 0 0", Is(F101Options[0], 1000000)),
      Accept("F 101 500 0 200 -1", All({Is(F101Options[0], 200), Is(F101Options[1], 500), Is(F101Options[4], -1)})),
      Refuse("F 101 1 2 3", E(101)),
      Refuse("F 102 -1", E(102)),
      Refuse("F 103 -1", E(103)),
      Refuse("F 104 -1", E(104)),
      Accept("F 105 1", Is(SurfaceInterval, 1)),
      Refuse("F 105 0", E(105)),
      Accept("F 106 -0.05", Is(LayerThickness, -0.05)),
      Accept("F 106 100000", Is(LayerThickness, 100000.0)),
      Refuse("F 106 1e-11", E(106)),
      Refuse("F 106 -100001", E(106)),
      Accept("F 109 0 0 1", All({Is(F109Value1, 0.0), Is(F109Value3, 1.0)})),
      Refuse("F 109 1 1 1.1", E(109)),
      Refuse("F 109 1 1", E(109)),
      Refuse("F 110 1 0.5", E(110)),
      Accept("F 60 1 0\nF 110 1 0.5\n", All({Is(F110_1, 1.0), Is(F110_2, 0.5)})),
      Refuse("F 60 1 0\nF 110 1 1.5\n", E(110)),
      Accept("F 111 1", Is(F111Option, 0)),
      Refuse("F 111 2", E(111)),
      Refuse("F 112 101", E(112)),
      Accept("F 113 7", All({Is(F113Option, 7), Is(F113OptionRead, 7)})),
      Refuse("F 113 101", E(113)),
      Accept("F 114 4", Is(F114Option, 4)),
      Accept("F 37 1\nF 114 4\n", Is(F114Option, 4),
             "Warning: F 114 4 is based on a special algorithm for slides, and may give instabilities\n\n"),
      Refuse("F 114 101", E(114)),
      Accept("F 115 500", Is(F115Option, 500)),
      Refuse("F 115 501", E(115)),
      Refuse("F 116 -1", E(116)),
      Accept("F 120 0", All({Is(F120_1, 0), Is(F15_1, 1000)})),
      Refuse("F 120 -1", E(120)),
      Refuse("F 121 -1", E(121)),
      Accept("F 125 0", Is(F125_1, 0)),
      Refuse("F 125 -1", E(125)),
      Refuse("F 126 -1", E(126)),
      Accept("F 128 -5", Is(F128Option, -5)),
      Refuse("F 128\n", E(128)),
      Refuse("F 129 -1", E(129)),
      // The refined block takes two grid lines before the window and one after it.
      Accept("F 130 3 10 3 10", All({Is(F130_1, 3), Is(F130_4, 10)})),
      Accept("F 130 3 299 3 299", Is(F130_2, 299)),
      Refuse("F 130 2 10 3 10", E(130) + F130Margin("2 10 3 10", 0, 11, 1, 11)),
      Refuse("F 130 3 10 3 300", E(130) + F130Margin("3 10 3 300", 1, 11, 1, 301)),
      Refuse("G 1 5 5 11 1\nF 130 2 10 2 10\n", E(130)),
      Refuse("F 130 1 10 2 10", E(130)),
      Refuse("F 130 2 10 2 301", E(130)),
      Refuse("F 130 5 4 2 10", E(130)),
      Refuse("F 130 2 10 2", E(130)),
      Accept("F 131 3 2.5", All({Is(CohesiveShear[3], 2.5), Is(CohesiveShear[2], 0.0)})),
      Accept("F 131 20 0", Is(CohesiveShear[20], 0.0)),
      Refuse("F 131 21 5", "Error for F 131 in control - index\n"),
      Refuse("F 131 0 5", "Error for F 131 in control - index\n"),
      Refuse("F 131 3 -1", "Error for F 131 in control - negative cohesion\n"),
      Refuse("F 131 3", "Error for F 131 in control - negative cohesion\n"),
      Accept("F 132 0", Is(F132Value, 0.0)),
      Refuse("F 132 -1", "Error for F 132 in control - negative value\n"),
      Accept("F 134 2", Is(NoLayers, 2)),
      Refuse("F 134 3", En(134)),
      Accept("F 37 3\nF 134 5000\n", Is(NoLayers, 5000)),
      Refuse("F 37 3\nF 134 5001\n", En(134)),
      Refuse("F 37 3\nF 134 1\n", En(134)),
      Refuse("F 135 -1", En(135)),
      Refuse("F 136 -1", En(136)),
      Refuse("F 137 -1", En(137)),
      Refuse("F 138 -1", En(138)),
      Accept("F 139 0 0", All({Is(F139_1, 0.0), Is(F139_2, 0.0)})),
      Refuse("F 139 -1 1", "Error for F 139 in control, 1st. parameter\n"),
      Refuse("F 139 1 -1", "Error for F 139 in control, 2nd. parameter\n"),
      Refuse("F 139 1", "Error for F 139 in control, 2nd. parameter\n"),
      Refuse("F 140 -1", En(140)),
      Refuse("F 141 -1", En(141)),
      Refuse("F 143 -1", En(143)),
      Accept("F 144 0 -3", All({Is(F144Option, 0), Is(F144Value, -3.0)})),
      Refuse("F 144 -1 0", En(144)),
      Refuse("F 144 5", En(144) + "Two numbers are required: the bed-smoothing option and its coefficient\n"),
      Accept("F 147 0 -1 -1 0 0 0", All({Is(F147_1, 0), Is(F147Option2, -1), Is(F147_6, 0.0)})),
      Refuse("F 147 20 2 2 -0.1 1 1", En(147)),
      Refuse("F 147 20 2 2 0.2 1", En(147)),
      Accept("F 148 0", Is(F148_1, 0.0)),
      Refuse("F 148 -0.1", En(148)),
      Refuse("F 149 0 -1", En(149)),
      Accept("F 152 10", Is(NoGridLevels, 10)),
      Refuse("F 152 11", En(152)),
      Accept("F 153 0", Is(F153Option, 0)),
      Refuse("F 153 11", En(153)),
      Accept("F 154 1 -2", All({Is(F154_1, 1), Is(F154_2, -2.0)})),
      Refuse("F 154 0 1", En(154)),
      Accept("F 156 7", [] { return PauseFlag == 7; }),
      Refuse("F 156 -1", En(156)),
      Refuse("F 157 -1", En(157)),
      Accept("F 159 0 3 0 0 4", All({Is(F159Option1, 0), Is(F159Option2Read, 3), Is(F159Option5Read, 4)})),
      Refuse("F 159 1 0 0 -1 0", "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n"),
      Refuse("F 159 1 0 0 1", "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n"),
      Refuse("F 160 -1", En(160)),
      Accept("F 162 -4.5", Is(F162_1, -4.5)),
      Refuse("F 162\n", En(162)),
      Refuse("F 163\n", En(163)),
      Accept("F 168 2", All({Is(MultigridOption, 2), Is(MultigridOptionRead, 2)})),
      Refuse("F 169 1", En(169)),
      Accept("F 170 1", Is(F170Option, 1)),
      Accept("F 172 0 1 1", All({Is(F172_1, 0), Is(F172_3, 1.0)})),
      Refuse("F 172 -1 2 2", En(172)),
      Accept("F 174 1", All({Is(F174Option1, 1), Is(F174Option3, 0), Is(F174_3, 0.1)})),
      Accept("F 174 1 5 0.3", All({Is(F174Option3, 5), Is(F174_3, 0.3)})),
      Accept("F 174 1 4 0.3\n", All({Is(F174Option3, 4), Is(F174_3, 0.1)})),
      // The optional second value does not convert: it becomes 0 and F 17 is read.
      Accept("F 174 1\nF 17 5\n", All({Is(F174Option3, 0), Is(TimeStep, 5.0)})),
      Refuse("F 174 1 5 2", "Error for F 174 x 5 in control\n"),
      Refuse("F 174 1 5", "Error for F 174 x 5 in control\n"),
      Refuse("F 174\n", En(174)),
      Accept("F 179 0 3", All({Is(F179_1, 0), Is(F179_2, 3)})),
      Refuse("F 179 1", En(179)),
      Accept("F 181 1", Is(F181Option, 1)),
      Accept("F 182 1", Is(F182Option, 1)),
      Accept("F 185 1 0.5", Is(F185_2, 0.5)),
      Accept("F 189 1 2.5", All({Is(F189Option, 1), Is(F189_2, 2.5)})),
      Refuse("F 189 1", En(189)),
      Accept("F 193 1e-6", Is(F193_1, 1e-6)),
      Refuse("F 198\n", En(198)),
  };
}

// ------------------------------------------------------------------ F 200 to F 299
std::vector<Case> CasesF200to299() {
  // The text for a discharge that is not negative but lies below 1e-20, such as 0 or 1e-21 in
  // group 3. A negative or absent discharge gets the general message instead, so the two must not
  // be exchanged in the cases.
  const std::string k237 = "Error for F 237, group 3: discharge is too low\n";
  // F 247 1e7 0.25 gives 1e7 / (2 * 1.25) = 4e6 and 1e7 * 0.25 / (1.25 * 0.5) = 4e6; a ratio of
  // 0.5 would make the last divisor zero. F 200 needs five numbers when the first is 2 and three
  // when it is 1. F 245 stores its first number in F235Option, and F 270 stores in F56_1 and
  // F56_2. F 218 without a second number sets cellno back to 0. F 292 1 is refused after F 168 1
  // and F 102 1, but accepted when F 102 comes later, since the check sees only what has been
  // read.
  return {
      Accept("F 200 1 0 0", All({Is(F200_1, 1), Is(F200_2, 0.0), Is(F200_4, 0.001)})),
      Refuse("F 200 0 1 1", E(200)),
      Refuse("F 200 1 -1 0", E(200)),
      Refuse("F 200 1 1", E(200)),
      Accept("F 200 2 1 1 0 0.5", All({Is(F200_4, 0.0), Is(F200_5, 0.5)})),
      Refuse("F 200 2 1 1 0", E(200)),
      Refuse("F 200 2 1 1 -1 0", E(200)),
      Accept("F 201 5 1 1", All({Is(F201Option1, 5), Is(F201Option2, 1), Is(F201Option3, 1)})),
      Refuse("F 201 6 1 1", E(201)),
      Refuse("F 201 1 0 1", E(201)),
      Accept("F 202 0 0", All({Is(F202Option, 0), Is(InflowRoughness, 0.0)})),
      Refuse("F 202 1 -0.1", E(202)),
      // A logarithmic profile with a roughness of 0 would take the logarithm of 0.
      Refuse("F 202 1 0", E(202)),
      Accept("F 16 0.05", Is(InflowRoughness, 0.05)),
      Accept("F 16 0.05\nF 202 1 0.2\n", All({Is(InflowRoughness, 0.2), Is(Roughness, 0.05)})),
      Refuse("F 203\n", E(203)),
      Refuse("F 204\n", E(204)),
      Accept("F 205 3 0", All({Is(F205_1, 3), Is(F205_2, 0.0)})),
      Refuse("F 205 1 -1",
             "Error for F 205 in control\nTwo parameters are needed, one integer and one float\n"
             "The float should be larger than 0.0\n"),
      Refuse("F 205 1",
             "Error for F 205 in control\nTwo parameters are needed, one integer and one float\n"
             "The float should be larger than 0.0\n"),
      Accept("F 206 0", Is(NoThreads, 0), ThreadLine(0)),
      Accept("F 206 1", Is(NoThreads, 1), ThreadLine(1)),
      Accept("F 206 100000", Is(NoThreads, omp_get_num_procs()), ThreadLine(100000)),
      Refuse("F 206 -1", E(206)),
      Refuse("F 206\n", E(206)),
      Refuse("F 208\n", En(208)),
      Accept("F 209 3.5", Is(F209_1, 3.5)),
      Refuse("F 209\n", E(209)),
      Refuse("F 210\n", E(210)),
      Refuse("F 212 -1", En(212)),
      Accept("F 213 0 -5", All({Is(F213_1, 0), Is(F213_2, -5.0)})),
      Refuse("F 213 -1 0", En(213)),
      Accept("F 214 0 1 2 3 4", Is(F214_5, 4.0)),
      Refuse("F 214 0 1 2 3", En(214)),
      Refuse("F 215 -1 0", En(215)),
      Refuse("F 216 1", En(216)),
      Refuse("F 217 0 1", En(217)),
      Accept("F 218 5", All({Is(F218_1, 5), Is(cellno, 0)})),
      Accept("F 218 5 77", Is(cellno, 77)),
      Accept("F 218 5 77\nF 218 6\n", All({Is(F218_1, 6), Is(cellno, 0)})),
      Refuse("F 218\n", E(218)),
      Refuse("F 219\n", E(219)),
      Refuse("F 221\n", E(221)),
      Refuse("F 222\n", E(222)),
      Refuse("F 223\n", E(223)),
      Accept("F 224 0.5", Is(SurfaceUpdateResidual, 0.5)),
      Refuse("F 225 1", E(225)),
      Refuse("F 226\n", E(226)),
      Accept("F 227 0", Is(F58_4, 0)),
      Refuse("F 227\n", E(227)),
      Refuse("F 229\n", E(229)),
      Refuse("F 230\n", E(230)),
      Refuse("F 231\n", E(231)),
      Accept("F 232 0 2 1.5", All({Is(F232_1, 0), Is(F232_2, 2), Is(F232_3, 1.5)})),
      Refuse("F 232 1 0", E(232)),
      Refuse("F 233\n", E(233)),
      Refuse("F 234\n", En(234)),
      Accept("F 235 5", Is(F235Option, 5)),
      Accept("F 235 7", Is(F235Option, 7),
             "Warning: The F 235 7 data set will only work when\nnot used in combination with the F 206 data set\n\n"),
      Refuse("F 235\n", En(235)),
      Accept("F 236 1 0.5 10 0.6",
             All({Is(SlideOption, 1), Is(F236Value2, 0.5), Is(SlideCohesion, 10.0), Is(SlideFriction, 0.6)})),
      Refuse("F 236 1 0.5 10", En(236)),
      Accept("F 237 3 12.5", All({Is(F237Discharge[3], 12.5), Is(F237Discharge[2], -1.0), Is(F237Discharge[19], -1.0)})),
      Accept("F 237 9 1e-20", Is(F237Discharge[9], 1e-20)),
      Refuse("F 237 3 0", k237),
      Refuse("F 237 3 1e-21", k237),
      Refuse("F 237 10 5", En(237)),
      Refuse("F 237 0 5", En(237)),
      Refuse("F 237 3 -1", En(237)),
      Refuse("F 237 3", En(237)),
      Accept("F 238 0 -20000", All({Is(F238Option, 0), Is(F238_2, -20000.0)})),
      Refuse("F 238 -1 0", En(238)),
      Refuse("F 238 1 -20001", En(238)),
      Refuse("F 238 1", En(238) + "You have to give in two numbers: an integer and a float\n\n"),
      Refuse("F 238 -1", En(238) + "You have to give in two numbers: an integer and a float\n\n"),
      Accept("F 239 0 0", All({Is(F239_1, 0), Is(F239_2, 0)})),
      Refuse("F 239 -1 0", En(239)),
      Refuse("F 241 -1", En(241)),
      Accept("F 242 1", Is(F242_1, 1)),
      Refuse("F 242 0", En(242) + "Invalid number on data set: 0\n"),
      Refuse("F 242 -7", En(242) + "Invalid number on data set: -7\n"),
      Refuse("F 242\n", En(242) + "Have not read any integer\n"),
      Accept("F 244 1 0", All({Is(F244_1, 1.0), Is(F244_2, 0.0)})),
      Refuse("F 244 1.1 0.8", En(244)),
      Accept("F 245 2 3 1", All({Is(F235Option, 2), Is(F245_2, 3), Is(F383_1, 1)})),
      Accept("F 245 2 3 0", Is(F383_1, 0)),
      Refuse("F 245 2 3", En(245)),
      Accept("F 246 1 2 3 4.5", All({Is(F246_1, 1), Is(F246_4, 4.5)})),
      Refuse("F 246 1 2 3", "Error for F 246 in control, not correct number of parameters\n"),
      Accept("F 247 1e7 0.25",
             All({Is(ElasticModulus, 1e7), Is(PoissonRatio, 0.25), Near(ElasticModulus2, 4e6), Near(LameLambda, 4e6)})),
      Accept("F 247 1e5 0", All({Near(ElasticModulus2, 5e4), Is(LameLambda, 0.0)})),
      Accept("F 247 5e10 0.4999", All({Is(PoissonRatio, 0.4999), Near(ElasticModulus2, 5e10 / (2 * 1.4999)),
                                       Near(LameLambda, 5e10 * 0.4999 / (1.4999 * (1 - 2 * 0.4999)))})),
      // An incompressible soil has no first Lame parameter: refused.
      Refuse("F 247 1e7 0.5", En(247)),
      Refuse("F 247 1e7 -0.01", En(247)),
      Refuse("F 247 9e4 0.3", En(247)),
      Refuse("F 247 6e10 0.3", En(247)),
      Refuse("F 247 1e7", En(247)),
      Refuse("F 248\n", En(248)),
      Refuse("F 249\n", En(249)),
      Refuse("F 250 -1", En(250)),
      Refuse("F 251 -1", En(251)),
      Accept("F 252 0", Is(F252_1, 0.0)),
      Refuse("F 252 -0.1", En(252)),
      Refuse("F 253 -1", En(253)),
      Accept("F 254 -3", Is(F254_1, -3.0)),
      Accept("F 255 5", Is(BedChangeAlgorithm, 5)),
      Refuse("F 255 -1", En(255)),
      Accept("F 256 0", Is(F256Value, 0.0)),
      Refuse("F 256 -0.1", En(256)),
      Refuse("F 256\n", En(256) + "Have not read any floating point number\n"),
      Refuse("F 257 -1", En(257)),
      Refuse("F 258 -1", En(258)),
      Accept("F 259 0", Is(F259Option, 0)),
      Refuse("F 259 -1", En(259)),
      Accept("F 260 1", Is(F260_1, 1),
             "Error in control file. The F 260 data set will only work\nwhen the F 37 data set is set to 2 or 3\n\n"),
      Accept("F 37 2\nF 260 1\n", Is(F260_1, 1)),
      Accept("F 260 0", Is(F260_1, 0)),
      Refuse("F 260 -1", En(260)),
      Accept("F 261 16 0.5", Is(F261Option, 16)),
      Accept("F 206 1\nF 261 18 0\n", Is(F261Option, 18),
             ThreadLine(1) +
                 "Warning: The combination of F 206 and F 261 data sets in the control file will\n"
                 "give incorrect residuals\n"),
      Refuse("F 261 -1 0.5", En(261)),
      Refuse("F 261 1", En(261)),
      Accept("F 262 1 0", All({Is(GroundwaterOption, 1), Is(F262_2, 0.0)})),
      Refuse("F 262 1 -1e-7", En(262)),
      Accept("F 263 9 0", All({Is(F263Value[9], 0), Is(F263Value[1], -1)})),
      Refuse("F 263 10 1", En(263)),
      Refuse("F 263 1 -1", En(263)),
      Refuse("F 263 1", En(263)),
      Refuse("F 264\n", En(264)),
      Accept("F 265 0.001", Is(F265_1, 0.001)),
      Refuse("F 265 0.9991", En(265)),
      Accept("F 266 0 0 0", Is(F266_2, 0.0)),
      Refuse("F 266 0 -0.1 0", En(266)),
      Refuse("F 266 1", En(266) + "Three numbers are required: the bank-failure option, the friction coefficient and the cohesion\n"),
      Refuse("F 266 1 0.65", En(266) + "Three numbers are required: the bank-failure option, the friction coefficient and the cohesion\n"),
      Refuse("F 267 -1", En(267)),
      Refuse("F 268 -1", En(268)),
      Accept("F 269 0 0", All({Is(F269_1, 0), Is(F269_2, 0)})),
      Refuse("F 269 1", En(269) + "The data set needs two integers. Default F 269 1 1\n"),
      Refuse("F 269 -1 1", En(269)),
      Refuse("F 269\n", En(269)),
      Accept("F 270 3 0.01 70", All({Is(F56_1, 3), Is(F270_2, 0.01), Is(F56_2, 70.0)})),
      Refuse("F 270 1 0.5 70.5", E(270)),
      Refuse("F 270 1 0.005 1", E(270)),
      Refuse("F 271 -1", En(271)),
      Refuse("F 272 -1", En(272)),
      Accept("F 273 2 0", All({Is(F273_1, 2), Is(F273_2, 0.0)})),
      Accept("F 273 1 -5\n", All({Is(F273_1, 1), Is(F273_2, 1.0)})),
      Refuse("F 273 2 -1", "Error for 2nd parameter on F 273 data set in control file\n"),
      Refuse("F 273 2\n", "Error for 2nd parameter on F 273 data set in control file\n"),
      Refuse("F 273 -1", En(273)),
      Refuse("F 274 -1", En(274)),
      Accept("F 275 0 0", All({Is(F275_1, 0.0), Is(F275_2, 0.0)})),
      Refuse("F 275 -1 0", En(275)),
      Refuse("F 276 -1", En(276)),
      Refuse("F 277 -1", En(277)),
      Refuse("F 278 -1", En(278)),
      Refuse("F 279 -1", En(279)),
      Refuse("F 280 -1", En(280)),
      Refuse("F 281 0 -1", En(281)),
      Refuse("F 282 -1", En(282)),
      Refuse("F 283 -1", En(283)),
      Refuse("F 284 -1", En(284)),
      Refuse("F 285 0 -1", En(285)),
      Accept("F 287 6 0.5 2", All({Is(F287Option, 6), Is(F287_2, 0.5), Is(F287_3, 2.0)})),
      Accept("F 287 6 0 0", Is(F287_3, 0.0)),
      Accept("F 287 1 3 2\n", All({Is(F287Option, 1), Is(F287_2, 0.5)})),
      Refuse("F 287 6 3 2", "Error for F 287 6 in control\n"),
      Refuse("F 287 6 -0.1 2", "Error for F 287 6 in control\n"),
      Refuse("F 287 6 1", "Error for F 287 6 in control\n"),
      Refuse("F 287 -1", En(287)),
      Accept("F 289 1 2 3 4", All({Is(F289Option1, 1), Is(F289Option2, 2), Is(F289_3, 3), Is(F289Option4, 4)})),
      Refuse("F 289 1 2 3", En(289) + "There should be four integers on the data set. Now there is 3\n"),
      Refuse("F 289\n", En(289) + "There should be four integers on the data set. Now there is 0\n"),
      Refuse("F 289 1 2 3 -4", En(289)),
      Refuse("F 290 0 -1", En(290)),
      Accept("F 291 0 0 0", Is(F291_1, 0),
             "Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n"),
      Refuse("F 291 0 0 -1", En(291)),
      Accept("F 292 5 0.5", All({Is(F292_1, 5), Is(F292Value, 0.5)})),
      Accept("F 292 0 1e-20", Is(F292Value, 1e-20)),
      Refuse("F 292 0 0", En(292)),
      Refuse("F 292 -1 1", En(292)),
      Refuse("F 168 1\nF 102 1\nF 292 1 0.5\n",
             "Warning for F 292 and F 168 and F 102 in control file\n"
             "Combining these three data sets can lead to instabilities\n"
             "If you still want to do this, use an integer 5 instead of 1 on the F 292 data set\n\n"),
      Accept("F 168 1\nF 102 1\nF 292 5 0.5\n", Is(F292_1, 5)),
      Accept("F 168 1\nF 292 1 0.5\nF 102 1\n", Is(F292_1, 1)),
      Refuse("F 293 -1", En(293)),
      Refuse("F 294 -1", En(294)),
      Refuse("F 295 -1", En(295)),
      Refuse("F 296 -1", En(296)),
      Accept("F 297 4", Is(F297_1, 4)),
      Accept("F 297 2", Is(F297_1, 2)),
      Refuse("F 297 1", En(297)),
      Refuse("F 297 5", En(297)),
      Accept("F 298 0 2e20 -5", All({Is(F298_2, 2e20), Is(F298_3, -5.0)})),
      Refuse("F 298 0 3e20 1", En(298)),
      Refuse("F 298 0 1", En(298)),
      Refuse("F 299 -1", En(299)),
  };
}

// GoogleTest names each case by its position in the list, so a case inserted in the middle
// renumbers those behind it, which matters for a filter that names a single case. The prefix must
// be unique among the instantiations of FRows.
INSTANTIATE_TEST_SUITE_P(F1to99, FRows, ::testing::ValuesIn(CasesF1to99()));
// A separate instantiation, so that one range of data sets can be run alone by its prefix.
INSTANTIATE_TEST_SUITE_P(F100to199, FRows, ::testing::ValuesIn(CasesF100to199()));
INSTANTIATE_TEST_SUITE_P(F200to299, FRows, ::testing::ValuesIn(CasesF200to299()));

// The handled numbers of 1 to 299 are exactly those of the data-set tables.
TEST(FRowsSet, HandledNumbers) {
  // The 45 numbers without a row, which leaves 254 that must have one. When support for a data set
  // is added or taken away, this list has to change with it.
  const std::vector<int> unhandled = {29,  43,  44,  45,  46,  49,  55,  57,  59,  97,  100, 107, 108, 117, 118,
                                      119, 122, 123, 124, 127, 133, 142, 145, 146, 150, 151, 155, 158, 161, 167,
                                      173, 190, 194, 195, 196, 197, 199, 207, 211, 220, 228, 240, 243, 286, 288};
  // Covers the full range and not just the list, so the test fails in both directions: for a row
  // that has disappeared and for one that exists although its number is listed here.
  for (int n = 1; n <= 299; ++n) {
    bool expected = std::find(unhandled.begin(), unhandled.end(), n) == unhandled.end();
    // A pointer is turned into true or false, so data sets with a read function of their own count
    // the same as those read by the general routine. EXPECT lets the loop go on, and one run names
    // all numbers that differ.
    EXPECT_EQ(FindDataSetRow('F', n) != nullptr, expected) << "F " << n;
  }
}

// An unhandled data set changes nothing; a value that does not convert keeps the default
// and the next data set is read normally.
TEST(FRowsSet, SkippedAndUnconvertedValues) {
  // F 29 and F 43 have no row, so the loop goes on and passes over their digits, since it reacts
  // to the letters F and G alone. F 16 has no number: the next thing in the file is the F of F 17,
  // which must still be there for the loop, so Roughness stays -2 and TimeStep becomes 10. The
  // letters abc are skipped in the same way, F8_1 keeps 0.1 and F 9 is read.
  RunCase(Accept("F 29 5\nF 43 1\nF 16\nF 17 10\nF 8 abc\nF 9 2\n",
                 All({Is(Roughness, -2.0), Is(TimeStep, 10.0), Is(F8_1, 0.1), Is(F9_1, 2.0)})));
}

// F 63 1 read before F 37 leaves the scheme of equation 7 at its default.
TEST(FRowsSet, SchemeOfEquation7NeedsSedimentFirst) {
  // The counterpart of the case "F 37 2, F 63 1" in the first list, where the same two data sets
  // in the other order set the scheme of equation 7 to 1.
  std::string dir = MakeTempCase("f63");
  // The order is the point of the test: when F 63 is handled, F 37 still has its default of 0.
  WriteFile(dir + "/control", "F 63 1\nF 37 2\n");
  // The default is not written as a number here. The child assigns the defaults once to learn it,
  // and ReadControlRows then assigns them again before reading, so the value remembered is the one
  // from which the reading starts. Equation 8 must have changed to 1, which proves that F 63 was
  // read at all.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(121);
        ApplyControlDefaults();
        int before = EquationScheme[7];
        ReadControlRows();
        _exit(EquationScheme[7] == before && EquationScheme[8] == 1 ? 0 : 98);
      },
      ::testing::ExitedWithCode(0), "");
}

// F 293 creates the residual file with its header, replacing an old one.
TEST(FRowsSet, ResidualFileIsCreatedWithHeader) {
  // Outside the lists of cases because a second file has to be prepared and examined besides
  // "control" and "boogie".
  std::string dir = MakeTempCase("f293");
  WriteFile(dir + "/control", "F 293 2\n");
  // An old file with two lines is put in place first; a reader that appended, or left an existing
  // file alone, would be found out by the comparison at the end.
  WriteFile(dir + "/vostel", "old residuals\n1 2 3\n");
  // The child checks the stored number, while the file is left to the parent. As _exit flushes
  // nothing, the header can be seen there only if the reading itself flushed or closed the file.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(121);
        ReadControlRows();
        _exit(F293_1 == 2 ? 0 : 98);
      },
      ::testing::ExitedWithCode(0), "");
  // Compared as a whole: no old line may remain, and the header stands once and ends with a
  // newline.
  EXPECT_EQ(ReadFile(dir + "/vostel"), "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n");
}

// The wanted status goes through ExitStatus because a parent process sees just the low 8 bits of
// an exit code: a plain -4 would arrive as 252 and could not match.
TEST(FRowsSet, ResidualFileThatCannotBeCreatedEndsWithMinus4) {
  std::string dir = MakeTempCase("f293dir");
  // The value 0 is enough: the file is created because the data set is read, not because its
  // option is switched on.
  WriteFile(dir + "/control", "F 293 0\n");
  // A directory takes the name of the file, which makes the opening fail whatever rights the user
  // running the tests has; removing write permission would not stop root. ASSERT ends the test
  // here if the directory cannot be made, since the expected failure would then not occur.
  ASSERT_EQ(mkdir((dir + "/vostel").c_str(), 0755), 0);  // a directory cannot be opened for writing
  // Reaching the _exit(99) means that the reader carried on without its file.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(121);
        ReadControlRows();
        _exit(99);
      },
      ::testing::ExitedWithCode(ExitStatus(-4)), "");
  // The reason must be in the log, complete with its newline, although the process ended during
  // the reading.
  EXPECT_EQ(ReadFile(dir + "/boogie"), "Error, cannot open file 'vostel'\n");
}

// The whole program: F 206 beyond the machine, the refused Poisson ratio and F 33's count.
TEST(FRowsBatch, ThreadsRatioAndCount) {
  // Filled by RunControl through the pointer and used again for the next run, so each log has to
  // be read before the following call replaces the path.
  std::string dir;
  // ASSERT is used for the runs, because a log from a program that ended in another way would only
  // add misleading failures.
  ASSERT_EQ(RunControl("F 206 64\nF 2 X\n", &dir, "f206"), 0);
  // Searched for and not compared as a whole, since a run that goes to its end writes other lines
  // to the log as well. The number at the end is the 64 from "control", whether or not the machine
  // has that many processors.
  EXPECT_NE(ReadFile(dir + "/boogie").find("Max. number of threads: " + std::to_string(omp_get_num_procs()) +
                                          ", value F 206: 64\n"),
            std::string::npos);
  // Refused in the reading: the log holds the opening lines and the message only.
  const std::string head = "KORVU 2.550 output file. 11. December 2023.\nIn kread \n\n";
  // The refusal must come while "control" is read, so nothing may stand between the opening lines
  // and the message. The range reported is open at the top, because 0.5 itself is excluded.
  ASSERT_EQ(RunControl("F 247 1e7 0.5\n", &dir, "f247"), 1);
  // The message as it was, then the value read and the range it left.
  EXPECT_EQ(ReadFile(dir + "/boogie"),
            head + "Error for F 247 in control\nF 247, 2nd value: read 0.5, allowed 0 <= value < 0.5\n");
  // The same with a range closed at both ends: -1 is refused, and the log states that 0 and 20 are
  // still allowed.
  ASSERT_EQ(RunControl("F 24 -1\n", &dir, "f24"), 1);
  // The message is followed by a newline here, although the list above gives it without one for F
  // 24; the line with the value read has to start on its own.
  EXPECT_EQ(ReadFile(dir + "/boogie"), head + "Error for F 24 in control\nF 24, 1st value: read -1, allowed 0 <= value <= 20\n");
  // Here a number is absent and not out of range, so there is no single value to blame.
  ASSERT_EQ(RunControl("F 33 10\n", &dir, "f33"), 1);
  // The added line therefore counts: 1 value was read where at least 2 are needed, and it names no
  // position and no range.
  EXPECT_EQ(ReadFile(dir + "/boogie"),
            head + "Two numbers are required on F 33 data set\nF 33: read 1 value, allowed at least 2 values\n");
  // A discharge of exactly 0 for group 3, which lies below the smallest one allowed.
  ASSERT_EQ(RunControl("F 237 3 0\n", &dir, "f237"), 1);
  // The discharge is called the 2nd value because the group number comes first on the data set.
  // The limit has one side only, so the line shows a minimum of 1e-20 and no maximum.
  EXPECT_EQ(ReadFile(dir + "/boogie"),
            head + "Error for F 237, group 3: discharge is too low\nF 237, 2nd value: read 0, allowed value >= 1e-20\n");
}

}  // namespace
