// The grid reader on one "unstruc" per input, with the harness's control read first as a run
// does; the unstructured arrays are made by the first reading and kept.
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness();
  WriteCaseFile("control", HarnessControl());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteCaseFile("unstruc", data, size);
  RunReading(ReadControlAndGrid);
  return 0;
}
