// What the end of a transient free-surface run says about its water. A channel of 40 m x 6 m
// (11 x 4 grid points 4 m x 2 m apart, 1 m deep, bed slope 1/1000, 4.5 m3/s in and out).
// - A run of the surface-cell rules from rest shorter than the two minutes after which its
//   sections are judged ended 0 and said nothing; it now says in "boogie" that it was too short
//   to judge, with the figure its sections had.
// - Its time steps end their inner iterations with the largest residual above F 54; the run
//   says so at the first such step and sums them up at its end (it said nothing).
// - The driver's level methods that put the levels where the pressure or a backwater equation
//   puts them (F 36 10, 30) do not keep the water of a transient run; the balance at the end
//   fails (-13), and its line now names the method that moved the levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "common/batch.h"

namespace {

std::string Koosurf(double slope = 0.001) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 11; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = (i - 1) * 4.0, water = 10.0 - slope * x;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 2.0, water - 1.0, water);
      text += line;
    }
  return text;
}

constexpr const char* kLines =
    "T short\nG 1 13 6 6 1\nF 314 1 1\nF 237 1 4.5\nF 237 2 4.5\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
    "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 10 2\nF 148 0.7\n";

// 30 steps of 0.8 s from rest: exit 0 as before, and the note with the time, the bound and the
// line's figure.
TEST(ShortRuns, RunFromRestTooShortToJudgeSaysSo) {
  for (const char* method : {"F 36 16\n", "F 36 14\n"}) {
    SCOPED_TRACE(method);
    const std::string dir = MakeTempCase("short-run");
    WriteFile(dir + "/koosurf", Koosurf());
    WriteFile(dir + "/control", std::string(kLines) + method + "F 33 0.8 20\nK 1 30\nF 2 YWHX\n");
    EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t note = log.find(
        "Note in surface_tfs: the run ends after 24.0 seconds from rest, shorter than the 120 seconds after which F 36 = ");
    ASSERT_NE(note, std::string::npos) << Tail(dir + "/boogie", 1500);
    // The balance of its sections covers the 24 s the run has had, not a minute.
    EXPECT_NE(log.find("they are not judged. Over the 24.0 seconds the run has had the grid line i = ", note),
              std::string::npos);
    EXPECT_EQ(log.find("Over the last minute", note), std::string::npos);
    EXPECT_NE(log.find("Run it 120 seconds or longer, or continue a restored flow (task R)", note), std::string::npos);
    // It says what the figure means: a balance that holds at any time for a rule that keeps its
    // water between the sections, from rest too (it called the figure the start's loan before).
    EXPECT_NE(log.find("A rule that keeps its water between the sections closes this balance at any time, from rest "
                       "too: ",
                       note),
              std::string::npos)
        << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(log.find("a start from rest carries several per cent", note), std::string::npos);
    EXPECT_TRUE(FileExists(dir + "/result.end"));
    // Each step ran its 20 inner iterations without the largest residual falling below F 54:
    // said at the first one and summed up at the end.
    EXPECT_NE(log.find("Note in surface_tfs: the time step ending at 0.800000 seconds ran its 20 inner iterations (F 33) "
                       "without the largest residual falling below F 54 (0.002"),
              std::string::npos)
        << Tail(dir + "/boogie", 1500);
    const size_t summed = log.find("Note in surface_tfs: 30 of the run's 30 time steps ended their 20 inner iterations "
                                   "(F 33) unfinished");
    ASSERT_NE(summed, std::string::npos) << Tail(dir + "/boogie", 1500);
    // It names the equation that left the largest residual, and says that the pressure
    // correction's holds the water the top cells store, which no inner iteration takes out.
    const std::string line = log.substr(summed, log.find('\n', summed) - summed);
    EXPECT_NE(line.find(". The largest was "), std::string::npos) << line;
    EXPECT_NE(line.find("'s, in the step ending at "), std::string::npos) << line;
    EXPECT_NE(line.find("the pressure correction's, "), std::string::npos) << line;
    EXPECT_NE(line.find(" at the last step, holds the water the top cells store as the levels move, which no inner "
                        "iteration takes out"),
              std::string::npos)
        << line;
  }
}

