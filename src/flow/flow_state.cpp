#include "flow/flow_state.h"

#include "control/params.h"

double KinenRelaxation = 1.0;
double EpsilonRelaxation = 1.0;
double Kappa = 0.4;
int CyclicCount = 0;

namespace {

double Clamped(double value, double floor) { return (value > floor && value < 2.0) ? value : floor; }

}  // namespace

void SetRelaxationFactors() {
  VelocityRelaxation = Clamped(Relaxation[1], 0.001);
  InvVelocityRelaxation = 1.0 / VelocityRelaxation;
  PressureRelaxation = Clamped(Relaxation[4], 0.001);
  KinenRelaxation = Clamped(Relaxation[5], 0.01);
  EpsilonRelaxation = Clamped(Relaxation[6], 0.01);
}

SeriesPoint SeriesPosition(const double* times, int n, double t) {
  if (!times || n < 1) return {-1, -1, 0.0};
  if (n == 1) return {0, 0, 0.0};
  int i = n;
  for (int k = 1; k <= n - 1; ++k)
    if (times[k] > t) {
      i = k;
      break;
    }
  if (i > n - 1) i = n - 1;
  double d = times[i] - t;
  if (d < 0.0) d = 0.0;
  return {i - 1, i, d / (times[i] - times[i - 1] + 1e-20)};
}
