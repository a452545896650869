// Every stop of a transient run with a moving water surface names the level method (F 36 n) and
// its figure. A plain channel of 150 m x 10 m (16 x 6 grid points 10 m x 2 m apart, bed 10 m
// falling 1/700, Strickler 45, 5 m3/s in and out, free outlet), run with F 36 16 and 0.65 s steps
// from a start parallel to its bed:
// - 0.40 m deep: the water check stops at the first step; it gave its figure but not the method;
// - 0.44 m deep: the flow diverges at the second step with only "Solution diverged after 3 inner
//   and 2 outer iterations"; the run now names the method, the step and the grid;
// - 0.45 m deep: the row-continuity stop after 195 s gave its figure but not the method.
// And a run of 10.4 s of F 36 14 that continues the channel's steady flow stops on its sections
// (4.0 % more than the inflow, hand bound 2 %): the message said "over the last minute" of a run
// of ten seconds; it now says what the mean covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/batch.h"

namespace {

std::string Koosurf(double depth) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 16; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double x = (i - 1) * 10.0, bed = 10.0 - x / 700.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, x, (j - 1) * 2.0, bed,
                    depth > 0.0 ? bed + depth : 10.5357);
      text += line;
    }
  return text;
}

constexpr const char* kCommon =
    "G 1 18 8 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 5.0\nF 237 2 5.0\nF 53 1 100 1 1\nF 91 16 3\n"
    "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n";

struct StopRow {
  const char* name;
  double depth;      // of the start over the bed; 0: continue the steady flow (task R)
  const char* lines;  // the run's own lines
  const char* stop;   // what the stop says, the method among it
  const char* absent;  // what it must not say
  int code = -1;       // the exit code
  const char* also = "";  // a second thing it says
};

class TransientStopNames : public ::testing::TestWithParam<StopRow> {};

