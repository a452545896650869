// The grid's bed against the sediment's books on generated beds that are not a plain channel:
// a reach with banks at its sides (gravel that does not move, or sand fed at the inlet) and a
// reach of unequal columns. Each bed's converged flow is computed once ("F 2 YWX"), and the
// sediment runs generate the same grid and restore it ("F 2 YRSX").
//
// The grid's change is the volume between the bed levels of "bedres.t" and those of "koosurf"
// (each column's plan area times the mean change of its four corners). The books are the bed
// change of the sediment balance and the lines that book what the grid moves besides it (the
// bed taken away or put back at the outflow edge, "Bed outflow move defect"), at 2650 kg/m3 and
// the solid fraction 0.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

constexpr double kRho = 2650.0 * 0.5;  // kg of bed per m3

// A generated bed: grid points i = 1..ni, j = 1..nj at the plan positions x(i), y(j).
struct Bed {
  const char* name;
  int ni, nj;
  double (*x)(int);
  double (*y)(int);
  double (*z)(int, int);
  double surface;
  const char* sediment;  // sizes, fractions and feed
  int sizes;
};

double Even05(int i) { return 0.5 * (i - 1); }
double Even03(int j) { return 0.3 * (j - 1); }
// Columns 0.35 and 0.75 m long in turn, 0.2 and 0.45 m wide in turn.
double Unequal(int i, double a, double b) {
  double x = 0.0;
  for (int k = 1; k < i; ++k) x += k % 2 ? a : b;
  return x;
}
double UnequalX(int i) { return Unequal(i, 0.35, 0.75); }
double UnequalY(int j) { return Unequal(j, 0.2, 0.45); }

// Falling 0.0005 along i; banks at the sides: the outer grid lines 0.1 m above the water, the
// next ones 0.15 m under it.
double Banked(int i, int j) {
  double z = 10.0 - 0.0005 * (i - 1);
  if (j == 1 || j == 7) z += 0.45;
  else if (j == 2 || j == 6) z += 0.2;
  return z;
}
// A reach whose points stand up to 2 cm apart, with the outer lines 0.12 m higher.
double Uneven(int i, int j) { return 10.0 - 0.0005 * (i - 1) + (j == 1 || j == 6 ? 0.12 : 0.0) + 0.005 * ((7 * i + 3 * j) % 5); }

// A gentle bank of 1 in 3 that crosses the water between the grid lines j = 2 and 3, flat
// between j = 6 and 8 and a steep bank on the last line j = 9, 0.42 m high.
double GentleBank(int i, int j) {
  double z = 10.0 - 0.001 * 0.5 * (i - 1);
  if (j <= 5) z += (6 - j) * 0.0833;
  if (j == 9) z += 0.42;
  return z;
}
// A bank of 1 in 2.5 at the other side, crossing the water between j = 6 and 7, and a steep
// bank on the first line.
double OtherBank(int i, int j) {
  double z = 10.0 - 0.002 * 0.5 * (i - 1);
  if (j >= 4) z += (j - 3) * 0.1;
  if (j == 1) z += 0.5;
  return z;
}
double Even025(int j) { return 0.25 * (j - 1); }

const Bed kStill{"still", 20, 7, Even05, Even03, Banked, 10.35,
                 "S 1 0.012 0.8\nS 2 0.006 0.5\nN 0 1 0.5\nN 0 2 0.5\nM 1 1 0\nM 1 2 0\n", 2};
const Bed kBanks{"banks", 20, 7, Even05, Even03, Banked, 10.35,
                 "S 1 0.0003 0.04\nS 2 0.00015 0.013\nN 0 1 0.5\nN 0 2 0.5\nM 1 1 0.0004\nM 1 2 0.0004\n", 2};
const Bed kUnequal{"unequal", 16, 6, UnequalX, UnequalY, Uneven, 10.3, "S 1 0.0003 0.04\nN 0 1 1.0\nM 1 1 0.0005\n", 1};

const Bed kGentle{"gentle", 12, 9, Even05, Even025, GentleBank, 10.30, "S 1 0.0003 0.035\nN 0 1 1.0\nM 1 1 0\n", 1};
const Bed kGentleFed{"gentlefed", 12, 9, Even05, Even025, GentleBank, 10.30,
                     "S 1 0.0008 0.1\nS 2 0.0002 0.025\nN 0 1 0.5\nN 0 2 0.5\nM 1 1 0.00015\nM 1 2 0.0002\n", 2};
const Bed kOther{"other", 12, 8, Even05, Even025, OtherBank, 10.30, "S 1 0.0003 0.035\nN 0 1 1.0\nM 1 1 0.0003\n", 1};

std::string Koosurf(const Bed& b) {
  std::string out;
  char line[120];
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, b.x(i), b.y(j), b.z(i, j), b.surface);
      out += line;
    }
  return out;
}

std::string Control(const Bed& b, const std::string& extra) {
  return "T bed ledger\nG 1 " + std::to_string(b.ni + 2) + " " + std::to_string(b.nj + 2) + " 7 " +
         std::to_string(b.sizes) + "\nF 314 1 1\nF 237 1 0.06\nF 237 2 0.06\nW 1 50\nF 70 1\nF 106 0.05\n" + b.sediment +
         extra;
}

