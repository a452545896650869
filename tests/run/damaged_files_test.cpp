// Damaged and unwritable files met by a batch run: restart and grid files cut short, lines
// doubled or moved, topology re-pointed within range, a diverged run's state, numbered names
// already taken and files that cannot be created. Each ends the run non-zero with the file,
// the line and the reason in "boogie", and no good file is replaced by a bad state.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"

namespace {

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The line with its value k (from 0) replaced by `value`.
std::string WithValue(const std::string& line, size_t k, const std::string& value) {
  std::istringstream in(line);
  std::string out;
  size_t n = 0;
  for (std::string w; in >> w; ++n) out += (n ? " " : "") + (n == k ? value : w);
  return out;
}

// The line without its last value (and the blanks before it).
std::string WithoutLastValue(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line.erase(line.find_last_of(' '));
  return line;
}

// A shipped case copied into a new directory, with its "control" changed by `edit`.
std::string ShippedCase(const std::string& name, const std::vector<std::string>& files,
                        const std::string& control) {
  const std::string dir = MakeTempCase(name);
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/" + name + "/";
  for (const std::string& f : files) WriteFile(dir + "/" + f, ReadFile(src + f));
  WriteFile(dir + "/control", control);
  return dir;
}

// ---------------------------------------------------------------- a diverged run

// The generated sloping channel converging a few iterations, and the same case with a
// discharge that makes it diverge.
std::string SlopingControl(const std::string& outflow, const std::string& iterations, const std::string& letters) {
  return "T Sloping channel\nG 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 10\nF 237 2 " + outflow + "\nK 1 " +
         iterations + "\nF 2 " + letters + "\n";
}

TEST(DivergedRun, KeepsTheLastGoodRestartAndItsZerosAreRefused) {
  const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "10", "YWHX"));
  ASSERT_EQ(RunBatch(dir), 0);
  const std::string good = ReadFile(dir + "/result.end");
  ASSERT_EQ(ResultCells(dir + "/result.end").size(), 380u);

  WriteFile(dir + "/control", SlopingControl("1e308", "10", "YWHX"));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Solution diverged")) << log;
  EXPECT_TRUE(Has(log, "The computation failed: its state is written to 'result.csh'")) << log;
  // The last good restart is the one a restart finds.
  EXPECT_EQ(ReadFile(dir + "/result.end"), good);
  ASSERT_TRUE(FileExists(dir + "/result.csh"));

  // The diverged state (no numbers, written as zeros) is no start for the k-epsilon equations.
  WriteFile(dir + "/result", ReadFile(dir + "/result.csh"));
  WriteFile(dir + "/control", SlopingControl("10", "3", "YRWX"));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error reading result file: k and epsilon are 0 in all 380 cells of "
                                             "'result'"));
  // The good one restarts.
  WriteFile(dir + "/result", good);
  EXPECT_EQ(RunBatch(dir), 0);
}

// ---------------------------------------------------------------- "bedres"

// The sediment channel reads "bedres" and "result" (task R) and stops (no sediment step).
const char* const kSedimentFiles[] = {"unstruc", "result", "bedres"};
std::string SedimentControl(const std::string& letters) {
  std::string c = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/control");
  c.replace(c.find("F 2 URSX"), 8, "F 2 " + letters);
  c.replace(c.find("K 1 60"), 6, "K 1 1");
  return c;
}

struct BedresDamage {
  const char* name;
  std::vector<std::string> (*edit)(std::vector<std::string>);
  const char* message;
};

// Line numbers of the file (from 1): 2 header lines, 183 column lines, 120 bed-cell lines.
constexpr int kFirstBedCellLine = 186;

