// The step table of a sediment run ("Size  Inflow (kg) Outflow ..." after every step) keeps its
// own books of each size: inflow, outflow, the suspension's change and the bed layers' change.
// They must close as the balance of the written state closes ("sediment size s  defect kg"),
// which takes the suspension from the concentrations and the cells, and the bed from its layers.
//
// The bed: 8 x 8 points of 0.5 m x 0.25 m, a bank of 1 in 5 on j = 1..6 that crosses the water
// between j = 3 and 4, a bank top 0.42 m high on the last line; 0.12 m3/s. The stack rules
// (F 255 4 and 5) move its grid by up to 0.21 m at their first step, and the flow of the next step
// has not converged on the moved grid: its outlet cells receive less water than the outflow
// group's discharge. The sediment leaves with the water the flow brings to the outlet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

std::string Koosurf() {
  std::string out;
  char line[120];
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      double z = 20.0 - 0.001 * 0.5 * (i - 1);
      if (j <= 6) z += (7 - j) * 0.05 + 0.025;
      if (j == 8) z += 0.42;
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, 0.5 * (i - 1), 0.25 * (j - 1), z, 20.30);
      out += line;
    }
  return out;
}

std::string Sizes(int sizes, bool feed) {
  if (sizes == 1) return std::string("S 1 0.0003 0.035\nN 0 1 1.0\n") + (feed ? "M 1 1 0.0002\n" : "M 1 1 0\n");
  return std::string("S 1 0.004 0.3\nS 2 0.0008 0.1\nS 3 0.0002 0.025\nN 0 1 0.3\nN 0 2 0.4\nN 0 3 0.3\n") +
         (feed ? "M 1 1 0.00005\nM 1 2 0.00015\nM 1 3 0.0002\n" : "M 1 1 0\nM 1 2 0\nM 1 3 0\n");
}

std::string Control(int sizes, bool feed, const std::string& extra) {
  return "T step table\nG 1 10 10 8 " + std::to_string(sizes) +
         "\nF 314 1 1\nF 237 1 0.12\nF 237 2 0.12\nW 1 50\nF 70 1\nF 106 0.05\nF 1 J\n" + Sizes(sizes, feed) + extra;
}

const Files& Flow(int sizes) {
  static std::map<int, Files> flows;
  if (auto it = flows.find(sizes); it != flows.end()) return it->second;
  const std::string dir = MakeTempCase("step-table-flow");
  WriteFile(dir + "/koosurf", Koosurf());
  WriteFile(dir + "/control", Control(sizes, false, "K 1 5000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return flows[sizes] = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

struct Case {
  int sizes;
  const char* rules;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.sizes << " sizes " << c.rules; }

std::string CaseName(const ::testing::TestParamInfo<Case>& p) {
  std::string out = std::to_string(p.param.sizes) + "sizes";
  for (const char* c = p.param.rules; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
  return out;
}

// The table counted the outflow group's discharge out at the outlet cells' concentrations: after
// the first step of the stack rules 117.4 of the group's 120 kg/s reached the outlet, and the table
// counted 2 % more of each size out than left (one size: -0.137 % of its largest term after three
// steps, three sizes -0.167 % of size 2, while the written state closed to 1e-10 kg). The bottom
// cells of F 37 1 let out the even share of the discharge, and the state itself stood 0.0010 kg
// (0.008 %) off. Each size of the table and of the state closes to rounding.
class StepTable : public ::testing::TestWithParam<Case> {};

TEST_P(StepTable, ClosesAsTheWrittenStateAfterThreeSteps) {
  const Case& c = GetParam();
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(c.sizes));
  const std::string dir =
      CaseWith(Control(c.sizes, true, std::string(c.rules) + "F 33 6 40\nK 1 3\nF 2 YRSX\n"), files, "step-table");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  for (int s = 1; s <= c.sizes; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_EQ(rows.size(), 3u) << Tail(log, 1500);
    const std::vector<double>& last = rows.back();  // inflow, outflow, suspension, bed layers, ..., defect
    const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[3])});
    EXPECT_GT(largest, 1e-3) << "size " << s << " moved nothing";
    const std::vector<double> state = ValuesAfter(log, "sediment size " + std::to_string(s) + " ");
    ASSERT_FALSE(state.empty()) << Tail(log, 1500);
    EXPECT_LT(std::fabs(last[5]), 1e-7 + 1e-5 * largest) << "size " << s << ": the table's defect of " << largest;
    EXPECT_LT(std::fabs(state.front()), 1e-7 + 1e-5 * largest) << "size " << s << ": the state's defect";
    // The end of the run judges the table's books beside the state's.
    const std::vector<double> judged = ValuesAfter(log, "step table size " + std::to_string(s) + " ");
    ASSERT_EQ(judged.size(), 1u) << Tail(log, 1500);
    EXPECT_NEAR(judged.front(), last[5], 1e-6 * std::fabs(last[5]) + 1e-12) << "size " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(BankOneInFive, StepTable,
                         ::testing::Values(Case{1, "F 37 2\nF 255 4\n"}, Case{1, "F 37 1\nF 255 5\n"},
                                           Case{3, "F 37 2\nF 255 4\n"}, Case{3, "F 37 1\nF 255 4\n"},
                                           Case{1, "F 37 2\nF 255 0\n"}, Case{1, "F 37 2\nF 255 0\nF 78 1 0.6\n"},
                                           Case{1, "F 37 1\nF 255 0\nF 78 1 0.6\n"}),
                         CaseName);

// The bed-load velocity of the bottom cells turned down the bank's slope (F 78 1, one size):
// the sediment goes from the bank towards its foot, so the bed change moves towards +y (the
// bank rises towards j = 1), and the sediment's books close as the run's without the turn. The
// turned velocities went into the fluxes of every face of the bottom cells, and the run lost
// 4.75 kg of 1.4 kg fed in three steps (F 37 2; F 37 1 under a zero-gradient outflow made
// 1.34 kg), ending -13, its bed change drawn towards the bank (first moment about the centre line
// -7.7e-4 m4 against +3.3e-4 m4 without the turn). With the turn on the faces between columns
// alone the outlet cells of a zero-gradient outflow still let out another water than the books
// counted (6.5e-3 kg against 5.5e-4 kg without the turn).
double FirstMomentAcross(const std::string& bedres) {
  const std::map<int, std::map<int, double>> z = BedLevels(bedres);
  std::map<int, std::map<int, double>> start;
  std::istringstream in(Koosurf());
  int i, j;
  double x, y, bed, surface;
  while (in >> i >> j >> x >> y >> bed >> surface) start[i][j] = bed;
  double m = 0.0;
  for (int a = 2; a <= 8; ++a)
    for (int b = 2; b <= 8; ++b) {
      double dz = 0.0;
      for (const auto& [p, q] : {std::pair{a - 1, b - 1}, {a, b - 1}, {a, b}, {a - 1, b}})
        dz += 0.25 * (z.at(p).at(q) - start.at(p).at(q));
      m += 0.5 * 0.25 * dz * (0.25 * (b - 1.5) - 0.875);
    }
  return m;
}

class BedSlopeTurn : public ::testing::TestWithParam<const char*> {};

TEST_P(BedSlopeTurn, MovesTheBedDownTheBankAndKeepsTheSediment) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(1));
  double moment[2], defect[2], largest = 0.0;
  for (int turned = 0; turned <= 1; ++turned) {
    const std::string extra = std::string(GetParam()) + (turned ? "F 78 1 0.6\n" : "") + "F 33 6 40\nK 1 3\nF 2 YRSX\n";
    const std::string dir = CaseWith(Control(1, true, extra), files, "bed-slope-turn");
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const std::vector<double> state = ValuesAfter(log, "sediment size 1 ");
    const std::vector<std::vector<double>> rows = TableRows(log, 1);
    ASSERT_EQ(state.size(), 1u) << Tail(log, 1500);
    ASSERT_FALSE(rows.empty()) << Tail(log, 1500);
    largest = std::max({largest, std::fabs(rows.back()[0]), std::fabs(rows.back()[1]), std::fabs(rows.back()[3])});
    defect[turned] = state.front();
    moment[turned] = FirstMomentAcross(ReadFile(dir + "/bedres.t"));
  }
  EXPECT_NEAR(defect[1], defect[0], 1e-7 + 1e-5 * largest) << "the sediment's defect with the turn and without it, kg";
  EXPECT_GT(moment[1] - moment[0], 1e-4) << "without the turn " << moment[0] << " m4, with it " << moment[1];
}

