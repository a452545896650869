// A short reach round an island, 19 x 7 grid points (columns of 3.23 m x 1.62 m, 0.89 m deep, 3.562
// m3/s; the island two dry points on the line j = 5), and its mirror image across the reach:
// F 36 16 continues the steady flow of F 36 2 with the inflow and outflow lines as their columns
// give them (F 353 0), 150 steps of 0.735 s whose 20 inner iterations end unfinished. The flow
// does not settle behind the island: a wave about four columns long swings the level across the
// lower reach by some millimetres, and the worst grid line's sections with it, from +2.6 % to
// -2.9 % of the inflow and back within a few seconds, 26 of the 150 steps beyond 2 %, the reach
// and its mirror image alike. The images part by the rounding the wave grows (1e-12 m after the
// first step, millimetres after 110 steps), as the reach does against its own start moved by
// 1e-14 m.
//
// The run's end judged the state it writes at its last step alone: the reach ended 0 with its
// last step's sections 1.6 % off, its mirror image stopped with 2.4 %, and the reach itself
// stopped when it ended 19 steps earlier (2.9 %). A state that holds its sections only at the
// phase of the swing the run ends on is no state of a flow that keeps them: the run stops, on the
// reach and its image alike, whichever step it ends on.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "point_table_koosurf.h"

