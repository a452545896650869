// F 113 4 and 7 limit the pressure term of every face flux to 0.2 of the face's own flux; in
// slow water that lets the velocities of neighbouring columns alternate (docs/flow.md). A run
// with either says so once in "boogie", naming the value; the other face-flux forms, which do
// not clip, say nothing. The 4 x 3 channel, 20 outer steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "mirror_pair.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ClippedPressureTerm, IsNamedOnceByTheRunsThatClip) {
  const struct {
    int f113;
    bool note;
  } cases[] = {{0, false}, {3, false}, {4, true}, {6, false}, {7, true}};
  const ChannelCase c = FourByThreeChannel();
  for (const auto& k : cases) {
    const std::string dir = MakeTempCase("f113-" + std::to_string(k.f113));
    WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
    WriteFile(dir + "/control", GeneratedChannelControl(c, "F 2 YWX\nK 1 20\nF 113 " + std::to_string(k.f113) + "\n"));
    ASSERT_EQ(RunBatch(dir), 0) << k.f113 << "\n" << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const std::string note = "Note: F 113 " + std::to_string(k.f113) +
                             " limits the pressure term of every face flux to 0.2 of the face's own flux;";
    EXPECT_EQ(Count(log, "limits the pressure term of every face flux"), k.note ? 1u : 0u) << k.f113;
    if (k.note) {
      EXPECT_NE(log.find(note), std::string::npos) << k.f113;
    }
  }
}

// A reach of 8 x 9 points (2.1 m by 1.27 m, water at 10 m, 1.08 m deep, 3.8 m3/s) with a pit 2.6 m
// deep across grid line 3 from j = 3 to 6 and, on the next line, a sill 0.29 m under the water from
// j = 5 to the far bank, its end at j = 4 rising 0.37 m out of the water or lying as deep as the
// sill. With the dry end the clipped forms converge with the column behind it running upstream at
// -0.60 m/s between two running downstream at +0.38 and +0.45 (mean column speed 0.44 m/s); with
// the end under water F 113 4 runs back at -0.09 m/s twice along one line, between columns at
// +0.51 and +0.50 and at +0.69 and +0.43, where F 113 3 runs +0.26 and +0.35 m/s. The one-sided
// form without the clip converges with its mirror image's field. Such a field is stopped, alike
// on the reach and on its mirror image (the same column across the reach, the same figure), and
// writes no result.
constexpr int kPitNi = 8, kPitNj = 9;
constexpr double kPitDx = 2.1, kPitDy = 1.27;

std::string PitAndSillControl(int f113) {
  return "T pit and sill\nG 1 10 11 6 1\nF 2 YHWMHX\nF 314 1 1\nF 237 1 3.8\nF 237 2 3.8\nW 1 50\nF 70 1\n"
         "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 113 " +
         std::to_string(f113) + "\n";
}

// Runs the case in dir and checks its end: converged where the field does not stop (the log is
// then of no further use), else stopped on both images alike with no result and the rule's two
// sentences. Returns the log.
std::string RunToConvergenceOrStop(const std::string& dir, const std::string& name, int f113, bool stops, bool mirror) {
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  if (!stops) {
    EXPECT_EQ(code, 0) << name << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_GT(mirror_pair::ConvergedAt(dir + "/boogie"), 0) << name;
    return log;
  }
  EXPECT_EQ(code, 255) << name << (mirror ? " mirror image" : "") << "\n" << Tail(dir + "/boogie", 1500);
  EXPECT_FALSE(FileExists(dir + "/result.end")) << name;
  const std::string rule = "Error: the steady run with F 113 " + std::to_string(f113) + " (converged at iteration ";
  EXPECT_NE(log.find(rule), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("Use F 113 3 (the same one-sided pressure term without the clip) or leave F 113 out"),
            std::string::npos);
  return log;
}

struct Stop {
  int i = 0, j = 0;
  double share = 0.0;
};

// The column and the figure the stop names, from "column i = I, j = J runs upstream" and "each of
// the three at S times the mean column speed".
Stop NamedColumn(const std::string& log) {
  Stop s;
  const size_t at = log.find("column i = ");
  if (at != std::string::npos) std::sscanf(log.c_str() + at, "column i = %d, j = %d", &s.i, &s.j);
  const size_t fig = log.find("each of the three at ");
  if (fig != std::string::npos) std::sscanf(log.c_str() + fig, "each of the three at %lf", &s.share);
  return s;
}

