// Tracer stones on a box of 2 m x 1 m columns, two cells high in 1 m of water (bottom cell
// half height 0.25 m, half length along j 0.5 m): a stone travels Bconc x 0.25 / 0.5 = Bconc / 2
// metres per second in the direction of the bottom cell's velocity. The tests drive the
// routines directly, as nothing in a run calls them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/process.h"
#include "model/runstate.h"
#include "sediment/tracer_stones.h"

namespace {

void ShowLog(int) { std::fputs(TestLog().c_str(), stderr); }

class TracerStonesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    for (const char* name : {"tracer", "traceres"}) {
      std::remove(name);
      rmdir(name);
    }
    if (!TracerX) {  // the arrays a run with F 424 allocates
      TracerX = new double[kMaxTracers]();
      TracerY = new double[kMaxTracers]();
      TracerZ = new double[kMaxTracers]();
      TracerBedCell = new int[kMaxTracers]();
    }
    NoTracerStones = -1;
  }
  void TearDown() override {
    rmdir("traceres");
    NoTracerStones = -1;
  }

  // A box of nx x ny columns of 2 m x 1 m, still water, no bed concentration, dt 1 s.
  void Build(int nx, int ny, const BoxSpec* second = nullptr) {
    BoxSpec spec;
    spec.nx = nx;
    spec.ny = ny;
    spec.nz = 2;
    g_ = BuildBoxGrid(spec);
    if (second) AddBoxBlock(*second);
    metric();
    BedMake();
    for (int c = 1; c <= NoCells; ++c) Cxvel[c] = Cyvel[c] = 0.0;
    for (int b = 1; b <= NoBedCells; ++b) Bconc[1][b] = 0.0;
    TimeStep = 1.0;
    stimet = 0.0;
  }
  // Every bottom cell flows in the direction (u, v); the stones travel `step` metres per second.
  void Flow(double u, double v, double step) {
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = u;
      Cyvel[c] = v;
    }
    for (int b = 1; b <= NoBedCells; ++b) Bconc[1][b] = 2.0 * step;
  }
  void Stones(const std::string& text) { WriteFile("tracer", text); }
  int Bed(int i, int j) const { return BedCellOf[i][j]; }

  BoxGrid g_;
};

std::vector<std::vector<double>> DataLines(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text.substr(text.find("\n\n") + 2));
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::vector<double> v;
    for (double x; ls >> x;) v.push_back(x);
    lines.push_back(v);
  }
  return lines;
}

// The geometry the expectations stand on.
TEST_F(TracerStonesTest, BottomCellHalfHeightAndHalfLength) {
  Build(1, 1);
  EXPECT_DOUBLE_EQ(Ckdist[g_.Cell(1, 1, 1)], 0.25);
  EXPECT_DOUBLE_EQ(Cjdist[g_.Cell(1, 1, 1)], 0.5);
}

// Three stones, ten calls: the header names each stone's x and y, and each line holds the time
// and the three positions, each stone 0.05 m further along (0.6, 0.8) per step of 10 s.
TEST_F(TracerStonesTest, ThreeStonesTenCallsGiveTenLinesOfSevenNumbers) {
  Build(4, 3);
  Flow(0.3, 0.4, 0.005);
  TimeStep = 10.0;
  Stones("P 1.0 0.2 -1.0\nP 3.0 1.7 -1.0\nP 5.0 2.1 -1.0\n");
  const double x0[3] = {1.0, 3.0, 5.0}, y0[3] = {0.2, 1.7, 2.1};
  for (int k = 1; k <= 10; ++k) {
    stimet = 10.0 * k;
    TracerStones();
  }
  const std::string res = ReadFile("traceres");
  EXPECT_EQ(res.substr(0, res.find("\n\n") + 2), "Time  X0  Y0   X1  Y1   X2  Y2   \n\n");
  const auto lines = DataLines(res);
  ASSERT_EQ(lines.size(), 10u);
  for (int k = 1; k <= 10; ++k) {
    const auto& v = lines[k - 1];
    ASSERT_EQ(v.size(), 7u) << "line " << k;
    EXPECT_NEAR(v[0], 10.0 * k, 1e-6);
    for (int n = 0; n < 3; ++n) {
      EXPECT_NEAR(v[1 + 2 * n], x0[n] + 0.03 * k, 1e-6) << "stone " << n << " call " << k;
      EXPECT_NEAR(v[2 + 2 * n], y0[n] + 0.04 * k, 1e-6) << "stone " << n << " call " << k;
    }
  }
  EXPECT_DOUBLE_EQ(TracerZ[0], -1.0);
  // Stone 1 climbed from column (2, 2) into column (2, 3) at y = 2 on the way.
  EXPECT_EQ(TracerBedCell[0], Bed(1, 1));
  EXPECT_EQ(TracerBedCell[1], Bed(2, 3));
  EXPECT_EQ(TracerBedCell[2], Bed(3, 3));
  EXPECT_EQ(TestLog().find("Time step too large"), std::string::npos);
}