namespace {

constexpr int kNj = 7;
constexpr double kWidth = 9.693808;  // the mirror takes y to kWidth - y

// "koosurf" of the reach: i, j, x, y, bed, start level.
const char* const kIsland = R"(
1 1 0.000000 0.000000 9.114736 10.000000
1 2 0.000000 1.615635 9.114736 10.000000
1 3 0.000000 3.231269 9.114736 10.000000
1 4 0.000000 4.846904 9.114736 10.000000
1 5 0.000000 6.462539 9.114736 10.000000
1 6 0.000000 8.078173 9.114736 10.000000
1 7 0.000000 9.693808 9.114736 10.000000
2 1 3.230095 0.000000 9.111506 9.996770
2 2 3.230095 1.615635 9.111506 9.996770
2 3 3.230095 3.231269 9.111506 9.996770
2 4 3.230095 4.846904 9.111506 9.996770
2 5 3.230095 6.462539 9.111506 9.996770
2 6 3.230095 8.078173 9.111506 9.996770
2 7 3.230095 9.693808 9.111506 9.996770
3 1 6.460189 0.000000 9.108276 9.993540
3 2 6.460189 1.615635 9.108276 9.993540
3 3 6.460189 3.231269 9.108276 9.993540
3 4 6.460189 4.846904 9.108276 9.993540
3 5 6.460189 6.462539 9.108276 9.993540
3 6 6.460189 8.078173 9.108276 9.993540
3 7 6.460189 9.693808 9.108276 9.993540
4 1 9.690284 0.000000 9.105045 9.990310
4 2 9.690284 1.615635 9.105045 9.990310
4 3 9.690284 3.231269 9.105045 9.990310
4 4 9.690284 4.846904 9.105045 9.990310
4 5 9.690284 6.462539 9.105045 9.990310
4 6 9.690284 8.078173 9.105045 9.990310
4 7 9.690284 9.693808 9.105045 9.990310
5 1 12.920379 0.000000 9.101815 9.987080
5 2 12.920379 1.615635 9.101815 9.987080
5 3 12.920379 3.231269 9.101815 9.987080
5 4 12.920379 4.846904 9.101815 9.987080
5 5 12.920379 6.462539 9.101815 9.987080
5 6 12.920379 8.078173 9.101815 9.987080
5 7 12.920379 9.693808 9.101815 9.987080
6 1 16.150473 0.000000 9.098585 9.983850
6 2 16.150473 1.615635 9.098585 9.983850
6 3 16.150473 3.231269 9.098585 9.983850
6 4 16.150473 4.846904 9.098585 9.983850
6 5 16.150473 6.462539 9.098585 9.983850
6 6 16.150473 8.078173 9.098585 9.983850
6 7 16.150473 9.693808 9.098585 9.983850
7 1 19.380568 0.000000 9.095355 9.980619
7 2 19.380568 1.615635 9.095355 9.980619
7 3 19.380568 3.231269 9.095355 9.980619
7 4 19.380568 4.846904 9.095355 9.980619
7 5 19.380568 6.462539 9.095355 9.980619
7 6 19.380568 8.078173 9.095355 9.980619
7 7 19.380568 9.693808 9.095355 9.980619
8 1 22.610663 0.000000 9.092125 9.977389
8 2 22.610663 1.615635 9.092125 9.977389
8 3 22.610663 3.231269 9.092125 9.977389
8 4 22.610663 4.846904 9.092125 9.977389
8 5 22.610663 6.462539 9.092125 9.977389
8 6 22.610663 8.078173 9.092125 9.977389
8 7 22.610663 9.693808 9.092125 9.977389
9 1 25.840757 0.000000 9.088895 9.974159
9 2 25.840757 1.615635 9.088895 9.974159
9 3 25.840757 3.231269 9.088895 9.974159
9 4 25.840757 4.846904 9.088895 9.974159
9 5 25.840757 6.462539 9.088895 9.974159
9 6 25.840757 8.078173 9.088895 9.974159
9 7 25.840757 9.693808 9.088895 9.974159
10 1 29.070852 0.000000 9.085665 9.970929
10 2 29.070852 1.615635 9.085665 9.970929
10 3 29.070852 3.231269 9.085665 9.970929
10 4 29.070852 4.846904 9.085665 9.970929
10 5 29.070852 6.462539 9.458736 9.970929
10 6 29.070852 8.078173 9.085665 9.970929
10 7 29.070852 9.693808 9.085665 9.970929
11 1 32.300947 0.000000 9.082435 9.967699
11 2 32.300947 1.615635 9.082435 9.967699
11 3 32.300947 3.231269 9.082435 9.967699
11 4 32.300947 4.846904 9.273862 9.967699
11 5 32.300947 6.462539 9.973890 9.967699
11 6 32.300947 8.078173 9.446744 9.967699
11 7 32.300947 9.693808 9.082435 9.967699
12 1 35.531042 0.000000 9.079205 9.964469
12 2 35.531042 1.615635 9.079205 9.964469
12 3 35.531042 3.231269 9.079205 9.964469
12 4 35.531042 4.846904 9.421372 9.964469
12 5 35.531042 6.462539 10.121400 9.964469
12 6 35.531042 8.078173 9.594253 9.964469
12 7 35.531042 9.693808 9.079205 9.964469
13 1 38.761136 0.000000 9.075975 9.961239
13 2 38.761136 1.615635 9.075975 9.961239
13 3 38.761136 3.231269 9.075975 9.961239
13 4 38.761136 4.846904 9.201237 9.961239
13 5 38.761136 6.462539 9.901265 9.961239
13 6 38.761136 8.078173 9.374118 9.961239
13 7 38.761136 9.693808 9.075975 9.961239
14 1 41.991231 0.000000 9.072744 9.958009
14 2 41.991231 1.615635 9.072744 9.958009
14 3 41.991231 3.231269 9.072744 9.958009
14 4 41.991231 4.846904 9.072744 9.958009
14 5 41.991231 6.462539 9.313485 9.958009
14 6 41.991231 8.078173 9.072744 9.958009
14 7 41.991231 9.693808 9.072744 9.958009
15 1 45.221326 0.000000 9.069514 9.954779
15 2 45.221326 1.615635 9.069514 9.954779
15 3 45.221326 3.231269 9.069514 9.954779
15 4 45.221326 4.846904 9.069514 9.954779
15 5 45.221326 6.462539 9.069514 9.954779
15 6 45.221326 8.078173 9.069514 9.954779
15 7 45.221326 9.693808 9.069514 9.954779
16 1 48.451420 0.000000 9.066284 9.951549
16 2 48.451420 1.615635 9.066284 9.951549
16 3 48.451420 3.231269 9.066284 9.951549
16 4 48.451420 4.846904 9.066284 9.951549
16 5 48.451420 6.462539 9.066284 9.951549
16 6 48.451420 8.078173 9.066284 9.951549
16 7 48.451420 9.693808 9.066284 9.951549
17 1 51.681515 0.000000 9.063054 9.948318
17 2 51.681515 1.615635 9.063054 9.948318
17 3 51.681515 3.231269 9.063054 9.948318
17 4 51.681515 4.846904 9.063054 9.948318
17 5 51.681515 6.462539 9.063054 9.948318
17 6 51.681515 8.078173 9.063054 9.948318
17 7 51.681515 9.693808 9.063054 9.948318
18 1 54.911610 0.000000 9.059824 9.945088
18 2 54.911610 1.615635 9.059824 9.945088
18 3 54.911610 3.231269 9.059824 9.945088
18 4 54.911610 4.846904 9.059824 9.945088
18 5 54.911610 6.462539 9.059824 9.945088
18 6 54.911610 8.078173 9.059824 9.945088
18 7 54.911610 9.693808 9.059824 9.945088
19 1 58.141704 0.000000 9.056594 9.941858
19 2 58.141704 1.615635 9.056594 9.941858
19 3 58.141704 3.231269 9.056594 9.941858
19 4 58.141704 4.846904 9.056594 9.941858
19 5 58.141704 6.462539 9.056594 9.941858
19 6 58.141704 8.078173 9.056594 9.941858
19 7 58.141704 9.693808 9.056594 9.941858
)";