const Files& Flow(const Bed& b) {
  static std::map<std::string, Files> flows;
  if (auto it = flows.find(b.name); it != flows.end()) return it->second;
  const std::string dir = MakeTempCase(std::string("ledger-flow-") + b.name);
  WriteFile(dir + "/koosurf", Koosurf(b));
  WriteFile(dir + "/control", Control(b, "K 1 4000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << b.name << ": the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return flows[b.name] = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

struct Outcome {
  double grid = 0.0;    // m3 between the beds of "bedres.t" and "koosurf"
  double largest = 0.0; // largest move of a grid point (m)
  double booked = 0.0;  // m3 of the sediment balance's bed change
  double outflow = 0.0; // m3 the outflow edge took away ("Bed outflow move defect")
  double plane = 0.0;   // m3 of the bed-movement plane of "bedres.t"
  double plane_low = 0.0, plane_high = 0.0;  // its lowest and highest value (m)
  double low = 0.0, high = 0.0;              // the lowest and highest change of a grid point (m)
  double settled = 0.0; // m3 the first step of F 255 4 moved the grid by, bringing it to the stacks
  std::string log;
  std::string dir;
};

// A sediment run of `steps` steps of 10 s from the bed's converged flow, ending with `code`; a run
// that fails its balance writes its bed to "bedres.csh".
Outcome SedimentRun(const Bed& b, const std::string& options, int steps, int code = 0) {
  Outcome o;
  Files files;
  [&] { ASSERT_NO_FATAL_FAILURE(files = Flow(b)); }();
  const std::string dir = CaseWith(
      Control(b, options + "F 33 10 20\nF 1 J\nK 1 " + std::to_string(steps) + "\nF 2 YRSX\n"), files, "ledger");
  EXPECT_EQ(RunBatch(dir), code) << Tail(dir + "/boogie", 2000);
  o.dir = dir;
  o.log = ReadFile(dir + "/boogie");
  const std::string bedres = ReadFile(dir + (code == 0 ? "/bedres.t" : "/bedres.csh"));
  const auto z = BedLevels(bedres);
  const auto s1 = PlaneLevels(bedres);
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) {
      const double d = z.count(i) && z.at(i).count(j) ? z.at(i).at(j) - b.z(i, j) : NAN;
      o.largest = std::max(o.largest, std::fabs(d));
      o.low = std::min(o.low, d);
      o.high = std::max(o.high, d);
      if (s1.count(i) && s1.at(i).count(j)) {
        o.plane_low = std::min(o.plane_low, s1.at(i).at(j));
        o.plane_high = std::max(o.plane_high, s1.at(i).at(j));
      }
      if (i == 1 || j == 1) continue;
      double rise = 0.0, plane = 0.0;
      for (const auto& [a, c] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}}) {
        rise += z.at(a).at(c) - b.z(a, c);
        plane += s1.count(a) && s1.at(a).count(c) ? s1.at(a).at(c) : NAN;
      }
      o.grid += (b.x(i) - b.x(i - 1)) * (b.y(j) - b.y(j - 1)) * rise / 4.0;
      o.plane += (b.x(i) - b.x(i - 1)) * (b.y(j) - b.y(j - 1)) * plane / 4.0;
    }
  const std::vector<double> settled = ValuesAfter(o.log, "the grid moved by ");
  if (!settled.empty()) o.settled = settled.back();
  const std::vector<double> bed = ValuesAfter(o.log, "Continuity: Bedchange ");
  const std::vector<double> outflow = ValuesAfter(o.log, "Bed outflow move defect: ");
  if (!bed.empty()) o.booked = bed.back() / kRho;
  if (!outflow.empty()) o.outflow = outflow.back() / kRho;
  return o;
}

// Gravel of 12 and 6 mm under 0.1 m/s: nothing moves, and with the default outflow edge rule
// (F 222 1) the foot of a bank at the outlet, 0.15 m under the water, keeps its level. The
// rule lowered every outflow corner above "water minus the column's depth" to that level, which
// the higher corner of a column on a sloping bed always is: 0.133 m every run.
TEST(StillBedLedger, StillBankedOutletKeepsItsBed) {
  for (const char* f37 : {"F 37 1\n", "F 37 3\nF 255 1\n"}) {
    const Outcome o = SedimentRun(kStill, f37, 3);
    EXPECT_LT(o.largest, 1e-3) << f37;
    EXPECT_EQ(o.outflow, 0.0) << f37;
  }
}

// Laplacian smoothing (F 144 11) of a bed where nothing moves moves its points but keeps its
// volume: a point on the wet edge is a corner of fewer columns than the point it smooths.
TEST(StillBedLedger, SmoothingOfAStillBedKeepsItsVolume) {
  const Outcome o = SedimentRun(kStill, "F 37 2\nF 144 11 0.1\n", 3);
  EXPECT_GT(o.largest, 1e-3);
  EXPECT_EQ(o.booked, 0.0);
  // A point moved by a millimetre over a column of 0.15 m2 is 4e-5 m3.
  EXPECT_LT(std::fabs(o.grid), 1e-6) << "largest move " << o.largest;
}

struct Case {
  const Bed* bed;
  const char* options;
  int code = 0;  // the run's exit status
};

// At its first step F 255 4 sets the grid's bed to the layer stacks, every point to the mean of
// the stacks around it. It left the lateral edge lines where they stood, so on a bank at the edge
// the line inside it rose by half the bank's rise: the grid moved by tenths of a cubic metre that
// no sediment carried, and the run ended with its bed balance failed (-13). The edge lines take
// the stacks' mean at that step too, and the grid keeps the volume of the stacks.

void PrintTo(const Case& c, std::ostream* os) { *os << c.bed->name << " " << c.options; }

// A test name of the bed and the option lines, letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<Case>& p) {
  const std::string name = std::string(p.param.bed->name) + "_" + p.param.options;
  std::string out;
  for (char ch : name)
    if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
  return out;
}

// Where sediment moves, the grid's bed changes by the bed change the sediment books, but for
// what the outflow edge rules put back or take away ("Bed outflow move defect"). No sediment
// carries that: a run whose edge rule (F 222 2 here, which sets the inflow and outflow edges back
// to the start bed at every step) moved more than the balance allows ends with its bed balance
// failed and writes its bed to "bedres.csh" (it ended 0, the grid 15 to 25 % under the sediment's
// change, the difference booked as sediment gone out).
class BedLedger : public ::testing::TestWithParam<Case> {};

TEST_P(BedLedger, GridChangeIsTheBookedChange) {
  const Outcome o = SedimentRun(*GetParam().bed, GetParam().options, 15, GetParam().code);
  if (GetParam().code != 0) {
    EXPECT_NE(o.log.find("Balance failed: bed "), std::string::npos) << Tail(o.log, 1000);
    EXPECT_NE(o.log.find("the outflow edge rule F 222 "), std::string::npos) << Tail(o.log, 1000);
  }
  ASSERT_GT(o.booked, 1e-3) << Tail(o.log, 1000);
  // Every rule here carries the column moves to the grid whole: 0.1 % is room for the rounding
  // of the written levels, not for a rule that misses (an edge line of F 255 4 that took the
  // plain mean of unequal columns was 0.6 % off).
  EXPECT_NEAR(o.grid, o.booked - o.outflow, 1e-5 + 1e-3 * o.booked)
      << "booked " << o.booked << ", outflow edge " << o.outflow << ", settled " << o.settled;
}

