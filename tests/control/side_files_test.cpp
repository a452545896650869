// The files read at the end of the control reading: "cyclic", "inflow" and "inspace".
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/batch.h"
#include "control/control_table.h"
#include "control/params.h"
#include "control/side_files.h"
#include "model/arrays.h"

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
std::string Ten(double v) {
  std::string s;
  for (int k = 1; k <= 10; ++k) s += " " + std::to_string(v * k);
  return s;
}

struct SideCase {
  const char* name;
  std::string control;
  const char* file;
  std::string text;
  int code;
  std::string log_part;  // the log ends with these bytes; after a normal end it holds them
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class SideFiles : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideFiles, CodeAndLog) {
  const SideCase& c = GetParam();
  std::string dir = MakeTempCase(c.name);
  WriteFile(dir + "/control", "G 1 5 6 11 3\n" + c.control);
  WriteFile(dir + "/" + c.file, c.text);
  EXPECT_EQ(RunBatch(dir), ExitStatus(c.code));
  std::string log = ReadFile(dir + "/boogie");
  if (c.code == 0) {
    EXPECT_TRUE(Contains(log, c.log_part)) << log;
  } else {
    EXPECT_TRUE(EndsWith(log, c.log_part)) << log;
  }
}

const char* const kOneSize = "Error in reading the inspace file, not correct first integer on the C data set\n";

