#include "flow/components.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "control/timei.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/init_flow.h"
#include "flow/nested_boundary.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "sediment/water_quality.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/file_write.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_state.h"

namespace {

constexpr int kFirstComponentEquation = 8;
// Largest change of a constituent over the last pass of a steady run, relative to its values,
// that counts as converged.
constexpr double kSteadyComponentChange = 1e-3;

bool Transient() { return TimeStep > 1e-8; }

// The central coefficient of every cell: the neighbour sum (with the second-upwind ones when
// the components' scheme is second order), no under-relaxation; plus the storage 1000 V / dt
// in a transient run.
void BuildCentral() {
  const bool second = EquationScheme[kFirstComponentEquation] == 1 && Caee && Cann && Cass && Caww;
  const bool transient = Transient();
  for (int c = 1; c <= NoCells; ++c) {
    double a = Cae[c] + Caw[c] + Cat[c] + Cab[c] + Cas[c] + Can[c];
    if (second) a += Caee[c] + Cann[c] + Cass[c] + Caww[c];
    if (transient) a += 1000.0 * Cvolume[c] / TimeStep;
    Cap[c] = a;
  }
}

// False while a group with faces still holds the unset discharge of a fresh case.
bool GroupDischargesSet() {
  for (int g = 1; g <= 9; ++g)
    if (DischargeGroups[g].surfaces > 0 && GroupDischarge[g] < 0.0) return false;
  return true;
}

void CreateEmptyTimeo() {
  FILE* f = std::fopen("timeo", "w");
  if (!f) OpenFailedExit("timeo");
  std::fclose(f);
}

}  // namespace

void ComputeComponents() {
  if (!LogTry("Started components\n")) {
    SetStatusText("cannot open file 'boogie' ");
    EndProcess(-3);
  }
  metric();
  InitFlowComputation();
  if (FluxesInitialised == 0) {
    ApplyInflowBoundary();
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
  } else if (!GroupDischargesSet()) {
    // Fluxes restored from a restart come without the groups' discharges, and the
    // constituents' inflow terms need them: a discharge left at its unset value would carry
    // the inflow value out of the domain instead of into it.
    SetGroupDischarges();
  }
  FluxesInitialised = 1;
  if (NoConstituents <= 0) Log("Task C: no constituent is set (F 50 is 0); only the coefficients are built\n");

  EquationNo = kFirstComponentEquation;
  ComputeEddyViscosity(FirstCell, LastCell);
  for (int c = FirstCell; c <= LastCell; ++c) Cap[c] = 0.0;
  stimet = 0.0;
  ComputeCoefficients(FirstSurface, LastSurface);
  // No diffusion or convection through the water surface.
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0) Cat[c] = 0.0;
  BuildCentral();
  const bool transient = Transient();
  const int components = Cwq ? NoConstituents : 0;
  if (transient)
    for (int m = 0; m < components; ++m)
      for (int c = 1; c <= NoCells; ++c) Cwq[m][c] = 0.0;
  if (NoNestSurf > 0) ApplyNestedBoundary();
  if (transient && NoTimeoRecords > 0) CreateEmptyTimeo();

  double* const saved = Cf;
  const int steps = transient ? iterGlobalMax : 1;
  // A steady run is one step of NoInnerIter passes: the change of the last pass, over the
  // values it leaves (both summed over the cells by volume), tells whether the passes reached
  // the steady field.
  double lastChange = 0.0;
  std::vector<double> before;
  for (int step = 1; step <= steps; ++step) {
    if (transient) {
      for (int m = 0; m < components; ++m)
        if (Cwq_old && Cwq_old[m])
          for (int c = 1; c <= NoCells; ++c) Cwq_old[m][c] = Cwq[m][c];
      stimet += TimeStep;
    }
    for (int n = 0; n < NoInnerIter; ++n)
      for (int m = 0; m < components; ++m) {
        char text[kStatusTextSize];
        std::snprintf(text, sizeof text, "Loop0 %d %d %d", step, n, m);
        SetStatusText(text);
        EquationNo = kFirstComponentEquation + m;
        if (transient) {
          const double* old = Cwq_old ? Cwq_old[m] : nullptr;
          for (int c = 1; c <= NoCells; ++c) Csource[c] = old ? 1000.0 * Cvolume[c] * old[c] / TimeStep : 0.0;
        } else {
          for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0.0;
        }
        // The sources add to the central coefficient (an inflow's discharge, a fixed value,
        // an implicit sink): every pass starts from the transport coefficients alone, or the
        // inflow term would pile up pass after pass and from one component into the next,
        // and a steady tracer would settle at a fraction of its inflow value.
        BuildCentral();
        AddScalarSources();
        if (NoNestSurf > 0) ApplyNestedBoundary();
        Cf = Cwq[m];
        const bool last = !transient && n == NoInnerIter - 1;
        if (last) before.assign(Cwq[m], Cwq[m] + NoCells + 1);
        SolveCurrentEquation();
        SolveCurrentEquation();
        Cf = saved;
        if (last) {
          double change = 0.0, size = 0.0;
          for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) {
            change += std::fabs(Cwq[m][c] - before[c]) * Cvolume[c];
            size += std::fabs(Cwq[m][c]) * Cvolume[c];
          }
          if (change > 0.0) lastChange = std::max(lastChange, size > 0.0 ? change / size : 1.0);
        }
      }
  }
  if (!transient && components > 0 && !(lastChange < kSteadyComponentChange)) {
    Log("Solution not converged after %d iterations, largest residual %e\n", std::max(NoInnerIter, 0), lastChange);
    Log("Task C: the last of the %d passes (F 33 2nd value) still changed the constituents by %e of their values\n",
        std::max(NoInnerIter, 0), lastChange);
  }
}