// Under the stack rules (F 255 4 and 5) a point beside the water takes the mean of the stacks
// around it, its dry columns' stacks included: weighed over its wet columns alone, the top of
// a gentle bank dropped to their level, let a dry column into the water at the next grid and
// rose back once that column had dried again, 4 cm every step on every point of the line, and
// the bed after a run depended on whether the step count was odd or even. Nothing moves here
// (one fine size, no feed, hardly any transport): the grid after 2 and after 3 steps holds the
// booked change, and the bed-movement plane holds what the grid moved; the first step of F 255 4,
// which brings the grid to the stacks, moves no volume.
TEST(StillBedLedger, BankTopBesideTheWaterHoldsWhateverTheStepCount) {
  for (const char* f255 : {"F 37 3\nF 255 4\n", "F 37 3\nF 255 5\n"})
    for (int steps : {2, 3}) {
      const Outcome o = SedimentRun(kGentle, f255, steps, 0);
      const std::string what = std::string(f255) + std::to_string(steps) + " steps";
      EXPECT_NEAR(o.grid, o.booked, 1e-5 + 5e-3 * std::fabs(o.booked)) << what << ", settled " << o.settled;
      EXPECT_LT(std::fabs(o.settled), 1e-9) << what;
      EXPECT_NEAR(o.plane, o.booked, 1e-5 + 5e-3 * std::fabs(o.booked)) << what;
    }
}

// The outflow edge rules F 222 2 (the outer corners of the inflow and outflow columns) and 3
// (every corner of the outflow columns) set grid points back to their start bed at every step.
// The bed-movement plane of "bedres.t" holds what the grid moved: the resets go on it. They stayed
// off it, so at a reset point the plane kept every deposit the rule had taken away, millimetres
// above a grid point that stood at its start bed, and outside the grid's own range of movement.
// Under F 255 5 the next step's stack mean takes the reset point back, and the plane takes that
// too. The resets move far more than the balance allows (no sediment carries them): each run ends
// with its bed balance failed and names the rule, and "bedres.csh" holds its bed and plane.
//   - F 255 0 and 3: at every point the plane is the grid's change from "koosurf", to the written
//     digits; the plane's range is the grid's.
//   - F 255 5: the first step brings the grid to the stacks, which the plane leaves out; the plane
//     and the grid's change hold the same volume.
class EdgeResetOnThePlane : public ::testing::TestWithParam<Case> {};

TEST_P(EdgeResetOnThePlane, PlaneHoldsWhatTheGridMoved) {
  const Bed& b = *GetParam().bed;
  const std::string options = GetParam().options;
  const Outcome o = SedimentRun(b, options, 6, ExitStatus(-13));
  ASSERT_GT(o.booked, 1e-5) << Tail(o.log, 1000);
  const size_t failed = o.log.find("Balance failed: ");
  ASSERT_NE(failed, std::string::npos) << Tail(o.log, 1500);
  const std::string rule = options.find("F 222 3") != std::string::npos ? "3" : "2";
  EXPECT_NE(o.log.find("the outflow edge rule F 222 " + rule + " set ", failed), std::string::npos)
      << o.log.substr(failed, 900);
  // The rule moved the edge: the grid stands apart from the sediment's change.
  EXPECT_GT(std::fabs(o.grid - o.booked), 1e-5 + 5e-3 * o.booked) << "outflow edge " << o.outflow;
  EXPECT_NEAR(o.plane, o.grid, 1e-5 + 1e-3 * o.booked) << "booked " << o.booked;
  if (options.find("F 255 5") != std::string::npos) return;
  const std::string bedres = ReadFile(o.dir + "/bedres.csh");
  const auto z = BedLevels(bedres), plane = PlaneLevels(bedres);
  double worst = 0.0;
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) worst = std::max(worst, std::fabs(plane.at(i).at(j) - (z.at(i).at(j) - b.z(i, j))));
  // Both are written to six decimals.
  EXPECT_LT(worst, 2e-6);
  EXPECT_GE(o.plane_low, o.low - 2e-6);
  EXPECT_LE(o.plane_high, o.high + 2e-6);
}

INSTANTIATE_TEST_SUITE_P(Banks, EdgeResetOnThePlane,
                         ::testing::Values(Case{&kGentleFed, "F 37 2\nF 255 0\nF 222 2\n"},
                                           Case{&kOther, "F 37 1\nF 255 3\nF 222 3\n"},
                                           Case{&kGentleFed, "F 37 3\nF 255 5\nF 222 2\n"}),
                         CaseName);

// Under F 255 4 and 5 the grid is the mean of the layer stacks from the first step on, and the
// outflow edge rules keep an edge point to the bed the stacks give it at the start, not to the
// level "koosurf" gave it: kept to that, F 222 1 (the default) put a bank foot that the first
// step's means had brought up back down at every step, booking it as bed taken out at the
// outflow (70 to 140 % of the bed change here under F 37 1) while the stacks kept it. Where no deposition reaches the edge above its
// water line, nothing is booked there, and the grid holds the sediment's change.
class StackEdgeLedger : public ::testing::TestWithParam<Case> {};

TEST_P(StackEdgeLedger, EdgeRulesKeepToTheStacksStartBed) {
  const Outcome o = SedimentRun(*GetParam().bed, GetParam().options, 15);
  ASSERT_GT(o.booked, 1e-3) << Tail(o.log, 1000);
  EXPECT_LT(std::fabs(o.outflow), 1e-6 + 1e-3 * o.booked) << "booked " << o.booked;
  EXPECT_NEAR(o.grid, o.booked, 1e-5 + 1e-3 * o.booked) << "outflow edge " << o.outflow;
}

INSTANTIATE_TEST_SUITE_P(Banks, StackEdgeLedger,
                         ::testing::Values(Case{&kGentleFed, "F 37 1\nF 255 5\n"}, Case{&kOther, "F 37 1\nF 255 4\n"}),
                         CaseName);

// The state a run under F 255 5 writes after its outflow edge rule F 222 2 has set the inflow and
// outflow lines back to their start bed at its last step. The rule moves more than the bed balance
// allows, so the run ends with the balance failed and writes that state to the ".csh" files, the
// files it would have written.
Files StateAfterAnOutflowReset(const std::string& dir, const std::string& koosurf) {
  return {{"koosurf", koosurf},
          {"result", ReadFile(dir + "/result.csh")},
          {"bedres", ReadFile(dir + "/bedres.csh")},
          {"con2res", ReadFile(dir + "/con2res.csh")},
          {"fracres", ReadFile(dir + "/fracres.csh")}};
}

