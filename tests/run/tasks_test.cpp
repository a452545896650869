// The run driver's end check, seen in-process.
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

}  // namespace
