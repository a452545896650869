#include "output/out_file.h"

#include <cmath>
#include <cstdarg>

#include "model/log.h"

void OutFile::Print(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(f, fmt, ap);
  va_end(ap);
}

double OutFile::Value(double v) {
  if (std::isfinite(v)) return v;
  if (!warned) {
    warned = true;
    Log("Warning: values that are not finite numbers were written as 0 in the file '%s'\n", name.c_str());
  }
  return 0.0;
}

void OutFile::Close() {
  if (f) std::fclose(f);
  f = nullptr;
}
