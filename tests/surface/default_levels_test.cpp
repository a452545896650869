// The steady level methods with the data sets' own solver settings (no K 3, K 4 or K 5 lines,
// F 224 and F 87 at their defaults, RefRelax 0.1), each a fresh korvu-batch run on the
// channel of 20 x 6 grid points (16 m x 2 m columns, 10 m wide, bed slope 1/1024, Strickler
// 50, frictionless side walls: a wide channel whose hydraulic radius is its depth), the
// levels read back from the grid-point file "koosurf.t" that task H writes after the flow.
//
// Uniform flow, Q = 15.625 m3/s: Strickler's normal depth (Q / (50 x 10 x sqrt(1/1024)))^0.6
// = 1.000 m. Every grid point of the lines 4 to 17 (the inflow and the outlet lines are set by
// the groups) ends within 1 % of it, from a horizontal start at the outlet's level and from a
// start 0.5 m above the normal depth upstream of the outlet lines. Before: F 36 4's lines
// along the channel, coupled across only where the lateral velocity happened to point, ended
// up to 3.7 % apart; from the high start, whose step leaves a saw-tooth of the levels that no
// correction equation sees, F 36 4 settled on it 3.1 % off, F 36 8 28 % off, and F 36 7 and
// the driver's F 36 9 diverged; F 36 7 and 8 stopped 1.1 % short, the surface taken as settled
// at a last move of 1 mm while RefRelax 0.1 left ten times that to go.
//
// Backwater, Q = 10.772 m3/s, the outlet held 1.25 times the normal depth deep: every grid
// point of the lines 4 to 17 within 2 cm of a standard step of the energy equation (velocity
// head included, Strickler's friction slope the mean of both ends of each step) marched up
// from the outlet line.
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
#include "common/standard_step.h"

namespace {

constexpr int kLines = 20, kAcross = 6;
constexpr double kDx = 16.0, kDy = 2.0, kWidth = 10.0, kSlope = 1.0 / 1024.0, kStrickler = 50.0;

double Bed(int i) { return 10.0 - (i - 1) * kDx * kSlope; }

// Strickler's normal depth of the wide channel.
double NormalDepth(double q) { return std::pow(q / (kStrickler * kWidth * std::sqrt(kSlope)), 0.6); }

// Levels of a standard step up from line kLines at depth `outlet`.
std::map<int, double> StandardStep(double q, double outlet) {
  return StandardStepLevels(Bed, q, kWidth, kStrickler, kDx, kLines, outlet);
}

struct Start {
  const char* name;
  double rise;  // above the reference levels upstream of the two outlet lines; < 0: horizontal
};

// Runs the channel with the level method `method` from the start `start` on the reference
// levels `reference`; returns the exit code and fills the grid-point levels.
int RunChannel(const std::string& method, double q, const std::map<int, double>& reference, const Start& start,
               std::map<std::pair<int, int>, double>* levels, std::string* dir) {
  *dir = MakeTempCase("default-levels");
  const double outlet = 0.5 * (reference.at(kLines - 1) + reference.at(kLines));
  std::string koosurf;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kAcross; ++j) {
      const double z = start.rise < 0.0 ? outlet : reference.at(i) + (i < kLines - 1 ? start.rise : 0.0);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kDx, (j - 1) * kDy, Bed(i), z);
      koosurf += line;
    }
  WriteFile(*dir + "/koosurf", koosurf);
  char control[400];
  std::snprintf(control, sizeof control,
                "T default level methods\nG 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\n"
                "K 1 60000 20\nF 2 YWH\nF 91 20 4\nG 6 1 0 0 0.1 0.01\n",
                q, q);
  WriteFile(*dir + "/control", control + method);
  const int code = RunBatch(*dir);
  std::istringstream in(ReadFile(*dir + "/koosurf.t"));
  int i, j;
  double x, y, bed, z;
  while (in >> i >> j >> x >> y >> bed >> z) (*levels)[{i, j}] = z;
  return code;
}