// In still water the direction is 0: the stone stays put however large the bed concentration.
TEST_F(TracerStonesTest, StoneInStillWaterDoesNotMove) {
  Build(2, 2);
  Flow(0.0, 0.0, 3.0);
  Stones("P 1.3 0.7 0\n");
  for (int k = 0; k < 5; ++k) TracerStones();
  EXPECT_EQ(TracerX[0], 1.3);
  EXPECT_EQ(TracerY[0], 0.7);
  EXPECT_EQ(TracerBedCell[0], Bed(1, 1));
}

// From the centre (3, 1.5) of column (2, 2) of a 4 x 4 box the stone reaches each neighbouring
// column in one step and takes its bed cell; a step past the neighbours leaves it on its old
// bed cell with the designed line.
struct Move {
  double dx, dy;  // displacement of one step
  int i, j;       // column expected to hold the stone, 0: step too large
};

TEST_F(TracerStonesTest, StoneTakesTheBedCellOfTheColumnItEnters) {
  const Move moves[] = {{1.5, 0.0, 3, 2},  {1.5, 0.8, 3, 3},   {1.5, -0.8, 3, 1}, {0.0, 0.8, 2, 3},
                        {0.0, -0.8, 2, 1}, {-1.5, 0.8, 1, 3},  {-1.5, 0.0, 1, 2}, {-1.5, -0.8, 1, 1},
                        {0.4, 0.3, 2, 2},  {4.0, 0.0, 0, 0},   {0.0, 2.0, 0, 0}};
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << "step " << m.dx << ", " << m.dy);
    SetUp();
    Build(4, 4);
    const double len = std::hypot(m.dx, m.dy);
    Flow(m.dx / len, m.dy / len, len);
    Stones("P 3.0 1.5 0\n");
    TracerStones();
    EXPECT_NEAR(TracerX[0], 3.0 + m.dx, 1e-12);
    EXPECT_NEAR(TracerY[0], 1.5 + m.dy, 1e-12);
    const std::string log = TestLog();
    if (m.i > 0) {
      EXPECT_EQ(TracerBedCell[0], Bed(m.i, m.j));
      EXPECT_EQ(log.find("Time step too large"), std::string::npos);
    } else {
      EXPECT_EQ(TracerBedCell[0], Bed(2, 2));
      char line[200];
      std::snprintf(line, sizeof line,
                    "Time step too large for stone number 0, cell indexes (2,2), b=%d, velocity = %lf\n\n", Bed(2, 2),
                    len);
      EXPECT_NE(log.find(line), std::string::npos) << log;
    }
  }
}