const BedresDamage kBedresDamages[] = {
    {"column line cut",
     [](std::vector<std::string> l) {
       l[2] = WithoutLastValue(l[2]);
       return l;
     },
     "Error in file bedres, line 3: the column line is cut short"},
    {"column line longer",
     [](std::vector<std::string> l) {
       l[10] += " 0.5";
       return l;
     },
     "Error in file bedres, line 11: the column line holds more than its 7 values"},
    {"bed-cell line cut",
     [](std::vector<std::string> l) {
       l[kFirstBedCellLine + 3] = WithoutLastValue(l[kFirstBedCellLine + 3]);
       return l;
     },
     "Error in file bedres, line 190: the bed-cell line is cut short"},
    {"column line with another i",
     [](std::vector<std::string> l) {
       l[24].replace(0, 4, "3 2 ");
       return l;
     },
     "Error in file bedres, line 25: the column line names point (3, 2), but the next point of block 1 is (8, 2)"},
    {"column line dropped",
     [](std::vector<std::string> l) {
       l.erase(l.begin() + 47);
       return l;
     },
     "Error in file bedres, line 48: the column line names point (16, 2), but the next point of block 1 is (16, 1)"},
    {"bed-cell line doubled",
     [](std::vector<std::string> l) {
       l.insert(l.begin() + kFirstBedCellLine, l[kFirstBedCellLine - 1]);
       return l;
     },
     "Error in file bedres, line 187: the bed-cell line of bed cell 2 holds the number 1"},
    // Damaged numbers that still convert: the grid was rebuilt on them.
    {"bed change of a word turned number",
     [](std::vector<std::string> l) {
       l[112].replace(l[112].rfind(' ') + 1, std::string::npos, "-2147483649");
       return l;
     },
     "Error in file bedres, line 113: the bed change -2.14748e+09 of point (37, 3) lies beyond 100000 m"},
    {"bed level of 1e308",
     [](std::vector<std::string> l) {
       l[40] = "13 3 569.0 1e308 0.2 -10.000000 0.000000";
       return l;
     },
     "Error in file bedres, line 41: the bed level 1e+308 of point (13, 3) lies beyond 100000 m"},
    {"bed-cell lines swapped",
     [](std::vector<std::string> l) {
       std::swap(l[kFirstBedCellLine + 4], l[kFirstBedCellLine + 5]);
       return l;
     },
     "Error in file bedres, line 191: the bed-cell line of bed cell 6 holds the number 7"},
};

// A word that is no whole number in an integer field is named with its line, not taken as
// the end of the file.
const BedresDamage kBedresWords[] = {
    {"bed-cell number not a whole number",
     [](std::vector<std::string> l) {
       l[kFirstBedCellLine + 80].replace(0, l[kFirstBedCellLine + 80].find(' '), "-inf");
       return l;
     },
     "Error in file bedres, line 267: '-inf' is not a whole number"},
    {"column line i of 1e308",
     [](std::vector<std::string> l) {
       l[80].replace(0, l[80].find(' '), "1e308");
       return l;
     },
     "Error in file bedres, line 81: '1e308' is not a whole number"},
    {"column line j of 1.5",
     [](std::vector<std::string> l) {
       const size_t at = l[20].find(' ') + 1;
       l[20].replace(at, l[20].find(' ', at) - at, "1.5");
       return l;
     },
     "Error in file bedres, line 21: '1.5' is not a whole number"},
};

TEST(DamagedBedres, WordInAnIntegerFieldIsNamed) {
  for (const BedresDamage& d : kBedresWords) {
    const std::string dir = ShippedCase("sediment_channel", {std::begin(kSedimentFiles), std::end(kSedimentFiles)},
                                        SedimentControl("URX"));
    WriteFile(dir + "/bedres", JoinedLines(d.edit(TextLines(ReadFile(dir + "/bedres")))));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << d.name;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_TRUE(Has(log, d.message)) << d.name << "\n" << Tail(dir + "/boogie", 400);
    EXPECT_FALSE(Has(log, "the file ends inside")) << d.name;
  }
}

TEST(DamagedBedres, RefusedWithTheLine) {
  for (const BedresDamage& d : kBedresDamages) {
    const std::string dir = ShippedCase("sediment_channel", {std::begin(kSedimentFiles), std::end(kSedimentFiles)},
                                        SedimentControl("URX"));
    const std::vector<std::string> lines = TextLines(ReadFile(dir + "/bedres"));
    ASSERT_EQ(lines.size(), 305u);
    ASSERT_EQ(lines[kFirstBedCellLine - 1].rfind("1 ", 0), 0u);
    WriteFile(dir + "/bedres", JoinedLines(d.edit(lines)));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << d.name;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_TRUE(Has(log, d.message)) << d.name << "\n" << Tail(dir + "/boogie", 400);
  }
}

