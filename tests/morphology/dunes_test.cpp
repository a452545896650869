// Dune statistics along a grid line of a box: a sine-shaped bed over a flat initial bed gives
// dunes of one wavelength and the sine's height, a flat bed gives none; the exchange, the
// depth and the diffusion against hand values; the migration of the crests; the rewritten
// profile file; the two variants; and the line checks and files that cannot be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bed_fixture.h"
#include "common/batch.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "morphology/dunes.h"

using namespace bed_test;

namespace {

constexpr double kDx = 0.5;
constexpr double kHeight = 0.1;       // crest to trough, m
constexpr int kWavelength = 8;        // grid spacings
constexpr double kVerticalFlow = 0.01;  // m/s through every face

double Sine(int i, int shift = 0) {
  return 0.5 * kHeight * std::sin(2.0 * M_PI * (i - shift) / kWavelength);
}

std::vector<std::vector<double>> Rows(const std::string& file) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(ReadFile(TestDir() + "/" + file));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> r;
    double x;
    while (words >> x) r.push_back(x);
    if (!r.empty()) rows.push_back(r);
  }
  return rows;
}

// A box of 28 x 3 columns of 0.5 m x 1 m, two cells per column under a flat water surface at
// 1 m, bed levels bed(i); the initial bed is flat at 0. The line runs over the grid points
// i = 1..26 of grid line j = 2, with a window of 2 points. The flow: velocity 1 m/s along i,
// eddy viscosity 1 Pa s, 0.01 m/s through every face. A fresh process for the statistics.
BoxGrid DuneBox(std::function<double(int, int)> bed) {
  BoxGrid g = BedBox(28, 3, kDx, 1.0, bed, 1.0, 2);
  for (int i = 0; i <= 28; ++i)
    for (int j = 0; j <= 3; ++j) Surfaces[0][i][j] = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 1.0;
    Cgamma[c] = 1.0;
    Ckinen[c] = 0.01;
    Cepsilon[c] = 0.001;
  }
  for (int f = 1; f <= NoSurfaces; ++f) Fflux[f] = 1000.0 * Fareas[f] * kVerticalFlow;
  F370_1 = 10;
  F370_2 = 1;
  F370_3 = 26;
  F370_4 = 2;
  F370_5 = 2;
  F439Option = 0;
  TimeStep = 5.0;
  stimet = 50.0;
  DuneCallCount = 0;
  DuneTotal = 0;
  DuneTroughLevel = 0.0;
  for (const char* f : {"dune", "dunediff", "dunevert"}) std::filesystem::remove_all(TestDir() + "/" + f);
  return g;
}

// Crests on the grid points 2, 10, 18 and 26: three full dunes of 8 spacings and the sine's
// height; the depth, the exchange K_A and alpha against their hand values.
TEST(Dunes, SineBedGivesDunesOfItsWavelengthAndHeight) {
  DuneBox([](int i, int) { return Sine(i); });
  // A water surface falling 0.001 per metre: the slope between the first and the last crest.
  for (int i = 0; i <= 28; ++i)
    for (int j = 0; j <= 3; ++j) zval[i][j][znumber] = 1.0 - 0.001 * xcoord[i][j];
  DuneStatistics();
  ASSERT_EQ(LastDunes.size(), 3u);
  for (size_t n = 0; n < LastDunes.size(); ++n) {
    const DuneRecord& d = LastDunes[n];
    SCOPED_TRACE(n);
    EXPECT_EQ(d.crest, 2 + 8 * static_cast<int>(n));
    EXPECT_NEAR(d.length, kWavelength * kDx, 1e-9);
    EXPECT_NEAR(d.height, kHeight, 1e-9);
    // Over one wavelength the bed averages 0: the cells below the top cell fill half the 1 m.
    EXPECT_NEAR(d.depth, 0.5, 1e-9);
    EXPECT_NEAR(d.velocity, 1.0, 1e-12);
    // Mean half height 0.25 m times 0.01 m/s, over velocity times height.
    EXPECT_NEAR(d.exchange, 0.25 * kVerticalFlow / (1.0 * kHeight), 1e-9);
    // Kinematic eddy viscosity 0.001 m2/s over u* D, u* = sqrt(g D S).
    EXPECT_NEAR(d.alpha, 0.001 / (std::sqrt(9.81 * 0.5 * 0.001) * 0.5), 1e-9);
  }
  const auto diff = Rows("dunediff");
  ASSERT_EQ(diff.size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    ASSERT_EQ(diff[n].size(), 10u);
    EXPECT_EQ(diff[n][5], 0.1);           // height
    EXPECT_EQ(diff[n][6], 4.0);           // length
    EXPECT_EQ(diff[n][8], 50.0);          // time
    EXPECT_EQ(diff[n][9], n + 1.0);       // dune number
  }
  const auto dune = Rows("dune");
  ASSERT_EQ(dune.size(), 1u);
  ASSERT_EQ(dune[0].size(), 7u);
  EXPECT_EQ(dune[0][0], 50.0);
  EXPECT_EQ(dune[0][1], 0.5);
  EXPECT_EQ(dune[0][2], 0.1);
  EXPECT_EQ(dune[0][3], 4.0);
  EXPECT_EQ(dune[0][4], 0.0);  // no crest of a call before
  EXPECT_EQ(dune[0][5], 0.025);
}

