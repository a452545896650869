// Steady free surfaces on a channel 52 m x 6 m (14 x 5 grid points 4 m x 1.5 m apart, the bed
// falling 1/500 and rising 0.35 (y / 6)^2 m towards one bank, a 0.25 m mound at x = 40 m),
// 2 m3/s, Strickler 50, the reference column of F 91 at the outlet, and on its mirror image
// across the channel: a converged surface continued from its own files stays where it is, and
// the image ends where the bed does, with wind and with the smoothing of F 154.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "control/params.h"
#include "model/groups.h"
#include "solver/sources.h"

namespace {

// "koosurf" of the channel, or of its mirror image (grid line j of the image lies where line
// 6 - j of the bed does); `bank` m per m more rise beyond y = 4 m, the start level `start` at
// the inflow falling 1/1000.
std::string MoundKoosurf(bool mirrored = false, double bank = 0.0, double start = 9.6, double island = 0.0) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 14; ++i)
    for (int j = 1; j <= 5; ++j) {
      const int jj = mirrored ? 6 - j : j;
      const double x = (i - 1) * 4.0, y = (jj - 1) * 1.5;
      const double bed = 9.0 - x / 500.0 + 0.35 * (y / 6.0) * (y / 6.0) +
                         0.25 * std::exp(-((x - 40.0) * (x - 40.0) + (y - 3.0) * (y - 3.0)) / 8.0) +
                         bank * std::max(0.0, y - 4.0) +
                         island * std::exp(-((x - 24.0) * (x - 24.0) + (y - 3.0) * (y - 3.0)) / 6.0);
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, x, mirrored ? 6.0 - y : y, bed,
                    start - x / 1000.0);
      text += line;
    }
  return text;
}

// The channel's lines with the reference column on the image's own side, and extra lines.
std::string MoundControl(bool mirrored, const std::string& extra) {
  return std::string("T mound\nG 1 16 7 5 1\nF 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nW 1 50\nF 70 1\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\n") +
         (mirrored ? "F 91 14 4\n" : "F 91 14 3\n") + extra;
}

// Water level by grid point of a "koosurf.t".
std::map<std::pair<int, int>, double> Levels(const std::string& text) {
  std::map<std::pair<int, int>, double> z;
  std::istringstream in(text);
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> i >> j >> x >> y >> bed >> water) z[{i, j}] = water;
  return z;
}

// Runs the bed or its image with the extra lines; the case directory is returned.
std::string RunMound(bool mirrored, const std::string& extra, int expect = 0, double island = 0.0) {
  const std::string dir = MakeTempCase("mound");
  WriteFile(dir + "/koosurf", MoundKoosurf(mirrored, 0.0, 9.6, island));
  WriteFile(dir + "/control", MoundControl(mirrored, extra));
  EXPECT_EQ(RunBatch(dir), expect) << extra << Tail(dir + "/boogie", 1500);
  return dir;
}

// Largest level difference of the bed and its image at mirrored grid points.
double MirrorLevels(const std::string& bed, const std::string& image) {
  const auto a = Levels(ReadFile(bed + "/koosurf.t")), b = Levels(ReadFile(image + "/koosurf.t"));
  EXPECT_EQ(a.size(), 70u);
  EXPECT_EQ(b.size(), 70u);
  double largest = 0.0;
  for (const auto& [point, z] : a) {
    const auto m = b.find({point.first, 6 - point.second});
    if (m == b.end()) return 1e9;
    largest = std::max(largest, std::fabs(m->second - z));
  }
  return largest;
}

// The cell fields of a result file: per cell u, v, w, k, epsilon and the pressure.
std::vector<std::vector<double>> CellFields(const std::string& text) {
  std::vector<std::vector<double>> cells;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("C ", 0) != 0) continue;
    std::istringstream words(line.substr(2));
    int n = 0;
    std::vector<double> f(6);
    words >> n;
    for (double& v : f) words >> v;
    if (words) cells.push_back(f);
  }
  return cells;
}