// A run restarted from that state: the first means of the continued run take the reset points back
// to the stacks, which the run before had booked as bed out of the model, and the bed-movement
// plane, which holds the reset, takes the way back, as the uninterrupted run's next step does. The
// continued run ends as the uninterrupted run does: its bed and its plane are the same (it ended
// with its bed balance failed by the reset's volume, the grid otherwise the same).
TEST(StillBedLedger, RestartAfterAnOutflowResetUnderStackMeansKeepsItsBooks) {
  const Bed& b = kGentleFed;
  Files flow;
  ASSERT_NO_FATAL_FAILURE(flow = Flow(b));
  const std::string options = "F 37 3\nF 255 5\nF 222 2\nF 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\nF 33 10 20\nF 1 J\n";
  const std::string whole = CaseWith(Control(b, options + "K 1 8\nF 2 YRSX\n"), flow, "ledger-whole");
  ASSERT_EQ(RunBatch(whole), ExitStatus(-13)) << Tail(whole + "/boogie", 2000);
  const std::string first = CaseWith(Control(b, options + "K 1 4\nF 2 YRSX\n"), flow, "ledger-first");
  ASSERT_EQ(RunBatch(first), ExitStatus(-13)) << Tail(first + "/boogie", 2000);
  ASSERT_GT(ValuesAfter(ReadFile(first + "/boogie"), "Bed outflow move defect: ").back(), 1e-3);
  const Files files = StateAfterAnOutflowReset(first, flow.at("koosurf"));
  const std::string second = CaseWith(Control(b, options + "K 1 4\nF 2 YROSX\n"), files, "ledger-second");
  ASSERT_EQ(RunBatch(second), ExitStatus(-13)) << Tail(second + "/boogie", 2000);
  const std::string log = ReadFile(second + "/boogie");
  EXPECT_EQ(log.find("Task O: no file"), std::string::npos);
  // The continued run's own plane holds what its grid moved, the way back to the stacks included.
  EXPECT_NE(log.find("the accumulated-movement plane: holds"), std::string::npos) << Tail(log, 1500);
  const auto zw = BedLevels(ReadFile(whole + "/bedres.csh")), zc = BedLevels(ReadFile(second + "/bedres.csh"));
  const auto pw = PlaneLevels(ReadFile(whole + "/bedres.csh")), pc = PlaneLevels(ReadFile(second + "/bedres.csh"));
  double bed = 0.0, plane = 0.0;
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) {
      bed = std::max(bed, std::fabs(zw.at(i).at(j) - zc.at(i).at(j)));
      plane = std::max(plane, std::fabs(pw.at(i).at(j) - pc.at(i).at(j)));
    }
  EXPECT_LT(bed, 1e-9);
  // The plane is written to six decimals.
  EXPECT_LT(plane, 2e-6);
  // The continued run's grid change (from the "bedres" it read to the one it wrote) is the
  // sediment's bed change less its edge line: what its own rule moved, and the edge points its first
  // means took back to the stacks, put back on that line. Those were left out of its balance, and
  // its edge line read the whole run's; now the edge lines of the two halves add up to the whole
  // run's.
  const auto z0 = BedLevels(ReadFile(first + "/bedres.csh"));
  double grid = 0.0;
  for (int i = 2; i <= b.ni; ++i)
    for (int j = 2; j <= b.nj; ++j) {
      double rise = 0.0;
      for (const auto& [a, c] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}}) rise += zc.at(a).at(c) - z0.at(a).at(c);
      grid += (b.x(i) - b.x(i - 1)) * (b.y(j) - b.y(j - 1)) * rise / 4.0;
    }
  auto last = [](const std::string& dir, const char* head) { return ValuesAfter(ReadFile(dir + "/boogie"), head).back(); };
  const double edge = last(second, "Bed outflow move defect: ");
  const double booked = (last(second, "Continuity: Bedchange ") - edge) / kRho;
  EXPECT_NEAR(grid, booked, 1e-5 + 5e-3 * std::fabs(booked)) << "edge " << edge / kRho << " m3";
  EXPECT_NEAR(last(first, "Bed outflow move defect: ") + edge, last(whole, "Bed outflow move defect: "), 1e-5);
}

// The state of a run under F 255 5 whose outflow edge rule F 222 2 had set the inflow and outflow
// lines towards the start bed at its last step. The continued run's first means take those points
// back to the stacks, as that run's next step would have: bed put back at the edge under F 222 2
// and 3, which set their points on the bed-movement plane and show their moves on "Bed outflow move
// defect" (the continued run books it as bed put back there); F 222 1 books no edge move and F 222 0
// keeps none, and there it stays out of the balance. Booked under F 222 1 to 3 alone, the same
// files ended with the bed balance failed (-13) under F 222 0. F 222 0, 1 and 3 (which act at the
// outflow of F 37 1 alone) end 0; F 222 2 ends with its balance failed by its own resets of the
// continued run, as any run of it on this bed does.
Files FilesAfterAnOutflowReset(const Bed& b, const std::string& options) {
  Files flow;
  EXPECT_NO_FATAL_FAILURE(flow = Flow(b));
  const std::string first = CaseWith(Control(b, options + "F 222 2\nK 1 4\nF 2 YRSX\n"), flow, "ledger-first");
  EXPECT_EQ(RunBatch(first), ExitStatus(-13)) << Tail(first + "/boogie", 2000);
  return StateAfterAnOutflowReset(first, flow.at("koosurf"));
}

const char* const kRestartOptions = "F 37 3\nF 255 5\nF 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\nF 33 10 20\nF 1 J\n";

TEST(StillBedLedger, RestartFilesOfAnOutflowResetHoldTheirBooksUnderEveryEdgeRule) {
  const Bed& b = kGentleFed;
  const Files files = FilesAfterAnOutflowReset(b, kRestartOptions);
  for (int rule : {0, 1, 2, 3}) {
    const std::string dir = CaseWith(
        Control(b, std::string(kRestartOptions) + "F 222 " + std::to_string(rule) + "\nK 1 2\nF 2 YROSX\n"), files,
        "ledger-rule");
    EXPECT_EQ(RunBatch(dir), rule == 2 ? ExitStatus(-13) : 0) << "F 222 " << rule << "\n" << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("The grid of the restart files stood "), std::string::npos) << "F 222 " << rule;
    EXPECT_EQ(log.find("and books it as bed put back at the edge (") != std::string::npos, rule >= 2) << "F 222 " << rule;
    EXPECT_EQ(log.find("the bed balance leaves that out") != std::string::npos, rule <= 1) << "F 222 " << rule;
    if (rule == 2) {
      EXPECT_NE(log.find("the outflow edge rule F 222 2 set "), std::string::npos) << Tail(log, 1500);
    }
  }
}