using Case = std::pair<const char*, Start>;

// The case as CTest lists it: the method's lines and the start.
void PrintTo(const Case& c, std::ostream* os) {
  for (const char* p = c.first; *p; ++p) *os << (*p == '\n' ? ';' : *p);
  *os << ' ' << c.second.name;
}

class DefaultSolverChannel : public ::testing::TestWithParam<Case> {
 protected:
  // The run of the case's method to "Solution converged", its levels read back.
  void RunToConvergence(double q, const std::map<int, double>& reference) {
    std::string dir;
    ASSERT_EQ(RunChannel(GetParam().first, q, reference, GetParam().second, &levels_, &dir), 0)
        << Tail(dir + "/boogie", 2000);
    ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 2000);
    ASSERT_EQ(levels_.size(), static_cast<size_t>(kLines * kAcross));
  }
  // Every grid point of the lines 4 to 17 within `tolerance` of the reference level of its line.
  void ExpectLevels(const std::map<int, double>& reference, double tolerance) {
    for (int i = 4; i <= 17; ++i)
      for (int j = 1; j <= kAcross; ++j) EXPECT_NEAR((levels_[{i, j}]), reference.at(i), tolerance) << i << " " << j;
  }
  std::map<std::pair<int, int>, double> levels_;
};

class DefaultSolverLevels : public DefaultSolverChannel {};

TEST_P(DefaultSolverLevels, MeetTheNormalDepthWithinOnePercent) {
  const double q = 15.625, hn = NormalDepth(q);
  ASSERT_NEAR(hn, 1.0, 1e-12);
  std::map<int, double> reference;
  for (int i = 1; i <= kLines; ++i) reference[i] = Bed(i) + hn;
  RunToConvergence(q, reference);
  if (HasFatalFailure()) return;
  ExpectLevels(reference, 0.01 * hn);
}

constexpr Start kFlat{"flat", -1.0}, kHigh{"high", 0.5};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.first; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name + info.param.second.name;
}

INSTANTIATE_TEST_SUITE_P(Methods, DefaultSolverLevels,
                         ::testing::Values(Case{"F 36 0\n", kFlat}, Case{"F 36 2\n", kFlat}, Case{"F 36 4\n", kFlat},
                                           Case{"F 36 4\n", kHigh}, Case{"F 36 7\n", kFlat}, Case{"F 36 7\n", kHigh},
                                           Case{"F 36 8\n", kFlat}, Case{"F 36 8\n", kHigh}, Case{"F 36 9\n", kFlat},
                                           Case{"F 36 9\n", kHigh}, Case{"F 36 4\nF 323 1\n", kFlat},
                                           Case{"F 36 4\nF 323 1\n", kHigh},
                                           Case{"F 36 9\nF 323 1\nF 343 2\n", kFlat}),
                         CaseName);

class DefaultSolverBackwater : public DefaultSolverChannel {};

TEST_P(DefaultSolverBackwater, MeetsTheStandardStepWithinTwoCentimetres) {
  const double q = 10.772;
  const std::map<int, double> reference = StandardStep(q, 1.25 * NormalDepth(q));
  // The hand march itself: the curve falls towards the normal depth upstream.
  ASSERT_GT(reference.at(1) - Bed(1), NormalDepth(q));
  ASSERT_LT(reference.at(1) - Bed(1), reference.at(kLines) - Bed(kLines));
  RunToConvergence(q, reference);
  if (HasFatalFailure()) return;
  ExpectLevels(reference, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Methods, DefaultSolverBackwater,
                         ::testing::Values(Case{"F 36 4\n", kFlat}, Case{"F 36 7\n", kHigh}, Case{"F 36 8\n", kFlat},
                                           Case{"F 36 9\n", kFlat}),
                         CaseName);

}  // namespace
