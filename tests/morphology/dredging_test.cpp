// Dredging and dumping by the operations of "bagger" on a flat 4 x 3 box: the record checks
// and their exits, the volume lines of "bag_res" inside and outside the window, dredging that
// never raises the bed, dumping into stacks of one and two layers, and the map threshold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "bed_fixture.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "model/arrays.h"
#include "gridgen/gridgen.h"
#include "morphology/dredging.h"
#include "morphology/morphology_fixture.h"

using namespace bed_test;

namespace {

void Write(const std::string& name, const std::string& text) {
  FILE* f = std::fopen(name.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

std::string Read(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return "";
  std::string s;
  int c;
  while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The 4 x 3 box (or nx x ny) of 1 m x 1 m columns (i = 1..4, j = 1..3), flat bed at bed(i, j),
// with dredging tables for two operations and a bed stack of `layers` layers of 0.5 m.
BoxGrid Box(int flag, std::function<double(int, int)> bed = nullptr, int layers = 2, int nx = 4, int ny = 3) {
  BoxGrid g = BedBox(nx, ny, 1.0, 1.0, bed);
  Flag = flag;
  MaxNo = 2;
  EXPECT_EQ(AllocateStructuredArrays(), 0);
  EXPECT_GE(DredgeCount, 2);
  for (int n = 0; n < DredgeCount; ++n) {
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) DredgeLevel[n][i][j] = 0.0;
    DredgeValue[n] = 0.0;
    for (int s = 0; s <= NoSizes; ++s) DredgeFraction[n][s] = 0.0;
  }
  for (int b = 1; b <= NoBedCells; ++b) {
    BlayerTop[b] = layers - 1;
    for (int l = 0; l < layers; ++l) {
      BSedDistrib[l][0][b] = 0.5;
      for (int s = 1; s <= NoSizes; ++s) BSedDistrib[l][s][b] = s == 1 ? 1.0 : 0.0;
    }
  }
  for (int s = 0; s <= NoSizes; ++s) SizeInflowMass[s] = 0.0;
  DredgeOperations = -1;  // as after reading "control"
  TimeStep = 1.0;
  stimet = 0.0;
  std::remove("bag_res");
  std::remove("bagger");
  return g;
}

// Calls at t = 1, 2, ... n (the time already advanced, as the morphology loop calls it).
void Calls(int n) {
  for (int k = 0; k < n; ++k) {
    stimet += TimeStep;
    ComputeDredging();
  }
}

std::vector<double> LoggedVolumesOf(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    double t, vol;
    if (std::sscanf(line.c_str(), "%lf, %lf", &t, &vol) == 2) v.push_back(vol);
  }
  return v;
}

std::vector<double> LoggedVolumes() { return LoggedVolumesOf(Read("bag_res")); }

struct BadFile {
  const char* name;
  const char* text;  // nullptr: no file
  int code;
  const char* message;
};

TEST(Dredging, FaultyRecordsEndTheRunWithTheirMessage) {
  std::string many_n = "T 0 10\n", many_t;
  for (int k = 0; k < 21; ++k) many_n += "N 2 4 2 3\n";
  for (int k = 0; k < 101; ++k) many_t += "T 0 10\n";
  const BadFile cases[] = {
      {"N at line 1", "T 0 10\nN 1 3 2 3\n", -5, "Error for dredging no. 1, N data set no. 1, in bagger file\n"},
      {"K outside", "T 0 10\nN 2 4 2 3\nK 5 2 0 0 -0.2\n", -6,
       "Error for K data set in bagger file: Dredging no. 1, area no. 1, i=5, j=2, level=-0.200000\n"},
      {"no file", nullptr, -8, "Could not open 'baggger' file\n"},
      {"21st N", many_n.c_str(), -5, "Error for dredging no. 1, N data set no. 21, in bagger file\n"},
      {"101st T", many_t.c_str(), -5, "Error for T data set no. 101 in bagger file\n"},
      {"start after end", "T 5 1\n", -5, "Error for T data set no. 1 in bagger file\n"},
      {"K before T", "K 2 2 0 0 1\n", -5,
       "Error for K data set in bagger file: Dredging no. 0, area no. 0, i=2, j=2, level=1.000000\n"},
      {"K before N", "T 0 10\nK 2 2 0 0 1\n", -5,
       "Error for K data set in bagger file: Dredging no. 1, area no. 0, i=2, j=2, level=1.000000\n"},
      {"D before T", "D 2 2 0 0 1\n", -5,
       "Error for D data set in bagger file: Feeding no. 0, area no. 0, i=2, j=2, level=1.000000\n"},
      {"D outside block", "T 0 10\nD 9 2 0 0 1\n", -6,
       "Error for D data set in bagger file: Feeding no. 1, area no. 0, i=9, j=2, level=1.000000\n"},
      {"Z before T", "Z 0.3\n", -5, "Error for Z data set in bagger file: Feeding no. 0, area no. 0, level=0.300000\n"},
      {"L before T", "L 1\n", -5, "Error for L data set no. 0 in bagger file\n"},
      {"F above 1", "T 0 10\nF 1.5\n", -6,
       "Error for F data set in bagger file: Feeding no. 1, area no. 0, i=0, j=0, size = 1, fraction=1.500000\n"},
      // The tables hold operations 0 .. MaxNo - 1: a third operation has no level grid.
      {"beyond the tables", "T 0 1\nT 0 1\nT 0 10\nN 2 4 2 3\nK 2 2 0 0 1\n", -6,
       "Error for K data set in bagger file: Dredging no. 3, area no. 1, i=2, j=2, level=1.000000\n"},
      // ... and the message says which data set to change.
      {"what to set for the tables", "T 0 1\nT 0 1\nT 0 10\nZ 0.3\n", -6,
       "Dredging no. 3 has no table: F 386 second value (now 2) is the number of operations of the bagger file; "
       "set F 386 1 3 or more in control\n"},
      {"why not the first column", "T 0 10\nN 1 3 2 3\n", -5,
       "N 1 3 2 3: i1 and j1 must be above 1 (the areas are the columns i1 + 1 .. i2 and j1 + 1 .. j2), so the first "
       "column and the first row of columns of block 1 cannot be dredged\n"},
      {"beyond the grid", "T 0 10\nN 2 99 2 3\n", -5, "N 2 99 2 3: i2 and j2 must lie within the grid ("},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    Box(1);
    if (c.text) Write("bagger", c.text);
    stimet = 1.0;
    EXPECT_EXIT(ComputeDredging(), ::testing::ExitedWithCode(ExitStatus(c.code)), "");
    EXPECT_TRUE(Contains(TestLog(), c.message)) << TestLog();
  }
}

// A flat bed at 0 dredged to -0.2 m over the columns i = 3..4, j = 3 during 0 < t < 5.
const char* kDredge02 =
    "T 0.0 5.0\nN 2 4 2 3\n"
    "K 2 2 0 0 -0.2\nK 3 2 0 0 -0.2\nK 4 2 0 0 -0.2\n"
    "K 2 3 0 0 -0.2\nK 3 3 0 0 -0.2\nK 4 3 0 0 -0.2\n";

// Thickness of the whole stack of bed cell b.
double Stack(int b) {
  double t = 0.0;
  for (int l = 0; l <= BlayerTop[b]; ++l) t += BSedDistrib[l][0][b];
  return t;
}

// Under a bed change that takes the grid's bed from the layer stacks (F 255 4) the dredging
// moves its grid points and takes what they lose from the stacks of the columns around them.
TEST(Dredging, DredgedVolumeIsLoggedPerCallInsideTheWindow) {
  Box(1);
  BedChangeAlgorithm = 4;
  Write("bagger", kDredge02);
  Calls(7);  // t = 1 .. 7; the window holds t = 1 .. 4
  const std::string res = Read("bag_res");
  EXPECT_EQ(res.rfind("Time [sec], Volume [m3]\n\nHave read 1 T data sets and 6 D/E/F/N/K data sets from bagger file\n", 0), 0u)
      << res;
  const std::vector<double> v = LoggedVolumes();
  ASSERT_EQ(v.size(), 4u) << res;
  // Each call moves the points the share f = t / 5 of what is left of the 0.2 m: after four
  // calls 0.2 (1 - 0.8 x 0.6 x 0.4 x 0.2) m.
  const double down = -0.2 * (1.0 - 0.8 * 0.6 * 0.4 * 0.2);
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) {
      const bool inside = i >= 2 && i <= 4 && j >= 2 && j <= 3;
      EXPECT_NEAR(zval[i][j][1], inside ? down : 0.0, 1e-12) << i << " " << j;
    }
  double logged = 0.0, grid = 0.0, stacks = 0.0;
  for (double x : v) logged += x;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int b = BedAt(i, j);
      grid += Barea[b] * 0.25 * (zval[i][j][1] + zval[i - 1][j][1] + zval[i][j - 1][1] + zval[i - 1][j - 1][1]);
      stacks += Barea[b] * (Stack(b) - 1.0);
      EXPECT_EQ(Bedmove[b], 0.0);
    }
  EXPECT_LT(grid, 0.0);
  EXPECT_NEAR(logged, grid, 1e-5);
  EXPECT_NEAR(stacks, grid, 1e-12);
  BedChangeAlgorithm = 0;
}

