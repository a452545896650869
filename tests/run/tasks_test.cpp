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
            "on the M data sets in the control file\n\n");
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

}  // namespace
