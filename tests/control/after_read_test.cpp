// The steps after the main loop of the control reader: the water level from "geodata", the
// thread report, the size fractions, the B data sets of the second pass, the records
// checked again against the final grid, the G 13 regions and the default box grid.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"
#include "control/control_table.h"
#include "control/gkpw_case.h"
#include "control/params.h"
#include "model/arrays.h"

using namespace gkpw_test;

namespace {

TEST(AfterRead, EmptyControlEndsNormallyWithTheDefaultBoxGrid) {
  std::string dir;
  EXPECT_EQ(RunControl("", &dir, "empty"), 0);
  std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("TurbulenceModel = 0 (F 24)\nNumber of threads: 0 (F 206)\n"), std::string::npos) << log;

  EXPECT_CASE("", {
    Same("StructRows", StructRows, 302);
    Same("StructCols", StructCols, 302);
    // Levels 0, 0.1, ..., 1 in every column, the copy of the surface above, and the lowest
    // movable bed 10 m below the bed.
    for (int i : {1, 150, 301})
      for (int j : {1, 301}) {
        Near("xcoord", xcoord[i][j], i);
        Near("ycoord", ycoord[i][j], j);
        for (int k = 1; k <= 11; ++k) Near("zval", zval[i][j][k], 0.1 * (k - 1), 1e-12);
        Near("zval top copy", zval[i][j][12], 1.0, 1e-12);
        Near("Surfaces plane 3", Surfaces[3][i][j], -10.0);
        Same("RegionFlag", RegionFlag[i][j], 0);
      }
    // The margins stay untouched.
    Near("xcoord margin", xcoord[0][5], 0.0);
    Near("xcoord margin", xcoord[5][0], 0.0);
  });
}

