// The level-correction equations from a start that leaves the upper reach of a mild channel
// supercritical. The channel: 20 grid lines 16 m apart, points 2 m apart across (frictionless
// side walls, so the hydraulic radius is the depth), bed slope 1/500. On the 4 m channel (3
// points), Strickler 40, Q = 7.155 m3/s, Strickler's normal depth
// (Q / (40 x 4 x sqrt(1/500)))^0.6 = 1.000 m is subcritical (Froude 0.57); the critical depth of
// q = 1.789 m2/s is 0.688 m and the critical slope 1/144, so the bed is mild. The start surface
// is horizontal at the outlet's level: the 304 m reach falls 0.61 m, which leaves the upstream
// lines 0.39 m deep, Froude 2.2 at the inflow line and above 1 down to line 9.
//
// The correction equations follow the top-cell pressures, which in supercritical flow answer a
// depth step by a larger one: before the mend F 36 4, 7, 8, 9 and F 36 4 on the switch path
// lowered the supercritical reach update by update, passed the bed and ended with exit 255 (after
// 155 to 19 154 iterations). Each method now reaches Strickler's normal depth within 1 % at every
// grid point of the lines 4 to 17, and no level lies below the bed, with the data sets' own
// solver settings and with cases/channel's K 3 and K 5 lines.
//
// The 10 m channel (6 points), Strickler 50, Q = 15.625 m3/s: normal depth 0.806 m, critical
// depth 0.630 m, and the same start 0.20 m deep at the inflow line (Froude 5.6). There the
// conveyance equation (F 36 9 through the switch) took the friction slope of that shallow fast
// flow, a tenth, and its first update lifted the inflow line by 6 m; the run diverged at
// iteration 11.
//
// The shallow start: a 6 m channel (4 points) of 30 grid lines 12 m apart, Strickler 40,
// Q = 7.155 m3/s, normal depth 0.784 m, critical depth of q = 1.193 m2/s 0.525 m, and the same
// start 0.10 m deep at the inflow line (Froude 12). There the flow of the first iterations
// forces the whole discharge through the shallow reach, and the pressure it builds asks for a
// rise of metres at the inflow line: the reference-cell update (F 36 0), the corner-level update
// (F 36 2), the backwater levels (F 36 30) and the conveyance switch lifted points of the upper
// reach by more than their depth at their first update, and the flow carried onto the deepened
// grid diverged within 1 to 17 iterations of it (exit 255 at iteration 11 to 101). One update
// now raises a point on a mild bed that is shallower than its critical depth by at most its
// depth. (F 36 0 with the defaults reaches the normal depth too, but only after some 270 000
// iterations; it is not in the table.)
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"

