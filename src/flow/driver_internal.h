// Pieces of one inner iteration of the default water-flow driver.
#pragma once

#include <cmath>

#include "control/params.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "solver/fluxes.h"

namespace flowdriver {

// Arrays that Cf and Cf_old held at driver entry (the pressure-correction arrays).
extern double* EntryCf;
extern double* EntryCfOld;

// The under-relaxed Rhie-Chow smoothing of the face fluxes (solver/fluxes.h) for the driver
// call of a steady rigid-lid flow outside the morphology and slide loops, whose surfaces keep
// their numbers and whose fluxes need not hold between calls; switched off again however the
// call ends. Both 3-D drivers take it: without it the alternative driver settled into a cycle
// on a reach cut by a line left wet at two points (largest residual 4.6e3, where the default
// driver converged in 600 iterations).
struct FaceSmoothingRelaxation {
  explicit FaceSmoothingRelaxation(bool transient)
      : on(!transient && RigidLid() && WaterOnly() && FlowSlideFlag.load() == 0) {
    if (on) RelaxFaceSmoothing(true);
  }
  ~FaceSmoothingRelaxation() {
    if (on) RelaxFaceSmoothing(false);
  }
  FaceSmoothingRelaxation(const FaceSmoothingRelaxation&) = delete;
  FaceSmoothingRelaxation& operator=(const FaceSmoothingRelaxation&) = delete;
  const bool on;
};

inline bool Transient() { return TimeStep > 1e-8; }
// a is a multiple of b (b = 0: never).
inline bool Multiple(double a, double b) { return b != 0.0 && std::fabs(std::fmod(a, b)) < 0.001; }
// A phase runs as a parallel region only with F 206 above 0 and its G 50 switch off
// (`g50` is the 1-based position in G 50; `any` true when any non-zero value makes it serial).
inline bool SerialPhase(int g50, bool any = false) {
  if (NoThreads <= 0) return true;
  const int v = OpenMPOptions[g50 - 1];
  return any ? v != 0 : v == 1;
}

// Adds the neighbour coefficients of every active cell to Cap (second-upwind ones with
// `second`, and the F 137 lists).
void AddNeighbourSums(bool second, bool parallel);
// Residual of the current equation over the active cells: serial or by chunks.
void EquationResidual(bool parallel);

// Momentum step (U, V and W) of inner iteration n.
void MomentumStep(int n);
// Pressure-correction step; returns 1 when the driver must return at once (F 36 = 6).
int PressureCorrectionStep(int n, double previous_resmax);
void SecondCorrector(int n);
void PressureEquationStep(int n);
void VelocityReconstruction();
// k and epsilon, then the water-quality constituents.
void TurbulenceSteps(int n);
void WaterQualityStep(int n);

}  // namespace flowdriver
