// The time-series file "timei": record kinds, their codes and messages, the tables they
// fill, and the "timei.out" echo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/batch.h"
#include "control/control_table.h"
#include "control/params.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// ---------------------------------------------------------------- through korvu-batch

// A transient case whose task letter C reads "timei" first; the run ends with the code of
// the time series, or, when the series is good, runs the components task ("Started
// components"; with a constituent it ends with 1 while their sources are not in this build).
struct TimeiCase {
  const char* name;
  std::string control;  // added to the transient base case
  std::string timei;
  int code;
  std::string log_part;  // these bytes stand in the log
};
void PrintTo(const TimeiCase& c, std::ostream* os) { *os << c.name; }

class TimeiCodes : public ::testing::TestWithParam<TimeiCase> {};

TEST_P(TimeiCodes, RunEndsWithTheCodeAndItsLines) {
  const TimeiCase& c = GetParam();
  std::string dir = MakeTempCase(c.name);
  WriteFile(dir + "/control", "G 1 5 5 3 2\nF 17 10\n" + c.control + "F 2 C\n");
  WriteFile(dir + "/timei", c.timei);
  EXPECT_EQ(RunBatch(dir), ExitStatus(c.code));
  std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Contains(log, c.log_part)) << log;
  if (c.code != 1 && c.code != 0) {
    EXPECT_TRUE(Contains(log, "Have read ")) << log;
  }
}

std::string Records(const std::string& record, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += record + "\n";
  return s;
}
std::string RisingI(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += "I " + std::to_string(10 * k) + " 0 0 1.5 1.5\n";
  return s;
}
const std::string kRead2 =
    "Have read 2 data sets from timei file: \n"
    "0.000000  0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
    "100.000000  0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n";