// The restart files do not record the options they were written under, but two rules show in
// them under the stack rules. An outflow edge rule sets the edge points apart from the mean of the
// stacks around them and leaves every other point there: a restart under F 222 0 from the files
// of a run under F 222 2 takes them back to the stacks at its first step and goes on as a run
// under F 222 0 (bed A, F 37 3, F 255 5, 15 + 15 steps: 0.05 mm off the 30 steps under F 222 0,
// 6.0 mm off those under F 222 2, exit 0 with no word). And F
// 255 4 and 5 leave the grid at the mean of the stacks: the files of a run under another F 255
// restarted under them have every point brought to that mean at the first step (bed A, F 255 1
// then 5: up to 0.21 m, exit 0 with only the line of that move). Each now says so at its start;
// the same files under their own options, and the files of a run under F 222 0, say nothing.
// Without the stacks (F 255 0) the resets of F 222 2 are on the bed-movement plane, so the start
// bed plus the plane is the grid at every point; the files show F 222 2 by the outer corners of the
// inflow columns, at their start bed with no movement beside points the sediment moved: restarted
// under F 222 0 or 1 (which leave them to the sediment) they said nothing, and say so now. The
// run that wrote them ended with its bed balance failed whenever its rule had moved more than
// 0.5 % of its bed change. A bed change that holds the grid (F 255 2) leaves every point at its
// start bed and books the movement on the plane: its files restarted under F 255 0 lost the
// first part's change from the grid (bed A, F 37 2, 15 + 15 steps: 3.3 mm off, masses 1.2 %,
// exit 0 with no word), and the files of F 255 0 restarted under F 255 2 started from a moved
// grid; each now says so. The files of F 255 4 and 5 (the grid the mean of the layer stacks) read
// under F 255 0 or 2 said nothing, or took the points the stack means had moved for levels changed
// by hand; under F 255 0 with F 222 1 the run ends -13, its line naming the files' rule too. The
// top layers of F 37 3 (thinned by erosion, thickened by deposits) read under F 37 1 ended -13 at
// the first step with millions of kg off the books: the two-layer rules now make each top layer
// up to its active thickness from the layer below, and the run's books hold; F 37 1 and 2 files
// (every top layer of that thickness) read under F 37 3 are said as well.
TEST(StillBedLedger, RestartUnderOtherOptionsSaysSo) {
  const Bed& b = kGentleFed;
  Files flow;
  ASSERT_NO_FATAL_FAILURE(flow = Flow(b));
  const char* const kEdge =
      " edge points of 'bedres' stand apart from where the sediment put them (up to ";
  const char* const kEdgeEnd =
      "This run has F 222 0 and its first step takes those points back to the stacks, where no rule sets them apart "
      "again: it goes on as a run under F 222 0, not as the run that wrote the files. Restart with the F 222 of that "
      "run to continue it\n";
  const char* const kReset = " grid points of 'bedres' that F 222 2 sets back (the outer corners of the inflow "
                             "columns) stand at their start bed with no accumulated bed movement, where the sediment "
                             "moved the points beside them (up to ";
  const char* const kReset3 = " grid points of 'bedres' that F 222 3 sets back (the corners of the outflow columns "
                              "inside the block) stand at their start bed with no accumulated bed movement, where the "
                              "sediment moved the points beside them (up to ";
  const char* const kStack = "but the grid of 'bedres' is not the mean of its layer stacks, as a run under F 255 4 or 5 "
                             "leaves it: point (";
  const char* const kHeld = "but every grid point of 'bedres' stands at its start bed while its accumulated bed "
                            "movement reaches ";
  const char* const kMoved = "but the grid points of 'bedres' stand at their start bed plus their accumulated bed "
                             "movement (up to ";
  const char* const kThin = " top layers of 'fracres' are not of the active thickness that F 37 1 and 2 keep (the "
                            "column at point (";
  const char* const kActive = "but every top layer of 'fracres' has the active thickness (0.05 m) while ";
  const char* const kMeans = "but the grid of 'bedres' stands as a run under F 255 4 or 5 leaves it, at the mean of "
                             "its layer stacks away from the block's edges: point (";
  const struct {
    const char* written;    // options of the run that wrote the files
    const char* continued;  // options of the restart
    const char* said;       // what the warning says, or nothing
    const char* end;
    int code = 0;           // the restart's exit status, where it is not 0
    bool stacks = true;     // whether the restart reads the "fracres" of the run that wrote the files
  } rows[] = {{"F 37 2\nF 222 2\n", "F 37 2\nF 222 0\n", kReset,
               "the rule of this run, F 222 0, does not set them back, and the sediment moves them from the first "
               "step: the run continues neither the run that wrote the files nor a run under F 222 0 from the start. "
               "Restart with the F 222 of that run to continue it\n"},
              {"F 37 2\nF 222 2\n", "F 37 2\nF 222 1\n", kReset,
               "the rule of this run, F 222 1, does not set them back, and the sediment moves them from the first "
               "step: the run continues neither the run that wrote the files nor a run under F 222 1 from the start. "
               "Restart with the F 222 of that run to continue it\n"},
              {"F 37 3\nF 255 5\nF 222 2\n", "F 37 3\nF 255 5\nF 222 0\n", kEdge, kEdgeEnd},
              {"F 37 3\nF 255 5\nF 222 2\n", "F 37 3\nF 255 5\nF 222 3\n", kEdge,
               "as F 222 2 sets them, and every other point stands there; the rule of this run, F 222 3, sets none of "
               "them (F 222 1 lowers the outer corners of the outflow columns, F 222 2 sets back those of the inflow "
               "and outflow columns, F 222 3 every corner of the outflow columns). This run takes those points back to "
               "the stacks at its first step, where its rule does not set them apart again: it goes on as a run under "
               "its own F 222, not as the run that wrote the files. Restart with the F 222 of that run to continue "
               "it\n"},
              {"F 37 2\nF 222 1\n", "F 37 2\nF 222 0\n", nullptr, nullptr},
              {"F 37 1\nF 255 1\nF 222 3\n", "F 37 1\nF 255 1\nF 222 1\n", kReset3,
               "the rule of this run, F 222 1, does not set them back, and the sediment moves them from the first "
               "step: the run continues neither the run that wrote the files nor a run under F 222 1 from the start. "
               "Restart with the F 222 of that run to continue it\n"},
              {"F 37 3\nF 255 1\n", "F 37 3\nF 255 5\n", kStack,
               "this run (F 255 5) brings every point to the mean of the stacks around it at its first step, with no "
               "sediment moving, and continues neither that run nor a run under F 255 5 from the start. Restart with "
               "the F 255 of that run to continue it\n"},
              {"F 37 2\nF 222 2\n", "F 37 2\nF 222 2\n", nullptr, nullptr},
              {"F 37 2\nF 222 0\n", "F 37 2\nF 222 0\n", nullptr, nullptr},
              {"F 37 3\nF 255 5\n", "F 37 3\nF 255 5\n", nullptr, nullptr},
              {"F 37 2\nF 255 2\n", "F 37 2\nF 255 0\n", kHeld,
               "This run (F 255 0) moves the grid from these levels: the bed change of the run that wrote the files "
               "is on the plane only and not in the grid, and the run continues neither that run nor a run under "
               "F 255 0 from the start. Restart with the F 255 and F 68 of that run to continue it\n"},
              {"F 37 2\nF 255 0\n", "F 37 2\nF 255 2\n", kMoved,
               "This run (F 255 2) holds the grid where the files left it and books its movement on the plane only: "
               "it continues neither that run nor a run under F 255 2 from the start. Restart with the F 255 and "
               "F 68 of that run to continue it\n"},
              {"F 37 2\nF 255 2\n", "F 37 2\nF 255 2\n", nullptr, nullptr},
              {"F 37 2\nF 255 5\n", "F 37 2\nF 255 2\n", kMeans,
               "This run (F 255 2) holds the grid where the files left it and books its movement on the plane only: "
               "it continues neither the run that wrote the files nor a run under F 255 2 from the start. Restart "
               "with the F 255 and F 68 of that run to continue it\n"},
              {"F 37 3\nF 255 4\n", "F 37 3\nF 255 2\n", kMeans,
               "This run (F 255 2) holds the grid where the files left it and books its movement on the plane only: "
               "it continues neither the run that wrote the files nor a run under F 255 2 from the start. Restart "
               "with the F 255 and F 68 of that run to continue it\n"},
              {"F 37 1\nF 255 4\n", "F 37 1\nF 255 0\n", kMeans,
               "This run (F 255 0) moves the grid from these levels by its columns' bed moves, and its outflow edge "
               "rule F 222 1 may lower outflow edge points that the stack means left above the level the rule keeps, "
               "which no sediment carries out: it continues neither the run that wrote the files nor a run under "
               "F 255 0 from the start. Restart with the F 255 and F 68 of that run to continue it\n",
               -13},
              {"F 37 3\nF 255 5\n", "F 37 2\nF 255 5\n", kThin,
               "This run (F 37 2) makes up each top layer to its active thickness from the layer below it, or gives "
               "that layer what it holds beyond it, each size's mass and the bed level kept: it continues neither the "
               "run that wrote the files nor a run under F 37 2 from the start. Restart with the F 37 of that run to "
               "continue it\n"},
              {"F 37 3\nF 255 1\n", "F 37 1\nF 255 1\n", kThin,
               "This run (F 37 1) makes up each top layer to its active thickness from the layer below it, or gives "
               "that layer what it holds beyond it, each size's mass and the bed level kept: it continues neither the "
               "run that wrote the files nor a run under F 37 1 from the start. Restart with the F 37 of that run to "
               "continue it\n"},
              {"F 37 2\nF 255 5\n", "F 37 2\nF 255 5\nF 106 0.03\n",
               "but every top layer of 'fracres' is 0.05 m thick where the active layer of this run is 0.03 m (F 106, "
               "else the largest grain), as a run under F 37 1 or 2 with another F 106 leaves them. This run (F 37 2) "
               "makes up each top layer",
               "it continues neither the run that wrote the files nor a run under its own F 106 from the start. "
               "Restart with the F 106 of that run to continue it\n"},
              {"F 37 2\nF 255 5\n", "F 37 3\nF 255 5\n", kActive,
               "This run (F 37 3) takes those active layers for its top layers: it continues neither the run that "
               "wrote the files nor a run under F 37 3 from the start. Restart with the F 37 of that run to continue "
               "it\n"},
              {"F 37 1\nF 255 4\n", "F 37 1\nF 255 0\nF 222 0\n", kMeans,
               "This run (F 255 0) moves the grid from these levels by its columns' bed moves: it continues neither "
               "the run that wrote the files nor a run under F 255 0 from the start. Restart with the F 255 and "
               "F 68 of that run to continue it\n"},
              {"F 37 2\nF 255 5\n", "F 37 2\nF 255 2\n", kMeans,
               "This run (F 255 2) holds the grid where the files left it and books its movement on the plane only: "
               "it continues neither the run that wrote the files nor a run under F 255 2 from the start. Restart "
               "with the F 255 and F 68 of that run to continue it\n",
               0, false},
              {"F 37 2\nF 255 5\n", "F 37 2\nF 68 2\nF 455 1\n", kMeans,
               "This run (F 68 2) holds the grid where the files left it and books its movement on the plane only: "
               "it continues neither the run that wrote the files nor a run under F 68 2 from the start. Restart "
               "with the F 255 and F 68 of that run to continue it\n"}};
  const std::string common = "F 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\nF 33 10 20\nF 1 J\nK 1 4\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.written) + "then\n" + row.continued);
    const std::string first = CaseWith(Control(b, row.written + common + "F 2 YRSX\n"), flow, "ledger-first");
    // A run of F 222 2 here moves more than its bed balance allows: it ends with the balance failed
    // and its state in the ".csh" files.
    const bool reset = std::string(row.written).find("F 222 2") != std::string::npos ||
                       std::string(row.written).find("F 222 3") != std::string::npos;
    ASSERT_EQ(RunBatch(first), reset ? ExitStatus(-13) : 0) << Tail(first + "/boogie", 2000);
    Files files = reset ? StateAfterAnOutflowReset(first, flow.at("koosurf"))
                        : Files{{"koosurf", flow.at("koosurf")},
                                {"result", ReadFile(first + "/result.end")},
                                {"bedres", ReadFile(first + "/bedres.t")},
                                {"con2res", ReadFile(first + "/con2res.new")},
                                {"fracres", ReadFile(first + "/fracres.new")}};
    if (!row.stacks) files.erase("fracres");
    const std::string second = CaseWith(Control(b, row.continued + common + "F 2 YROSX\n"), files, "ledger-second");
    const bool resets = std::string(row.continued).find("F 222 2") != std::string::npos;
    ASSERT_EQ(RunBatch(second), resets ? ExitStatus(-13) : ExitStatus(row.code)) << Tail(second + "/boogie", 2000);
    const std::string log = ReadFile(second + "/boogie");
    // No point of such files was changed by hand; a failed bed balance names the files' rule.
    EXPECT_EQ(log.find("a level changed by hand"), std::string::npos) << Tail(second + "/boogie", 2000);
    if (row.code == -13) {
      EXPECT_NE(log.find("; the restart files were written under F 255 4 or 5 (their grid is the mean of its layer "
                         "stacks, see the warning at the start of the run) and this run has F 255 0: restart with the "
                         "F 255 and F 68 of that run to continue it"),
                std::string::npos)
          << Tail(second + "/boogie", 2000);
    }
    const size_t at = log.find("Warning: the restart files do not say which options they were written under, but ");
    EXPECT_EQ(at != std::string::npos, row.said != nullptr) << Tail(second + "/boogie", 2000);
    if (at == std::string::npos || !row.said) continue;
    const std::string line = log.substr(at, log.find('\n', at) + 1 - at);
    EXPECT_NE(line.find(row.said), std::string::npos) << line;
    EXPECT_TRUE(EndsWith(line, row.end)) << line;
    // A movement below 0.1 mm is given with the digits that show it (it read "up to 0.0000 m").
    EXPECT_EQ(line.find(" 0.0000 m"), std::string::npos) << line;
  }
}