// "result" of the sediment channel: 6 header lines, C records of cells 1..960 on lines
// 7..966, F records of surfaces 1..3496 after them. Each refusal names the record's line and
// the cause: a record renumbered or dropped is named as such (not as a file cut short at its
// last line), a damaged number that still converts is refused before the flow starts on it.
const BedresDamage kResultDamages[] = {
    {"C record renumbered onto the next cell",
     [](std::vector<std::string> l) {
       l[9].replace(0, 4, "C 5 ");
       return l;
     },
     "Error in file result, line 11: a second C record of cell 5, with other values than the one on line 10"},
    {"C record dropped",
     [](std::vector<std::string> l) {
       l.erase(l.begin() + 9);
       return l;
     },
     "Error in file result, line 10: the file is cut short or lacks records: no C record for cell 4 before this line"},
    {"F record dropped",
     [](std::vector<std::string> l) {
       l.erase(l.begin() + 999);
       return l;
     },
     "Error in file result, line 1000: the file is cut short or lacks records: no F record for surface 34 before this "
     "line"},
    {"file cut after a whole line",
     [](std::vector<std::string> l) {
       l.resize(3999);
       return l;
     },
     "Error in file result, line 3999: the file is cut short or lacks records: it ends here, without the F records of "
     "surface 3034 and on"},
    {"epsilon of 1e308",
     [](std::vector<std::string> l) {
       l[6] = "C 1 2.89344108e-01 1.99302841e-10 8.57768766e-04 4.66982784e-03 1e308 2.41793559e+02";
       return l;
     },
     "Error in file result, line 7: the epsilon 1e+308 of cell 1 is beyond 1e+09"},
    {"velocity of a word turned number",
     [](std::vector<std::string> l) {
       l[6] = "C 1 4294967296 1.99302841e-10 8.57768766e-04 4.66982784e-03 1.04872877e-02 2.41793559e+02";
       return l;
     },
     "Error in file result, line 7: the u 4.29497e+09 of cell 1 is beyond 10000"},
};

TEST(DamagedResult, RefusedWithTheLineAndTheCause) {
  for (const BedresDamage& d : kResultDamages) {
    const std::string dir = ShippedCase("sediment_channel", {std::begin(kSedimentFiles), std::end(kSedimentFiles)},
                                        SedimentControl("URX"));
    const std::vector<std::string> lines = TextLines(ReadFile(dir + "/result"));
    ASSERT_EQ(lines[9].rfind("C 4 ", 0), 0u);
    ASSERT_EQ(lines[999].rfind("F 34 ", 0), 0u);
    WriteFile(dir + "/result", JoinedLines(d.edit(lines)));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << d.name;
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_TRUE(Has(log, d.message)) << d.name << "\n" << Tail(dir + "/boogie", 400);
  }
  // A line doubled whole changes nothing and is read.
  const std::string dir = ShippedCase("sediment_channel", {std::begin(kSedimentFiles), std::end(kSedimentFiles)},
                                      SedimentControl("URX"));
  std::vector<std::string> lines = TextLines(ReadFile(dir + "/result"));
  lines.insert(lines.begin() + 9, lines[9]);
  WriteFile(dir + "/result", JoinedLines(lines));
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 400);
}

// A "result" and a "bedres" of different iterations (a run killed between its writes) are
// read with a warning.
TEST(DamagedBedres, IterationOfTheResultFileComparedWithTheBedFile) {
  const std::string dir = ShippedCase("sediment_channel", {std::begin(kSedimentFiles), std::end(kSedimentFiles)},
                                      SedimentControl("URX"));
  ASSERT_EQ(RunBatch(dir), 0);
  EXPECT_FALSE(Has(ReadFile(dir + "/boogie"), "Warning: the 'result' file holds iteration"));
  std::string bedres = ReadFile(dir + "/bedres");
  bedres.replace(bedres.find("iter = 4786"), 11, "iter = 5");
  WriteFile(dir + "/bedres", bedres);
  ASSERT_EQ(RunBatch(dir), 0);
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Warning: the 'result' file holds iteration 4786, but the 'bedres' "
                                             "file iteration 5: they are not written at the same time\n"));
}

// ---------------------------------------------------------------- "alldata"

// The full state of the sediment channel after a few flow iterations.
std::string SedimentAlldata(const std::string& dir) {
  WriteFile(dir + "/control", SedimentControl("URSJX"));
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_TRUE(FileExists(dir + "/alldata.0"));
  WriteFile(dir + "/control", SedimentControl("BSX"));
  return ReadFile(dir + "/alldata.0");
}