// F 424 allocates the tracer stones, which no task moves: the log says so once.
TEST(AfterRead, TracerStonesThatNoTaskMovesAreNamed) {
  std::string dir;
  EXPECT_EQ(RunControl("F 424 1\nF 2 X\n", &dir, "tracer"), 0);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string line = "F 424 allocates the tracer stones, but no task of this program moves them";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST(AfterRead, WaterLevelAndLevelsFromGeodata) {
  EXPECT_CASE_WITH("G 1 4 4 11 1\n", "geodata", "E 0 0 2\nE 1 1 12\n", {
    Near("WaterLevel", WaterLevel, 13.0);
    for (int k = 1; k <= 11; ++k) Near("zdistrib", zdistrib[k], 1.0 + k, 1e-12);
    // The box grid stands from 0 to the derived water level.
    Near("zval top", zval[2][2][11], 13.0, 1e-12);
    Near("zval second", zval[2][2][2], 1.3, 1e-12);
  });
  // With W 1 the file is not read.
  EXPECT_CASE_WITH("G 1 4 4 11 1\nW 1 50 1 3\n", "geodata", "E 0 0 2\nE 1 1 12\n", {
    Near("WaterLevel", WaterLevel, 3.0);
    Near("zdistrib[11]", zdistrib[11], 1.0);
  });
  // A file without records changes nothing.
  EXPECT_CASE_WITH("G 1 4 4 11 1\n", "geodata", "no points\n", {
    Near("WaterLevel", WaterLevel, 1.0);
    Near("zdistrib[1]", zdistrib[1], 0.0);
    Near("zdistrib[11]", zdistrib[11], 1.0);
  });
}

TEST(AfterRead, SizeFractionsMustAddUpToOne) {
  std::string dir;
  EXPECT_EQ(RunControl("G 1 10 10 5 2\nN 0 1 0.5\nN 0 2 0.4998\n", &dir, "fractions_out"), ExitStatus(-4));
  EXPECT_TRUE(EndsWithRefusal(ReadFile(dir + "/boogie"),
                       "Error, N - data sets : Sum of fractions = 9.998000e-01\nNumber of N data sets read: 2\n\n"))
      << ReadFile(dir + "/boogie");
  EXPECT_EQ(RunControl("G 1 10 10 5 2\nN 0 1 0.5\nN 0 2 0.49995\n", &dir, "fractions_in"), 0);
  // Without N data sets there is nothing to add up.
  EXPECT_EQ(RunControl("G 1 10 10 5 3\n", &dir, "fractions_none"), 0);
}

TEST(AfterRead, BDataSetsOfTheSecondPass) {
  std::string title = "T" + std::string(30, 'a') + "B 1 2 3 2 3\n";
  EXPECT_CASE("G 1 10 12 5 1\nB 0 7 7 7 7\n" + title + "B 3 2 5 4 6\nBed level in the comment\n", {
    Same("BRecordIndex", BRecordIndex, 2);
    // Kind 0 is the whole grid.
    Same("B1 i2", BRecords[0].i2, 10);
    Same("B1 j2", BRecords[0].j2, 12);
    Same("B1 i1", BRecords[0].i1, 2);
    // The B beyond the 30th character of the title is read in the second pass.
    Same("B2 kind", BRecords[1].kind, 1);
    Same("B2 i2", BRecords[1].i2, 3);
    Same("B3 j2", BRecords[2].j2, 6);
  });
  std::string dir;
  for (const char* bad : {"B 20 2 3 2 3\n", "B 1 5 4 2 3\n", "B -1 2 3 2 3\n"}) {
    EXPECT_EQ(RunControl(bad, &dir, "b_bad"), 1) << bad;
    EXPECT_TRUE(EndsWithRefusal(ReadFile(dir + "/boogie"), "Input error for B in control")) << bad;
  }
  // The list holds 20 records.
  std::string twenty;
  for (int k = 0; k < 20; ++k) twenty += "B 1 2 3 2 3\n";
  EXPECT_EQ(RunControl(twenty, &dir, "b_20"), 0);
  EXPECT_EQ(RunControl(twenty + "B 1 2 3 2 3\n", &dir, "b_21"), 1);
  EXPECT_TRUE(EndsWithRefusal(ReadFile(dir + "/boogie"), "Input error for B in control"));
}

// Letters among the values of other data sets are not B data sets: the bed slope in the
// output variables of G 24, the letters of F 1 and P 7.
TEST(AfterRead, LettersOfOtherDataSetsAreNotBDataSets) {
  EXPECT_CASE("G 1 10 12 5 1\nG 24 2 B 1 0 V 0 0\nP 7 B\nF 1 B\nB 3 2 5 4 6\n", {
    Same("BRecordIndex", BRecordIndex, 0);
    Same("B1 kind", BRecords[0].kind, 3);
    Same("G24Count", G24Count, 2);
  });
  // The letters of F 2 and the title end at their line: the G 24 below them is seen.
  std::string dir;
  EXPECT_EQ(RunControl("T a\nF 2 X\nG 24 1 B 1 0\n", &dir, "g24_bed_slope"), 0) << ReadFile(dir + "/boogie");
}

TEST(AfterRead, RegionFlagsOfG13) {
  EXPECT_CASE("G 1 10 10 5 1\nG 13 1 2 3 4 5 2 3\nG 13 0 9 11 10 11 2 3\n", {
    for (int i = 0; i <= 11; ++i)
      for (int j = 0; j <= 11; ++j) {
        bool inside = (i >= 2 && i <= 3 && j >= 4 && j <= 5) || (i >= 9 && j >= 10);
        Same("RegionFlag[" + std::to_string(i) + "][" + std::to_string(j) + "]", RegionFlag[i][j], inside ? 1 : 0);
      }
  });
}

struct RecheckCase {
  const char* name;
  std::string records;  // read before the final G 1
  int code;
  std::string tail;
};

void PrintTo(const RecheckCase& c, std::ostream* os) { *os << c.name; }

class RecheckAfterG1 : public ::testing::TestWithParam<RecheckCase> {};

// Records with grid indexes fit the default grid when read; a later G 1 of 10 x 10 x 5
// leaves them outside the grid, and the reader refuses them after the loop.
TEST_P(RecheckAfterG1, RecordsBeyondTheFinalGridAreRefused) {
  const RecheckCase& c = GetParam();
  std::string dir;
  ASSERT_EQ(RunControl(c.records + "G 1 20 20 10 1\n", &dir, std::string(c.name) + "_fits"), 0)
      << ReadFile(dir + "/boogie");
  ASSERT_EQ(RunControl(c.records + "G 1 10 10 5 1\n", &dir, c.name), ExitStatus(c.code));
  EXPECT_TRUE(EndsWithRefusal(ReadFile(dir + "/boogie"), c.tail)) << ReadFile(dir + "/boogie");
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecheckAfterG1,
    ::testing::Values(RecheckCase{"g10", "G 10 2 15 2 3 2 3 1.0\n", 1, "Input error for G 10 in control"},
                      RecheckCase{"g11", "G 11 2 3 2 3 2 8 1.0 2.0\n", 1, "Input error for G 11 in control"},
                      RecheckCase{"g13", "G 13 0 2 15 2 3 2 3\n", 1, "Input error for G 13 in control"},
                      RecheckCase{"g14", "G 14 1 2 15 2\n", 1, "Input error for G 14 in control"},
                      RecheckCase{"g22", "G 22 2 3 2 15 1.0 2.0 1.0\n", 1, "Input error for G 22 in control\n"},
                      RecheckCase{"g28", "G 28 2 15 2 2 1.0 1.0 1.0\n", -1,
                                  "Error for G 28 in the control file, 1 occurrence\n"},
                      RecheckCase{"g29", "G 29 2 15 2 3\n", -1, "Error for G 29 in control file\n\n"},
                      RecheckCase{"w4", "W 4 1 0 15 1 2 1 2\n", 1,
                                  "Input error for W 4 in control\nA-MWall(1).node = 15\n"},
                      RecheckCase{"w6", "W 6 15 2\n", 1, "Error for W 6 in control"},
                      RecheckCase{"w7", "W 7 1 2 15 0.5 1.5\n", 1, "Integer error, for data set W 7, 1\n"},
                      RecheckCase{"p3", "P 3 1 2 8 1\n", 1, "Input error for P 3 in control"},
                      RecheckCase{"p16", "P 16 0 15 1 2\n", 1, "Error reading P 16 data set\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct CombinationCase {
  const char* name;
  std::string control;
  int code;
  std::string tail;
};

void PrintTo(const CombinationCase& c, std::ostream* os) { *os << c.name; }

class Combination : public ::testing::TestWithParam<CombinationCase> {};

// Options that do not work together end the run as an error of the case (exit code 1, or
// -1 where the check says so); the messages stay as they are.
TEST_P(Combination, RefusedWithCodeAndMessage) {
  const CombinationCase& c = GetParam();
  std::string dir;
  ASSERT_EQ(RunControl(c.control, &dir, c.name), ExitStatus(c.code)) << ReadFile(dir + "/boogie");
  EXPECT_TRUE(EndsWithRefusal(ReadFile(dir + "/boogie"), c.tail)) << ReadFile(dir + "/boogie");
}

INSTANTIATE_TEST_SUITE_P(
    AfterRead, Combination,
    ::testing::Values(
        CombinationCase{"f493_f488", "F 493 5\n", 1, "Error in control file: F 493 5 is only used with F 488 > 0\n\n"},
        CombinationCase{"n_missing", "G 1 10 10 5 3\nF 37 1\nF 64 11\n", 1,
                        "For sediment computations (F 37) it is necessary to specify N data sets\n"
                        "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n"},
        CombinationCase{"f7e_threads", "F 7 E\nF 206 1\n", 1,
                        "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n"
                        "pressure-correction function\n\n"},
        CombinationCase{"f296_threads", "F 296 1\nF 206 1\n", 1,
                        "Error in control file: F 296 data set only works for F 206 0\n\n"},
        CombinationCase{"f419_f328", "F 419 1\nF 328 1\n", 1,
                        "Error in control file: F 419 data set only works with F 206 = 0 and F 328 = 0\n\n"},
        CombinationCase{"f104_threads", "F 104 1\nF 206 1\n", 1,
                        "Error in control file: F 104 data set only works with F 206 = 0\n\n"},
        CombinationCase{"f373_serial", "F 373 1\n", 1,
                        "Error in control file: F 373 data set will only work with F 206 > 0 and F 328 = 0\n\n"},
        CombinationCase{"f63_full_sizes", "G 1 10 10 5 1\nF 63 1\nF 37 3\nF 64 11\nF 255 5\nF 78 7 0.6\n", 1,
                        "Error in control file: F 63 1 (second-order sediment equations) does not work with F 37 3 "
                        "and F 78 5 to 9\n\n"},
        // F 63 1 after F 37: the second-order form solves one size's shared coefficients only.
        CombinationCase{"f63_two_sizes", "G 1 10 10 5 2\nN 0 1 0.5\nN 0 2 0.5\nF 37 2\nF 63 1\nF 64 11\n", 1,
                        "Error in control file: F 63 1 (second-order sediment equations) works with one sediment "
                        "size and F 37 1 or 2 only\n\n"},
        CombinationCase{"f63_layered_bed", "G 1 10 10 5 1\nF 37 3\nF 63 1\nF 64 11\nF 255 5\n", 1,
                        "Error in control file: F 63 1 (second-order sediment equations) works with one sediment "
                        "size and F 37 1 or 2 only\n\n"},
        CombinationCase{"f37_f64", "G 1 10 10 5 1\nF 37 1\nF 64 0\n", -1,
                        "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n"
                        "Often F 64 11 is used in combination with F 37\n"},
        CombinationCase{"f37_3_f255", "G 1 10 10 5 1\nF 37 3\nF 64 11\n", -1,
                        "Error: Use F 255 5 data set with F 37 3\n"},
        CombinationCase{"f170_2", "F 170 2\n", 1,
                        "Error in control file: F 170 above 1 is not a water-flow driver; use F 170 1\n\n"},
        CombinationCase{"f170_threads", "F 170 1\nF 206 2\n", 1,
                        "Error in control file: F 170 1 does not work with F 206 > 0\n\n"},
        CombinationCase{"f170_f164", "F 170 1\nF 164 21\n", 1,
                        "Error in control file: F 170 1 does not work with F 164 > 20\n\n"},
        CombinationCase{"f170_g50", "F 170 1\nG 50 0 0 0 0 0 0 0 0 1 0\n", 1,
                        "Error in control file: F 170 1 does not work with a ninth G 50 value of 1\n\n"},
        CombinationCase{"f170_slides", "F 170 1\nF 236 1 0.5 1000 0.8\n", 1,
                        "Error in control file: F 170 1 does not work with F 236 > 0\n\n"},
        // The fast driver never calls the surface cells (1, 11 to 19) nor the column-change levels
        // (50): their levels stayed at the start, bitwise, while the run ended 0.
        CombinationCase{"f170_f36_1", "F 170 1\nF 36 1\n", 1,
                        "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface "
                        "method of F 36 1, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 "
                        "with F 170 1, or leave out F 170 for F 36 1\n\n"},
        CombinationCase{"f170_f36_11", "F 170 1\nF 36 11\n", 1,
                        "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface "
                        "method of F 36 11, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 "
                        "with F 170 1, or leave out F 170 for F 36 11\n\n"},
        CombinationCase{"f170_f36_16", "F 170 1\nF 36 16\n", 1,
                        "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface "
                        "method of F 36 16, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 "
                        "with F 170 1, or leave out F 170 for F 36 16\n\n"},
        CombinationCase{"f170_f36_19", "F 170 1\nF 36 19\n", 1,
                        "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface "
                        "method of F 36 19, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 "
                        "with F 170 1, or leave out F 170 for F 36 19\n\n"},
        CombinationCase{"f170_f36_50", "F 170 1\nF 36 50\n", 1,
                        "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface "
                        "method of F 36 50, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 "
                        "with F 170 1, or leave out F 170 for F 36 50\n\n"},
        // F 68 1 and 3 iterate the column block alone, which leaves the refined block of F 130 still.
        CombinationCase{"f68_1_f130", "G 1 30 20 5 1\nF 68 1\nF 130 4 6 3 4\n", 1,
                        "Error in control file: F 68 1 computes the flow on the depth-averaged column block, which "
                        "does not cover the refined block of F 130; leave out F 130, or use the 3D driver (F 68 0) "
                        "with it\n\n"},
        CombinationCase{"f68_3_f130", "G 1 30 20 5 1\nF 130 4 6 3 4\nF 68 3\n", 1,
                        "Error in control file: F 68 3 computes the flow on the depth-averaged column block, which "
                        "does not cover the refined block of F 130; leave out F 130, or use the 3D driver (F 68 0) "
                        "with it\n\n"},
        CombinationCase{"f130_after_g1", "F 130 3 15 3 3\nG 1 10 10 5 1\n", 1, "Error for F 130 in control"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AfterRead, FracresStandsInForTheNDataSets) {
  std::string dir = MakeTempCase("fracres");
  WriteFile(dir + "/control", "G 1 10 10 5 3\nF 37 1\nF 64 11\n");
  WriteFile(dir + "/fracres", "");
  EXPECT_EQ(RunBatch(dir), 0) << ReadFile(dir + "/boogie");
}

TEST(AfterRead, DerivedSettingsAndReports) {
  // F 400 raises the number of constituents to the sizes plus one.
  EXPECT_CASE("G 1 10 10 5 3\nF 400 1\nF 50 2\n", Same("NoConstituents", NoConstituents, 4));
  std::string dir;
  ASSERT_EQ(RunControl("F 14 0.5\nF 23 0.5 0\nF 206 1\n", &dir, "reports"), 0);
  std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Number of threads: 1 (F 206)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Warning: using artificial viscosity of 5.000000e-01\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Using accellertated deposition routine\n"), std::string::npos) << log;
}

}  // namespace
