// In-process reading of a "control" for the tests of the G, K, P, W and letter data sets
// and of the steps after reading. Every reading runs in a child process (gtest EXPECT_EXIT),
// since the model arrays are made once per process; the child reports mismatches on its
// standard error and exits 0 only when every check held.
#pragma once
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/batch.h"
#include "control/kread.h"

namespace gkpw_test {

inline bool& AllHeld() {
  static bool ok = true;
  return ok;
}

template <class T, class U>
void Same(const std::string& what, T got, U want) {
  if (!(got == static_cast<T>(want))) {
    std::cerr << what << ": got " << got << ", expected " << want << "\n";
    AllHeld() = false;
  }
}

inline void Near(const std::string& what, double got, double want, double tol = 1e-12) {
  if (!(std::fabs(got - want) <= tol)) {
    std::cerr << what << ": got " << got << ", expected " << want << "\n";
    AllHeld() = false;
  }
}

inline void Holds(const std::string& what, bool cond) {
  if (!cond) {
    std::cerr << what << " does not hold\n";
    AllHeld() = false;
  }
}

// Writes "control" (and further files) into a fresh directory, enters it and reads.
inline void ReadCase(const std::string& control, const std::string& other_name = "",
                     const std::string& other_text = "") {
  std::string dir = MakeTempCase("gkpw");
  WriteFile(dir + "/control", control);
  if (!other_name.empty()) WriteFile(dir + "/" + other_name, other_text);
  if (chdir(dir.c_str()) != 0) _exit(90);
  kread();
}

inline std::string LogText() { return ReadFile("boogie"); }

[[noreturn]] inline void Finish() {
  std::cerr.flush();
  _exit(AllHeld() ? 0 : 3);
}

}  // namespace gkpw_test

// Reads `control` in a child process, runs `checks` there and expects every check to hold.
#define EXPECT_CASE(control, checks)                                                              \
  EXPECT_EXIT(                                                                                    \
      {                                                                                           \
        ::gkpw_test::ReadCase(control);                                                           \
        checks;                                                                                   \
        ::gkpw_test::Finish();                                                                    \
      },                                                                                          \
      ::testing::ExitedWithCode(0), "")

#define EXPECT_CASE_WITH(control, file, text, checks)                                             \
  EXPECT_EXIT(                                                                                    \
      {                                                                                           \
        ::gkpw_test::ReadCase(control, file, text);                                               \
        checks;                                                                                   \
        ::gkpw_test::Finish();                                                                    \
      },                                                                                          \
      ::testing::ExitedWithCode(0), "")
