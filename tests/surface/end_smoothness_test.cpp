// The end of a transient run of the velocity rules off a bank: on a plane bed the last levels
// are held to the limit of a smooth surface itself (the larger of 5 mm and 2 % of the depth),
// as the balance rules keep them; beside a bank, or where the bed bends, to 3 times it.
//
// The channel: 100 m x 7.5 m, 26 x 6 grid points 4 m x 1.5 m apart, a plane bed falling 1/1000,
// 7 m3/s in and out to a free outlet, started 0.8 m deep parallel to its bed, 125 steps of 0.8 s
// (100 s). F 36 13 ended 0 with a trough across the channel two lines before the outflow line's
// neighbour, 3.3 cm under the mean of its neighbours (2.34 times the limit), where the balance
// rules end within 0.6 times it; it now stops and names the point and the figure. F 36 14 ends
// within 0.25 times and F 36 16 within 0.6 times, but 100 s from that start are not enough for
// either to settle: their lines still moved by 47.7 and 31.1 cm over the last passage of a
// surface wave up the reach and back, and stood 5.6 and 10.5 cm off a standard step. They ended 0
// and now stop on that, naming the movement. Under F 36 15 and 19 the outflow line stands dry
// from 20 to 35 s, which restarted the record of the lines' levels: the 64 s after it were shorter
// than a passage (71 s), and the runs ended 0 unmeasured, 7.0 and 7.1 cm above the step with the
// lines moving 74 cm over the last passage. They now stop as well, naming the dry line's time.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "common/batch.h"

namespace {

std::string PlaneKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 26; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double x = (i - 1) * 4.0, bed = 9.2 - 0.001 * x;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 1.5, bed, bed + 0.8);
      text += line;
    }
  return text;
}

struct EndRow {
  const char* name;
  const char* method;
  int code;
  const char* message;  // in "boogie", "" for none
  const char* unsettled = "";  // the start of the stop of a surface still moving, "" for none
};

const EndRow kRows[] = {
    {"Velocity13", "F 36 13\n", -1,
     "Error in surface_tfs: at the end of the run (100.000000 seconds) the water surface departs from a smooth shape "
     "by 0.0332 m at grid point 24 "},
    {"Velocity14", "F 36 14\n", -1, "",
     "Error: at the end of the transient run (100.000000 seconds) of F 36 = 14 grid line i = 4 stands at 9.9216 m"},
    {"Continuity16", "F 36 16\n", -1, "",
     "Error: at the end of the transient run (100.000000 seconds) of F 36 = 16 grid line i = 5 stands at 10.0351 m"},
    {"Mixed15", "F 36 15\n", -1, "",
     "Error: at the end of the transient run (100.000000 seconds) of F 36 = 15 grid line i = 10 stands at 10.0183 m"},
    {"Blended19", "F 36 19\n", -1, "",
     "Error: at the end of the transient run (100.000000 seconds) of F 36 = 19 grid line i = 10 stands at 10.0184 m"},
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.name; }

class PlaneBedEnd : public ::testing::TestWithParam<EndRow> {};

TEST_P(PlaneBedEnd, LastLevelsWithinTheLimitOfASmoothSurface) {
  const EndRow& row = GetParam();
  const std::string dir = MakeTempCase("plane-end");
  WriteFile(dir + "/koosurf", PlaneKoosurf());
  WriteFile(dir + "/control", std::string("T plane end\nG 1 28 8 6 1\nF 314 1 1\nF 237 1 7.0\nF 237 2 7.0\nW 1 50\n"
                                          "F 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 20 4\n"
                                          "G 6 1 0 0 0.5 0.01\nF 148 0.7\nF 33 0.8 20\nK 1 125\nF 2 YWHX\n") +
                                  row.method);
  EXPECT_EQ(RunBatch(dir), ExitStatus(row.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  if (*row.message) {
    const size_t at = log.find(row.message);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find("2.34 times the larger of 5 mm and 2 % of the depth, above 1 time (a plane bed off a bank)): "
                       "F 36 13 moves a column by the current through its surface",
                       at),
              std::string::npos)
        << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
  } else {
    EXPECT_EQ(log.find("Error in surface_tfs"), std::string::npos) << Tail(dir + "/boogie", 1500);
  }
  if (*row.unsettled) {
    const size_t at = log.find(row.unsettled);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find("more than 2 cm, and the surface has not settled: its lines still moved by up to ", at),
              std::string::npos)
        << log.substr(at, 800);
    EXPECT_NE(log.find("Run it longer", at), std::string::npos) << log.substr(at, 800);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
  }
}

INSTANTIATE_TEST_SUITE_P(Transient, PlaneBedEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

}  // namespace
