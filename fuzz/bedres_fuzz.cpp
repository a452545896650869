// The bed restart file "bedres" of task R on the 4 x 3 channel: levels and bed cells restored,
// the grid made again from the levels; no result file beside it.
#include "harness.h"
#include "output/output.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteCaseFile("bedres", data, size);
  RunReading([] {
    ReadControlAndGrid();
    readres();
  });
  return 0;
}
