// Wind stress at the water surface: the wind of the time series or of F 52, the drag law
// of F 73, and the terms of U, V, k and epsilon in the top cells.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/sources.h"

void CurrentWind(double* speed, double* dx, double* dy) {
  const int n = NoTimeiSteps;
  if (n > 0 && TimeiTime && TimeiWind) {
    double v[3];
    if (n == 1) {
      // A single step gives its own wind.
      for (int k = 0; k < 3; ++k) v[k] = TimeiWind[0][k];
    } else {
      int i = n - 1;
      for (int s = 1; s <= n - 1; ++s)
        if (TimeiTime[s] > stimet) {
          i = s;
          break;
        }
      const double w = std::max(TimeiTime[i] - stimet, 0.0) / (TimeiTime[i] - TimeiTime[i - 1] + 1e-20);
      for (int k = 0; k < 3; ++k) v[k] = w * TimeiWind[i - 1][k] + (1.0 - w) * TimeiWind[i][k];
    }
    *speed = v[0];
    *dx = v[1];
    *dy = v[2];
  } else {
    *speed = Wind[0];
    *dx = Wind[1];
    *dy = Wind[2];
  }
}

double WindDrag(double W) {
  switch (F73Option) {
    case 0:
      if (W > 5.6) {
        const double r = 1.0 - 5.6 / W;
        return W * W * (1.0 + 1.9 * r * r);
      }
      return W * W;
    case 1:
      return 1.1 * W * W;
    case 2:
      if (W < 1.0) return 1.25 * std::pow(W, 1.5);
      if (W < 15.0) return 0.5 * std::pow(W, 2.5);
      return 2.6 * W * W;
    default:
      return W;
  }
}

void AddWindStress(int equation) {
  if (equation == 3) return;
  double W, dx, dy;
  CurrentWind(&W, &dx, &dy);
  const double D = WindDrag(W);
  const double ks = 1.9999799999999998e-06 * D;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Ccellt[c] != 0) continue;
    const double A = Fareas[Csurft[c]];
    switch (equation) {
      case 1: Csource[c] += dx * 0.0012 * D * A; break;
      case 2: Csource[c] += dy * 0.0012 * D * A; break;
      case 5:
        Cap[c] += 1e30;
        Csource[c] += ks * 1e30;
        break;
      case 6:
        Cap[c] += 1e30;
        Csource[c] += 0.164317 * 2.5 * std::pow(ks, 1.5) / (Ckdist[c] + 1e-20) * 1e30;
        break;
      default:
        return;
    }
  }
}


// The wind holds k and epsilon of every top cell at its own values, whatever turbulence the
// flow below carries. A river's flow brings more: on drawn river beds with banks the 5 m/s
// wind held the top cells at 5.0e-05 m2/s2, an eighth of the inflow's k, and the flow diverged
// within 30 iterations where the same flow without that hold converged (with the wind's force
// on the velocities kept).
void NoteWindHoldOnDivergence() {
  double W, dx, dy;
  CurrentWind(&W, &dx, &dy);
  if (!(W > 1e-10)) return;
  const double ks = 1.9999799999999998e-06 * WindDrag(W);
  double inflow = 0.0;
  for (int g = 1; g < kDischargeGroups; ++g)
    if (DischargeGroups[g].inflow == 1 && std::fabs(DischargeGroups[g].discharge) > 1e-20)
      inflow = std::max(inflow, DischargeGroups[g].kinen);
  Log("F 52: the wind of %g m/s (F 73 %d) holds k in every top cell at %.2e m2/s2 and epsilon at 0.41 k^1.5 over "
      "the cell's half height, whatever turbulence the flow below carries",
      W, F73Option, ks);
  if (inflow > ks)
    Log(" (the inflow brings k = %.2e m2/s2, %.1f times as much): the top cells' eddy viscosity is held below the "
        "flow's own, which can make the flow diverge",
        inflow, inflow / ks);
  Log("\n");
}
