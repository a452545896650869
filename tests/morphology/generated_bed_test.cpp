// Sediment runs on grids generated from "koosurf" (task Y) over beds that are not a plain
// channel: a scour hole, a bar on one side, dry banks. The converged flow of each bed is
// computed once ("F 2 YWX"), and the sediment run generates the same grid again and restores
// that flow ("F 2 YRSX"), as an engineer continues a generated case.
//
// The references are the sediment's own conservation: what entered minus what left and what is
// in the water is the mass the grid's bed rose by (the bed levels of "bedres.t" against the
// "koosurf" levels, 2650 kg/m3 at the solid fraction 0.5), and a wash load that hardly settles
// fills the water with the inflow concentration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

// 20 x 6 grid points 0.5 m x 0.25 m apart (9.5 m x 1.25 m), water 0.3 m over the plain bed,
// 0.05 m3/s, five cells a column.
constexpr int kNi = 20, kNj = 6;
constexpr double kDx = 0.5, kDy = 0.25, kSurface = 10.3;

double Bed(const std::string& shape, int i, int j) {
  const double pi = 3.14159265358979;
  double z = 10.0;
  const bool reach = i >= 8 && i <= 12;  // grid lines 8 .. 12: the hole or the bar
  if (shape == "hole" && reach) z -= 0.1 * std::sin(pi * (i - 7) / 6.0);
  if (shape == "bar" && reach && j <= kNj / 2) z += 0.12 * std::sin(pi * (i - 7) / 6.0);
  if (shape == "banks") {  // the outer lines 0.1 m above the water, the next half way up
    if (j == 1 || j == kNj) z += 0.4;
    else if (j == 2 || j == kNj - 1) z += 0.15;
  }
  if (shape == "tilted") z += 0.05 * (j - 1);  // the section rises 1 in 5 across: 0.3 m deep to 0.05 m
  return z;
}

std::string Koosurf(const std::string& shape, double surface = kSurface) {
  std::string out;
  char line[120];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * kDx, (j - 1) * kDy,
                    Bed(shape, i, j), surface);
      out += line;
    }
  return out;
}

// One size, or two sizes in equal parts of the bed (the sediment data sets give both).
std::string Control(const std::string& sediment, const std::string& extra, const char* discharge = "0.05",
                    int sizes = 1) {
  return std::string("T generated bed\nG 1 22 8 7 ") + std::to_string(sizes) + "\nF 314 1 1\nF 237 1 " + discharge +
         "\nF 237 2 " + discharge + "\nW 1 50\nF 70 1\n" + (sizes == 1 ? "N 0 1 1.0\n" : "N 0 1 0.5\nN 0 2 0.5\n") +
         "F 106 0.05\n" + sediment + extra;
}