// A flat bed: every point is a trough, no dune; the row of the call holds zeros.
TEST(Dunes, FlatBedCountsNoDuneAndWritesZeros) {
  DuneBox(nullptr);
  DuneStatistics();
  EXPECT_TRUE(LastDunes.empty());
  for (int i = 1; i <= 26; ++i) EXPECT_EQ(DuneFlag[i], -1) << i;
  EXPECT_TRUE(Rows("dunediff").empty());
  EXPECT_EQ(ReadFile(TestDir() + "/dune"),
            "Time,  depth,  duneheight, dunelength, dunespeed, K_A, alpha_diff\n"
            "50.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n");
  EXPECT_EQ(ReadFile(TestDir() + "/dunevert"), "\nVertical distribution of diffusion parameter [-]:\n");
}

// The bed moves one spacing downstream between two calls 10 steps of 5 s apart: the three
// crests found again moved 0.5 m, a speed of 0.5 m / 50 s.
TEST(Dunes, CrestsMovingDownstreamGiveTheMigrationSpeed) {
  DuneBox([](int i, int) { return Sine(i); });
  DuneStatistics();
  for (int i = 0; i <= 28; ++i)
    for (int j = 0; j <= 3; ++j) zval[i][j][1] = Sine(i, 1);
  stimet = 100.0;
  DuneStatistics();
  const auto dune = Rows("dune");
  ASSERT_EQ(dune.size(), 2u);
  EXPECT_EQ(dune[0][4], 0.0);
  EXPECT_EQ(dune[1][4], 0.01);
  EXPECT_EQ(DuneCallCount, 2);
  EXPECT_EQ(DuneTotal, 6);
}

// "dunevert" is rewritten at every call with the mean over all dunes so far: 0.025 per dune
// at the first call (the bottom level's exchange 0.01 x 0.25 m per unit velocity and
// height), then 0.05 per dune with the vertical flow doubled: (3 x 0.025 + 3 x 0.05) / 6.
TEST(Dunes, ProfileFileIsRewrittenWithTheMeanOverAllDunes) {
  DuneBox([](int i, int) { return Sine(i); });
  DuneStatistics();
  EXPECT_EQ(ReadFile(TestDir() + "/dunevert"), "\nVertical distribution of diffusion parameter [-]:\n1 2.500000e-02\n");
  for (int f = 1; f <= NoSurfaces; ++f) Fflux[f] *= 2.0;
  DuneStatistics();
  EXPECT_EQ(ReadFile(TestDir() + "/dunevert"), "\nVertical distribution of diffusion parameter [-]:\n1 3.750000e-02\n");
  EXPECT_NEAR(DuneProfileSum[1], 3 * 0.025 + 3 * 0.05, 1e-12);
}

// With F 439 the row carries the mean deposition at the two ends as well.
TEST(Dunes, MeanDepositionColumnsWithF439) {
  DuneBox(nullptr);
  F439Option = 1;
  MeanDepositionDown = 0.25;
  MeanDepositionUp = 0.125;
  DuneStatistics();
  EXPECT_EQ(ReadFile(TestDir() + "/dune"),
            "Time,   depth,  duneheigh,  dunelength, dunespeed, K_A, alpha_diff, bech1, bech2\n"
            "50.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.250000 0.125000\n");
}

