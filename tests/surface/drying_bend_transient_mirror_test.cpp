// A bend of 60 degrees (centre radius 25 m) between two straights, 10 m wide, 21 x 7 grid points,
// its inner bank rising from the flat bed to 0.2 m above the water over the last three lines
// across (steeper along the arc), the water sloping 1:1000; and its mirror image across the
// channel. F 36 16, 18 and 12 move the levels from the steady surface of F 36 2 by the flow of
// each time step of 0.638 s, whose 20 inner iterations end far from converged. The two images
// must move alike, step by step, and the water must keep falling along the reach.
//
// After the columns' moves the level alternation is taken out sweep after sweep. On this bend the
// sweeps do not converge: in the pass across the flow the middle line, standing above the lines
// on either side of it, is taken down by 1.6 to 4.3 mm a sweep and the give-back puts that water
// back onto every point the pass moved, among them the corner of the outflow line, which takes
// the opposite move of the point beside it as well; the pass along the flow lifts one point of
// the middle line back and takes the give-back off ten others. In the seventh step F 36 18 ran
// all 300 sweeps on both images, the corner of the outflow line rose by 20 cm, the water at the outflow stood
// 6.7 cm above the highest level of the inflow, the images 8.7e-4 m apart (5e-12 m the step
// before); F 36 16 and 12 parted by 3.6 and 3.8 cm in the eighth step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "bedres_levels.h"
#include "point_table_koosurf.h"

