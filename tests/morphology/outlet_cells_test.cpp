// The cells of a zero-gradient outlet let out, at their concentration, the water their other
// faces bring them, and the outflow books count that out. A cell of the outlet whose outflow faces
// have no area, or whose other faces take out more water than they bring, lets nothing out there;
// its sediment leaves through the faces the water leaves by, as in any other cell, and the books
// of each size close against the booked bed change.
//
// The bed: a bend of two arcs, 20 x 7 points, a dry bank along j = 1 (13 cm out of the water), a
// bank line 18 cm deep, a sill and a pit; 0.447 m3/s; sizes of 0.5, 0.2 and 0.1 mm fed at the
// inflow over a bed that erodes. The regeneration of the grid on the moving bed adds a cell to two
// outlet columns on the bank's slope after 21 steps of 10 s, one of them pinched to nothing at the
// outflow line. Held at the water entering it, that cell made sediment the books never let out:
// after 30 steps sizes 1, 2 and 3 stood 2.0e-4, 2.3e-3 and 2.8e-3 kg off the booked bed change
// (3.8e-3 and 4.6e-3 kg of sizes 2 and 3 after 50 steps, 1.7 and 2.4 % of their limits), its
// mirror image across the channel alike; now within 2e-8 kg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/uneven_beds.h"
#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

// x, y and bed level of the points (i, j), j running fastest; the water stands at 10.0 m.
const char* const kBend = R"(
0.000000 0.000000 10.130846
0.000000 0.668756 9.820575
0.000000 1.218825 9.693336
0.000000 1.863279 9.693336
0.000000 2.355936 9.693336
0.000000 2.682369 9.693336
0.000000 3.064576 9.693336
1.132503 0.000000 10.130846
1.132503 0.668756 9.820575
1.132503 1.218825 9.693336
1.132503 1.863279 9.693336
1.132503 2.355936 9.693336
1.132503 2.682369 9.693336
1.132503 3.064576 9.693336
1.838948 0.000000 10.130846
1.838948 0.668756 10.100000
1.838948 1.218825 10.100000
1.838948 1.863279 9.693336
1.838948 2.355936 9.693336
1.838948 2.682369 9.693336
1.838948 3.064576 9.693336
2.666964 0.000000 10.130846
2.666964 0.668756 9.820575
2.666964 1.218825 9.693336
2.666964 1.863279 9.693336
2.666964 2.355936 9.693336
2.666964 2.682369 9.693336
2.666964 3.064576 9.693336
4.077759 0.000000 10.130846
4.077759 0.668756 9.820575
4.077759 1.218825 9.693336
4.077759 1.863279 9.693336
4.077759 2.355936 9.693336
4.077759 2.682369 9.693336
4.077759 3.064576 9.693336
4.997581 0.022482 10.130846
4.952781 0.689736 9.820575
4.915932 1.238569 9.693336
4.872760 1.881576 9.693336
4.839756 2.373126 9.693336
4.817889 2.698826 9.693336
4.792285 3.080174 9.693336
6.322682 0.200966 10.130846
6.189339 0.856293 9.820575
6.079660 1.395316 9.693336
5.951162 2.026830 9.693336
5.852930 2.509595 9.693336
5.787842 2.829473 9.693336
5.711634 3.204005 9.693336
7.193795 0.419335 10.130846
7.002243 1.060071 9.833312
6.844687 1.587092 9.833312
6.660095 2.204545 9.833312
6.518984 2.676560 9.693336
6.425483 2.989316 9.693336
6.316008 3.355509 9.693336
8.275680 0.811837 10.130846
8.011836 1.426346 9.833312
7.794818 1.931795 9.833312
7.540562 2.523973 9.833312
7.346194 2.976668 9.693336
7.217406 3.276622 9.693336
7.066615 3.627825 9.693336
9.854866 1.665037 10.130846
9.485500 2.222535 9.820575
9.181687 2.681090 9.693336
8.825744 3.218329 9.693336
8.553641 3.629025 9.693336
8.373346 3.901151 9.693336
8.162246 4.219771 9.693336
10.516783 2.143565 10.130846
10.103187 2.669087 9.820575
9.762995 3.101342 9.693336
9.364429 3.607768 9.693336
9.059743 3.994908 9.693336
8.857859 4.251426 9.693336
8.621481 4.551771 9.693336
11.842420 3.398749 10.130846
11.340245 3.840399 9.820575
10.927193 4.203667 9.693336
10.443267 4.629269 9.693336
10.073326 4.954622 9.693336
9.828204 5.170201 9.693336
9.541202 5.422612 9.693336
12.276606 3.927878 10.130846
11.745419 4.334171 9.820575
11.308504 4.668358 9.693336
10.796619 5.059887 9.693336
10.405305 5.359195 9.693336
10.146022 5.557515 9.693336
9.842439 5.789719 9.693336
13.308095 5.591533 10.130846
12.707983 5.886660 9.687526
12.214376 6.129410 9.618825
11.636071 6.413813 9.693336
11.193983 6.631227 9.693336
10.901056 6.775284 9.693336
10.558081 6.943955 9.693336
13.748135 6.630409 10.130846
13.118620 6.856118 9.617488
12.600827 7.041770 9.548787
11.994187 7.259278 9.693336
11.530438 7.425553 9.693336
11.223158 7.535726 9.693336
10.863379 7.664723 9.693336
14.150881 8.095376 10.130846
13.494454 8.223195 9.645508
12.954526 8.328330 9.576807
12.321952 8.451505 9.693336
11.838378 8.545667 9.693336
11.517962 8.608059 9.693336
11.142802 8.681110 9.693336
14.333869 9.776321 10.130846
13.665608 9.802034 9.820575
13.115946 9.823184 9.693336
12.471968 9.847964 9.693336
11.979675 9.866906 9.693336
11.653483 9.879458 9.693336
11.271559 9.894154 9.693336
14.399034 11.469870 10.130846
13.730773 11.495583 9.820575
13.181111 11.516734 9.693336
12.537133 11.541513 9.693336
12.044840 11.560456 9.693336
11.718649 11.573007 9.693336
11.336725 11.587703 9.693336
14.445612 12.680351 10.130846
13.777350 12.706065 9.820575
13.227689 12.727215 9.693336
12.583711 12.751995 9.693336
12.091418 12.770937 9.693336
11.765226 12.783489 9.693336
11.383302 12.798184 9.693336
14.494355 13.947107 10.130846
13.826093 13.972821 9.820575
13.276431 13.993971 9.693336
12.632454 14.018751 9.693336
12.140161 14.037693 9.693336
11.813969 14.050245 9.693336
11.432045 14.064941 9.693336
)";