// Under the bed changes that move the grid's points from the columns (F 255 0, 1, 3) or set
// them from the layer stacks (4, 5) the dredging moves the grid points of its rectangle itself,
// down to their levels and no further; no point outside the rectangle moves, and the logged
// volume is the volume between the beds before and after (the columns beside the rectangle
// lose what its edge points take); under 4 and 5 the stacks lose that volume.
TEST(Dredging, GridPointsOfTheRectangleReachTheirLevels) {
  for (int algorithm : {0, 1, 3, 4, 5}) {
    SCOPED_TRACE(algorithm);
    // Point (3, 2) already lies below the level: it stays.
    Box(1, [](int i, int j) { return i == 3 && j == 2 ? -0.5 : 0.0; });
    BedChangeAlgorithm = algorithm;
    std::vector<std::vector<double>> before(inumber + 1, std::vector<double>(jnumber + 1, 0.0));
    for (int i = 0; i <= inumber; ++i)
      for (int j = 0; j <= jnumber; ++j) before[i][j] = zval[i][j][1];
    // The window 0 < t < 4.5: the calls at t = 1 .. 3 dig the shares 0.22, 0.44, 0.67 of what
    // is left, the last (t = 4, the step reaching past the end) the rest.
    std::string bagger = kDredge02;
    bagger.replace(bagger.find("T 0.0 5.0"), 9, "T 0.0 4.5");
    Write("bagger", bagger);
    Calls(5);
    double grid = 0.0;
    for (int i = 1; i <= inumber; ++i)
      for (int j = 1; j <= jnumber; ++j) {
        const bool corner = i >= 2 && i <= 4 && j >= 2 && j <= 3;
        const double want = corner ? (i == 3 && j == 2 ? -0.5 : -0.2) : before[i][j];
        EXPECT_NEAR(zval[i][j][1], want, 1e-12) << i << " " << j;
        EXPECT_NEAR(Surfaces[1][i][j], zval[i][j][1] - before[i][j], 1e-12);
        if (i >= 2 && j >= 2 && BedAt(i, j))
          grid += ColumnArea[i][j] * 0.25 *
                  (zval[i][j][1] - before[i][j] + zval[i - 1][j][1] - before[i - 1][j] + zval[i][j - 1][1] -
                   before[i][j - 1] + zval[i - 1][j - 1][1] - before[i - 1][j - 1]);
      }
    double logged = 0.0;
    for (double v : LoggedVolumes()) logged += v;
    EXPECT_LT(grid, -0.5);
    EXPECT_NEAR(logged, grid, 1e-5);
    double stacks = 0.0;
    for (int b = 1; b <= NoBedCells; ++b) {
      EXPECT_EQ(Bedmove[b], 0.0);
      stacks += Barea[b] * (Stack(b) - 1.0);
    }
    EXPECT_NEAR(stacks, algorithm >= 4 ? grid : 0.0, 1e-12);
  }
  BedChangeAlgorithm = 0;
}

