// The one way the process ends: flush what is buffered, then leave without running
// static destructors (worker threads may still be running).
#pragma once

[[noreturn]] void EndProcess(int code);

// Tests may replace the final exit (for instance to observe the code in-process).
using EndProcessHook = void (*)(int code);
void SetEndProcessHook(EndProcessHook hook);
