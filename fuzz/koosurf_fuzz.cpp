// The grid-surface file "koosurf" as task Y reads it, and the grid editor's block files: a
// "koosurf" added as a further block and a nested block "koosurf.nes", each beside a first
// block of 5 x 3 points. Each reading is followed by the grid made from the levels. An input is
// the mode on its first line ("koosurf", "koosurf.add" or "koosurf.nes"), then the file's text.
#include <cstdio>
#include <string>

#include "control/kread.h"
#include "gridgen/gridgen.h"
#include "harness.h"

namespace {

std::string text;

// A block of 5 x 3 grid points, 4 m by 2 m, 1 m deep.
std::string FirstBlock() {
  std::string out;
  char line[160];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 4.0 * (i - 1), 2.0 * (j - 1), 0.0, 1.0);
      out += line;
    }
  return out;
}

void ReadBlockFirst() {
  kread();
  WriteCaseFile("koosurf", FirstBlock());
  ReadKoosurf();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHarness();
  WriteCaseFile("control", HarnessControl());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string mode;
  if (!SplitNamedInput(data, size, {"koosurf", "koosurf.add", "koosurf.nes"}, &mode, &text)) return 0;
  if (mode == "koosurf") {
    WriteCaseFile("koosurf", text);
    RunReading([] {
      kread();
      ReadKoosurf();
      Unstructure();
    });
  } else if (mode == "koosurf.add") {
    RunReading([] {
      ReadBlockFirst();
      WriteCaseFile("koosurf", text);
      AddBlockFromKoosurf();
      Unstructure();
    });
  } else {
    WriteCaseFile("koosurf.nes", text);
    RunReading([] {
      ReadBlockFirst();
      AddNestedFromKoosurf();
      Unstructure();
    });
    RemoveCaseFile("koosurf.nes");
  }
  return 0;
}
