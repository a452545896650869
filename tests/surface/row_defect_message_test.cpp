// The row continuity stop of the balance rules names what it measured in the bed of the row. A
// straight channel of 168 m x 9 m (25 x 7 grid points 7 m x 1.5 m apart, a plane bed falling
// 1/650, started 0.7 m deep parallel to it) filled by a series (5.2 m3/s in, 4.2 out), F 36 11
// with 1.912 s steps for 300 s, stops on a row whose defect stays above 5 % of the inflow. Its bed
// changes by 0.011 m within a column (7 m at 1/650, hand value 0.0108 m) under 0.7 to 0.9 m of water:
// before, the message said the cause was "a bed that rises by half the depth within one column: a
// face, a riffle crest, an island's head", on a plane bed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/batch.h"

namespace {

TEST(RowDefectMessage, NamesTheBedItMeasuredOnAPlaneBed) {
  const std::string dir = MakeTempCase("row-defect-message");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 7; ++j) {
      const double x = (i - 1) * 7.0, bed = 10.0 - x / 650.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 1.5, bed, bed + 0.7);
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  WriteFile(dir + "/timei", "D 0 5.2 4.2 0 0 0 0 0 0 0\nD 100000 5.2 4.2 0 0 0 0 0 0 0\n");
  WriteFile(dir + "/control",
            "T plane bed\nG 1 27 9 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 4.2\nF 237 2 4.2\nF 53 1 100 1 1\n"
            "F 91 25 4\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 157 20\nF 33 1.912 30\nF 179 0 0\n"
            "F 2 YWHX\nF 36 11\n");
  ASSERT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string boogie = ReadFile(dir + "/boogie");
  EXPECT_NE(boogie.find("do not follow their flow"), std::string::npos) << Tail(dir + "/boogie", 1500);
  // The figure is the bed's span within a column (highest corner over lowest), which is a fall
  // as often as a rise: the message names it so.
  EXPECT_NE(boogie.find("The bed of the row changes by at most 0.011 m within a column (highest corner over lowest"),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(boogie.find("rises by at most"), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(boogie.find("so no face, crest or island's head"), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(boogie.find("rises by half the depth within one column: a face"), std::string::npos)
      << Tail(dir + "/boogie", 1500);
}

}  // namespace
