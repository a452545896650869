#include "gui/shell/run_guard.h"

#include "run/runstart.h"
#include "model/pause.h"
#include "model/runstate.h"

bool WorkerAlive() { return InitialFinished.load() == 0 || ComputingFlag.load() != 0; }

bool WorkerHeld() {
  const int held = PauseHeld.load();
  return WorkerAlive() && held != 0 && PauseFlag.load() == held;
}

bool WorkerComputing() { return WorkerAlive() && !WorkerHeld(); }
