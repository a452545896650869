// The inner iterations of the layered bed (F 37 3, F 134 3) on a bed and on its mirror image
// across the channel. An iteration takes its decisions from the bed change of the one before:
// a column that rose by more than the reference thickness in the step has no bed left within its
// reach and picks up nothing. Where such a column stands about the reference, picking up and not
// picking up are both self-consistent, and the iteration keeps the side its first iterates fall
// on. Solved by five sweeps each, those iterates were short of their rows by what the sweeps'
// order left, which differs between a bed and its image: beside the bank near the outflow of
// the bed below, one column rose 5.0001e-4 m in the first iteration of step 18 on the bed and
// 4.9979e-4 m on the image (reference 5e-4 m), the bed kept no pick-up and the image pick-up,
// and after 20 steps the two stood 4.2e-4 m of bed movement apart at that point. With every
// inner iteration's rows settled, the images end alike to the written digits.
//
// The bed: 25 x 7 points, water at 10.0 m, a bank along j = 1 that rises out of the water, a
// grid line standing dry part of the way across, 0.581 m3/s; sizes of 0.5, 0.2 and 0.1 mm fed at
// the inflow, 40 / 40 / 20 % of the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/uneven_beds.h"
#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

// x, y and bed level of the points (i, j), j running fastest.
const char* const kBank = R"(
0.000000 9.194126 10.072004
0.000000 9.839573 9.758649
0.000000 10.509726 9.641226
0.000000 10.895699 9.641226
0.000000 11.520029 9.641226
0.000000 12.277846 9.641226
0.000000 12.549360 9.641226
0.659237 9.194126 10.072004
0.659237 9.839573 9.758649
0.659237 10.509726 9.641226
0.659237 10.895699 9.641226
0.659237 11.520029 9.641226
0.659237 12.277846 9.641226
0.659237 12.549360 9.641226
1.683641 9.194126 10.072004
1.683641 9.839573 9.758649
1.683641 10.509726 9.641226
1.683641 10.895699 9.641226
1.683641 11.520029 9.641226
1.683641 12.277846 9.641226
1.683641 12.549360 9.641226
3.212346 9.194126 10.072004
3.212346 9.839573 9.758649
3.212346 10.509726 9.641226
3.212346 10.895699 9.641226
3.212346 11.520029 9.641226
3.212346 12.277846 9.641226
3.212346 12.549360 9.641226
4.339512 9.194126 10.072004
4.339512 9.839573 9.758649
4.339512 10.509726 9.641226
4.339512 10.895699 9.641226
4.339512 11.520029 9.641226
4.339512 12.277846 9.641226
4.339512 12.549360 9.641226
5.507948 9.194126 10.072004
5.507948 9.839573 9.758649
5.507948 10.509726 9.641226
5.507948 10.895699 9.641226
5.507948 11.520029 9.641226
5.507948 12.277846 9.641226
5.507948 12.549360 9.641226
6.331459 9.139772 10.100000
6.426063 9.778248 10.100000
6.524289 10.441163 10.100000
6.580861 10.822967 9.641226
6.672370 11.440555 9.641226
6.783445 12.190187 9.641226
6.823241 12.458769 9.641226
7.416553 8.852449 10.072004
7.650317 9.454076 9.758649
7.893029 10.078733 9.641226
8.032819 10.438502 9.641226
8.258935 11.020447 9.641226
8.533397 11.726816 9.641226
8.631732 11.979897 9.641226
8.453853 8.302483 10.072004
8.820648 8.833579 9.758649
9.201482 9.385005 9.641226
9.420823 9.702597 9.641226
9.775617 10.216318 9.641226
10.206269 10.839876 9.641226
10.360565 11.063287 9.641226
8.801596 8.039360 10.072004
9.212987 8.536711 9.758649
9.640126 9.053100 9.641226
9.886135 9.350513 9.641226
10.284067 9.831594 9.641226
10.767080 10.415532 9.641226
10.940137 10.624749 9.641226
9.576131 7.238695 10.072004
10.086853 7.633364 9.758649
10.617126 8.043140 9.641226
10.922534 8.279150 9.641226
11.416548 8.660907 9.641226
12.016186 9.124286 9.641226
12.231027 9.290308 9.641226
10.054862 6.491165 10.072004
10.626980 6.789966 9.758649
11.220998 7.100204 9.641226
11.563121 7.278885 9.641226
12.116522 7.567910 9.641226
12.788244 7.918731 9.641226
13.028912 8.044425 9.641226
10.546675 5.264974 10.072004
11.145748 5.505209 9.758649
11.767752 5.754640 9.641226
12.125994 5.898299 9.641226
12.705468 6.130675 9.641226
13.408837 6.412734 9.641226
13.660844 6.513791 9.641226
11.261564 3.873979 10.072004
11.805628 4.221248 9.758649
12.370517 4.581810 9.641226
12.695864 4.789475 9.641226
13.222128 5.125383 9.641226
13.860911 5.533111 9.641226
14.089778 5.679194 9.641226
12.007447 2.877139 10.072004
12.494116 3.301113 9.758649
12.999415 3.741316 9.641226
13.290440 3.994850 9.641226
13.761187 4.404954 9.641226
14.332584 4.902740 9.641226
14.537307 5.081090 9.641226
12.952167 1.951467 10.072004
13.366142 2.446670 9.758649
13.795963 2.960828 9.641226
14.043517 3.256956 9.641226
14.443949 3.735958 9.641226
14.929996 4.317374 9.641226
15.104139 4.525686 9.641226
13.601727 1.460000 10.072004
13.965720 1.993021 9.758649
14.343645 2.546444 9.641226
14.561310 2.865186 9.641226
14.913395 3.380769 9.641226
15.340758 4.006586 9.641226
15.493875 4.230807 9.641226
14.315202 1.023287 10.072004
14.624295 1.589911 9.758649
14.945218 2.178225 9.641226
15.130053 2.517063 9.641226
15.429033 3.065150 9.641226
15.791938 3.730422 9.641226
15.921961 3.968778 9.641226
16.158425 0.285467 10.072004
16.325685 0.908865 9.758649
16.499347 1.556126 9.641226
16.599367 1.928914 9.641226
16.761155 2.531917 9.641226
16.957534 3.263847 9.641226
17.027894 3.526086 9.641226
18.011864 0.005047 10.072004
18.036506 0.650023 9.758649
18.062090 1.319687 9.641226
18.076826 1.705379 9.641226
18.100661 2.329254 9.641226
18.129592 3.086518 9.641226
18.139958 3.357834 9.641226
19.574647 0.000000 10.072004
19.574090 0.645446 9.758649
19.573512 1.315599 9.641226
19.573179 1.701572 9.641226
19.572641 2.325902 9.641226
19.571987 3.083718 9.641226
19.571753 3.355232 9.641226
20.493452 0.000792 10.072004
20.492895 0.646239 9.758649
20.492317 1.316391 9.641226
20.491985 1.702364 9.641226
20.491446 2.326694 9.641226
20.490793 3.084511 9.641226
20.490558 3.356025 9.641226
21.253919 0.001448 10.072004
21.253362 0.646895 9.758649
21.252784 1.317047 9.641226
21.252451 1.703020 9.641226
21.251913 2.327350 9.641226
21.251259 3.085166 9.641226
21.251025 3.356681 9.641226
22.287536 0.002340 10.072004
22.286980 0.647786 9.758649
22.286402 1.317939 9.641226
22.286069 1.703911 9.641226
22.285531 2.328241 9.641226
22.284877 3.086058 9.641226
22.284643 3.357572 9.641226
23.934726 0.003760 10.072004
23.934169 0.649206 9.758649
23.933591 1.319359 9.641226
23.933258 1.705332 9.641226
23.932720 2.329662 9.641226
23.932067 3.087478 9.641226
23.931832 3.358993 9.641226
)";