// The converged flow of a bed with the grid the generator makes of it, once per bed and sediment.
const Files& Flow(const std::string& shape, const std::string& sediment, double surface = kSurface,
                  const char* discharge = "0.05", int sizes = 1) {
  static std::map<std::string, Files> flows;
  const std::string key =
      shape + "|" + sediment + "|" + std::to_string(surface) + "|" + discharge + "|" + std::to_string(sizes);
  if (auto it = flows.find(key); it != flows.end()) return it->second;
  const std::string dir = MakeTempCase("generated-flow");
  WriteFile(dir + "/koosurf", Koosurf(shape, surface));
  WriteFile(dir + "/control", Control(sediment, "K 1 4000\nF 2 YWX\n", discharge, sizes));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << shape << ": the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return flows[key] = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

// A flow on a generated grid writes the bed restart "bedres.t" with its results, as a flow on a
// grid read from a file does: one line per grid point with the generated bed, and one line per
// water column (19 x 5 of them) with its bed cell.
TEST(GeneratedBedFlow, WritesTheBedRestart) {
  const std::string dir = MakeTempCase("generated-bedres");
  WriteFile(dir + "/koosurf", Koosurf("hole"));
  WriteFile(dir + "/control", Control("S 1 0.0002 0.025\n", "K 1 200\nF 2 YWX\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  ASSERT_TRUE(FileExists(dir + "/result.end"));
  ASSERT_TRUE(FileExists(dir + "/bedres.t")) << Tail(dir + "/boogie", 2000);
  const std::string text = ReadFile(dir + "/bedres.t");
  const auto z = BedLevels(text);
  int points = 0;
  for (const auto& [i, row] : z)
    for (const auto& [j, level] : row) {
      ++points;
      EXPECT_NEAR(level, Bed("hole", i, j), 1e-6) << i << " " << j;  // "koosurf" holds six decimals
    }
  EXPECT_EQ(points, kNi * kNj);
  const std::vector<std::vector<double>> cells = BedCellLines(text);
  EXPECT_EQ(cells.size(), static_cast<size_t>((kNi - 1) * (kNj - 1)));
  for (const std::vector<double>& v : cells) EXPECT_EQ(v.size(), 5u + 2u * 2u) << "bed cell " << v[0];  // two layers of one size
}

// Volume (m3) the bed of the grid rose by: each column's plan area times the mean rise of its
// four corners, the rise of a grid point from "koosurf" to "bedres.t".
double BedRise(const std::string& shape, const std::string& bedres) {
  const std::map<int, std::map<int, double>> z = BedLevels(bedres);
  double v = 0.0;
  for (int i = 2; i <= kNi; ++i)
    for (int j = 2; j <= kNj; ++j) {
      double rise = 0.0;
      for (const auto& [a, b] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}})
        rise += z.at(a).at(b) - Bed(shape, a, b);
      v += kDx * kDy * rise / 4.0;
    }
  return v;
}

struct Row {
  const char* shape;
  bool held;  // F 68 2: the restored flow carries the sediment, no flow is solved
  const char* sediment;
  const char* scheme = "";  // read after F 37: F 63 1 makes the sediment equations second order
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.shape << (r.held ? " held" : " recomputed") << (*r.scheme ? " second order" : "");
}

// Silt of 20 micrometres falling 0.1 mm/s (a wash load: the water passes the reach in 70 s and
// would need 3000 s to drop it), and sand of 0.2 mm falling 25 mm/s that settles in the slow
// reach (0.13 m/s) within a few metres; both fed at a volume concentration of 0.0005.
constexpr const char* kSilt = "S 1 0.00002 0.0001\nM 1 1 0.0005\n";
constexpr const char* kSand = "S 1 0.0002 0.025\nM 1 1 0.0005\n";

class GeneratedBed : public ::testing::TestWithParam<Row> {};

TEST_P(GeneratedBed, SedimentEntersAndTheBedKeepsItsMass) {
  const Row& r = GetParam();
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(r.shape, r.sediment));
  const std::string extra = std::string("F 37 2\n") + r.scheme + "F 255 0\nF 33 10 20\nF 1 J\nK 1 30\n" +
                            (r.held ? "F 68 2\n" : "") + "F 2 YRSX\n";
  const std::string dir = CaseWith(Control(r.sediment, extra), files, "generated-sediment");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  const std::vector<std::vector<double>> rows = TableRows(log, 1);
  ASSERT_FALSE(rows.empty());
  const double in = rows.back()[0], out = rows.back()[1], suspended = rows.back()[2], bed = rows.back()[3];
  // 300 s of 0.05 m3/s at 0.0005 and 2650 kg/m3, by hand.
  EXPECT_NEAR(in, 300.0 * 0.05 * 0.0005 * 2650.0, 1e-6);
  EXPECT_NEAR(in - out - suspended, bed, 1e-3 * in);
  if (r.held) {
    // The held flow keeps the surface fluxes of the flow it restored, which carry the inflow
    // through every grid line. Made again from the held cell velocities they did not: on the
    // drawn banks of the option sweep a grid line carried 0.6 to 1.4 times the inflow.
    auto fluxes = [](const std::string& text) {
      std::string out;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("F ", 0) == 0) out += line + "\n";
      return out;
    };
    EXPECT_FALSE(fluxes(files.at("result")).empty());
    EXPECT_EQ(fluxes(ReadFile(dir + "/result.end")), fluxes(files.at("result")));
    // The wash load fills the water (the volume of the generated cells) with the inflow
    // concentration, and what does not stay in it leaves: the bed takes almost nothing.
    const double volume = ValuesAfter(log, "Volume of geometry: ").at(0);
    EXPECT_NEAR(suspended, volume * 0.0005 * 2650.0, 0.02 * suspended) << "m3 of water " << volume;
    EXPECT_GT(out, 0.7 * in);
    EXPECT_LT(bed, 0.03 * in);
    return;
  }
  // The bed of the grid rose by the mass the sand left in the reach, and the run's closing line
  // says so.
  const double rise = BedRise(r.shape, ReadFile(dir + "/bedres.t"));
  EXPECT_NEAR(rise * 2650.0 * 0.5, in - out - suspended, 5e-3 * in) << "m3 " << rise;
  const std::vector<double> total = ValuesAfter(log, "Total change in bed levels: ");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NEAR(total[0], rise, 5e-3 * std::fabs(rise));
}