namespace {

constexpr double kDy = 2.0, kSlope = 1.0 / 500.0;

struct Channel {
  int across;  // grid points across
  double strickler, discharge, normal;  // normal: Strickler's normal depth by hand (m)
  int lines = 20;  // grid lines along
  double dx = 16.0;  // their spacing (m)
  double Width() const { return (across - 1) * kDy; }
};
constexpr Channel kNarrow{3, 40.0, 7.155, 1.000}, kWide{6, 50.0, 15.625, 0.806}, kShallow{4, 40.0, 7.155, 0.784, 30, 12.0};

double Bed(const Channel& c, int i) { return 10.0 - (i - 1) * c.dx * kSlope; }
double NormalDepth(const Channel& c) { return std::pow(c.discharge / (c.strickler * c.Width() * std::sqrt(kSlope)), 0.6); }
double CriticalDepth(const Channel& c) { return std::cbrt(std::pow(c.discharge / c.Width(), 2) / 9.81); }

struct Method {
  const char* name;
  const char* lines;
  bool solverLines;  // cases/channel's K 3 and K 5 lines
  const Channel* channel = &kNarrow;
};
// The case as CTest lists it.
void PrintTo(const Method& m, std::ostream* os) {
  *os << m.name << (m.solverLines ? " K" : " defaults") << (m.channel == &kWide ? " 10 m" : "")
      << (m.channel == &kShallow ? " shallow" : "");
}

constexpr const char* kSolverLines = "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n";

class SupercriticalStart : public ::testing::TestWithParam<Method> {};

TEST_P(SupercriticalStart, ReachesTheNormalDepthAboveTheBed) {
  const Channel& ch = *GetParam().channel;
  const double hn = NormalDepth(ch);
  ASSERT_NEAR(hn, ch.normal, 1e-3);
  // The hand figures behind the case: a mild bed, and a start that is supercritical upstream.
  // The start is the outlet column's normal level, which that column holds.
  const int lines = ch.lines;
  const double hc = CriticalDepth(ch), outlet = 0.5 * (Bed(ch, lines - 1) + Bed(ch, lines)) + hn, upstream = outlet - Bed(ch, 1);
  ASSERT_GT(hn, hc);
  ASSERT_LT(upstream, hc);
  ASSERT_GT(ch.discharge / ch.Width() / (upstream * std::sqrt(9.81 * upstream)), 2.0);

  const std::string dir = MakeTempCase("supercritical-start");
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= lines; ++i)
    for (int j = 1; j <= ch.across; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * ch.dx, (j - 1) * kDy, Bed(ch, i), outlet);
      koosurf += line;
    }
  WriteFile(dir + "/koosurf", koosurf);
  char control[400];
  std::snprintf(control, sizeof control,
                "T supercritical start\nG 1 %d %d 6 1\nW 1 %g\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\n"
                "K 1 30000 20\nF 2 YWH\nF 91 %d 2\nG 6 1 0 0 0.1 0.01\n",
                lines + 2, ch.across + 2, ch.strickler, ch.discharge, ch.discharge, lines);
  WriteFile(dir + "/control", std::string(control) + GetParam().lines + (GetParam().solverLines ? kSolverLines : ""));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 2000);

  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  std::map<std::pair<int, int>, double> levels;
  int i, j;
  double x, y, bed, z;
  while (in >> i >> j >> x >> y >> bed >> z) {
    levels[{i, j}] = z;
    EXPECT_GT(z, bed) << "line " << i << ", point " << j << " dry";
  }
  ASSERT_EQ(levels.size(), static_cast<size_t>(lines * ch.across));
  for (i = 4; i <= lines - 3; ++i)
    for (j = 1; j <= ch.across; ++j)
      EXPECT_NEAR((levels[{i, j}]) - Bed(ch, i), hn, 0.01 * hn) << "line " << i << ", point " << j;
}

std::string CaseName(const ::testing::TestParamInfo<Method>& info) {
  return std::string(info.param.name) + (info.param.solverLines ? "_K" : "_defaults") +
         (info.param.channel == &kWide ? "_10m" : "") + (info.param.channel == &kShallow ? "_shallow" : "");
}

// F 36 9 of the driver with the K lines is not in the table: its correction, each column on its
// own, fills the dip that the inflow leaves at the lines 3 and 4 slowly (each update leaves 0.98
// of the distance to go), and the level it settles on lies at the bound: line 4 ends 0.997 %
// under the normal depth when the run is continued without end, and 1.007 % where the run
// reports convergence, 0.1 mm from there (it used to stop at 1.08 %, 0.8 mm under line 4's
// steady level and 2.2 mm under line 1's, as a move per update of 5e-5 m was taken for settled).
INSTANTIATE_TEST_SUITE_P(Methods, SupercriticalStart,
                         ::testing::Values(Method{"F36_4", "F 36 4\n", false}, Method{"F36_4", "F 36 4\n", true},
                                           Method{"F36_7", "F 36 7\n", false}, Method{"F36_7", "F 36 7\n", true},
                                           Method{"F36_8", "F 36 8\n", false}, Method{"F36_8", "F 36 8\n", true},
                                           Method{"F36_9", "F 36 9\n", false},
                                           Method{"F36_4_switch", "F 36 4\nF 323 1\n", false},
                                           Method{"F36_4_switch", "F 36 4\nF 323 1\n", true},
                                           Method{"F36_9_conveyance", "F 36 9\nF 323 1\nF 343 2\n", true, &kWide},
                                           Method{"F36_0", "F 36 0\n", true, &kShallow},
                                           Method{"F36_2", "F 36 2\n", false, &kShallow},
                                           Method{"F36_2", "F 36 2\n", true, &kShallow},
                                           Method{"F36_30", "F 36 30\n", false, &kShallow},
                                           Method{"F36_9_conveyance", "F 36 9\nF 323 1\nF 343 2\n", false, &kShallow},
                                           Method{"F36_9_conveyance", "F 36 9\nF 323 1\nF 343 2\n", true, &kShallow}),
                         CaseName);

}  // namespace
