// The groundwater table on the soil block, in process. The start values are set once per
// process, so every case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gridgen/gridgen_fixture.h"
#include "gridgen/slide_block.h"
#include "model/runstate.h"
#include "surface/groundwater.h"

namespace {

// 20 x 6 grid points over 16 m by 2 m: bed 0 on the lines i <= 5 and i >= 16 and 2 m on the
// lines between, water at 1.5 m on i <= 10 and 1.0 m on i >= 11. The lines 6 .. 15 are dry,
// so the river columns 7 .. 15 have no cells; columns 6 and 16 are wet.
std::string DamKoosurf() {
  std::string text;
  char line[200];
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double bed = (i <= 5 || i >= 16) ? 0.0 : 2.0, surface = i <= 10 ? 1.5 : 1.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 16.0 / 19.0 * (i - 1), 2.0 / 5.0 * (j - 1), bed,
                    surface);
      text += line;
    }
  return text;
}

constexpr int kOff = 7;  // soil column (i, j) lies under river column (i, j - 7)

class Groundwater : public GridgenCase {
 protected:
  // The grid with its soil block, its geometry and bed cells.
  void Prepare(const std::string& extra, const std::string& wlinit = "") {
    Load("G 1 22 16 6 1\n" + extra + "F 2 YGX\n", DamKoosurf());
    if (!wlinit.empty()) WriteFile("wlinit", wlinit);
    ReadKoosurf();
    SoilBlockInitialised = 0;
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(BlockTable[2].special, 1);
    metric();
    BedMake();
  }
  static double Level(int i, int j) { return Bgroundwater[BedCellOf[i][j]]; }
  static double Ground(int i, int j) {
    int c = static_cast<int>(zval[i][j][0]);
    while (Ccellt[c] > 0) c = Ccellt[c];
    return Czcenter[c] + Ckdist[c];
  }
  static bool RiverWet(int i, int j) { return zval[i][j - kOff][0] >= 1; }
};

// Runs `body` in a child process; the child's failures become its exit code. With
// KORVU_IN_PROCESS set the body runs in the test process, so its failures are shown (run
// one test at a time then).
#define IN_CHILD(body)                                                     \
  if (std::getenv("KORVU_IN_PROCESS")) {                                   \
    body;                                                                  \
  } else                                                                   \
  EXPECT_EXIT(                                                             \
      {                                                                    \
        body;                                                              \
        std::fflush(stderr);                                               \
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                 \
      },                                                                   \
      ::testing::ExitedWithCode(0), "")

}  // namespace

// Steady Darcy flow under the dry land between the two river reaches: the level falls
// linearly from 1.5 m under column 6 to 1.0 m under column 16, 0.05 m per column; the
// columns under water hold their water level; no level rises above the ground.
TEST_F(Groundwater, SteadyDarcyFlowUnderTheDam) {
  IN_CHILD({
    Prepare("F 262 1 5.3e-6\nF 33 1e10 1\nK 1 99\n");
    ASSERT_FALSE(RiverWet(10, 10));
    ASSERT_TRUE(RiverWet(6, 10));
    ASSERT_TRUE(RiverWet(16, 10));
    ComputeGroundwater();
    EXPECT_EQ(GetRoutineText(), "End groundwater");
    EXPECT_EQ(GetStatusText(), "have not used 'wlinit' file ");
    EXPECT_NEAR(stimet, 99 * 1e10, 1.0);
    for (int j = 9; j <= 13; ++j) {
      for (int i = 7; i <= 15; ++i)
        EXPECT_NEAR(Level(i, j), 1.5 - 0.05 * (i - 6), 1e-4) << i << " " << j;
      for (int i = 2; i <= 20; ++i) {
        if (!RiverWet(i, j)) {
          EXPECT_LE(Level(i, j), Ground(i, j)) << i << " " << j;
        }
        // The river column above carries the same level.
        EXPECT_EQ(Bgroundwater[BedCellOf[i][j - kOff]], Level(i, j));
        if (RiverWet(i, j)) {
          EXPECT_EQ(Level(i, j), Ground(i, j - kOff)) << i << " " << j;
        }
      }
    }
    EXPECT_EQ(Level(6, 10), Ground(6, 3));
    EXPECT_NEAR(Level(6, 10), 1.5, 1e-12);
    EXPECT_NEAR(Level(16, 10), 1.0, 1e-12);
  });
}

// Without "wlinit" and without conduction every column keeps the start level, the mean
// water level of the four corners of the river column above it (at most the ground).
TEST_F(Groundwater, ZeroConductivityKeepsTheMirroredStartLevels) {
  IN_CHILD({
    Prepare("F 262 1 0\nF 33 10 3\nK 1 30\n");
    ComputeGroundwater();
    EXPECT_EQ(GetStatusText(), "have not used 'wlinit' file ");
    for (int j = 9; j <= 13; ++j)
      for (int i = 2; i <= 20; ++i) {
        const int jm = j - kOff;
        double start = 0.25 * (zval[i][jm][znumber] + zval[i - 1][jm][znumber] + zval[i][jm - 1][znumber] +
                               zval[i - 1][jm - 1][znumber]);
        if (RiverWet(i, j)) start = Ground(i, jm);
        EXPECT_NEAR(Level(i, j), start, 1e-12) << i << " " << j;
        // The bed of the river column above, as the soil's reference level.
        const double bed = 0.25 * (zval[i][jm][1] + zval[i - 1][jm][1] + zval[i][jm - 1][1] + zval[i - 1][jm - 1][1]);
        EXPECT_EQ(Bslidelevel[BedCellOf[i][j]], bed);
      }
  });
}