// A run of two minutes is judged and says no such note. Its surface still swings from the start
// (the surge of a start from rest, q / c = 0.24 m, dies slowly in 1 m of water): 10.4 cm off a
// standard step with its lines moving 12.0 cm over the last 26 s, a surface wave up the reach and
// back. It ended 0 and now stops on that, with the movement.
TEST(ShortRuns, RunOfTwoMinutesHasNoNote) {
  const std::string dir = MakeTempCase("short-run");
  WriteFile(dir + "/koosurf", Koosurf());
  WriteFile(dir + "/control", std::string(kLines) + "F 36 16\nF 33 0.8 20\nK 1 150\nF 2 YWHX\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(log.find("Note in surface_tfs: the run ends after"), std::string::npos);
  EXPECT_NE(log.find("Error: at the end of the transient run (120.000000 seconds) of F 36 = 16 grid line i = 2 stands "
                     "at 10.0448 m"),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("the surface has not settled: its lines still moved by up to 0.1195 m over the last 26 s"),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

// The end of a run measured against a standard step of the energy equation up from its outflow
// line's level: a run ends 0 with every grid line within 2 cm of it, or stops. Our own step for
// the channel (6 m wide, walls without friction, so each section's hydraulic radius is its
// depth): z + Q^2 / (2 g A^2) rises from line to line by the mean of both lines' friction slopes
// Q^2 / (k^2 A^2 h^(4/3)) times the 4 m between them, on the subcritical branch. From rest the
// surface swings: after 120 s the lines still move by 12 to 13 cm over a passage of a surface wave
// up the reach and back (26 s) and stand 10 to 11 cm off the step; after 240 s (F 36 16) they move
// 3.5 cm; after 480 s every line lies within 0.5 cm. The runs of 120 and 240 s ended 0 as long as
// they lay off the step by no more than 2 cm plus what their lines moved; they now stop, naming
// the method and the movement, and write no result.
double OwnStep(const std::map<int, double>& mean, int line, double bedSlope) {
  constexpr double q = 4.5, width = 6.0, k = 50.0, g = 9.81;
  auto bed = [bedSlope](int i) { return 9.0 - bedSlope * (i - 1) * 4.0; };
  auto head = [&](double z, int i) {
    const double a = width * (z - bed(i));
    return z + q * q / (2.0 * g * a * a);
  };
  auto slope = [&](double z, int i) {
    const double h = z - bed(i), a = width * h;
    return q * q / (k * k * a * a * std::pow(h, 4.0 / 3.0));
  };
  double z = mean.at(11);
  for (int i = 10; i >= line; --i) {
    const double critical = std::cbrt(q * q / (g * width * width));
    double lo = bed(i) + critical, hi = bed(i) + 5.0;
    for (int n = 0; n < 100; ++n) {
      const double mid = 0.5 * (lo + hi);
      (head(mid, i) - head(z, i + 1) - 2.0 * (slope(mid, i) + slope(z, i + 1)) > 0.0 ? hi : lo) = mid;
    }
    z = lo;
  }
  return z;
}

struct SettlingRow {
  const char* name;
  int method;  // F 36
  int steps;   // of 0.8 s
  bool settles;
  double slope = 0.001;  // of the bed and the start surface
};

// On a bed three times as steep (1/333) the same: after 120 s 10.3 cm off with the lines moving
// 12.3 cm, after 480 s within 0.43 cm.
const SettlingRow kSettlingRows[] = {
    {"Continuity16Two", 16, 150, false}, {"Continuity16Four", 16, 300, false}, {"Continuity16Eight", 16, 600, true},
    {"Column12Two", 12, 150, false},     {"Column12Eight", 12, 600, true},     {"Limited18Two", 18, 150, false},
    {"Limited18Eight", 18, 600, true},   {"Continuity16SteepTwo", 16, 150, false, 0.003},
    {"Continuity16SteepEight", 16, 600, true, 0.003},
};

class SettlingRuns : public ::testing::TestWithParam<SettlingRow> {};

TEST_P(SettlingRuns, EndWithinTwoCentimetresOfAStandardStepOrStop) {
  const SettlingRow& row = GetParam();
  const std::string dir = MakeTempCase("settling-run");
  WriteFile(dir + "/koosurf", Koosurf(row.slope));
  WriteFile(dir + "/control", std::string(kLines) + "F 36 " + std::to_string(row.method) + "\nF 33 0.8 20\nK 1 " +
                                  std::to_string(row.steps) + "\nF 2 YWHX\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  if (!row.settles) {
    ASSERT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    const std::string head = "Error: at the end of the transient run (" + std::to_string(row.steps * 0.8) +
                             " seconds) of F 36 = " + std::to_string(row.method) + " grid line i = ";
    const size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    double off = 0.0, moved = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find("(the mean of its wet points), ", at), "(the mean of its wet points), %lf",
                          &off),
              1);
    const size_t moving = log.find("and the surface has not settled: its lines still moved by up to ", at);
    ASSERT_NE(moving, std::string::npos) << log.substr(at, 900);
    ASSERT_EQ(std::sscanf(log.c_str() + moving, "and the surface has not settled: its lines still moved by up to %lf",
                          &moved),
              1);
    EXPECT_GT(off, 0.02);
    EXPECT_GE(moved, off - 0.02);
    EXPECT_NE(log.find("Run it longer", moving), std::string::npos);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  std::map<int, double> mean;
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, b = 0.0, z = 0.0;
  while (in >> i >> j >> x >> y >> b >> z) mean[i] += z / 4.0;
  ASSERT_EQ(mean.size(), 11u);
  for (int line = 1; line <= 10; ++line) EXPECT_NEAR(mean[line], OwnStep(mean, line, row.slope), 0.02) << "line i = " << line;
}

INSTANTIATE_TEST_SUITE_P(Rows, SettlingRuns, ::testing::ValuesIn(kSettlingRows),
                         [](const auto& info) { return std::string(info.param.name); });

// F 36 10 and 30 in a transient run: the water drifts past the balance's limit, and the failed
// balance's line names the method. With F 323 2 the relaxed pressure-to-level update moves the
// levels in place of F 36 21 (1.50 m3 of 240 m3 in 120 s): the line names it, not F 36 21.
TEST(ShortRuns, DriverLevelsThatDoNotKeepTheWaterAreNamed) {
  for (const char* method : {"F 36 10\n", "F 36 30\n", "F 36 21\nF 323 2\n"}) {
    SCOPED_TRACE(method);
    const std::string dir = MakeTempCase("driver-transient");
    WriteFile(dir + "/koosurf", Koosurf());
    WriteFile(dir + "/control", std::string(kLines) + method + "G 6 1 0 0 0.5 0.01\nF 33 0.8 20\nK 1 150\nF 2 YWHX\n");
    EXPECT_EQ(RunBatch(dir), ExitStatus(-13)) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t failed = log.find("Balance failed: water volume");
    ASSERT_NE(failed, std::string::npos) << Tail(dir + "/boogie", 1500);
    char text[80];
    std::snprintf(text, sizeof text, "; F 36 = %d moves the levels to where the flow's pressure", method[5] == '1' ? 10 : 30);
    const bool relaxed = std::string(method).find("F 323 2") != std::string::npos;
    if (relaxed)
      std::snprintf(text, sizeof text, "; F 323 2 raises or lowers every level by a tenth of the pressure head");
    EXPECT_NE(log.find(text, failed), std::string::npos) << Tail(dir + "/boogie", 1500);
    if (relaxed) EXPECT_EQ(log.find("F 36 = 21 moves the levels", failed), std::string::npos);
  }
}

// F 36 10 puts the levels where a backwater equation from the reference level puts them, which
// no volume enters: a transient run makes or loses water as it goes. Held to a share of the water
// (0.1 %), a short run passed while a longer one, or a bed's mirror image, failed. A pit beside
// one bank, on the bed and on its mirror image, ten steps of 0.8 s from a level surface: each
// loses 0.221 m3 of 244 m3 (0.09 %) and ended 0; both images now stop alike and name the method
// and the figure.
std::string KoosurfWithPit(bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 11; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = (i - 1) * 4.0, water = 10.0 - 0.001 * x;
      const int from = mirror ? 5 - j : j;  // the bed of the point across the channel
      const double pit = (i == 5 || i == 6) && from == 1 ? 0.5 : 0.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 2.0, water - 1.0 - pit, water);
      text += line;
    }
  return text;
}

