// The time series "timei" of a transient run on the 4 x 3 channel, echoed into "timei.out".
#include "control/timei.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  WriteCaseFile("control", HarnessControl("F 33 10 1\nF 81 10\nF 1 D\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteCaseFile("timei", data, size);
  RunReading([] {
    ReadControlAndGrid();
    ReadTimei();
  });
  return 0;
}