// "wlinit": a line at i = inumber, one with index 0 and one at a column without a bed cell
// are read but not used; only the used line is counted.
TEST_F(Groundwater, WlinitLinesOutsideTheColumnsAreSkipped) {
  IN_CHILD({
    Prepare("F 262 1 0\nK 1 3\n", "22 10 1.7\n0 10 1.7\n8 15 1.7\n8 10 1.3\n9 0 1.7\n");
    ComputeGroundwater();
    EXPECT_NE(Log().find("Have read 1 water level points from wlinit file\n"), std::string::npos) << Log();
    EXPECT_EQ(Level(8, 10), 1.3);
    EXPECT_EQ(Level(9, 10), 0.0);  // no start from the river above once "wlinit" is read
  });
}

// Coupled with the flow (F 262 2) a call runs 20 steps and leaves the time alone: the levels
// equal those of a transient run of 20 steps (K 1 20), which moves the time 20 steps on.
TEST_F(Groundwater, CoupledRunTakesTwentyStepsWithoutTime) {
  const std::string setup = "F 33 1e3 1\nK 1 20\n";
  const std::string kept = MakeTempCase("groundwater") + "/levels.txt";
  IN_CHILD({
    Prepare("F 262 1 5.3e-6\n" + setup);
    ComputeGroundwater();
    EXPECT_NEAR(stimet, 20 * 1e3, 1e-6);
    FILE* f = std::fopen(kept.c_str(), "w");
    for (int i = 2; i <= 20; ++i) std::fprintf(f, "%.17g\n", Level(i, 11));
    std::fclose(f);
  });
  IN_CHILD({
    Prepare("F 262 2 5.3e-6\n" + setup);
    const std::string first = ReadFile(kept);
    ComputeGroundwater();
    EXPECT_EQ(stimet, 0.0);
    std::string now;
    char line[64];
    for (int i = 2; i <= 20; ++i) {
      std::snprintf(line, sizeof line, "%.17g\n", Level(i, 11));
      now += line;
    }
    EXPECT_EQ(now, first);
    // Twenty steps of one sweep pair each have not yet reached the steady levels.
    EXPECT_GT(std::fabs(Level(8, 11) - 1.4), 1e-3) << Level(8, 11);
  });
}

// Without a flagged soil block the computation ends with -9 after its two lines, the
// coefficients alone with -8.
TEST_F(Groundwater, MissingBlockEndsTheRun) {
  Prepare("F 262 1 5.3e-6\nK 1 3\n");
  BlockTable[2].special = 0;
  EXPECT_EXIT(ComputeGroundwater(), ::testing::ExitedWithCode(ExitStatus(-9)), "");
  EXPECT_TRUE(EndsWith(Log(), "Error in groundwater computation: groundwater grid not generated\n"
                              "Data sets F ??? are missing in your control file\n\n"))
      << Log();
  EXPECT_EXIT(GroundwaterCoefficients(0), ::testing::ExitedWithCode(ExitStatus(-8)), "");
}

// A "wlinit" line that does not hold i, j and a level (cut short, a word in place of a
// number) or whose level is no finite number is refused with its line, exit 1; blank lines
// are skipped.
TEST_F(Groundwater, WlinitRefusesALineThatDoesNotConvert) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"8 10 1.3\n9 10\n", "Error in file wlinit, line 2: '9 10' does not hold i, j and a level\n"},
      {"8 10 1.3\n\n9 x 1.2\n", "Error in file wlinit, line 3: '9 x 1.2' does not hold i, j and a level\n"},
      {"8 10 nan\n", "Error in wlinit file, line 1: the level nan is not a number\n\n"},
      {"8 10 1.3\n9 10 -inf\n", "Error in wlinit file, line 2: the level -inf is not a number\n\n"},
  };
  for (const Case& k : cases) {
    Prepare("F 262 1 0\nK 1 3\n", k.text);
    EXPECT_EXIT(ReadWlinit(), ::testing::ExitedWithCode(1), "") << k.text;
    EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
  }
  IN_CHILD({
    Prepare("F 262 1 0\nK 1 3\n", "\n8 10 1.3\n  \n9 10 1.2\n\n");
    ReadWlinit();
    EXPECT_NE(Log().find("Have read 2 water level points from wlinit file\n"), std::string::npos) << Log();
    EXPECT_EQ(Level(8, 10), 1.3);
    EXPECT_EQ(Level(9, 10), 1.2);
  });
}

