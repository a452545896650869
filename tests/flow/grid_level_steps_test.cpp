// The grid-level water-flow driver (F 152) against the default driver on the example channel
// (cases/channel: 40 m x 4 m x 0.4 m in 80 x 8 x 10 cells, 0.8 m3/s, Strickler 50, rigid lid),
// each run a fresh korvu-batch to convergence. The outer steps on all levels, counted from the
// log, are at most the default driver's where the start field already carries the discharge,
// and fewer where the channel starts at rest; the converged fields are the default driver's;
// the log numbers the outer steps of all levels 1, 2, 3 ... without a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

const std::string kExample = std::string(KORVU_SOURCE_DIR) + "/cases/channel/";

// The example's "control" without the lines that start with `drop`, with `extra` added and
// every outer step logged.
std::string ExampleControl(const std::string& drop, const std::string& extra) {
  std::istringstream in(ReadFile(kExample + "control"));
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!drop.empty() && line.rfind(drop, 0) == 0) continue;
    if (line.rfind("F 53", 0) == 0) continue;
    out += line + "\n";
  }
  return out + "F 53 1 1 1 1\n" + extra;
}

struct Outcome {
  int exit = -1;
  bool converged = false;
  int steps = 0;        // outer steps on all levels (the default driver: its last step)
  bool numbered = true;  // the "Iter:" lines count 1, 2, 3 ... up to `steps`
  std::string log;
  std::vector<std::vector<double>> uvw;  // per cell from "result.end" (U, V, W first)
};

Outcome Compute(const std::string& control) {
  Outcome r;
  const std::string dir = MakeTempCase("levels-steps");
  WriteFile(dir + "/unstruc", ReadFile(kExample + "unstruc"));
  WriteFile(dir + "/control", control);
  r.exit = RunBatch(dir);
  r.log = ReadFile(dir + "/boogie");
  r.converged = r.log.find("Solution converged") != std::string::npos;
  int last = 0;
  for (size_t at = r.log.find("\nIter: "); at != std::string::npos; at = r.log.find("\nIter: ", at + 1)) {
    const int n = std::atoi(r.log.c_str() + at + 7);
    r.numbered = r.numbered && n == last + 1;
    last = n;
  }
  int passes = 0, all = 0;
  for (size_t at = r.log.find("Grid levels: pass "); at != std::string::npos; at = r.log.find("Grid levels: pass ", at + 1)) {
    int pass = 0, steps = 0;
    if (std::sscanf(r.log.c_str() + at, "Grid levels: pass %d, %d outer", &pass, &steps) == 2) {
      ++passes;
      all += steps;
    }
  }
  r.steps = passes > 0 ? all : last;
  r.numbered = r.numbered && last == r.steps;
  r.uvw = ResultCells(dir + "/result.end");
  return r;
}

struct StartCase {
  const char* name;
  const char* drop;  // the example's data set left out
  bool fewer;        // the levels must save outer steps, not only match the default driver
  std::vector<int> levels;
  // The continuity residual of the coarsest level's start field by the mass balance of its
  // cells over the reference discharge (Q + 10 l/s): 0 where the start velocity carries the
  // discharge (on every level then); at rest the inflow Q enters the inlet cells and leaves
  // the outlet cells, 2 Q.
  double start_residual;
};

// The residual the log gives for level L's start field; -1 when it gives none.
double StartResidual(const std::string& log, int level) {
  const std::string key = "Grid level " + std::to_string(level) + ": continuity residual of the start field ";
  const size_t at = log.find(key);
  return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + key.size());
}

void PrintTo(const StartCase& s, std::ostream* os) { *os << s.name; }

class GridLevelSteps : public ::testing::TestWithParam<StartCase> {};

TEST_P(GridLevelSteps, NoMoreOuterStepsThanTheDefaultDriver) {
  const StartCase& s = GetParam();
  const Outcome ref = Compute(ExampleControl(s.drop, ""));
  ASSERT_EQ(ref.exit, 0) << ref.log.substr(ref.log.size() > 2000 ? ref.log.size() - 2000 : 0);
  ASSERT_TRUE(ref.converged);
  ASSERT_EQ(ref.uvw.size(), 6400u);
  ASSERT_TRUE(ref.numbered);
  double umean = 0.0;
  for (const auto& v : ref.uvw) umean += std::fabs(v[0]);
  umean /= ref.uvw.size();
  for (int levels : s.levels) {
    const Outcome r = Compute(ExampleControl(s.drop, "F 152 " + std::to_string(levels) + "\n"));
    const std::string what = std::string(s.name) + ", F 152 " + std::to_string(levels);
    ASSERT_EQ(r.exit, 0) << what;
    ASSERT_TRUE(r.converged) << what;
    ASSERT_EQ(r.uvw.size(), ref.uvw.size()) << what;
    std::printf("%-34s default driver %4d outer steps, grid levels %4d\n", what.c_str(), ref.steps, r.steps);
    EXPECT_TRUE(r.numbered) << what << ": the log's iteration numbers skip or repeat";
    EXPECT_LE(r.steps, ref.steps) << what;
    if (s.fewer) { EXPECT_LT(r.steps, ref.steps) << what; }
    double d = 0.0;
    for (size_t c = 0; c < ref.uvw.size(); ++c)
      for (int m = 0; m < 3; ++m) d = std::max(d, std::fabs(r.uvw[c][m] - ref.uvw[c][m]));
    EXPECT_LT(d, 1e-5 * umean) << what;
    for (int level = 2; level <= levels; ++level) {
      const double res = StartResidual(r.log, level);
      if (s.start_residual == 0.0) {
        EXPECT_GE(res, 0.0) << what << ", level " << level;
        EXPECT_LT(res, 1e-3) << what << ", level " << level;
      } else if (level == levels) {
        // The coarsest level starts from the start field itself (the finer ones from what the
        // coarser levels passed down); the log gives 7 digits.
        EXPECT_NEAR(res, s.start_residual, 1e-5 * s.start_residual) << what << ", level " << level;
      }
    }
  }
}

// The example's settings; the default relaxation with the example's block correction of the
// pressure; the channel at rest (no start velocity), where the coarse levels carry the
// discharge down the channel far sooner than the computational grid alone.
INSTANTIATE_TEST_SUITE_P(
    Flow, GridLevelSteps,
    ::testing::Values(StartCase{"example", "", false, {2, 3}, 0.0}, StartCase{"default_relaxation", "K 3", false, {2}, 0.0},
                      StartCase{"at_rest", "G 18", true, {3}, 2.0 * 800.0 / 810.0}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
