// The grid readers' own integer reader against the formatted reader it stands in for: on
// every input the same result, the same value and the same character left unread, and the
// same refusal of a number that does not fit an int.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/batch.h"
#include "model/process.h"
#include "model/scan.h"

namespace {

struct Read {
  int result;
  int value;
  int next;  // the next character left in the stream (EOF at the end)
};

Read ReadWith(const std::string& text, bool own) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  int v = -12345;
  const ScanSource src{"numbers", -1};
  const int r = own ? ScanInt(f, src, &v) : ScanChecked(f, src, "%d", &v);
  const Read out{r, v, std::fgetc(f)};
  std::fclose(f);
  return out;
}

class ScanIntInput : public ::testing::TestWithParam<const char*> {};

TEST_P(ScanIntInput, ReadsAsTheFormattedReader) {
  const Read mine = ReadWith(GetParam(), true), theirs = ReadWith(GetParam(), false);
  EXPECT_EQ(mine.result, theirs.result);
  EXPECT_EQ(mine.value, theirs.value);
  EXPECT_EQ(mine.next, theirs.next);
}

INSTANTIATE_TEST_SUITE_P(Model, ScanIntInput,
                         ::testing::Values("12 7", "  \t\n\r\v\f-45,", "+3x", "-0", "007 ", "2147483647",
                                           "-2147483648", "-x", "+", "x12", "", "   ", "1e5", "0x1F", "3.5",
                                           "- 4"));

void ShowLog(int) {
  std::ifstream in("boogie");
  std::stringstream s;
  s << in.rdbuf();
  std::fputs(s.str().c_str(), stderr);
  std::fflush(stderr);
}

// Reads the three numbers of "numbers" with one of the readers; a refusal ends the process.
void ReadThreeNumbers(bool own) {
  SetEndProcessHook(ShowLog);
  FILE* f = std::fopen("numbers", "r");
  int v = 0;
  const ScanSource src{"numbers", -1};
  for (int k = 0; k < 3; ++k) {
    if (own) ScanInt(f, src, &v);
    else ScanChecked(f, src, "%d", &v);
  }
  std::exit(0);
}

class ScanIntRefusal : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ScanIntRefusal, EndsTheRunAsTheFormattedReader) {
  const std::string dir = MakeTempCase("scan");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  {
    std::ofstream("numbers") << "1\n2\n" << GetParam().first << "\n";
  }
  for (const bool own : {true, false}) {
    EXPECT_EXIT(ReadThreeNumbers(own), ::testing::ExitedWithCode(ExitStatus(-1)), GetParam().second)
        << (own ? "own reader" : "formatted reader");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Model, ScanIntRefusal,
    ::testing::Values(std::make_pair("2147483648", "Error in file numbers, line 3: 2147483648 does not fit an integer"),
                      std::make_pair("-2147483649", "line 3: -2147483649 does not fit an integer"),
                      std::make_pair("99999999999999999999999",
                                     "line 3: 9223372036854775807 does not fit an integer"),
                      std::make_pair("-99999999999999999999999",
                                     "line 3: -9223372036854775808 does not fit an integer")));

}  // namespace