INSTANTIATE_TEST_SUITE_P(Beds, GeneratedBed,
                         ::testing::Values(Row{"hole", true, kSilt}, Row{"bar", true, kSilt}, Row{"hole", false, kSand},
                                           Row{"banks", false, kSand}, Row{"hole", true, kSilt, "F 63 1\n"}),
                         [](const ::testing::TestParamInfo<Row>& p) {
                           return std::string(p.param.shape) + (p.param.held ? "Held" : "Recomputed") +
                                  (*p.param.scheme ? "SecondOrder" : "");
                         });

// Two sands fed where F 455 (the lowest cells of each inflow column) or F 497 (the whole water
// columns of the lowest bottom cells) put them, into a tilted section and a section with banks
// whose water enters with the logarithmic profile (F 202 1), the converged flow held (F 68 2) or
// recomputed: the feed is the groups' discharge times the concentration, and it is all found
// again in the outflow, the water and the bed, size by size. The held flow's face fluxes keep
// continuity only to a fraction of a percent per cell; sand held in the lowest inflow cells met
// the largest imbalances, and the banked section lost up to 0.8 % of the feed.
// Two sands fed 300 s at 0.0005 each into the section `shape` with its converged flow, run with
// the sediment settings `extra` (before "F 1 J"): each size's feed is 300 s of 0.05 m3/s at
// 0.0005 and 2650 kg/m3 by hand, and inflow - outflow - suspension is the bed's gain within 0.1 %.
constexpr const char* kTwoSands = "S 1 0.0004 0.05\nS 2 0.0002 0.025\nM 1 1 0.0005\nM 1 2 0.0005\nF 202 1 0.02\n";

void ExpectTwoSandsKept(const std::string& shape, const std::string& extra, const std::string& name) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(shape, kTwoSands, kSurface, "0.05", 2));
  const std::string dir =
      CaseWith(Control(kTwoSands, extra + "F 1 J\nK 1 30\nF 2 YRSX\n", "0.05", 2), files, name);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  for (int s = 1; s <= 2; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_FALSE(rows.empty());
    const std::vector<double>& r = rows.back();
    EXPECT_NEAR(r[0], 300.0 * 0.05 * 0.0005 * 2650.0, 1e-6) << "size " << s;
    EXPECT_NEAR(r[0] - r[1] - r[2], r[3], 1e-3 * r[0]) << "size " << s;
  }
}

struct InflowRow {
  const char* shape;
  bool held;
  const char* option;
};

void PrintTo(const InflowRow& r, std::ostream* os) { *os << r.shape << (r.held ? " held " : " recomputed ") << r.option; }

class ConcentratedInflow : public ::testing::TestWithParam<InflowRow> {};

