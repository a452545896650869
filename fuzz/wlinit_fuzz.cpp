// The start levels of the groundwater table, "wlinit" (F 262), read onto the bed cells of the
// 4 x 3 channel as the first groundwater computation reads them.
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "harness.h"
#include "surface/groundwater.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  WriteCaseFile("control", HarnessControl("F 262 1 0\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteCaseFile("wlinit", data, size);
  RunReading([] {
    ReadControlAndGrid();
    metric();
    BedMake();
    ReadWlinit();
  });
  return 0;
}
