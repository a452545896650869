// The output writers as the water-flow driver calls them: the dispatcher and the grid and
// full-state files of the diagnostics report.
#pragma once

#if __has_include("output/output.h")
#include "output/output.h"
inline void CallWriteOutputFiles() { WriteOutputFiles(); }
inline void CallWriteUnstruc() { WriteUnstruc(); }
inline void CallWriteAlldataNumbered() { WriteAlldataNumbered(); }
#else
#include "model/log.h"
// Without the writers a call says so once in "boogie"; the computation goes on.
inline void CallWriteOutputFiles() { LogOnce("WriteOutputFiles", "The output files are not available in this build\n"); }
inline void CallWriteUnstruc() { LogOnce("WriteUnstruc", "The grid file writer is not available in this build\n"); }
inline void CallWriteAlldataNumbered() {
  LogOnce("WriteAlldataNumbered", "The full-state file writer is not available in this build\n");
}
#endif
