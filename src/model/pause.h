// Pause checkpoints: a worker that reaches checkpoint n waits while PauseFlag holds n.
#pragma once

// Marks the calling thread as the window thread: checkpoints reached there never wait.
void MarkWindowThread();
bool OnWindowThread();
// True when a window thread was marked: a halted worker can be looked at and released there.
bool WindowExists();
// Waits (1 ms sleeps) while PauseFlag == n; on the window thread logs and goes on.
void PauseCheckpoint(int n);