namespace {

constexpr int kNi = 21, kNj = 7;
constexpr double kWidth = 35.155445;  // the mirror takes y to kWidth - y

// "koosurf" of the bend: i, j, x, y, bed, start level.
const char* const kBend = R"(
1 1 0.000000 0.000000 9.000000 10.000000
1 2 0.000000 1.666667 9.000000 10.000000
1 3 0.000000 3.333333 9.000000 10.000000
1 4 0.000000 5.000000 9.000000 10.000000
1 5 0.000000 6.666667 9.200000 10.000000
1 6 0.000000 8.333333 9.700000 10.000000
1 7 0.000000 10.000000 10.200000 10.000000
2 1 3.500000 0.000000 8.996500 9.996500
2 2 3.500000 1.666667 8.996500 9.996500
2 3 3.500000 3.333333 8.996500 9.996500
2 4 3.500000 5.000000 8.996500 9.996500
2 5 3.500000 6.666667 9.196500 9.996500
2 6 3.500000 8.333333 9.696500 9.996500
2 7 3.500000 10.000000 10.196500 9.996500
3 1 7.000000 0.000000 8.993000 9.993000
3 2 7.000000 1.666667 8.993000 9.993000
3 3 7.000000 3.333333 8.993000 9.993000
3 4 7.000000 5.000000 8.993000 9.993000
3 5 7.000000 6.666667 9.193000 9.993000
3 6 7.000000 8.333333 9.693000 9.993000
3 7 7.000000 10.000000 10.193000 9.993000
4 1 10.500000 0.000000 8.989500 9.989500
4 2 10.500000 1.666667 8.989500 9.989500
4 3 10.500000 3.333333 8.989500 9.989500
4 4 10.500000 5.000000 8.989500 9.989500
4 5 10.500000 6.666667 9.189500 9.989500
4 6 10.500000 8.333333 9.689500 9.989500
4 7 10.500000 10.000000 10.189500 9.989500
5 1 14.000000 0.000000 8.986000 9.986000
5 2 14.000000 1.666667 8.986000 9.986000
5 3 14.000000 3.333333 8.986000 9.986000
5 4 14.000000 5.000000 8.986000 9.986000
5 5 14.000000 6.666667 9.186000 9.986000
5 6 14.000000 8.333333 9.686000 9.986000
5 7 14.000000 10.000000 10.186000 9.986000
6 1 16.851681 0.135842 8.983620 9.983620
6 2 16.693255 1.794962 8.983620 9.983620
6 3 16.534828 3.454082 8.983620 9.983620
6 4 16.376401 5.113202 8.983620 9.983620
6 5 16.217974 6.772322 9.303620 9.983620
6 6 16.059548 8.431442 10.103620 9.983620
6 7 15.901121 10.090562 10.903620 9.983620
7 1 19.677537 0.542139 8.981240 9.981240
7 2 19.362119 2.178687 8.981240 9.981240
7 3 19.046700 3.815235 8.981240 9.981240
7 4 18.731281 5.451783 8.981240 9.981240
7 5 18.415862 7.088330 9.301240 9.981240
7 6 18.100444 8.724878 10.101240 9.981240
7 7 17.785025 10.361426 10.901240 9.981240
8 1 22.451977 1.215211 8.978860 9.978860
8 2 21.982422 2.814366 8.978860 9.978860
8 3 21.512868 4.413521 8.978860 9.978860
8 4 21.043314 6.012676 8.978860 9.978860
8 5 20.573760 7.611831 9.298860 9.978860
8 6 20.104205 9.210986 10.098860 9.978860
8 7 19.634651 10.810141 10.898860 9.978860
9 1 25.149874 2.148962 8.976480 9.976480
9 2 24.530436 3.696242 8.976480 9.976480
9 3 23.910999 5.243522 8.976480 9.976480
9 4 23.291561 6.790802 8.976480 9.976480
9 5 22.672124 8.338082 9.296480 9.976480
9 6 22.052687 9.885361 10.096480 9.976480
9 7 21.433249 11.432641 10.896480 9.976480
10 1 27.746796 3.334937 8.974100 9.974100
10 2 26.983085 4.816329 8.974100 9.974100
10 3 26.219374 6.297721 8.974100 9.974100
10 4 25.455663 7.779114 8.974100 9.974100
10 5 24.691952 9.260506 9.294100 9.974100
10 6 23.928241 10.741899 10.094100 9.974100
10 7 23.164530 12.223291 10.894100 9.974100
11 1 30.219225 4.762394 8.971720 9.971720
11 2 29.318156 6.164483 8.971720 9.971720
11 3 28.417088 7.566572 8.971720 9.971720
11 4 27.516020 8.968662 8.971720 9.971720
11 5 26.614952 10.370751 9.291720 9.971720
11 6 25.713884 11.772840 10.091720 9.971720
11 7 24.812816 13.174929 10.891720 9.971720
12 1 32.544770 6.418407 8.969340 9.969340
12 2 31.514505 7.728496 8.969340 9.969340
12 3 30.484240 9.038584 8.969340 9.969340
12 4 29.453975 10.348673 8.969340 9.969340
12 5 28.423710 11.658761 9.289340 9.969340
12 6 27.393445 12.968850 10.089340 9.969340
12 7 26.363180 14.278938 10.889340 9.969340
13 1 34.702370 8.287979 8.966960 9.966960
13 2 33.552239 9.494202 8.966960 9.966960
13 3 32.402107 10.700426 8.966960 9.966960
13 4 31.251975 11.906649 8.966960 9.966960
13 5 30.101844 13.112872 9.286960 9.966960
13 6 28.951712 14.319096 10.086960 9.966960
13 7 27.801580 15.525319 10.886960 9.966960
14 1 36.672487 10.354178 8.964580 9.964580
14 2 35.412905 11.445613 8.964580 9.964580
14 3 34.153322 12.537047 8.964580 9.964580
14 4 32.893739 13.628482 8.964580 9.964580
14 5 31.634157 14.719916 9.284580 9.964580
14 6 30.374574 15.811351 10.084580 9.964580
14 7 29.114991 16.902785 10.884580 9.964580
15 1 38.437279 12.598293 8.962200 9.962200
15 2 37.079652 13.565054 8.962200 9.962200
15 3 35.722025 14.531816 8.962200 9.962200
15 4 34.364399 15.498577 8.962200 9.962200
15 5 33.006772 16.465339 9.282200 9.962200
15 6 31.649146 17.432100 10.082200 9.962200
15 7 30.291519 18.398862 10.882200 9.962200
16 1 39.980762 15.000000 8.959820 9.959820
16 2 38.537386 15.833333 8.959820 9.959820
16 3 37.094011 16.666667 8.959820 9.959820
16 4 35.650635 17.500000 8.959820 9.959820
16 5 34.207259 18.333333 9.279820 9.959820
16 6 32.763884 19.166667 10.079820 9.959820
16 7 31.320508 20.000000 10.879820 9.959820
17 1 41.730762 18.031089 8.956320 9.956320
17 2 40.287386 18.864422 8.956320 9.956320
17 3 38.844011 19.697756 8.956320 9.956320
17 4 37.400635 20.531089 8.956320 9.956320
17 5 35.957259 21.364422 9.156320 9.956320
17 6 34.513884 22.197756 9.656320 9.956320
17 7 33.070508 23.031089 10.156320 9.956320
18 1 43.480762 21.062178 8.952820 9.952820
18 2 42.037386 21.895511 8.952820 9.952820
18 3 40.594011 22.728844 8.952820 9.952820
18 4 39.150635 23.562178 8.952820 9.952820
18 5 37.707259 24.395511 9.152820 9.952820
18 6 36.263884 25.228844 9.652820 9.952820
18 7 34.820508 26.062178 10.152820 9.952820
19 1 45.230762 24.093267 8.949320 9.949320
19 2 43.787386 24.926600 8.949320 9.949320
19 3 42.344011 25.759933 8.949320 9.949320
19 4 40.900635 26.593267 8.949320 9.949320
19 5 39.457259 27.426600 9.149320 9.949320
19 6 38.013884 28.259933 9.649320 9.949320
19 7 36.570508 29.093267 10.149320 9.949320
20 1 46.980762 27.124356 8.945820 9.945820
20 2 45.537386 27.957689 8.945820 9.945820
20 3 44.094011 28.791022 8.945820 9.945820
20 4 42.650635 29.624356 8.945820 9.945820
20 5 41.207259 30.457689 9.145820 9.945820
20 6 39.763884 31.291022 9.645820 9.945820
20 7 38.320508 32.124356 10.145820 9.945820
21 1 48.730762 30.155445 8.942320 9.942320
21 2 47.287386 30.988778 8.942320 9.942320
21 3 45.844011 31.822111 8.942320 9.942320
21 4 44.400635 32.655445 8.942320 9.942320
21 5 42.957259 33.488778 9.142320 9.942320
21 6 41.513884 34.322111 9.642320 9.942320
21 7 40.070508 35.155445 10.142320 9.942320
)";

