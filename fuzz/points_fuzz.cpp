// Files of points and columns read on the 4 x 3 channel: "interpol" (the output points of the
// interres series), "bedrough" (the roughness heights of the columns, F 90), "bedangle" (the slope parameters of F 274, read with the grid), "vegdata"
// (the vegetation of F 115, read by the first drag assembly) and "cohesion" (F 385 2, read when
// a sediment run starts). An input is the file's name on its first line, then its text.
#include <string>

#include "control/params.h"
#include "flow/vegetation.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "grid/references.h"
#include "harness.h"
#include "model/arrays.h"
#include "model/bedcells.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "output/interpol.h"
#include "sediment/cohesion.h"

namespace {

std::string name;

void ReadPoints() {
  ReadControlAndGrid();
  metric();
  BedMake();
  if (name == "interpol") {
    NoInterpolPoints = -1;
    ReadInterpolPoints();
  } else if (name == "vegdata") {
    VegdataRead = 0;
    EquationNo = 1;
    ApplyVegetation();
  } else if (name == "cohesion") {
    InitCohesion();
  } else if (name == "bedrough") {
    ReadBedrough();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!SplitNamedInput(data, size, {"interpol", "bedangle", "vegdata", "cohesion", "bedrough"}, &name, &text)) return 0;
  std::string extra;
  if (name == "bedangle") extra = "F 274 1\n";
  if (name == "bedrough") extra = "F 90 1\n";
  if (name == "vegdata") extra = "F 115 1\nF 201 1 3 1\n";
  if (name == "cohesion") extra = "S 1 0.0002 0.025\nN 0 1 1.0\nF 37 2\nF 64 11\nF 385 2 0.0\n";
  ReadNamedCaseFile(name, text, extra, ReadPoints);
  return 0;
}
