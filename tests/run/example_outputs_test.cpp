// Every example case of the repository runs to its end, and no file it leaves behind holds a
// number that is not finite: "nan" or "inf" in a result, a restart, a series or the log would
// be taken in by the next run or by the engineer's post-processing as if it were a value.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      struct stat st {};
      if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// The words "nan", "inf" and "infinity" (any case, with a sign or not) standing alone, as C
// formatted output prints a value that is not finite; "information" or "Inflow" are words.
std::string NonFiniteWords(const std::string& text) {
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  std::string found;
  for (size_t k = 0; k < text.size(); ++k) {
    if (letter(text[k]) && (k == 0 || !letter(text[k - 1]))) {
      size_t e = k;
      while (e < text.size() && letter(text[e])) ++e;
      std::string word = text.substr(k, e - k);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (word == "nan" || word == "inf" || word == "infinity") {
        const size_t from = k < 40 ? 0 : k - 40;
        found += "... " + text.substr(from, std::min<size_t>(80, text.size() - from)) + " ...\n";
      }
      k = e;
    }
  }
  return found;
}

struct Example {
  const char* name;
  std::vector<const char*> files;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class ExampleCase : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleCase, RunsAndWritesOnlyFiniteNumbers) {
  const Example& ex = GetParam();
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/" + ex.name + "/";
  const std::string dir = MakeTempCase(std::string("example-") + ex.name);
  for (const char* f : ex.files) WriteFile(dir + "/" + f, ReadFile(src + f));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::vector<std::string> names = FilesIn(dir);
  ASSERT_GE(names.size(), ex.files.size() + 1) << "the run wrote no log";
  for (const std::string& n : names) {
    const std::string text = ReadFile(dir + "/" + n);
    EXPECT_EQ(text.find('\0'), std::string::npos) << n << " is not a text file";
    EXPECT_EQ(NonFiniteWords(text), "") << "in " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Repository, ExampleCase,
    ::testing::Values(Example{"channel", {"control", "unstruc"}},
                      Example{"free_surface_channel", {"control", "koosurf"}},
                      Example{"sediment_channel", {"control", "unstruc", "result", "bedres"}},
                      Example{"sloping_channel", {"control", "koosurf"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The word test itself: it must see a value printed by printf and pass ordinary words.
TEST(NonFiniteWords, PrintedValuesAndOrdinaryWords) {
  char line[128];
  std::snprintf(line, sizeof line, "C 1 %14.8e 2.0\n", std::nan(""));
  EXPECT_NE(NonFiniteWords(line), "");
  std::snprintf(line, sizeof line, "C 1 2.0 %lf\n", -HUGE_VAL);
  EXPECT_NE(NonFiniteWords(line), "");
  EXPECT_EQ(NonFiniteWords("Inflow 159 kg, information, Infiltration, nano, INFO\n"), "");
  EXPECT_NE(NonFiniteWords("depth -nan m"), "");
  EXPECT_NE(NonFiniteWords("v=INF"), "");
}

}  // namespace