std::string Koosurf(bool mirror) { return PointTableKoosurf(kIsland, kWidth, kNj, mirror); }

std::string Control(bool mirror, const std::string& run) {
  // The reference column of the level (F 91) near the outflow, mirrored.
  return std::string("T island\nG 1 21 9 5 1\nF 314 1 1\nF 237 1 3.562\nF 237 2 3.562\nW 1 50\nF 70 1\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n") +
         (mirror ? "F 91 15 7\n" : "F 91 15 2\n") + run;
}

struct SwingRow {
  const char* name;
  bool mirror;
  int steps;
};

class IslandSwing : public ::testing::TestWithParam<SwingRow> {};

// The steady start of F 36 2 and the continuation of F 36 16; the continuation's exit code, its
// case directory and its "boogie".
int Continue(const SwingRow& row, std::string* dirOut, std::string* log) {
  const std::string steady = MakeTempCase("island-steady");
  WriteFile(steady + "/koosurf", Koosurf(row.mirror));
  WriteFile(steady + "/control", Control(row.mirror, "F 2 YWHX\nF 36 2\nK 1 4000 20\n"));
  EXPECT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
  EXPECT_NE(ReadFile(steady + "/boogie").find("Solution converged"), std::string::npos)
      << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase("island-swing");
  WriteFile(dir + "/koosurf", Koosurf(row.mirror));
  WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/control", Control(row.mirror, "F 2 YRWMHX\nF 36 16\nF 353 0\nF 33 0.735 20\nK 1 " +
                                                      std::to_string(row.steps) + "\n"));
  const int code = RunBatch(dir);
  *dirOut = dir;
  *log = ReadFile(dir + "/boogie");
  return code;
}

TEST_P(IslandSwing, StopsWhicheverStepItEndsOn) {
  const SwingRow& row = GetParam();
  std::string dir, log;
  const int code = Continue(row, &dir, &log);
  ASSERT_EQ(code, ExitStatus(-1)) << log.substr(log.size() > 2500 ? log.size() - 2500 : 0);
  // The stop names the sections of a step of its last minute beyond 2 % of the 3.562 m3/s.
  const size_t at = log.find("Error in surface_tfs: at the end of the run (");
  ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 2500 ? log.size() - 2500 : 0);
  double end = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Error in surface_tfs: at the end of the run (%lf seconds)", &end), 1);
  EXPECT_NEAR(end, 0.735 * row.steps, 1e-6);
  const size_t off = log.find("does not keep the discharge of the sections: in its ", at);
  ASSERT_NE(off, std::string::npos) << log.substr(at, 1500);
  double when = end, carried = 0.0, miss = 0.0, percent = 0.0;
  int line = 0;
  const char* text = log.c_str() + off + std::string("does not keep the discharge of the sections: in its ").size();
  if (std::sscanf(text, "time step ending at %lf seconds, within its last minute, the grid line i = %d carries %lf "
                        "m3/s, %lf m3/s (%lf %%)",
                  &when, &line, &carried, &miss, &percent) != 5) {
    ASSERT_EQ(std::sscanf(text, "last time step the grid line i = %d carries %lf m3/s, %lf m3/s (%lf %%)", &line,
                          &carried, &miss, &percent),
              4)
        << log.substr(off, 800);
  }
  EXPECT_GT(when, end - 60.0 - 1e-6);
  EXPECT_LE(when, end + 1e-6);
  EXPECT_GT(miss, 0.02 * 3.562);
  EXPECT_NEAR(percent, 100.0 * miss / 3.562, 0.06);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

// The reach and its mirror image after 150 steps, and the reach after 131 (its last step 2.9 %
// off) and 149 (1.9 %).
INSTANTIATE_TEST_SUITE_P(Reach, IslandSwing,
                         ::testing::Values(SwingRow{"Reach150", false, 150}, SwingRow{"Mirror150", true, 150},
                                           SwingRow{"Reach131", false, 131}, SwingRow{"Reach149", false, 149}),
                         [](const ::testing::TestParamInfo<SwingRow>& info) { return info.param.name; });

}  // namespace
