// The restart files of task O on the 4 x 3 channel: "compres" (the water-quality constituents
// of F 50), "con2res" (the suspended-sediment concentrations of F 37) and "fracres" (the bed
// layers). An input is the file's name on its first line, then its text.
#include <string>

#include "harness.h"
#include "output/restart_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name, text;
  if (!SplitNamedInput(data, size, {"compres", "con2res", "fracres"}, &name, &text)) return 0;
  ReadNamedCaseFile(name, text, name == "compres" ? "F 50 1\n" : "S 1 0.0002 0.025\nN 0 1 1.0\nF 37 2\nF 64 11\n", [] {
    ReadControlAndGrid();
    ReadRestartFiles();
  });
  return 0;
}
