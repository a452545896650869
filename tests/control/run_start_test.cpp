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
    EXPECT_TRUE(EndsWithRefusal(Log(dir), c.log_tail)) << Log(dir);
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
  EXPECT_TRUE(EndsWithRefusal(Log(dir), "Error for F 20 in control"));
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

// A value out of its range or a rule between values broken: the data set's message stays as
// it is and one line follows with what was read and what the table allows (ranges and rules
// as the table of the data sets states them, the values as written in the case).
struct DetailCase {
  const char* name;
  std::string control;
  std::string tail;  // the message, then the added line
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

class RefusalDetailLine : public ::testing::TestWithParam<DetailCase> {};

TEST_P(RefusalDetailLine, NamesValueAndRangeOrRule) {
  const DetailCase& c = GetParam();
  std::string dir;
  EXPECT_EQ(RunControl("G 1 10 8 5 1\n" + c.control + "\nF 2 X\n", &dir, c.name), 1);
  EXPECT_TRUE(EndsWith(Log(dir), c.tail)) << Log(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Control, RefusalDetailLine,
    ::testing::Values(
        DetailCase{"f20", "F 20 0", "Error for F 20 in control\nF 20, 1st value: read 0, allowed value > 0\n"},
        DetailCase{"f16", "F 16 10.5", "Error for F 16 in control\nF 16, 1st value: read 10.5, allowed -3 <= value <= 10\n"},
        DetailCase{"f106_magnitude", "F 106 0",
                   "Error for F 106 in control\nF 106, 1st value: read 0, allowed 1e-10 <= |value| <= 100000\n"},
        DetailCase{"f10_letter", "F 10 X",
                   "Error for F 10 in control\nF 10, 1st value: read 'X', allowed one of R S Y A E I M\n"},
        DetailCase{"g1", "G 1 3 4 5 1",
                   "Input error for G 1 in control\nG 1, 1st value: read 3, allowed 3 < value <= 536870911\n"},
        DetailCase{"f358", "F 358 3 1 0 0 0 0", "Error for F 358 in control\nF 358: read 3 1 0 0 0 0, rule broken: 2nd >= 1st\n"},
        DetailCase{"f370_order", "F 370 1 5 3 3 1",
                   "Error for F 370 in control\nF 370: read 1 5 3 3 1, rule broken: 3rd >= 2nd\n"},
        DetailCase{"f370_grid", "F 370 1 2 3 7 1",
                   "Error for F 370 in control\nF 370: read 1 2 3 7 1, rule broken: 4th <= jnumber - 2 (G 1 as read so far)\n"},
        DetailCase{"f370_positive", "F 370 1 2 3 4 0",
                   "Error for F 370 in control\nF 370: read 1 2 3 4 0, rule broken: 5th > 0\n"},
        // The rule with a message of its own keeps that message as the first line.
        DetailCase{"f370_second_line", "F 370 1 2 3 1 1",
                   "Error for F370, 4th parameter must be larger than 1\nF 370: read 1 2 3 1 1, rule broken: 4th >= 2\n"},
        DetailCase{"f134", "F 134 3",
                   "Error for F 134 in control\nF 134: read 3, rule broken: a value other than 2 only after F 37 3 (more "
                   "than two bed layers need that sediment mode)\n"},
        DetailCase{"f52", "F 52 1 1.5 1",
                   "Error for F 52 in control\nF 52: read 1 1.5 1, rule broken: |2nd| + |3rd| <= 2 (the two horizontal "
                   "wind components together)\n"},
        DetailCase{"f110", "F 110 1 0.5",
                   "Error for F 110 in control\nF 110: read 1 0.5, rule broken: only after F 60 1 (the "
                   "reference-concentration option read before it)\n"},
        DetailCase{"f202", "F 202 1 0", "Error for F 202 in control\nF 202: read 1 0, rule broken: 2nd > 0 when 1st > 0\n"},
        DetailCase{"p6", "P 6 2 1", "Input error for P 6 in control\nP 6: read 2 1, rule broken: 1st <= 2nd\n"},
        // Readers of their own: the value read and its range or rule after their own message.
        DetailCase{"s_finest_first", "S 1 0.001 0.1\nS 2 0.002 0.2",
                   "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n"
                   "S 2: read diameter 0.002 after 0.001 of size 1, rule broken: each size at most the one before it "
                   "(coarsest first; F 260 lifts the rule)\n"},
        DetailCase{"n_fraction", "N 0 1 1.5",
                   "Input error for N data set in control file, size 1, fraction 1.500000\n"
                   "N: read distribution 0, size 1, fraction 1.5, allowed 0 <= distribution <= 19, 1 <= size <= 49, "
                   "0 <= fraction <= 1\n"},
        DetailCase{"g3_level", "G 3 0 0.5 0.4 0.6 1",
                   "Input error for G 3 in control, j= 3\nG 3, level 3: read 0.4, allowed level >= 0.5 (the level "
                   "below it)\n"},
        DetailCase{"f131_index", "F 131 21 5",
                   "Error for F 131 in control - index\nF 131, 1st value: read 21, allowed 1 <= value <= 20\n"},
        DetailCase{"f237_group", "F 237 10 1.0",
                   "Error for F 237 in control\nF 237: read group 10, discharge 1, allowed 1 <= group <= 9, "
                   "discharge >= 0\n"},
        DetailCase{"f237_low", "F 237 2 0",
                   "Error for F 237, group 2: discharge is too low\nF 237, 2nd value: read 0, allowed value >= "
                   "1e-20\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A title longer than the 68 characters kept: one warning line names what was kept, the
// character dropped and the data sets the rest of the line starts.
struct TitleCase {
  const char* name;
  std::string line;      // the title line after "T"
  int code;
  std::string warning;   // the warning's text after "kept "; "" = no warning at all
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class LongTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LongTitle, WarnsOnce) {
  const TitleCase& c = GetParam();
  std::string dir;
  EXPECT_EQ(RunControl("T" + c.line + "\nF 2 X\n", &dir, c.name), ExitStatus(c.code));
  const std::string log = Log(dir);
  const std::string head = "Warning for T in control: the title is longer than 68 characters; kept ";
  if (c.warning.empty()) {
    EXPECT_EQ(log.find(head), std::string::npos) << log;
    return;
  }
  const size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(head, at + 1), std::string::npos) << log;
  EXPECT_EQ(log.substr(at + head.size(), c.warning.size()), c.warning) << log;
}

// The 68 characters kept of a longer title: the blank after the letter and 67 more.
const std::string kKept68 = " Pool-riffle reach of my own, 60 m x 6 m, two sizes, rigid lid run (";

INSTANTIATE_TEST_SUITE_P(
    Control, LongTitle,
    ::testing::Values(
        TitleCase{"sixty_eight", std::string(68, 'a'), 0, ""},
        TitleCase{"eighty", std::string(80, 'a'), 0,
                  "\"" + std::string(68, 'a') + "\", dropped \"a\"; the rest of its line (\"" + std::string(11, 'a') +
                      "\") holds no data set\n"},
        // The constant eddy viscosity of F 24 4 set from a note in the title.
        TitleCase{"f24", kKept68 + "to compare with F 24 4 later)", 0,
                  "\"" + kKept68 + "\", dropped \"t\"; the rest of its line (\"o compare with F 24 4 later)\") is read "
                  "as data sets: F 24\nTurbulenceModel = 4 (F 24)\n"},
        // "(F 70 default)": F 70 reads nothing and is refused, after the warning.
        TitleCase{"f70", kKept68 + "x (F 70 default)", 1,
                  "\"" + kKept68 + "\", dropped \"x\"; the rest of its line (\" (F 70 default)\") is read as data sets: "
                  "F 70\nError for F 70 in control"},
        // Task letters are text, not a title: F 2 TX names F 2 alone; a word with no number
        // after its capital starts nothing.
        TitleCase{"f2_text", kKept68 + "x Gauge F 2 TX", 0,
                  "\"" + kKept68 + "\", dropped \"x\"; the rest of its line (\" Gauge F 2 TX\") is read as data sets: F 2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskLetters, PassesRepeatTheList) {
  std::string dir;
  // Two passes of T then Z without "weir.txt": Z runs in pass 1 and stops the run.
  ASSERT_EQ(RunControl("F 2 TZ\nF 20 2\n", &dir, "passes"), ExitStatus(-3));
  // F 20 3 with X: X ends the first pass.
  ASSERT_EQ(RunControl("F 2 X\nF 20 3\n", &dir, "passx"), 0);
}

}  // namespace
