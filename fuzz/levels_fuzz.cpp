// The level files of the structured grid, read after the grid file of a 4 x 3 channel. An input
// is the file's name on its first line ("koordina", "koomink" or "koomin"), then its text.
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name, text;
  if (!SplitNamedInput(data, size, {"koordina", "koomink", "koomin"}, &name, &text)) return 0;
  WriteCaseFile(name.c_str(), text);
  RunReading(ReadControlAndGrid);
  RemoveCaseFile(name.c_str());
  return 0;
}
