// A bend of two arcs, 19 x 8 grid points of unequal columns, with a bank along one side (its
// last line across 1.2 m above the flat bed, dry), and its mirror image across the channel:
// F 36 18 moves the levels from the steady surface of F 36 2 by the flow of each time step of
// 0.472 s, whose 20 inner iterations end far from converged. Both images settle to the same
// steady surface and their steps move the levels alike, to the rounding of the sums.
//
// After the columns' moves, the level alternation is taken out sweep after sweep, and the
// points that moved give back the water their moves held. Where a single line along the bend
// stood above the lines on either side of it, taking it down held water, and the give-back
// put that water back onto the same points: each sweep took the line down by 1.4 to 1.9 mm
// and put it back up by their mean, and counted by its moves the removal never ended. It ran
// its 50 sweeps in 77 of 125 steps and stopped wherever the last sweep left the points, and
// the images, 5e-12 m apart after five steps, stood 8.7 mm apart after the sixth.
//
// The sweeps now also stop where one leaves every point within a tenth of a millimetre of where
// it found it while its largest move is ten times that: the images stay within 1e-10 m.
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

namespace {

constexpr int kNi = 19, kNj = 8;
constexpr double kWidth = 29.739008;  // the mirror takes y to kWidth - y

// "koosurf" of the bend: i, j, x, y, bed, start level.
const char* const kBend = R"(
1 1 0.000000 19.945467 9.105388 10.000000
1 2 0.000000 21.518159 9.105388 10.000000
1 3 0.000000 23.185870 9.105388 10.000000
1 4 0.000000 24.827164 9.105388 10.000000
1 5 0.000000 26.071279 9.105388 10.000000
1 6 0.000000 27.100745 9.300413 10.000000
1 7 0.000000 28.263391 9.751579 10.000000
1 8 0.000000 29.739008 10.324194 10.000000
2 1 5.788497 19.945467 9.099600 9.994212
2 2 5.788497 21.518159 9.099600 9.994212
2 3 5.788497 23.185870 9.099600 9.994212
2 4 5.788497 24.827164 9.099600 9.994212
2 5 5.788497 26.071279 9.099600 9.994212
2 6 5.788497 27.100745 9.294625 9.994212
2 7 5.788497 28.263391 9.745791 9.994212
2 8 5.788497 29.739008 10.318406 9.994212
3 1 8.221684 19.945467 9.097166 9.991778
3 2 8.221684 21.518159 9.097166 9.991778
3 3 8.221684 23.185870 9.097166 9.991778
3 4 8.221684 24.827164 9.097166 9.991778
3 5 8.221684 26.071279 9.097166 9.991778
3 6 8.221684 27.100745 9.292191 9.991778
3 7 8.221684 28.263391 9.743358 9.991778
3 8 8.221684 29.739008 10.315973 9.991778
4 1 10.917748 19.945467 9.094470 9.989082
4 2 10.917748 21.518159 9.094470 9.989082
4 3 10.917748 23.185870 9.094470 9.989082
4 4 10.917748 24.827164 9.094470 9.989082
4 5 10.917748 26.071279 9.094470 9.989082
4 6 10.917748 27.100745 9.289495 9.989082
4 7 10.917748 28.263391 9.740662 9.989082
4 8 10.917748 29.739008 10.313277 9.989082
5 1 15.845094 19.803725 9.088856 9.983468
5 2 16.063037 21.361242 9.088856 9.983468
5 3 16.294147 23.012863 9.088856 9.983468
5 4 16.521597 24.638320 9.088856 9.983468
5 5 16.694005 25.870431 9.088856 9.983468
5 6 16.836668 26.889964 9.283881 9.983468
5 7 16.997787 28.041392 9.735047 9.983468
5 8 17.202277 29.502772 10.307662 9.983468
6 1 18.426248 19.201095 9.085317 9.979929
6 2 18.920520 20.694096 9.085317 9.979929
6 3 19.444655 22.277304 9.085317 9.979929
6 4 19.960487 23.835432 9.085317 9.979929
6 5 20.351493 25.016506 9.085317 9.979929
6 6 20.675037 25.993808 9.280342 9.979929
6 7 21.040438 27.097542 9.731508 9.979929
6 8 21.504201 28.498388 10.304123 9.979929
7 1 19.936134 18.606837 9.083152 9.977764
7 2 20.592049 20.036220 9.083152 9.977764
7 3 21.287593 21.551964 9.083152 9.977764
7 4 21.972119 23.043698 9.083152 9.977764
7 5 22.490996 24.174445 9.083152 9.977764
7 6 22.920350 25.110102 9.278177 9.977764
7 7 23.405249 26.166804 9.729343 9.977764
7 8 24.020677 27.507958 10.301958 9.977764
8 1 22.642046 16.993477 9.078944 9.973555
8 2 23.587645 18.250140 9.078944 9.973555
8 3 24.590377 19.582728 9.078944 9.973555
8 4 25.577225 20.894207 9.078944 9.973555
8 5 26.325264 21.888320 9.078944 9.973555
8 6 26.944242 22.710916 9.273969 9.973555
8 7 27.643297 23.639931 9.725135 9.973555
8 8 28.530530 24.819026 10.297750 9.973555
9 1 24.692681 15.122157 9.075237 9.969848
9 2 25.857814 16.178482 9.075237 9.969848
9 3 27.093343 17.298629 9.075237 9.969848
9 4 28.309301 18.401033 9.075237 9.969848
9 5 29.231007 19.236664 9.075237 9.969848
9 6 29.993689 19.928123 9.270262 9.969848
9 7 30.855039 20.709034 9.721428 9.969848
9 8 31.948255 21.700158 10.294043 9.969848
10 1 27.615963 10.830699 9.069324 9.963936
10 2 28.921405 11.707728 9.069324 9.963936
10 3 30.305720 12.637746 9.069324 9.963936
10 4 31.668107 13.553032 9.069324 9.963936
10 5 32.700808 14.246827 9.069324 9.963936
10 6 33.555335 14.820920 9.264349 9.963936
10 7 34.520411 15.469283 9.715515 9.963936
10 8 35.745275 16.292177 10.288130 9.963936
11 1 30.118854 7.694730 9.066111 9.960722
11 2 31.263525 8.773195 9.066111 9.960722
11 3 32.477357 9.916819 9.066111 9.960722
11 4 33.671960 11.042327 9.066111 9.960722
11 5 34.577480 11.895472 9.066111 9.960722
11 6 35.326769 12.601422 9.261136 9.960722
11 7 36.172992 13.398700 9.712302 9.960722
11 8 37.247009 14.410596 10.284917 9.960722
12 1 35.441845 3.430318 9.060636 9.955248
12 2 36.244600 4.782702 9.060636 9.955248
12 3 37.095858 6.216796 9.060636 9.955248
12 4 37.933630 7.628172 9.060636 9.955248
12 5 38.568669 8.698007 9.060636 9.955248
12 6 39.094144 9.583262 9.255661 9.955248
12 7 39.687598 10.583041 9.706828 9.955248
12 8 40.440804 11.851949 10.279443 9.955248
13 1 38.752423 1.789430 9.057678 9.952289
13 2 39.342527 3.247214 9.057678 9.952289
13 3 39.968285 4.793076 9.057678 9.952289
13 4 40.584131 6.314451 9.057678 9.952289
13 5 41.050947 7.467666 9.057678 9.952289
13 6 41.437223 8.421915 9.252703 9.952289
13 7 41.873470 9.499613 9.703869 9.952289
13 8 42.427151 10.867416 10.276484 9.952289
14 1 43.644985 0.380071 9.053597 9.948209
14 2 43.920821 1.928384 9.053597 9.948209
14 3 44.213324 3.570244 9.053597 9.948209
14 4 44.501193 5.186096 9.053597 9.948209
14 5 44.719400 6.410926 9.053597 9.948209
14 6 44.899959 7.424433 9.248622 9.948209
14 7 45.103877 8.569057 9.699788 9.948209
14 8 45.362688 10.021800 10.272403 9.948209
15 1 48.026810 0.000538 9.050056 9.944668
15 2 48.026872 1.573229 9.050056 9.944668
15 3 48.026937 3.240941 9.050056 9.944668
15 4 48.027001 4.882235 9.050056 9.944668
15 5 48.027050 6.126350 9.050056 9.944668
15 6 48.027090 7.155816 9.245081 9.944668
15 7 48.027136 8.318462 9.696247 9.944668
15 8 48.027194 9.794079 10.268862 9.944668
16 1 51.126198 0.000416 9.046957 9.941568
16 2 51.126260 1.573108 9.046957 9.941568
16 3 51.126325 3.240820 9.046957 9.941568
16 4 51.126389 4.882114 9.046957 9.941568
16 5 51.126438 6.126229 9.046957 9.941568
16 6 51.126478 7.155694 9.241982 9.941568
16 7 51.126524 8.318341 9.693148 9.941568
16 8 51.126582 9.793958 10.265763 9.941568
17 1 54.659374 0.000278 9.043423 9.938035
17 2 54.659436 1.572970 9.043423 9.938035
17 3 54.659501 3.240681 9.043423 9.938035
17 4 54.659565 4.881975 9.043423 9.938035
17 5 54.659614 6.126090 9.043423 9.938035
17 6 54.659654 7.155556 9.238448 9.938035
17 7 54.659700 8.318202 9.689615 9.938035
17 8 54.659757 9.793820 10.262230 9.938035
18 1 59.545482 0.000087 9.038537 9.933149
18 2 59.545543 1.572778 9.038537 9.933149
18 3 59.545608 3.240490 9.038537 9.933149
18 4 59.545673 4.881784 9.038537 9.933149
18 5 59.545721 6.125899 9.038537 9.933149
18 6 59.545762 7.155365 9.233562 9.933149
18 7 59.545807 8.318011 9.684729 9.933149
18 8 59.545865 9.793628 10.257344 9.933149
19 1 61.757702 0.000000 9.036325 9.930937
19 2 61.757764 1.572692 9.036325 9.930937
19 3 61.757829 3.240403 9.036325 9.930937
19 4 61.757893 4.881698 9.036325 9.930937
19 5 61.757942 6.125812 9.036325 9.930937
19 6 61.757982 7.155278 9.231350 9.930937
19 7 61.758028 8.317924 9.682516 9.930937
19 8 61.758085 9.793542 10.255131 9.930937
)";