INSTANTIATE_TEST_SUITE_P(BankOneInFive, BedSlopeTurn,
                         ::testing::Values("F 37 2\nF 255 0\n", "F 37 1\nF 255 0\nF 263 2 1\n"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return p.index == 0 ? std::string("FixedOutflow") : std::string("ZeroGradientOutflow");
                         });


// Second-order sediment equations (F 63 1), one size. With the bottom cells held at their
// capacity (F 37 1) the bed takes what the bottom cell's equation lacks; the cells two further
// on take a share of the bottom cell's sediment through their second-upwind coefficients, and
// the bottom cell one of theirs. Booked without them, the bed took 0.32 kg more than the
// suspension gave in three steps (-13). The faces' share of the upwind extrapolation is
// limited on the concentrations of each inner iteration; limited on those the step starts from
// alone, the scheme still undershot and the clipping made 1.2e-5 kg (4.3e-4 kg unlimited); now
// within 5e-7 kg of 9.8 kg of bed change.
class SecondOrderBooks : public ::testing::TestWithParam<const char*> {};

std::string SecondOrderName(const ::testing::TestParamInfo<const char*>& p) {
  static const char* const names[] = {"HeldBottomCells", "FreeBottomCells", "TurnedDownTheBank"};
  return names[p.index];
}

TEST_P(SecondOrderBooks, BedTakesWhatTheSuspensionGives) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow(1));
  const std::string extra = std::string(GetParam()) + "F 63 1\nF 255 0\nF 33 6 40\nK 1 3\nF 2 YRSX\n";
  const std::string dir = CaseWith(Control(1, true, extra), files, "second-order-books");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const std::vector<std::vector<double>> rows = TableRows(log, 1);
  const std::vector<double> state = ValuesAfter(log, "sediment size 1 ");
  ASSERT_FALSE(rows.empty()) << Tail(log, 1500);
  ASSERT_EQ(state.size(), 1u) << Tail(log, 1500);
  const std::vector<double>& last = rows.back();
  const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[3])});
  EXPECT_LT(std::fabs(state.front()), 2e-7 * largest) << "of " << largest << " kg";
}

INSTANTIATE_TEST_SUITE_P(BankOneInFive, SecondOrderBooks,
                         ::testing::Values("F 37 1\n", "F 37 2\n", "F 37 2\nF 78 1 0.6\n"),
                         SecondOrderName);

}  // namespace