TEST(ShortRuns, BackwaterLevelsStopBothImagesAlike) {
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirror image" : "bed");
    const std::string dir = MakeTempCase("backwater-transient");
    WriteFile(dir + "/koosurf", KoosurfWithPit(mirror));
    std::string lines = kLines;
    if (mirror) lines.replace(lines.find("F 91 10 2"), 9, "F 91 10 4");
    WriteFile(dir + "/control", lines + "F 36 10\nG 6 1 0 0 0.1 0.01\nF 33 0.8 20\nK 1 10\nF 2 YWHX\n");
    EXPECT_EQ(RunBatch(dir), ExitStatus(-13)) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t failed = log.find("Balance failed: water volume ");
    ASSERT_NE(failed, std::string::npos) << Tail(dir + "/boogie", 1500);
    double made = 0.0, limit = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + failed, "Balance failed: water volume %lf m3 (limit %lf m3)", &made, &limit), 2);
    // The run made well under 0.1 % of its 240 m3, and its limit is 1e-6 of the water.
    EXPECT_LT(std::fabs(made), 0.24) << log.substr(failed, 300);
    EXPECT_NEAR(limit, 2.4e-4, 0.2e-4) << log.substr(failed, 300);
    EXPECT_NE(log.find("; F 36 = 10 moves the levels to where the flow's pressure", failed), std::string::npos);
  }
}

}  // namespace
