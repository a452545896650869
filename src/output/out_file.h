// A text output file being written: formatted lines, with every real value passed through
// Value() so that no NaN or infinity reaches the file (written as 0, one warning in
// "boogie" per file written).
#pragma once
#include <cstdio>
#include <string>

struct OutFile {
  FILE* f = nullptr;
  std::string name;
  bool warned = false;

  OutFile(FILE* file, std::string n) : f(file), name(std::move(n)) {}
  void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The value itself when finite, else 0 (and the warning once for this file).
  double Value(double v);
  void Close();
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