// Raises the bed level of point (i, j) of a "bedres" text by dz; returns the point's line.
long RaisePoint(std::string* bedres, int i, int j, double dz) {
  const std::string key = std::to_string(i) + " " + std::to_string(j) + " ";
  size_t at = 0;
  long line = 1;
  while (at < bedres->size() && bedres->compare(at, key.size(), key) != 0) {
    at = bedres->find('\n', at) + 1;
    ++line;
  }
  if (at >= bedres->size()) return 0;
  // The bed level is the fourth word of the point's line.
  size_t word = at;
  for (int k = 0; k < 3; ++k) word = bedres->find_first_not_of(' ', bedres->find(' ', word));
  const size_t end = bedres->find(' ', word);
  const double z = std::stod(bedres->substr(word, end - word));
  char raised[40];
  std::snprintf(raised, sizeof raised, "%.14f", z + dz);
  bedres->replace(word, end - word, raised);
  return line;
}

// A level of "bedres" changed by hand (2 mm up at a wet point inside the reach) stands apart from
// the layer stacks read with it. The first means took it back to the stacks and booked the
// difference on "Bed outflow move defect", and the run's balance said it held: the file is
// refused with the point's line.
TEST(StillBedLedger, RestartFromABedresRaisedByHandIsRefusedWithItsLine) {
  const Bed& b = kGentleFed;
  Files files = FilesAfterAnOutflowReset(b, kRestartOptions);
  const long line = RaisePoint(&files["bedres"], 6, 7, 0.002);
  ASSERT_GT(line, 0);
  const std::string dir =
      CaseWith(Control(b, std::string(kRestartOptions) + "F 222 2\nK 1 2\nF 2 YROSX\n"), files, "ledger-raised");
  EXPECT_EQ(RunBatch(dir), 255);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error in file bedres, line " + std::to_string(line) + ": the bed level"), std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("of point (6, 7) stands 0.0020 m above"), std::string::npos) << Tail(dir + "/boogie", 1500);
}

