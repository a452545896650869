// A level that "timei" holds at the outlet (or the inflow) of a transient run. A channel of 40 m
// x 6 m (11 x 4 grid points 4 m x 2 m apart, bed slope 1/1000, Strickler 50), started at rest
// 0.60 m deep parallel to its bed, 2 m3/s in and out, the reference cell of G 6, 40 steps of
// 0.5 s; the series holds the outlet 0.25 m above the start's level there (the reach fills
// through its outlet), 0.20 m under it (it drains through it) or at it, or the inflow 0.25 m
// above the start's level there.
// - The flux level change (F 36 5) moves each column by the water its sides carry and takes no
//   level from the series: its runs ended 0 with the line where they started, 0.25 m under or
//   0.20 m above the level held. They now stop with the method and both levels; held at the
//   start's level the run ends 0 as before.
// - The surface-cell rules (F 36 16) set the line to the level held and book the water
//   that lets in or out of the grid as water of the held level. That water is the flow's, not
//   made: a 1-D shallow-water computation of the same reach (rectangular section, walls
//   counted in the hydraulic radius, 160 cells, HLL fluxes) gains 102.5 m3 in the 20 s with the
//   outlet 0.25 m higher (a bore runs up the reach from the outlet) and loses 14.86 m3 with it
//   0.20 m lower; F 36 16 gains 86.5 m3 and loses 14.90 m3, all of it booked as the held level's.
//   At the inflow the friction-slope rule of F 353 1 (the default) then sets the line from the
//   lines inside it: the run ended 0 with the inflow line 16.5 cm under the level held, and now
//   stops naming the rule; with F 353 0 the line stands at the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "end_levels.h"

namespace {

constexpr double kStartDepth = 0.60;
constexpr double kOutletBed = 9.4 - 0.001 * 40.0;

std::string Koosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 11; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = (i - 1) * 4.0, bed = 9.4 - 0.001 * x;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, (j - 1) * 2.0, bed, bed + kStartDepth);
      text += line;
    }
  return text;
}

struct HeldRow {
  const char* name;
  const char* method;
  double above;      // the level held over the start's level at the line (m)
  bool inflow;       // the series holds the inflow line (I records), not the outlet (D records)
  const char* stop;  // the end of the stop's message ("": the run ends 0)
  double reference;  // the water the 1-D computation gains in the 20 s (m3; 0: not compared)
};

class HeldBoundaryLevel : public ::testing::TestWithParam<HeldRow> {};

