// The run driver's end check, seen in-process, and the same refusal in a run: a time series in
// "timei" beside M data sets is refused before the first task letter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/batch.h"
#include "control/params.h"
#include "control/timei.h"
#include "model/runstate.h"
#include "run/tasks.h"

namespace {

TEST(FinishRunChecks, SedimentInflowFromBothSourcesEndsWithMinus6) {
  std::string dir = MakeTempCase("both");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  FlagTSC = 1;
  TimeiSedimentInflow = 1;
  MCount = 1;
  EXPECT_EXIT(FinishRunChecks(), ::testing::ExitedWithCode(ExitStatus(-6)), "");
  EXPECT_EQ(ReadFile("boogie"),
            "Error: Sediment inflow can not be specified in both the timei file and\n"
            "on the M data sets in the control file\n\n"
            "M: read 1 data set, rule broken: none while the timei file gives the sediment inflow (its sediment "
            "series)\n");
  for (int* flag : {&FlagTSC, &TimeiSedimentInflow, &MCount}) {
    *flag = 0;
    EXPECT_EQ(FinishRunChecks(), 0);
    *flag = 1;
  }
}

// The sediment example with group discharges in "timei" (D records) beside its M data set:
// the run ends with -6 and the message before the sediment loop starts, with or without X
// (which used to end the process first, with 0, the M constant booked).
TEST(SedimentInflowTwice, RefusedBeforeAnyFlow) {
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
  for (const char* letters : {"URSX", "URS"}) {
    const std::string dir = MakeTempCase("both-run");
    for (const char* name : {"unstruc", "result", "bedres"}) WriteFile(dir + "/" + name, ReadFile(src + name));
    std::string control = ReadFile(src + "control");
    const size_t at = control.find("F 2 URSX");
    ASSERT_NE(at, std::string::npos);
    control.replace(at, 8, std::string("F 2 ") + letters);
    WriteFile(dir + "/control", control);
    WriteFile(dir + "/timei", "D 0 0.1 0.1 0 0 0 0 0 0 0\nD 1000 0.1 0.1 0 0 0 0 0 0 0\n");
    EXPECT_EQ(RunBatch(dir), ExitStatus(-6)) << letters;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error: Sediment inflow can not be specified in both the timei file and\n"
                       "on the M data sets in the control file\n"),
              std::string::npos)
        << letters << "\n"
        << log;
    EXPECT_EQ(log.find("Def2,PST"), std::string::npos) << letters << ": the sediment loop ran";
  }
}

// Every record kind of "timei" that carries concentrations counts as sediment inflow beside the
// M data sets: I and J records (with F 37 set) were dropped without a word and the M constants
// booked, exit 0, and so were C records (the concentrations of steps given by other records).
// The message says what the file holds; a series of discharges alone is refused by the same
// check, and its message says that the file gives discharges only. The pair is refused before
// the first task letter, with nothing read or written: it was refused only once "timei" was read
// before the sediment loop, after the grid (U) and the restart files (R) had been read.
TEST(SedimentInflowTwice, EveryRecordKindIsNamed) {
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
  const struct {
    const char* timei;
    const char* line;
  } cases[] = {
      {"I 0 0.1 0.1 0.2 0.2 0.0004\nI 1000 0.1 0.1 0.2 0.2 0.0004\n",
       "The timei file gives sediment concentrations on its I records\n"},
      {"J 0 0.1 0.1 0.2 0.2 10 0.0004\nJ 1000 0.1 0.1 0.2 0.2 10 0.0004\n",
       "The timei file gives sediment concentrations on its J records\n"},
      {"D 0 0.1 0.1 0 0 0 0 0 0 0\nD 1000 0.1 0.1 0 0 0 0 0 0 0\n", "The timei file gives group discharges only (D records)"},
      {"H 0 0.2 0.2\nH 1000 0.2 0.2\nC 0 0.0004\nC 1000 0.0004\n",
       "The timei file gives sediment concentrations on its C records\n"},
      {"N 0 10 0.1 0.1 0 0 0 0 0 0 0 0.0004\nN 1000 10 0.1 0.1 0 0 0 0 0 0 0 0.0004\n",
       "The timei file gives sediment concentrations on its N records\n"},
      {"H 0 0.2 0.2\nH 1000 0.2 0.2\nQ 0 0.1 0.1 0 0 0 0 0 0 0\nQ 1000 0.1 0.1 0 0 0 0 0 0 0\n",
       "The timei file gives group discharges only (Q records)"},
  };
  for (const auto& c : cases) {
    const std::string dir = MakeTempCase("both-kinds");
    for (const char* name : {"unstruc", "result", "bedres"}) WriteFile(dir + "/" + name, ReadFile(src + name));
    WriteFile(dir + "/control", ReadFile(src + "control"));
    WriteFile(dir + "/timei", c.timei);
    EXPECT_EQ(RunBatch(dir), ExitStatus(-6)) << c.timei;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find(c.line), std::string::npos) << c.timei << log;
    EXPECT_EQ(log.find("Def2,PST"), std::string::npos) << c.timei << ": the sediment loop ran";
    EXPECT_EQ(log.find("In ReadUnstructure"), std::string::npos) << c.timei << ": task U ran";
    EXPECT_EQ(log.find("cell values from result file"), std::string::npos) << c.timei << ": task R ran";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 6u) << c.timei << ": a file was written besides \"boogie\"";
  }
}

// M records in "timei" beside the M data sets are not refused: the water-quality constituents
// take their M values as the M data sets' course in time, the sediment inflow keeps the M data
// sets' constants. It did so without a word of the series it had read; the log now says so,
// with the first M value that differs. The inflow booked is the constant's, by hand 0.1 m3/s x
// 0.00073 x 60 s x 2650 kg/m3 = 11.607 kg over 6 steps of 10 s, where the records' 0.0004 would
// have booked 6.36 kg.
TEST(SedimentInflowTwice, MRecordsBesideMDataSetsAreNamed) {
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
  const std::string dir = MakeTempCase("m-records");
  for (const char* name : {"unstruc", "result", "bedres"}) WriteFile(dir + "/" + name, ReadFile(src + name));
  std::string control = ReadFile(src + "control");
  const size_t at = control.find("K 1 60\n");
  ASSERT_NE(at, std::string::npos);
  control.replace(at, 7, "K 1 6\n");
  WriteFile(dir + "/control", control);
  WriteFile(dir + "/timei", "M 0 10 0.0004\nM 1000 10 0.0004\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Note: the timei file holds 2 M records beside the M data sets of the sediment inflow. Their "
                     "times and time steps set the steps of the morphology loop, but the sediment inflow keeps the "
                     "constant concentrations of the M data sets and does not follow the M values of the records: M "
                     "1 1 gives 0.00073, the M record at 0 s 0.0004. To give the sediment inflow a course in time, "
                     "leave out the M data sets and give the concentrations on I or J records\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Note: the timei file holds"), log.rfind("Note: the timei file holds"));
  const size_t last = log.rfind("Continuity: Bedchange ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(log.find("Inflow 11.607 kg", last), std::string::npos) << log.substr(last, 200);
}

}  // namespace
