#include "model/pause.h"

#include <chrono>
#include <thread>

#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {
std::thread::id window_thread_id;
bool window_thread_set = false;
}  // namespace

std::atomic<int> PauseHeld{0};

void MarkWindowThread() {
  window_thread_id = std::this_thread::get_id();
  window_thread_set = true;
}

bool WindowExists() { return window_thread_set; }

bool OnWindowThread() { return window_thread_set && std::this_thread::get_id() == window_thread_id; }

namespace {

// True when the checkpoint must not wait: on the window thread, or when no window exists to
// release it.
bool PassCheckpoint(int n) {
  if (OnWindowThread()) {
    LogTry("Pause at checkpoint %d ignored on the window thread\n", n);
    return true;
  }
  if (!WindowExists()) {
    static std::atomic<int> told{0};
    if (told.exchange(1) == 0) LogTry("Pause at checkpoint %d ignored: no window to release it\n", n);
    return true;
  }
  return false;
}

}  // namespace

void PauseCheckpoint(int n) {
  if (PauseFlag.load() != n) return;
  if (PassCheckpoint(n)) return;
  PauseHeld = n;
  while (PauseFlag.load() == n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  PauseHeld = 0;
}

void PauseCheckpointWithText(int n, const char* text) {
  if (PauseFlag.load() != n) return;
  if (PassCheckpoint(n)) return;
  PauseHeld = n;
  for (long pass = 1; PauseFlag.load() == n; ++pass) {
    // Shown at once, so that a held run does not look hung, and again now and then in case
    // another routine wrote the status meanwhile.
    if (pass == 1 || pass % 100000 == 0) SetStatusText(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  PauseHeld = 0;
}

void HaltForGood(int flag, const char* text, int batch_code) {
  SetStatusText(text);  // first: whoever sees the flag finds the reason already shown
  PauseFlag = flag;
  if (!WindowExists() || OnWindowThread()) EndProcess(batch_code);
  for (long pass = 1;; ++pass) {
    if (pass % 100000 == 0) SetStatusText(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
