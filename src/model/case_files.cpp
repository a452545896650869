/*
 * Builds per-case input names: with MPIBlocks 4 and MPISplitTask 0, "control" becomes
 * "control.mpi4".
 */
#include "model/case_files.h"

#include <cstdio>

#include "model/params.h"
#include "model/runstate.h"

void CaseFileName(char* out, int size, const char* stem) {
  if (MPIBlocks != 0 && MPISplitTask == 0)
    std::snprintf(out, size, "%s.mpi%d", stem, MPIBlocks);
  else
    std::snprintf(out, size, "%s", stem);
}
