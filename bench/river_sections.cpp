// The water-flow run of korvu-batch followed by the discharge that every cross-section of a
// generated grid carries. Runs the task letters of "control" in the current directory (they
// must not end the process: no X), then prints
//   sections N largest_discharge_error E lowest L highest H
//   each section, west to east: d1 d2 ...
// where L and H are the smallest and largest section discharge over the group's (-0.05 for
// 5 % less), and E is the largest |section discharge - group 1 discharge| / group 1 discharge over the
// grid lines between the columns of block 1 (inlet and outlet left out: the groups set them),
// and exits with the run's exit code.
#include <cmath>
#include <cstdio>
#include <string>

#include "flow/section_helpers.h"
#include "run_in_process.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/process.h"
#include "model/runstate.h"

int main(int /*argc*/, char** argv) {
  const int result = RunTasksInProcess(argv);
  const double q = std::fabs(DischargeGroups[1].discharge);  // l/s = kg/s
  double largest = -1.0, lowest = 1e300, highest = -1e300;
  int sections = 0;
  std::string each;
  if (NoBlocks >= 1 && q > 0.0) {
    const BlockRecord& b = BlockTable[1];
    for (int i = b.istart; i < b.iend; ++i) {
      const double sum = SectionFlux(i);
      largest = std::fmax(largest, std::fabs(sum - q) / q);
      lowest = std::fmin(lowest, (sum - q) / q);
      highest = std::fmax(highest, (sum - q) / q);
      char text[32];
      std::snprintf(text, sizeof text, " %.4f", (sum - q) / q);
      each += text;
      ++sections;
    }
  }
  std::printf("sections %d largest_discharge_error %.3e lowest %.4f highest %.4f\n", sections, largest, lowest, highest);
  std::printf("each section, west to east:%s\n", each.c_str());
  std::fflush(stdout);
  EndProcess(result);
}
