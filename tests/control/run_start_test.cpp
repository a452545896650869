// The run start, the reader's lexical rules and the task letters, seen from outside:
// korvu-batch in a fresh case directory, its exit code and its log.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"

namespace {

const char* const kVersion = "KORVU 2.550 output file. 11. December 2023.\nIn kread \n\n";

std::string Log(const std::string& dir) { return ReadFile(dir + "/boogie"); }

TEST(RunStart, EmptyDirectoryGetsDefaultControlAndEndsNormally) {
  std::string dir = MakeTempCase("empty");
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_EQ(ReadFile(dir + "/control"), "no values given\n");
  EXPECT_EQ(Log(dir).rfind(kVersion, 0), 0u) << Log(dir);
}

TEST(RunStart, ControlIsNeverModified) {
  std::string dir;
  const std::string control = "T channel case\nF 2 TX\nF 20 2\n";
  EXPECT_EQ(RunControl(control, &dir), 0);
  EXPECT_EQ(ReadFile(dir + "/control"), control);
}

struct ExitCase {
  const char* name;
  std::string control;
  int code;
  std::string log_tail;  // the log must end with these bytes ("" = not checked)
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ReaderExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ReaderExit, EndsWithCodeAndMessage) {
  const ExitCase& c = GetParam();
  std::string dir;
  EXPECT_EQ(RunControl(c.control, &dir, c.name), ExitStatus(c.code));
  if (!c.log_tail.empty()) {
    EXPECT_TRUE(EndsWith(Log(dir), c.log_tail)) << Log(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Control, ReaderExit,
    ::testing::Values(
        ExitCase{"f7_s", "F 7 ES\n", -1,
                 "Error for F 7 data set in control file\nUse 10 spaces after the letters on the F 7 data set\n"},
        ExitCase{"task_x", "F 2 X\n", 0, ""},
        ExitCase{"task_tx", "F 2 TX\n", 0, ""},
        // Lower-case letters, digits and blanks among the task letters do nothing.
        ExitCase{"task_lower", "F 2 u w3 X\n", 0, ""},
        ExitCase{"f206_negative", "F 206 -2\nF 2 X\n", 1, "Error for F 206 in control"},
        ExitCase{"f65_low", "F 65 0 80000 50000 1 1\n", 1, "Error for F 65 in control: too low numbers"},
        ExitCase{"f65_count", "F 65 100 200 100 1\n", 1, "Error for F 65 in control: Have only read 4 numbers."},
        ExitCase{"g1_small", "G 1 3 4 5 1\n", 1, "Input error for G 1 in control"},
        ExitCase{"g1_nospace", "G1 3 4 5 1\n", 1, "Input error for G 1 in control"},
        ExitCase{"f20_zero", "F 20 0\n", 1, "Error for F 20 in control"},
        // Numbers that are not finite or do not fit their integer are refused, naming the
        // file, the line and the value, never stored.
        ExitCase{"f17_nan", "T x\nF 17 nan\n", 1, "Error in file control, line 2: nan is not a finite number\n"},
        ExitCase{"w1_inf", "W 1 50 1 inf\n", 1, "Error in file control, line 1: inf is not a finite number\n"},
        ExitCase{"g3_nan", "G 1 6 5 4 1\nG 3 0 nan 1\n", 1, "Error in file control, line 2: nan is not a finite number\n"},
        ExitCase{"f5_minus_inf", "\n\nF 5 -inf\n", 1, "Error in file control, line 3: -inf is not a finite number\n"},
        ExitCase{"g1_wraps", "G 1 4294967300 4294967300 5 1\n", 1,
                 "Error in file control, line 1: 4294967300 does not fit an integer\n"},
        ExitCase{"f206_huge", "F 206 99999999999999999999\n", 1,
                 "Error in file control, line 1: 9223372036854775807 does not fit an integer\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the ten first characters of F 2 run; a letter after X never runs.
TEST(TaskLetters, LettersAfterXAndBeyondTenDoNotRun) {
  std::string dir;
  EXPECT_EQ(RunControl("F 2 TTTTTTTTTZ\n", &dir, "ten"), 0);
  EXPECT_EQ(RunControl("F 2 XZ\n", &dir, "afterx"), 0);
}

TEST(ControlLexis, KeyLetterSpacingAndCase) {
  std::string dir;
  // "F206 3" and "F 206 3" are one data set; "f 206 3" is skipped.
  ASSERT_EQ(RunControl("F206 3\n", &dir, "nospace"), 0);
  EXPECT_NE(Log(dir).find("value F 206: 3\n"), std::string::npos);
  ASSERT_EQ(RunControl("F 206 3\n", &dir, "space"), 0);
  EXPECT_NE(Log(dir).find("value F 206: 3\n"), std::string::npos);
  ASSERT_EQ(RunControl("f 206 3\n", &dir, "lower"), 0);
  EXPECT_EQ(Log(dir).find("value F 206"), std::string::npos);
}

TEST(ControlLexis, ReadingStopsAtBudgetAndAtByte255) {
  std::string dir;
  // 30000 characters of comment, then a faulty data set that must not be read.
  std::string longfile(30000, 'x');
  ASSERT_EQ(RunControl(longfile + "\nF 20 0\n", &dir, "budget"), 0);
  // Just inside the budget it is read.
  ASSERT_EQ(RunControl(std::string(29000, 'x') + "\nF 20 0\n", &dir, "inside"), 1);
  std::string with255 = "F 2 X\n";
  with255 += static_cast<char>(255);
  with255 += "\nF 20 0\n";
  ASSERT_EQ(RunControl(with255, &dir, "b255"), 0);
  // Text of task letters and title does not use up the budget.
  ASSERT_EQ(RunControl("T " + std::string(60, 'a') + "\nF 20 0\n", &dir, "title"), 1);
}

TEST(ControlLexis, NumberThatDoesNotConvertStartsNothing) {
  std::string dir;
  // "G" followed by a word: no data set; the F 20 after it is still read.
  ASSERT_EQ(RunControl("Gauge station\nF 20 0\n", &dir, "gauge"), 1);
  EXPECT_TRUE(EndsWith(Log(dir), "Error for F 20 in control"));
}

TEST(Title, KeepsSixtyEightCharacters) {
  std::string dir;
  std::string title(80, 'a');
  ASSERT_EQ(RunControl("T" + title + "\nF 2 X\n", &dir, "title80"), 0);
  // The title line of the log, after the report of the structured arrays: position 1
  // onward, 68 characters then the blank.
  std::string expected = "structured arrays\n" + std::string(68, 'a') + " \n\n";
  EXPECT_NE(Log(dir).find(expected), std::string::npos) << Log(dir);
}

TEST(TaskLetters, PassesRepeatTheList) {
  std::string dir;
  // Two passes of T then Z without "weir.txt": Z runs in pass 1 and stops the run.
  ASSERT_EQ(RunControl("F 2 TZ\nF 20 2\n", &dir, "passes"), ExitStatus(-3));
  // F 20 3 with X: X ends the first pass.
  ASSERT_EQ(RunControl("F 2 X\nF 20 3\n", &dir, "passx"), 0);
}

}  // namespace
