// The state a computation keeps from one call to the next in file-level variables of its own
// (first-call marks, sums over the run, values kept from the last iteration). A fresh process
// starts with each at its initial value; a run started again in the same process (the window
// program, an in-process driver) must start from the same values, or it inherits the last
// run's sums and marks and writes other files than a run of its own.
//
// A file with such state registers, beside its definitions, the routine that puts it back:
//   const RunStartReset kFreshRun([] { Sums = 0.0; Started = false; });
// and the run start calls every registered routine once (ResetRegisteredRunState), before
// "control" is read.
#pragma once

class RunStartReset {
 public:
  explicit RunStartReset(void (*reset)());
};

// Runs every registered routine, in the order of registration.
void ResetRegisteredRunState();
