// The level files "koordina", "koomin" and "koomink" and the lower limit of the movable bed
// from the control data sets.
#include <cmath>

#include "grid/level_files.h"
#include "grid_fixture.h"
#include "model/process.h"

namespace {

// Block 1 has columns 2..4 x 2..3 of a G 1 6 5 grid: points i 1..4, j 1..3 at x = 10 i,
// y = 5 j; the bed falls by 1 m per i line and the water surface is at 1 m.
class LevelFiles : public GridCase {
 protected:
  void SetUpGrid(const std::string& extra = "", const std::map<std::string, std::string>& files = {},
                 void (*preset)() = nullptr) {
    Load("G 1 6 5 3 1\n" + extra, files, preset);
    SetBlock(1, 2, 4, 2, 3);
    for (int i = 0; i <= inumber + 1; ++i)
      for (int j = 0; j <= jnumber + 1; ++j) {
        xcoord[i][j] = 10.0 * i;
        ycoord[i][j] = 5.0 * j;
        zval[i][j][1] = -1.0 * i;
        zval[i][j][znumber] = 1.0;
      }
    extent_ = PlanExtent{};
    extent_.Add(10.0, 5.0);
    extent_.Add(40.0, 15.0);  // x span 30 m: koomink tolerance 3e-4 m
  }
  PlanExtent extent_;
};

TEST_F(LevelFiles, WithoutFilesTheLimitLiesTenMetresBelowTheBed) {
  SetUpGrid();
  EXPECT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_EQ(GetStatusText(), "Have not used koomin file");
  for (int i = 1; i <= inumber; ++i)
    for (int j = 1; j <= jnumber; ++j) ASSERT_DOUBLE_EQ(Surfaces[3][i][j], -1.0 * i - 10.0) << i << "," << j;
}

TEST_F(LevelFiles, ControlRulesF41F42AndF450) {
  SetUpGrid("F 41 2\n");
  // Depths 3 m, 1 m and 0.3 m with F 450 = 1 0.5 and F 41 = 2.
  zval[1][1][1] = -2.0;
  zval[2][1][1] = 0.0;
  zval[3][1][1] = 0.7;
  F450_1 = 1;
  F450_2 = 0.5;
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[3][1][1], -4.0);  // 2 m below the bed
  EXPECT_DOUBLE_EQ(Surfaces[3][2][1], -0.5);  // 0.5 m below
  EXPECT_DOUBLE_EQ(Surfaces[3][3][1], 0.7);   // at the bed

  SetUpGrid("F 42 -7.5\n");
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[3][2][2], -7.5);
  EXPECT_DOUBLE_EQ(Surfaces[3][inumber][jnumber], -7.5);
}

TEST_F(LevelFiles, F375LowersTheMiddleOfBlockOneByTheLateralSpacing) {
  SetUpGrid();
  LevelPlaneMode = 375;
  F41_1 = 5.0;
  Surfaces[3][5][5] = 123.0;  // outside block 1: kept
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  // Two columns across (j 2..3): the middle line j = 2 is one step from either side and
  // lies 0.2 x 5 m x 1 below the bed; the side lines lie at the bed.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_DOUBLE_EQ(Surfaces[3][i][1], -1.0 * i);
    EXPECT_DOUBLE_EQ(Surfaces[3][i][2], -1.0 * i - 1.0);
    EXPECT_DOUBLE_EQ(Surfaces[3][i][3], -1.0 * i);
  }
  EXPECT_DOUBLE_EQ(Surfaces[3][5][5], 123.0);
}

TEST_F(LevelFiles, KoominSetsTheLimitAndLowersLevelsAboveTheBed) {
  SetUpGrid("", {{"koomin", "1 1 10.0 5.0 -3.5\n2 2 20.0 10.0 0.0\n"}});
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[3][1][1], -3.5);
  EXPECT_DOUBLE_EQ(Surfaces[3][2][2], -2.0);  // lowered to the bed
  EXPECT_NE(Log().find("Warning, koomin levels above koordina levels at grid line intersection (2,2).\n"
                       "Lowering koomin level from 0.000000 m. to -2.000000 m. at this point.\n"),
            std::string::npos)
      << Log();

  SetUpGrid("", {{"koomin", "2 2 20.0 10.0 0.0\n"}});
  F249_1 = 1;
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[3][2][2], 0.0);  // kept
  EXPECT_NE(Log().find("Warning, koomin levels above koordina levels at grid line intersection (2,2).\n"),
            std::string::npos);
  EXPECT_EQ(Log().find("Lowering"), std::string::npos);
}

