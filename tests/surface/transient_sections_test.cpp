// The sections of a transient run of the flux level change (F 36 5), judged by the balance of the
// written state over the run: the water through each grid line against what the groups let in
// and out upstream of it less what the columns upstream of it gained. A channel of 30 x 7 grid
// points, 2 m x 1 m columns, bed 9.4 m falling 1/1000, water at 10.0 m, 60 steps of 1 s. With
// 0.2 m3/s in and 1.5 m3/s out the levels lose the 78 m3 that leave, but from every column
// while the grid lines carry 0.2 m3/s: the water balance held and "boogie" said nothing of the
// sections. The balance now judges them: the run stops (exit -1) naming F 36 = 5, the line and
// the figure and a balance method to take instead. With 0.2 m3/s in and out the rule keeps its
// sections to rounding and the run ends 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"

namespace {

struct SectionsRow {
  const char* name;
  const char* outflow;
  bool holds;
};

class FluxLevelSections : public ::testing::TestWithParam<SectionsRow> {};

TEST_P(FluxLevelSections, BalanceJudgesTheSectionsOverTheRun) {
  const SectionsRow& row = GetParam();
  const std::string dir = MakeTempCase("flux-sections");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 7; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.000000\n", i, j, (i - 1) * 2.0, (j - 1) * 1.0,
                    9.4 - 0.001 * (i - 1) * 2.0);
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/control", std::string("T flux sections\nG 1 32 9 6 1\nF 2 YWHX\nF 314 1 1\nW 1 40\nF 36 5\n"
                                          "F 33 1 10\nF 105 1\nK 1 60\nF 91 10 4\nF 237 1 0.2\nF 237 2 ") +
                                  row.outflow + "\nF 224 1e9\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n");
  EXPECT_EQ(RunBatch(dir), row.holds ? 0 : ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("\nwater sections ");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  double figure = 0.0, limit = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "\nwater sections %lf %% %lf %%", &figure, &limit), 2) << log.substr(at, 200);
  const std::string verdict = log.substr(at, log.find('\n', at + 1) - at);
  if (row.holds) {
    EXPECT_LT(std::fabs(figure), 1e-3);
    EXPECT_NE(verdict.find(": holds"), std::string::npos) << verdict;
  } else {
    // The section before the outflow column: 0.2095 m3/s through it, 1.196 m3/s lost upstream.
    EXPECT_GT(std::fabs(figure), 100.0);
    EXPECT_NE(verdict.find("section i = 28: FAILS"), std::string::npos) << verdict;
    const size_t stop = log.find("Balance failed: water sections");
    ASSERT_NE(stop, std::string::npos) << Tail(dir + "/boogie", 1500);
    const std::string message = log.substr(stop, log.find('\n', stop) - stop);
    EXPECT_NE(message.find("section i = 28"), std::string::npos) << message;
    EXPECT_NE(message.find("F 36 = 5 does not keep the discharge of the sections"), std::string::npos) << message;
    EXPECT_NE(message.find("F 36 11 to 19"), std::string::npos) << message;
  }
}

const SectionsRow kRows[] = {{"InEqualsOut", "0.2", true}, {"Draining", "1.5", false}};

INSTANTIATE_TEST_SUITE_P(Channel, FluxLevelSections, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
