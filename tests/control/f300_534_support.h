// In-process reading of a "control" for the tests of the data sets F 300 to F 534.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/batch.h"
#include "control/kread.h"

namespace f300 {

// Writes "control" into a fresh directory and makes it the working directory.
inline std::string EnterCase(const std::string& control, const std::string& name) {
  std::string dir = MakeTempCase(name);
  WriteFile(dir + "/control", control);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  return dir;
}

// The standard message of a data set: without a line end for F 375 and F 387 to F 409.
inline std::string Standard(int n) {
  std::string m = "Error for F " + std::to_string(n) + " in control";
  bool bare = n == 375 || (n >= 387 && n <= 409);
  return bare ? m : m + "\n";
}

}  // namespace f300

// Reads the control in process; it must be accepted.
#define F300_ACCEPT(control, name)       \
  do {                                   \
    f300::EnterCase(control, name);      \
    kread();                             \
  } while (0)

// Reads the control in a child process; it must end with the code and the log with the tail.
#define F300_REFUSE(control, name, code, tail)                                                         \
  do {                                                                                                 \
    std::string dir_ = f300::EnterCase(control, name);                                                 \
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(ExitStatus(code)), "");                             \
    std::string log_ = ReadFile(dir_ + "/boogie");                                                     \
    EXPECT_TRUE(::EndsWithRefusal(log_, tail)) << "log:\n" << log_ << "\nexpected tail:\n" << (tail);     \
  } while (0)
