// A text or binary output file being written: formatted lines, with every real value passed
// through Value() so that no NaN or infinity reaches the file (written as 0, one warning in
// "boogie" per file written). Every write and the close are checked: a file that cannot be
// written whole ends the run with "cannot write file '<name>'" and exit code -3.
//
// A file that a later run reads back (grid, restart and full-state files) is written whole:
// under a temporary name in the same directory, flushed to the disk and renamed over the old
// file only when complete, so that a full disk or a killed run leaves the previous file.
#pragma once
#include <cstdio>
#include <string>

#include "model/file_write.h"

struct OutFile {
  FILE* f = nullptr;
  std::string name;  // the name the file is known by
  std::string temp;  // the temporary name while it is written whole (empty: written in place)
  bool warned = false;

  OutFile(FILE* file, std::string n, std::string t = std::string())
      : f(file), name(std::move(n)), temp(std::move(t)) {}
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  OutFile(OutFile&& o) noexcept : f(o.f), name(std::move(o.name)), temp(std::move(o.temp)), warned(o.warned) {
    o.f = nullptr;
  }
  // A file still open when it goes out of scope is closed (and checked) then.
  ~OutFile() { Close(); }

  void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Raw values (the binary layouts).
  void Write(const void* data, size_t size, size_t count);
  // The value itself when finite, else 0 (and the warning once for this file).
  double Value(double v);
  // Flushes and closes; a file written whole is then renamed over the old one.
  void Close();
  // Close for a writer with a failure rule of its own: false when the file did not reach the
  // disk whole (nothing more is done).
  bool CloseChecked();
  // The file cannot be written: the temporary file is removed, the message goes to "boogie"
  // (standard error when that cannot be written either) and the run ends with -3.
  [[noreturn]] void Failed();
};

// Reads an array element when the array exists and the index lies in 0 .. size-1; else 0.
template <class T>
inline double Get(const T* a, long i, long size) {
  return (a != nullptr && i >= 0 && i < size) ? static_cast<double>(a[i]) : 0.0;
}
template <class T>
inline double Get2(T* const* a, long r, long rows, long i, long size) {
  return (a != nullptr && r >= 0 && r < rows && a[r] != nullptr && i >= 0 && i < size)
             ? static_cast<double>(a[r][i]) : 0.0;
}
