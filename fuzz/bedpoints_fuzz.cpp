// The bed-point files of the bed interpolation (task V) on the 4 x 3 channel: "geodata" (E
// records; the control reader also takes its water level from it), "geodatk" (numbered
// points), "geodatm" (commas), "geodatn" (blanks) and the raster "lumbrix". The reader takes
// the first of them that exists, so an input names one on its first line, then its text.
#include <string>

#include "grid/interpolate_bed.h"
#include "harness.h"
#include "model/geodata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name, text;
  if (!SplitNamedInput(data, size, {"geodata", "geodatk", "geodatm", "geodatn", "lumbrix"}, &name, &text)) return 0;
  WriteCaseFile(name.c_str(), text);
  RunReading([] {
    ReadControlAndGrid();
    NoGeoPoints = 0;
    InterpolateBed();
  });
  RemoveCaseFile(name.c_str());
  return 0;
}