TEST(ClippedPressureTerm, AlternatingColumnsStopTheRunOnBothImages) {
  const struct {
    double end;  // bed level of the sill's end (the water at 10 m)
    int f113;
    bool stops;
  } cases[] = {{10.37, 3, false}, {10.37, 4, true}, {10.37, 7, true}, {9.71, 3, false}, {9.71, 4, true}};
  for (const auto& k : cases) {
    const auto bed = [&k](int i, int j) {
      if (i == 3 && j >= 3 && j <= 6) return 10.0 - 2.6;
      if (i == 4 && j == 4) return k.end;
      if (i == 4 && j > 4) return 10.0 - 0.29;
      return 10.0 - 1.08;
    };
    const std::string name = "end " + std::to_string(k.end) + ", F 113 " + std::to_string(k.f113);
    std::string dir[2];
    Stop named[2];
    for (int m = 0; m < 2; ++m) {
      dir[m] = MakeTempCase("pit-sill-" + std::to_string(k.f113) + (m ? "-mirror" : ""));
      WriteFile(dir[m] + "/koosurf", mirror_pair::Koosurf(kPitNi, kPitNj, kPitDx, kPitDy, bed, m == 1));
      WriteFile(dir[m] + "/control", PitAndSillControl(k.f113));
      const std::string log = RunToConvergenceOrStop(dir[m], name, k.f113, k.stops, m == 1);
      if (k.stops) named[m] = NamedColumn(log);
    }
    if (!k.stops) {
      double share = 0.0;
      mirror_pair::LargestMirrorDifference(name.c_str(), dir[0], dir[1], kPitDy * (kPitNj - 1), 1e-6, &share);
      EXPECT_LT(share, 1e-3);
      continue;
    }
    // The same column on both images, across the reach from each other (column j lies between
    // the grid points j - 1 and j), and the same figure.
    EXPECT_GT(named[0].share, 0.15) << name;
    EXPECT_EQ(named[0].i, named[1].i) << name;
    EXPECT_EQ(named[0].j + named[1].j, kPitNj + 2) << name;
    EXPECT_NEAR(named[0].share, named[1].share, 0.005) << name;
  }
}

// A reach of 15 x 10 points (27.5 m by 11.0 m, water at 10 m, 0.94 m deep, 2.75 m3/s) with one grid
// line (i = 12) standing dry 0.10 m above the water from the bank over five points, and a pit up
// to 2.6 m deep in front of it (i = 9 to 11, j = 4 to 7). While the pressure of the columns behind
// the dry line entered the pressure force of the cells in front of it, the default ran those
// cells into the line at up to 0.97 m/s (3.4 times the mean column speed), and F 113 4 converged
// with its columns there running upstream and downstream in turn (on 7 levels -0.51 m/s next to
// +0.61 m/s, on 12 levels -0.67 next to +0.67, with the line dry over six points -0.82 next to
// +0.81), which the run stopped. Now the water stands in front of the line under both: F 113 4
// converges, alike on the reach and its mirror image, and cell by cell within half the mean speed
// of the default's flow on the same grid (0.24 to 0.44 of it, the clip's own effect).
constexpr int kDryNi = 15, kDryNj = 10;
constexpr double kDryDx = 1.961399, kDryDy = 1.223506;

double DryLineAndPitBed(int i, int j, int dry) {
  static const double pit[3][4] = {{9.011781, 8.612954, 8.569979, 8.882857},
                                   {8.966651, 8.406453, 8.125522, 8.837726},
                                   {8.683793, 7.636970, 7.399013, 7.969921}};
  if (i == 12 && j <= dry) return 10.10;
  if (i >= 9 && i <= 11 && j >= 4 && j <= 7) return pit[i - 9][j - 4];
  return 9.055320;
}

TEST(ClippedPressureTerm, InFrontOfADryLineTheClippedFormKeepsTheDefaultsFlow) {
  const struct {
    int levels, dry;  // dry: the points of grid line 12 standing dry from the bank
  } cases[] = {{7, 5}, {12, 5}, {7, 6}};
  for (const auto& k : cases) {
    const std::string name =
        "dry line over " + std::to_string(k.dry) + " points and pit, " + std::to_string(k.levels) + " levels";
    const auto bed = [&k](int i, int j) { return DryLineAndPitBed(i, j, k.dry); };
    auto control = [&k](int f113) {
      return "T dry line and pit\nG 1 17 12 " + std::to_string(k.levels) +
             " 1\nF 2 YHWMHX\nF 314 1 1\nF 237 1 2.75\nF 237 2 2.75\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
             "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 113 " + std::to_string(f113) + "\n";
    };
    std::string dir[3];  // F 113 4 on the reach and on its mirror image, the default on the reach
    for (int m = 0; m < 3; ++m) {
      dir[m] = MakeTempCase("dry-line-pit-" + std::to_string(k.levels) + "-" + std::to_string(k.dry) +
                            (m == 1 ? "-mirror" : m == 2 ? "-default" : ""));
      WriteFile(dir[m] + "/koosurf", mirror_pair::Koosurf(kDryNi, kDryNj, kDryDx, kDryDy, bed, m == 1));
      WriteFile(dir[m] + "/control", control(m == 2 ? 0 : 4));
      RunToConvergenceOrStop(dir[m], name + (m == 2 ? ", the default" : ", F 113 4"), m == 2 ? 0 : 4, false, m == 1);
    }
    double share = 0.0;
    mirror_pair::LargestMirrorDifference((name + ", F 113 4").c_str(), dir[0], dir[1], kDryDy * (kDryNj - 1), 1e-6,
                                         &share);
    EXPECT_LT(share, 1e-3) << name;
    const auto clipped = ResultCellValues(dir[0] + "/result.end"), plain = ResultCellValues(dir[2] + "/result.end");
    ASSERT_EQ(clipped.size(), plain.size()) << name;
    double mean = 0.0, worst = 0.0;
    for (const auto& [c, v] : plain) {
      mean += std::hypot(v[0], v[1]);
      const auto& w = clipped.at(c);
      worst = std::max(worst, std::hypot(w[0] - v[0], w[1] - v[1]));
    }
    mean /= static_cast<double>(plain.size());
    std::printf("%s: F 113 4 at most %.2f of the mean speed %.3f m/s off the default's cells\n", name.c_str(),
                worst / mean, mean);
    EXPECT_LT(worst / mean, 0.5) << name;
  }
}

}  // namespace