TEST_P(HeldBoundaryLevel, LineStandsAtTheLevelHeldOrTheRunStops) {
  const HeldRow& row = GetParam();
  const std::string dir = MakeTempCase("held-outlet-level");
  WriteFile(dir + "/koosurf", Koosurf());
  const double before = (row.inflow ? 9.4 : kOutletBed) + kStartDepth, held = before + row.above;
  char series[200];
  if (row.inflow)
    std::snprintf(series, sizeof series, "I 0 2 2 %.4f 0\nI 100000 2 2 %.4f 0\n", held, held);
  else
    std::snprintf(series, sizeof series, "D 0 2 2 0 0 0 0 0 0 0 %.4f\nD 100000 2 2 0 0 0 0 0 0 0 %.4f\n", held, held);
  WriteFile(dir + "/timei", series);
  WriteFile(dir + "/control", std::string("T held outlet\nG 1 13 6 6 1\nF 314 1 1\nF 237 1 2\nF 237 2 2\nW 1 50\n"
                                          "F 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 91 11 2\n"
                                          "G 6 1 0 0 0.5 0.01\nF 2 YWHX\nF 33 0.5 20\nK 1 40\nF 36 ") +
                                  row.method + "\n");
  const int code = RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  if (*row.stop) {
    EXPECT_EQ(code, ExitStatus(-1)) << Tail(dir + "/boogie", 1500);
    char text[900];
    std::snprintf(text, sizeof text,
                  "Error: at the end of the transient run (20.000000 seconds) the %s line of discharge group %d "
                  "stands at ",
                  row.inflow ? "inflow" : "outflow", row.inflow ? 1 : 2);
    const size_t at = log.find(text);
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
    // The flux level change leaves the line where the start put it.
    if (row.method[0] == '5') {
      std::snprintf(text, sizeof text,
                    "stands at %.4f m (the mean of its 4 wet grid points; %.4f m at the farthest), %.4f m %s the level "
                    "of %.4f m that",
                    before, before, std::fabs(row.above), row.above > 0.0 ? "under" : "above", held);
      EXPECT_NE(log.find(text, at), std::string::npos) << log.substr(at, 600);
    }
    std::snprintf(text, sizeof text, "%.4f m that the series \"timei\" holds there, more than 1 cm: %s", held, row.stop);
    EXPECT_NE(log.find(text, at), std::string::npos) << log.substr(at, 600);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  // Every wet grid point of the line stands at the level held.
  const auto level = EndLevels(dir);
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(level.at({row.inflow ? 1 : 11, j}).second, held, 1e-4) << "j = " << j;
  if (!(row.reference != 0.0)) return;
  // What the grid gained is what the held level let in net, the groups letting in what they let
  // out, and that is the water the 1-D computation gains within a fifth.
  const size_t at = log.find("water budget: the grid gained ");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  double gained = 0.0, start = 0.0, end = 0.0, seconds = 0.0, in = 0.0, out = 0.0, faces = 0.0, heldIn = 0.0,
         heldOut = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "water budget: the grid gained %lf m3 (%lf m3 at the start, %lf m3 at %lf s); the groups let "
                        "in %lf m3 and out %lf m3, the boundary faces %lf m3 net, the held levels let in %lf m3 and "
                        "took out %lf m3",
                        &gained, &start, &end, &seconds, &in, &out, &faces, &heldIn, &heldOut),
            9)
      << log.substr(at, 400);
  EXPECT_NEAR(start, 40.0 * 6.0 * kStartDepth, 1e-3);
  EXPECT_NEAR(in, out, 1e-6);
  EXPECT_NEAR(gained, heldIn - heldOut + faces, 1e-3);
  EXPECT_NEAR(gained, row.reference, 0.2 * std::fabs(row.reference));
}

constexpr const char* kFluxOutlet =
    "F 36 = 5 moves each column by the water its sides carry and takes no level from the series, so the water that "
    "level lets in or out through the outlet is not in the grid; no result is written. Take F 36 16, which holds the "
    "level of the series on the outflow line";
constexpr const char* kFluxInflow =
    "F 36 = 5 moves each column by the water its sides carry and takes no level from the series, so the water that "
    "level lets in or out through the inflow is not in the grid; no result is written. Take F 36 16 with F 353 0, "
    "which holds the level of the series on the inflow line";
constexpr const char* kFrictionSlopeInflow =
    "F 36 = 16 sets the level of the series on the line, and the boundary rule of F 353 1 then sets the line from the "
    "lines inside it; no result is written. Take F 353 0";

const HeldRow kRows[] = {
    {"FluxLevelsFilling", "5", 0.25, false, kFluxOutlet, 0.0},
    {"FluxLevelsDrawdown", "5", -0.20, false, kFluxOutlet, 0.0},
    {"FluxLevelsAtStart", "5", 0.0, false, "", 0.0},
    {"FluxLevelsInflowHeld", "5", 0.25, true, kFluxInflow, 0.0},
    {"SurfaceCellsFilling", "16", 0.25, false, "", 102.5},
    {"SurfaceCellsDrawdown", "16", -0.20, false, "", -14.86},
    {"SurfaceCellsInflowHeld", "16\nF 353 0", 0.25, true, "", 0.0},
    {"SurfaceCellsInflowSetFromInside", "16", 0.25, true, kFrictionSlopeInflow, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Channel, HeldBoundaryLevel, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
