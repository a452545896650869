/*
 * Holds values shared by the flow code and derives the working relaxation factors from Relaxation.
 */
#include "flow/flow_state.h"

#include "control/params.h"
#include "model/run_start.h"

double KinenRelaxation = 1.0;
double EpsilonRelaxation = 1.0;
double Kappa = 0.4;
int CyclicCount = 0;

namespace {
const RunStartReset kFreshRun([] {
  KinenRelaxation = EpsilonRelaxation = 1.0;
  Kappa = 0.4;
  CyclicCount = 0;
});
}  // namespace

namespace {

// Both limits are exclusive, and NaN fails the comparisons too: 0.8 stays 0.8, while 2.0 or NaN
// becomes the floor.
double Clamped(double value, double floor) { return (value > floor && value < 2.0) ? value : floor; }

}  // namespace

void SetRelaxationFactors() {
  VelocityRelaxation = Clamped(Relaxation[1], 0.001);
  InvVelocityRelaxation = 1.0 / VelocityRelaxation;
  PressureRelaxation = Clamped(Relaxation[4], 0.001);
  KinenRelaxation = Clamped(Relaxation[5], 0.01);
  EpsilonRelaxation = Clamped(Relaxation[6], 0.01);
}
