// Water through a refined block (F 130): a reach 12 m x 3 m whose bed rises towards both banks,
// refined three times over grid lines i 3..8, j 2..5 (x 2..7 m, y 0.5..2 m), its water level
// that of the river (F 238 1). The refined block is joined to the grid around it along its
// whole edge: no wall stands inside the river, and every cross-section carries the inflow.
// Joined only at the top of its edge columns (other layers on the two sides), it is refused.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/channel_case.h"
#include "flow/driver_state.h"
#include "grid/grid_checks.h"
#include "gridgen_fixture.h"
#include "model/points.h"
#include "model/surfaces.h"
#include "output/run_balance.h"

namespace {

constexpr double kLength = 12.0, kWidth = 3.0, kSurface = 3.8, kDischarge = 0.8;  // m, m, m, m3/s

// 13 x 7 points 1 m x 0.5 m apart; 0.8 m deep in the middle of the section and `rise` m higher
// at the banks (0.3: 0.5 m deep there; 1.0: the bank lines stand 0.2 m above the water). The
// points (dryI, j) for j in dryJ1..dryJ2 stand 0.1 m above the water.
std::string RisingBanksKoosurf(double rise = 0.3, int dryI = 0, int dryJ1 = 0, int dryJ2 = -1) {
  std::string text;
  char line[200];
  for (int i = 1; i <= 13; ++i)
    for (int j = 1; j <= 7; ++j) {
      const double y = 0.5 * (j - 1), s = (y - 1.5) / 1.5;
      const bool dry = i == dryI && j >= dryJ1 && j <= dryJ2;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, i - 1.0, y,
                    dry ? kSurface + 0.1 : 3.0 + rise * s * s, kSurface);
      text += line;
    }
  return text;
}

// The refined block's level (F 238 1) and further lines.
std::string RefinedControl(double level = kSurface, const char* extra = "") {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 18 19 7 1\nF 130 5 7 4 4\nF 238 1 %.2f\nF 314 1 1\nF 237 1 %.1f\nF 237 2 %.1f\nK 1 4000\n"
                "%sF 2 YWX\n",
                level, kDischarge, kDischarge, extra);
  return text;
}

bool OnSecondSurfaceOfAPair(int s) {
  for (int k = 1; k <= NoLinkedPairs; ++k)
    if (LinkedPairs[k][1] == s) return true;
  return false;
}

// Discharge (m3/s, along +x) through the plane x = X: the faces whose centre lies on it and
// whose normal runs along x, a linked pair (two surfaces of one face) counted once.
double SectionDischarge(double X) {
  double q = 0.0;
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Fcell1[s] <= 0 || Fcell2[s] <= 0 || std::fabs(Fvec_x[s]) < 0.999) continue;
    const double xc = 0.25 * (Px[Fpoint1[s]] + Px[Fpoint2[s]] + Px[Fpoint3[s]] + Px[Fpoint4[s]]);
    if (std::fabs(xc - X) > 1e-3 || OnSecondSurfaceOfAPair(s)) continue;
    q += (Fareax[s] > 0.0 ? 1.0 : -1.0) * Fflux[s] / 1000.0;
  }
  return q;
}

// Side faces with height and no cell beyond them whose centre lies inside the reach.
int WallsInsideTheRiver() {
  int n = 0;
  for (int s = 1; s <= NoSurfaces; ++s) {
    if ((Fcell1[s] > 0) == (Fcell2[s] > 0) || std::fabs(Fvec_z[s]) > 0.5 || Fareas[s] < 1e-9) continue;
    const double xc = 0.25 * (Px[Fpoint1[s]] + Px[Fpoint2[s]] + Px[Fpoint3[s]] + Px[Fpoint4[s]]);
    const double yc = 0.25 * (Py[Fpoint1[s]] + Py[Fpoint2[s]] + Py[Fpoint3[s]] + Py[Fpoint4[s]]);
    if (xc > 1e-3 && xc < kLength - 1e-3 && yc > 1e-3 && yc < kWidth - 1e-3) ++n;
  }
  return n;
}

}  // namespace

