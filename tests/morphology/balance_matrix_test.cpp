// The sediment balance of the example channel with two sizes under every bed-change algorithm
// the layered and two-layer beds accept, with the options that move the bed on the grid: per
// size, inflow - outflow - suspended - bed change closes, and the volume between the grid's
// beds is the volume of the sediment the bed took.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

struct Combo {
  int f37, f255;
  std::string extra;
  bool held;  // F 68 2: the flow of the restart is kept
};

void PrintTo(const Combo& c, std::ostream* os) {
  *os << "F37 " << c.f37 << " F255 " << c.f255 << " " << c.extra << (c.held ? " held" : " recomputed");
}

// The example with two sizes; the two-layer bed (F 37 1, 2) from its N data sets, the layered bed
// (F 37 3) with five layers.
Files Example(const Combo& c, int steps) {
  Files files = ExampleTwoSizes(c.f255);
  std::string& control = files["control"];
  auto replace = [&](const std::string& a, const std::string& b) {
    const size_t at = control.find(a);
    ASSERT_NE(at, std::string::npos) << a;
    control.replace(at, a.size(), b);
  };
  replace("K 1 10", "K 1 " + std::to_string(steps));
  replace("M 1 1 0.00073", "M 1 1 0.0005\nM 1 2 0.0005");
  if (c.f37 != 3) {
    replace("F 37 3\nF 134 5", "F 37 " + std::to_string(c.f37));
    const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
    files["bedres"] = TwoSizeFiveLayerBedres(ReadFile(src + "bedres"), 2);
  }
  // The recomputed flow gets 40 inner iterations per step: with 20 the flow's own continuity in
  // the steps after a regrid is out by up to 0.25 % in the inlet and outlet cells (99.75 of the
  // 100 kg/s pass the inlet cells), and the sediment carried by that water shows as a defect
  // of up to 0.10 %.
  if (!c.held) replace("F 33 10 20", "F 33 10 40");
  control += c.extra + "\n";
  if (c.held) control += "F 68 2\n";
  return files;
}

double LastVolume(const std::string& log) {
  double kg = 0, in = 0, out = 0, m3 = 0;
  const size_t at = log.rfind(". Continuity: Bedchange ");
  if (at == std::string::npos) return NAN;
  std::sscanf(log.c_str() + at, ". Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg, Volume bed change %lf m3",
              &kg, &in, &out, &m3);
  return m3;
}

class Balance : public ::testing::TestWithParam<Combo> {};

TEST_P(Balance, ClosesPerSizeAndOnTheGrid) {
  const Combo& c = GetParam();
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Example(c, 30));
  const std::string dir = CaseWith(files.at("control"), files, "balance");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  double bed_kg = 0.0;
  for (int s = 1; s <= 2; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_FALSE(rows.empty());
    const std::vector<double>& r = rows.back();
    bed_kg += r[3];
    if (std::getenv("KORVU_FIGURES")) std::printf("FIG %s size %d: Def,PST %.4f %% Def2,PST %.4f %%\n", ::testing::PrintToString(c).c_str(), s, r[7], r[8]);
    // Held or recomputed, the balance closes within 0.1 % (the held flow's fine size 0.04 %).
    EXPECT_LT(std::fabs(r[7]), 0.1) << "size " << s;
    // The same with the bed change the table sums from the step's changes at their packing.
    EXPECT_LT(std::fabs(r[8]), 0.1) << "size " << s;
  }
  // The grid holds bulk volume: at F 26 only while every layer is packed at F 26.
  if (c.extra == "F 264 -1") return;
  const double grid = LastVolume(log) * 2650.0 * 0.5;
  if (std::getenv("KORVU_FIGURES"))
    std::printf("FIG %s grid %.5f kg stacks %.5f kg (%.3f %%)\n", ::testing::PrintToString(c).c_str(), grid, bed_kg,
              100.0 * (grid - bed_kg) / (std::fabs(bed_kg) + 1e-20));
  EXPECT_NEAR(grid, bed_kg, 0.005 * std::fabs(bed_kg));
}

// F 68 2 holds the flow and skips the bed-level update, so one held case per bed shows the
// sediment balance; the recomputed flow runs each bed-level update and the grid options.
std::vector<Combo> Combos() {
  std::vector<Combo> out = {{1, 0, "", true}, {2, 0, "", true}, {3, 5, "", true}};
  for (int f37 : {1, 2})
    for (int f255 : {0, 1, 2, 3}) out.push_back({f37, f255, "", false});
  for (int f255 : {1, 2, 3, 4, 5}) out.push_back({3, f255, "", false});
  for (const char* extra : {"F 264 -2", "F 264 -1", "F 264 1"}) out.push_back({3, 5, extra, false});
  // The logarithmic inflow profile carries every size in with the water's weights.
  for (const char* extra : {"F 144 1 1.0", "F 144 3 1.0", "F 144 6 1.0", "F 266 1 0.65 0", "F 202 1 0.02"})
    out.push_back({2, 0, extra, false});
  // The sand fed into the lowest cells of the inflow columns (F 455) or into the whole columns of
  // the lowest bottom cells (F 497), while the water enters with the logarithmic profile; the
  // flow held, whose continuity in the inlet cells is the converged one.
  for (const char* extra : {"F 455 1", "F 455 3", "F 497 1"}) out.push_back({2, 0, extra, true});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Example, Balance, ::testing::ValuesIn(Combos()));

}  // namespace
