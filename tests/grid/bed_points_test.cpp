// The bed-point files: the five layouts, scaling, positions, the raster that becomes block 1,
// and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/geodata.h"
#include "geodata_fixture.h"
#include "model/arrays.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using BedPointsTest = GeodataCase;

struct ScaleCase {
  const char* file;
  const char* text;
  double factor;  // expected factor on each coordinate
};

TEST_F(BedPointsTest, OnlyTheTaggedLayoutIsScaledAndShifted) {
  const ScaleCase cases[] = {
      {"geodata", "survey of the reach, in millimetres\nE 1000 2000 3000\nsecond point follows\nE 4000 -5000 6000\nZ 0 0 0\n",
       0.001},
      {"geodatn", "1000 2000 3000\n4000 -5000 6000\n", 1.0},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::remove("geodata");
    WriteFile(c.file, c.text);
    F225_1 = 0.001;
    F225_2 = 0.0;
    ReadGeodata();
    ASSERT_EQ(NoGeoPoints, 2);
    EXPECT_DOUBLE_EQ(GeoX[0], 1000 * c.factor);
    EXPECT_DOUBLE_EQ(GeoY[0], 2000 * c.factor);
    EXPECT_DOUBLE_EQ(GeoZ[0], 3000 * c.factor);
    EXPECT_DOUBLE_EQ(GeoX[1], 4000 * c.factor);
    EXPECT_DOUBLE_EQ(GeoY[1], -5000 * c.factor);
    EXPECT_DOUBLE_EQ(GeoZ[1], 6000 * c.factor);
    EXPECT_EQ(GeoCapacity, 2 + 5002);
    EXPECT_TRUE(Contains(BedLog(), "Number of points in geodata file: 2\n"));
    EXPECT_TRUE(Contains(BedLog(), "Number of points read from geodata file: 2\n"));
  }
}

TEST_F(BedPointsTest, ShiftIsAddedAfterTheScale) {
  WriteFile("geodata", "E 10 20 30\nZ\n");
  F225_1 = 2.0;
  F225_2 = 0.5;
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 1);
  EXPECT_EQ(GeoX[0], 20.5);
  EXPECT_EQ(GeoY[0], 40.5);
  EXPECT_EQ(GeoZ[0], 60.5);
}

// Only the end of the file ends the points: a broken record in mid-file would leave every
// point after it unread, and is refused with its line.
TEST_F(BedPointsTest, CommaLayoutRefusesABrokenRecordInMidFile) {
  WriteFile("geodatm", "1.5,2.5,3.5\n4,5,6\n7,x,9\n10,11,12\n");
  EXPECT_EXIT(ReadGeodata(), ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Contains(ReadFile("boogie"), "Error in file geodatm, line 3: x,9 is not a number (value 2 of 3 of the "
                                           "record)"))
      << ReadFile("boogie");
}

TEST_F(BedPointsTest, CommaLayoutEndsAtTheEndOfTheFile) {
  WriteFile("geodatm", "1.5,2.5,3.5\n4,5,6\n\n");
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 2);
  EXPECT_EQ(GeoX[1], 4.0);
  EXPECT_EQ(GeoZ[1], 6.0);
}

TEST_F(BedPointsTest, NumberedLinesPlaceThePointAfterLineNAtNPlusOne) {
  WriteFile("geodatk", "1,10.0,20.0,1.5,\n2,11.0,21.0,2.5,\n3,12.0,22.0,3.5,\n");
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 3);
  EXPECT_EQ(GeoX[0], 10.0);
  EXPECT_EQ(GeoX[1], 0.0);  // position 1 stays empty
  EXPECT_EQ(GeoZ[1], 0.0);
  EXPECT_EQ(GeoX[2], 11.0);
  EXPECT_EQ(GeoZ[2], 2.5);
  EXPECT_EQ(GeoX[3], 12.0);
  EXPECT_EQ(GeoZ[3], 3.5);
}

TEST_F(BedPointsTest, NumberedLinesOutsideTheArraysAreRefused) {
  // Three points: the arrays hold 3 + 5002 elements, positions 0 .. 5004.
  const std::pair<const char*, const char*> cases[] = {
      {"0,1,1,1,\n5004,2,2,2,\n7,3,3,3,\n", "line number 5004 would place a point outside 0 .. 5004"},
      {"0,1,1,1,\n-3,2,2,2,\n7,3,3,3,\n", "line number -3 would place a point outside 0 .. 5004"},
  };
  for (const auto& [text, message] : cases) {
    WriteFile("geodatk", text);
    EXPECT_EXIT(ReadGeodata(), ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(Contains(BedLog(), message)) << BedLog();
    EXPECT_TRUE(Contains(ReadFile("boogie"), message));
  }
  // The last position of the arrays is still usable.
  WriteFile("geodatk", "0,1,1,1,\n5003,2,2,2,\n7,3,3,3,\n");
  ReadGeodata();
  EXPECT_EQ(GeoX[5004], 3.0);
}

TEST_F(BedPointsTest, RasterReadBeforeAnyGridBecomesBlockOne) {
  NoBlocks = 0;
  WriteFile("lumbrix", "3 4\n0.0 1.0 2.5 4.0\n10.0 1 2 3 4\n11.0 5 6 7 8\n12.5 9 10 11 12\n");
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 12);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(BlockTable[1].istart, 2);
  EXPECT_EQ(BlockTable[1].iend, 3);
  EXPECT_EQ(BlockTable[1].jstart, 2);
  EXPECT_EQ(BlockTable[1].jend, 4);
  // Point r x ncols + k: x of row r, y of column k.
  EXPECT_EQ(GeoX[6], 11.0);
  EXPECT_EQ(GeoY[6], 2.5);
  EXPECT_EQ(GeoZ[6], 7.0);
  EXPECT_EQ(xcoord[3][4], 12.5);
  EXPECT_EQ(ycoord[3][4], 4.0);
  EXPECT_EQ(zval[3][4][1], 12.0);
  EXPECT_EQ(ycoord[1][2], 1.0);
}

