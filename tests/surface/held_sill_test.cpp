// The velocity rules and their blends over a sill with the outlet level held by "timei". A channel
// of 150 m x 8 m (26 x 5 grid points 6 m x 2 m apart, bed slope 1/1000, Strickler 45), a sill
// 0.14, 0.28, 0.28 and 0.14 m high on the grid lines 12 to 15 (and one 1.6 times as high), 3.5
// m3/s in and out, the outlet held at 10.75 m (0.90 m over its bed) and the reference cell of
// G 6: the steady F 36 2 surface, then from it F 36 13 with 0.69 s steps for 600 s, and F 36 17
// for 90 s over the higher sill. The crest line sank under the mean of its neighbours (F 36 13
// 4.6 times the limit of a smooth surface, the sections 1.002 of the inflow at the inflow rising
// to 1.233 over the sill; F 36 17 11.9 times, sections up to 1.49) and the runs ended 0, where the
// same runs with a free outlet stop on the end-of-run check of the grid points: that check stood
// aside when a level was held. It now stops there too, and its advice does not ask a run that
// holds its outlet level to hold a level with "timei".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "sill_channel.h"

namespace {

constexpr const char* kCommon = kSillChannelLines;

struct SillRow {
  const char* name;
  double scale;       // of the sill's heights
  const char* method;
  int steps;
  const char* seconds;  // the end of the run as "boogie" writes it
};

class HeldSill : public ::testing::TestWithParam<SillRow> {};

TEST_P(HeldSill, VelocityRulesStopOnTheCrestTheyCannotHold) {
  const SillRow& row = GetParam();
  const std::string steady = MakeTempCase("held-sill-steady");
  WriteFile(steady + "/koosurf", SillChannelKoosurf(row.scale));
  WriteFile(steady + "/control", std::string("T steady\n") + kCommon +
                                     "K 1 20000 20\nF 2 YWHX\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n");
  ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase("held-sill");
  WriteFile(dir + "/koosurf", ReadFile(steady + "/koosurf.t"));
  WriteFile(dir + "/timei", "D 0 3.5 3.5 0 0 0 0 0 0 0 10.7500\nD 100000 3.5 3.5 0 0 0 0 0 0 0 10.7500\n");
  char lines[160];
  std::snprintf(lines, sizeof lines, "G 6 1 0 0 0.5 0.01\nK 1 %d 20\nF 33 0.69 30\nF 179 0 0\nF 2 YWHX\nF 36 %s\n",
                row.steps, row.method);
  WriteFile(dir + "/control", std::string("T held sill\n") + kCommon + lines);
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(std::string("Error in surface_tfs: at the end of the run (") + row.seconds +
                     " seconds) the water surface departs from a smooth shape by "),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  // The run holds its outlet level with "timei": the advice does not ask it to hold one.
  const size_t stop = log.find("departs from a smooth shape by ");
  ASSERT_NE(stop, std::string::npos);
  EXPECT_NE(log.find("Take F 36 16 or shorten the time step (F 33)", stop), std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(log.find("hold a level with", stop), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

const SillRow kRows[] = {
    {"Velocity13", 1.0, "13", 870, "600.300000"},
    {"Mixed17HigherSill", 1.6, "17", 130, "89.700000"},
};

INSTANTIATE_TEST_SUITE_P(Sills, HeldSill, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A steady run reads no "timei" (its series act in a transient run): a level held there for a
// steady run of the sill channel held nothing and the run said nothing of it. It now says so; the
// same run without the file does not.
TEST(HeldSillSteady, SteadyRunSaysItReadsNoTimei) {
  for (const bool series : {true, false}) {
    const std::string dir = MakeTempCase("held-sill-steady-timei");
    WriteFile(dir + "/koosurf", SillChannelKoosurf());
    WriteFile(dir + "/control", std::string("T steady\n") + kCommon +
                                    "K 1 20 20\nF 2 YWHX\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n");
    if (series) WriteFile(dir + "/timei", "D 0 3.5 3.5 0 0 0 0 0 0 0 10.7000\nD 100000 3.5 3.5 0 0 0 0 0 0 0 10.7000\n");
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_EQ(log.find("Note: a steady run does not read the file \"timei\"; its levels and discharges act in a "
                       "transient run (F 33) only") != std::string::npos,
              series)
        << Tail(dir + "/boogie", 1500);
  }
}

}  // namespace
