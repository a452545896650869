// The continuity correction of the concentrations after a grid move (F 448 1 to 3) scales each
// size's suspension by the relative defect of the step table, whose bed term is the bed layers.
// On a reach where the two-layer bed of F 37 2 clips a size eroded beyond what its active layer
// held, the layers keep mass the bed levels lost and the suspension gained: the correction then
// took that mass out of the suspension, so the table's defect closed while what came in less what
// went out, the suspension's change and the bed change by the levels stood apart. On this reach
// 50 steps of F 448 1 took 0.130 kg of size 1 (1.30e-3 of its inflow) and the run ended 0; F 448 2
// and 3 took 0.096 kg and ended 0. The correction's mass is now booked as made by it, so such a
// run fails its balance and its line names F 448 and the mass.
//
// The reach: 27 x 6 points 0.906 m x 0.512 m, water at 10.0 m, 0.35 m deep but for a dry steep
// bank (j = 1, 0.8 m up; j = 2 0.11 m deep), two dry tops of a bar along j = 4 (i = 12 and 13,
// 17 to 19) with their shoulders; 0.379 m3/s; sands of 0.5 and 0.2 mm, half each, fed at 0.0002
// and 0.0001.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

std::string Koosurf() {
  const std::map<std::pair<int, int>, double> bar = {
      {{11, 4}, 9.689014},  {{12, 3}, 9.880276}, {{12, 4}, 10.029857}, {{12, 5}, 9.655515}, {{13, 3}, 9.880276},
      {{13, 4}, 10.061361}, {{13, 5}, 9.687019}, {{14, 4}, 9.783527},  {{15, 4}, 9.690413}, {{16, 4}, 9.901237},
      {{16, 5}, 9.651833},  {{17, 4}, 10.032573}, {{17, 5}, 9.783169}, {{18, 4}, 10.070754}, {{18, 5}, 9.821349},
      {{19, 4}, 10.015778}, {{19, 5}, 9.766373}, {{20, 4}, 9.867646}};
  const double side[7] = {0.0, 10.797157, 9.888901, 9.647746, 9.647746, 9.647746, 9.647746};
  std::string out;
  char line[120];
  for (int i = 1; i <= 27; ++i)
    for (int j = 1; j <= 6; ++j) {
      const auto it = bar.find({i, j});
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, 0.905823 * (i - 1), 0.512367 * (j - 1),
                    it != bar.end() ? it->second : side[j]);
      out += line;
    }
  return out;
}

std::string Control(const std::string& extra) {
  return "T concentration correction\nG 1 29 8 6 2\nF 314 1 1\nF 237 1 0.379\nF 237 2 0.379\nW 1 50\nF 70 1\n"
         "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nS 1 0.0005 0.07\nS 2 0.0002 0.025\nN 0 1 0.5\nN 0 2 0.5\n" +
         extra;
}

const Files& Flow() {
  static Files files;
  static bool done = false;
  if (done) return files;
  done = true;
  const std::string dir = MakeTempCase("correction-flow");
  WriteFile(dir + "/koosurf", Koosurf());
  WriteFile(dir + "/control", Control("K 1 3000\nF 2 YWX\n"));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos)
    ADD_FAILURE() << "the flow did not converge\n" << Tail(dir + "/boogie", 2000);
  return files = {{"koosurf", ReadFile(dir + "/koosurf")}, {"result", ReadFile(dir + "/result.end")}};
}

// The mass the correction names for size s on the line of the failed balance ("F 448 k took X kg
// of size s" or "put X kg"), signed as put into the suspension; NAN where the line names none.
double NamedCorrection(const std::string& log, int option, int s) {
  const size_t line = log.find("Balance failed:");
  if (line == std::string::npos) return NAN;
  const std::string head = "F 448 " + std::to_string(option) + " ";
  const size_t at = log.find(head, line);
  if (at == std::string::npos) return NAN;
  char verb[8];
  double kg;
  int size;
  if (std::sscanf(log.c_str() + at + head.size(), "%7s %lf kg of size %d", verb, &kg, &size) != 3 || size != s)
    return NAN;
  return std::string(verb) == "took" ? -kg : kg;
}

class ConcentrationCorrection : public ::testing::TestWithParam<int> {};

// Each size's sediment against the bed it left by the levels: what came in less what went out,
// the suspension's change from clear water and the bed change the sediment booked. A run that
// ends 0 keeps it as the sediment equations keep it; a run that stops names as the correction's
// the mass that is missing.
TEST_P(ConcentrationCorrection, KeepsEachSizeOrNamesWhatItMade) {
  Files files;
  ASSERT_NO_FATAL_FAILURE(files = Flow());
  const int option = GetParam();
  const std::string extra = "M 1 1 0.0002\nM 1 2 0.0001\nF 263 2 1\nF 37 2\nF 33 10 20\nF 255 2\nF 202 1 0.02\n"
                            "F 1 J\nK 1 50\nF 2 YRSX\nF 448 " + std::to_string(option) + "\n";
  const std::string dir = CaseWith(Control(extra), files, "concentration-correction");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  for (int s = 1; s <= 2; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_FALSE(rows.empty()) << Tail(dir + "/boogie", 1500);
    const std::vector<double>& last = rows.back();
    const double missing = last[0] - last[1] - last[2] - last[4];
    const double largest = std::max({std::fabs(last[0]), std::fabs(last[1]), std::fabs(last[2]), std::fabs(last[4])});
    if (code == 0) {
      EXPECT_LT(std::fabs(missing), 1e-5 * largest) << "size " << s << ": " << missing << " kg of " << largest << " kg";
    } else if (std::fabs(missing) > 1e-5 * largest) {
      EXPECT_EQ(code, ExitStatus(-13)) << Tail(dir + "/boogie", 1500);
      const double named = NamedCorrection(log, option, s);
      EXPECT_NEAR(-named, missing, 1e-3 * std::fabs(missing)) << "size " << s << "\n" << Tail(dir + "/boogie", 1500);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BankAndBar, ConcentrationCorrection, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return "F448_" + std::to_string(p.param); });

}  // namespace
