// Restarts of the example channel from its converged state, through korvu-batch: the full
// state written by task J and read by task B, and the result file read by task R.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The control of the example channel (80 x 8 columns of 10 cells, 0.8 m3/s, rigid lid) with
// its task letters replaced.
std::string ChannelControl(const std::string& letters) {
  return "T Straight channel 40 m x 4 m x 0.4 m, 0.8 m3/s, rigid lid, Strickler 50\n"
         "G 1 82 10 11 1\n"
         "F 2 " + letters + "\n"
         "F 70 1\n"
         "K 1 12000\n"
         "W 1 50\n";
}

std::string NewCase(const std::string& name, const std::string& letters,
                    const std::map<std::string, std::string>& files) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/control", ChannelControl(letters));
  for (const auto& [file, text] : files) WriteFile(dir + "/" + file, text);
  return dir;
}

// The outer iteration at which a result file was written.
int ResultIteration(const std::string& path) {
  const std::string text = ReadFile(path);
  const size_t k = text.find("Results, iter = ");
  return k == std::string::npos ? -1 : std::atoi(text.c_str() + k + 16);
}

TEST(FullStateRestart, ConvergedChannelContinuesFromItsSavedState) {
  // From rest: converge, write the full state (J) and, at convergence, "result.end".
  const std::string unstruc = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/channel/unstruc");
  ASSERT_FALSE(unstruc.empty());
  const std::string rest = NewCase("rest", "UWJX", {{"unstruc", unstruc}});
  ASSERT_EQ(RunBatch(rest), 0) << Tail(rest + "/boogie", 600);
  const int fromRest = ResultIteration(rest + "/result.end");
  ASSERT_GT(fromRest, 1000);
  const std::string alldata = ReadFile(rest + "/alldata.0");
  ASSERT_FALSE(alldata.empty());

  // Read back and written at once: the cell values of the converged run exactly (the full
  // state holds every digit, down to the smallest epsilon), and the same full-state file again.
  const std::string back = NewCase("back", "BMJX", {{"alldata", alldata}});
  ASSERT_EQ(RunBatch(back), 0) << Tail(back + "/boogie", 600);
  const auto original = ResultCellValues(rest + "/result.end");
  const auto restored = ResultCellValues(back + "/result.end");
  ASSERT_EQ(original.size(), 6400u);
  ASSERT_EQ(restored.size(), original.size());
  double largest = 0.0;
  for (const auto& [c, v] : original)
    for (int k = 0; k < 6; ++k) largest = std::max(largest, std::fabs(v[k] - restored.at(c)[k]));
  EXPECT_EQ(largest, 0.0);
  EXPECT_EQ(ReadFile(back + "/alldata.0"), alldata);

  // Continued from the full state: converged in a few outer iterations.
  const std::string cont = NewCase("continued", "BWX", {{"alldata", alldata}});
  ASSERT_EQ(RunBatch(cont), 0) << Tail(cont + "/boogie", 600);
  const int continued = ResultIteration(cont + "/result.end");
  EXPECT_GT(continued, 0);
  EXPECT_LT(continued, 0.05 * fromRest) << continued << " of " << fromRest;

  // Continued from the result file (no "bedres": the grid stays as read).
  const std::string restart =
      NewCase("restart", "URWX", {{"unstruc", unstruc}, {"result", ReadFile(rest + "/result.end")}});
  ASSERT_EQ(RunBatch(restart), 0) << Tail(restart + "/boogie", 600);
  const int restarted = ResultIteration(restart + "/result.end");
  EXPECT_GT(restarted, 0);
  EXPECT_LT(restarted, 0.05 * fromRest) << restarted << " of " << fromRest;
  std::printf("from rest %d outer iterations; full state read back within %.3g; continued %d, restarted %d\n",
              fromRest, largest, continued, restarted);
}

TEST(TaskLetters, FullStateAndBedInterpolationLetters) {
  // Without "alldata" the task list ends as for a missing grid file.
  std::string dir = NewCase("noalldata", "BX", {});
  EXPECT_EQ(RunBatch(dir), 1);
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"), "Error, have not been able to open alldata file\n"));
  // The bed interpolation runs (here on a grid without blocks: it reads the points only).
  dir = NewCase("interpolate", "VX", {{"geodatn", "1 2 3\n4 5 6\n"}});
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie.bed"), "Number of points read from geodata file: 2\n"));
}

}  // namespace
