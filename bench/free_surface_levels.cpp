// The water-flow run of korvu-batch followed by the water levels it ends with. Runs the task
// letters of "control" in the current directory (they must not end the process: no X), then
// prints "iter N", one line "level i j bed level" for every grid point of block 1 and one
// line "ptop i x p" for the top cell of every water column (its grid line, centre and
// pressure), and exits with the run's exit code.
#include <cstdio>

#include "run_in_process.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "control/params.h"

int main(int /*argc*/, char** argv) {
  const int result = RunTasksInProcess(argv);
  std::printf("iter %d\n", Iter.load());
  if (NoBlocks >= 1 && zval) {
    const BlockRecord& b = BlockTable[1];
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j)
        std::printf("level %d %d %.6f %.6f\n", i, j, zval[i][j][1], zval[i][j][znumber]);
    for (int c = 1; c <= NoCells; ++c)
      if (Ccellt[c] == 0 && Cbedcell[c] > 0) std::printf("ptop %d %.6f %.6f\n", Bkooi[Cbedcell[c]], Cxcenter[c], Cpres[c]);
  }
  std::fflush(stdout);
  EndProcess(result);
}