// "bag_res" logs the volume between the grid's beds before and after, not the volume of the
// rectangle's own columns: the rectangle's points on its edges are corners of the columns
// around it too. A rectangle of 2 x 2 columns inside an 8 x 6 box, dredged 0.2 m: its 3 x 3
// points each carry 1 m2 of bed, so the log sums to 9 x 0.2 = 1.8 m3, where its own columns
// lose 4 x 0.2 = 0.8 m3 and the twelve around it the other 1.0 m3 (225 %, (n + 1)(m + 1) / (n m)
// for n x m columns).
TEST(Dredging, LoggedVolumeIsTheGridsAroundTheRectangle) {
  Box(1, nullptr, 2, 8, 6);
  std::vector<std::vector<double>> before(inumber + 1, std::vector<double>(jnumber + 1, 0.0));
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) before[i][j] = zval[i][j][1];
  std::string bagger = "T 0.0 4.5\nN 3 5 2 4\n";  // the call at t = 4 reaches past the end: all of it
  for (int j = 2; j <= 4; ++j)
    for (int i = 3; i <= 5; ++i) bagger += "K " + std::to_string(i) + " " + std::to_string(j) + " 0 0 -0.2\n";
  Write("bagger", bagger);
  Calls(6);
  double logged = 0.0;
  for (double v : LoggedVolumes()) logged += v;
  double own = 0.0, around = 0.0;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double change = ColumnArea[i][j] * 0.25 *
                            (zval[i][j][1] - before[i][j] + zval[i - 1][j][1] - before[i - 1][j] + zval[i][j - 1][1] -
                             before[i][j - 1] + zval[i - 1][j - 1][1] - before[i - 1][j - 1]);
      (i >= 4 && i <= 5 && j >= 3 && j <= 4 ? own : around) += change;
    }
  EXPECT_NEAR(own, -0.8, 1e-9);
  EXPECT_NEAR(around, -1.0, 1e-9);
  EXPECT_NEAR(logged, -1.8, 1e-5);
}

