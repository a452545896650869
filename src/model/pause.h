// Pause checkpoints: a worker that reaches checkpoint n waits while PauseFlag holds n.
#pragma once
#include <atomic>

// Marks the calling thread as the window thread: checkpoints reached there never wait.
void MarkWindowThread();
bool OnWindowThread();
// True when a window thread was marked: a halted worker can be looked at and released there.
bool WindowExists();
// Waits (1 ms sleeps) while PauseFlag == n; on the window thread logs and goes on. Without
// a window (the batch program) nobody could release the wait: the checkpoint is passed with
// one log line.
void PauseCheckpoint(int n);
// The same for a checkpoint that shows its text: every 100000 passes of the wait the text is
// copied into the status line.
void PauseCheckpointWithText(int n, const char* text);
// The checkpoint at which a worker now waits, 0 while none waits. A worker held there
// touches no model array until PauseFlag changes, so the window may write files from them.
extern std::atomic<int> PauseHeld;

// A halt that only the user can end: PauseFlag = flag and the text in the status line. A worker
// of the window program stays there, so the state can be looked at in the window; without a
// window, or on the window thread, the run ends at once with batch_code.
[[noreturn]] void HaltForGood(int flag, const char* text, int batch_code);
