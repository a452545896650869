/*
 * Checks each print, raw write and close, ending the run on failure except in CloseChecked, which
 * reports it to the caller; with a null f these calls do nothing.
 */
#include "output/out_file.h"

#include <cmath>
#include <cstdarg>

#include "model/log.h"

void OutFile::Print(const char* fmt, ...) {
  if (!f) return;
  va_list ap;
  va_start(ap, fmt);
  const int written = std::vfprintf(f, fmt, ap);
  va_end(ap);
  if (written < 0) Failed();
}

void OutFile::Write(const void* data, size_t size, size_t count) {
  if (!f) return;
  if (std::fwrite(data, size, count, f) != count) Failed();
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
  if (!CloseChecked()) WriteFailedExit(name);
}

bool OutFile::CloseChecked() {
  if (!f) return true;
  FILE* file = f;
  // Cleared before closing, so that the destructor's Close finds nothing left to close.
  f = nullptr;
  return CloseFile(file, name, temp);
}

void OutFile::Failed() {
  if (f) std::fclose(f);
  f = nullptr;
  if (!temp.empty()) std::remove(temp.c_str());
  WriteFailedExit(name);
}
