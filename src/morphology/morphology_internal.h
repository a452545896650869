// State of one morphology run shared by its set-up, its time steps and its end: what the
// set-up computes once and the per-step parts read.
#pragma once

#include <cstdio>

#include "morphology/bed_change_variants.h"

namespace morphology {

// The fixed quartz density of the end-of-run mass, kg/m3.
constexpr double kQuartzDensity = 2650.0;

struct RunState {
  double maxgrain = 0.0;       // reference grain size: F 106 when positive, else the largest diameter
  int groups = 1;              // block groups of G 25 (at least 1)
  double start_volume = 0.0;   // grid volume at the start (reservoir stop)
  double* saved_cf = nullptr;  // Cf at entry, restored after the sediment solve
  FILE* bootimeo = nullptr;    // kept open through the run with F 1 H
  double marks[53] = {};       // wall-clock marks of the phases (F 1 P)
  double water_time = 0.0, sediment_time = 0.0, slide_time = 0.0;
};

extern RunState Run;

// Every n steps: the floating-point remainder of Iter / n below 0.001 (never for n = 0).
bool EveryStep(double n);

// The set-up of a run: resets, series files, checks, bed-layer stack, mass start values and
// the log header. Ends the process on the failures of the set-up.
void SetUpRun();
// The end of a run: the summary in "boogie", "con2res.new", the end outputs; clears
// SedimentRunning.
void EndRun();

// Mean over the four corner points (i, j), (i-1, j), (i-1, j-1), (i, j-1) of a plane.
double CornerMean(double** plane, int i, int j);
double CornerBedLevel(int i, int j);

}  // namespace morphology
