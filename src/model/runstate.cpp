/*
 * Holds the run state that workers and the window thread exchange, each value starting as "nothing
 * loaded, nothing running". Flags and progress numbers are atomics and need no lock. The status
 * texts and the title are character arrays, so their setters and getters copy them whole under one
 * mutex. FracresRead, the strings and the vector have neither protection.
 */
#include "model/runstate.h"

#include <cstring>
#include <mutex>

std::atomic<int> PauseFlag{0};
std::atomic<int> ComputingFlag{0};
std::atomic<int> GridLoaded{0};
std::atomic<int> SedimentRunning{0};
std::atomic<int> ComponentsRunning{0};
std::atomic<int> RegridPending{0};
std::atomic<int> FlowSlideFlag{0};
std::atomic<int> MPISplitTask{0};
std::atomic<int> Iter{0};
std::atomic<int> ErrorBreak{0};
std::atomic<int> MetricDone{0};
std::atomic<int> SaveColumnsFlag{0};
std::atomic<int> RegridFieldsFlag{0};
std::atomic<int> RestartLoaded{0};
std::atomic<int> RestartFluxesRead{0};
std::atomic<int> RestartReadFailed{0};
std::atomic<int> ResultFileRead{0};
std::atomic<double> ResultFileTime{-1.0};
std::atomic<int> ResultFilePressure{-1};
std::atomic<int> ResultFileLevelRule{-1};
std::atomic<int> AlldataLoaded{0};
int FracresRead = 0;
std::string BedresPointFile;
std::string RestartOtherBedRule;
std::vector<long> BedresPointPosition;

std::atomic<double> stimet{0.0};
std::atomic<double> MaxResidual[7] = {0, 0, 0, 0, 0, 0, 0};
char Title[80] = {0};

namespace {
std::mutex text_mutex;
char status_text[kStatusTextSize] = {0};
char routine_text[kRoutineTextSize] = {0};
char write_reason_text[kWriteReasonTextSize] = {0};

// Cuts text to size - 1 characters, so a 232-byte buffer keeps at most 231; null clears it.
// strncpy adds no terminator when it cuts, hence the explicit zero.
void CopyText(char* dest, size_t size, const char* text) {
  std::lock_guard<std::mutex> lock(text_mutex);
  std::strncpy(dest, text ? text : "", size - 1);
  dest[size - 1] = '\0';
}
// The returned string is built before the lock is released, so callers never hold a pointer into a
// changing buffer.
std::string ReadText(const char* src) {
  std::lock_guard<std::mutex> lock(text_mutex);
  return std::string(src);
}
}  // namespace

void SetStatusText(const char* text) { CopyText(status_text, sizeof status_text, text); }
void SetRoutineText(const char* text) { CopyText(routine_text, sizeof routine_text, text); }
void SetWriteReasonText(const char* text) { CopyText(write_reason_text, sizeof write_reason_text, text); }
std::string GetStatusText() { return ReadText(status_text); }
std::string GetRoutineText() { return ReadText(routine_text); }
std::string GetWriteReasonText() { return ReadText(write_reason_text); }

std::string GetTitle() {
  std::lock_guard<std::mutex> lock(text_mutex);
  char buf[80];
  // Skips position 0: Title[1..79] lands in buf[0..78], and the zero at buf[78] bounds the string.
  std::memcpy(buf, Title + 1, 79);
  buf[78] = '\0';
  return std::string(buf);
}

void SetTitleChars(const char* chars80) {
  std::lock_guard<std::mutex> lock(text_mutex);
  // Copies 80 bytes whatever they contain, so chars80 must have that many readable, even for a
  // short title.
  std::memcpy(Title, chars80, 80);
  std::memset(Title + 70, 0, 10);
}
