// The block and multigrid corrections in the default driver, on a small straight channel
// (20 m x 2 m x 0.4 m in 40 x 4 x 5 cells, 0.2 m3/s, rigid lid) run to convergence: every
// correction reaches the converged solution of the plain solver (velocities within 1e-3 of
// the mean velocity, k and epsilon within 1e-3 of their largest values, the pressure fall
// along the developed part within 0.1 %), and the pressure-correction corrections do so in
// far fewer outer iterations. K 5 values that apply no correction say so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

constexpr int kNx = 40, kNy = 4, kNz = 5;

ChannelCase Channel() {
  ChannelCase c;
  c.nx = kNx;
  c.ny = kNy;
  c.nz = kNz;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.4;
  c.discharge = 200.0;
  return c;
}

struct Outcome {
  int exit = -1;
  int iterations = 0;
  bool converged = false;
  std::string log;
  std::vector<std::vector<double>> cells;  // u v w k e p per cell (from "result.end")
};

Outcome Compute(const std::string& extra) {
  Outcome r;
  const std::string dir = MakeTempCase("corrections");
  WriteFile(dir + "/unstruc", ChannelUnstruc(Channel()));
  WriteFile(dir + "/control", ChannelControl(Channel(), "F 2 UW\nF 70 1\nF 263 2 1\nF 53 1 1 1 1\nK 1 20000\nW 1 50\n" + extra));
  r.exit = RunBatch(dir);
  r.log = ReadFile(dir + "/boogie");
  r.converged = r.log.find("Solution converged") != std::string::npos;
  for (size_t at = r.log.find("Iter: "); at != std::string::npos; at = r.log.find("Iter: ", at + 1))
    r.iterations = std::max(r.iterations, std::atoi(r.log.c_str() + at + 6));
  r.cells = ResultCells(dir + "/result.end");
  return r;
}

// Mean bottom-cell pressure of column line ci (0-based), columns j outer, i inner.
double LinePressure(const Outcome& r, int ci) {
  double p = 0.0;
  for (int cj = 0; cj < kNy; ++cj) p += r.cells[(cj * kNx + ci) * kNz][5];
  return p / kNy;
}

// The largest differences from the reference: velocities over the mean velocity, k and
// epsilon over their largest values, the pressure fall between columns 10 and 30 in %.
struct Agreement {
  double uvw = 0.0, k = 0.0, e = 0.0, fall = 0.0;
};
Agreement Compare(const Outcome& ref, const Outcome& r) {
  Agreement a;
  double umean = 0.0, kmax = 0.0, emax = 0.0;
  for (const auto& v : ref.cells) {
    umean += std::fabs(v[0]);
    kmax = std::max(kmax, v[3]);
    emax = std::max(emax, v[4]);
  }
  umean /= ref.cells.size();
  for (size_t c = 0; c < ref.cells.size(); ++c) {
    for (int m = 0; m < 3; ++m) a.uvw = std::max(a.uvw, std::fabs(r.cells[c][m] - ref.cells[c][m]) / umean);
    a.k = std::max(a.k, std::fabs(r.cells[c][3] - ref.cells[c][3]) / kmax);
    a.e = std::max(a.e, std::fabs(r.cells[c][4] - ref.cells[c][4]) / emax);
  }
  const double f0 = LinePressure(ref, 10) - LinePressure(ref, 30), f1 = LinePressure(r, 10) - LinePressure(r, 30);
  a.fall = 100.0 * std::fabs(f1 - f0) / std::fabs(f0);
  return a;
}

struct Setting {
  const char* name;
  const char* lines;
  bool faster;  // reaches convergence in at most half the plain solver's outer iterations
};

void ExpectSameSolution(const std::vector<Setting>& settings) {
  const Outcome plain = Compute("");
  ASSERT_EQ(plain.exit, 0) << plain.log.substr(plain.log.size() > 2000 ? plain.log.size() - 2000 : 0);
  ASSERT_TRUE(plain.converged);
  ASSERT_EQ(plain.cells.size(), static_cast<size_t>(kNx * kNy * kNz));
  std::printf("%-24s %6d outer iterations\n", "plain solver", plain.iterations);
  for (const Setting& s : settings) {
    const Outcome r = Compute(s.lines);
    ASSERT_EQ(r.exit, 0) << s.name;
    ASSERT_TRUE(r.converged) << s.name;
    ASSERT_EQ(r.cells.size(), plain.cells.size()) << s.name;
    const Agreement a = Compare(plain, r);
    std::printf("%-24s %6d outer iterations, differences U V W %.1e, k %.1e, eps %.1e, pressure fall %.4f %%\n", s.name,
                r.iterations, a.uvw, a.k, a.e, a.fall);
    EXPECT_LT(a.uvw, 1e-3) << s.name;
    EXPECT_LT(a.k, 1e-3) << s.name;
    EXPECT_LT(a.e, 1e-3) << s.name;
    EXPECT_LT(a.fall, 0.1) << s.name;
    if (s.faster) { EXPECT_LT(2 * r.iterations, plain.iterations) << s.name; }
  }
}

TEST(CorrectionsChannel, PressureCorrectionCorrections) {
  ExpectSameSolution({
      {"block, every iteration", "K 5 0 0 0 1 0 0\n", true},
      {"block, first inner", "K 5 0 0 0 2 0 0\n", true},
      {"multigrid, columns", "K 5 0 0 0 10 0 0\nF 168 1\n", false},
      {"multigrid, 2 x 2 levels", "K 5 0 0 0 10 0 0\nF 168 2\n", true},
      {"multigrid, first inner", "K 5 0 0 0 11 0 0\nF 168 2\n", true},
      {"multigrid + columns", "K 5 0 0 0 10 0 0\nF 168 2\nF 344 1\n", true},
      {"multigrid + vertical", "K 5 0 0 0 10 0 0\nF 168 2\nF 344 2\n", true},
  });
}

TEST(CorrectionsChannel, OtherEquationsAndEpsilonByColumns) {
  ExpectSameSolution({
      {"block, every equation", "K 5 1 1 1 1 1 1\n", true},
      {"multigrid U V", "K 5 10 10 0 0 0 0\nF 168 2\n", false},
      {"multigrid k epsilon", "K 5 0 0 0 0 10 10\nF 168 2\n", false},
      {"epsilon by columns", "F 186 1\n", false},
      {"block, first iteration", "K 5 3 3 3 3 3 3\n", false},
  });
}

// K 5 values that apply no correction (multigrid without F 168, 11 and 12 for k and
// epsilon, an unknown F 98 form) run the plain solver and say so once.
TEST(CorrectionsChannel, IdleSettingsSaySoOnce) {
  struct Case {
    const char* lines;
    const char* message;
  };
  for (const Case c : {Case{"K 5 0 0 0 10 0 0\n", "K 5 = 10 for equation 4 needs the multigrid levels of F 168"},
                       Case{"K 5 0 0 0 0 11 0\nF 168 2\n", "K 5 = 11 for equation 5: k and epsilon take the multigrid correction at 10 only"},
                       Case{"K 5 0 0 0 1 0 0\nF 98 2\n", "F 98 = 2: the block correction knows the forms 0 and 1 only"}}) {
    const Outcome r = Compute(std::string(c.lines) + "K 1 20\n");
    EXPECT_EQ(r.exit, 0) << c.lines;
    const size_t at = r.log.find(c.message);
    EXPECT_NE(at, std::string::npos) << c.lines;
    EXPECT_EQ(r.log.find(c.message, at + 1), std::string::npos) << c.lines;
  }
}

}  // namespace