// The bend's "koosurf", or its mirror image (the line j takes the points of kNj + 1 - j).
std::string Koosurf(bool mirror) {
  std::map<std::pair<int, int>, std::string> rows;
  std::istringstream in(kBend);
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
  while (in >> i >> j >> x >> y >> bed >> level) {
    char line[160];
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f\n", x, mirror ? kWidth - y : y, bed, level);
    rows[{i, mirror ? kNj + 1 - j : j}] = line;
  }
  std::string text;
  for (const auto& [key, rest] : rows) text += std::to_string(key.first) + " " + std::to_string(key.second) + " " + rest;
  return text;
}


std::string Control(bool mirror, const std::string& surface) {
  // The reference column of the level (F 91) near the outflow beside the far bank, mirrored.
  return std::string("T bend\nG 1 21 10 5 1\nF 314 1 1\nF 237 1 2.007\nF 237 2 2.007\nW 1 50\nF 70 1\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n") +
         (mirror ? "F 91 15 8\n" : "F 91 15 2\n") + surface;
}

TEST(BendBankTransientMirror, LevelsOfEachStepMirrored) {
  constexpr int kSteps = 7;  // judged; the run makes one more (its last step writes no level file
                             // where the run stops at its end on the sections' check)
  std::map<std::pair<int, int>, double> levels[2][kSteps + 1];
  int code[2] = {0, 0};
  for (int m = 0; m < 2; ++m) {
    const std::string name = m == 0 ? "bend" : "bend-mirror";
    const std::string steady = MakeTempCase(name + "-steady");
    WriteFile(steady + "/koosurf", Koosurf(m == 1));
    WriteFile(steady + "/control", Control(m == 1, "F 2 YWHX\nF 36 2\nK 1 4000 20\n"));
    ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
    ASSERT_NE(ReadFile(steady + "/boogie").find("Solution converged"), std::string::npos)
        << Tail(steady + "/boogie", 1500);
    const std::string dir = MakeTempCase(name);
    WriteFile(dir + "/koosurf", Koosurf(m == 1));
    WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
    WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
    WriteFile(dir + "/control", Control(m == 1, "F 2 YRWMHX\nF 36 18\nF 33 0.472 20\nK 1 " +
                                                    std::to_string(kSteps + 1) + "\nP 10 1\n"));
    // (a run this short may stop at its end on the sections' check: both images alike)
    code[m] = RunBatch(dir);
    for (int s = 0; s <= kSteps; ++s) {
      char file[32];
      std::snprintf(file, sizeof file, "/bedres.%04d", s);
      ASSERT_TRUE(FileExists(dir + file)) << file << "\n" << Tail(dir + "/boogie", 1500);
      levels[m][s] = BedresLevels(dir + file, m == 1, kNj);
    }
  }
  EXPECT_EQ(code[0], code[1]);
  for (int s = 1; s <= kSteps; ++s) {
    ASSERT_EQ(levels[0][s].size(), static_cast<size_t>(kNi * kNj));
    ASSERT_EQ(levels[1][s].size(), levels[0][s].size());
    double worst = 0.0, moved = 0.0;
    for (const auto& [key, z] : levels[0][s]) {
      worst = std::max(worst, std::fabs(z - levels[1][s].at(key)));
      moved = std::max(moved, std::fabs(z - levels[0][s - 1].at(key)));
    }
    std::printf("step %d: levels moved up to %.3e m, the images %.2e m apart\n", s, moved, worst);
    EXPECT_GT(moved, 1e-3) << "step " << s;
    EXPECT_LT(worst, 1e-9) << "step " << s;
  }
}

}  // namespace
