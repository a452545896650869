#include "model/process.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
EndProcessHook end_hook = nullptr;
}

void SetEndProcessHook(EndProcessHook hook) { end_hook = hook; }

void EndProcess(int code) {
  std::fflush(nullptr);
  if (end_hook) end_hook(code);
  _exit(code);
}