// The largest difference of two states of one grid, each field over its largest magnitude (the
// velocity over the largest speed): what a continued run moved the flow by.
double FieldShift(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double worst = 0.0;
  for (int field = 0; field < 4; ++field) {  // the velocity, k, epsilon, the pressure
    double big = 0.0, diff = 0.0;
    for (size_t c = 0; c < a.size(); ++c) {
      if (field == 0) {
        big = std::max(big, std::hypot(a[c][0], a[c][1], a[c][2]));
        for (int k = 0; k < 3; ++k) diff = std::max(diff, std::fabs(a[c][k] - b[c][k]));
      } else {
        big = std::max(big, std::fabs(a[c][field + 2]));
        diff = std::max(diff, std::fabs(a[c][field + 2] - b[c][field + 2]));
      }
    }
    if (big > 0.0) worst = std::max(worst, diff / big);
  }
  return worst;
}

// A converged steady surface continued from its own files (task R reading "result.end" and
// "bedres.t") stays where it is. The first update of a run takes its reference level from the
// top of the reference cell: from rest that is the start level, from the restored surface a
// level 2.6 mm under the one the run converged against, and the continued run lowered the
// whole surface by 1.9 to 2.9 mm. The continued run's first update also built a new grid
// however little its levels moved, where the converged run keeps its grid for such moves: its
// flow moved by 2.4e-4 to 4.9e-4 of a field's largest value (k, epsilon; 3.5e-4 with an island
// 0.5 m high in the middle of the reach), now by at most 4.3e-5.
struct RestartRow {
  const char* name;
  const char* lines;  // the level method and its reference update
  double island;      // m, the height of a mound across the middle of the reach
};

class SteadySurfaceRestart : public ::testing::TestWithParam<RestartRow> {};

