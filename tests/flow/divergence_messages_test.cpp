// Every way a water-flow run can diverge ends with one sentence that names the equation whose
// residual ran away, the iteration, the convection schemes (K 6) and relaxation factors (K 3)
// the run used and what to try; and the plan file the report points to is the one it wrote.
// Before, second-order convection on all six equations over a scour hole ended with "Solution
// diverged after 1 inner and 3 outer iterations", "Max residual is 1.474456e+11" and a cell
// dump, pointing to a "ParaView2.vtk" that was never written (the report wrote pav2_00000.vtk).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

// A 1.25 m x 0.75 m grid of ni x nj points over 33.75 m x 6 m: a bed falling 1/2000 with a
// scour hole 0.55 m deep at (15, 2) and a bank rising 0.7 m per m below y = 1.5 m, the water
// at 8.8 m. The spacing is scaled so that every grid spans the same reach.
std::string ScourHoleKoosurf(int ni, int nj) {
  const double dx = 33.75 / (ni - 1), dy = 6.0 / (nj - 1);
  std::string text;
  char line[128];
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const double x = (i - 1) * dx, y = (j - 1) * dy;
      double z = 8.0 - 0.0005 * x - 0.55 * std::exp(-((x - 15) * (x - 15) + (y - 2) * (y - 2)) / (1.8 * 1.8));
      if (y < 1.5) z += 0.7 * (1.5 - y);
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f 8.8\n", i, j, x, y, z);
      text += line;
    }
  return text;
}

std::string ScourHoleControl(int ni, int nj, const std::string& relax) {
  return "G 1 " + std::to_string(ni + 2) + " " + std::to_string(nj + 2) +
         " 8 1\nF 2 YWMHX\nF 314 1 1\nF 237 1 1.8\nF 237 2 1.8\nW 1 50\nF 70 1\nK 1 2000\nK 5 0 0 0 1 0 0\n"
         "K 3 " + relax + "\nK 6 1 1 1 1 1 1\n";
}

const char* const kSecondOrder =
    ", under the convection schemes K 6 1 1 1 1 1 1 and the relaxation factors K 3 0.5 0.5 0.5 0.1 0.5 0.5; lower "
    "the relaxation factors (K 3), use a first-order convection scheme (K 6 0) for U, V, W, pressure-correction, k, "
    "epsilon or start from a calmer field\n";

// The transient channel of 150 m x 10 m (16 x 6 points 10 m x 2 m apart, bed falling 1/700),
// 0.44 m deep, under F 36 16 with 0.65 s steps: the epsilon residual runs away in step 2.
std::string TransientKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 16; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double x = (i - 1) * 10.0, bed = 10.0 - x / 700.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, x, (j - 1) * 2.0, bed, bed + 0.44);
      text += line;
    }
  return text;
}

struct DivergenceCase {
  const char* name;
  std::string koosurf;
  std::string control;
  std::string sentence;    // the whole closing sentence but the figure of the residual
  bool plan_file;          // the default driver's report writes the plan file and names it
};