TEST_P(ConcentratedInflow, FeedIsCountedAndKept) {
  const InflowRow& row = GetParam();
  ExpectTwoSandsKept(row.shape,
                     std::string("F 37 2\nF 255 0\nF 33 10 20\n") + (row.held ? "F 68 2\n" : "") + row.option + "\n",
                     "generated-inflow");
}

INSTANTIATE_TEST_SUITE_P(Options, ConcentratedInflow,
                         ::testing::Values(InflowRow{"tilted", true, "F 455 1"}, InflowRow{"tilted", true, "F 497 1"},
                                           InflowRow{"banks", true, "F 455 2"}, InflowRow{"banks", true, "F 455 3"},
                                           InflowRow{"banks", true, "F 497 1"}, InflowRow{"banks", false, "F 455 2"},
                                           InflowRow{"banks", false, "F 497 1"}),
                         [](const ::testing::TestParamInfo<InflowRow>& p) {
                           std::string name = std::string(p.param.shape) + (p.param.held ? "Held" : "Recomputed") +
                                              p.param.option;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

// Side-slope transport of the layered bed (F 37 3) on the banked section: the bottom cells on
// the bank slopes let sediment out towards their lower neighbours (in these 300 s the forms 2, 3
// and 31 move about as much sand as is fed), and the neighbours take what the cells let out,
// size by size. Giving the neighbour the concentration of the step before (2, 3) lost 4 % of the
// feed; lowering the neighbour's own central coefficient (31) made 18 to 46 %.
class SideSlope : public ::testing::TestWithParam<const char*> {};

TEST_P(SideSlope, WhatOneCellLetsOutItsNeighbourTakes) {
  ExpectTwoSandsKept("banks", std::string("F 37 3\nF 255 1\nF 33 10 20\n") + GetParam() + "\n", "generated-side-slope");
}

INSTANTIATE_TEST_SUITE_P(Forms, SideSlope, ::testing::Values("F 78 2 0.6", "F 78 3 0.6", "F 78 21 0.6", "F 78 31 0.6"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string name = p.param;
                           name = name.substr(0, name.rfind(' '));
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

// F 255 4 sets the bed to the mean of the layer-stack levels of the columns around each point at
// its first step: on the banked section the points at the foot and top of a bank move with no
// sediment moving (gravel of 40 mm under 0.1 m/s, none fed). With the lateral edge lines left
// where they stood, the line inside each bank rose by half the bank's rise and the grid by
// 0.3 m3, and the run failed its bed balance (-13). Every point now takes the mean, the edge
// lines too: the points move, the grid's volume does not, and the log says both.
TEST(GeneratedBedStacks, FirstStepToTheStacksKeepsTheGridsVolume) {
  const std::string gravel = "S 1 0.04 0.6\nM 1 1 0\n";
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow("banks", gravel));
  const std::string dir =
      CaseWith(Control(gravel, "F 37 3\nF 255 4\nF 222 0\nF 33 10 20\nF 1 J\nK 1 2\nF 2 YRSX\n"), files, "generated-stacks");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string line = "Bed levels set to the layer stacks at the first step (F 255 4): points moved by up to ";
  const std::vector<double> moved = ValuesAfter(log, line);
  ASSERT_EQ(moved.size(), 1u) << Tail(dir + "/boogie", 2000);
  EXPECT_GT(moved[0], 0.05);
  const std::vector<double> logged = ValuesAfter(log, "the grid moved by ");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_LT(std::fabs(logged[0]), 1e-9);
  // The grid's own change, from the levels the run wrote against "koosurf": a column of 0.15 m2
  // whose corners were written to 14 decimals.
  EXPECT_LT(std::fabs(BedRise("banks", ReadFile(dir + "/bedres.t"))), 1e-9);
  for (double v : ValuesAfter(log, "Volume bed change ")) EXPECT_EQ(v, 0.0);
}

// Sand fed at a volume concentration of 0.02 into 0.1 m of slow water (0.02 m3/s, 0.16 m/s)
// settles in the first columns at about 1 mm/s of bed. With the flow computed once (F 454 1000)
// nothing speeds the water up over the growing deposit: by 140 s the inflow section is filled
// to the water surface and the group's 20 l/s cannot enter. The run stops there with -1 and says
// why, as the next flow computation would (its continuity refuses the lost discharge), instead
// of counting no more inflow and ending as a finished run. (The held flow's cell imbalances
// destroyed 12 % of this sand until the cells let out what their faces let out: the section then
// filled at 160 s.)
TEST(GeneratedBedFill, ClosedInflowSectionStopsTheRun) {
  const std::string sand = "S 1 0.0002 0.025\nM 1 1 0.02\n";
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow("plain", sand, 10.1, "0.02"));
  const std::string dir = CaseWith(
      Control(sand, "F 37 2\nF 255 0\nF 33 20 20\nF 454 1000\nF 1 J\nK 1 12\nF 2 YRSX\n", "0.02"), files, "generated-fill");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error: discharge group 1 carries 20.000000 l/s, but at time 140.000000 s its "
                                           "section has no wetted area left"),
            std::string::npos)
      << Tail(dir + "/boogie", 2000);
}