TEST(DamagedAlldata, RecordCutShortOrRepointedIsRefused) {
  const std::string dir = ShippedCase("sediment_channel", {std::begin(kSedimentFiles), std::end(kSedimentFiles)},
                                      SedimentControl("URSJX"));
  const std::vector<std::string> lines = TextLines(SedimentAlldata(dir));
  ASSERT_GT(lines.size(), 2000u);
  // Line 1 the counts, line 2 sizes and time, then the points, then two lines per cell.
  std::istringstream head(lines[0]);
  int kind, cells, surfaces, blocks, connections, pairs, nest, points;
  head >> kind >> cells >> surfaces >> blocks >> connections >> pairs >> nest >> points;
  ASSERT_EQ(cells, 960);
  const int cellLine = 2 + points + 2 * 57 + 1;  // the topology line of cell 58
  {
    std::istringstream in(lines[cellLine - 1]);
    int fields = 0;
    for (std::string w; in >> w;) ++fields;
    ASSERT_EQ(fields, 20);
  }

  // Whole, the file restores the flow and runs.
  WriteFile(dir + "/alldata", JoinedLines(lines));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 400);

  struct Damage {
    int line;  // from 1
    bool cut;  // else: the top neighbour re-pointed to cell 1
    std::string message;
  } damages[] = {
      {cellLine, true, "Error in file alldata, line " + std::to_string(cellLine) + ": the cell line is cut short"},
      {cellLine + 1, true,
       "Error in file alldata, line " + std::to_string(cellLine + 1) + ": the flow line of a cell is cut short"},
      {cellLine, false, "Error: the grid of the 'alldata' file fails the grid checks"},
  };
  for (const Damage& d : damages) {
    std::vector<std::string> damaged = lines;
    if (d.cut) {
      damaged[d.line - 1] = WithoutLastValue(damaged[d.line - 1]);
    } else {
      std::string& l = damaged[d.line - 1];
      l = WithoutLastValue(l) + " 1 ";
    }
    WriteFile(dir + "/alldata", JoinedLines(damaged));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << d.message;
    EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), d.message)) << d.message << "\n" << Tail(dir + "/boogie", 400);
  }

  // A concentration of a word turned number (the flow line's last value) and a velocity of
  // 1e308: refused with the line, not restored.
  {
    std::vector<std::string> damaged = lines;
    damaged[cellLine] = WithoutLastValue(damaged[cellLine]) + " -2147483649";
    WriteFile(dir + "/alldata", JoinedLines(damaged));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
    EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error in file alldata, line " + std::to_string(cellLine + 1) +
                                                   ": the concentration -2.14748e+09 of cell 58 (row 1) lies outside"))
        << Tail(dir + "/boogie", 400);
    damaged = lines;
    damaged[cellLine] = "1e308" + damaged[cellLine].substr(damaged[cellLine].find(' '));
    WriteFile(dir + "/alldata", JoinedLines(damaged));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
    EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error in file alldata, line " + std::to_string(cellLine + 1) +
                                                   ": the u 1e+308 of cell 58 is beyond 10000"))
        << Tail(dir + "/boogie", 400);
  }

  // The bed corner and the corner above it of cell 1 exchanged (point n is line n + 2): the cell
  // is turned inside out at its corner 1, while its volume stays positive.
  std::vector<std::string> damaged = lines;
  std::istringstream cell(lines[2 + points]);
  int p[8];
  for (int& v : p) cell >> v;
  ASSERT_TRUE(cell);
  std::swap(damaged[p[0] + 1], damaged[p[4] + 1]);
  WriteFile(dir + "/alldata", JoinedLines(damaged));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "turned inside out at its corner 1 (point " + std::to_string(p[0]) + ")"))
      << Tail(dir + "/boogie", 600);
  EXPECT_TRUE(Has(log, "Error: the grid of the 'alldata' file fails the grid checks")) << log;
}

// ---------------------------------------------------------------- "unstruc"

