// Wind over a free surface on a bed and on its mirror image across the channel: the same
// start. A channel 52 m x 6 m (14 x 5 grid points 4 m x 1.5 m apart, the bed falling 1/500
// and rising 0.35 (y / 6)^2 m towards one bank, a 0.25 m mound at x = 40 m), 2 m3/s, F 52 5 1
// 0 along the channel. The start epsilon of the wind's k was taken at the half height of cell
// 1, a column at one bank or the other as the grid happens to be numbered: after the first
// iteration the residuals of k and epsilon of the two images stood 16 % and 22 % apart (k 434
// against 374, epsilon 195 against 237; now both 413 and 212), and on drawn river beds one
// image diverged where the other converged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/params.h"
#include "model/groups.h"
#include "solver/sources.h"

namespace {

std::string MoundKoosurf(bool mirrored) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 14; ++i)
    for (int j = 1; j <= 5; ++j) {
      const int jj = mirrored ? 6 - j : j;  // the grid line of the drawn bed at this place
      const double x = (i - 1) * 4.0, y = (jj - 1) * 1.5;
      const double bed = 9.0 - x / 500.0 + 0.35 * (y / 6.0) * (y / 6.0) +
                         0.25 * std::exp(-((x - 40.0) * (x - 40.0) + (y - 3.0) * (y - 3.0)) / 8.0);
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, x, mirrored ? 6.0 - y : y, bed,
                    9.6 - x / 1000.0);
      text += line;
    }
  return text;
}

// The six residuals of the "Iter: 1" line of a log.
std::vector<double> FirstResiduals(const std::string& log) {
  const size_t at = log.find("Iter: 1, Resid:");
  if (at == std::string::npos) return {};
  std::istringstream in(log.substr(at + 15));
  std::vector<double> r(6);
  for (double& v : r) in >> v;
  return r;
}

class WindMirror : public ::testing::TestWithParam<int> {};

TEST_P(WindMirror, BedAndItsMirrorImageStartAlike) {
  std::vector<double> residuals[2];
  for (int m = 0; m < 2; ++m) {
    const std::string dir = MakeTempCase("windmirror");
    WriteFile(dir + "/koosurf", MoundKoosurf(m == 1));
    WriteFile(dir + "/control",
              std::string("T wind\nG 1 16 7 5 1\nF 2 YWHX\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nW 1 50\nF 70 1\n"
                          "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 36 2\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n"
                          "K 1 1 20\nF 52 5 1 0\n") +
                  (m == 1 ? "F 91 14 4\n" : "F 91 14 3\n") + "F 73 " + std::to_string(GetParam()) + "\n");
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    residuals[m] = FirstResiduals(ReadFile(dir + "/boogie"));
    ASSERT_EQ(residuals[m].size(), 6u);
  }
  // k and epsilon: what the sweeps' order leaves after one iteration without wind (0.3 %).
  for (int e = 4; e < 6; ++e)
    EXPECT_NEAR(residuals[1][e], residuals[0][e], 0.01 * residuals[0][e]) << "equation " << e + 1;
}

INSTANTIATE_TEST_SUITE_P(DragLaws, WindMirror, ::testing::Values(0, 2));

// A flow with wind that diverged names the hold of the top cells: the wind's k, 1.99998e-6
// times the drag W^2 = 25 of a 5 m/s wind (F 73 0), 5.00e-05 m2/s2, against the inflow's
// 3.40e-04 m2/s2, 6.8 times as much.
TEST(WindHold, DivergenceNamesTheHeldTopCells) {
  char cwd[4096];
  const std::string home = getcwd(cwd, sizeof cwd) ? cwd : "";
  const std::string dir = MakeTempCase("windhold");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const double wind[3] = {Wind[0], Wind[1], Wind[2]};
  const int drag = F73Option;
  const DischargeGroup group = DischargeGroups[1];
  Wind[0] = 5.0, Wind[1] = 1.0, Wind[2] = 0.0;
  F73Option = 0;
  DischargeGroups[1].inflow = 1;
  DischargeGroups[1].discharge = 2000.0;
  DischargeGroups[1].kinen = 3.4e-4;
  NoteWindHoldOnDivergence();
  const std::string log = ReadFile(dir + "/boogie");
  Wind[0] = wind[0], Wind[1] = wind[1], Wind[2] = wind[2];
  F73Option = drag;
  DischargeGroups[1] = group;
  if (!home.empty()) (void)chdir(home.c_str());
  EXPECT_NE(log.find("F 52: the wind of 5 m/s (F 73 0) holds k in every top cell at 5.00e-05 m2/s2"), std::string::npos)
      << log;
  EXPECT_NE(log.find("(the inflow brings k = 3.40e-04 m2/s2, 6.8 times as much)"), std::string::npos) << log;
}

}  // namespace
