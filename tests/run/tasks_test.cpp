// The run driver's end check, seen in-process, and the same refusal in a run: a time series in
// "timei" beside M data sets is refused as soon as "timei" is read, before any flow.
#include <gtest/gtest.h>
#include <unistd.h>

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
// booked, exit 0. The message says what the file holds; a series of discharges alone is refused
// by the same check, and its message says that the file gives discharges only.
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
  }
}

}  // namespace
