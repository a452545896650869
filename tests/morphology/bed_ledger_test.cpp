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

const Bed kStill{"still", 20, 7, Even05, Even03, Banked, 10.35,
                 "S 1 0.012 0.8\nS 2 0.006 0.5\nN 0 1 0.5\nN 0 2 0.5\nM 1 1 0\nM 1 2 0\n", 2};
const Bed kBanks{"banks", 20, 7, Even05, Even03, Banked, 10.35,
                 "S 1 0.0003 0.04\nS 2 0.00015 0.013\nN 0 1 0.5\nN 0 2 0.5\nM 1 1 0.0004\nM 1 2 0.0004\n", 2};
const Bed kUnequal{"unequal", 16, 6, UnequalX, UnequalY, Uneven, 10.3, "S 1 0.0003 0.04\nN 0 1 1.0\nM 1 1 0.0005\n", 1};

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
  std::string log;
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
  o.log = ReadFile(dir + "/boogie");
  const auto z = BedLevels(ReadFile(dir + (code == 0 ? "/bedres.t" : "/bedres.csh")));
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) {
      const double d = z.count(i) && z.at(i).count(j) ? z.at(i).at(j) - b.z(i, j) : NAN;
      o.largest = std::max(o.largest, std::fabs(d));
      if (i == 1 || j == 1) continue;
      double rise = 0.0;
      for (const auto& [a, c] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}})
        rise += z.at(a).at(c) - b.z(a, c);
      o.grid += (b.x(i) - b.x(i - 1)) * (b.y(j) - b.y(j - 1)) * rise / 4.0;
    }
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

void PrintTo(const Case& c, std::ostream* os) { *os << c.bed->name << " " << c.options; }

// Where sediment moves, the grid's bed changes by the bed change the sediment books, but for
// what the outflow edge rules put back or take away, which "Bed outflow move defect" books.
// With the bed from the layer stacks (F 255 5) and the outflow edge set back to the initial bed
// every step (F 222 2), each step adds the edge points' lift to the stacks' level to the
// accumulated bed movement, and the edge rule puts the points back without taking it off: the
// movement plane of the bed restart drifts away from the grid's bed, and the run fails its bed
// balance with the balance's code.
class BedLedger : public ::testing::TestWithParam<Case> {};

TEST_P(BedLedger, GridChangeIsTheBookedChange) {
  const Outcome o = SedimentRun(*GetParam().bed, GetParam().options, 15, GetParam().code);
  if (GetParam().code != 0) {
    EXPECT_NE(o.log.find("Balance failed: bed movement "), std::string::npos) << Tail(o.log, 1000);
  }
  ASSERT_GT(o.booked, 1e-3) << Tail(o.log, 1000);
  EXPECT_NEAR(o.grid, o.booked - o.outflow, 5e-3 * o.booked) << "booked " << o.booked << ", outflow edge " << o.outflow;
}

INSTANTIATE_TEST_SUITE_P(Options, BedLedger,
                         ::testing::Values(Case{&kBanks, "F 37 2\nF 222 2\n"}, Case{&kBanks, "F 37 3\nF 255 5\nF 222 2\n", ExitStatus(-13)},
                                           Case{&kUnequal, "F 37 2\nF 255 3\n"}, Case{&kUnequal, "F 37 3\nF 255 5\n"},
                                           Case{&kUnequal, "F 37 2\nF 144 13 0.5\n"}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           std::string name = std::string(p.param.bed->name) + "_" + p.param.options;
                           std::string out;
                           for (char ch : name)
                             if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
                           return out;
                         });

}  // namespace
