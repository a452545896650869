// The water-flow run of korvu-batch followed by the discharge that every cross-section of a
// generated grid carries. Runs the task letters of "control" in the current directory (they
// must not end the process: no X), then prints
//   sections N largest_discharge_error E
// where E is the largest |section discharge - group 1 discharge| / group 1 discharge over the
// grid lines between the columns of block 1 (inlet and outlet left out: the groups set them),
// and exits with the run's exit code.
#include <cmath>
#include <cstdio>

#include "flow/section_helpers.h"
#include "run_in_process.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/process.h"
#include "model/runstate.h"

int main(int /*argc*/, char** argv) {
  const int result = RunTasksInProcess(argv);
  const double q = std::fabs(DischargeGroups[1].discharge);  // l/s = kg/s
  double largest = -1.0;
  int sections = 0;
  if (NoBlocks >= 1 && q > 0.0) {
    const BlockRecord& b = BlockTable[1];
    for (int i = b.istart; i < b.iend; ++i) {
      const double sum = SectionFlux(i);
      largest = std::fmax(largest, std::fabs(sum - q) / q);
      ++sections;
    }
  }
  std::printf("sections %d largest_discharge_error %.3e\n", sections, largest);
  std::fflush(stdout);
  EndProcess(result);
}