// The variant with gradient weights 0.5 |(a + a_above) / (a - a_above)| of the exchange: the
// velocity 1 and 2 m/s in the bottom and top cells weight it by 1.5, k 0.01 and 0.03 by 1,
// epsilon 0.001 and 0.004 by 5/6, against K_A = 0.025 unweighted.
TEST(Dunes, GradientVariantWeightsTheExchange) {
  DuneBox([](int i, int) { return Sine(i); });
  for (int c = 1; c <= NoCells; ++c) {
    const bool bottom = Ccellt[c] > 0;
    Cxvel[c] = bottom ? 1.0 : 2.0;
    Ckinen[c] = bottom ? 0.01 : 0.03;
    Cepsilon[c] = bottom ? 0.001 : 0.004;
  }
  DuneStatisticsGradients();
  const std::string text = ReadFile(TestDir() + "/dune");
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "Time,  depth,  duneheight, dunelength, dunespeed, K_A, K_k, K_eps, alpha_diff\n");
  const auto dune = Rows("dune");
  ASSERT_EQ(dune.size(), 1u);
  ASSERT_EQ(dune[0].size(), 9u);
  EXPECT_EQ(dune[0][5], 0.0375);
  EXPECT_EQ(dune[0][6], 0.025);
  EXPECT_EQ(dune[0][7], 0.020833);
  EXPECT_EQ(Rows("dunediff").size(), 3u);
}

// The section variant: heights and lengths in units of the mean depth 0.5 m, and the
// exchange over velocity and depth.
TEST(Dunes, SectionVariantMakesTheDunesDimensionless) {
  DuneBox([](int i, int) { return Sine(i); });
  DuneStatisticsSection();
  const auto diff = Rows("dunediff");
  ASSERT_EQ(diff.size(), 3u);
  ASSERT_EQ(diff[0].size(), 9u);
  EXPECT_EQ(diff[0][0], 0.005);  // 0.0025 / (1 x 0.5)
  EXPECT_EQ(diff[0][4], 0.2);    // 0.1 / 0.5
  EXPECT_EQ(diff[0][5], 8.0);    // 4 / 0.5
  const auto dune = Rows("dune");
  ASSERT_EQ(dune.size(), 1u);
  EXPECT_EQ(dune[0], (std::vector<double>{50.0, 0.5, 0.2, 8.0, 0.0, 0.005}));
}

struct BadLine {
  const char* name;
  void (*routine)();
  int i1, i2, j, levels;
  const char* message;
};

// Lines that do not fit the tables or the grid end the run with -1 before any file is written.
TEST(Dunes, LinesOutsideTheTablesEndTheRun) {
  const BadLine cases[] = {
      {"beyond the flags", DuneStatistics, 1, 8999, 2, 0,
       "Error in F 370 data set. Recompile if the grid has more than 9000 profiles\n"},
      {"gradients", DuneStatisticsGradients, 1, 4999, 2, 0,
       "Error in F 370 data set. Recompile if the grid has more than 5000 profiles\n"},
      {"section", DuneStatisticsSection, 1, 5002, 2, 0,
       "Error in F 370 data set. Recompile if the section has more than 5000 cells\n"},
      {"levels", DuneStatistics, 1, 26, 2, 900,
       "Error in F 370 data set: the dune statistics hold 899 levels, the grid has 900 (znumber)\n"},
      {"outside the grid", DuneStatistics, 1, 60, 2, 0,
       "Error in F 370 data set: the line from grid point (1, 2) to (60, 2) lies outside the grid\n"},
      {"line j outside", DuneStatistics, 1, 26, 70, 0,
       "Error in F 370 data set: the line from grid point (1, 70) to (26, 70) lies outside the grid\n"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.name);
    DuneBox([](int i, int) { return Sine(i); });
    F370_2 = c.i1;
    F370_3 = c.i2;
    F370_4 = c.j;
    EXPECT_EXIT(
        {
          if (c.levels) znumber = c.levels;
          c.routine();
        },
        ::testing::ExitedWithCode(ExitStatus(-1)), "");
    EXPECT_NE(TestLog().find(c.message), std::string::npos) << TestLog();
    EXPECT_FALSE(std::filesystem::exists(TestDir() + "/dune"));
  }
}

// A file that cannot be opened (a folder takes its name): its line and -1.
TEST(Dunes, FilesThatCannotBeOpenedEndTheRun) {
  for (const char* name : {"dune", "dunediff", "dunevert"}) {
    SCOPED_TRACE(name);
    DuneBox([](int i, int) { return Sine(i); });
    std::filesystem::create_directory(TestDir() + "/" + name);
    EXPECT_EXIT(DuneStatistics(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
    EXPECT_NE(TestLog().find(std::string("Error in opening ") + name + " file\n\n"), std::string::npos) << TestLog();
    std::filesystem::remove_all(TestDir() + "/" + name);
  }
}

}  // namespace