// A stone outside the grid and a stone on the second block lie in no bed cell of block 1: each
// is left out with one line naming it, and the stones kept are numbered 0, 1 in "traceres".
TEST_F(TracerStonesTest, StoneOutsideBlockOneIsLeftOut) {
  BoxSpec second;
  second.nx = 1;
  second.ny = 1;
  second.i0 = 3;  // grid lines 3 and 4, apart from block 1's 0 to 2
  second.x0 = 20.0;
  Build(2, 2, &second);
  ASSERT_GE(NoBlocks, 2);
  Stones("P 1 0.5 0 P 100 100 0 P 3 1.5 0 P 21 0.5 0\n");
  TracerStones();
  TracerStones();
  EXPECT_EQ(NoTracerStones, 2);
  EXPECT_EQ(TracerBedCell[0], Bed(1, 1));
  EXPECT_EQ(TracerBedCell[1], Bed(2, 2));
  EXPECT_EQ(TracerX[1], 3.0);
  const std::string log = TestLog();
  EXPECT_NE(log.find("Tracer stone 1 of file 'tracer' (x = 100.000000, y = 100.000000) lies in no bed cell of "
                     "block 1 and is left out\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Tracer stone 3 of file 'tracer' (x = 21.000000, y = 0.500000) lies in no bed cell"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Tracer stone 0"), std::string::npos);
  EXPECT_EQ(log.find("Tracer stone 2"), std::string::npos);
  const std::string res = ReadFile("traceres");
  EXPECT_EQ(res.substr(0, res.find("\n\n") + 2), "Time  X0  Y0   X1  Y1   \n\n");
  const auto lines = DataLines(res);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 5u);
}

// Reading "tracer": each P with three numbers is a stone, anything else is skipped; reading
// ends at a P without three numbers, after 999 stones, or after 100000 characters.
TEST_F(TracerStonesTest, ReadingRules) {
  struct Case {
    std::string text;
    int stones;
  };
  std::string many;
  for (int k = 0; k < 1005; ++k) many += "P 1 0.5 0\n";
  const Case cases[] = {
      {"stones:\n  P 1 0.5 0 ; first\n# next\nP3.0 1.5 7P 1.5 0.25 0", 3},
      {"P 1 0.5 0\nP 3 oops 0\nP 1 0.5 0\n", 1},
      {"P 1 0.5\n", 0},
      {"no stones here\n", 0},
      {many, 999},
      {std::string(99990, ' ') + "P 1 0.5 0\n", 1},
      {std::string(100000, ' ') + "P 1 0.5 0\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    SetUp();
    Build(2, 2);
    Stones(c.text);
    TracerStones();
    EXPECT_EQ(NoTracerStones, c.stones);
    const auto lines = DataLines(ReadFile("traceres"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 1u + 2u * c.stones);
  }
  SetUp();
  Build(2, 2);
  Stones("stones:\n  P 1 0.5 0 ; first\n# next\nP3.0 1.5 7P 1.5 0.25 0");
  TracerStones();
  EXPECT_EQ(TracerX[1], 3.0);
  EXPECT_EQ(TracerY[1], 1.5);
  EXPECT_EQ(TracerZ[1], 7.0);
  EXPECT_EQ(TracerY[2], 0.25);
}

// The second call does not read "tracer" again: the stones keep their positions.
TEST_F(TracerStonesTest, TracerIsReadOnce) {
  Build(2, 2);
  Flow(1.0, 0.0, 0.1);
  Stones("P 1 0.5 0\n");
  TracerStones();
  Stones("P 3 1.5 0\nP 3 1.5 0\n");
  TracerStones();
  EXPECT_EQ(NoTracerStones, 1);
  EXPECT_NEAR(TracerX[0], 1.2, 1e-12);
}

using TracerStonesDeathTest = TracerStonesTest;

TEST_F(TracerStonesDeathTest, MissingTracerFileEndsWithMinusOne) {
  Build(2, 2);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        TracerStones();
      },
      ::testing::ExitedWithCode(ExitStatus(-1)),
      "Could not read file 'tracer'. This file is required for the F 424 data set\n\n");
}

TEST_F(TracerStonesDeathTest, ValueThatIsNoFiniteNumberIsRefused) {
  Build(2, 2);
  Stones("P 1 0.5 0\n\nP 1 nan 0\n");
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        TracerStones();
      },
      ::testing::ExitedWithCode(ExitStatus(-1)),
      "Error in file 'tracer', line 3: the value 'nan' of stone 1 is not a finite number");
}

TEST_F(TracerStonesDeathTest, ResultsThatCannotBeCreatedEndWithMinusOne) {
  Build(2, 2);
  Stones("P 1 0.5 0\n");
  ASSERT_EQ(mkdir("traceres", 0700), 0);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        TracerStones();
      },
      ::testing::ExitedWithCode(ExitStatus(-1)), "cannot open file 'traceres' ");
}

TEST_F(TracerStonesDeathTest, ResultsThatCannotBeAppendedToEndWithMinusOne) {
  Build(2, 2);
  Stones("P 1 0.5 0\n");
  TracerStones();
  ASSERT_EQ(std::remove("traceres"), 0);
  ASSERT_EQ(mkdir("traceres", 0700), 0);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        TracerStones();
      },
      ::testing::ExitedWithCode(ExitStatus(-1)), "cannot open file 'traceres' ");
}

}  // namespace