constexpr int kNi = 25, kNj = 7;
constexpr double kWidth = 12.54936;  // the image: (x, width - y) at (i, 8 - j)

std::string Koosurf(bool mirror) { return KoosurfFromPoints(kBank, kNi, kNj, kWidth, mirror); }

std::string Control(const std::string& extra) {
  return "T layered mirror\nG 1 27 9 7 3\nF 314 1 1\nF 237 1 0.581\nF 237 2 0.581\nW 1 50\nF 70 1\n"
         "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nS 1 0.0005 0.07\nS 2 0.0002 0.025\nS 3 0.0001 0.008\n"
         "N 0 1 0.4\nN 0 2 0.4\nN 0 3 0.2\n" + extra;
}

// The converged flow of the bed or of its image, the start of its sediment run.
Files Flow(bool mirror) {
  const std::string dir = MakeTempCase("layered-mirror-flow");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/control", Control("K 1 3000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

// 20 steps of 10 s of the layered bed, the grid's bed held (the change in the movement plane).
std::string LayeredRun(bool mirror) {
  Files files;
  EXPECT_NO_FATAL_FAILURE(files = Flow(mirror));
  const std::string extra = "M 1 1 0.0002\nM 1 2 0.0001\nM 1 3 0.0001\nF 263 2 1\nF 33 10 20\nF 255 2\n"
                            "F 202 1 0.02\nF 1 J\nK 1 20\nF 37 3\nF 134 3\nF 2 YRSHX\n";
  const std::string dir = CaseWith(Control(extra), files, "layered-mirror");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  return dir;
}

TEST(LayeredBedMirror, ImagesEndAlike) {
  const std::string bed = LayeredRun(false), image = LayeredRun(true);
  const auto a = PlaneLevels(ReadFile(bed + "/bedres.t")), b = PlaneLevels(ReadFile(image + "/bedres.t"));
  ASSERT_EQ(a.size(), static_cast<size_t>(kNi));
  ASSERT_EQ(b.size(), static_cast<size_t>(kNi));
  double largest = 0.0, apart = 0.0;
  int at_i = 0, at_j = 0;
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const double x = a.at(i).at(j), y = b.at(i).at(kNj + 1 - j);
      largest = std::max({largest, std::fabs(x), std::fabs(y)});
      if (std::fabs(x - y) > apart) {
        apart = std::fabs(x - y);
        at_i = i;
        at_j = j;
      }
    }
  // The bed moves (11 cm at most); the plane is written to 1e-6 m.
  EXPECT_GT(largest, 0.05);
  EXPECT_LE(apart, 1.5e-6) << "at point " << at_i << " " << at_j << " of the bed, of " << largest << " m";
  // Each size's books close on both images: the suspension against the booked bed change within
  // a part in 1e6 of the most the size moved.
  for (const std::string& dir : {bed, image}) {
    const std::string log = ReadFile(dir + "/boogie");
    for (int s = 1; s <= 3; ++s) {
      const std::vector<std::vector<double>> rows = TableRows(log, s);
      ASSERT_FALSE(rows.empty()) << Tail(dir + "/boogie", 1500);
      const std::vector<double>& last = rows.back();
      const double most = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[4])});
      EXPECT_LT(std::fabs(last[6]), 1e-6 * most) << dir << ", size " << s << " of " << most << " kg";
    }
  }
}

}  // namespace