// The plain bed change (F 255 2) collects the movement without moving the grid's bed, so a
// dredging to levels would find the whole depth still to dig at every step: refused.
TEST(Dredging, LevelsNeedABedChangeThatMovesTheGrid) {
  Box(1);
  BedChangeAlgorithm = 2;
  Write("bagger", kDredge02);
  stimet = 1.0;
  EXPECT_EXIT(ComputeDredging(), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(Contains(TestLog(), "needs a bed change that moves the grid's bed, and F 255 2 does not")) << TestLog();
  BedChangeAlgorithm = 0;
}

// Levels above the bed of every column: one line says the operation removes nothing.
TEST(Dredging, LevelsAboveTheBedRemoveNothing) {
  Box(1);
  Write("bagger", "T 0.0 5.0\nN 2 4 2 3\nK 2 2 0 0 0.5\nK 3 2 0 0 0.5\nK 4 2 0 0 0.5\n"
                  "K 2 3 0 0 0.5\nK 3 3 0 0 0.5\nK 4 3 0 0 0.5\n");
  Calls(3);
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bedmove[b], 0.0);
  const std::string log = TestLog();
  const std::string line = "Dredging no. 1 removes nothing: its levels lie at or above the bed of every column of its areas\n";
  ASSERT_TRUE(Contains(log, line)) << log;
  EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST(Dredging, DredgingNeverRaisesTheBed) {
  // The grid points i = 2..3, j = 2..3 lie at -0.3, below the target: they stay, and so does
  // the stack of column (3, 3), all of whose corners they are; the points (4, 2) and (4, 3)
  // go down the shares 0.2 and 0.4 of their 0.2 m.
  Box(1, [](int i, int j) { return i >= 2 && i <= 3 && j >= 2 ? -0.3 : 0.0; });
  BedChangeAlgorithm = 4;
  std::vector<double> before;
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) before.push_back(zval[i][j][1]);
  Write("bagger", kDredge02);
  Calls(2);
  for (int i = 0, k = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j, ++k) {
      EXPECT_LE(zval[i][j][1], before[k]) << i << " " << j;
      const double want = i == 4 && j >= 2 && j <= 3 ? -0.2 * (1.0 - 0.8 * 0.6) : before[k];
      EXPECT_NEAR(zval[i][j][1], want, 1e-12) << i << " " << j;
    }
  EXPECT_EQ(Stack(BedAt(3, 3)), 1.0);
  EXPECT_LT(Stack(BedAt(4, 3)), 1.0);
  BedChangeAlgorithm = 0;
}

