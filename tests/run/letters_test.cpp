// Task letters whose action depends on a data set: when the data set asks for nothing, the
// letter does nothing, says so in "boogie", and the run goes on to its normal end.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

struct SkippedLetter {
  const char* name;
  std::string extra;  // task letters and data sets added to the small channel's control
  std::string logged;
};

class LetterWithNothingToDo : public ::testing::TestWithParam<SkippedLetter> {};

TEST_P(LetterWithNothingToDo, EndsNormallyAndSaysWhatWasSkipped) {
  const SkippedLetter& p = GetParam();
  ChannelCase channel;
  std::string dir = MakeTempCase(p.name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(channel));
  WriteFile(dir + "/control", ChannelControl(channel, p.extra));
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(p.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Run, LetterWithNothingToDo,
    ::testing::Values(
        SkippedLetter{"groundwater_off", "F 2 GX\n", "Task letter G: F 262 is not 1, no groundwater computed\n"},
        SkippedLetter{"soil_off", "F 2 NX\nF 248 0\n", "Task letter N: F 248 is neither 1 nor 2, nothing computed\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