TEST_P(TransientStopNames, StopNamesMethodAndFigure) {
  const StopRow& row = GetParam();
  const std::string dir = MakeTempCase("transient-stop-names");
  WriteFile(dir + "/koosurf", Koosurf(row.depth));
  if (row.depth <= 0.0) {
    WriteFile(dir + "/control", std::string("T steady\n") + kCommon + "K 1 20000 20\nF 2 YWH\nF 36 2\n");
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    WriteFile(dir + "/koosurf", ReadFile(dir + "/koosurf.t"));
    WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
    WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  }
  WriteFile(dir + "/control", std::string("T stop\n") + kCommon + row.lines);
  EXPECT_EQ(RunBatch(dir), ExitStatus(row.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find(row.stop);
  EXPECT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  if (at != std::string::npos && *row.also) {
    EXPECT_NE(log.find(row.also, at), std::string::npos) << Tail(dir + "/boogie", 1500);
  }
  if (at != std::string::npos && *row.absent) {
    EXPECT_EQ(log.find(row.absent, at), std::string::npos) << Tail(dir + "/boogie", 1500);
  }
}

const StopRow kRows[] = {
    {"WaterCheck", 0.40, "K 1 300 20\nF 33 0.65 30\nF 179 0 0\nF 2 YWH\nF 36 16\n",
     "0.043 m deeper on average than the run's water where 0.020 m is allowed (the curve meets no bank), after "
     "0.650000 seconds of F 36 = 16.",
     ""},
    {"Divergence", 0.44, "K 1 300 20\nF 33 0.65 30\nF 179 0 0\nF 2 YWH\nF 36 16\n",
     "Error: the transient run of F 36 = 16 diverged in its time step 2 (1.300 seconds of 0.650 s steps; largest "
     "residual ",
     ""},
    // F 36 12 from 0.45 m: its row i = 15 stands 6.6 % off (5 % allowed; the row i = 14 stood 5.1 %
    // off while the removal of the levels' alternation ran its sweeps to a fixed count in most
    // steps, and 6.5 to 6.9 % whichever bank the sweeps started from, before the column layers
    // closed their squeezed corners on the levels of the shallow points, 1e-11 m from where they
    // stood, which the 300 unfinished steps carry on). F 36 16 from there reached the row stop (195 s) or a saw-tooth after 32 s
    // depending on that bank, as from 0.44 m it diverges in its second step.
    {"RowContinuity", 0.45, "K 1 300 20\nF 33 0.65 30\nF 179 0 0\nF 2 YWH\nF 36 12\n",
     "Error in surface_tfs: at the end of the run (195.000000 seconds) of F 36 = 12 the columns of the row i = 15 do "
     "not follow their flow: over the last minute what their sides brought",
     ""},
    {"RestoredTenSeconds", 0.0, "K 1 16 20\nF 33 0.65 30\nF 179 0 0\nF 2 YRWH\nF 36 14\n",
     "Error in surface_tfs: at the end of the run (10.400000 seconds) F 36 = 14 does not keep the discharge of the "
     "sections: over the 10.4 seconds of the run the grid line i = ",
     "over the last minute"},
    // F 36 10 continuing the steady flow for 120 s makes 1.092 m3 of its 998.3 m3 (0.109 %; 1.351 m3
    // while the restored pressure's constant still moved its levels): the water balance let it end
    // 0 under its floor of 1 mm over the wet area (1.5 m3); the driver's level methods, which keep
    // no water volume, are held to 0.1 % of the water, and F 36 10, whose drift hangs on the
    // pressure at its reference column, to 1e-6 of it (0.0009994 m3).
    {"DriverWater", 0.0, "K 1 185 20\nF 33 0.65 30\nF 179 0 0\nF 2 YRWH\nF 36 10\n",
     "Balance failed: water volume 1.09", "", -13, "(limit 0.0009994 m3) at the grid"},
    // From rest, two minutes of F 36 16: over its last minute the line i = 15 carries 7.2 % more
    // than the groups bring up to it less what the columns up to it store, 5.1 % over the run; a
    // running mean from the start of the run evened the start's swing out. A minute longer it
    // ends 0.
    {"FromRestTwoMinutes", 0.0, "K 1 185 20\nF 33 0.65 30\nF 179 0 0\nF 2 YWH\nF 36 16\n",
     "F 36 = 16 does not keep the discharge of the sections: over the 60.4 seconds of its last minute the grid line "
     "i = 15 carries 5.48",
     "", -1, "m3/s (7.2 %) more than the discharge groups bring up to it"},
    // The same with the boundary lines as the columns give them (F 353 0): the stop advised
    // "Take F 353 0", which the run had already taken.
    {"FromRestTwoMinutesLinesAsColumns", 0.0, "K 1 185 20\nF 33 0.65 30\nF 179 0 0\nF 2 YWH\nF 36 16\nF 353 0\n",
     "F 36 = 16 does not keep the discharge of the sections", "Take F 353 0", -1,
     "Shorten the time step (F 33) or start from a steady surface (F 36 2)"},
};

INSTANTIATE_TEST_SUITE_P(PlainChannel, TransientStopNames, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// F 36 11 moves a column by a share (F 175, a tenth) of its top cell's balance, so its levels
// take the flow's balance up over some ten steps, and a run that ends before they have writes a
// flow whose faces carry through its sections what the columns between them do not store. It was
// judged on its balance over the run alone, which closes while it settles or swings, and ended 0
// with a note. Its last step is judged too: storage counted, above 2 % of the inflow it stops,
// naming the line, the figure and the part the top cells' balance leaves. The rules that move a
// column by its whole balance (F 36 16, 12) carry the inflow on the same channels and end 0, as
// does F 36 11 given the inner iterations to settle its flow.
// - A part-width sill (120 m x 8 m, 21 x 5 grid points 6 m x 2 m apart, bed 10 m falling 1/1000,
//   a sill 0.10/0.22/0.22/0.10 m high on the grid lines 10 to 13, whole on j = 1 and 2, half on
//   j = 3, 3 m3/s), continuing its steady flow for 300 s of 0.59 s steps: F 36 11 swings from
//   +3.4 % at 210 s to -3.1 % at its last step (0.6 % over the run) and ended 0.
// - A straight channel (168 m x 9 m, 25 x 7 grid points 7 m x 1.5 m apart, bed falling 1/650,
//   Strickler 45, 4.2 m3/s, the outlet 0.70 m deep), continuing its steady flow for 300 s of
//   2.86 s steps (0.9 of the wave limit the program states for F 36 11): the sections of its
//   last state carried 1.001 to 1.037 of the inflow along the reach and it ended 0; with 80
//   inner iterations 0.999 to 1.002.
// The velocity rule F 36 13 on the straight channel with its outlet level held at the start's
// 10.4415 m ("timei"), 600 s of 0.6 s steps, kept its sections within 1.5 % over the run and
// ended 0 with a note while the state it wrote carried 1.003 to 1.022 of the inflow, 2.2 % more
// into the outflow column; F 36 16 carries 1.000 there and ends 0.
std::string SillKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 21; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double h = i == 10 || i == 13 ? 0.10 : i == 11 || i == 12 ? 0.22 : 0.0;
      const double f = j <= 2 ? 1.0 : j == 3 ? 0.5 : 0.0;
      const double bed = 10.0 - (i - 1) * 0.006 + h * f;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 6.0, (j - 1) * 2.0, bed,
                    std::max(10.73, bed));
      text += line;
    }
  return text;
}