// A reach whose bank crosses the water at 1 in 1.5 (bed 20 m, falling 1.5 mm a metre, the bank
// foot 1.2 m from the first line and 4 cm further per metre downstream, the first line 0.45 m up)
// in 10 x 9 points 0.5 m x 0.3 m apart with four cells a column: the flow computed once, then
// sand of 0.3 mm carried over a bed of it by that flow held (F 68 2) under the bed change from
// the bottom cells' balance (F 37 1). The bottom cells at the outlet let out what the outflow
// books count out of them, the water their other faces bring: with the group's discharge spread
// evenly over the outlet they let out more than that, the slow water at the bed like the fast
// water above it, and the bed lost 0.036 kg more than left (-1.7 % of the bed change in 10 steps,
// the run ended -13 against its limit of 0.0022 kg).
std::string BankCrossingTheWater() {
  std::string out;
  char line[120];
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double x = (i - 1) * 0.5, y = (j - 1) * 0.3, foot = 1.2 + 0.04 * x;
      double z = 20.0 - 0.0015 * x;
      if (y > foot) z += (y - foot) / 1.5;
      if (j == 1) z += 0.45;
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f 20.3\n", i, j, x, y, z);
      out += line;
    }
  return out;
}

TEST(GeneratedBedHeldOutlet, FixedBottomCellsLetOutWhatTheBooksCount) {
  const std::string base =
      "T bank crossing the water\nG 1 12 11 5 1\nF 314 1 1\nF 237 1 0.12\nF 237 2 0.12\nW 1 50\nF 70 1\nF 106 0.05\n"
      "F 1 J\nS 1 0.0003 0.035\nN 0 1 1.0\nM 1 1 0\n";
  const std::string flow = MakeTempCase("held-outlet-flow");
  WriteFile(flow + "/koosurf", BankCrossingTheWater());
  WriteFile(flow + "/control", base + "F 2 YWX\nK 1 5000\n");
  ASSERT_EQ(RunBatch(flow), 0) << Tail(flow + "/boogie", 2000);
  const Files files{{"koosurf", ReadFile(flow + "/koosurf")}, {"result", ReadFile(flow + "/result.end")}};
  const std::string dir =
      CaseWith(base + "F 2 YRSX\nF 37 1\nF 255 0\nF 68 2\nF 33 6 40\nK 1 10\n", files, "held-outlet-sediment");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::vector<std::vector<double>> rows = TableRows(ReadFile(dir + "/boogie"), 1);
  ASSERT_FALSE(rows.empty());
  const double in = rows.back()[0], out = rows.back()[1], suspended = rows.back()[2], bed = rows.back()[3];
  EXPECT_EQ(in, 0.0);
  EXPECT_LT(bed, -1.0);  // the bed gives about 2 kg to the water in 60 s
  // Nothing is fed: what left and what the water holds is what the bed gave.
  EXPECT_NEAR(out + suspended, -bed, 1e-5 * std::fabs(bed));
}

}  // namespace