// A face of the shipped channel pointed at another cell in range: the numbers pass their
// tables, the topology fails the grid check.
TEST(DamagedUnstruc, RepointedFaceFailsTheGridCheck) {
  std::string control = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/channel/control");
  control.replace(control.find("K 1 12000"), 9, "K 1 5");
  const std::string dir = ShippedCase("channel", {"unstruc"}, control);
  std::vector<std::string> lines = TextLines(ReadFile(dir + "/unstruc"));
  const int first = 1 + 8019 + 6400;  // index of the first surface line
  bool changed = false;
  for (size_t k = first; k < lines.size() && !changed; ++k) {
    std::istringstream in(lines[k]);
    int v[6];
    if (!(in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) || v[4] != 1158) continue;
    lines[k] = std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
               std::to_string(v[3]) + " 1 " + std::to_string(v[5]) + " ";
    changed = true;
  }
  ASSERT_TRUE(changed);
  WriteFile(dir + "/unstruc", JoinedLines(lines));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Grid error for cell 1158 e, Fcell1[")) << log;
  EXPECT_TRUE(Has(log, "Error: the grid of the 'unstruc' file fails the grid checks")) << log;
  EXPECT_FALSE(Has(log, "Iter: 1,")) << log;
}

// The level records of the shipped channel (format 3): the last 81 x 9 lines, grid points
// (i, j) with i 1..81 outer and j 1..9 inner, each naming the bottom cell of its column.
struct ChannelGrid {
  std::string dir;
  std::vector<std::string> lines;
  size_t firstLevel;  // index of the level line of grid point (1, 1)
  size_t Level(int i, int j) const { return firstLevel + static_cast<size_t>((i - 1) * 9 + (j - 1)); }
};

ChannelGrid ShippedChannel() {
  std::string control = ReadFile(std::string(KORVU_SOURCE_DIR) + "/cases/channel/control");
  control.replace(control.find("K 1 12000"), 9, "K 1 2");
  ChannelGrid g;
  g.dir = ShippedCase("channel", {"unstruc"}, control);
  g.lines = TextLines(ReadFile(g.dir + "/unstruc"));
  g.firstLevel = g.lines.size() - 81 * 9;
  return g;
}

TEST(DamagedUnstruc, LevelRecordDoubledSwappedOrBeyondTheLastIsRefused) {
  const ChannelGrid base = ShippedChannel();
  ASSERT_EQ(base.lines.size(), 35914u);
  ASSERT_EQ(base.lines[base.Level(1, 1)].rfind("0 ", 0), 0u);
  ASSERT_NE(base.lines[base.Level(40, 5)].find(" 19.5000000000 2.0000000000"), std::string::npos);
  const std::string line405 = std::to_string(base.Level(40, 5) + 1), line406 = std::to_string(base.Level(40, 6) + 1);
  const std::string cell405 = base.lines[base.Level(40, 5)].substr(0, base.lines[base.Level(40, 5)].find(' '));
  const std::string cell406 = base.lines[base.Level(40, 6)].substr(0, base.lines[base.Level(40, 6)].find(' '));
  struct Damage {
    const char* name;
    std::vector<std::string> (*edit)(std::vector<std::string>, size_t, size_t);
    std::string message;
  } damages[] = {
      {"a level line doubled",
       [](std::vector<std::string> l, size_t a, size_t) {
         l.insert(l.begin() + static_cast<long>(a), l[a]);
         return l;
       },
       "Error in file unstruc, line " + line406 + ": the level line of grid point (40, 6) names cell " + cell405 +
           ", the bottom cell of grid point (40, 5) on line " + line405 + "\n"},
      {"two level lines swapped",
       [](std::vector<std::string> l, size_t a, size_t b) {
         std::swap(l[a], l[b]);
         return l;
       },
       "Error in file unstruc, line " + line405 + ": the level line of grid point (40, 5) names cell " + cell406 +
           ", but the east neighbour of cell "},
      // Grid points (1, 3) and (1, 4) lie beside the block, without a cell of their own: their
      // records name none, but their x and y are corners of the cells of columns (2, 3), (2, 4).
      {"two level lines of points without cells swapped",
       [](std::vector<std::string> l, size_t, size_t) {
         std::swap(l[l.size() - 81 * 9 + 2], l[l.size() - 81 * 9 + 3]);
         return l;
       },
       "Error in file unstruc, line " + std::to_string(base.Level(1, 3) + 1) +
           ": the level line of grid point (1, 3) gives x, y = 0, 1.5, the place of corner 4 of cell "},
      // A level beyond a hundred kilometres at a grid point without a column, or with one: the
      // bound the "bedres" reader puts on the same levels, named with the line.
      {"the bed level of a point without a column turned 1e308",
       [](std::vector<std::string> l, size_t, size_t) {
         l[l.size() - 81 * 9] = WithValue(l[l.size() - 81 * 9], 1, "1e308");
         return l;
       },
       "Error in file unstruc, line " + std::to_string(base.Level(1, 1) + 1) +
           ": the level line of grid point (1, 1) gives the bed level 1e+308, which lies beyond 100000 m\n"},
      {"the bed level of a point without a column turned 1e20",
       [](std::vector<std::string> l, size_t, size_t) {
         l[l.size() - 81 * 9] = WithValue(l[l.size() - 81 * 9], 1, "1e20");
         return l;
       },
       "Error in file unstruc, line " + std::to_string(base.Level(1, 1) + 1) +
           ": the level line of grid point (1, 1) gives the bed level 1e+20, which lies beyond 100000 m\n"},
      {"the water level of a point without a column turned 1e6",
       [](std::vector<std::string> l, size_t, size_t) {
         l[l.size() - 81 * 9] = WithValue(l[l.size() - 81 * 9], 2, "1e6");
         return l;
       },
       "Error in file unstruc, line " + std::to_string(base.Level(1, 1) + 1) +
           ": the level line of grid point (1, 1) gives the water level 1e+06, which lies beyond 100000 m\n"},
      {"the water level of a point with a column turned 1e308",
       [](std::vector<std::string> l, size_t a, size_t) {
         l[a] = WithValue(l[a], 2, "1e308");
         return l;
       },
       "Error in file unstruc, line " + line405 +
           ": the level line of grid point (40, 5) gives the water level 1e+308, which lies beyond 100000 m\n"},
      {"the bed level of a point with a column turned 1e308",
       [](std::vector<std::string> l, size_t a, size_t) {
         l[a] = WithValue(l[a], 1, "1e308");
         return l;
       },
       "Error in file unstruc, line " + line405 +
           ": the level line of grid point (40, 5) gives the bed level 1e+308, which lies beyond 100000 m\n"},
      {"the bottom cell of a level line turned 2.5",
       [](std::vector<std::string> l, size_t a, size_t) {
         l[a] = WithValue(l[a], 0, "2.5");
         return l;
       },
       "Error in file unstruc, line " + line405 + ": '2.5' is not a whole number\n"},
      {"the bottom cell of a level line turned 1e308",
       [](std::vector<std::string> l, size_t a, size_t) {
         l[a] = WithValue(l[a], 0, "1e308");
         return l;
       },
       "Error in file unstruc, line " + line405 + ": '1e308' is not a whole number\n"},
      {"the last level line doubled",
       [](std::vector<std::string> l, size_t, size_t) {
         l.push_back(l.back());
         return l;
       },
       "Error in file unstruc, line 35915: the file goes on after its last record (\"6391\")"},
  };
  for (const Damage& d : damages) {
    WriteFile(base.dir + "/unstruc", JoinedLines(d.edit(base.lines, base.Level(40, 5), base.Level(40, 6))));
    EXPECT_EQ(RunBatch(base.dir), ExitStatus(-1)) << d.name;
    const std::string log = ReadFile(base.dir + "/boogie");
    EXPECT_TRUE(Has(log, d.message)) << d.name << "\n" << d.message << "\n" << Tail(base.dir + "/boogie", 400);
    EXPECT_FALSE(Has(log, "Iter: 1,")) << d.name;
  }
}

// The shore corners of F 102 1 move a corner of a river's shore cells farther from its grid
// point than the cell is wide: the grid written reads back, its level records checked against
// the corners without refusing it.
TEST(DamagedUnstruc, RiverWithMovedShoreCornersReadsBack) {
  const std::string dir = MakeTempCase("embayment");
  ASSERT_EQ(system(("python3 '" + std::string(KORVU_SOURCE_DIR) + "/cases/rivers/rivers.py' embayment '" + dir + "'")
                       .c_str()),
            0);
  std::string control = ReadFile(dir + "/control");
  const size_t at = control.find("\nF 2 ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = control.find('\n', at + 1);
  WriteFile(dir + "/control", control.substr(0, at) + "\nF 2 YHX\nF 102 1" + control.substr(end));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 800);
  WriteFile(dir + "/control", control.substr(0, at) + "\nF 2 UX\nF 102 1" + control.substr(end));
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 800);
}