// Where the grid moves by the columns' bed moves (F 255 0), or stays at the start bed (F 255 2), a
// level of "bedres" raised by hand was read as given, with no word: a dry bank point in the reach,
// and a dry corner of a column on the lateral edge, which the restart's note called "edge points
// ... as another outflow edge rule sets them" though no such rule sets it. The log now names the
// point, its line and what it is; the run goes on from the grid as given and its balance holds.
TEST(StillBedLedger, RestartFromABedresRaisedByHandWithoutStacksNamesThePoint) {
  const Bed& b = kGentleFed;
  Files flow;
  ASSERT_NO_FATAL_FAILURE(flow = Flow(b));
  // A wet point raised by 2 mm only: more moves the grid's cells, and "result" no longer fits.
  // Under F 255 2, which holds the grid at its start bed, a raised point was taken as given with no
  // word as well; it is named against the start bed.
  const char* const kMoving = "its start bed plus its accumulated bed movement, where a run leaves every point that no "
                              "outflow edge rule sets: point (";
  const char* const kHeld = "its start bed, where a bed change that holds the grid (F 255 2 or F 68 2) leaves every "
                            "point that no outflow edge rule sets: point (";
  const struct {
    const char* f255;
    int i, j;
    double dz;
    const char* from;
    const char* by;
    const char* what;
  } rows[] = {{"F 255 0\n", 6, 2, 0.1, kMoving, "0.1000 m above (",
               "a corner of a column on the block's lateral edge, which no outflow edge rule (F 222) sets, dry"},
              {"F 255 0\n", 6, 4, 0.002, kMoving, "0.0020 m above (",
               "a point inside the block, which no rule sets apart, under the water"},
              {"F 255 2\n", 6, 2, 0.1, kHeld, "0.1000 m above (",
               "a corner of a column on the block's lateral edge, which no outflow edge rule (F 222) sets, dry"},
              {"F 255 2\n", 6, 4, 0.002, kHeld, "0.0020 m above (",
               "a point inside the block, which no rule sets apart, under the water"},
              {"F 68 2\nF 455 1\n", 6, 2, 0.1, kHeld, "0.1000 m above (",
               "a corner of a column on the block's lateral edge, which no outflow edge rule (F 222) sets, dry"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.f255) + "point (" + std::to_string(row.i) + ", " + std::to_string(row.j) + ")");
    const std::string options =
        "F 37 2\n" + std::string(row.f255) + "F 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\nF 33 10 20\nF 1 J\n";
    const std::string first = CaseWith(Control(b, options + "K 1 3\nF 2 YRSX\n"), flow, "ledger-hand-first");
    ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
    Files files{{"koosurf", flow.at("koosurf")},
                {"result", ReadFile(first + "/result.end")},
                {"bedres", ReadFile(first + "/bedres.t")},
                {"con2res", ReadFile(first + "/con2res.new")}};
    const long line = RaisePoint(&files["bedres"], row.i, row.j, row.dz);
    ASSERT_GT(line, 0);
    const std::string dir = CaseWith(Control(b, options + "K 1 2\nF 2 YROSX\n"), files, "ledger-hand");
    EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    char said[400];
    std::snprintf(said, sizeof said, "Warning: 1 grid point of 'bedres' stands apart from %s%d, %d), line %ld, stands %s",
                  row.from, row.i, row.j, line, row.by);
    const size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 2000);
    const std::string text = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(text.find(row.what), std::string::npos) << text;
    const std::string rule = std::string(row.f255).substr(0, std::string(row.f255).find('\n'));
    EXPECT_NE(text.find("This run (" + rule + (row.from == kHeld ? ") holds" : ") takes") + " the grid as the file gives it"),
              std::string::npos)
        << text;
    EXPECT_EQ(log.find("edge points of 'bedres'"), std::string::npos) << Tail(dir + "/boogie", 2000);
  }
}

