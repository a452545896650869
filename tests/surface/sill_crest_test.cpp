// The balance rules over a sill crest, at the end of a run. The sill channel of the held-level
// tests (150 m x 8 m, 26 x 5 grid points 6 m x 2 m apart, slope 1/1000, Strickler 45, 3.5 m3/s,
// a sill 0.14/0.28/0.28/0.14 m high on the grid lines 12 to 15, a free outlet 0.90 m deep),
// continuing its steady F 36 2 flow for 300 s of 1.035 s steps (0.9 of the wave limit). The
// balance of the columns settles with the line after the crest (i = 14) under the mean of its
// neighbours by 1.9 times the limit of a smooth surface (the larger of 5 mm and 2 % of the depth),
// where a standard step bends 0.7 times: the runs ended 0 and said nothing of it, since the
// end-of-run check of the grid points measured the velocity rules alone. It now measures the
// balance rules too: where the bed bends 3 times the limit are allowed, and a point beyond once
// the limit is named with its figure and the allowance; beyond 3 times the run stops there (a
// sill of 0.32 m: 3.5 times; before, it went on to stop on its sections, 3.7 % over the run, and
// said nothing of the crest). A sill of 0.20 m stays within the limit and says nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/batch.h"
#include "sill_channel.h"

namespace {

struct CrestRow {
  const char* name;
  double scale;        // of the sill's heights
  const char* method;  // F 36
  double low, high;    // the times of the limit the crest point is named with (0 0: not named)
  bool stops;
};

class SillCrest : public ::testing::TestWithParam<CrestRow> {};

// The figure after `key` in the log from `from` on (-1 when absent).
double FigureAfter(const std::string& log, const std::string& key, size_t from) {
  const size_t at = log.find(key, from);
  double v = -1.0;
  if (at == std::string::npos || std::sscanf(log.c_str() + at + key.size(), "%lf", &v) != 1) return -1.0;
  return v;
}

TEST_P(SillCrest, BalanceRulesAreMeasuredWhereTheBedBends) {
  const CrestRow& row = GetParam();
  const std::string dir = MakeTempCase("sill-crest");
  WriteFile(dir + "/koosurf", SillChannelKoosurf(row.scale));
  WriteFile(dir + "/control", std::string("T steady\n") + kSillChannelLines +
                                  "K 1 20000 20\nF 2 YWH\nF 36 2\nF 148 0.7\nG 6 1 0 0 0.5 0.01\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  WriteFile(dir + "/koosurf", ReadFile(dir + "/koosurf.t"));
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  std::remove((dir + "/result.end").c_str());
  WriteFile(dir + "/control", std::string("T crest\n") + kSillChannelLines + "K 1 290 20\nF 33 1.035 30\nF 179 0 0\nF 36 " +
                                  row.method + "\nF 2 YRWH\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string note = "Note in surface_tfs: at the end of the run (300.150000 seconds) grid point 14 ";
  const size_t named = log.find(note);
  if (row.stops) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    const size_t stop = log.find("Error in surface_tfs: at the end of the run (300.150000 seconds) the water surface "
                                 "departs from a smooth shape by ");
    ASSERT_NE(stop, std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find("at grid point 14 ", stop), std::string::npos) << Tail(dir + "/boogie", 1500);
    const double times = FigureAfter(log, "m deep; ", stop);
    EXPECT_GT(times, row.low);
    EXPECT_LT(times, row.high);
    EXPECT_NE(log.find(std::string("the balance of the columns of F 36 ") + row.method + " settles", stop),
              std::string::npos)
        << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  EXPECT_TRUE(FileExists(dir + "/result.end"));
  if (row.high == 0.0) {
    EXPECT_EQ(named, std::string::npos) << Tail(dir + "/boogie", 1500);
    return;
  }
  ASSERT_NE(named, std::string::npos) << Tail(dir + "/boogie", 1500);
  const double times = FigureAfter(log, "m deep; ", named);
  EXPECT_GT(times, row.low);
  EXPECT_LT(times, row.high);
  EXPECT_NE(log.find("within the 3 times allowed where the bed bends", named), std::string::npos)
      << Tail(dir + "/boogie", 1500);
}

const CrestRow kRows[] = {
    {"TopCell16", 1.0, "16", 1.7, 2.1, false},
    {"Column12", 1.0, "12", 1.7, 2.1, false},
    {"TopCell16HigherSill", 0.32 / 0.28, "16", 3.0, 4.0, true},
    {"TopCell16LowerSill", 0.20 / 0.28, "16", 0.0, 0.0, false},
};

INSTANTIATE_TEST_SUITE_P(Sills, SillCrest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
