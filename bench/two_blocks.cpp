// korvu-batch on a grid of two blocks: the task letters of "control" in the current directory,
// run as korvu-batch runs them, with a second block added from the file "koosurf2" before the
// grid is first generated, as the grid editor's "add block from koosurf" adds it. A batch run
// has no task letter that adds a block, so the option sweep (bench/sweep.py) runs its rows of
// two blocks joined by F 348 through this program.
//
// Block 2 is read from "koosurf2" (the layout of "koosurf"); G 1 must hold both blocks side by
// side in j. The outflow group (group 2) is moved from block 1's last grid line, where the
// default groups put it and where the blocks now meet, to block 2's last grid line, so the water
// enters on block 1's first line and leaves on block 2's last. Exits with the run's exit code.
#include <cstdio>
#include <sys/stat.h>

#include "run_in_process.h"
#include "grid/grid_services.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"

namespace {

bool Exists(const char* name) {
  struct stat st {};
  return stat(name, &st) == 0;
}

// Group 2 along the east grid line of block 2: one point at the middle of every side.
void OutflowOnBlock2() {
  const BlockRecord& r = BlockTable[2];
  DischargeGroup& g = DischargeGroups[2];
  g.xyno = 0;
  for (int j = r.jstart; j <= r.jend && g.xyno < kGroupMaxPoints; ++j, ++g.xyno) {
    g.x[g.xyno] = 0.5 * (xcoord[r.iend][j - 1] + xcoord[r.iend][j]);
    g.y[g.xyno] = 0.5 * (ycoord[r.iend][j - 1] + ycoord[r.iend][j]);
  }
  SetDischargeSurfaces(2);
}

bool added = false;

}  // namespace

extern "C" int __real__Z11Unstructurev();

extern "C" int __wrap__Z11Unstructurev() {
  if (!added && NoBlocks == 1 && Exists("koosurf2")) {
    added = true;
    // The editor's reader takes "koosurf": block 2's file under that name for the moment.
    if (std::rename("koosurf", "koosurf.block1") != 0 || std::rename("koosurf2", "koosurf") != 0) {
      Log("Error: cannot put koosurf2 in the place of koosurf to read block 2\n");
      EndProcess(-3);
    }
    AddBlockFromKoosurf();
    std::rename("koosurf", "koosurf2");
    std::rename("koosurf.block1", "koosurf");
    if (NoBlocks != 2) {
      Log("Error: koosurf2 did not give a second block\n");
      EndProcess(1);
    }
    Log("Block 2 read from koosurf2: grid lines i %d to %d, j %d to %d\n", BlockTable[2].istart - 1,
        BlockTable[2].iend, BlockTable[2].jstart - 1, BlockTable[2].jend);
  }
  const int result = __real__Z11Unstructurev();
  if (added && NoBlocks >= 2) OutflowOnBlock2();
  return result;
}

int main(int /*argc*/, char** argv) { EndProcess(RunTasksInProcess(argv)); }