TEST_P(SteadySurfaceRestart, ConvergedSurfaceContinuedFromItsFilesStays) {
  const RestartRow& row = GetParam();
  const std::string lines = std::string(row.lines) + "K 1 2000 20\n";
  const std::string dir = RunMound(false, lines + "F 2 YWHX\n", 0, row.island);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  const auto converged = Levels(ReadFile(dir + "/koosurf.t"));
  const auto fields = CellFields(ReadFile(dir + "/result.end"));
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  WriteFile(dir + "/control", MoundControl(false, lines + "F 2 YRWHX\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  const auto continued = Levels(ReadFile(dir + "/koosurf.t"));
  ASSERT_EQ(continued.size(), 70u);
  ASSERT_EQ(converged.size(), 70u);
  double largest = 0.0;
  for (const auto& [point, z] : converged) largest = std::max(largest, std::fabs(continued.at(point) - z));
  // What the two runs' convergence leaves (each settles its levels within a few tenths of a
  // millimetre), far below the 1.9 mm the whole surface moved by.
  EXPECT_LT(largest, 0.0005) << row.name;
  EXPECT_LT(FieldShift(fields, CellFields(ReadFile(dir + "/result.end"))), 1e-4) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, SteadySurfaceRestart,
    ::testing::Values(RestartRow{"corner_levels", "F 36 2\nG 6 1 0 0 0.5 0.01\n", 0.0},
                      RestartRow{"lid_reference", "F 36 0\nG 6 1 0 0 0.1 0.01\n", 0.0},
                      // The island swings the flow under the relaxation of the other rows (with 0.4
                      // and 0.6 m it did not converge in 4000 iterations, with 0.5 m in 656 or never,
                      // depending on the bank the sweeps started from); under the velocities'
                      // relaxation the sill's stop advises it converges in 521 iterations.
                      RestartRow{"corner_levels_island", "F 36 2\nG 6 1 0 0 0.5 0.01\nK 3 0.3 0.3 0.3 0.1 0.5 0.5\n", 0.5}),
    [](const ::testing::TestParamInfo<RestartRow>& i) { return std::string(i.param.name); });

// A steady surface written before it converged (60 iterations) and continued from its files, on
// the channel with a bank rising 0.6 m per m beyond y = 4 m from a start 0.15 m higher: the
// restored levels dry columns of the bank that the start wetted (140 cells against 143), and
// the discharge groups found on the grid of "koosurf" named faces the restored grid no longer
// has ("Grid error in InitFlowComputation: discharge group 2 refers to surface 529, outside 0 to
// 5..."), exit -1. The continued run converges and carries the inflow.
TEST(RestoredSurfaceGrid, OtherCellsTakeTheirOwnGroupFaces) {
  const std::string dir = MakeTempCase("mound");
  WriteFile(dir + "/koosurf", MoundKoosurf(false, 0.6, 9.75));
  const std::string lines = "F 36 2\nG 6 1 0 0 0.5 0.01\n";
  WriteFile(dir + "/control", MoundControl(false, lines + "K 1 60 20\nF 2 YWHX\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string first = ReadFile(dir + "/boogie");
  ASSERT_NE(first.find("End Unstructure 143 cells"), std::string::npos);
  ASSERT_NE(first.rfind("End Unstructure 140 cells"), std::string::npos);
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  WriteFile(dir + "/control", MoundControl(false, lines + "K 1 2000 20\nF 2 YRWHX\n"));
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("water sections"), std::string::npos);
  EXPECT_NE(log.find(": holds"), std::string::npos) << Tail(dir + "/boogie", 1500);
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

// Wind along the channel (F 52 5 1 0): the same start on the bed and its image. The start
// epsilon of the wind's k was taken at the half height of cell 1, a column at one bank or the
// other as the grid happens to be numbered: after the first iteration the residuals of k and
// epsilon of the two images stood 16 % and 22 % apart (k 434 against 374, epsilon 195 against
// 237; now both 413 and 212), and on drawn river beds one image diverged where the other
// converged.
class WindMirror : public ::testing::TestWithParam<int> {};

TEST_P(WindMirror, BedAndItsMirrorImageStartAlike) {
  std::vector<double> residuals[2];
  for (int m = 0; m < 2; ++m) {
    const std::string dir = RunMound(m == 1, "F 36 2\nG 6 1 0 0 0.5 0.01\nK 1 1 20\nF 2 YWHX\nF 52 5 1 0\nF 73 " +
                                                 std::to_string(GetParam()) + "\n");
    residuals[m] = FirstResiduals(ReadFile(dir + "/boogie"));
    ASSERT_EQ(residuals[m].size(), 6u);
  }
  // k and epsilon: what the sweeps' order leaves after one iteration without wind (0.3 %).
  for (int e = 4; e < 6; ++e)
    EXPECT_NEAR(residuals[1][e], residuals[0][e], 0.01 * residuals[0][e]) << "equation " << e + 1;
}

INSTANTIATE_TEST_SUITE_P(DragLaws, WindMirror, ::testing::Values(0, 2));

// The smoothing of F 154 1 to 5 on the bed and its image (F 36 2, second value 0.5): the
// converged levels at mirrored points. The smoothing of 1 to 4 took each point's smoothed
// neighbour across at once, from one bank to the other, and the images ended 0.47 to 0.49 mm
// apart; now within 0.01 mm. That of 5 weighed each point by the column on the side of its
// lower j, the other bank's side on the image: 3.0 mm apart; then 0.10 mm, its weight read from
// the pressure below each top cell measured from zero, while the pressure field's constant is
// the solver's own and the images settle at constants apart; measured from the surface, the
// images end alike.
struct SmoothingCase {
  int option;
  double limit;  // m
};

class SmoothingMirror : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(SmoothingMirror, BedAndItsMirrorImageEndAlike) {
  const std::string lines =
      "F 36 2\nG 6 1 0 0 0.5 0.01\nK 1 2000 20\nF 2 YWHX\nF 154 " + std::to_string(GetParam().option) + " 0.5\n";
  const std::string bed = RunMound(false, lines), image = RunMound(true, lines);
  ASSERT_NE(ReadFile(bed + "/boogie").find("Solution converged"), std::string::npos);
  ASSERT_NE(ReadFile(image + "/boogie").find("Solution converged"), std::string::npos);
  EXPECT_LT(MirrorLevels(bed, image), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(Options, SmoothingMirror,
                         ::testing::Values(SmoothingCase{1, 5e-5}, SmoothingCase{2, 5e-5}, SmoothingCase{3, 5e-5},
                                           SmoothingCase{4, 5e-5}, SmoothingCase{5, 1e-6}));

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