// Two point lines of one vertical exchanged: the bed corner of the first cell lies above its
// top corner. The cell's volume stays positive (three of its four edges rise), so only the
// corner shows it.
TEST(DamagedUnstruc, CellTurnedInsideOutIsRefusedWithItsCorner) {
  const ChannelGrid g = ShippedChannel();
  std::vector<std::string> lines = g.lines;
  std::istringstream cell(lines[1 + 8019]);  // the line of cell 1
  int p[8];
  for (int& v : p) cell >> v;
  ASSERT_TRUE(cell);
  std::swap(lines[p[0]], lines[p[4]]);  // point n is line n + 1
  WriteFile(g.dir + "/unstruc", JoinedLines(lines));
  EXPECT_EQ(RunBatch(g.dir), ExitStatus(-1));
  const std::string log = ReadFile(g.dir + "/boogie");
  EXPECT_TRUE(Has(log, "Grid error for cell 1 (column i=2, j=2, cell 1 of 10 from the bed): turned inside out at its "
                       "corner 1 (point " + std::to_string(p[0]) + ")"))
      << Tail(g.dir + "/boogie", 600);
  EXPECT_TRUE(Has(log, "Error: the grid of the 'unstruc' file fails the grid checks (1 errors above)")) << log;
  EXPECT_FALSE(Has(log, "Iter: 1,"));
}