// Dumping Z = 0.25 m over column (3, 3) during 0 < t < 2: the first call takes the share 1/2.
struct Dump {
  const char* name;
  int layers;
  double fraction;
};

TEST(Dredging, DumpingMixesIntoTheBedStack) {
  for (const Dump& c : {Dump{"two layers", 2, 1.0}, Dump{"one layer", 1, 1.0}, Dump{"finer fraction", 2, 0.6}}) {
    SCOPED_TRACE(c.name);
    Box(1, nullptr, c.layers);
    char text[128];
    std::snprintf(text, sizeof text, "T 0 2\nN 2 3 2 3\nZ 0.25\nF %.2f\n", c.fraction);
    Write("bagger", text);
    Calls(1);
    const int b = BedAt(3, 3);
    const double h = 0.125;
    EXPECT_NEAR(Bedmove[b], h, 1e-12);
    const std::vector<double> v = LoggedVolumes();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], h * 1.0, 1e-6);
    if (c.layers == 1) {
      // A single layer takes the dump itself.
      EXPECT_NEAR(BSedDistrib[0][0][b], 0.5 + h, 1e-12);
    } else {
      // The active layer keeps its thickness; the layer below grows by h.
      EXPECT_NEAR(BSedDistrib[1][0][b], 0.5, 1e-12);
      EXPECT_NEAR(BSedDistrib[0][0][b], 0.5 + h, 1e-12);
      // Top: (F h + (0.5 - h) 1) / 0.5.
      EXPECT_NEAR(BSedDistrib[1][1][b], (c.fraction * h + (0.5 - h)) / 0.5, 1e-12);
    }
    const bool off = c.fraction < 0.99 && c.layers == 2;
    EXPECT_EQ(Contains(TestLog(), "Error in bagger algorithm: sum = "), off) << TestLog();
    EXPECT_EQ(Bedmove[BedAt(2, 2)], 0.0);
  }
}

TEST(Dredging, ThinMapValuesAreIgnoredOnlyByTheMapThreshold) {
  struct Case {
    const char* name;
    int flag, tsc;
    double want;  // Bedmove of column (3, 3) after the first call (share 1/2)
  };
  for (const Case& c : {Case{"rule 3", 1, 0, 0.0}, Case{"rule 4", 2, 2, 0.02}, Case{"rule 7", 2, 3, 0.0}}) {
    SCOPED_TRACE(c.name);
    Box(c.flag);
    FlagTSC = c.tsc;
    std::string text = "T 0 2\nF 1\n";
    for (int i = 2; i <= 3; ++i)
      for (int j = 2; j <= 3; ++j) text += "D " + std::to_string(i) + " " + std::to_string(j) + " 0 0 0.04\n";
    Write("bagger", text);
    Calls(1);
    EXPECT_NEAR(Bedmove[BedAt(3, 3)], c.want, 1e-12);
    EXPECT_EQ(LoggedVolumes().size(), 1u);
    FlagTSC = 0;
  }
}

TEST(Dredging, KindEIsReadButNoRuleAppliesIt) {
  Box(1);
  Write("bagger", "T 0 10\nE 2 2 0 0 0.5\n");
  Calls(2);
  EXPECT_TRUE(Contains(Read("bag_res"), "Have read 1 T data sets and 1 D/E/F/N/K data sets from bagger file\n"));
  EXPECT_TRUE(LoggedVolumes().empty());
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bedmove[b], 0.0);
  EXPECT_TRUE(Contains(TestLog(), "no rule applies")) << TestLog();
}

TEST(Dredging, FileWithoutOperationsIsReadAgain) {
  Box(1);
  Write("bagger", "nothing here\n");
  Calls(1);
  EXPECT_EQ(DredgeOperations, -1);
  std::remove("bagger");
  stimet += 1.0;
  EXPECT_EXIT(ComputeDredging(), ::testing::ExitedWithCode(ExitStatus(-8)), "");
}

}  // namespace