namespace {

// Water beside a bank: ni x nj points 1 m x 0.6 m apart, the bed at 3.0 m on the lines up to
// `last` (of i, or of j where the bank runs along i) and rising 0.25 m a line beyond, the
// water surface at 3.8 m.
std::string BankKoosurf(int ni, int nj, int last, bool bankAlongI) {
  std::string text;
  char line[200];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int n = bankAlongI ? j : i;
      const double bed = n <= last ? 3.0 : 3.8 + 0.25 * (n - last);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, i - 1.0, 0.6 * (j - 1), bed, 3.8);
      text += line;
    }
  return text;
}

// A pool beside a bank: 25 x 9 points, the bed rising beyond the line i = 12.
std::string PoolKoosurf() { return BankKoosurf(25, 9, 12, false); }

}  // namespace

// A transient groundwater run on a grid without a computed flow: every 100 steps the water
// surface would follow the pressures of an empty flow field. It stays where it is instead
// (said once in "boogie"): the river keeps its cells and its levels, and the groundwater under
// the pool stays at the pool's level.
TEST_F(Groundwater, NoFlowKeepsTheRiverOverHundredsOfSteps) {
  for (const char* steps : {"100", "250"}) {
    SCOPED_TRACE(steps);
    IN_CHILD({
      Load(std::string("G 1 28 24 8 1\nF 262 1 2.0e-4\nF 33 10 5\nF 2 YG\nK 1 ") + steps + "\n", PoolKoosurf());
      ReadKoosurf();
      SoilBlockInitialised = 0;
      ASSERT_EQ(Unstructure(), 1);
      ASSERT_EQ(NoCells, 768);
      metric();
      BedMake();
      ComputeGroundwater();
      EXPECT_EQ(NoCells, 768);
      EXPECT_NE(Log().find("Task G: no flow has been computed on this grid"), std::string::npos) << Log();
      const BlockRecord& river = BlockTable[1];
      for (int i = river.istart - 1; i <= river.iend; ++i)
        for (int j = river.jstart - 1; j <= river.jend; ++j) EXPECT_EQ(zval[i][j][znumber], 3.8) << i << " " << j;
      const BlockRecord& soil = BlockTable[2];
      ASSERT_EQ(soil.special, 1);
      const int off = soil.jend - river.jend;
      for (int i = 2; i <= 12; ++i)
        for (int j = river.jstart; j <= river.jend; ++j)
          EXPECT_NEAR(Bgroundwater[BedCellOf[i][j + off]], 3.8, 1e-9) << i << " " << j;
    });
  }
}

// Task G after a flow that moved no water level (a lid, or a method whose updates K 2 turns
// off), on a river along i beside a bank (13 x 7 points, the bed rising beyond the line j = 4;
// 0.3 m3/s through the default discharge groups): the reference level was never taken from
// the reference column, and every 100 steps the levels were measured against its unset value
// (-1e20) and fell to -1e19 m, written to "bedres.t" with exit 0. A lid without a reference
// column holds the surface (said once); a method with one takes the reference level first,
// and the levels (of the bank's dry points too) stay within a millimetre of the still water's
// 3.8 m, and the discharge groups keep their faces through the regrids.
TEST(GroundwaterRun, SurfaceAfterAFlowIsMeasuredAgainstASetReference) {
  struct Case {
    const char* lines;
    const char* says;  // nullptr: nothing said
  };
  const Case cases[] = {
      {"", "Task G: the lid (F 36 0) has no reference column (G 6), so the water surface stays where it is"},
      {"F 36 2\nG 6 0 0 2 0.1 0.01\nK 2 0 0\n", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines);
    const std::string dir = MakeTempCase("groundwater-run");
    WriteFile(dir + "/koosurf", BankKoosurf(13, 7, 4, true));
    WriteFile(dir + "/control", std::string("G 1 16 24 8 1\nF 2 YWGM\nF 262 1 2.0e-4\nK 1 100\nF 33 10 5\nF 314 1 1\n"
                                            "F 237 1 0.3\nF 237 2 0.3\n") +
                                    k.lines);
    ASSERT_EQ(RunBatch(dir), 0) << ReadFile(dir + "/boogie");
    const std::string log = ReadFile(dir + "/boogie");
    if (k.says) {
      EXPECT_NE(log.find(k.says), std::string::npos) << log;
    }
    // The regrids of the surface switch keep the faces of both discharge groups (with the
    // levels at -1e19 the river dried and each group lost every face).
    EXPECT_EQ(log.find("Zero inflow/outflow area"), std::string::npos) << log;
    // The grid-point lines of the river block (j = 1 .. 7): i, j, bottom cell, bed, water level, ...
    int points = 0;
    for (const std::string& line : TextLines(ReadFile(dir + "/bedres.t"))) {
      int i, j, end = 0;
      double cell, bed, level, s3, s1;
      if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf %n", &i, &j, &cell, &bed, &level, &s3, &s1, &end) != 7 ||
          line[end] != '\0' || j > 7)
        continue;  // the title, the sizes, the bed-cell lines, the soil block
      ++points;
      EXPECT_NEAR(level, 3.8, 1e-3) << i << " " << j;
    }
    EXPECT_EQ(points, 13 * 7);
  }
}