// ---------------------------------------------------------------- "koosurf"

TEST(DamagedKoosurf, LineCutShortInMidFileIsNamed) {
  const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", "YX"));
  std::vector<std::string> lines = TextLines(ReadFile(dir + "/koosurf"));
  lines[49] = WithoutLastValue(lines[49]);
  WriteFile(dir + "/koosurf", JoinedLines(lines));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-4));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Error in file koosurf, line 50: the grid-point line is cut short")) << log;
  EXPECT_FALSE(Has(log, "increase the G 1 values")) << log;
}

// A grid point moved past its neighbour along the grid line: the columns beside it cross over
// (a bow-tie side) and the generated grid is refused before any flow.
TEST(DamagedKoosurf, PointMovedPastItsNeighbourIsRefusedWithTheCell) {
  const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", "YWX"));
  std::vector<std::string> lines = TextLines(ReadFile(dir + "/koosurf"));
  // Grid point (10, 3) goes half a spacing past (11, 3) along i.
  int moved = -1;
  double v[6] = {}, nextX = 0.0;
  for (size_t k = 0; k < lines.size(); ++k) {
    double w[6];
    if (std::sscanf(lines[k].c_str(), "%lf %lf %lf %lf %lf %lf", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]) != 6 ||
        w[1] != 3)
      continue;
    if (w[0] == 10) {
      moved = static_cast<int>(k);
      std::copy(w, w + 6, v);
    }
    if (w[0] == 11) nextX = w[2];
  }
  ASSERT_GE(moved, 0);
  ASSERT_GT(nextX, v[2]);
  char line[160];
  std::snprintf(line, sizeof line, "10 3 %lf %lf %lf %lf", nextX + 0.5 * (nextX - v[2]), v[3], v[4], v[5]);
  lines[moved] = line;
  WriteFile(dir + "/koosurf", JoinedLines(lines));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  // Grid point (10, 3) is the north-west corner (4) of column (11, 3), which now lies east of
  // its north-east corner (3): the north side crosses over.
  EXPECT_TRUE(Has(log, "Grid error for cell 113 (column i=11, j=3, cell 1 of 4 from the bed): turned inside out at "
                       "its corner 3 (point 251)"))
      << Tail(dir + "/boogie", 800);
  EXPECT_TRUE(Has(log, "Error: the generated grid fails the grid checks")) << log;
  EXPECT_FALSE(Has(log, "Iter: 1,"));
}