constexpr int kNi = 20, kNj = 7;
constexpr double kMirrorY = 20.0;  // the mirror image: (x, 20 m - y) at (i, 8 - j)

std::string Koosurf(bool mirror) { return KoosurfFromPoints(kBend, kNi, kNj, kMirrorY, mirror); }

std::string Control(const std::string& extra) {
  return "T outlet cells\nG 1 22 9 7 3\nF 314 1 1\nF 237 1 0.447\nF 237 2 0.447\nW 1 50\nF 70 1\n"
         "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nS 1 0.0005 0.07\nS 2 0.0002 0.025\nS 3 0.0001 0.008\n"
         "N 0 1 0.4\nN 0 2 0.4\nN 0 3 0.2\nM 1 1 0.0002\nM 1 2 0.0001\nM 1 3 0.0001\n" + extra;
}

Files Flow(bool mirror) {
  const std::string dir = MakeTempCase("outlet-cells-flow");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/control", Control("K 1 3000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

struct Case {
  const char* name;
  bool mirror;
};

class OutletCells : public ::testing::TestWithParam<Case> {};

// Each size's suspension against its booked bed change (the step table's second defect) within a
// part in 1e6 of the most the size moved: in, out or into the bed.
TEST_P(OutletCells, EachSizeKeepsItsBooks) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(GetParam().mirror));
  const std::string extra = "F 263 2 1\nF 37 2\nF 255 0\nF 202 1 0.02\nF 33 10 20\nF 1 J\nK 1 30\nF 2 YRSX\n";
  const std::string dir = CaseWith(Control(extra), files, "outlet-cells");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  for (int s = 1; s <= 3; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_FALSE(rows.empty()) << Tail(log, 1500);
    const std::vector<double>& last = rows.back();
    const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[4])});
    EXPECT_LT(std::fabs(last[6]), 1e-6 * largest) << "size " << s << " of " << largest << " kg";
  }
}

INSTANTIATE_TEST_SUITE_P(BendWithBank, OutletCells,
                         ::testing::Values(Case{"Bed", false}, Case{"Mirror", true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
