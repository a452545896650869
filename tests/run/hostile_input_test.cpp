// Broken, truncated and non-finite case files on a 4 x 3 channel: each run of the batch
// program ends with a message naming the file and a non-zero exit code; none ends with 0
// after a failed read, and none waits for a window that does not exist.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

ChannelCase Box() { return FourByThreeChannel(); }

// The text with its line n (from 1) replaced.
std::string WithLine(const std::string& text, int n, const std::string& line) {
  size_t begin = 0;
  for (int k = 1; k < n; ++k) begin = text.find('\n', begin) + 1;
  const size_t end = text.find('\n', begin);
  return text.substr(0, begin) + line + text.substr(end);
}

// The first n lines of the text.
std::string FirstLines(const std::string& text, int n) {
  size_t end = 0;
  for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// The count of lines of the text.
int Lines(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

struct Hostile {
  const char* name;
  const char* options;                                              // lines after "F 2 ..."
  const char* letters;                                              // the task letters
  std::function<std::map<std::string, std::string>(const std::string&)> files;  // from the grid
  int code;
  const char* message;
};

TEST(HostileInput, EveryBrokenFileEndsTheRunWithItsMessage) {
  const std::string grid = ChannelUnstruc(Box());
  using Files = std::map<std::string, std::string>;
  const Hostile cases[] = {
      {"grid file of words", "", "U", [](const std::string&) { return Files{{"unstruc", "hello world\n"}}; }, -1,
       "Error in reading unstruc file: the first line does not hold the grid counts"},
      {"grid without blocks", "", "U", [](const std::string&) { return Files{{"unstruc", "3 0 0 0 0 0 0 0\n"}}; }, -1,
       "Error in reading unstruc file: the grid has no blocks"},
      {"grid cut before its groups and levels", "", "U",
       [](const std::string& g) { return Files{{"unstruc", FirstLines(g, Lines(g) - 1)}}; }, -1,
       "the file ends before its discharge groups and level records are read"},
      {"infinite point level", "", "U",
       [](const std::string& g) { return Files{{"unstruc", WithLine(g, 2, "0.0 0.0 inf")}}; }, -1,
       "a value that is not a finite number"},
      {"cell count beyond int", "", "U",
       [](const std::string& g) {
         std::string first = FirstLines(g, 1);
         const size_t a = first.find(' ') + 1, b = first.find(' ', a);
         first.replace(a, b - a, "4294967296");
         return Files{{"unstruc", first + g.substr(FirstLines(g, 1).size())}};
       },
       -1, "Error in file unstruc, line 1: 4294967296 does not fit an integer"},
      // A word in a record of the grid file is named with its line, not taken as a file that
      // ends before its groups and level records; a line lost or doubled within a section is
      // named at the section's edge, where the next section's line stands.
      {"word in a surface line", "", "U",
       [](const std::string& g) {
         const int line = 2 + ChannelPoints(Box()) + ChannelCells(Box()) + 3;
         return Files{{"unstruc", WithLine(g, line, "1 2 inf 4 1 0")}};
       },
       -1, "inf is not a whole number"},
      {"point line lost", "", "U",
       [](const std::string& g) { return Files{{"unstruc", FirstLines(g, 1) + g.substr(FirstLines(g, 2).size())}}; },
       -1, "holds 20 values, not its 3: the file holds fewer point lines than the"},
      {"cell line doubled", "", "U",
       [](const std::string& g) {
         const int first = 2 + ChannelPoints(Box());
         return Files{{"unstruc", FirstLines(g, first) + g.substr(FirstLines(g, first - 1).size())}};
       },
       -1, "the line of surface 1, the first, holds 20 values, not its 6: the lines before it run on past the count"},
      {"result of no cells", "", "UR", [](const std::string&) { return Files{{"result", "garbage\n"}}; }, 1,
       "Error reading result file: no cell values in 'result'"},
      {"NaN time in the time series", "F 33 10 1\nF 81 10\n", "UW",
       [](const std::string&) { return Files{{"timei", "H nan 1 1\n"}}; }, 1,
       "Error in file timei, line 1: nan is not a finite number"},
      {"NaN bed roughness", "", "U", [](const std::string&) { return Files{{"bedrough", "B 3 3 nan\n"}}; }, 1,
       "Error in file bedrough, line 1: 'nan' is not a finite number"},
      {"infinite inflow value", "", "U",
       [](const std::string&) { return Files{{"inflow", "D 1 1\n1 inf 1 1 1\n"}}; }, 1,
       "Error in file inflow, line 2: inf is not a finite number"},
      {"NaN bed level in koosurf", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 nan 1\n"}}; }, -4,
       "Error in file koosurf, line 2: nan is not a finite number"},
      // A record cut short or not converting is refused, not taken as the end of the file.
      {"koosurf index that does not convert", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\nnan 2 0 1 0 1\n2 2 1 1 0 1\n"}}; }, -4,
       "Error in file koosurf, line 2: 'nan' is not a whole number"},
      // The word that stops the reading is named, not the one after it.
      {"koosurf bed level of a lone point", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 . 1\n2 1 1 0 0 1\n2 2 1 1 0 1\n"}}; },
       -4, "Error in file koosurf, line 2: '.' is not a number"},
      {"koosurf j of 1e308", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\n1 1e308 0 1 0 1\n2 1 1 0 0 1\n"}}; }, -4,
       "Error in file koosurf, line 2: '1e308' is not a whole number"},
      {"koosurf stray line beyond the grid", "", "Y",
       [](const std::string&) {
         return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 0 1\n7 7 7 7 7 7\n2 1 1 0 0 1\n2 2 1 1 0 1\n"}};
       },
       -4, "Error in file koosurf, line 3: i = 7 reaches past the grid of G 1 (i up to 4)"},
      // The same inside the room of a larger G 1: the line is named by its own line, not by the
      // grid points it leaves without a line.
      {"koosurf stray line inside G 1", "G 1 12 12 6 1\n", "Y",
       [](const std::string&) {
         return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 0 1\n7 7 7 7 7 7\n2 1 1 0 0 1\n2 2 1 1 0 1\n"}};
       },
       -4,
       "Error in file koosurf, line 3: grid point i = 7, j = 7 is the only point of the file on its grid line i = 7, "
       "and grid point i = 1, j = 3 has no line"},
      {"koosurf index renumbered inside G 1", "G 1 12 12 6 1\n", "Y",
       [](const std::string&) {
         return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 0 1\n5 1 1 0 0 1\n2 2 1 1 0 1\n"}};
       },
       -4,
       "Error in file koosurf, line 3: grid point i = 5, j = 1 is the only point of the file on its grid line i = 5, "
       "and grid point i = 2, j = 1 has no line"},
      // A deleted line would leave its grid point at the origin and cut the block apart.
      {"koosurf without a line for one of its grid points", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 0 1\n2 2 1 1 0 1\n"}}; }, -4,
       "Error in koosurf file: no line for grid point i = 2, j = 1 (the file spans i 1..2, j 1..2)"},
      {"koosurf cut inside its last line", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 0 1\n2 1 1"}}; }, -4,
       "Error in file koosurf, line 3: the record ends after 3 of its 6 values"},
      {"koordina cut before its water level", "", "U",
       [](const std::string&) { return Files{{"koordina", "2 2 0 0 0 1\n2 3 0 1 0"}}; }, 1,
       "Error in file koordina, line 2: the record ends after 5 of its 6 values"},
      {"NaN bed angle", "F 274 1\n", "U",
       [](const std::string&) { return Files{{"bedangle", "2 2 30 30 1 1\n2 3 nan 30 1 1\n"}}; }, 1,
       "Error in file bedangle, line 2: '2 3 nan 30 1 1' holds a value that is not a finite number"},
      {"NaN weir point", "", "Z",
       [](const std::string&) { return Files{{"weir.txt", "0 0 0 1 1 1\n1 0 0 2 1 nan\n"}}; }, 1,
       "Error in file weir.txt, line 2: '1 0 0 2 1 nan' holds a value that is not a finite number"},
      {"NaN interpolation point", "F 309 1\n", "UM",
       [](const std::string&) { return Files{{"interpol", "M 1 0.5\nM nan 0.5\n"}}; }, 1,
       "Error in file interpol, line 2: nan is not a finite number"},
      // Each refusal of "interpol" names the record's own line and what is wrong with it (the
      // formatted read took the next record's letter, or the line after the file's end).
      {"interpol record cut before the next record", "F 309 1\n", "UM",
       [](const std::string&) { return Files{{"interpol", "M 5 1.5\nM 10\nN 20 2.5 0.3\n"}}; }, 1,
       "Error in file interpol, line 2: the M record ends after 1 of its 2 values"},
      {"interpol record cut before a C", "F 309 1\n", "UM",
       [](const std::string&) { return Files{{"interpol", "M 5 1.5\nN 20 2.5\nC\nM 30 1\n"}}; }, 1,
       "Error in file interpol, line 2: the N record ends after 2 of its 3 values"},
      {"interpol cut inside its last record", "F 309 1\n", "UM",
       [](const std::string&) { return Files{{"interpol", "M 5 1.5\nC\nT 0 35\n"}}; }, 1,
       "Error in file interpol, line 3: the T record ends after 2 of its 3 values"},
      {"interpol point far off the grid", "F 309 1\n", "UM",
       [](const std::string&) { return Files{{"interpol", "M 5 1.5\nM 10 1e308\n"}}; }, 1,
       "Error in file interpol, line 2: the y 1e+308 of the M record lies beyond 1e+09"},
      {"koosurf bed level of 1e308", "", "Y",
       [](const std::string&) { return Files{{"koosurf", "1 1 0 0 0 1\n1 2 0 1 1e308 1\n"}}; }, -4,
       "Error in file koosurf, line 2: the bed level 1e+308 of grid point (1, 2) lies beyond 100000 m"},
      {"interpol record with a value more", "F 309 1\n", "UM",
       [](const std::string&) { return Files{{"interpol", "M 5 1.5\nM 10 2 7\n"}}; }, 1,
       "Error in file interpol, line 2: the M record runs on into '7' after its 2 values"},
      {"bed roughness height of zero", "", "U", [](const std::string&) { return Files{{"bedrough", "B 3 3 0.1\nB 3 4 0\n"}}; },
       1, "Error in file bedrough, line 2: roughness height 0 is not above 0"},
      // The window shows the G 1 status line; a batch run needs the reason in the log.
      {"grid wider than G 1 allows", "G 1 5 6 6 1\n", "U", [](const std::string&) { return Files{}; }, -55,
       "block 1 reaches i = 5, but G 1 allows i below 5; the 1st integer of G 1 must be at least 6"},
      {"task V without a bed-point file", "", "UV", [](const std::string&) { return Files{}; }, 1,
       "Error: task V found no bed points"},
      {"NaN bed point in geodata", "", "UV",
       [](const std::string&) { return Files{{"geodata", "E 0 0 1\nE 1 1 nan\n"}}; }, -1,
       "Error in file geodata, line 2: nan is not a finite number"},
      {"infinite bed point in geodatn", "", "UV",
       [](const std::string&) { return Files{{"geodatn", "0 0 1\n1 1 -inf\n"}}; }, -1,
       "Error in file geodatn, line 2: -inf is not a finite number"},
      {"capacities beyond the machine's memory", "F 65 99 2147483647 11 12 5\n", "U",
       [](const std::string&) { return Files{}; }, -3, "Mbytes of memory of this machine"},
      // Found by the control reader's fuzz harness: a G 13 region checked against znumber + 1
      // of a G 1 with the largest int levels.
      {"G 1 levels at the largest int", "G 1 7 6 2147483647 1\nG 13 1 2 3 2 3 2 3\n", "U",
       [](const std::string&) { return Files{}; }, 1, "Input error for G 1 in control"},
      // Found by the fuzz harness of the bed restart file: a NaN bed level built the grid on it.
      {"NaN bed level in bedres", "", "UR",
       [](const std::string&) {
         const ChannelCase c = Box();
         const std::string header = "K " + std::to_string(ChannelInumber(c)) + " " + std::to_string(ChannelJnumber(c)) +
                                    " " + std::to_string(c.nz + 2) + " 1 1 0.0 " + std::to_string(ChannelCells(c));
         return Files{{"bedres", "Results\n" + header + "\n1 1 0.0 0.0 nan -10.0 0.0\n"}};
       },
       -1, "Error in file bedres, line 3: nan is not a finite number"},
      // "bedrough" records after the first: each a whole B record of a column inside the grid.
      {"bed roughness index not a number", "", "U",
       [](const std::string&) { return Files{{"bedrough", "B 3 3 0.1\nB nan 2 0.1\nB 3 4 0.1\n"}}; }, 1,
       "Error in file bedrough, line 2: 'nan' is not a whole number"},
      {"bed roughness line of a word", "", "U",
       [](const std::string&) { return Files{{"bedrough", "B 3 3 0.1\nabc\nB 3 4 0.1\n"}}; }, 1,
       "Error in file bedrough, line 2: 'abc' is no B record"},
      {"bed roughness record cut to its letter", "", "U",
       [](const std::string&) { return Files{{"bedrough", "B 3 3 0.1\nB\nB 3 4 0.1\n"}}; }, 1,
       "Error in file bedrough, line 2: the B record ends after 1 of its 4 values"},
      {"bed roughness column outside the grid", "", "U",
       [](const std::string&) { return Files{{"bedrough", "B 3 3 0.1\nB 3 -1 0.1\n"}}; }, 1,
       "Error in file bedrough, line 2: column (3, -1) is outside the grid"},
      {"bed roughness height beyond the bound of F 16", "", "U",
       [](const std::string&) { return Files{{"bedrough", "B 3 3 0.1\nB 3 4 0x7fffffff\n"}}; }, 1,
       "Error in file bedrough, line 2: roughness height 2.14748e+09 is above 10 m, the largest F 16 allows"},
      {"bed roughness file empty with F 90 1", "F 90 1\n", "U",
       [](const std::string&) { return Files{{"bedrough", ""}}; }, -5,
       "Error: the bedrough file is empty when using F 90 1"},
      {"bed point record cut short in mid-file", "", "UV",
       [](const std::string&) { return Files{{"geodata", "E 0 0 1\nE 1 1\nE 2 2 1\n"}}; }, -1,
       "Error in file geodata, line 2: the E record ends after 2 of its 3 values"},
      // A Z record ends the points: points after one would be left out of the bed.
      {"bed point end record inside the file", "", "UV",
       [](const std::string&) { return Files{{"geodata", "E 0 0 1\nZ 0 0 0\nE 1 1 1\nE 2 2 1\nZ 0 0 0\n"}}; }, -1,
       "Error in file geodata, line 3: an E record follows the Z record of line 2, which ends the points"},
      {"bed point level with a tail that is no number", "", "UV",
       [](const std::string&) { return Files{{"geodata", "E 0 0 1\nE 1 1 1.#QNAN\nE 2 2 1\n"}}; }, -1,
       "Error in file geodata, line 2: the last value of the E record runs on into '#QNAN': it is not a number"},
      // A damaged number that still converts: the interpolation overflowed on it and wrote the
      // grid points near it as 0.
      {"bed point level of 1e308", "", "UV",
       [](const std::string&) { return Files{{"geodata", "E 0 0 1\nE 1 1 1e308\nE 2 2 1\n"}}; }, -1,
       "Error in file geodata, line 2: the bed point's level 1e+308 lies beyond 100000 m"},
      {"bed point x of a word turned number", "", "UV",
       [](const std::string&) { return Files{{"geodatn", "0 0 1\n4294967296 1 1\n2 2 1\n"}}; }, -1,
       "Error in file geodatn, line 2: the bed point's x 4.29497e+09 lies beyond 1e+09 m"},
      {"bed point of a word in mid-file", "", "UV",
       [](const std::string&) { return Files{{"geodatn", "0 0 1\n1 1 x\n2 2 1\n"}}; }, -1,
       "Error in file geodatn, line 2: x is not a number"},
      {"side file of the grid file that cannot be written", "", "UH",
       [](const std::string&) { return Files{{"koomin.bed/", ""}}; }, -3,
       "Error: cannot open file 'koomin.bed' for writing"},
  };
  for (const Hostile& t : cases) {
    const std::string dir = MakeTempCase("hostile");
    WriteFile(dir + "/control", ChannelControl(Box(), std::string("F 2 ") + t.letters + "\nK 1 3\n" + t.options));
    WriteFile(dir + "/unstruc", grid);
    for (const auto& [name, text] : t.files(grid)) {
      if (name.back() == '/')  // a directory where the program wants to write a file
        ASSERT_EQ(system(("mkdir '" + dir + "/" + name + "'").c_str()), 0);
      else
        WriteFile(dir + "/" + name, text);
    }
    EXPECT_EQ(RunBatch(dir, 60), ExitStatus(t.code)) << t.name << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_NE(ReadFile(dir + "/boogie").find(t.message), std::string::npos)
        << t.name << "\n" << Tail(dir + "/boogie", 800);
  }
}

// A directory named "control" is no control file.
TEST(HostileInput, DirectoryNamedControlIsRefused) {
  const std::string dir = MakeTempCase("hostile-dir");
  WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
  ASSERT_EQ(system(("mkdir '" + dir + "/control'").c_str()), 0);
  EXPECT_EQ(RunBatch(dir, 60), ExitStatus(-4));
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error, cannot open file 'control'"), std::string::npos);
}

// Without a window the pause data set F 156 cannot be released: the run passes the
// checkpoint with a log line and ends normally instead of waiting for ever.
TEST(HostileInput, PauseWithoutWindowIsPassed) {
  const std::string dir = MakeTempCase("hostile-pause");
  WriteFile(dir + "/control", ChannelControl(Box(), "F 2 U\nF 156 5\n"));
  WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
  EXPECT_EQ(RunBatch(dir, 60), 0);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Pause at checkpoint 5 ignored: no window to release it"),
            std::string::npos);
}

}  // namespace

