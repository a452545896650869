// The control reader on one "control" per input, after a first reading of the harness's own
// control has made the structured arrays (a later, larger G 1 is refused against them).
#include "control/kread.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness();
  WriteCaseFile("control", HarnessControl());
  RunReading(kread);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteCaseFile("control", data, size);
  RunReading(kread);
  return 0;
}