std::string StraightKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 7; ++j) {
      const double bed = 10.0 - (i - 1) * 7.0 / 650.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 7.0, (j - 1) * 1.5, bed,
                    std::max(bed, 10.0 - 168.0 / 650.0 + 0.70));
      text += line;
    }
  return text;
}

struct ShareRow {
  const char* name;
  bool straight;       // the straight channel, else the part-width sill
  const char* run;     // the transient lines
  const char* figure;  // the stop's figure, "" where the run ends 0
  int method = 11;     // the rule the stop names
  bool held = false;   // the outlet level held at the start's by "timei"
};

class SectionBalance : public ::testing::TestWithParam<ShareRow> {};

TEST_P(SectionBalance, ShareRuleStopsWhereItsLastStateIsNotItsFlow) {
  const ShareRow& row = GetParam();
  const std::string dir = MakeTempCase("section-balance");
  WriteFile(dir + "/koosurf", row.straight ? StraightKoosurf() : SillKoosurf());
  const std::string common =
      row.straight ? "G 1 27 9 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 4.2\nF 237 2 4.2\nF 53 1 100 1 1\nF 91 25 4\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n"
                   : "G 1 23 7 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 3.0\nF 237 2 3.0\nF 53 1 100 1 1\nF 91 21 3\n"
                     "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n";
  WriteFile(dir + "/control", "T steady\n" + common + "K 1 20000 20\nF 2 YWH\nF 36 2\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  WriteFile(dir + "/koosurf", ReadFile(dir + "/koosurf.t"));
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  std::remove((dir + "/result.end").c_str());
  if (row.held)
    WriteFile(dir + "/timei", "D 0 4.2 4.2 0 0 0 0 0 0 0 10.4415\nD 100000 4.2 4.2 0 0 0 0 0 0 0 10.4415\n");
  WriteFile(dir + "/control", "T share\n" + common + row.run + "F 179 0 0\nF 2 YRWH\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t stop = log.find("does not keep the discharge of the sections: in its last time step");
  if (*row.figure) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    ASSERT_NE(stop, std::string::npos) << Tail(dir + "/boogie", 1500);
    const std::string named = "F 36 = " + std::to_string(row.method) + " does not keep";
    EXPECT_NE(log.find(named, stop - 40), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find(row.figure, stop), std::string::npos) << Tail(dir + "/boogie", 1500);
    const std::string message = log.substr(stop, log.find('\n', stop) - stop);
    if (row.method == 11) {
      EXPECT_NE(message.find("of which the rule moves a column by a share (F 175, 0.1) a step"), std::string::npos)
          << message;
    }
    // The advice names another rule than the one that stopped.
    EXPECT_EQ((message + " ").find("F 36 " + std::to_string(row.method) + " "), std::string::npos) << message;
    EXPECT_FALSE(FileExists(dir + "/result.end"));
  } else {
    EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(stop, std::string::npos);
    EXPECT_EQ(log.find("Note in surface_tfs: in the last time step"), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_TRUE(FileExists(dir + "/result.end"));
  }
}

const ShareRow kShareRows[] = {
    {"Sill11", false, "K 1 509 20\nF 33 0.59 30\nF 36 11\n",
     "the grid line i = 8 carries 2.8946 m3/s, 0.0960 m3/s (3.2 %) less than"},
    {"Sill16", false, "K 1 509 20\nF 33 0.59 30\nF 36 16\n", ""},
    {"Sill12", false, "K 1 509 20\nF 33 0.59 30\nF 36 12\n", ""},
    {"Straight11", true, "K 1 105 20\nF 33 2.86 30\nF 36 11\n",
     "the grid line i = 12 carries 4.3577 m3/s, 0.1423 m3/s (3.4 %) more than"},
    {"Straight11InnerIterations", true, "K 1 105 20\nF 33 2.86 80\nF 36 11\n", ""},
    {"Straight13Held", true, "K 1 1000 20\nF 33 0.6 30\nF 36 13\n",
     "the grid line i = 24 carries 4.2913 m3/s, 0.0932 m3/s (2.2 %) more than", 13, true},
    {"Straight16Held", true, "K 1 1000 20\nF 33 0.6 30\nF 36 16\n", "", 16, true},
};

INSTANTIATE_TEST_SUITE_P(Channels, SectionBalance, ::testing::ValuesIn(kShareRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
