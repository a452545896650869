// The full-state file "alldata" of task B, read on the 4 x 3 channel's control: grid, fields,
// bed cells and bed layers restored from one file.
#include "grid/read_alldata.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteCaseFile("alldata", data, size);
  RunReading([] {
    ReadControlAndGrid();
    ReadAlldata();
  });
  return 0;
}
