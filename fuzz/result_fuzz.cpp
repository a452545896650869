// The result file of task R on the 4 x 3 channel: the text "result", or the binary "resultb"
// of F 48 15 (first line of the input), restored onto the grid just read.
#include <string>

#include "harness.h"
#include "output/output.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name, text;
  if (!SplitNamedInput(data, size, {"result", "resultb"}, &name, &text)) return 0;
  WriteCaseFile("control", HarnessControl(name == "resultb" ? "F 48 15\n" : ""));
  WriteCaseFile(name.c_str(), text);
  RunReading([] {
    ReadControlAndGrid();
    readres();
  });
  RemoveCaseFile(name.c_str());
  return 0;
}