// A grid point given twice keeps its later line, and the log says so.
TEST(DamagedKoosurf, PointGivenTwiceIsSaid) {
  const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", "YX"));
  std::vector<std::string> lines = TextLines(ReadFile(dir + "/koosurf"));
  lines.insert(lines.begin() + 40, lines[30]);
  WriteFile(dir + "/koosurf", JoinedLines(lines));
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  int i = 0, j = 0;
  ASSERT_EQ(std::sscanf(lines[30].c_str(), "%d %d", &i, &j), 2);
  EXPECT_TRUE(Has(log, "Warning: the koosurf file gives grid point i = " + std::to_string(i) + ", j = " +
                           std::to_string(j) + " twice: its later line is used\n"))
      << Tail(dir + "/boogie", 800);
}

// A coordinate with digits added puts its grid point far off the grid: refused with the point,
// not left to a generator that makes no cell.
TEST(DamagedKoosurf, PointFarOffTheGridIsNamed) {
  const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", "YX"));
  std::vector<std::string> lines = TextLines(ReadFile(dir + "/koosurf"));
  ASSERT_EQ(lines[29].rfind("5 6 ", 0), 0u);
  lines[29].replace(4, lines[29].find(' ', 4) - 4, "99999999999");
  WriteFile(dir + "/koosurf", JoinedLines(lines));
  EXPECT_EQ(RunBatch(dir), ExitStatus(-4));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Error in koosurf file: grid point i = 5, j = 6 at x, y = 1e+11, 10 lies ")) << log;
  EXPECT_FALSE(Has(log, "No cells were generated")) << log;
}

// A "koosurf" that is a directory is said to be one.
TEST(DamagedKoosurf, DirectoryIsNamedAsSuch) {
  const std::string dir = ShippedCase("sloping_channel", {}, SlopingControl("10", "3", "YX"));
  ASSERT_EQ(mkdir((dir + "/koosurf").c_str(), 0755), 0);
  EXPECT_EQ(RunBatch(dir), ExitStatus(-4));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Error: cannot read file 'koosurf': Is a directory\n")) << log;
  EXPECT_FALSE(Has(log, "the first line does not hold")) << log;
}

// ---------------------------------------------------------------- names and files

// A numbered name is free only when nothing of that name exists: an "alldata.0" the program
// cannot read (a link to itself; without the rights to read it, likewise) is kept, and so is a
// link whose target is gone, which is not created through it.
TEST(NumberedNames, LinksAreKept) {
  for (const char* target : {"alldata.0", "gone"}) {
    const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", "YWJX"));
    ASSERT_EQ(symlink(target, (dir + "/alldata.0").c_str()), 0);
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 300);
    struct stat st;
    ASSERT_EQ(lstat((dir + "/alldata.0").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << target;
    EXPECT_FALSE(FileExists(dir + "/gone")) << target;
    EXPECT_TRUE(FileExists(dir + "/alldata.1")) << target;
  }
}

TEST(NumberedNames, FileWithoutReadRightsIsKept) {
  if (geteuid() == 0) GTEST_SKIP() << "run as root: a file of mode 000 can still be read";
  const std::string dir = ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", "YWJX"));
  WriteFile(dir + "/alldata.0", "kept\n");
  ASSERT_EQ(chmod((dir + "/alldata.0").c_str(), 0), 0);
  ASSERT_EQ(RunBatch(dir), 0);
  chmod((dir + "/alldata.0").c_str(), 0644);
  EXPECT_EQ(ReadFile(dir + "/alldata.0"), "kept\n");
  EXPECT_TRUE(FileExists(dir + "/alldata.1"));
}

// Files the run cannot create end it with -3 and their name in "boogie".
TEST(UnwritableFiles, NamedInTheLog) {
  struct Case {
    const char* letters;
    const char* extra;
    const char* blocked;
    const char* message;
  } cases[] = {
      {"YWX", "F 48 15\n", "resultb", "cannot open file 'resultb'\n"},
      // The temporary name of a file written whole cannot be created: the file is named as
      // the user knows it.
      {"YWX", "", "result.end.tmp", "cannot open file 'result.end'\n"},
  };
  for (const Case& c : cases) {
    const std::string dir =
        ShippedCase("sloping_channel", {"koosurf"}, SlopingControl("10", "3", c.letters) + c.extra);
    ASSERT_EQ(mkdir((dir + "/" + c.blocked).c_str(), 0755), 0);
    EXPECT_EQ(RunBatch(dir), ExitStatus(-3)) << c.blocked;
    EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), c.message)) << c.blocked << "\n" << Tail(dir + "/boogie", 300);
  }
}

}  // namespace