TEST_F(LevelFiles, KoominPointOffTheGridGivesMinus58UnlessF399) {
  SetUpGrid("", {{"koomin", "1 1 10.0 5.0 -3.0\n2 1 20.02 5.0 -3.0\n3 1 30.0 5.0 -3.0\n"}});
  Surfaces[3][3][1] = 77.0;
  EXPECT_EQ(ReadLowerBedLimit(extent_), -58);
  EXPECT_NE(Log().find("Error in koomin file for point (2,1)\n"
                       "X-values: grid: 20.000000, koomin: 20.020000\n"
                       "Y-values: grid: 5.000000, koomin: 5.000000\n"),
            std::string::npos)
      << Log();
  EXPECT_DOUBLE_EQ(Surfaces[3][1][1], -3.0);
  EXPECT_DOUBLE_EQ(Surfaces[3][3][1], 77.0);  // not read after the mismatch

  SetUpGrid("", {{"koomin", "2 1 20.02 5.0 -3.0\n"}});
  F399_1 = 1;
  EXPECT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[3][2][1], -3.0);
}

TEST_F(LevelFiles, KoominIndexBeyondTheGridStopsTheRun) {
  // j = jnumber - 1 is what "koomin.bed" holds at its edge; the reader accepts jnumber - 2.
  SetUpGrid("", {{"koomin", "1 1 10.0 5.0 -3.0\n1 4 10.0 20.0 -3.0\n"}});
  EXPECT_EXIT(ReadLowerBedLimit(extent_), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(Log().find("Error reading koomin file.\nOne of the indexes (1,4) in the koomin file is larger\n"
                       "than the G 1 data set values in the control file\n\n"),
            std::string::npos)
      << Log();
}

TEST_F(LevelFiles, KoominkIsJudgedByTheGridExtentAndTakesPrecedence) {
  SetUpGrid("", {{"koomink", "1 1 10.0002 5.0 -4.0 9.9\n"}, {"koomin", "1 1 10.0 5.0 -3.0\n"}});
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[3][1][1], -4.0);

  SetUpGrid("", {{"koomink", "1 1 10.0005 5.0 -4.0 9.9\n"}});
  EXPECT_EQ(ReadLowerBedLimit(extent_), -58);
  EXPECT_NE(Log().find("Error in koomink file for point (1,1)\nX-values: grid: 10.000000, koomin: 10.000500\n"),
            std::string::npos)
      << Log();
}

void Slides() { SlideOption = 1; }

TEST_F(LevelFiles, SlidesSetPlaneFive) {
  // F 404 gives the level planes 5 to 7 as sand slides do.
  SetUpGrid("F 404 1 0.1\n", {{"koomin", "1 1 10.0 5.0 -3.0\n"}}, Slides);
  ASSERT_EQ(SurfacesPlanes, 8);
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[5][1][1], -2.9);

  SetUpGrid("F 404 1 0.1\n", {}, Slides);
  ASSERT_EQ(ReadLowerBedLimit(extent_), 0);
  EXPECT_DOUBLE_EQ(Surfaces[5][1][1], 0.1);  // max(plane 3, 0.1)
}

TEST_F(LevelFiles, KoordinaSetsPointsAndSkipsIndexesOutsideTheTables) {
  SetUpGrid("", {{"koordina", "1 1 1.5 2.5 -0.25 0.75\n8 1 9.0 9.0 9.0 9.0\n2 1 3.5 4.5 -0.5 0.5\n"}});
  ReadKoordina();
  EXPECT_DOUBLE_EQ(xcoord[1][1], 1.5);
  EXPECT_DOUBLE_EQ(ycoord[1][1], 2.5);
  EXPECT_DOUBLE_EQ(zval[1][1][1], -0.25);
  EXPECT_DOUBLE_EQ(zval[1][1][znumber], 0.75);
  EXPECT_DOUBLE_EQ(zval[1][1][znumber + 1], 0.75);
  EXPECT_DOUBLE_EQ(Surfaces[0][1][1], -0.25);
  EXPECT_DOUBLE_EQ(xcoord[2][1], 3.5);  // read on after the skipped line
  EXPECT_NE(Log().find("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n"
                       "you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n"
                       "correct initially.\n\n\n"),
            std::string::npos);

  SetUpGrid("F 112 1\n");
  ReadKoordina();
  EXPECT_EQ(GetStatusText(), "have not used koordina file ");
  EXPECT_EQ(Log().find("Warning: if you start"), std::string::npos);
}

}  // namespace