// A restart on layer stacks without the stacks of the run it continues (no "fracres": the run
// before did not write it). The N data sets fill the stacks afresh. Under F 255 4 and 5, whose
// grid is the mean of the stacks around each point, stacks built from a grid that is already
// such a mean moved the bed at the first step with no sediment moving (5.25 cm on bed A after 15
// of 30 steps under F 37 1 and F 255 4, which then ended 0 about 5 cm off the uninterrupted run):
// the restart is refused at its start, naming the file it needs. Under the other rules the grid
// stays as read, and the run goes on from the fractions of the N data sets and says so.
TEST(StillBedLedger, RestartWithoutTheLayerStacksSaysWhatItNeeds) {
  const struct {
    const Bed* bed;
    const char* options;
    int code;
  } rows[] = {{&kGentleFed, "F 37 3\nF 255 5\n", -8}, {&kOther, "F 37 1\nF 255 4\n", -8},
              {&kGentleFed, "F 37 3\nF 255 1\n", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options);
    const Bed& b = *row.bed;
    Files flow;
    ASSERT_NO_FATAL_FAILURE(flow = Flow(b));
    const std::string options = std::string(row.options) + "F 33 10 20\nF 1 J\nK 1 2\n";
    const std::string first = CaseWith(Control(b, options + "F 2 YRSX\n"), flow, "ledger-first");
    ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
    const Files files{{"koosurf", flow.at("koosurf")},
                      {"result", ReadFile(first + "/result.end")},
                      {"bedres", ReadFile(first + "/bedres.t")},
                      {"con2res", ReadFile(first + "/con2res.new")}};
    const std::string second = CaseWith(Control(b, options + "F 2 YROSX\n"), files, "ledger-second");
    EXPECT_EQ(RunBatch(second), ExitStatus(row.code)) << Tail(second + "/boogie", 2000);
    const std::string log = ReadFile(second + "/boogie");
    if (row.code == 0) {
      EXPECT_NE(log.find("Task O: no file 'fracres' to read; the bed layers keep the fractions of the N data sets"),
                std::string::npos)
          << Tail(second + "/boogie", 2000);
      continue;
    }
    const size_t at = log.find("Error in the restart files: F 255 ");
    ASSERT_NE(at, std::string::npos) << Tail(second + "/boogie", 2000);
    EXPECT_NE(log.find("but no 'fracres' was read (task O) to give this run the stacks of that run", at),
              std::string::npos);
    EXPECT_NE(log.find("Restart with the 'fracres.new' of that run (written with the 16th value of F 329 set to 1) as "
                       "'fracres' and an O before the S in F 2\n",
                       at),
              std::string::npos);
    // The move it would have made, as the first step of the run moved the bed when it was let run.
    const std::vector<double> moved = ValuesAfter(log.substr(at), "would move the bed at the first step by up to ");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_GT(moved[0], 1e-4);
    const std::string rule = std::string(row.options).substr(std::string(row.options).find("F 255 ") + 6, 1);
    EXPECT_EQ(RefusalDetail(log), "F 255: read " + rule +
                                      ", rule broken: F 255 4 and 5 restarted from the 'bedres' of a sediment run "
                                      "only with its 'fracres' (task O)\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Banks, BedLedger,
                         ::testing::Values(Case{&kGentleFed, "F 37 3\nF 255 4\n"}, Case{&kGentleFed, "F 37 3\nF 255 5\n"},
                                           Case{&kGentleFed, "F 37 2\nF 255 3\n"}, Case{&kOther, "F 37 2\nF 255 3\n"},
                                           Case{&kOther, "F 37 3\nF 255 4\n"}, Case{&kOther, "F 37 3\nF 255 5\n"}),
                         CaseName);

// The bed-movement plane holds the booked change, also where no bed-change rule moves the grid
// (F 255 2 and the held flow of F 68 2): a point beside the water gets what its wet columns
// carry over the plan area of all its columns, dry ones included. Weighed over the wet columns
// alone, the plane at the water's edge got the wet columns' whole move and the plane missed the
// books by -5 % to +4 % on these banks.
class PlaneLedger : public ::testing::TestWithParam<Case> {};

TEST_P(PlaneLedger, PlaneHoldsTheBookedChange) {
  const Outcome o = SedimentRun(*GetParam().bed, GetParam().options, 15);
  ASSERT_GT(o.booked, 1e-4) << Tail(o.log, 1000);
  EXPECT_NEAR(o.plane, o.booked - o.outflow, 1e-5 + 5e-3 * o.booked) << "outflow edge " << o.outflow;
}

INSTANTIATE_TEST_SUITE_P(Banks, PlaneLedger,
                         ::testing::Values(Case{&kGentleFed, "F 37 2\nF 255 2\n"}, Case{&kOther, "F 37 2\nF 255 2\n"},
                                           Case{&kGentleFed, "F 37 2\nF 68 2\nF 455 1\n"},
                                           Case{&kOther, "F 37 2\nF 68 2\nF 497 1\n"},
                                           Case{&kGentleFed, "F 37 2\nF 255 3\n"}, Case{&kOther, "F 37 2\nF 255 3\n"}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Options, BedLedger,
                         ::testing::Values(Case{&kBanks, "F 37 2\nF 222 2\n", ExitStatus(-13)},
                                           Case{&kBanks, "F 37 3\nF 255 5\nF 222 2\n", ExitStatus(-13)},
                                           Case{&kUnequal, "F 37 2\nF 255 3\n"}, Case{&kUnequal, "F 37 3\nF 255 5\n"},
                                           Case{&kUnequal, "F 37 3\nF 255 4\n"},
                                           Case{&kUnequal, "F 37 2\nF 144 13 0.5\n"}),
                         CaseName);

}  // namespace
