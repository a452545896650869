// A run of the layered bed (F 37 3, two sizes) continued through its restart files ends where the
// uninterrupted run ends. The first half writes "result.end", "bedres.t", "con2res.new" and its
// layer stacks "fracres.new" (16th value of F 329); the second half reads them back as "result",
// "bedres", "con2res" and "fracres" (tasks R and O) and runs the other half of the steps.
//
// Erosion that reaches below a column's top layer leaves the consumed layers above the new top
// with no thickness and the mix they last held. The file does not hold the top's index: the
// continued run took it at the highest row, so its first step took a consumed layer's mix for
// the active layer's, and its first deposit on the seemingly full stack merged two lower layers
// to make room. On a reach of 9 x 4 grid points with a bank across it and a feed at the inflow,
// 5 + 5 steps of 10 s: with three layers a layer of the continued run held 10 m of sand that
// the uninterrupted run held in another, each column's sand of one size stood 1.2e-6 m off and
// the suspension 6e-5 of its largest; with four layers 6.7 m stood in another layer.
//
// What the continued run must keep, whatever the rules of the stack: each layer's thickness and
// its sand of each size (thickness times fraction, "fracres.new" holds every digit), the bed's
// accumulated movement ("bedres.t", six decimals) and each size's suspension ("con2res.new").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

constexpr int kPointsI = 9, kPointsJ = 4, kSizes = 2, kHalf = 5;
constexpr double kSpacing = 0.5;

// The bed falls 1 in 1000 along the reach and rises 0.1 m across it; the water stands at 10.3 m.
std::string Koosurf() {
  return KoosurfOfBed(kPointsI, kPointsJ, kSpacing, kSpacing,
                      [](double x, double y) { return 10.0 - 0.001 * x + 0.1 * y / (kSpacing * (kPointsJ - 1)); },
                      10.3);
}

// The reach's lines: 0.3 m3/s, sizes of 0.5 and 0.2 mm half each, fed at the inflow.
std::string Lines() {
  char g1[64];
  std::snprintf(g1, sizeof g1, "G 1 %d %d 6 %d\n", kPointsI + 2, kPointsJ + 2, kSizes);
  return std::string("T layered restart\n") + g1 +
         "F 314 1 1\nF 237 1 0.3\nF 237 2 0.3\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n"
         "S 1 0.0005 0.07\nS 2 0.0002 0.025\nN 0 1 0.5\nN 0 2 0.5\nM 1 1 0.0002\nM 1 2 0.0001\nF 263 2 1\n"
         "F 202 1 0.02\nF 33 10 20\nF 255 2\nF 1 J\n";
}

// The reach's steady flow, once: its "result.end".
const std::string& Flow() {
  static const std::string result = [] {
    const std::string dir = MakeTempCase("layered-restart-flow");
    WriteFile(dir + "/koosurf", Koosurf());
    WriteFile(dir + "/control", Lines() + "K 1 3000\nF 2 YWX\n");
    if (RunBatch(dir) != 0 || !FileExists(dir + "/result.end"))
      ADD_FAILURE() << "the flow of the reach did not end: " << Tail(dir + "/boogie", 2000);
    return ReadFile(dir + "/result.end");
  }();
  return result;
}

std::string Sediment(int layers, int steps, const char* letters) {
  return Lines() + "F 37 3\nF 134 " + std::to_string(layers) + "\nF 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\nK 1 " +
         std::to_string(steps) + "\nF 2 " + letters + "\n";
}

// The stacks of a "fracres" by grid point: per layer from the top its thickness, then its sand
// of each size (thickness times fraction).
using Stacks = std::map<std::pair<int, int>, std::vector<std::vector<double>>>;

Stacks ReadStacks(const std::string& text, int layers) {
  Stacks out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int i, j;
    if (!(words >> i >> j)) continue;
    std::vector<std::vector<double>> stack;
    for (int l = 0; l < layers; ++l) {
      std::vector<double> v(kSizes + 1);
      for (double& x : v) words >> x;
      for (int s = 1; s <= kSizes; ++s) v[s] *= v[0];
      stack.push_back(v);
    }
    if (words) out[{i, j}] = stack;
  }
  return out;
}

// The fractions of the layers of a "fracres" line as written (not as sand).
std::vector<std::vector<double>> WrittenLayers(const std::string& text, int i, int j, int layers) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int a, b;
    if (!(words >> a >> b) || a != i || b != j) continue;
    std::vector<std::vector<double>> stack(layers, std::vector<double>(kSizes + 1));
    for (auto& v : stack)
      for (double& x : v) words >> x;
    return stack;
  }
  return {};
}

