// Dune statistics along one longitudinal grid line of the structured grid (F 370): crests and
// troughs of the bed, the height, length and migration speed of the dunes between crests, the
// water depth over them, and two dimensionless mixing measures from the computed flow (the
// vertical exchange K_A and the diffusion alpha). Rows go to "dune" (one per call), "dunediff"
// (one per dune) and the mean vertical profile of the diffusion parameter to "dunevert".
//
// The line is the grid points i = I1..I2 (F 370 2nd, 3rd) of grid line j = J (F 370 4th); a
// point is a crest when no point of the line within W places (F 370 5th) lies higher, a trough
// when none lies lower (a point that is both, on a flat bed, is a trough). The window stops at
// the ends of the line. A dune runs from a crest up to the next crest; the last crest of the
// line starts no dune.
#pragma once

#include <array>
#include <vector>

// Room of the per-point flag tables and of the per-level profile.
constexpr int kDuneLineTable = 9000;
constexpr int kDuneLevelTable = 900;

// State kept between calls for the whole process (the three files are created at the first
// call of the process, not of each run).
extern int DuneCallCount;                                // calls so far; 0 selects the first-call actions
extern int DuneTotal;                                    // dunes counted over all calls
extern double DuneTroughLevel;                           // last trough level (bed minus initial bed) met
extern std::array<int, kDuneLineTable> DuneFlag;         // 1 crest, -1 trough, 0 neither, by the last call
extern std::array<int, kDuneLineTable> DuneFlagOld;      // the flags of the call before
extern std::array<double, kDuneLevelTable> DuneProfileSum;  // per cell level (1 = bottom) the summed diffusion parameter

// The dunes of the last call as measured, before the files round them to six decimals.
struct DuneRecord {
  int crest = 0, next_crest = 0;  // grid points of the line
  double length = 0.0, height = 0.0, depth = 0.0, velocity = 0.0, exchange = 0.0, alpha = 0.0;
};
extern std::vector<DuneRecord> LastDunes;

// The statistics of the morphology loop (every F 370 1st steps when F 370 2nd is positive).
void DuneStatistics();
// The same dunes with exchange coefficients of the velocity, k and epsilon, each weighted by
// the relative vertical gradient of its variable: K_A, K_k and K_eps in "dune".
void DuneStatisticsGradients();
// The same dunes with heights and lengths made dimensionless by the mean depth over each dune
// and a single diffusion measure ddif = mean vertical exchange / (velocity x depth).
void DuneStatisticsSection();
