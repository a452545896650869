// The side files of a case on the 4 x 3 channel: "cyclic", "inflow" and "inspace" (read at the
// end of the control reading) and "bedrough" and "alpha1" (read with the grid file). An input is
// the file's name on its first line, then its text; the control holds the data set that makes
// the program read that file.
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name, text;
  if (!SplitNamedInput(data, size, {"cyclic", "inflow", "inspace", "bedrough", "alpha1"}, &name, &text)) return 0;
  std::string extra;
  if (name == "cyclic") extra = "F 174 1\n";
  if (name == "inspace") extra = "F 294 10\n";
  if (name == "alpha1") extra = "F 349 1\n";
  if (name == "bedrough") extra = "F 90 1\n";
  ReadNamedCaseFile(name, text, extra, ReadControlAndGrid);
  return 0;
}