INSTANTIATE_TEST_SUITE_P(
    Timei, TimeiCodes,
    ::testing::Values(
        TimeiCase{"good", "", "I 0 0 0 1.5 1.5\nI 100 0 0 1.6 1.6\n", 0, "Started components\n"},
        TimeiCase{"not_rising", "", "I 0 0 0 1.5 1.5\nI 100 0 0 1.6 1.6\nI 50 0 0 1 1\n", 9,
                  "Error in timei file: code 9\nThe times on the data set are not in increasing order\n" + kRead2},
        TimeiCase{"equal_times_rise", "", "I 0 0 0 1 1\nI 0 0 0 1 1\n", 0, "Started components\n"},
        TimeiCase{"f81_too_small", "F 81 2\n", RisingI(3), 11,
                  "Error in timei file: code 11\nToo many time steps given in the timei file. Use F 81 in the "
                  "control file or increase its existing valueHave read 3 data sets from timei file: \n"},
        TimeiCase{"i_short", "", "I 0 0 0 1.5\n", 8,
                  "Error in timei file: code 8\nHave not read five floats on the I data set, or the time is "
                  "negative\nHave read 0 data sets from timei file: \n"},
        TimeiCase{"i_negative_time", "", "I -1 0 0 1.5 1.5\n", 8, "Have read 0 data sets from timei file: \n"},
        TimeiCase{"d_mismatch", "", "I 0 0 0 1 1\nI 100 0 0 1 1\nD 0 1 2 3 4 5 6 7 8 9\nD 100.001 1 2 3 4 5 6 7 8 9\n",
                  15, "Error in timei file: code 15\nThe times on the I/J and D data sets are not the same\n"},
        // D records that make the steps keep the order of the other step records.
        TimeiCase{"d_falling", "", "D 0 1 2 3 4 5 6 7 8 9\nD 100 1 2 3 4 5 6 7 8 9\nD 50 1 2 3 4 5 6 7 8 9\n", 9,
                  "Error in timei file: code 9\nThe times on the data set are not in increasing order\n"
                  "Have read 2 data sets from timei file: \n"},
        TimeiCase{"d_negative_time", "", "D -1 1 2 3 4 5 6 7 8 9\n", 8,
                  "Error in timei file: code 8\n"},
        TimeiCase{"d_equal_times", "", "D 0 1 2 3 4 5 6 7 8 9\nD 0 1 2 3 4 5 6 7 8 9\n", 0, "Started components\n"},
        // D records that fill the steps of other records give each its discharges: a step
        // after the last of them used to run its groups at 0.
        TimeiCase{"d_fewer_than_steps", "",
                  "I 0 0 0 1 1\nI 100 0 0 1 1\nI 200 0 0 1 1\nD 0 1 2 3 4 5 6 7 8 9\nD 100 1 2 3 4 5 6 7 8 9\n", 19,
                  "Error in timei file: code 19\nThe D and Q data sets give the discharges of the first 2 of the 3 "
                  "time steps: the step at 200.000000 seconds has none. Give every time step its D data set\n"},
        TimeiCase{"i_after_d", "", "D 0 1 2 3 4 5 6 7 8 9\nI 100 0 0 1 1\n", 19,
                  "The D and Q data sets give the discharges of the first 1 of the 2 time steps: the step at "
                  "100.000000 seconds has none"},
        TimeiCase{"d_eight_discharges", "", "D 0 1 2 3 4 5 6 7 8\n", 102,
                  "Error in timei file: code 102\nHave not read 9 discharges on the D data set\n"
                  "Have read 0 data sets from timei file: \n"},
        TimeiCase{"d_level_missing", "G 6 1 0 0 0.1 0.01\n", "D 0 1 2 3 4 5 6 7 8 9\n", 14,
                  "Error in timei file: code 14\nHave read 0 data sets from timei file: \n"},
        // With a reference in G 6 the D and N records carry the water level at the outlet after
        // their nine discharges; a record without it stopped at the next record's letter, with
        // no word of the level it lacked.
        TimeiCase{"d_no_level_for_g6_cell", "G 6 1 0 0 0.5 0.01\n",
                  "D 0 5.2 4.2 0 0 0 0 0 0 0\nD 100000 5.2 4.2 0 0 0 0 0 0 0\n", 14,
                  "Error in file timei, line 1: the D record: 10 numbers (its time and 9 discharges), then 'D' where "
                  "the water level at the outlet stands: G 6 names a reference (cell 1), so the series holds the "
                  "outlet level and each D record needs 11 numbers, the last the level (m). Give the level, or set "
                  "G 6's 1st and 3rd values to 0 to take the level from elsewhere (the point of F 91)\n"
                  "Error in timei file: code 14\n"},
        TimeiCase{"d_no_level_for_g6_group", "G 6 0 0 1 0.5 0.01\n", "D 0 5.2 4.2 0 0 0 0 0 0 0\n", 14,
                  "Error in file timei, line 1: the D record: 10 numbers (its time and 9 discharges), then the end "
                  "of the file where the water level at the outlet stands: G 6 names a reference (group 1), so the "
                  "series holds the outlet level and each D record needs 11 numbers"},
        TimeiCase{"n_no_level_for_g6_cell", "G 6 1 0 0 0.5 0.01\n",
                  "N 0 10 5.2 4.2 0 0 0 0 0 0 0\nN 100000 10 5.2 4.2 0 0 0 0 0 0 0\n", 14,
                  "Error in file timei, line 1: the N record: 11 numbers (its time, its time step and 9 "
                  "discharges), then 'N' where the water level at the outlet stands: G 6 names a reference (cell "
                  "1), so the series holds the outlet level and each N record needs 12 numbers, the last the level "
                  "(m) before its M values"},
        TimeiCase{"d_level_for_g6", "G 6 1 0 0 0.5 0.01\n",
                  "D 0 5.2 4.2 0 0 0 0 0 0 0 10.75\nD 100000 5.2 4.2 0 0 0 0 0 0 0 10.75\n", 0,
                  "Started components\n"},
        TimeiCase{"h_two_numbers", "", "H 0 1\n", 65,
                  "Error in timei file: code 65\nHave not read three numbers on the H data set\n"},
        TimeiCase{"j_negative_step", "", "J 0 0 0 1 1 -5\n", 12,
                  "Error in timei file: code 12\nHave not read three wind parameters on the I data set\n"},
        TimeiCase{"m_value_missing", "F 50 1\nM 1 0 0.5\nM 2 0 0.5\n", "M 0 10 0.1\n", 10,
                  "Error in timei file: code 10\nNot read enough numbers on the data set\n"},
        // An M or N record reads one M value per M data set: the values of a record beside
        // fewer M data sets (none at all) were skipped as text, the run going on without them.
        TimeiCase{"m_without_m_data_sets", "", "M 0 10 0.1\nM 100 10 0.1\n", 1,
                  "Error in file timei, line 1: the M record holds more numbers than it reads: '0.1' after its 0 M "
                  "values, one per M data set of the control file (0 there)"},
        TimeiCase{"n_without_m_data_sets", "", "N 0 10 1 2 3 4 5 6 7 8 9 0.1\n", 1,
                  "Error in file timei, line 1: the N record holds more numbers than it reads: '0.1' after its 0 M "
                  "values"},
        TimeiCase{"m_beyond_its_m_data_sets", "F 50 1\nM 1 0 0.5\n", "M 0 10 0.1\nM 100 10 0.1 0.2\n", 1,
                  "Error in file timei, line 2: the M record holds more numbers than it reads: '0.2' after its 1 M "
                  "value, one per M data set of the control file (1 there)"},
        TimeiCase{"m_value_on_the_next_line", "", "M 0 10\n0.1\n", 1,
                  "Error in file timei, line 2: the M record holds more numbers than it reads: '0.1'"},
        TimeiCase{"m_values_of_its_m_data_sets", "F 50 1\nM 1 0 0.5\nM 2 0 0.5\n", "M 0 10 0.1 0.2\nM 100 10 0.1 0.2\n",
                  0, "Started components\n"},
        TimeiCase{"irradiance_missing", "F 50 1\nQ 151 0 0 1 2 3 4 5\n", "I 0 0 0 1 1\n", 13,
                  "Error in timei file: code 13\nHave not read irradiance parameter on the I data set\n"},
        TimeiCase{"irradiance_read", "F 50 1\nQ 151 0 0 1 2 3 4 5\n", "I 0 0 0 1 1 300\nI 10 0 0 1 1 200\n", 0,
                  "Started components\n"},
        TimeiCase{"wind_missing", "F 52 2 1 0\n", "I 0 0 0 1 1 2 1\n", 12,
                  "Error in timei file: code 12\nHave not read three wind parameters on the I data set\n"},
        TimeiCase{"q_time_missing", "", "I 0 0 0 1 1\nQ x\n", 63,
                  "Error in timei file: code 63\nHave not read time step on the Q data set\n"},
        TimeiCase{"q_short", "", "I 0 0 0 1 1\nQ 0 1 2 3\n", 30,
                  "Error in timei file: code 30\nNot read enough discharge numbers on the Q data set\n"},
        TimeiCase{"c_negative_time", "", "C -3 1\n", 64,
                  "Error in timei file: code 64\nHave not read time step on the C data set\n"},
        TimeiCase{"a_101st", "", Records("A 5", 101), 44,
                  "Error in timei file: code 44\nHave read 0 data sets from timei file: \n"},
        TimeiCase{"a_100", "", Records("A 5", 100), 0, "Started components\n"},
        TimeiCase{"o_letter_j", "", "O 0 1\nj 1\n", 5, "Error in timei file: code 5\nHave read 0"
                                                         " data sets from timei file: \n"},
        TimeiCase{"o_too_many_items", "", "O 0 26\n", 1, "Error in timei file: code 1\nHave read 0"
                                                          " data sets from timei file: \n"},
        TimeiCase{"o_negative_time", "", "O -1 1\na 1\n", 2, "Error in timei file: code 2\nHave read 0"
                                                              " data sets from timei file: \n"},
        TimeiCase{"o_time_back", "", "O 10 1\na 1\nO 5 1\na 1\n", 3, "Error in timei file: code 3\nHave read 0"
                                                                      " data sets from timei file: \n"},
        TimeiCase{"o_negative_integer", "", "O 0 1\na -1\n", 4, "Error in timei file: code 4\nHave read 0"
                                                                " data sets from timei file: \n"},
        TimeiCase{"o_size_too_large", "", "O 0 1\nc 3 3\n", 6, "Error in timei file: code 6\nHave read 0"
                                                               " data sets from timei file: \n"},
        TimeiCase{"o_constituent", "", "O 0 1\nq 1 0\n", 17, "Error in timei file: code 17\nHave read 0"
                                                             " data sets from timei file: \n"},
        TimeiCase{"o_21st", "", Records("O 0 1\na 1", 21), 7, "Error in timei file: code 7\nHave read 0"
                                                               " data sets from timei file: \n"},
        TimeiCase{"o_20", "", Records("O 0 1\na 1", 20), 0, "Started components\n"},
        // A record whose letter is none of the reader's was skipped with its step: refused with
        // its line. A note in words is still skipped.
        TimeiCase{"letter_lower_case", "", "I 0 0 0 1.5 1.5\ni 100 0 0 1.6 1.6\n", 1,
                  "Error in file timei, line 2: 'i' starts a record of numbers and is no record letter: allowed "
                  "A C D H I J M N O Q\n"},
        TimeiCase{"letter_x", "", "I 0 0 0 1.5 1.5\n  X 100 0 0 1.6 1.6\n", 1,
                  "Error in file timei, line 2: 'X' starts a record of numbers and is no record letter"},
        TimeiCase{"letter_after_a", "", "A 5\nx 100 0 0 1.6 1.6\n", 1,
                  "Error in file timei, line 2: 'x' starts a record of numbers"},
        TimeiCase{"note_in_words", "", "series of the test case, in seconds\nI 0 0 0 1.5 1.5\nI 100 0 0 1.6 1.6\n", 0,
                  "Started components\n"},
        // The codes name the record's line and the value read.
        TimeiCase{"line_of_code_9", "", "I 0 0 0 1.5 1.5\nI 100 0 0 1.6 1.6\nI 50 0 0 1 1\n", 9,
                  "Error in file timei, line 3: the I record: time: read 50, allowed at least 100 (the time of the "
                  "step before)\nError in timei file: code 9\n"},
        TimeiCase{"line_of_code_8", "", "I 0 0 0 1.5 1.5\n\nI -1 0 0 1.5 1.5\n", 8,
                  "Error in file timei, line 3: the I record: time: read -1, allowed 0 <= time\n"
                  "Error in timei file: code 8\n"},
        TimeiCase{"line_of_code_8_word", "", "I 0 0 0 1.5 x\n", 8,
                  "Error in file timei, line 1: the I record: stops at 'x'\nError in timei file: code 8\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeiEcho, EveryFifthStepWithF1DAndP10) {
  std::string dir = MakeTempCase("echo");
  WriteFile(dir + "/control", "G 1 5 5 3 1\nF 17 10\nF 1 D\nP 10 5\nF 2 C\n");
  std::string timei;
  for (int k = 0; k < 12; ++k)
    timei += "I " + std::to_string(k * 10) + " 0 0 " + std::to_string(k) + " 2.5\nD " + std::to_string(k * 10) +
             " " + std::to_string(k) + " 2 3 0 0 0 0 0 0\n";
  WriteFile(dir + "/timei", timei);
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_EQ(ReadFile(dir + "/timei.out"),
            "Time q1 q2 q3 h1 h2 c0\n"
            "0.000000 0.000000 2.000000 3.000000 0.000000 2.500000 0.000000\n"
            "50.000000 5.000000 2.000000 3.000000 5.000000 2.500000 0.000000\n"
            "100.000000 10.000000 2.000000 3.000000 10.000000 2.500000 0.000000\n");
}

TEST(TimeiEcho, NotWrittenWithoutF1D) {
  std::string dir = MakeTempCase("noecho");
  WriteFile(dir + "/control", "G 1 5 5 3 1\nF 17 10\nF 2 C\n");
  WriteFile(dir + "/timei", "I 0 0 0 1 1\n");
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_FALSE(FileExists(dir + "/timei.out"));
}

// A "timeo" the run cannot create ends it with -3 and the file's name in the log (a batch run
// shows no status line).
TEST(TimeiRun, TimeoThatCannotBeCreatedIsNamed) {
  std::string dir = MakeTempCase("timeo");
  WriteFile(dir + "/control", "G 1 5 5 3 1\nF 17 10\nF 2 C\n");
  WriteFile(dir + "/timei", "I 0 0 0 1 1\nO 0 1\na 1\n");
  ASSERT_EQ(mkdir((dir + "/timeo").c_str(), 0755), 0);
  EXPECT_EQ(RunBatch(dir), ExitStatus(-3));
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"), "cannot open file 'timeo'\n"));
}

// A steady run does not read "timei" before its task letters.
TEST(TimeiRun, SteadyRunDoesNotReadTheSeries) {
  std::string dir = MakeTempCase("steady");
  WriteFile(dir + "/control", "G 1 5 5 3 1\nF 2 C\n");
  WriteFile(dir + "/timei", "I 5 0 0 1 1\nI 1 0 0 1 1\n");
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_FALSE(Contains(ReadFile(dir + "/boogie"), "timei"));
}

// ---------------------------------------------------------------- in-process

// Tables of the series made by the test itself (the run makes them with the unstructured
// arrays): rows of one zero-filled block, like the model's, so a write beyond a row lands
// in the next one, where the test can see it.
class TimeiTables : public ::testing::Test {
 protected:
  static constexpr int kRows = 8;
  std::vector<double> time_, step_, h1_, h2_, irr_, q1060_, conc_, wind_, q_;
  std::vector<double*> concRows_, windRows_, qRows_;
  std::string dir_, oldDir_;

  void SetUp() override {
    char buf[4096];
    oldDir_ = getcwd(buf, sizeof buf);
    dir_ = MakeTempCase("timei-tables");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ApplyControlDefaults();
    ResetTimeiState();
    TimeStep = 10.0;
    F81_1 = kRows - 1;
    for (auto* v : {&time_, &step_, &h1_, &h2_, &irr_, &q1060_}) v->assign(kRows, 0.0);
    conc_.assign(kRows * 20, 0.0);
    wind_.assign(kRows * 3, 0.0);
    q_.assign(kRows * 10, 0.0);
    concRows_.resize(kRows);
    windRows_.resize(kRows);
    qRows_.resize(kRows);
    for (int n = 0; n < kRows; ++n) {
      concRows_[n] = &conc_[n * 20];
      windRows_[n] = &wind_[n * 3];
      qRows_[n] = &q_[n * 10];
    }
    TimeiTime = time_.data();
    TimeiTimeStep = step_.data();
    TimeiH1 = h1_.data();
    TimeiH2 = h2_.data();
    TimeiIrradiance = irr_.data();
    TimeiQ1060 = q1060_.data();
    TimeiConc = concRows_.data();
    TimeiWind = windRows_.data();
    TimeiQ = qRows_.data();
    TimeiCapacity = kRows;
    for (DischargeGroup& g : DischargeGroups) {
      g.inflow = 1;
      g.surfaces = 0;
    }
  }
  void TearDown() override {
    TimeiTime = TimeiTimeStep = TimeiH1 = TimeiH2 = TimeiIrradiance = TimeiQ1060 = nullptr;
    TimeiConc = TimeiWind = TimeiQ = nullptr;
    TimeiCapacity = 0;
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
  }
  int Read(const std::string& timei) {
    WriteFile("timei", timei);
    return ReadTimei();
  }
  std::string Log() { return ReadFile("boogie"); }
};

TEST_F(TimeiTables, NoFileIsNoError) {
  EXPECT_EQ(ReadTimei(), 0);
  EXPECT_EQ(GetStatusText(), "have not used 'timei' file ");
  EXPECT_EQ(NoTimeiSteps, 0);
}

TEST_F(TimeiTables, StepRecordsFillTheirColumns) {
  ASSERT_EQ(Read("I 0 1.5 2.5 3.5 4.5\nJ 100 5 6 7 8 20\nH 200 9 10\n"), 0);
  ASSERT_EQ(NoTimeiSteps, 3);
  EXPECT_EQ(TimeiTime[1], 100.0);
  EXPECT_EQ(TimeiQ[0][0], 1.5);
  EXPECT_EQ(TimeiQ[0][1], 2.5);
  EXPECT_EQ(TimeiH1[0], 3.5);
  EXPECT_EQ(TimeiH2[1], 8.0);
  EXPECT_EQ(TimeiTimeStep[1], 20.0);
  EXPECT_EQ(TimeiH1[2], 9.0);
  EXPECT_EQ(TimeiH2[2], 10.0);
  EXPECT_EQ(TimeiStepFlag, 0);  // the last step record was H
  EXPECT_EQ(TimeiSedimentInflow, 0);
}

TEST_F(TimeiTables, DRecordsFillTheDischargesOfTheSteps) {
  ASSERT_EQ(Read("I 0 0 0 1 1\nI 100 0 0 1 1\nI 200 0 0 1 1\n"
                 "D 0 1 2 3 4 5 6 7 8 9\nD 100 10 20 30 40 50 60 70 80 90\nD 200.00005 -1 -2 -3 -4 -5 -6 -7 -8 -9\n"),
            0);
  EXPECT_EQ(NoTimeiSteps, 3);
  for (int g = 1; g <= 9; ++g) {
    EXPECT_EQ(TimeiQ[0][g], g);
    EXPECT_EQ(TimeiQ[1][g], 10 * g);
    EXPECT_EQ(TimeiQ[2][g], -g);
  }
  EXPECT_EQ(TimeiSedimentInflow, 1);
}

TEST_F(TimeiTables, DRecordsAloneMakeTheSteps) {
  ASSERT_EQ(Read("D 0 1 2 3 4 5 6 7 8 9\nD 50 2 2 2 2 2 2 2 2 2\nQ 50 7 7 7 7 7 7 7 7 7\n"), 15);
  ResetTimeiState();
  ASSERT_EQ(Read("D 0 1 2 3 4 5 6 7 8 9\nD 50 2 2 2 2 2 2 2 2 2\n"), 0);
  EXPECT_EQ(NoTimeiSteps, 2);
  EXPECT_EQ(TimeiTime[1], 50.0);
  EXPECT_EQ(TimeiQ[1][9], 2.0);
}

TEST_F(TimeiTables, QRecordsReplaceTheDischargesOfTheirStep) {
  ASSERT_EQ(Read("I 0 0 0 1 1\nI 10 0 0 1 1\nQ 0 1 1 1 1 1 1 1 1 1\nQ 10 2 2 2 2 2 2 2 2 2.5\n"), 0);
  EXPECT_EQ(TimeiQ[0][5], 1.0);
  EXPECT_EQ(TimeiQ[1][9], 2.5);
}

TEST_F(TimeiTables, MRecordsAloneGiveOneStep) {
  MCount = 2;
  ASSERT_EQ(Read("M 0 5 0.25 0.5\nM 100 10 0.75 1\n"), 0);
  EXPECT_EQ(NoTimeiSteps, 1);
  EXPECT_EQ(TimeiTimeStep[1], 10.0);
  EXPECT_EQ(TimeiConc[0][0], 0.25);
  EXPECT_EQ(TimeiConc[1][1], 1.0);
  EXPECT_EQ(TimeiStepFlag, 1);
}

// N: a step with time step, nine discharges, the level of the reference, the M values and
// the value of Q code 1060.
TEST_F(TimeiTables, NRecordsCarryEverything) {
  RefGroup = 1;
  MCount = 1;
  QCount = 1;
  QList[0].n = 1060;
  EXPECT_EQ(Read("N 0 5 1 2 3 4 5 6 7 8 9 1.25 0.3 42\nN 10 6 1 2 3 4 5 6 7 8 9 1.5 0.4\n"), 14);
  QCount = 0;
  EXPECT_EQ(NoTimeiSteps, 1);
  EXPECT_EQ(TimeiTimeStep[0], 5.0);
  EXPECT_EQ(TimeiQ[0][9], 9.0);
  EXPECT_EQ(TimeiH2[0], 1.25);
  EXPECT_EQ(TimeiConc[0][0], 0.3);
  EXPECT_EQ(TimeiQ1060[0], 42.0);
  EXPECT_EQ(TimeiStepFlag, 1);
  EXPECT_EQ(TimeiSedimentInflow, 1);
}

TEST_F(TimeiTables, CRecordsFillTheConcentrationsOfEachGroupAndSize) {
  NoSizes = 2;
  DischargeGroups[1].surfaces = 4;
  DischargeGroups[3].surfaces = 2;
  DischargeGroups[3].inflow = 0;  // an outflow group carries no concentrations
  DischargeGroups[4].surfaces = 1;
  ASSERT_EQ(Read("I 0 0 0 1 1\nI 10 0 0 1 1\nC 0 0.1 0.2 0.3 0.4\nC 10 1 2 3 4\n"), 0);
  EXPECT_EQ(TimeiConc[0][1], 0.1);
  EXPECT_EQ(TimeiConc[0][4], 0.4);
  EXPECT_EQ(TimeiConc[1][3], 3.0);
  EXPECT_EQ(Read("I 0 0 0 1 1\nC 0 0.1 0.2 0.3\n"), 20);
}

// Sizes times inflow groups beyond a row of 19 concentrations: the file is refused and
// nothing lands in the next row.
TEST_F(TimeiTables, ConcentrationsBeyondTheRowAreRefused) {
  NoSizes = 10;
  FlagTSC = 1;
  DischargeGroups[1].surfaces = 3;
  DischargeGroups[2].surfaces = 3;
  std::string values;
  for (int k = 0; k < 20; ++k) values += " 7";
  EXPECT_EQ(Read("I 0 0 0 1 1" + values + "\n"), 18);
  EXPECT_EQ(NoTimeiSteps, 0);
  for (double v : conc_) EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(Contains(Log(), "Error in timei file: code 18\n")) << Log();
  EXPECT_EQ(GetStatusText(), "Error in 'timei' file: code 18 ");
}

TEST_F(TimeiTables, ClearingOfTheFirstRowStaysInItsTwentyEntries) {
  NoSizes = 40;
  for (double& v : conc_) v = 3.0;
  ASSERT_EQ(Read("H 0 1 1\n"), 0);
  for (int e = 0; e < 20; ++e) EXPECT_EQ(conc_[e], 0.0);
  for (size_t e = 20; e < conc_.size(); ++e) EXPECT_EQ(conc_[e], 3.0) << e;
}

TEST_F(TimeiTables, IRecordConcentrationsOfASedimentRun) {
  NoSizes = 2;
  FlagTSC = 1;
  DischargeGroups[1].surfaces = 3;
  DischargeGroups[2].surfaces = 3;
  ASSERT_EQ(Read("I 0 0 0 1 1 0.1 0.2 0.3 0.4\n"), 0);
  EXPECT_EQ(TimeiConc[0][4], 0.4);
  EXPECT_EQ(Read("J 0 0 0 1 1 5 0.1 0.2 0.3\n"), 103);
  EXPECT_TRUE(EndsWith(Log(), "Not read enough sediment concentrations on the J data set\n"
                              "The number of floats should be 2 * 2 (sediment sizes * number of inflow groups)\n"
                              "Have read 0 data sets from timei file: \n"))
      << Log();
}

// The concentrations of a sediment run are volume fractions: one out of 0 .. 1 (F 256 at its
// default) is refused with the file, the line and the value, not taken into the run. A
// missing one names the line and what stood in its place.
TEST_F(TimeiTables, IRecordConcentrationOutOfRangeIsRefusedWithItsLine) {
  NoSizes = 2;
  FlagTSC = 1;
  DischargeGroups[1].surfaces = 3;
  struct Row {
    const char* value;
    const char* shown;
  };
  for (const Row& row : {Row{"1e308", "1e+308"}, Row{"-0.5", "-0.5"}, Row{"2", "2"}}) {
    WriteFile("boogie", "");
    const std::string timei = std::string("I 0 0 0 1 1 0.1 0.2\nI 10 0 0 1 1 0.1 ") + row.value + "\n";
    EXPECT_EXIT(Read(timei), ::testing::ExitedWithCode(1), "") << row.value;
    EXPECT_TRUE(EndsWith(Log(), std::string("Error in file timei, line 2: the I record's concentration of size 2, "
                                            "inflow group 1: read ") +
                                    row.shown +
                                    ", allowed 0 <= value <= 1 (a volume fraction; the upper bound is the larger "
                                    "of 1 and 1.5 times F 256)\n"))
        << Log();
  }
  WriteFile("boogie", "");
  EXPECT_EQ(Read("I 0 0 0 1 1 0.1 0.2\nI 10 0 0 1 1 0.1 1\n"), 0);
  EXPECT_EQ(Read("I 0 0 0 1 1 0.1\nH 5 1 1\n"), 101);
  EXPECT_TRUE(Contains(Log(), "Error in file timei, line 1: the I record: 1 of its 2 concentrations read (2 sizes * 1 "
                              "inflow groups), then 'H'\nError in timei file: code 101\n"))
      << Log();
}

TEST_F(TimeiTables, TimeoRequests) {
  NoSizes = 2;
  NoConstituents = 2;
  ASSERT_EQ(Read("O 0 2\na 1\nc 3 2\nO 50 3\nh 4 5 z 6 7 q 1 1\n"), 0);
  ASSERT_EQ(NoTimeoRecords, 2);
  const TimeoRecord& r = TimeoRecords[0];
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.letter[0], 'a');
  EXPECT_EQ(r.value[0], 1);
  EXPECT_EQ(r.letter[1], 'c');
  EXPECT_EQ(r.value[1], 3);
  EXPECT_EQ(r.index[1], 2);
  const TimeoRecord& s = TimeoRecords[1];
  EXPECT_EQ(s.time, 50.0);
  EXPECT_EQ(s.hzValue[0], 4);
  EXPECT_EQ(s.hzSecond[0], 5);
  EXPECT_EQ(s.hzSecond[1], 7);
  EXPECT_EQ(s.index[2], 1);
}

TEST_F(TimeiTables, TwentyFirstTimeoRecordIsNotStored) {
  std::string timei;
  for (int k = 0; k < 21; ++k) timei += "O " + std::to_string(k) + " 1\nb 1\n";
  EXPECT_EQ(Read(timei), 7);
  EXPECT_EQ(NoTimeoRecords, 20);
  EXPECT_EQ(TimeoRecords[19].time, 19.0);
}

TEST_F(TimeiTables, OutputTimesAccumulateOverCallsUpToOneHundred) {
  std::string sixty;
  for (int k = 0; k < 60; ++k) sixty += "A " + std::to_string(k) + "\n";
  ASSERT_EQ(Read(sixty), 0);
  EXPECT_EQ(TimeiOutputCount, 60);
  EXPECT_EQ(Read(sixty), 44);  // the 101st is refused before it is stored
  EXPECT_EQ(TimeiOutputCount, 100);
  EXPECT_EQ(TimeiOutputTimes[99], 39.0);
}

TEST_F(TimeiTables, StepsBeyondF81AreReportedAsCode11) {
  F81_1 = 2;
  EXPECT_EQ(Read("H 0 1 1\nH 1 1 1\nH 2 1 1\n"), 11);
  EXPECT_EQ(GetStatusText(), "Error in 'timei': use F 81 or increase its value");
  EXPECT_EQ(Read("I 0 0 0 1 1\nI 100 0 0 1 1\nI 50 0 0 1 1\n"), 9);
  EXPECT_EQ(GetStatusText(), "Error in 'timei' file: code 9 ");
}

// A steady run has no tables: the series is refused with a message instead of being stored.
TEST_F(TimeiTables, SteadyRunWithoutTablesIsRefused) {
  TimeiTime = nullptr;
  TimeiConc = TimeiWind = TimeiQ = nullptr;
  TimeiCapacity = 0;
  TimeStep = 1e-20;
  DebugLetter = 'D';
  EXPECT_EQ(Read("I 0 0 0 1 1\n"), 16);
  EXPECT_TRUE(Contains(Log(), "Error in timei file: code 16\n")) << Log();
  EXPECT_EQ(ReadFile("timei.out"), "Time q1 q2 q3 h1 h2 c0\n");
}

}  // namespace