TEST(DivergenceMessages, NameTheEquationTheOptionsAndWhatToTry) {
  ChannelCase channel = FourByThreeChannel();
  const std::string first_order =
      ", under the convection schemes K 6 0 0 0 0 0 0 and the relaxation factors K 3 0.5 0.5 0.5 0.1 0.5 0.5; lower "
      "the relaxation factors (K 3), smooth the bed where it changes within a cell or two or start from a calmer "
      "field\n";
  const std::string transient_first_order =
      ", under the convection schemes K 6 0 0 0 0 0 0 and the relaxation factors K 3 0.5 0.5 0.5 0.1 0.5 0.5; lower "
      "the relaxation factors (K 3), shorten the time step or start from a calmer field\n";
  const std::string forced = "K 1 20\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 301 1e-20\n";
  const DivergenceCase rows[] = {
      // The checker's bed: 28 x 9 points, the k residual runs away at the third iteration.
      {"scour_28x9", ScourHoleKoosurf(28, 9), ScourHoleControl(28, 9, "0.5 0.5 0.5 0.1 0.5 0.5"),
       "The water-flow computation diverged in iteration 3: the residual of the k equation ran away to 1.260153e+11" +
           std::string(kSecondOrder),
       true},
      // The smallest such bed: 10 x 3 points.
      {"scour_10x3", ScourHoleKoosurf(10, 3), ScourHoleControl(10, 3, "0.5 0.5 0.5 0.1 0.5 0.5"),
       "The water-flow computation diverged in iteration 4: the residual of the k equation ran away to ",
       true},
      // A residual that is no number ("Max residual is nan"). Which grid of the hole reaches a
      // residual that is no number rather than a runaway figure depends on every detail of the
      // first iterations; 9 x 4 points does.
      {"scour_nan_9x4", ScourHoleKoosurf(9, 4), ScourHoleControl(9, 4, "0.5 0.5 0.5 0.1 0.5 0.5"),
       "The water-flow computation diverged in iteration 6: the residual of the epsilon equation became not a number" +
           std::string(kSecondOrder),
       true},
      // The divergence limit F 301 in the default, fast and depth-averaged drivers.
      {"limit_default", ChannelKoosurfText(channel), GeneratedChannelControl(channel, "F 2 YWX\n" + forced),
       "The water-flow computation diverged in iteration 1: the residual of the ", true},
      {"limit_fast", ChannelKoosurfText(channel), GeneratedChannelControl(channel, "F 2 YWX\nF 170 1\n" + forced),
       "The water-flow computation diverged in iteration 1: the residual of the ", false},
      {"limit_depth_averaged", ChannelKoosurfText(channel),
       GeneratedChannelControl(channel, "F 2 YWX\nF 68 3\n" + forced),
       "The water-flow computation diverged in iteration 1: the residual of the ", false},
      {"transient_channel", TransientKoosurf(),
       "G 1 18 8 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 5.0\nF 237 2 5.0\nF 53 1 100 1 1\nF 91 16 3\n"
       "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\nG 6 1 0 0 0.5 0.01\nK 1 300 20\nF 33 0.65 30\n"
       "F 179 0 0\nF 2 YWH\nF 36 16\n",
       "The water-flow computation diverged in time step 2 (1.3 s): the residual of the epsilon equation ran away to "
       "1.492808e+10" + transient_first_order,
       true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string dir = MakeTempCase(r.name);
    WriteFile(dir + "/koosurf", r.koosurf);
    WriteFile(dir + "/control", r.control);
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
    const std::string log = ReadFile(dir + "/boogie");
    // The first words of the driver's own line stay.
    EXPECT_NE(log.find("Solution diverged"), std::string::npos) << Tail(dir + "/boogie", 1500);
    const size_t at = log.find(r.sentence);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    const std::string rest = log.substr(at);
    const size_t end = rest.find('\n');
    const std::string sentence = rest.substr(0, end + 1);
    // Every driver names the options: the schemes and factors as read.
    EXPECT_NE(sentence.find(", under the convection schemes K 6 "), std::string::npos) << sentence;
    EXPECT_NE(sentence.find(" and the relaxation factors K 3 0.5 0.5 0.5 0.1 0.5 0.5; lower the relaxation factors"),
              std::string::npos)
        << sentence;
    // Second-order convection (the scour hole) asks for the first-order scheme; first-order
    // runs are told what else to try.
    const std::string name = r.name;
    std::string tail = first_order;
    if (name.rfind("scour", 0) == 0) tail = kSecondOrder;
    if (name.rfind("transient", 0) == 0) tail = transient_first_order;
    EXPECT_NE(sentence.find(tail), std::string::npos) << sentence;
    // The plan file the report points to exists; no other name is given.
    const size_t look = log.find("Please look at the ");
    if (r.plan_file) {
      EXPECT_NE(log.find("Please look at the pav2_00000.vtk file"), std::string::npos) << log;
    }
    if (look != std::string::npos) {
      const std::string file = log.substr(look + 19, log.find(' ', look + 19) - look - 19);
      EXPECT_TRUE(FileExists(dir + "/" + file)) << file;
    }
  }
}

}  // namespace
