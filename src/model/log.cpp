#include "model/log.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "model/process.h"
#include "model/runstate.h"

namespace {
std::mutex log_mutex;
const char* const kLogName = "boogie";
// The keys of the messages said once in the current log (LogOnce).
std::mutex once_mutex;
std::set<std::string> once_said;
}  // namespace

void HoldLogForProcessEnd() { log_mutex.lock(); }

bool LogTruncate() {
  {
    // A new log says its once-messages again: a case started a second time in the same
    // process (the window program) must find in its "boogie" what the first run was told.
    std::lock_guard<std::mutex> lock(once_mutex);
    once_said.clear();
  }
  std::lock_guard<std::mutex> lock(log_mutex);
  FILE* f = std::fopen(kLogName, "w");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool LogTryV(const char* fmt, va_list ap) {
  std::lock_guard<std::mutex> lock(log_mutex);
  FILE* f = std::fopen(kLogName, "a");
  if (!f) return false;
  // A line that does not reach the disk (a full disk, a file-size limit) is a failed write.
  const bool written = std::vfprintf(f, fmt, ap) >= 0;
  return std::fclose(f) == 0 && written;
}

bool LogTry(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = LogTryV(fmt, ap);
  va_end(ap);
  return ok;
}

namespace {
// A log that could not be written ends the run with -3; the reason goes to standard error,
// the one place left where a batch run can say it.
void EndUnlessLogged(bool ok) {
  if (!ok) {
    SetStatusText("cannot open file 'boogie' ");
    std::fprintf(stderr, "cannot write file '%s'\n", kLogName);
    EndProcess(-3);
  }
}
}  // namespace

void Log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const bool ok = LogTryV(fmt, ap);
  va_end(ap);
  EndUnlessLogged(ok);
}

void LogOnce(const char* key, const char* fmt, ...) {
  {
    std::lock_guard<std::mutex> lock(once_mutex);
    if (!once_said.insert(key).second) return;
  }
  va_list ap;
  va_start(ap, fmt);
  LogTryV(fmt, ap);
  va_end(ap);
}

void LogAndExit(int code, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const bool ok = LogTryV(fmt, ap);
  va_end(ap);
  EndUnlessLogged(ok);
  EndProcess(code);
}
