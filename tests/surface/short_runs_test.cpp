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
#include <string>

#include "common/batch.h"

namespace {

std::string Koosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 11; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = (i - 1) * 4.0, water = 10.0 - 0.001 * x;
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

// A run of two minutes is judged and says no such note.
TEST(ShortRuns, RunOfTwoMinutesHasNoNote) {
  const std::string dir = MakeTempCase("short-run");
  WriteFile(dir + "/koosurf", Koosurf());
  WriteFile(dir + "/control", std::string(kLines) + "F 36 16\nF 33 0.8 20\nK 1 150\nF 2 YWHX\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(ReadFile(dir + "/boogie").find("Note in surface_tfs: the run ends after"), std::string::npos);
}

// F 36 10 and 30 in a transient run: the water drifts past the balance's limit, and the failed
// balance's line names the method.
TEST(ShortRuns, DriverLevelsThatDoNotKeepTheWaterAreNamed) {
  for (const char* method : {"F 36 10\n", "F 36 30\n"}) {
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
    EXPECT_NE(log.find(text, failed), std::string::npos) << Tail(dir + "/boogie", 1500);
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
