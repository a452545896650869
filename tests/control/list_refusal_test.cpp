// Refusals of the list readers, the letters that read their own numbers, the readers of their
// own and the checks across data sets once control is read: each keeps its message as it was
// and adds one line with what was read and the range or rule it broke, in the words the table
// rows use ("G 13, 3rd value: read 12, allowed value <= 11 (inumber + 1, G 1)"), and the
// exit code stays. Run by korvu-batch on a 10 x 8 x 5 grid of one size.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"

namespace {

// n rising levels for G 3.
std::string Levels(int n) {
  std::string out;
  // The numbers are 0 to n - 1, separated by spaces. Levels(5000) therefore ends at 4999 but holds
  // 5000 levels, one more than the 4999 that G 3 accepts, and matches the znumber of 5000 in the
  // same row, so the refusal is about room and not about a short list.
  for (int k = 0; k < n; ++k) out += std::to_string(k) + " ";
  return out;
}

// One row is one run of the program that must be refused. The control text goes in, and the exit
// code and the end of the log come out, with message and detail next to each other there. The
// fields are filled by position in the table below, so a change in their order has to be made in
// the rows too.
struct ListRefusal {
  // Used three times: as the test's name suffix, as the name handed to RunControl and as the
  // printed form of the row. GoogleTest accepts letters, digits and underscores here and needs the
  // names to be unique within the suite. The pointer is not a copy, so it must point to text that
  // outlives the tests, as string literals do.
  const char* name;
  // A row may hold a G 1 of its own, which shows when a check runs. In g13_later_g1 the limit is
  // 11, from the inumber of 10 in force when G 13 is read, although a later G 1 says 9. In
  // f91_later_g1 the limit is 8, from the later G 1, so that check waits until the grid is final.
  // P 3 behaves like F 91: its 8 fits jnumber + 1 with the first grid (9) but not with the later
  // one (7).
  std::string control;  // the data sets after "G 1 10 8 5 1"
  // Written as the program gives it, so it may be negative. POSIX hands a parent process just the
  // low eight bits, where -1 becomes 255 and -99 becomes 157; the test passes the code through
  // ExitStatus before comparing.
  int code;             // exit code of the run
  // The tail of the message is enough, since the log is compared from its end; g27_mpi, for one,
  // starts in the middle of a sentence. A final newline may be left out, but a blank line after
  // the message has to be written as two newlines, because the detail is expected directly after
  // it.
  std::string message;  // the last line of the refusal's own message, as it stood
  // Given without its newline, which the test adds. Numbers stand as the program prints them, not
  // as the input spells them: 1e-6 is expected as 1e-06, and 1.0 in a list as 1. Limits are
  // written out as results, so the 14 of "inumber + 4" depends on the inumber of 10 in the common
  // G 1 line.
  std::string detail;   // the line added after it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListRefusal. Without it a failing row would be shown as a dump of the struct's bytes; with it
// the row's name appears.
void PrintTo(const ListRefusal& c, std::ostream* os) { *os << c.name; }

// Empty on purpose of its role as a parameter carrier: there is no set-up and no state shared
// between rows, so rows can run in any order or be picked one at a time with a filter.
class ListRefusalDetail : public ::testing::TestWithParam<ListRefusal> {};

// Builds a control file around the row, runs the program on it, then compares the exit code first
// and the end of the log second. The detail is checked twice, once in its place after the message
// and once as RefusalDetail picks it out of the log.
TEST_P(ListRefusalDetail, MessageThenValueAndRangeOrRule) {
  const ListRefusal& c = GetParam();
  // Filled in by RunControl, and needed afterwards to find the log. The text streamed into the
  // assertion below is built only on failure, after the run, so it can use dir as well.
  std::string dir;
  // The common G 1 stands first because many limits come from it: inumber 10, jnumber 8, znumber 5
  // and one size. A row that needs another grid or more sizes repeats G 1 and overrides it. The
  // newline before F 2 keeps that line apart from the row's last value; for rows that already end
  // in a newline it just adds an empty line.
  const std::string control = "G 1 10 8 5 1\n" + c.control + "\nF 2 X\n";
  // An ASSERT, not an EXPECT: with a wrong exit code the run ended in some other way, and
  // comparing its log with the row would only add noise. The log is printed instead, since it
  // tells how the run really ended.
  ASSERT_EQ(RunControl(control, &dir, c.name), ExitStatus(c.code)) << ReadFile(dir + "/boogie");
  // Read again after the assertion, because the copy used there exists only in the failure text.
  // The run has ended by now, so this is the complete log.
  const std::string log = ReadFile(dir + "/boogie");
  // A copy, because the row is const and the newline may have to be added.
  std::string message = c.message;
  // Brings both spellings to one form: "Input error for G 4 in control" gets a newline, while the
  // G 3 messages that end in one stay as they are. Testing for empty first matters, since back()
  // on an empty string is undefined.
  if (message.empty() || message.back() != '\n') message += "\n";
  // Matching at the end of the log proves two things at once: the detail follows the message with
  // nothing in between, and nothing is written after the detail. A second refusal or a late
  // warning would fail here.
  EXPECT_TRUE(EndsWith(log, message + c.detail + "\n")) << "log:\n" << log;
  // Compares for equality, so the text RefusalDetail returns must be this one line with its
  // newline, with nothing before or after it. Both checks are EXPECTs, so a failure of the first
  // still lets this one report what was found.
  EXPECT_EQ(RefusalDetail(log), c.detail + "\n") << log;
}

// Some rows carry extra data sets to satisfy other checks, so that just the rule under test is
// broken: f63_f78 adds F 255 5 and F 64 11 because F 37 3 is refused without them, and f63_sizes
// adds N fractions because two sizes need them. Where a rule joins several data sets, the values
// read follow the order of the names: "F 37, F 64: read 1 0". Limits are worked out from the grid,
// such as 6 = jnumber 8 - 2 for G 28. A range can be empty: with F 50 at 0, Q allows 0 to -1, so
// any constituent is refused.
INSTANTIATE_TEST_SUITE_P(
    Control, ListRefusalDetail,
    ::testing::Values(
        ListRefusal{"g3_room", "G 1 4 4 5000 1\nG 3 " + Levels(5000), 1, "Input error for G 3 in control, j= 5000\n",
                    "G 3: read 5000 levels (znumber, G 1), allowed at most 4999"},
        ListRefusal{"g3_word", "G 3 0 0.5 x", 1, "Input error for G 3 in control, j= 3\n",
                    "G 3, level 3: read no number, allowed a number"},
        ListRefusal{"g4_sizes", "G 1 4 4 2 22\nG 4 1 1 1", 1, "Input error for G 4 in control",
                    "G 4: read 22 sizes (G 1), allowed at most 21"},
        ListRefusal{"g5_first", "G 5 -1 2 0 1 0 1", 1, "Wrong first indexes",
                    "G 5, 1st value: read -1, allowed 0 <= value <= 14 (inumber + 4, G 1)"},
        ListRefusal{"g5_second", "G 5 0 315 0 1 0 1", 1, "Wrong second indexes",
                    "G 5, 2nd value: read 315, allowed 0 <= value <= 14 (inumber + 4, G 1)"},
        ListRefusal{"g5_match", "G 5 2 1 0 1 0 1", 1, "Wrong match beween indexes",
                    "G 5: read 2 1 0 1 0 1, rule broken: 1st <= 2nd, 3rd <= 4th and 5th <= 6th"},
        ListRefusal{"g62_count", "G 62 0 0 0 0 0.1", 1, "Input error for G 62 in control. Have you provided 6 parameters?\n",
                    "G 62: read 5 values, allowed 6 values"},
        ListRefusal{"g7_room", Repeat("G 7 0 0 0 0 0 0 0 0 1 1 1 1\n", 20), 1, "Data sets must not exceed 19\n",
                    "G 7: read 20 data sets, allowed at most 19"},
        ListRefusal{"g10_low", "G 10 1 3 2 3 2 3 1.0", 1, "Input error for G 10 in control",
                    "G 10, 1st value: read 1, allowed value > 1"},
        ListRefusal{"g11_high", "G 11 2 3 2 3 2 7 1 2", 1, "Input error for G 11 in control",
                    "G 11, 6th value: read 7, allowed value <= 6 (znumber + 1, G 1)"},
        ListRefusal{"g13_kind", "G 13 5 2 3 2 3 2 3", 1, "Input error for G 13 in control",
                    "G 13, 1st value: read 5, allowed 0 <= value <= 4"},
        ListRefusal{"g13_grid", "G 13 0 2 12 2 3 2 3", 1, "Input error for G 13 in control",
                    "G 13, 3rd value: read 12, allowed value <= 11 (inumber + 1, G 1)"},
        ListRefusal{"g13_later_g1", "G 13 0 2 12 2 3 2 3\nG 1 9 8 5 1", 1, "Input error for G 13 in control",
                    "G 13, 3rd value: read 12, allowed value <= 11 (inumber + 1, G 1)"},
        ListRefusal{"g14", "G 14 1 2 3 7", 1, "Input error for G 14 in control",
                    "G 14, 4th value: read 7, allowed 1 < value <= 6 (znumber + 1, G 1)"},
        ListRefusal{"g22_order", "G 22 2 3 2 3 1.0 0.5 1.0", 1, "Input error for G 22 in control\n",
                    "G 22: read 2 3 2 3 1 0.5 1, rule broken: 5th <= 6th"},
        ListRefusal{"g22_small", "G 22 2 3 2 3 1.0 2.0 1e-6", 1, "Input error for G 22 in control\n",
                    "G 22, 7th value: read 1e-06, allowed value >= 1e-05"},
        ListRefusal{"g24_count", "G 24 -1", 1, "The G 24 data set has to include a positive integer first\n",
                    "G 24, 1st value: read -1, allowed value >= 0"},
        ListRefusal{"g24_room", "G 24 300", 1, "Too many points in G 24 data set\n",
                    "G 24, 1st value: read 300, allowed value <= 299"},
        ListRefusal{"g24_z", "G 24 1 Z 99 0 0", 1, "Error for G 24 data set. The Z variable needs an extra integer\n\n",
                    "G 24, variable 1, Z code: read 99, allowed 100 <= value <= 1000"},
        ListRefusal{"g24_z_slides", "G 24 1 Z 100 0 0", 1, "Error for G 24 data set. The Z variable is only used with slides\n\n",
                    "G 24, variable 1: read Z 100, rule broken: Z 100 and Z 101 only with slides (F 236 or F 404 above 0)"},
        ListRefusal{"g24_m", "G 24 1 M 0 0", 1, "Error for G 24 data set. The M variable is only used with slides\n\n",
                    "G 24, variable 1: read M, rule broken: M only with slides (F 236 or F 404 above 0)"},
        ListRefusal{"g24_level", "G 24 1 U 9 0", 1, "Error in G 24 data set, variable no. 1\n",
                    "G 24, variable 1, level: read 9, allowed 0 <= value <= 5 (the larger of znumber, G 1, and the bed layers, F 134)"},
        ListRefusal{"g24_n", "G 24 1 N 0 0", 1, "Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n",
                    "G 24, variable 1: read N, rule broken: N only with F 37 3 (F 37 read 0)"},
        ListRefusal{"g24_j", "G 24 1 j 0 0", 1, "Error in G 24 data set. The j variable can only be used when the F 385 data set is above zero\n",
                    "G 24, variable 1: read j, rule broken: j only with F 385 above 0 (F 385 read 0)"},
        ListRefusal{"g25", "G 25 1 30", 1, "Error for integer no. 2 on G 25 data set\n",
                    "G 25, 2nd value: read 30, allowed 0 <= value <= 20"},
        ListRefusal{"g26", "G 26 0", 1, "Error first integer on G 26 data set\n",
                    "G 26, 1st value: read 0, allowed 1 <= value <= 90"},
        ListRefusal{"g27_mpi", "G 27 1 2", -1, "must be present in the control file and have an integer above 1\n\n",
                    "G 27, F 308: read 0, rule broken: G 27 only after F 308 above 1 (the blocks it divides)"},
        ListRefusal{"g28", "G 28 2 3 2 9 1 1 1", -1, "Error for G 28 in the control file, 1 occurrence\n",
                    "G 28, 4th value: read 9, allowed value <= 6 (jnumber - 2, G 1)"},
        ListRefusal{"g28_missing", "G 28 2 3 2 3 1 1", -1, "Error for G 28 in the control file, 1 occurrence\n",
                    "G 28, 7th value: read no number, allowed a number"},
        ListRefusal{"g29_later_g1", "G 29 2 9 2 3\nG 1 8 8 5 1", -1, "Error for G 29 in control file\n\n",
                    "G 29: read 2 9 2 3, rule broken: 2 <= 1st <= 2nd <= inumber and 2 <= 3rd <= 4th <= jnumber (G 1 as read so far)"},
        ListRefusal{"g31_index", "G 31 25 1", 1, "Input error for G 31 in control - first parameter",
                    "G 31, 1st value: read 25, allowed 1 <= value <= 20"},
        ListRefusal{"g31_value", "G 31 2 -1", 1, "Input error for G 31 in control - second parameter",
                    "G 31, 2nd value: read -1, allowed value >= 0"},
        ListRefusal{"g40", "G 40 60", 1, "Input error for G 40 in control",
                    "G 40, 1st value: read 60, allowed 1 <= value <= 49"},
        ListRefusal{"g41", "G 41 0 60", 1, "Input error for G 41 in control",
                    "G 41, 2nd value: read 60, allowed 1 <= value <= 49"},
        ListRefusal{"p0", "P 0 1", -1, "Error in boogie file: data set P 0 does not exist\n\n",
                    "P, number: read 0, allowed value >= 1"},
        ListRefusal{"p12", "P 12 0 3", 1, "Error 1 reading P 12 data set\n",
                    "P 12, 1st value: read 0, allowed value > 0"},
        ListRefusal{"p13_item", "P 13 1 2 5 20000", 1, "Error 2 reading P 13 data set\n",
                    "P 13, 4th value: read 20000, allowed 1 <= value <= 10000"},
        ListRefusal{"p17", "P 17 3 2 1 2 3 1", -99, "Error for reading P 17 data set no. 1\n\n",
                    "P 17: read 3 2 1 2 3 1, rule broken: 1st <= 2nd"},
        ListRefusal{"p17_step", "P 17 2 3 0 2 3 1", -99, "Error for reading P 17 data set no. 1\n\n",
                    "P 17, 3rd value: read 0, allowed value >= 1"},
        ListRefusal{"p18", "P 18 1 9", -99, "Error for number 1 on P 18 data set in control file\n\n",
                    "P 18, 2nd value: read 9, allowed 0 < value < 8 (inumber - 2, G 1)"},
        ListRefusal{"p3_later_g1", "P 3 1 8 1 0\nG 1 10 6 5 1", 1, "Input error for P 3 in control",
                    "P 3: read 1 8 1 0, rule broken: 1st > 0, 0 <= 2nd <= jnumber + 1, 1 <= 3rd <= znumber + 1, 0 <= 4th <= the number of sizes (G 1 as read so far)"},
        ListRefusal{"w2", "W 2 3 5 4 9", 1, "Input error for W 2 in control",
                    "W 2: read 4, rule broken: each line at least the one before it (5)"},
        ListRefusal{"w2_grid", "W 2 2 5 11", 1, "Input error for W 2 in control",
                    "W 2, 3rd value: read 11, allowed 0 < value <= 10 (inumber, G 1)"},
        ListRefusal{"w4_dir", "W 4 4 0 1 1 1 1 1", 1, "MWall(1).dir = 4\n",
                    "W 4, 1st value: read 4, allowed 1 <= value <= 3"},
        ListRefusal{"w4_node", "W 4 1 0 11 1 1 1 1", 1, "A-MWall(1).node = 11\n",
                    "W 4, 3rd value: read 11, allowed 0 < value <= 10 (inumber, G 1)"},
        ListRefusal{"w6", "W 6 12 1", 1, "Error for W 6 in control",
                    "W 6, 1st value: read 12, allowed 0 <= value <= 10 (inumber, G 1)"},
        ListRefusal{"w7", "W 7 5 1 1", 1, "Integer error, for data set W 7, 1\n",
                    "W 7, 1st value: read 5, allowed 0 <= value <= 3"},
        ListRefusal{"w7_grid", "W 7 1 2 9", 1, "Integer error, for data set W 7, 1\n",
                    "W 7, 3rd value: read 9, allowed 0 <= value <= 8 (jnumber, G 1)"},
        ListRefusal{"f91_later_g1", "F 91 10 2\nG 1 8 8 5 1", 1, "Error for F 91 in control",
                    "F 91, 1st value: read 10, allowed 0 <= value <= 8 (inumber, G 1)"},
        ListRefusal{"q_constituent", "Q 1 3", 1, "Input error for Q 1 in control\n",
                    "Q, constituent: read 3, allowed 0 <= value <= -1 (the constituents of F 50 less 1; F 50 read 0)"},
        ListRefusal{"q_value", "F 50 2\nQ 2 0 5 1.0", 1, "Input error for Q 2 0 in control\n",
                    "Q 2, constituent 0, 3rd value: read 5, allowed 0 <= value <= 2 (the constituents of F 50)"},
        ListRefusal{"h_count", "H 1 30", 1, "Data points must not exceed 20\n",
                    "H 1, count: read 30, allowed value <= 20"},
        ListRefusal{"h_point", "H 1 1 0.5 20 1", 1, "Input error for H 1 in control\n",
                    "H 1, point 1 1st integer: read 20, allowed 0 <= value <= 16"},
        ListRefusal{"m_group", "M 10 1 0.1", 1, "First integer must be between 1 and 9\n",
                    "M, group: read 10, allowed 1 <= value <= 9"},
        ListRefusal{"m_size", "M 1 25 0.1", 1, "Second integer less than zero, or larger than what is given on F 50 data set\n",
                    "M 1, 2nd value: read 25, allowed 0 <= value <= 1 (the larger of the sizes of G 1 and the constituents of F 50 less 1, at most 19)"},
        ListRefusal{"b", "B 25 2 3 2 3", 1, "Input error for B in control",
                    "B, 1st value: read 25, allowed 0 <= value <= 19"},
        ListRefusal{"n_sum", "N 0 1 0.5", -4, "Number of N data sets read: 1\n\n",
                    "N, sum of the fractions of sizes 1 to 1: read 0.5, allowed 0.9999 <= value <= 1.0001"},
        ListRefusal{"f7", "F 7 S", -1, "Use 10 spaces after the letters on the F 7 data set\n",
                    "F 7: read S, rule broken: S and F are no option letters of F 7 (its letters are the ten characters after it)"},
        ListRefusal{"f65", "F 65 100 200", 1, "Error for F 65 in control: Have only read 2 numbers.",
                    "F 65: read 2 values, allowed 5 values"},
        ListRefusal{"f82", "F 82 1 2", 1, "Error for F 82 in control, have read 2 of 5 floating point numbers,",
                    "F 82: read 2 values, allowed 5 values"},
        ListRefusal{"f131_word", "F 131 x", 1, "Error for F 131 in control - index\n",
                    "F 131, 1st value: read no number, allowed a number"},
        ListRefusal{"f287", "F 287 6 3 1", 1, "Error for F 287 6 in control\n",
                    "F 287: read 3 1, rule broken: 2nd <= 3rd (the lower bound first)"},
        ListRefusal{"f292", "F 168 1\nF 102 1\nF 292 1 1", 1, "If you still want to do this, use an integer 5 instead of 1 on the F 292 data set\n\n",
                    "F 292, F 168, F 102: read 1 1 1, rule broken: F 292 1 not with both F 168 and F 102 above 0 (F 292 5 does the same without this check)"},
        ListRefusal{"f130_window", "F 130 3 12 3 5", 1, "Error for F 130 in control",
                    "F 130, 2nd value: read 12, allowed value <= 10 (inumber, G 1)"},
        ListRefusal{"f337_mpi", "F 337 1 1 1.0", -1, "when preceded by an F 308 (MPI) data set\n\n",
                    "F 337, F 308: read 0, rule broken: F 337 only after F 308 above 0"},
        ListRefusal{"f371", "F 371 8 1 1 x", 1, "Error for F 371 in control: Error for fourth parameter: FroudeSplit = 1.000000\n\n",
                    "F 371, 4th value: read no number, allowed a number"},
        ListRefusal{"f416", "F 416 3 x", 1, "Error for F 416 3 in control\n",
                    "F 416, 2nd value: read no number, allowed a number"},
        ListRefusal{"f495", "F 495 1 1", 1, "F 495 data set is discontinued from 14. nov. 2023 as it will break the ponds algorithm\n\n",
                    "F 495: read the data set, rule broken: no longer read (it broke the ponds algorithm)"},
        ListRefusal{"f507", "F 507 1 1 x", 1, "Error for F 507 in control, j=3\n",
                    "F 507, 3rd value: read no number, allowed a number"},
        ListRefusal{"f330_word", "F 330 2 1 x", 1, "Error for F 330 in control, 0 parameter\n",
                    "F 330, pair 0, depth: read no number, allowed a number"},
        ListRefusal{"f64", "F 64 20", 1, "Error in control file: F 64 20 selects no grid-generation algorithm (use 0 to 15, 30 to 33, 35 to 38 or 100 to 500)\n\n",
                    "F 64: read 20, rule broken: without F 488 and F 137 only 0 to 15, 30 to 33, 35 to 38 or 100 to 500"},
        ListRefusal{"f130_f64", "F 130 3 5 3 5\nF 64 3", 1, "Error in control file: F 64 3 does not build the refined block of F 130 (the columns under it would stay coarse); use F 64 8, 11, 13, 38 or 100 to 500, or F 64 0 or 30 with the levels of G 3\n\n",
                    "F 130, F 64: read 3 3, rule broken: F 130 only with F 64 0, 1, 8, 11, 13, 30, 31, 38 or 100 to 500"},
        ListRefusal{"f130_f137", "F 130 3 5 3 5\nF 137 1", 1, "Error in control file: F 137 (the multi-neighbour columns) does not build the refined block of F 130; use F 64 8, 11, 13, 38 or 100 to 500, or F 64 0 or 30 with the levels of G 3, without F 137\n\n",
                    "F 130, F 137: read 3 1, rule broken: F 130 only with F 137 0"},
        ListRefusal{"f130_f68", "F 130 3 5 3 5\nF 68 1", 1, "Error in control file: F 68 1 computes the flow on the depth-averaged column block, which does not cover the refined block of F 130; leave out F 130, or use the 3D driver (F 68 0) with it\n\n",
                    "F 130, F 68: read 3 1, rule broken: F 130 not with F 68 1 or 3"},
        ListRefusal{"f493", "F 493 5", 1, "Error in control file: F 493 5 is only used with F 488 > 0\n\n",
                    "F 493, F 488: read 5 0, rule broken: F 493 5 only with F 488 above 0"},
        ListRefusal{"f37_n", "G 1 10 8 5 2\nF 37 1", 1, "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n",
                    "F 37, G 1, N: read 1 2 0, rule broken: F 37 above 0 with more than one size needs N data sets (read 0) or a fracres file"},
        ListRefusal{"f7_e", "F 206 2\nF 7 E", 1, "pressure-correction function\n\n",
                    "F 206, F 7: read 2 E, rule broken: F 7 E only with F 206 0"},
        ListRefusal{"f168_f36", "F 168 1\nF 36 13", 1, "your choise of F 36 data set.\n\n",
                    "F 168, F 36, F 357: read 1 13 0, rule broken: F 168 above 0 with F 36 13 to 19 only with F 357 -1"},
        ListRefusal{"f296", "F 296 1\nF 206 2", 1, "Error in control file: F 296 data set only works for F 206 0\n\n",
                    "F 296, F 206: read 1 2, rule broken: F 296 above 0 only with F 206 0"},
        ListRefusal{"f419", "F 419 1\nF 206 2", 1, "Error in control file: F 419 data set only works with F 206 = 0 and F 328 = 0\n\n",
                    "F 419, F 206, F 328: read 1 2 0, rule broken: F 419 above 0 only with F 206 0 and F 328 0"},
        ListRefusal{"f104", "F 104 1\nF 206 2", 1, "Error in control file: F 104 data set only works with F 206 = 0\n\n",
                    "F 104, F 206: read 1 2, rule broken: F 104 above 0 only with F 206 0"},
        ListRefusal{"f316", "F 316 1\nF 206 2", 1, "Error in control file: F 316 only works with F 206 = 0\n\n",
                    "F 316, F 206: read 1 2, rule broken: F 316 above 0 only with F 206 0"},
        ListRefusal{"f373", "F 373 1", 1, "Error in control file: F 373 data set will only work with F 206 > 0 and F 328 = 0\n\n",
                    "F 373, F 206, F 328: read 1 0 0, rule broken: F 373 above 0 only with F 206 above 0 and F 328 0"},
        ListRefusal{"f170", "F 170 2", 1, "Error in control file: F 170 above 1 is not a water-flow driver; use F 170 1\n\n",
                    "F 170, 1st value: read 2, allowed value <= 1"},
        ListRefusal{"f170_f206", "F 170 1\nF 206 2", 1, "Error in control file: F 170 1 does not work with F 206 > 0\n\n",
                    "F 170, F 206: read 1 2, rule broken: F 170 1 only with F 206 0"},
        ListRefusal{"f170_f164", "F 170 1\nF 164 21", 1, "Error in control file: F 170 1 does not work with F 164 > 20\n\n",
                    "F 170, F 164: read 1 21, rule broken: F 170 1 only with F 164 at most 20"},
        ListRefusal{"f170_g50", "F 170 1\nG 50 0 0 0 0 0 0 0 0 1 0", 1, "Error in control file: F 170 1 does not work with a ninth G 50 value of 1\n\n",
                    "F 170, G 50: read 1 1, rule broken: F 170 1 not with a ninth G 50 value of 1"},
        ListRefusal{"f170_f236", "F 170 1\nF 236 1 0 0 0", 1, "Error in control file: F 170 1 does not work with F 236 > 0\n\n",
                    "F 170, F 236: read 1 1, rule broken: F 170 1 only with F 236 0"},
        ListRefusal{"f170_f36", "F 170 1\nF 36 11", 1, "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface method of F 36 11, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 with F 170 1, or leave out F 170 for F 36 11\n\n",
                    "F 170, F 36, F 328: read 1 11 0, rule broken: F 170 1 only with F 36 2 to 10, 21 or 30, or with F 328 1"},
        ListRefusal{"f63_f78", "F 37 3\nF 63 1\nF 78 5 1\nF 255 5\nF 64 11", 1, "Error in control file: F 63 1 (second-order sediment equations) does not work with F 37 3 and F 78 5 to 9\n\n",
                    "F 63, F 37, F 78: read 1 3 5, rule broken: F 63 1 not with F 37 3 and F 78 5 to 9 together"},
        ListRefusal{"f63_sizes", "G 1 10 8 5 2\nN 0 1 0.5\nN 0 2 0.5\nF 37 1\nF 63 1\nF 64 11", 1, "Error in control file: F 63 1 (second-order sediment equations) works with one sediment size and F 37 1 or 2 only\n\n",
                    "F 63, F 37, G 1: read 1 1 2, rule broken: F 63 1 with F 37 above 0 only with one size (G 1) and F 37 1 or 2"},
        ListRefusal{"f202_f174", "F 202 1 0.1\nF 174 1 0 0", 1, "Error in control file: F 202 and (F 174 1st integer != 0) must not be used together\n\n",
                    "F 202, F 174: read 1 1, rule broken: F 202 above 0 only with F 174 0"},
        ListRefusal{"f37_f64", "F 37 1\nF 64 0", -1, "Often F 64 11 is used in combination with F 37\n",
                    "F 37, F 64: read 1 0, rule broken: F 37 above 0 only with F 64 above 0"},
        ListRefusal{"f255_f37", "F 37 3\nF 64 11", -1, "Error: Use F 255 5 data set with F 37 3\n",
                    "F 255, F 37: read 0 3, rule broken: F 37 3 only with F 255 above 0"},
        ListRefusal{"f202_f524", "F 202 1 0.1\nF 524 1", -1, "Error: Both F 524 and F 202 are used in the control file. Only one can be used\n\n",
                    "F 202, F 524: read 1 1, rule broken: F 202 and F 524 not both above 0"},
        ListRefusal{"s_word", "S 1 0.001 x", 1, "Input error for S in control in second or third float for i=1\n",
                    "S 1, fall velocity: read no number, allowed a number"},
        // A data set cut short by the title's tail: the count, in the singular for one value.
        ListRefusal{"f70_title_tail", "T Pool-riffle reach of my own, 60 m x 6 m, two sizes, free surface, walls "
                    "with the wall law (F 70 default)", 1, "Error for F 70 in control",
                    "F 70: read 0 values, allowed at least 1 value"},
        // Readers of their own given fewer values than they need: the count read and needed.
        ListRefusal{"f238_count", "F 238 1", 1, "You have to give in two numbers: an integer and a float\n\n",
                    "F 238: read 1 value, allowed 2 values"},
        ListRefusal{"f139_word", "F 139 1.0 x", 1, "Error for F 139 in control, 2nd. parameter\n",
                    "F 139: read 1 value, allowed 2 values"},
        ListRefusal{"f242_word", "F 242 x", 1, "Have not read any integer\n", "F 242: read 0 values, allowed 1 value"},
        ListRefusal{"f289_count", "F 289 1 2", 1, "There should be four integers on the data set. Now there is 2\n",
                    "F 289: read 2 values, allowed 4 values"},
        ListRefusal{"f237_word", "F 237 3 x", 1, "Error for F 237 in control", "F 237: read 1 value, allowed 2 values"},
        ListRefusal{"f200_count", "F 200 1", 1, "Error for F 200 in control", "F 200: read 1 value, allowed 3 values"},
        // A statistics window beyond the grid (it sizes its tables: the run ended as a failed
        // allocation, exit -3).
        ListRefusal{"f358_window", "F 358 3 99999 1 1 0 0", 1, "Error for F 358 in control",
                    "F 358: read 3 99999 1 1 0 0, rule broken: 2nd <= inumber and 4th <= jnumber (G 1 as read so far)"},
        // Fewer values than F 330 needs: the count read, in place of the stale count's range.
        ListRefusal{"f330_count", "F 330 x", 1, "Error for F 330 in control - first integer\n",
                    "F 330: read 0 values, allowed 1 value"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
