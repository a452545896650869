// Files of operations on the 4 x 3 channel: "bagger" (the dredging and dumping operations of
// F 386, read on the first call of the dredging), "stlfile.stl" (task P's conversion into bed
// points and vegetation) and "weir.txt" (task Z's weir surface). An input is the file's name
// on its first line, then its text.
#include <string>

#include "control/params.h"
#include "gridgen/stl_conversion.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "harness.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "morphology/dredging.h"
#include "output/weir_stl.h"

namespace {

std::string name;

void ReadOperations() {
  ReadControlAndGrid();
  metric();
  BedMake();
  if (name == "bagger") {
    DredgeOperations = -1;
    TimeStep = 1.0;
    stimet = 1.0;
    ComputeDredging();
  } else if (name == "stlfile.stl") {
    ConvertStlToVegdata();
  } else {
    WriteWeirStl();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!SplitNamedInput(data, size, {"bagger", "stlfile.stl", "weir.txt"}, &name, &text)) return 0;
  ReadNamedCaseFile(name, text, name == "bagger" ? "S 1 0.0002 0.025\nN 0 1 1.0\nF 37 2\nF 64 11\nF 386 1 2\n" : "",
                    ReadOperations);
  return 0;
}
