/*
 * Reads the shared run flags to tell whether a worker is alive, held or computing, each test
 * building on the one before, and puts the outcome of the last flow run into words.
 */
#include "gui/shell/run_guard.h"

#include <cstdio>

#include "flow/driver_state.h"
#include "run/runstart.h"
#include "model/pause.h"
#include "model/params_f001_299.h"
#include "model/runstate.h"

bool WorkerAlive() { return InitialFinished.load() == 0 || ComputingFlag.load() != 0; }

bool WorkerHeld() {
  // The hold counts only while PauseFlag still names that checkpoint: with PauseHeld 2 and
  // PauseFlag changed to 0, the worker counts as computing at once.
  const int held = PauseHeld.load();
  return WorkerAlive() && held != 0 && PauseFlag.load() == held;
}

bool WorkerComputing() { return WorkerAlive() && !WorkerHeld(); }

std::string FlowEndText() {
  char text[128];
  switch (FlowStopReason) {
    case kFlowStopConverged: return "Solution converged";
    case kFlowStopDiverged: return "Solution diverged";
    case kFlowStopContinuity: return "Solution stopped: error in continuity";
    case kFlowStopDebug: return "Solution stopped for debug info";
    default: break;
  }
  // A transient run does not converge: it ends after its time steps.
  if (TimeStep > 1e-8)
    std::snprintf(text, sizeof text, "Transient computation finished after %d time steps", Iter.load());
  else
    std::snprintf(text, sizeof text, "Solution not converged after %d iterations", Iter.load());
  return text;
}
