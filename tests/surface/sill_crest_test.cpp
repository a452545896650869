// The balance rules over a sill crest, at the end of a run. The sill channel of the held-level
// tests (150 m x 8 m, 26 x 5 grid points 6 m x 2 m apart, slope 1/1000, Strickler 45, 3.5 m3/s,
// a sill 0.14/0.28/0.28/0.14 m high on the grid lines 12 to 15, the outlet 0.90 m deep, free or
// held by a "timei" level), continuing its steady F 36 2 flow for 300 s of 1.035 s steps (0.9 of
// the wave limit). A standard step of the energy equation (one level across, Strickler's
// panels, up from the outflow line) bends over the crest too: at the line after the crest
// (i = 14) it stands 0.73 cm under the mean of its neighbours (our own step, written apart from
// the program). The balance of the columns settles there 1.97 cm under it (F 36 16; 12 alike),
// 1.2 times the limit of a smooth surface (the larger of 5 mm and 2 % of the depth) beyond the
// step's own bend, and the runs ended 0 with a note. They now stop with -1 and no result, naming
// the method, the point, the step's bend and the figure; a lower sill (0.20 m: 0.66 times the
// limit from a smooth surface) ends 0 and says nothing, one of 0.24 m names its crest point with
// the step's bend (within once the limit beyond it), and the plane bed without the sill, its
// outlet held, ends 0 and says nothing. Over the sill of 0.24 m the sections swing through 2 % of
// the inflow to the end (the worst line 2.2 % at 261 s, 2.3 % at 275 s, 0.5 % at the last step):
// that run names its crest and then stops on the swing of its sections, with no result.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/batch.h"
#include "sill_channel.h"

namespace {

enum class Crest { kStops, kNamed, kSilent };

struct CrestRow {
  const char* name;
  double scale;        // of the sill's heights
  const char* method;  // F 36
  bool held;           // the outlet held at 10.75 m by "timei"
  Crest outcome;
  double low, high;  // the times of the limit the crest point lies off the step's own bend
  double bend13, bend14;  // m, our own standard step under the mean of its neighbours at i = 13, 14
  bool swings = false;    // the sections swing beyond 2 % in the last minute: the run stops on them
};

class SillCrest : public ::testing::TestWithParam<CrestRow> {};

// The figure after `key` in the log from `from` on (-1 when absent).
double FigureAfter(const std::string& log, const std::string& key, size_t from) {
  const size_t at = log.find(key, from);
  double v = -1.0;
  if (at == std::string::npos || std::sscanf(log.c_str() + at + key.size(), "%lf", &v) != 1) return -1.0;
  return v;
}

TEST_P(SillCrest, BalanceRulesAreMeasuredFromAStandardStepsBend) {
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
  if (row.held)
    WriteFile(dir + "/timei", "D 0 3.5 3.5 0 0 0 0 0 0 0 10.7500\nD 100000 3.5 3.5 0 0 0 0 0 0 0 10.7500\n");
  WriteFile(dir + "/control", std::string("T crest\n") + kSillChannelLines + "K 1 290 20\nF 33 1.035 30\nF 179 0 0\nF 36 " +
                                  row.method + "\nF 2 YRWH\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string end = "at the end of the run (300.150000 seconds) ";
  if (row.outcome == Crest::kStops) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    const size_t stop = log.find("Error in surface_tfs: " + end + "of F 36 = " + row.method + " grid point 1");
    ASSERT_NE(stop, std::string::npos) << Tail(dir + "/boogie", 1500);
    const bool at13 = log.compare(stop + log.substr(stop).find("grid point 1") + 12, 1, "3") == 0;
    const bool at14 = log.compare(stop + log.substr(stop).find("grid point 1") + 12, 1, "4") == 0;
    EXPECT_TRUE(at13 || at14) << log.substr(stop, 200);  // a crest line
    EXPECT_GT(FigureAfter(log, "up from the outflow line's ", stop), 10.7) << log.substr(stop, 700);
    const double stepBend = FigureAfter(log, "m) stands ", stop);
    EXPECT_NEAR(stepBend, at13 ? row.bend13 : row.bend14, 0.0007) << log.substr(stop, 700);
    const double times = FigureAfter(log, "off the step's own bend, ", stop);
    EXPECT_GT(times, row.low) << log.substr(stop, 700);
    EXPECT_LT(times, row.high) << log.substr(stop, 700);
    EXPECT_NE(log.find("no result is written. Take finer columns over the sill", stop), std::string::npos);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  if (row.swings) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    const size_t swing = log.find("Error in surface_tfs: " + end + "F 36 = " + row.method +
                                  " does not keep the discharge of the sections: in its time step ending at ");
    ASSERT_NE(swing, std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_GT(FigureAfter(log, "in its time step ending at ", swing), 300.15 - 60.0);
    EXPECT_NE(log.find("the phase of the swing the run ends on", swing), std::string::npos) << log.substr(swing, 900);
  } else {
    EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    EXPECT_TRUE(FileExists(dir + "/result.end"));
  }
  const size_t named = log.find("Note in surface_tfs: " + end + "grid point 1");
  if (row.outcome == Crest::kSilent) {
    EXPECT_EQ(named, std::string::npos) << log.substr(named == std::string::npos ? 0 : named, 600);
    return;
  }
  ASSERT_NE(named, std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("where a standard step of the energy equation stands ", named), std::string::npos);
  const double times = FigureAfter(log, "m (", log.find("standard step", named));
  EXPECT_GT(times, row.low) << log.substr(named, 600);
  EXPECT_LT(times, row.high) << log.substr(named, 600);
  EXPECT_NE(log.find("within the once allowed", named), std::string::npos);
}

const CrestRow kRows[] = {
    {"TopCell16", 1.0, "16", false, Crest::kStops, 1.05, 1.4, 0.0061, 0.0073},
    {"Column12", 1.0, "12", false, Crest::kStops, 1.05, 1.4, 0.0061, 0.0073},
    {"TopCell16Held", 1.0, "16", true, Crest::kStops, 1.05, 1.4, 0.0061, 0.0073},
    {"TopCell16HigherSill", 0.32 / 0.28, "16", false, Crest::kStops, 1.4, 3.0, 0.0082, 0.0103},
    {"TopCell16SillOf24cm", 0.24 / 0.28, "16", false, Crest::kNamed, 0.3, 1.0, 0.0, 0.0, true},
    {"TopCell16LowerSill", 0.20 / 0.28, "16", false, Crest::kSilent, 0.0, 0.0, 0.0, 0.0},
    {"TopCell16PlaneBedHeld", 0.0, "16", true, Crest::kSilent, 0.0, 0.0, 0.0, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Sills, SillCrest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
