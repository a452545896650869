// Braiding statistics of a 4 x 6 box (four cross-sections of six columns): the channels of the
// six indices for shear patterns across a section, dry columns, the thalweg's sinuosity and
// its points, the drop warning, the window averages, the halt of a river without channels
// (batch and window program), and the files that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bed_fixture.h"
#include "common/batch.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/pause.h"
#include "model/runstate.h"
#include "morphology/braiding.h"
#include "morphology/channel_measures.h"

using namespace bed_test;

namespace {

BoxGrid Box;

// Columns i = 1..4, j = 1..6 of 1 m x 1 m, flat bed at 0, water 1 m deep, two cells each.
// F 368: sections from 1, lower threshold 1 Pa, T1..T3 = 2, 3, 4 Pa, at least 4 columns.
void BraidBox() {
  Box = BedBox(4, 6, 1.0, 1.0);
  F368_1 = 1;
  F368_2 = 1.0;
  F368_3 = 2.0;
  F368_4 = 3.0;
  F368_5 = 4.0;
  F368_6 = 4;
  F368Given = 1;
  F378_1 = 0;
  TimeStep = 10.0;
  stimet = 100.0;
  Iter = 5;
  PauseFlag = 0;
  Braiding = BraidingMemory{};
  for (int c = 0; c <= NoCells; ++c) Ckinen[c] = 0.0;
  for (const char* f : {"braided", "thalweg"}) std::filesystem::remove_all(TestDir() + "/" + f);
}

// Bed shear tau (Pa) of column (i, j): 300 k of its bottom cell.
void Shear(int i, int j, double tau) { Ckinen[Box.Cell(i, j, 1)] = tau / 300.0; }
void SectionShear(const std::vector<double>& tau) {
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 6; ++j) Shear(i, j, tau[j - 1]);
}

std::vector<std::vector<double>> BraidedRows() {
  std::vector<std::vector<double>> rows;
  std::istringstream in(ReadFile(TestDir() + "/braided"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<double> r(9);
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5],
                    &r[6], &r[7], &r[8]) == 9)
      rows.push_back(r);
  }
  return rows;
}

// A section carried by flow over its whole width, shear above T1, T2 and T3: one channel in
// each of the six indices, counted at its last column; a straight thalweg; both banks wet.
TEST(Braiding, FullyWetSectionCountsOneChannelInEachIndex) {
  BraidBox();
  SectionShear({5, 5, 5, 5, 5, 5});
  BraidingStatistics();
  const auto rows = BraidedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<double>{100, 1, 1, 1, 1, 1, 1, 1, 1}));
}

struct Pattern {
  const char* name;
  std::vector<double> tau;  // shear of the six columns of every section, Pa
  int minimum;              // F 368 6th
  std::vector<double> channels;  // BIactive1, 2, 3, BItotal, BIcell, BIdepth
};

// Channels per section for shear patterns across it (the same in all four sections).
TEST(Braiding, RunsOfColumnsCountByTheirCriterion) {
  const Pattern cases[] = {
      {"a run of 3 with a minimum of 4", {0.5, 5, 5, 5, 0.5, 0.5}, 4, {0, 0, 0, 0, 1, 1}},
      {"a run of 3 with a minimum of 3", {0.5, 5, 5, 5, 0.5, 0.5}, 3, {1, 1, 1, 1, 1, 1}},
      // Between the lower threshold and T1 a run neither grows nor ends.
      {"shear between the thresholds", {5, 1.5, 5, 1.5, 5, 5}, 4, {1, 1, 1, 1, 1, 1}},
      {"each threshold its own run", {2.5, 2.5, 2.5, 2.5, 3.5, 3.5}, 4, {1, 0, 0, 1, 1, 1}},
      // Shear equal to the lower threshold ends every shear run.
      {"two channels", {5, 5, 1.0, 5, 5, 0.5}, 2, {2, 2, 2, 2, 1, 1}},
      {"minimum 0 counts no empty run", {0, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 1, 1}},
  };
  for (const Pattern& c : cases) {
    SCOPED_TRACE(c.name);
    BraidBox();
    F368_6 = c.minimum;
    SectionShear(c.tau);
    BraidingStatistics();
    const auto rows = BraidedRows();
    ASSERT_EQ(rows.size(), 1u);
    for (int a = 0; a < 6; ++a) EXPECT_EQ(rows[0][1 + a], c.channels[a]) << "index " << a;
    // The channel count of the water-surface trace counts like BIactive1.
    EXPECT_NEAR(CountChannels(), c.channels[0], 1e-12);
  }
}

// A dry column (no bottom cell) ends the runs of wet columns and carries no shear; the water
// over its corners still counts for the depth index.
TEST(Braiding, DryColumnSplitsTheWetRuns) {
  BraidBox();
  F368_6 = 2;
  SectionShear({5, 5, 5, 5, 5, 5});
  for (int i = 1; i <= 4; ++i) zval[i][3][0] = 0.0;
  BraidingStatistics();
  const auto rows = BraidedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<double>{100, 2, 2, 2, 2, 2, 1, 1, 1}));
}

