// A steady free surface (F 36 2) whose levels run away: a reach of 12 x 5 points 2 m x 1 m apart,
// 0.1 m of water at the bank j = 1, 0.25 m beside it and 0.4 m over the rest, a slope of 1/1000,
// 0.6 m3/s, the levels' relaxation (fourth value of G 6) far above 1, each bed with its mirror
// image across the channel. The start grid joins the inflow to the outflow, and no steady flow
// leaves a cross-section between them dry (the water passes the highest bed of a section at its
// critical depth at least). At relaxation 4 the levels of iteration 60 fell under the bed across
// lines 6 and 7 and the run ended -77 with "No water can pass from the inflow of discharge group 1
// to an outflow group", naming the bed as the cause; at 5 the same runaway dried the inflow line
// at iteration 30 and ended -1 naming the water surface. Both are the levels running away: each
// image of each now ends -1 and says so, and none blames the bed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/batch.h"

namespace {

constexpr int kNi = 12, kNj = 5;
constexpr double kDepths[kNj] = {0.1, 0.25, 0.4, 0.4, 0.4};

std::string Koosurf(bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const double x = 2.0 * (i - 1), level = 10.0 - 0.001 * x;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, 1.0 * (j - 1),
                    level - kDepths[mirror ? kNj - j : j - 1], level);
      text += line;
    }
  return text;
}

// The reference column two lines above the outflow in the middle of the reach (column j = 3,
// between the points j = 2 and 3; on the mirror image its mirror, column 4).
std::string Control(double relaxation, bool mirror) {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 4 1\nF 2 YWMHX\nF 314 1 1\nF 237 1 0.6\nF 237 2 0.6\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 36 2\nF 91 %d %d\nG 6 1 0 0 %g 0.01\n"
                "F 148 0.7\nK 1 600 20\n",
                kNi + 2, kNj + 2, kNi - 2, mirror ? 4 : 3, relaxation);
  return text;
}

class RunawayLevels : public ::testing::TestWithParam<double> {};

TEST_P(RunawayLevels, EndAsTheLevelsRunningAwayOnBothImages) {
  for (const bool mirror : {false, true}) {
    const std::string dir = MakeTempCase(mirror ? "runaway-mirror" : "runaway");
    WriteFile(dir + "/koosurf", Koosurf(mirror));
    WriteFile(dir + "/control", Control(GetParam(), mirror));
    const int code = RunBatch(dir);
    const std::string log = ReadFile(dir + "/boogie");
    const char* image = mirror ? "mirror image" : "bed";
    EXPECT_EQ(code, ExitStatus(-1)) << image << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(log.find("No water can pass"), std::string::npos) << image << "\n" << Tail(dir + "/boogie", 1500);
    const bool levels = log.find("so the levels of F 36 2 ran away with a flow that had not settled") != std::string::npos;
    const bool inflow = log.find("The water surface left no wet face in the group's section") != std::string::npos;
    EXPECT_TRUE(levels || inflow) << image << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end")) << image;
  }
}

INSTANTIATE_TEST_SUITE_P(Relaxations, RunawayLevels, ::testing::Values(4.0, 5.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "relaxation" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