TEST_F(BedPointsTest, RasterThatDoesNotFitTheGridIsRefused) {
  NoBlocks = 0;
  // Block 1 would end at iend = inumber.
  WriteFile("lumbrix", std::to_string(inumber) + " 2\n0 1\n" + std::string(inumber, '1') + "\n");
  EXPECT_EXIT(ReadGeodata(), ::testing::ExitedWithCode(255), "");
  const std::string expected = "does not fit the grid of G 1";
  EXPECT_TRUE(Contains(BedLog(), expected)) << BedLog();
  EXPECT_TRUE(Contains(ReadFile("boogie"), expected));
}

// A header that asks for far more levels than the file holds is refused before the arrays
// for them are reserved (3048 x 99999 points would take 8.5 GB).
TEST_F(BedPointsTest, RasterHeaderBeyondTheFileSizeIsRefusedFirst) {
  NoBlocks = 1;
  WriteFile("lumbrix", "3048 99999\n0 1\n");
  EXPECT_EXIT(ReadGeodata(), ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Contains(BedLog(), "needs 304796952 levels, more than its 15 bytes can hold")) << BedLog();
}

// Reading the bed points again (the window's commands) reuses the arrays when the points fit.
TEST_F(BedPointsTest, ReadingAgainReusesTheArrays) {
  WriteFile("geodatn", "1 2 3\n4 5 6\n");
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 2);
  const double* first = GeoX;
  WriteFile("geodatn", "7 8 9\n");
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 1);
  EXPECT_EQ(GeoX, first);
  EXPECT_EQ(GeoX[0], 7.0);
  EXPECT_EQ(GeoX[1], 0.0);
}

TEST_F(BedPointsTest, RasterFormatErrorsEndWithTheirLines) {
  NoBlocks = 1;  // a grid exists: the raster gives points only
  const std::pair<const char*, const char*> cases[] = {
      {"three 4\n", "Error reading file, two integers are required initially\n\n"},
      {"2 3\n0 1\n", "Error reading file, first line, j=3\n\n"},
      {"2 3\n0 1 2\n5 1 2 3\n", "Error reading file, first number line, j=2\n\n"},
      {"2 3\n0 1 2\n5 1 2 3\n6 4 x\n", "Error reading file, line 2, number, 2\n\n"},
  };
  for (const auto& [text, message] : cases) {
    WriteFile("lumbrix", text);
    EXPECT_EXIT(ReadGeodata(), ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(EndsWith(BedLog(), message)) << BedLog();
  }
}

TEST_F(BedPointsTest, EmptyFileGivesNoPointsAndTheProbableErrorLines) {
  WriteFile("geodata", "");
  ReadGeodata();
  EXPECT_EQ(NoGeoPoints, 0);
  const std::string log = BedLog();
  EXPECT_TRUE(Contains(log, "Number of points in geodata file: 0\n")) << log;
  EXPECT_TRUE(Contains(log, "\nProbable error in geodata file. Last read charachter: ")) << log;
  EXPECT_TRUE(Contains(log, "Last read -1 number of floating points.\n")) << log;
}

TEST_F(BedPointsTest, MissingFileKeepsThePointsAndMpiReadsOnlyItsOwnFile) {
  WriteFile("geodatn", "1 2 3\n");
  ReadGeodata();
  ASSERT_EQ(NoGeoPoints, 1);
  MPIBlocks = 2;
  ReadGeodata();  // "geodata.mpi2" does not exist; "geodatn" is not tried
  MPIBlocks = 0;
  EXPECT_EQ(NoGeoPoints, 1);
  EXPECT_EQ(GeoZ[0], 3.0);
  EXPECT_TRUE(Contains(BedLog(), "Could not open file geodata\n"));
  MPIBlocks = 2;
  WriteFile("geodata.mpi2", "E 7 8 9 E 1 1 1 Z");
  ReadGeodata();
  MPIBlocks = 0;
  EXPECT_EQ(NoGeoPoints, 2);
  EXPECT_EQ(GeoZ[0], 9.0);
}

}  // namespace