// The rows of a "con2res.new", the size rows of each cell.
std::vector<std::vector<double>> Suspension(const std::string& text) {
  std::istringstream in(text);
  int cells = 0, sizes = 0;
  in >> cells >> sizes;
  std::vector<std::vector<double>> rows(cells, std::vector<double>(sizes + 1));
  for (auto& r : rows)
    for (double& x : r) in >> x;
  return rows;
}

class LayeredRestart : public ::testing::TestWithParam<int> {};

TEST_P(LayeredRestart, ContinuedRunEndsWhereTheWholeRunEnds) {
  const int layers = GetParam();
  const std::string flow = Flow();
  ASSERT_FALSE(flow.empty());
  const Files start{{"koosurf", Koosurf()}, {"result", flow}};
  const std::string whole = CaseWith(Sediment(layers, 2 * kHalf, "YRSX"), start, "layered-restart-whole");
  ASSERT_EQ(RunBatch(whole), 0) << Tail(whole + "/boogie", 2000);
  const std::string first = CaseWith(Sediment(layers, kHalf, "YRSX"), start, "layered-restart-first");
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);

  Files files{{"koosurf", Koosurf()}};
  for (const auto& [read, written] : std::map<std::string, std::string>{
           {"result", "result.end"}, {"bedres", "bedres.t"}, {"con2res", "con2res.new"}, {"fracres", "fracres.new"}}) {
    ASSERT_TRUE(FileExists(first + "/" + written)) << written;
    files[read] = ReadFile(first + "/" + written);
  }
  // The files hold what the restart must carry: a column whose top row erosion emptied above a
  // layer that holds sand, the mix it last held another than the layer's below it.
  const Stacks half = ReadStacks(files["fracres"], layers);
  int emptied = 0;
  for (const auto& [point, stack] : half) {
    if (stack[0][0] != 0.0 || stack[1][0] <= 0.0) continue;
    const auto written = WrittenLayers(files["fracres"], point.first, point.second, layers);
    if (std::fabs(written[0][1] - written[1][1]) > 1e-5) ++emptied;
  }
  ASSERT_GT(emptied, 0) << "no column of the first half lost its top layer";

  const std::string second = CaseWith(Sediment(layers, kHalf, "YROSX"), files, "layered-restart-second");
  ASSERT_EQ(RunBatch(second), 0) << Tail(second + "/boogie", 2000);

  // Each layer's thickness and sand of each size, every digit written.
  const Stacks a = ReadStacks(ReadFile(whole + "/fracres.new"), layers);
  const Stacks b = ReadStacks(ReadFile(second + "/fracres.new"), layers);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  double worst = 0.0;
  std::string where;
  for (const auto& [point, stack] : a) {
    ASSERT_EQ(b.count(point), 1u);
    for (int l = 0; l < layers; ++l)
      for (int k = 0; k <= kSizes; ++k) {
        const double d = std::fabs(stack[l][k] - b.at(point)[l][k]);
        if (d > worst) {
          worst = d;
          where = "point (" + std::to_string(point.first) + ", " + std::to_string(point.second) + "), row " +
                  std::to_string(l + 1) + " from the top, " + (k == 0 ? "thickness" : "sand of size " + std::to_string(k));
        }
      }
  }
  EXPECT_LT(worst, 1e-9) << where;

  // The bed's accumulated movement, written with six decimals.
  const auto pa = PlaneLevels(ReadFile(whole + "/bedres.t")), pb = PlaneLevels(ReadFile(second + "/bedres.t"));
  ASSERT_FALSE(pa.empty());
  for (const auto& [i, row] : pa)
    for (const auto& [j, z] : row) EXPECT_NEAR(pb.at(i).at(j), z, 2e-6) << "bed movement at (" << i << ", " << j << ")";

  // Each size's suspension, written with seven digits.
  const auto sa = Suspension(ReadFile(whole + "/con2res.new")), sb = Suspension(ReadFile(second + "/con2res.new"));
  ASSERT_EQ(sa.size(), sb.size());
  double largest = 0.0, off = 0.0;
  for (size_t c = 0; c < sa.size(); ++c)
    for (int s = 1; s <= kSizes; ++s) {
      largest = std::max(largest, std::fabs(sa[c][s]));
      off = std::max(off, std::fabs(sa[c][s] - sb[c][s]));
    }
  ASSERT_GT(largest, 0.0);
  EXPECT_LT(off, 1e-6 * largest) << "suspension " << off << " of the largest " << largest;
}

INSTANTIATE_TEST_SUITE_P(Stacks, LayeredRestart, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "layers"; });

}  // namespace