namespace {

// An optional file that exists but cannot be read (here a directory of its name) is no
// absent file: the run ends non-zero naming it, instead of going on as if it were absent.
TEST(HostileInput, OptionalFilesThatCannotBeReadAreRefused) {
  struct Unreadable {
    const char* file;
    const char* letters;
    const char* options;
  };
  const Unreadable cases[] = {
      {"inflow", "U", ""},         {"inspace", "U", ""},           {"bedrough", "U", ""},
      {"koordina", "U", ""},       {"cyclic", "U", "F 174 1\n"},   {"bedangle", "U", "F 274 1\n"},
      {"geodata", "UV", ""},       {"geodatk", "UV", ""},          {"lumbrix", "UV", ""},
      {"result", "UR", ""},        {"bedres", "UR", ""},           {"weir.txt", "Z", ""},
      {"timei", "UW", "F 33 10 1\nF 81 10\n"},                     {"compres", "UO", "F 50 1\n"},
      {"interpol", "UM", "F 309 1\n"},
  };
  for (const Unreadable& t : cases) {
    const std::string dir = MakeTempCase("unreadable");
    WriteFile(dir + "/control", ChannelControl(Box(), std::string("F 2 ") + t.letters + "\nK 1 3\n" + t.options));
    WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
    ASSERT_EQ(system(("mkdir '" + dir + "/" + t.file + "'").c_str()), 0);
    EXPECT_NE(RunBatch(dir, 60), 0) << t.file << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_NE(ReadFile(dir + "/boogie").find(std::string("Error: cannot read file '") + t.file + "'"), std::string::npos)
        << t.file << "\n" << Tail(dir + "/boogie", 800);
  }
}

}  // namespace