std::string Koosurf(bool mirror) { return PointTableKoosurf(kBend, kWidth, kNj, mirror); }

std::string Control(bool mirror, const std::string& run) {
  // The reference column of the level (F 91) four lines above the outflow, mirrored.
  return std::string("T drying bend\nG 1 23 9 5 1\nF 314 1 1\nF 237 1 6.000\nF 237 2 6.000\nW 1 50\nF 70 1\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n") +
         (mirror ? "F 91 17 7\n" : "F 91 17 2\n") + run;
}

// Disabled: the program as it is fails it (the sweeps of the removal drift on this bend).
TEST(DryingBendTransientMirror, DISABLED_LevelsOfEachStepMirroredAndFalling) {
  constexpr int kSteps = 8;
  std::string start[2][2];  // "bedres" and "result" of the steady surface, per image
  for (int m = 0; m < 2; ++m) {
    const std::string steady = MakeTempCase(m == 0 ? "drying-bend-steady" : "drying-bend-mirror-steady");
    WriteFile(steady + "/koosurf", Koosurf(m == 1));
    WriteFile(steady + "/control", Control(m == 1, "F 2 YWHX\nF 36 2\nK 1 4000 20\n"));
    ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
    ASSERT_NE(ReadFile(steady + "/boogie").find("Solution converged"), std::string::npos)
        << Tail(steady + "/boogie", 1500);
    start[m][0] = ReadFile(steady + "/bedres.t");
    start[m][1] = ReadFile(steady + "/result.end");
  }
  for (const int rule : {16, 18, 12}) {
    std::map<std::pair<int, int>, double> levels[2][kSteps + 1];
    for (int m = 0; m < 2; ++m) {
      const std::string dir = MakeTempCase(m == 0 ? "drying-bend" : "drying-bend-mirror");
      WriteFile(dir + "/koosurf", Koosurf(m == 1));
      WriteFile(dir + "/bedres", start[m][0]);
      WriteFile(dir + "/result", start[m][1]);
      WriteFile(dir + "/control", Control(m == 1, "F 2 YRHWMHX\nF 36 " + std::to_string(rule) +
                                                      "\nF 33 0.638 20\nK 1 " + std::to_string(kSteps + 1) +
                                                      "\nP 10 1\n"));
      RunBatch(dir);  // (a run this short may stop at its end on the sections' check)
      for (int s = 1; s <= kSteps; ++s) {
        char file[32];
        std::snprintf(file, sizeof file, "/bedres.%04d", s);
        ASSERT_TRUE(FileExists(dir + file)) << "F 36 " << rule << " " << file << "\n" << Tail(dir + "/boogie", 1500);
        levels[m][s] = BedresLevels(dir + file, m == 1, kNj);
      }
    }
    for (int s = 1; s <= kSteps; ++s) {
      ASSERT_EQ(levels[0][s].size(), static_cast<size_t>(kNi * kNj));
      ASSERT_EQ(levels[1][s].size(), levels[0][s].size());
      double apart = 0.0, inflow = -1e9, outflow = -1e9;
      for (const auto& [key, z] : levels[0][s]) {
        apart = std::max(apart, std::fabs(z - levels[1][s].at(key)));
        if (key.first <= 2) inflow = std::max(inflow, z);
        if (key.first >= 15) outflow = std::max(outflow, z);
      }
      std::printf("F 36 %d step %d: images %.2e m apart, outflow's highest level %.4f m against the inflow's\n", rule,
                  s, apart, outflow - inflow);
      EXPECT_LT(apart, 1e-9) << "F 36 " << rule << " step " << s;
      EXPECT_LT(outflow, inflow) << "F 36 " << rule << " step " << s;
    }
  }
}

}  // namespace
