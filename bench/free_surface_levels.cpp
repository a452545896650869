// The water-flow run of korvu-batch followed by the water levels it ends with. Runs the task
// letters of "control" in the current directory (they must not end the process: no X), then
// prints "iter N" and one line "level i j bed level" for every grid point of block 1, and
// exits with the run's exit code.
#include <cstdio>

#include "run_in_process.h"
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
  }
  std::fflush(stdout);
  EndProcess(result);
}