namespace {

// The morphology loop calls the dredging at its F 386 1 point once per step: with steps of
// 10 s and the window 5 < t < 25, the steps ending at 10 s and 20 s log a volume, the third
// does not; the channel bed at 0 dredged toward -1 m gives negative volumes.
TEST(Dredging, SedimentRunCallsItOncePerStepInsideTheWindow) {
  std::string bagger = "T 5 25\nN 3 6 2 3\n";
  for (int i = 3; i <= 6; ++i)
    for (int j = 2; j <= 3; ++j) bagger += "K " + std::to_string(i) + " " + std::to_string(j) + " 0 0 -1.0\n";
  const std::string dir =
      morphology_test::SedimentCase("F 37 2\nF 33 10 20\nF 255 0\nK 1 3\nF 386 1 1\n", "URSX", {{"bagger", bagger}});
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string res = ReadFile(dir + "/bag_res");
  EXPECT_NE(res.find("Have read 1 T data sets and 8 D/E/F/N/K data sets from bagger file\n"), std::string::npos) << res;
  std::istringstream in(res);
  std::string line;
  std::vector<double> times, volumes;
  while (std::getline(in, line)) {
    double t, v;
    if (std::sscanf(line.c_str(), "%lf, %lf", &t, &v) == 2) {
      times.push_back(t);
      volumes.push_back(v);
    }
  }
  ASSERT_EQ(times.size(), 2u) << res;
  EXPECT_NEAR(times[0], 10.0, 1e-9);
  EXPECT_NEAR(times[1], 20.0, 1e-9);
  for (double v : volumes) EXPECT_LT(v, 0.0);
}

// A channel of 8 x 4 columns of 0.5 m (i = 2..9, j = 2..5) whose bed falls by 0.2 % towards
// the outflow, gravel that the flow does not move, dredged during 0 < t < 100 s (steps of
// 10 s) over the columns i = 4..7, j = 3..4 (grid points i = 3..7, j = 2..4, inside the block's
// lateral edges): the points upstream of x = 2 m to 0.08 m below the bed, the others to a level
// above it, which they keep. Under every bed change that moves the grid (F 255 0, 1, 3, 4, 5,
// the last also on the layered bed) each grid point of the rectangle ends at its level within
// 1 mm, or stays where it lay above it; no point outside the rectangle moves by 1 mm; the sum
// of "bag_res", the bed-movement volume the run logs and the volume between the grids before
// and after agree within 1 %. Under the plain bed change (F 255 2), which never moves the grid,
// the levels are refused naming both data sets.
TEST(Dredging, RectangleReachesItsLevelsUnderEveryBedChange) {
  ChannelCase c;
  c.nx = 8;
  c.ny = 4;
  c.nz = 3;
  c.dx = c.dy = 0.5;
  c.depth = 0.4;
  c.slope = 0.002;
  c.discharge = 100.0;
  auto bed0 = [&c](int i) { return -c.slope * c.dx * (i - (c.istart - 1)); };  // grid line i
  auto level = [&](int i) { return i <= 5 ? bed0(i) - 0.08 : bed0(i) + 0.05; };
  std::string bagger = "T 0 100\nN 3 7 2 4\n";
  for (int i = 3; i <= 7; ++i)
    for (int j = 2; j <= 4; ++j) {
      char line[80];
      std::snprintf(line, sizeof line, "K %d %d 0 0 %.6f\n", i, j, level(i));
      bagger += line;
    }
  struct Case {
    const char* settings;
    int code;
  };
  for (const Case& k : {Case{"F 37 2\nF 255 0\n", 0}, Case{"F 37 2\nF 255 1\n", 0}, Case{"F 37 2\nF 255 3\n", 0},
                        Case{"F 37 2\nF 255 4\n", 0}, Case{"F 37 2\nF 255 5\n", 0}, Case{"F 37 3\nF 255 4\n", 0},
                        Case{"F 37 3\nF 255 5\n", 0}, Case{"F 37 2\nF 255 2\n", 1}}) {
    SCOPED_TRACE(k.settings);
    const std::string dir = MakeTempCase("dredge_levels");
    WriteFile(dir + "/unstruc", ChannelUnstruc(c));
    WriteFile(dir + "/bagger", bagger);
    WriteFile(dir + "/control", ChannelControl(c, std::string("F 2 USX\nF 70 1\nW 1 50\nS 1 0.05 1.0\nN 0 1 1.0\n"
                                                              "F 33 10 20\nF 1 D\nK 1 12\nF 386 1 1\n") +
                                                      k.settings));
    ASSERT_EQ(RunBatch(dir), k.code) << Tail(dir + "/boogie", 3000);
    const std::string log = ReadFile(dir + "/boogie");
    if (k.code != 0) {
      EXPECT_NE(log.find("F 386) needs a bed change that moves the grid's bed, and F 255 2 does not"), std::string::npos)
          << Tail(dir + "/boogie", 2000);
      continue;
    }
    const auto after = morphology_test::BedLevels(ReadFile(dir + "/bedres.t"));
    ASSERT_EQ(after.size(), 9u);
    double worst_inside = 0.0, worst_outside = 0.0, grid = 0.0;
    int below = 0;
    for (const auto& [i, line] : after) {
      ASSERT_EQ(line.size(), 5u);
      for (const auto& [j, now] : line) {
        const bool inside = i >= 3 && i <= 7 && j >= 2 && j <= 4;
        const double want = inside ? std::min(level(i), bed0(i)) : bed0(i);
        double& worst = inside ? worst_inside : worst_outside;
        worst = std::max(worst, std::fabs(now - want));
        if (inside && now < bed0(i) - 0.05) ++below;
        // Columns (i, j) with their corners i - 1..i, j - 1..j, of 0.25 m2.
        if (i >= 2 && j >= 2)
          for (int di = 0; di <= 1; ++di)
            for (int dj = 0; dj <= 1; ++dj) grid += 0.25 * 0.25 * (after.at(i - di).at(j - dj) - bed0(i - di));
      }
    }
    EXPECT_EQ(below, 3 * 3);  // the points i = 3..5 went down, i = 6, 7 stayed
    EXPECT_LT(worst_inside, 1e-3);
    EXPECT_LT(worst_outside, 1e-3);
    double logged = 0.0;
    for (double v : LoggedVolumesOf(ReadFile(dir + "/bag_res"))) logged += v;
    const std::vector<double> balance = morphology_test::ValuesAfter(log, "Volume bed change ");
    ASSERT_FALSE(balance.empty()) << Tail(dir + "/boogie", 2000);
    // 9 points 0.08 m down: the whole columns i = 4, 5 by j = 3, 4 (four of them), and the
    // columns around them by the share of their corners that moved.
    EXPECT_LT(grid, -0.08 * 0.25 * 4);
    EXPECT_NEAR(logged, grid, 0.01 * std::fabs(grid));
    EXPECT_NEAR(balance.back(), grid, 0.01 * std::fabs(grid));
  }
}

}  // namespace

