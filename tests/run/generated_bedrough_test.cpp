// Task Y (the grid generated from "koosurf") takes the bed roughness of "bedrough" as a grid
// read from "unstruc" does: with F 90 1 the file gives each column its roughness, a missing
// file ends the run -5, a damaged one is refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

// Every column of the 4 x 3 channel (i = 2..5, j = 2..4) with the roughness height ks.
std::string WholeBedrough(double ks) {
  std::string out;
  char line[64];
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 4; ++j) {
      std::snprintf(line, sizeof line, "B %d %d %g\n", i, j, ks);
      out += line;
    }
  return out;
}

struct Outcome {
  int exit = -1000;
  std::string log;
  std::vector<std::vector<double>> cells;
};

// The generated channel with the extra lines, and "bedrough" when text is not null.
Outcome Generated(const std::string& extra, const char* bedrough) {
  const ChannelCase c = FourByThreeChannel();
  const std::string dir = MakeTempCase("generated-bedrough");
  WriteFile(dir + "/control", GeneratedChannelControl(c, "F 2 YW\nF 70 1\nF 263 2 1\nK 1 300\n" + extra));
  WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
  if (bedrough) WriteFile(dir + "/bedrough", bedrough);
  Outcome r;
  r.exit = RunBatch(dir, 120);
  r.log = ReadFile(dir + "/boogie");
  r.cells = ResultCells(dir + "/result.end");
  return r;
}

}  // namespace

// F 90 1 with a file that gives every column 0.05 m: the flow is the flow of F 16 0.05 without
// the file, though F 16 says 0.01 m (before, the file was not read and the roughness of every
// cell was 0: the first iteration gave a NaN residual and the run ended -1).
TEST(GeneratedGridBedrough, FileGivesEveryColumnItsRoughness) {
  const Outcome file = Generated("F 16 0.01\nF 90 1\n", WholeBedrough(0.05).c_str());
  ASSERT_EQ(file.exit, 0) << file.log;
  EXPECT_NE(file.log.find("Have read 12 roughness points from bedrough file"), std::string::npos);
  const Outcome plain = Generated("F 16 0.05\n", nullptr);
  ASSERT_EQ(plain.exit, 0) << plain.log;
  const Outcome smooth = Generated("F 16 0.01\n", nullptr);
  ASSERT_EQ(smooth.exit, 0) << smooth.log;
  ASSERT_FALSE(file.cells.empty());
  ASSERT_EQ(file.cells.size(), plain.cells.size());
  ASSERT_EQ(file.cells.size(), smooth.cells.size());
  double same = 0.0, apart = 0.0;
  for (size_t c = 0; c < file.cells.size(); ++c)
    for (int m = 0; m < 6; ++m) {
      same = std::max(same, std::fabs(file.cells[c][m] - plain.cells[c][m]));
      apart = std::max(apart, std::fabs(file.cells[c][m] - smooth.cells[c][m]));
    }
  EXPECT_EQ(same, 0.0);
  EXPECT_GT(apart, 1e-6);
}

// A missing or damaged file under task Y ends the run as under task U.
TEST(GeneratedGridBedrough, MissingOrDamagedFileIsRefused) {
  struct Row {
    const char* name;
    const char* extra;
    const char* file;  // null: no "bedrough"
    int code;
    const char* message;
  };
  const Row rows[] = {
      {"missing with F 90 1", "F 90 1\n", nullptr, -5, "Error: bedrough file not found when using F 90 1\n\n"},
      {"not a number", "F 90 1\n", "B 3 3 nan\n", 1, "Error in file bedrough, line 1: 'nan' is not a finite number"},
      {"roughness of 0 without F 90", "", "B 3 3 0.1\nB 3 4 0\n", 1,
       "Error in file bedrough, line 2: roughness height 0 is not above 0"},
  };
  for (const Row& r : rows) {
    const Outcome run = Generated(r.extra, r.file);
    EXPECT_EQ(run.exit, ExitStatus(r.code)) << r.name << "\n" << run.log;
    EXPECT_NE(run.log.find(r.message), std::string::npos) << r.name << "\n" << run.log;
    EXPECT_TRUE(run.cells.empty()) << r.name;
  }
}
