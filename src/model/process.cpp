#include "model/process.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
EndProcessHook end_hook = nullptr;
}

void SetEndProcessHook(EndProcessHook hook) { end_hook = hook; }

void EndProcess(int code) {
  // A worker may be writing a line to "boogie" right now: let it finish, keep every other
  // writer out, then leave without static destructors (workers may still be running).
  std::fflush(nullptr);
  if (end_hook) end_hook(code);
  HoldLogForProcessEnd();
  std::fflush(nullptr);
  _exit(code);
}
