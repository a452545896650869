// Restart files read under F 37 1 with the outflow edge rule F 222 1 (the default). The rule acts
// where the outflow columns carry the outflow's water, under F 37 1 alone, and lowers the outer
// corners of those columns that deposition raised above their column's water less its depth,
// with no sediment leaving the model for it. A run under F 37 2 or under F 222 0 leaves that
// deposit in the grid and its files hold it; the first step of a run continued from them under
// F 37 1 took it all out, and its bed balance counted that against its own bed change, with
// nothing said before it ended -13. The start now says so; the files of a run under the same
// rules hold no such point and the start says nothing. On the reach with a bar (zero-gradient
// outlet, the grid moved by F 255 1), three steps and three more: the files of F 37 2 hold
// 4.1e-5 m3 (0.054 kg) above that level at two points and the continued run's first step lowers
// 0.140 kg, where the files of F 37 1 give 0.043 kg.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "morphology/dry_bar_fixture.h"
#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

constexpr const char* kCommon =
    "F 263 2 1\nF 255 1\nF 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\nF 33 10 20\nF 1 J\nK 1 3\n";

// The state a run wrote: its end files, or the ".csh" files of a run whose balance failed.
Files StateOf(const std::string& dir, const std::string& koosurf) {
  Files files{{"koosurf", koosurf}};
  const char* const names[][3] = {{"result", "result.end", "result.csh"},
                                  {"bedres", "bedres.t", "bedres.csh"},
                                  {"con2res", "con2res.new", "con2res.csh"},
                                  {"fracres", "fracres.new", "fracres.csh"}};
  for (const auto& n : names) {
    std::string text = ReadFile(dir + "/" + n[1]);
    if (text.empty()) text = ReadFile(dir + "/" + n[2]);
    if (!text.empty()) files[n[0]] = text;
  }
  return files;
}

struct FilesCase {
  const char* name;
  const char* lines;  // the rules of the run that wrote the files
  bool said;          // the continued run under F 37 1 and F 222 1 says so at its start
};

class EdgeRuleRestart : public ::testing::TestWithParam<FilesCase> {};

TEST_P(EdgeRuleRestart, SaysWhereTheFilesHoldADepositTheRuleTakesOut) {
  Files flow;
  ASSERT_NO_FATAL_FAILURE(flow = dry_bar::Flow());
  const FilesCase& k = GetParam();
  const std::string first =
      CaseWith(dry_bar::Control(std::string(k.lines) + kCommon + "F 2 YRSX\n"), flow, "edge-restart-first");
  RunBatch(first);
  const Files files = StateOf(first, flow.at("koosurf"));
  ASSERT_EQ(files.count("fracres"), 1u) << Tail(first + "/boogie", 1500);
  const std::string second =
      CaseWith(dry_bar::Control(std::string("F 37 1\n") + kCommon + "F 2 YROSX\n"), files, "edge-restart-second");
  RunBatch(second);
  const std::string log = ReadFile(second + "/boogie");
  const size_t at = log.find("outer corners of the outflow columns in 'bedres' stand above their column's water");
  ASSERT_EQ(at != std::string::npos, k.said) << Tail(log, 2000);
  if (!k.said) return;
  EXPECT_NE(log.find("F 222 1, lowers them at its first step", at), std::string::npos) << Tail(log, 2000);
  EXPECT_LT(at, log.find("Bed outflow move defect")) << "said before the first step";
  // What the files hold above that level the first step lowers, and that step's own deposit with it.
  double m3 = 0.0, kg = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + log.find("; ", at) + 2, "%lf m3 of bed, %lf kg", &m3, &kg), 2) << log.substr(at, 400);
  const std::vector<double> booked = ValuesAfter(log, "Bed outflow move defect: ");
  ASSERT_FALSE(booked.empty());
  EXPECT_GT(kg, 0.0);
  EXPECT_LE(kg, booked.front());
}

INSTANTIATE_TEST_SUITE_P(DryBar, EdgeRuleRestart,
                         ::testing::Values(FilesCase{"FilesOfTheBedFluxCoupling", "F 37 2\n", true},
                                           FilesCase{"FilesWithoutTheEdgeRule", "F 37 1\nF 222 0\n", true},
                                           FilesCase{"FilesOfTheSameRules", "F 37 1\n", false}),
                         [](const ::testing::TestParamInfo<FilesCase>& p) { return std::string(p.param.name); });

}  // namespace
