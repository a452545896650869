// The one way the process ends: flush what is buffered, then leave without running
// static destructors (worker threads may still be running).
#pragma once

[[noreturn]] void EndProcess(int code);

// Takes the log "boogie" for good (it lives with the log writer): waits until a line being
// written is whole, after which no thread writes to the log again. Only EndProcess calls it.
void HoldLogForProcessEnd();

// Tests may replace the final exit (for instance to observe the code in-process).
using EndProcessHook = void (*)(int code);
void SetEndProcessHook(EndProcessHook hook);
