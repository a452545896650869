// The morphology loop's calls of the braiding and dune statistics in a sediment run of the
// small channel: one "braided" row every 100 steps, the halt of a river without a channel, and
// one "dune" row per F 370 interval.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

constexpr const char* kRun = "F 37 2\nF 33 10 20\nF 255 2\n";

std::vector<std::vector<double>> NumberRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> r;
    double x;
    while (words >> x) r.push_back(x);
    if (!r.empty() && words.eof()) rows.push_back(r);
  }
  return rows;
}

// Thresholds far below the channel's shear: every section of the 2 columns is one channel.
TEST(StatisticsRun, BraidedRowEveryHundredSteps) {
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 200\nF 368 2 1e-9 1e-9 1e-9 1e-9 1\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string text = ReadFile(dir + "/braided");
  EXPECT_EQ(text.rfind("Time, BIactive1, BIactive2, BIactive3,   BItotal,  BIcell,  BIdepth, sinuosity, sidesfrac\n\n", 0),
            0u)
      << text;
  const auto rows = NumberRows(text);
  ASSERT_EQ(rows.size(), 2u) << text;
  for (size_t n = 0; n < 2; ++n) {
    ASSERT_EQ(rows[n].size(), 9u);
    EXPECT_NEAR(rows[n][0], 1000.0 * (n + 1), 1e-6);
    for (int a = 1; a <= 6; ++a) EXPECT_EQ(rows[n][a], 1.0) << "index " << a;
  }
}

// Shear thresholds no column reaches: at step 100 no channel is left, the run ends with -1
// after the row and the halt's text.
TEST(StatisticsRun, NoChannelLeftEndsTheBatchRun) {
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 200\nF 368 2 1000 2000 3000 4000 1\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  EXPECT_TRUE(EndsWith(ReadFile(dir + "/boogie"), "PauseFlag = 111, BI problem\n")) << Tail(dir + "/boogie", 2000);
  const auto rows = NumberRows(ReadFile(dir + "/braided"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][4], 0.0);
}

// F 370 every step along grid line 2 of the flat channel: three rows without dunes.
TEST(StatisticsRun, DuneRowEveryInterval) {
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 3\nF 370 1 1 9 2 2\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string text = ReadFile(dir + "/dune");
  EXPECT_EQ(text.rfind("Time,  depth,  duneheight, dunelength, dunespeed, K_A, alpha_diff\n", 0), 0u) << text;
  const auto rows = NumberRows(text);
  ASSERT_EQ(rows.size(), 3u) << text;
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_NEAR(rows[n][0], 10.0 * (n + 1), 1e-6);
    EXPECT_EQ(rows[n][2], 0.0);
  }
  EXPECT_TRUE(FileExists(dir + "/dunediff"));
  EXPECT_TRUE(FileExists(dir + "/dunevert"));
}

}  // namespace
