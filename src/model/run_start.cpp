#include "model/run_start.h"

#include <vector>

namespace {
// Made on first use: the registrations run while the program's static data is set up, in no
// fixed order between files.
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

RunStartReset::RunStartReset(void (*reset)()) { Resets().push_back(reset); }

void ResetRegisteredRunState() {
  for (void (*reset)() : Resets()) reset();
}
