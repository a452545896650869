// The bed-angle file "bedangle": the control values for every column, the file's angles
// converted per column, and the lines the reader skips or stops at.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/batch.h"
#include "grid/grid_services.h"
#include "morphology/bed_fixture.h"

using namespace bed_test;

namespace {

constexpr double kDegree = 3.1415 / 180.0;

class BedAngles : public ::testing::Test {
 protected:
  void SetUp() override {
    BedBox(4, 3, 1.0, 1.0);
    saved = {Bbedangle1, Bbedangle2, Bbedangle3, Bbedangle4};
    for (auto& a : arrays) a.assign(BedCellCapacity, -7.0);
    Bbedangle1 = arrays[0].data();
    Bbedangle2 = arrays[1].data();
    Bbedangle3 = arrays[2].data();
    Bbedangle4 = arrays[3].data();
    F274Option = 1;
    std::remove("bedangle");
  }
  void TearDown() override {
    Bbedangle1 = saved[0];
    Bbedangle2 = saved[1];
    Bbedangle3 = saved[2];
    Bbedangle4 = saved[3];
    std::remove("bedangle");
  }
  static int Bed(int i, int j) { return BedCellOf[i][j]; }
  std::vector<double> arrays[4];
  std::vector<double*> saved;
};

// No file: nothing changes, the status says so, F 274 keeps its value.
TEST_F(BedAngles, MissingFileChangesNothing) {
  ReadBedAngles();
  EXPECT_EQ(GetStatusText(), "have not used 'bedangle' file ");
  EXPECT_EQ(F274Option, 1);
  EXPECT_EQ(Bbedangle1[Bed(2, 2)], -7.0);
}

// A line per column sets its four values; the control values stay elsewhere; a line for the
// last grid line is read but not used or counted; a line outside the grid is skipped; 90
// degrees gives a small cotangent, not 0; a line with fewer numbers ends the reading.
TEST_F(BedAngles, LinesSetTheirColumns) {
  // The grid has inumber x jnumber points; i = inumber is the last grid line.
  const std::string text = "2 2 30 45 0.5 20\n" + std::to_string(inumber) + " 2 10 10 10 10\n" +
                           "0 3 10 10 10 10\n3 3 90 60 0.25 35\n3 1 40 40 0.1\n1 1 50 50 0.9 50\n";
  WriteFile("bedangle", text);
  F109Value1 = 1.23;
  F109Value2 = 0.78;
  F109Value3 = 0.2;
  F56_2 = 0.7;
  ReadBedAngles();
  EXPECT_NEAR(Bbedangle1[Bed(2, 2)], 1.0 / std::tan(30 * kDegree), 1e-12);
  EXPECT_NEAR(Bbedangle2[Bed(2, 2)], 1.0 / std::tan(45 * kDegree), 1e-12);
  EXPECT_EQ(Bbedangle3[Bed(2, 2)], 0.5);
  EXPECT_NEAR(Bbedangle4[Bed(2, 2)], std::tan(20 * kDegree), 1e-12);
  // 90 degrees: 3.1415 / 2 falls short of a right angle.
  EXPECT_GT(Bbedangle1[Bed(3, 3)], 1e-5);
  EXPECT_LT(Bbedangle1[Bed(3, 3)], 1e-4);
  EXPECT_NEAR(Bbedangle4[Bed(3, 3)], std::tan(35 * kDegree), 1e-12);
  // Columns from grid line 2 on without a line of their own take the control values.
  EXPECT_EQ(Bbedangle1[Bed(4, 2)], 1.23);
  EXPECT_EQ(Bbedangle2[Bed(4, 2)], 0.78);
  EXPECT_EQ(Bbedangle3[Bed(3, 2)], 0.2);
  EXPECT_EQ(Bbedangle4[Bed(4, 3)], 0.7);
  // The line after the short one is not read: column (1, 1), below grid line 2, keeps what it
  // had.
  EXPECT_EQ(Bbedangle1[Bed(1, 1)], -7.0);
  EXPECT_NE(TestLog().find("Have read 2 bed angle data sets bedangle file\n"), std::string::npos) << TestLog();
  EXPECT_EQ(F274Option, 2);
}

}  // namespace
