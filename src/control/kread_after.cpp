// The steps of the control reader after its main loop.
#include <omp.h>

#include "control/kread.h"
#include "control/params.h"
#include "control/threads.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

void FinishControlReading() {
  // Without F 206 the parallel runtime runs one thread.
  ApplyParallelSettings();

  if (AllocateStructuredArrays() != 0) {
    Log("Could not allocate enough memory");
    EndProcess(-3);
  }
  Log("%s\n\n", GetTitle().c_str());
}