namespace {

// A link whose target is gone is a name the user gave: the file it stood for cannot be read,
// and the run ends naming it instead of going on as if the file were absent. A link to a
// device is named as one.
TEST(HostileInput, DanglingLinksAtOptionalInputsAreRefused) {
  struct Linked {
    const char* file;
    const char* letters;
    const char* options;
    const char* target;
    const char* reason;
  };
  const char* const sediment = "S 1 0.0003 0.03\nN 0 1 1.0\nF 37 2\nF 33 10 20\n";
  const Linked cases[] = {
      {"result", "UR", "", "nowhere.result", "it is a link to 'nowhere.result', which does not exist"},
      {"bedres", "UR", "", "nowhere.bedres", "it is a link to 'nowhere.bedres', which does not exist"},
      {"fracres", "UO", sediment, "nowhere.fracres", "it is a link to 'nowhere.fracres', which does not exist"},
      {"con2res", "UO", sediment, "nowhere.con2res", "it is a link to 'nowhere.con2res', which does not exist"},
      {"timei", "UW", "F 33 10 1\nF 81 10\n", "nowhere.timei", "it is a link to 'nowhere.timei', which does not exist"},
      {"interpol", "UM", "F 309 1\n", "nowhere.interpol", "it is a link to 'nowhere.interpol', which does not exist"},
      {"bedrough", "U", "", "nowhere.bedrough", "it is a link to 'nowhere.bedrough', which does not exist"},
      {"result", "UR", "", "/dev/null", "it is a device, not a file"},
  };
  for (const Linked& t : cases) {
    const std::string dir = MakeTempCase("dangling");
    WriteFile(dir + "/control", ChannelControl(Box(), std::string("F 2 ") + t.letters + "\nK 1 3\n" + t.options));
    WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
    ASSERT_EQ(symlink(t.target, (dir + "/" + t.file).c_str()), 0);
    EXPECT_NE(RunBatch(dir, 60), 0) << t.file << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_NE(ReadFile(dir + "/boogie").find(std::string("Error: cannot read file '") + t.file + "': " + t.reason),
              std::string::npos)
        << t.file << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_FALSE(FileExists(dir + "/" + t.target)) << t.file;
  }
}

// The output points are read when the run starts: a damaged "interpol" ends the run before
// the flow writes a result that the refusal would leave looking done.
TEST(HostileInput, DamagedInterpolIsRefusedBeforeAnyResultIsWritten) {
  struct Damaged {
    const char* name;
    const char* options;
    const char* text;
    const char* message;
  };
  const Damaged cases[] = {
      {"NaN coordinate", "F 309 1\n", "M 1 0.5\nM nan 0.5\n", "Error in file interpol, line 2: nan is not a finite number"},
      {"record cut at the end", "F 309 1\n", "M 1 0.5\nN 2 0.5", "Error in file interpol, line 2:"},
      {"point series of F 329", "F 329 1 1 0 0 0 0 0 0 0 0 1\n", "M 1 0.5\nT 0 inf 1\n",
       "Error in file interpol, line 2: inf is not a finite number"},
  };
  for (const Damaged& t : cases) {
    const std::string dir = MakeTempCase("interpol");
    WriteFile(dir + "/control", ChannelControl(Box(), std::string("F 2 UWMX\nK 1 3\n") + t.options));
    WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
    WriteFile(dir + "/interpol", t.text);
    EXPECT_EQ(RunBatch(dir, 60), ExitStatus(1)) << t.name << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_NE(ReadFile(dir + "/boogie").find(t.message), std::string::npos) << t.name << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_FALSE(FileExists(dir + "/result.end")) << t.name;
    EXPECT_FALSE(FileExists(dir + "/bedres.t")) << t.name;
  }
}

// A "bedrough" whose records run through the columns in the grid's order and pass over some
// has lost lines (or was cut inside a row): the columns left out kept the roughness of F 16
// without a word. A patch of whole rows, or a rectangle of columns, is still a patch.
TEST(HostileInput, BedroughThatPassesOverColumnsIsRefused) {
  ChannelCase c = FourByThreeChannel();
  c.nx = 6;  // columns i 2..7, j 2..4: 18 records
  std::vector<std::string> records;
  for (int i = 2; i <= 7; ++i)
    for (int j = 2; j <= 4; ++j) records.push_back("B " + std::to_string(i) + " " + std::to_string(j) + " 0.0" +
                                                   std::to_string(1 + (i + j) % 8) + "\n");
  const auto without = [&](std::initializer_list<int> lost, size_t keep) {
    std::string out;
    for (size_t k = 0; k < records.size() && k < keep; ++k)
      if (std::find(lost.begin(), lost.end(), static_cast<int>(k)) == lost.end()) out += records[k];
    return out;
  };
  struct Lost {
    const char* name;
    std::string text;
    int code;
    const char* message;
  };
  const Lost cases[] = {
      {"a line inside", without({7}, 99), 1,
       "Error in file bedrough, line 8: the records run through the columns in the grid's order and pass over column "
       "(4, 3): a line of the file is lost"},
      {"the first line", without({0}, 99), 1, "line 1: the records run through the columns in the grid's order and "
                                               "pass over column (2, 2)"},
      {"the last line", without({}, 17), 1, "line 17: the records run through the columns in the grid's order and "
                                            "pass over column (7, 4)"},
      {"cut inside a row", without({}, 16), 1, "pass over column (7, 3) and 1 more: lines of the file are lost"},
      {"a column renumbered onto the next", [&] {
         std::string t = without({}, 99);
         t.replace(t.find("B 4 3 "), 6, "B 4 4 ");
         return t;
       }(), 1, "line 9: column (4, 4) is given a second time (first on line 8) while column (4, 3) among the columns the "
               "file covers has no record"},
      {"a column renumbered onto the row before", [&] {
         std::string t = without({}, 99);
         t.replace(t.find("B 5 3 "), 6, "B 4 3 ");
         return t;
       }(), 1, "line 11: column (4, 3) is given a second time (first on line 8) while column (5, 3)"},
      {"a column renumbered onto the last grid line", [&] {
         std::string t = without({}, 99);
         t.replace(t.find("B 3 3 "), 6, "B 8 3 ");
         return t;
       }(), 1, "line 5: the record of column (8, 3) lies on the last grid line (i = 8 or j = 5), which has no column, "
               "while column (3, 3) among the columns the file covers has no record"},
      {"a column renumbered onto a line without cells", [&] {
         std::string t = without({}, 99);
         t.replace(t.find("B 3 3 "), 6, "B 1 3 ");
         return t;
       }(), 1, "line 5: the record of column (1, 3) names a column without cells, while column (3, 3) among the "
               "columns the file covers has no record"},
      {"whole rows", without({}, 15), 0, "Have read 15 roughness points from bedrough file"},
      {"a rectangle of columns", without({0, 3, 6, 9, 12, 15}, 99), 0, "Have read 12 roughness points"},
  };
  for (const Lost& t : cases) {
    const std::string dir = MakeTempCase("bedrough");
    WriteFile(dir + "/control", ChannelControl(c, "F 2 U\nK 1 3\nF 90 1\n"));
    WriteFile(dir + "/unstruc", ChannelUnstruc(c));
    WriteFile(dir + "/bedrough", t.text);
    EXPECT_EQ(RunBatch(dir, 60), ExitStatus(t.code)) << t.name << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_NE(ReadFile(dir + "/boogie").find(t.message), std::string::npos) << t.name << "\n" << Tail(dir + "/boogie", 800);
  }
}

// A "koosurf" holds no count of its points: cut after a whole row of grid points it reads as a
// shorter block. The G 1 sized for the whole block shows it, and the log says so. G 1 also holds
// the refined block of F 130 (lines i 1..3 (i2 - i1) + 10, and 3 (j2 - j1) + 10 lines beyond the
// block in j plus one) and a second block added after this one (F 348, "koosurf.nes"): room kept
// for them is no sign of a cut file.
TEST(HostileInput, KoosurfShorterThanItsG1IsSaid) {
  const ChannelCase c = FourByThreeChannel();  // grid points i 1..5, j 1..4; G 1 7 6
  const std::string whole = ChannelKoosurfText(c);
  const std::string said = "Warning: the koosurf file spans";
  struct Row {
    const char* name;
    std::string g1, extra, koosurf;
    bool nested;
    int code;
    std::string message;  // empty: the warning is not written
  };
  const std::vector<Row> rows = {
      {"rows i 1..4 of 5", "G 1 7 6 6 1", "F 2 YX\nK 1 3\n", FirstLines(whole, 16), false, 0,
       "Warning: the koosurf file spans grid lines i 1..4 and j 1..4, fewer than the i 1..5 and j 1..4 that G 1 has "
       "room for"},
      {"the whole file", "G 1 7 6 6 1", "F 2 YX\nK 1 3\n", whole, false, 0, ""},
      // 3 (4 - 3) + 10 = 13 lines in i; 4 + 3 (3 - 3) + 10 = 14 lines in j, and one after.
      {"room for F 130 3 4 3 3", "G 1 13 15 6 1", "F 2 Y\nF 130 3 4 3 3\nF 238 1 1\n", whole, false, 0, ""},
      {"room for F 130 3 4 3 3 and one line more in j", "G 1 13 16 6 1", "F 2 Y\nF 130 3 4 3 3\nF 238 1 1\n",
       whole, false, 0,
       "Warning: the koosurf file spans grid lines i 1..5 and j 1..4, fewer than the i 1..11 and j 1..5 that G 1 "
       "has room for beside the refined block of F 130"},
      // Task Y alone makes one block (the second comes from the grid editor), which F 348 refuses
      // after the file is read: the warning would come before that refusal.
      {"room for a second block joined by F 348", "G 1 7 12 6 1", "F 2 Y\nF 348 1\n", whole, false, 1, ""},
      {"room for a nested block from koosurf.nes", "G 1 7 12 6 1", "F 2 Y\n", whole, true, 0, ""},
  };
  for (const Row& r : rows) {
    const std::string dir = MakeTempCase("koosurf-rows");
    std::string control = GeneratedChannelControl(c, r.extra);
    control.replace(control.find("G 1 7 6 6 1"), 11, r.g1);
    WriteFile(dir + "/control", control);
    WriteFile(dir + "/koosurf", r.koosurf);
    if (r.nested) WriteFile(dir + "/koosurf.nes", whole);
    EXPECT_EQ(RunBatch(dir, 60), ExitStatus(r.code)) << r.name << "\n" << Tail(dir + "/boogie", 800);
    const std::string boogie = ReadFile(dir + "/boogie");
    if (r.message.empty())
      EXPECT_EQ(boogie.find(said), std::string::npos) << r.name << "\n" << Tail(dir + "/boogie", 800);
    else
      EXPECT_NE(boogie.find(r.message), std::string::npos) << r.name << "\n" << Tail(dir + "/boogie", 800);
  }
}

// A "control" that is a link whose target is gone is refused by name; the start does not
// create the target through the link.
TEST(HostileInput, DanglingControlLinkIsRefusedAndNotWrittenThrough) {
  const std::string dir = MakeTempCase("dangling-control");
  WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
  ASSERT_EQ(symlink("nowhere.control", (dir + "/control").c_str()), 0);
  EXPECT_EQ(RunBatch(dir, 60), ExitStatus(-4));
  EXPECT_FALSE(FileExists(dir + "/nowhere.control"));
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error, cannot open file 'control'\n'control': it is a link to "
                                           "'nowhere.control', which does not exist\n"),
            std::string::npos)
      << Tail(dir + "/boogie", 800);
}