// The deepest column wanders j = 2, 4, 4, 2 over the sections 1 m apart: the thalweg runs
// sqrt(5) + 1 + sqrt(5) against 3 m. Each thalweg cell lies 0.1 m low and its north
// neighbour 0.05 m: the parabola through the three centre levels has its vertex 1/6 m north.
// With section 4 dry only the first two pairs count, and section 4 has no wet bank.
TEST(Braiding, ThalwegSinuosityAndPoints) {
  for (bool dry_last : {false, true}) {
    SCOPED_TRACE(dry_last);
    BraidBox();
    F378_1 = 1;
    SectionShear({5, 5, 5, 5, 5, 5});
    const int jt[5] = {0, 2, 4, 4, 2};
    for (int i = 1; i <= 4; ++i) {
      Czcenter[Box.Cell(i, jt[i], 1)] -= 0.1;
      Czcenter[Box.Cell(i, jt[i] + 1, 1)] -= 0.05;
    }
    if (dry_last)
      for (int j = 1; j <= 6; ++j) zval[4][j][0] = 0.0;
    BraidingStatistics();
    const auto rows = BraidedRows();
    ASSERT_EQ(rows.size(), 1u);
    const double sinuosity = dry_last ? (std::sqrt(5.0) + 1.0) / 2.0 : (2.0 * std::sqrt(5.0) + 1.0) / 3.0;
    EXPECT_NEAR(rows[0][7], sinuosity, 1e-6);
    EXPECT_EQ(rows[0][8], dry_last ? 0.75 : 1.0);
    std::string expected = "\n\nTime 100.000000 sec.\n";
    char line[100];
    for (int i = 1; i <= (dry_last ? 3 : 4); ++i) {
      std::snprintf(line, sizeof line, "%lf %lf %lf\n", i - 0.5, jt[i] - 0.5 + 1.0 / 6.0, -0.1);
      expected += line;
    }
    EXPECT_EQ(ReadFile(TestDir() + "/thalweg"), expected);
  }
}

// BIactive1 falling below a third of the call before is logged with the water levels at the
// ends of the middle grid line; a fall to one half is not.
TEST(Braiding, DropInTheActiveIndexIsLogged) {
  BraidBox();
  SectionShear({5, 5, 5, 5, 5, 5});
  BraidingStatistics();
  for (int i = 2; i <= 4; ++i)
    for (int j = 1; j <= 6; ++j) Shear(i, j, 1.5);  // BIactive1 1 -> 0.25, BItotal stays 1
  BraidingStatistics();
  EXPECT_NE(TestLog().find("Drop in BI index, 1.000000 -> 0.250000, wl downstream 1.000000, wl upstream 1.000000\n\n"),
            std::string::npos)
      << TestLog();
  BraidBox();
  SectionShear({5, 5, 5, 5, 5, 5});
  BraidingStatistics();
  for (int j = 1; j <= 6; ++j) Shear(3, j, 1.5), Shear(4, j, 1.5);  // 1 -> 0.5
  BraidingStatistics();
  EXPECT_EQ(TestLog().find("Drop in BI index"), std::string::npos) << TestLog();
}

// Window sums of BIactive1 over 0..252000 s, ..504000 s and later, divided by the 252 calls
// of a window at 10 s steps and written once, by the call strictly within 1 s of 756000 s.
TEST(Braiding, WindowAveragesAtTheEndOfTheThirdWindow) {
  BraidBox();
  SectionShear({5, 5, 5, 5, 5, 5});
  for (double t : {100.0, 251999.0, 300000.0, 756000.5, 756001.0}) {
    stimet = t;
    BraidingStatistics();
  }
  const std::string text = ReadFile(TestDir() + "/braided");
  const size_t at = text.find("Averaged BI: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at), "Averaged BI: 0.007937 0.003968 0.003968\n756001.000000 1.000000 1.000000 1.000000 "
                             "1.000000 1.000000 1.000000 1.000000 1.000000\n");
}

// A river without a channel after step 10: the row is written, then the halt. Without a
// window the run ends with -1 and the reason in the log; at step 10 it goes on.
TEST(Braiding, NoChannelLeftHaltsTheRun) {
  BraidBox();
  Iter = 10;
  BraidingStatistics();
  EXPECT_EQ(PauseFlag.load(), 0);
  Iter = 11;
  EXPECT_EXIT(BraidingStatistics(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(TestLog().find("PauseFlag = 111, BI problem\n"), std::string::npos) << TestLog();
  EXPECT_EQ(BraidedRows().size(), 2u);
}

// In the window program the worker stays halted with the status text and PauseFlag 111.
TEST(Braiding, NoChannelLeftParksTheWorkerOfTheWindowProgram) {
  BraidBox();
  Iter = 11;
  EXPECT_EXIT(
      {
        MarkWindowThread();
        std::atomic<bool> returned{false};
        std::thread worker([&] {
          BraidingStatistics();
          returned = true;
        });
        worker.detach();
        for (int k = 0; k < 10000 && PauseFlag.load() != 111; ++k)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        _exit(PauseFlag.load() == 111 && !returned && GetStatusText() == "PauseFlag = 111, BI problem" ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(Braiding, FilesThatCannotBeOpenedEndTheRun) {
  for (const char* name : {"braided", "thalweg"}) {
    SCOPED_TRACE(name);
    BraidBox();
    F378_1 = 1;
    SectionShear({5, 5, 5, 5, 5, 5});
    std::filesystem::create_directory(TestDir() + "/" + name);
    EXPECT_EXIT(BraidingStatistics(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
    EXPECT_NE(TestLog().find(std::string("Error in opening ") + name + " file\n\n"), std::string::npos) << TestLog();
    std::filesystem::remove_all(TestDir() + "/" + name);
  }
}

}  // namespace