INSTANTIATE_TEST_SUITE_P(
    Control, SideFiles,
    ::testing::Values(
        SideCase{"inflow_one", "", "inflow", "D 3 5 1 0 0 0.01 0.001\n", 0,
                 "Have read 1 points in a 3 x 5 array from inflow file\nHave allocated"},
        SideCase{"inflow_two", "", "inflow", "D 3 5 1 0 0 0.01 0.001\n  D 7 2 1 0 0 0.01 0.001\n", 0,
                 "Have read 2 points in a 7 x 5 array from inflow file\n"},
        SideCase{"inflow_section_500", "", "inflow", "D 500 1 1 0 0 0.01 0.001\n", -2,
                 "Error in reading inflow file, too large indexes in inflow file: 500 1\n"},
        SideCase{"inflow_point_50", "", "inflow", "D 1 50 1 0 0 0.01 0.001\n", -2,
                 "Error in reading inflow file, too large indexes in inflow file: 1 50\n"},
        SideCase{"inflow_negative", "", "inflow", "D -1 5 1 0 0 0.01 0.001\n", -2,
                 "Error in reading inflow file, too large indexes in inflow file: -1 5\n"},
        SideCase{"inflow_letter", "", "inflow", "E 1 1 1 0 0 0.01 0.001\n", -8,
                 "Error in reading inflow file, the D data set has to be used\n"},
        SideCase{"inflow_short", "", "inflow", "D 2 3 1 0 0 0.01\n", -3,
                 "Error in reading inflow file for line: 2 3\nNote that five floating point numbers must be given\n"},
        SideCase{"cyclic_three", "F 174 1\n", "cyclic", "1 0.5 0.01 0.001\n2 0.6 0.01 0.001\n3 0.7 0.01 0.001\n", 0,
                 "Have read 3 points from cyclic file\nHave not used inflow file\nHave allocated"},
        SideCase{"cyclic_starts_at_2", "F 174 1\n", "cyclic", "2 0.5 0.01 0.001\n", 0,
                 "Have read 2 points from cyclic file\nHave not used inflow file\nHave allocated"},
        SideCase{"inspace_time_series", "F 294 1\n", "inspace", "A 1\nT 0\nC 1" + Ten(0.5) + "\nT 100\nC 3" + Ten(1) + "\n",
                 0, "Have not used inflow file\nInspace file read: \nHave allocated"},
        SideCase{"inspace_three_t", "F 294 1\n", "inspace", "A 1\nT 0\nT 1\nT 2\n", 0, "Inspace file read: \nHave allocated"},
        SideCase{"inspace_fourth_t", "F 294 1\n", "inspace", "A 1\nT 0\nT 1\nT 2\nT 3\n", -10,
                 "Error in reading inspace file, increase F 294 integer\n"},
        SideCase{"inspace_t_without_f294", "", "inspace", "A 1\nT 0\n", -9,
                 "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n"},
        SideCase{"inspace_c_without_f294", "", "inspace", "A 1\nC 1" + Ten(1) + "\n", -9,
                 "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n"},
        SideCase{"inspace_t_falls", "F 294 3\n", "inspace", "A 1\nT 0\nT 10\nT 5\n", -11,
                 "Error in reading inspace file, time steps has to increase for time step 2\n"},
        SideCase{"inspace_c_before_t", "F 294 1\n", "inspace", "A 1\nC 1" + Ten(1) + "\n", -8,
                 "Error in reading the inspace file, a C data set has to follow a T data set\n"},
        SideCase{"inspace_c_size_4", "F 294 1\n", "inspace", "A 1\nT 2.5\nC 4" + Ten(1) + "\n", -8,
                 std::string(kOneSize) + "for time step 2.500000\n\n"},
        SideCase{"inspace_c_short", "F 294 1\n", "inspace", "A 1\nT 2.5\nC 2 1 2 3\n", -8,
                 "Error in reading the inspace file, not enough data on the C data set\n"
                 "for time step 2.500000, size no: 2, point no: 4\n\n"},
        SideCase{"inspace_b", "", "inspace", "A 2\nB 3" + Ten(1) + "\n", 0, "Inspace file read: \nHave allocated"},
        SideCase{"inspace_b_with_f294", "F 294 1\n", "inspace", "A 2\nB 3" + Ten(1) + "\n", -12,
                 "Error in inspace file or F 294 data set: The B data set in the inspace\n"
                 "file can not be used with the F 294 data set in the control file\n"},
        SideCase{"inspace_b_size_0", "", "inspace", "A 2\nB 0" + Ten(1) + "\n", -8,
                 "Error in reading the inspace file, not correct first integer on the B data set\n"},
        SideCase{"inspace_b_short", "", "inspace", "A 2\nB 1 1 2\n", -8,
                 "Error in reading the inspace file, not enough data on the B data set\n"},
        SideCase{"inspace_a_zero", "", "inspace", "A 0\n", -8,
                 "Error in reading the inspace file, the A data set has to be used with an integer\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes beyond the 19 that the spatial-inflow tables hold are refused, even when the case
// has more sizes.
TEST(SideFilesSizes, InspaceSizeBeyondTheTablesIsRefused) {
  std::string dir = MakeTempCase("inspace-20");
  WriteFile(dir + "/control", "G 1 5 6 11 25\nF 294 1\n");
  WriteFile(dir + "/inspace", "A 1\nT 0\nC 20" + Ten(1) + "\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-8));
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"), kOneSize));
}

// Without F 174 "cyclic" is neither opened nor mentioned.
TEST(SideFilesCyclic, NotReadWithoutF174) {
  std::string dir = MakeTempCase("nocyclic");
  WriteFile(dir + "/control", "G 1 5 6 11 1\n");
  WriteFile(dir + "/cyclic", "1 0.5 0.01 0.001\n");
  EXPECT_EQ(RunBatch(dir), 0);
  std::string log = ReadFile(dir + "/boogie");
  EXPECT_FALSE(Contains(log, "cyclic")) << log;
  EXPECT_TRUE(Contains(log, "\nHave not used inflow file\nHave allocated")) << log;
}

TEST(SideFilesCyclic, MissingFileIsLogged) {
  std::string dir;
  EXPECT_EQ(RunControl("G 1 5 6 11 1\nF 174 2\n", &dir, "cyclic-missing"), 0);
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"), "Have not used cyclic file\nHave not used inflow file\n"));
}

// ---------------------------------------------------------------- stored values

class SideFilesInProcess : public ::testing::Test {
 protected:
  std::string oldDir_;
  std::vector<double> times_, table_;
  std::vector<double*> rows_;
  std::vector<double**> planes_;
  void SetUp() override {
    char buf[4096];
    oldDir_ = getcwd(buf, sizeof buf);
    ASSERT_EQ(chdir(MakeTempCase("side").c_str()), 0);
    ApplyControlDefaults();
  }
  void TearDown() override {
    InspaceTime = nullptr;
    InspaceTable = nullptr;
    InspaceCapacity = 0;
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
  }
  void MakeInspaceTables(int m) {
    times_.assign(m, 0.0);
    table_.assign(m * 20 * 20, 0.0);
    rows_.resize(m * 20);
    planes_.resize(m);
    for (int t = 0; t < m; ++t) {
      for (int s = 0; s < 20; ++s) rows_[t * 20 + s] = &table_[(t * 20 + s) * 20];
      planes_[t] = &rows_[t * 20];
    }
    InspaceTime = times_.data();
    InspaceTable = planes_.data();
    InspaceCapacity = m;
  }
};

TEST_F(SideFilesInProcess, FilesFillTheirTables) {
  znumber = 11;
  F174Option1 = 1;
  NoSizes = 3;
  F294_1 = 1;
  MakeInspaceTables(3);
  WriteFile("cyclic", "1 0.5 0.01 0.001\n2 0.6 0.02 0.002\n4 9 9 9\n");
  WriteFile("inflow", "D 3 5 1 -2 0.5 0.01 0.001\n");
  WriteFile("inspace", "A 7\nT 0\nC 1" + Ten(0.5) + "\nT 100\nC 3" + Ten(1) + "\n");
  ReadSideFiles();
  EXPECT_EQ(CyclicU[2], 0.6);
  EXPECT_EQ(CyclicEps[1], 0.001);
  EXPECT_EQ(CyclicU[3], 0.0);  // level 4 in place of 3 ends the reading
  EXPECT_EQ(CyclicFileRead, 1);
  EXPECT_EQ(InflowU[3][5], 1.0);
  EXPECT_EQ(InflowV[3][5], -2.0);
  EXPECT_EQ(InflowW[3][5], 0.5);
  EXPECT_EQ(InflowK[3][5], 0.01);
  EXPECT_EQ(InflowEps[3][5], 0.001);
  EXPECT_EQ(InflowSections, 3);
  EXPECT_EQ(InflowPoints, 5);
  EXPECT_EQ(InspaceOption, 7);
  EXPECT_EQ(InspaceCount, 2);
  EXPECT_EQ(InspaceTime[1], 100.0);
  EXPECT_EQ(InspaceTable[0][1][1], 0.5);
  EXPECT_EQ(InspaceTable[0][1][10], 5.0);
  EXPECT_EQ(InspaceTable[1][3][4], 4.0);
  EXPECT_EQ(InspaceTable[1][1][1], 0.0);
  EXPECT_EQ(times_[2], 0.0);

  // A second reading starts from empty tables.
  std::remove("inflow");
  F174Option1 = 0;
  ReadSideFiles();
  EXPECT_EQ(InflowU[3][5], 0.0);
  EXPECT_EQ(InflowSections, 0);
  EXPECT_EQ(CyclicFileRead, 0);
}

TEST_F(SideFilesInProcess, ConstantSpatialInflow) {
  NoSizes = 2;
  WriteFile("inspace", "A 1\nB 2" + Ten(0.25) + "\n");
  ReadSideFiles();
  EXPECT_EQ(InspaceConstant[2][1], 0.25);
  EXPECT_EQ(InspaceConstant[2][10], 2.5);
  EXPECT_EQ(InspaceConstant[2][11], 0.0);
}

TEST_F(SideFilesInProcess, FourthTimeIsRefusedBeforeItIsStored) {
  F294_1 = 1;
  NoSizes = 1;
  MakeInspaceTables(4);  // one record more than F 294 + 2: the count alone must stop the reading
  WriteFile("inspace", "A 1\nT 0\nT 1\nT 2\nT 3\n");
  EXPECT_EXIT(ReadSideFiles(), ::testing::ExitedWithCode(ExitStatus(-10)), "");
}

}  // namespace
