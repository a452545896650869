#include "output/file_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "control/params.h"
#include "model/file_write.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {
constexpr int kLastNumber = 999998;
}

std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string NumberedName(const std::string& prefix, int width, const std::string& suffix, int n) {
  return prefix + Format("%0*d", width, n) + suffix;
}

std::string FirstFreeName(const std::string& prefix, int width, const std::string& suffix) {
  for (int n = 0; n < kLastNumber; ++n) {
    const std::string name = NumberedName(prefix, width, suffix, n);
    // Free only when no file of that name exists: a file that cannot be read (no permission)
    // is still a file of the series and is never overwritten, and so is a link, also one whose
    // target is gone (the name is taken; writing through it would create the target instead).
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
  }
  return NumberedName(prefix, width, suffix, kLastNumber);
}

FILE* CreateOrExit(const std::string& name, const char* mode) {
  FILE* f = std::fopen(name.c_str(), mode);
  if (f) return f;
  OpenFailedExit(name);
}

FILE* CreateWholeOrExit(const std::string& name, std::string* temp, const char* mode) {
  FILE* f = OpenWhole(name, temp, mode);
  if (f) return f;
  // The user knows the file by its own name, not by the temporary one it is written under.
  const int reason = errno;
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode))
    LogTry("The file '%s' is written under the name '%s' first, which cannot be created: %s\n", name.c_str(),
           temp->c_str(), std::strerror(reason));
  OpenFailedExit(name);
}

FILE* CreateNumberedOrExit(const std::string& prefix, int width, const std::string& suffix,
                           std::string* name, const char* mode) {
  std::string n = FirstFreeName(prefix, width, suffix);
  if (name) *name = n;
  return CreateOrExit(n, mode);
}

bool NumberedOutput() { return P10Option != 0 || P15Option != 0; }