TEST_F(GridgenCase, RefinedBlockCarriesTheRiver) {
  Load(RefinedControl(), RisingBanksKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  RunSteadyFlowFromRest();
  ASSERT_EQ(FlowStopReason, kFlowStopConverged) << Log().substr(0, 3000);
  EXPECT_EQ(WallsInsideTheRiver(), 0);
  double worst = 0.0;
  for (int x = 1; x < 12; ++x) {
    const double q = SectionDischarge(x);
    EXPECT_NEAR(q, kDischarge, 0.001 * kDischarge) << "section x = " << x;
    worst = std::max(worst, std::fabs(q - kDischarge) / kDischarge);
  }
  // The end-of-run balance judges the same sections along each block's own grid lines. It
  // counted the water crossing the block's edge through both faces that join each pair of
  // cells there, and left out the faces at the corners of the edge (columns apart in i and
  // in j): the run ended -13 with the refined block's sections tens of percent off.
  BalanceRunStarts(kBalanceWaterRun);
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  BalanceRunAbandoned();
  bool judged = false;
  for (const BalanceRow& r : rows)
    if (r.name == "water sections") {
      judged = r.computed;
      EXPECT_LT(std::fabs(r.figure), 0.1) << r.where << ": " << r.detail;
    }
  EXPECT_TRUE(judged);
  std::printf("refined block: %d cells, %d iterations, sections within %.2e of the inflow\n", NoCells, Iter.load(),
              worst);
}

// The refined block with the level planes of G 3 (F 64 0) between banks that stand above the
// water, and with the block correction of the pressure (K 5). The planes leave the lowest cells
// of a few ring columns below the coarse bed beside them: walls at a bed step, which the
// nested-block coupling took for inflows from the coarse cells beside them (a continuity
// defect at iteration 2). The block correction summed planes that run into the refined
// columns and round the ring as if they moved as a whole (divergence within 10 iterations).
// Both carry the inflow through every section.
TEST_F(GridgenCase, RefinedBlockCarriesTheRiverOnLevelPlanesAndWithBlockCorrection) {
  struct Case {
    double rise;
    const char* extra;
  };
  const Case cases[] = {{1.0, "F 64 0\nG 3 2.8 3.0 3.2 3.4 3.6 3.7 3.8\n"}, {0.3, "K 5 0 0 0 1 0 0\n"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extra);
    Load(RefinedControl(kSurface, k.extra), RisingBanksKoosurf(k.rise));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    RunSteadyFlowFromRest();
    ASSERT_EQ(FlowStopReason, kFlowStopConverged) << Log().substr(0, 3000);
    for (int x = 1; x < 12; ++x) EXPECT_NEAR(SectionDischarge(x), kDischarge, 0.001 * kDischarge) << "section x = " << x;
  }
}

// A stretch of the refined block's edge line that stands dry between wet columns (two points of
// its west line i = 3, or of its east line i = 8): the connection pass links the faces of the
// columns on both sides there, which the dry line squeezes onto the water surface, face to face,
// both without area. Such a pair carries no water and matches; the linked-pair check took the
// two empty faces for faces that do not overlap and refused the grid (exit 1, "3 of the 174
// linked pairs that join blocks 1 and 2 have faces that do not match: pair 36 joins a face of
// 0.0000 m2 from 3.800 to 3.800 m to one of 0.0000 m2 ..."). The flow goes round the dry stretch
// and every section carries the inflow.
TEST_F(GridgenCase, RefinedBlockEdgeWithADryStretchCarriesTheRiver) {
  struct Case {
    int dryI, dryJ1, dryJ2;
  };
  const Case cases[] = {{3, 3, 4}, {8, 4, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "dry points (" << k.dryI << ", " << k.dryJ1 << ".." << k.dryJ2 << ")");
    Load(RefinedControl(), RisingBanksKoosurf(0.3, k.dryI, k.dryJ1, k.dryJ2));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoBlocks, 2);
    int empty = 0;
    for (int n = 1; n <= NoLinkedPairs; ++n)
      if (FaceSpanOf(LinkedPairs[n][0]).area <= 1e-10 && FaceSpanOf(LinkedPairs[n][1]).area <= 1e-10) ++empty;
    EXPECT_GT(empty, 0) << "the case needs linked pairs of two empty faces";
    EXPECT_EXIT(
        {
          RefuseMismatchedLinkedPairs();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    RunSteadyFlowFromRest();
    ASSERT_EQ(FlowStopReason, kFlowStopConverged) << Log().substr(0, 3000);
    for (int x = 1; x < 12; ++x) EXPECT_NEAR(SectionDischarge(x), kDischarge, 0.001 * kDischarge) << "section x = " << x;
  }
}

// A dry line from the bank into the channel along the coarse grid line i = 7, which meets the
// refined block's south (or north) edge one coarse column before its east corner: the coarse
// column beside that corner (8, 2) (or (8, 6)) is wet, and so is the refined column across its
// side, the column next to the corner whose outer side lies on the coarse edge from the corner
// to the first coarse point. Its only side toward its own block's wet columns crosses the dry
// line, and the rule that clears dead-end columns cleared it: the coarse column faced a wall
// inside the river in every layer and the grid was refused (exit -1, "F 130 5 7 4 4 joins the
// refined block (block 2) to the grid around it only in part: 1 of the 31 wet columns along its
// edge face a wall inside the river"). As the ring columns, it meets the coarse grid across the
// edge, and every section carries the inflow.
TEST_F(GridgenCase, RefinedBlockCornerColumnBesideADryLineCarriesTheRiver) {
  struct Case {
    int dryJ1, dryJ2;
  };
  const Case cases[] = {{1, 3}, {4, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "dry points (7, " << k.dryJ1 << ".." << k.dryJ2 << ")");
    Load(RefinedControl(), RisingBanksKoosurf(1.0, 7, k.dryJ1, k.dryJ2));
    ReadKoosurf();
    EXPECT_EXIT(
        {
          Unstructure();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoBlocks, 2);
    RunSteadyFlowFromRest();
    ASSERT_EQ(FlowStopReason, kFlowStopConverged) << Log().substr(0, 3000);
    for (int x = 1; x < 12; ++x) EXPECT_NEAR(SectionDischarge(x), kDischarge, 0.001 * kDischarge) << "section x = " << x;
  }
}

// Columns that meet across the edge of the refined block with other layers: the coarse
// columns with more (F 192 2 gives the grid around the block more layers than the block) or
// the refined columns with more (the block's level 5 cm above the river's). The top cells are
// joined, the cells below them of the longer column face a wall: each is named by its column
// and layer before any flow, and the grid is refused naming F 130.
TEST_F(GridgenCase, RefinedBlockJoinedOnlyAtTheTopIsRefused) {
  struct Case {
    double level;
    const char* extra;
    const char* first;  // the first cell named
    const char* summary;
  };
  const Case cases[] = {
      {kSurface, "F 192 2.0\n",
       "Grid error for F 130: column (3, 3) of block 1 has water but no neighbour on its east side in cell layer 2 of 6 "
       "(from the bed; ",
       "16 of the 32 wet columns along its edge face a wall inside the river (16 cells, "},
      {kSurface + 0.05, "",
       "Grid error for F 130: column (3, 11) of block 2 has water but no neighbour on its west side in cell layer 2 of "
       "6 (from the bed; ",
       "11 of the 32 wet columns along its edge face a wall inside the river (11 cells, "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extra);
    Load(RefinedControl(k.level, k.extra), RisingBanksKoosurf());
    ReadKoosurf();
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
    const std::string log = Log();
    EXPECT_NE(log.find(k.first), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Error: F 130 5 7 4 4 joins the refined block (block 2) to the grid around it only in "
                                   "part: ") + k.summary),
              std::string::npos)
        << log;
  }
}

// The column-layer algorithms that give the refined block no cells (they neither take its water
// level from F 238 1 nor leave the coarse columns under it empty) would build the reach coarse
// everywhere and end 0, and so would the second generator (F 488), which never adds the block;
// the multi-neighbour columns (F 137) give it no water level. The control is refused before any
// grid, naming the option and F 130.
TEST(RefinedBlock, AlgorithmThatDoesNotBuildItIsRefused) {
  std::vector<std::pair<std::string, std::string>> cases;
  for (int algorithm : {2, 3, 4, 5, 6, 7, 9, 10, 12, 14, 15, 32, 33, 35, 36, 37})
    cases.push_back({"F 64 " + std::to_string(algorithm) + "\n",
                     "Error in control file: F 64 " + std::to_string(algorithm) + " does not build the refined block of F 130"});
  cases.push_back({"F 137 1\n", "Error in control file: F 137 (the multi-neighbour columns) does not build the refined "
                                 "block of F 130"});
  cases.push_back({"F 488 1\n", "Error in control file: F 488 (the second grid generator) does not build the refined "
                                 "block of F 130"});
  for (const auto& [lines, message] : cases) {
    SCOPED_TRACE(lines);
    const std::string dir = MakeTempCase("refined");
    WriteFile(dir + "/control", "G 1 18 19 7 1\nF 130 5 7 4 4\nF 238 1 3.80\n" + lines + "F 2 Y\n");
    WriteFile(dir + "/koosurf", RisingBanksKoosurf());
    EXPECT_EQ(RunBatch(dir), ExitStatus(1));
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find(message), std::string::npos) << log;
  }
}