// What a run was given and does not use gets one line in "boogie": an empty series or
// point file named by a data set, a task list without a task letter. A byte-order mark
// before the first record is no heading.
TEST(HostileInput, InputsThatGiveNothingAreSaid) {
  struct Said {
    const char* name;
    const char* letters;
    const char* options;
    const char* file;
    const char* text;
    const char* line;
  };
  const Said cases[] = {
      {"empty timei", "UW", "F 33 10 1\nF 81 10\n", "timei", "", "Warning: the timei file holds no record"},
      {"empty interpol", "UM", "F 309 1\n", "interpol", "", "Warning: the interpol file holds no M, N or T record"},
      {"tab before the task letters", "\tU", "", "", "", "Warning: F 2 names no task letter"},
      {"task letters in lower case", "ux", "", "", "", "Warning: F 2 names no task letter"},
      {"bed roughness column given twice", "U", "", "bedrough", "B 3 3 0.1\nB 3 4 0.2\nB 3 3 0.3\n",
       "Warning: the bedrough file gives column (3, 3) twice (records 1 and 3): the later record is used\n"},
      {"bed roughness after a byte-order mark", "U", "", "bedrough", "\xEF\xBB\xBF" "B 3 3 0.1\nB 3 4 0.2\n",
       "Have read 2 roughness points from bedrough file"},
  };
  for (const Said& t : cases) {
    const std::string dir = MakeTempCase("said");
    WriteFile(dir + "/control", ChannelControl(Box(), std::string("F 2 ") + t.letters + "\nK 1 3\n" + t.options));
    WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
    if (*t.file) WriteFile(dir + "/" + t.file, t.text);
    EXPECT_EQ(RunBatch(dir, 60), 0) << t.name << "\n" << Tail(dir + "/boogie", 800);
    EXPECT_NE(ReadFile(dir + "/boogie").find(t.line), std::string::npos) << t.name << "\n" << Tail(dir + "/boogie", 800);
  }
}

}  // namespace