// The coarse export of the last dredging operation: its T and F lines, and a D line for every
// grid point of the coarse grid (every second line from i 0 and j 0, numbered from 1) whose
// level is larger than 0.01 in size. The window (100 .. 200 s) has not opened: nothing moves.
TEST(Dredging, CoarseExportOfTheLastOperation) {
  Box(1);
  std::string fractions = "F";
  for (int s = 1; s <= NoSizes; ++s) fractions += s == 1 ? " 0.7" : " 0.1";
  Write("bagger", "T 0 10\nD 1 1 0 0 -0.3\nT 100 200\n" + fractions +
                      "\nD 2 2 0 0 -0.5\nD 4 0 0 0 0.01\nD 0 2 0 0 -0.005\nD 4 2 0 0 0.3\nD 3 2 0 0 0.4\n");
  std::remove("bagger.cor");
  WriteKoosurfFamily();
  std::string expected = "T 100.000000 200.000000\nF ";
  for (int s = 1; s <= NoSizes; ++s) expected += s == 1 ? "0.700000 " : "0.100000 ";
  char line[200];
  std::snprintf(line, sizeof line, "\nD 2 2 %lf %lf -0.500000\nD 3 2 %lf %lf 0.300000\n", xcoord[2][2], ycoord[2][2],
                xcoord[4][2], ycoord[4][2]);
  EXPECT_EQ(Read("bagger.cor"), expected + line);
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bedmove[b], 0.0);
  // The coarse grid file beside it: grid lines 0, 2, 4 by 0, 2.
  std::istringstream cor(Read("koosurf.cor"));
  int n = 0;
  for (std::string l; std::getline(cor, l);) ++n;
  EXPECT_EQ(n, 6);
}
