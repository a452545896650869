// The result and bed restart files written and read back, the numbering of the families,
// and the checks of the restart reader.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "model/process.h"
#include "model/runstate.h"
#include "output/file_names.h"
#include "output/output.h"
#include "output/restart_readers.h"
#include "output_fixture.h"
#include "common/uneven_beds.h"

namespace {

TEST(FileNames, PaddingByFamilyWidth) {
  EXPECT_EQ(NumberedName("result.", 4, "", 0), "result.0000");
  EXPECT_EQ(NumberedName("result.", 4, "", 10000), "result.10000");
  EXPECT_EQ(NumberedName("compres.", 3, "", 100), "compres.100");
  EXPECT_EQ(NumberedName("pav2_", 5, ".vtk", 123456), "pav2_123456.vtk");
  EXPECT_EQ(NumberedName("paru3_", 5, ".vtk", 7), "paru3_00007.vtk");
  EXPECT_EQ(NumberedName("unstruc.", 0, "", 12), "unstruc.12");
}

TEST(FileNames, FirstFreeNumberFillsGaps) {
  const KeepWorkingDir back;
  const std::string dir = MakeTempCase("names");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(FirstFreeName("result.", 4, ""), "result.0000");
  WriteFile("result.0000", "x");
  WriteFile("result.0002", "x");
  EXPECT_EQ(FirstFreeName("result.", 4, ""), "result.0001");
  WriteFile("result.0001", "x");
  EXPECT_EQ(FirstFreeName("result.", 4, ""), "result.0003");
  // Another family keeps its own count.
  EXPECT_EQ(FirstFreeName("bedres.", 4, ""), "bedres.0000");
}

class ResultFiles : public OutputCase {};

// The flow written by M and read back by R gives the same values to the printed precision,
// and the eddy viscosity follows from k and epsilon.
TEST_F(ResultFiles, TextRoundTrip) {
  ChannelCase c;
  c.nx = 3;
  c.ny = 2;
  LoadChannel(c);
  FillFlow();
  std::vector<double> u(Cxvel, Cxvel + NoCells + 1), k(Ckinen, Ckinen + NoCells + 1), e(Cepsilon, Cepsilon + NoCells + 1),
      p(Cpres, Cpres + NoCells + 1), fl(Fflux, Fflux + NoSurfaces + 1);
  WriteResultFile(0);
  ASSERT_TRUE(FileExists("result.end"));
  ASSERT_EQ(std::rename("result.end", "result"), 0);
  for (int i = 1; i <= NoCells; ++i) Cxvel[i] = Ckinen[i] = Cepsilon[i] = Cpres[i] = 0.0;
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  readres();
  EXPECT_EQ(RestartLoaded.load(), 1);
  EXPECT_EQ(ResultFileRead.load(), 1);
  for (int i = 1; i <= NoCells; ++i) {
    EXPECT_NEAR(Cxvel[i], u[i], 1e-8 * std::fabs(u[i]));
    EXPECT_NEAR(Ckinen[i], k[i], 1e-8 * k[i]);
    EXPECT_NEAR(Cepsilon[i], e[i], 1e-8 * e[i]);
    EXPECT_NEAR(Cpres[i], p[i], 1e-8 * std::fabs(p[i]));
    const double g = std::min(MaxGamma, 90.0 * k[i] * k[i] / (e[i] + 1e-20) + MinGamma + ArtEddyVisc);
    EXPECT_NEAR(Cgamma[i], g, 1e-7 * g);
  }
  for (int s = 1; s <= NoSurfaces; ++s) EXPECT_NEAR(Fflux[s], fl[s], 1e-8 * std::fabs(fl[s]) + 1e-300);
  EXPECT_NE(Log().find("Have read 12 cell values from result file\n"), std::string::npos);
  EXPECT_EQ(GetStatusText(), " Have finished reading 'result'");
}

// A result written at 150 s and read for a transient run: the run starts its time at 0 s, and
// with it the "timei" series, so the log says once which time the file holds and that the
// series start again at 0 s. A result of time 0, and a steady run, have nothing to say.
TEST_F(ResultFiles, TransientRestartNamesTheTimeOfTheFile) {
  const struct {
    const char* lines;
    double time;
    bool named;
  } rows[] = {{"F 33 1 10\n", 150.0, true}, {"F 33 1 10\n", 0.0, false}, {"", 150.0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.lines) + std::to_string(row.time));
    LoadChannel(ChannelCase{}, row.lines);
    FillFlow();
    stimet = row.time;
    WriteResultFile(0);
    ASSERT_EQ(std::rename("result.end", "result"), 0);
    stimet = 0.0;
    readres();
    EXPECT_EQ(RestartLoaded.load(), 1);
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "Warning: the 'result' file holds the state at"), row.named ? 1 : 0) << log;
    if (row.named) {
      EXPECT_NE(log.find("Warning: the 'result' file holds the state at 150.000000 seconds, but this run starts its "
                         "time at 0 seconds and its time series start again at 0 s: to continue a series, take "
                         "150.000000 seconds off its times\n"),
                std::string::npos)
          << log;
    }
  }
}

TEST_F(ResultFiles, BinaryRoundTripIncludesElementZero) {
  ChannelCase c;
  LoadChannel(c, "F 48 15\n");
  FillFlow();
  Cxvel[0] = 7.0;
  std::vector<double> v(Cyvel, Cyvel + NoCells + 1), fl(Fflux, Fflux + NoSurfaces + 1);
  WriteResultFile(0);
  ASSERT_EQ(ReadFile("resultb").size(), 8u * (6 * (NoCells + 1) + NoSurfaces + 1));
  for (int i = 0; i <= NoCells; ++i) Cxvel[i] = Cyvel[i] = 0.0;
  for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  readres();
  EXPECT_EQ(Cxvel[0], 7.0);
  for (int i = 1; i <= NoCells; ++i) EXPECT_EQ(Cyvel[i], v[i]);
  for (int s = 1; s <= NoSurfaces; ++s) EXPECT_EQ(Fflux[s], fl[s]);
  EXPECT_EQ(RestartLoaded.load(), 1);
}

TEST_F(ResultFiles, HeaderAndNamesByOption) {
  ChannelCase c;
  LoadChannel(c, "F 257 2\nF 48 15\n");
  WriteResultFile(0);
  EXPECT_TRUE(FileExists("result.csh"));  // F 257 = 2 wins over the binary name
  EXPECT_FALSE(FileExists("resultb"));
  F257Option = 0;
  ResultFormat = 0;
  FillFlow();
  Cxvel[1] = std::nan("");
  Cyvel[2] = INFINITY;
  WriteResultFile(0);
  const std::string text = ReadFile("result.end");
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_NE(text.find("C 1 0.00000000e+00"), std::string::npos);
  EXPECT_EQ(CountLines(Log(), "Warning: values that are not finite numbers were written as 0"), 1);
  // Capitals only as record tags: U once, C per cell, F per surface.
  EXPECT_EQ(text.rfind(" 0.000000 seconds\nResults, iter = 0\nResiduals: ", 0), 0u);
  EXPECT_EQ(CountLines(text, "U "), 1);
  EXPECT_EQ(CountLines(text, "C "), NoCells);
  EXPECT_EQ(CountLines(text, "F "), NoSurfaces);
  EXPECT_NE(text.find("U 18 4 20 1 0 0\n"), std::string::npos);
}

TEST_F(ResultFiles, CountMismatchReportsAndKeepsRestartUnset) {
  ChannelCase c;
  LoadChannel(c);
  WriteFile("result", " 0.0 seconds\nU 18 5 20 1 0 0\nC 1 1 2 3 4 5 6\n");
  readres();
  EXPECT_EQ(RestartLoaded.load(), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("Error reading result file, array size is not the same as in the grid\n"
                     "Number of cells in grid is 4, and number of cells in result file is 5\n"
                     "No. cells in grid: 4, no. cells in result file: 5\nMaxDepth = "),
            std::string::npos);
  EXPECT_EQ(GetStatusText(), " Error reading result file        ");
  EXPECT_EQ(Cxvel[1], 0.0);  // records after the U record are not read
}

// A record whose cell or surface number lies outside the grid ends the run instead of
// writing outside the arrays.
TEST_F(ResultFiles, RecordNumbersOutsideTheGridEndTheRun) {
  ChannelCase c;
  LoadChannel(c);
  WriteFile("result", "U 18 4 20 1 0 0\nC 5 1 2 3 4 5 6\n");
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(Log().find("Error in file result, line 2: cell 5 of a C record is outside 1 .. 4"), std::string::npos);
  WriteFile("result", "U 18 4 20 1 0 0\nF -3 1.0\n");
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(255), "");
}

// The stop at the last surface is tied to the flux records: a channel of 3 x 1 x 1 cells
// has 16 points and 16 surfaces, and its count record must not end the reading.
TEST_F(ResultFiles, LastSurfaceStopsOnlyAtAFluxRecord) {
  ChannelCase c;
  c.nx = 3;
  c.nz = 1;
  LoadChannel(c);
  ASSERT_EQ(NoPoints, NoSurfaces);
  FillFlow();
  const double u2 = Cxvel[2];
  WriteResultFile(0);
  ASSERT_EQ(std::rename("result.end", "result"), 0);
  {
    FILE* f = std::fopen("result", "a");
    std::fprintf(f, "C 1 9 9 9 9 9 9\n");  // after the last flux: not read
    std::fclose(f);
  }
  Cxvel[2] = 0.0;
  readres();
  EXPECT_NEAR(Cxvel[2], u2, 1e-8);
  EXPECT_NE(Cxvel[1], 9.0);
  EXPECT_EQ(RestartLoaded.load(), 1);
}

// The text of the file with the word at `at` (up to the next blank) replaced.
std::string WithWord(const std::string& text, size_t at, const std::string& word) {
  const size_t end = text.find_first_of(" \n", at);
  return text.substr(0, at) + word + text.substr(end);
}

int LineAt(const std::string& text, size_t at) {
  int line = 1;
  for (size_t k = 0; k < at; ++k) line += text[k] == '\n';
  return line;
}

// A result file cut short, damaged, or holding a value that is not finite, restores nothing:
// the text file ends the run (-1) naming the file, the line and the reason; the binary file
// ends the run with its reading error.
TEST_F(ResultFiles, CutOrNonFiniteFilesRestoreNothing) {
  ChannelCase c;
  c.nx = 3;
  LoadChannel(c);
  FillFlow();
  WriteResultFile(0);
  const std::string text = ReadFile("result.end");
  const size_t second = text.find("\nC 2 ") + 1;
  struct Damage {
    std::string file;
    std::string message;
  };
  const size_t flux = text.find("\nF 3 ") + 1;
  size_t cut = second;  // after "C 2 " and the first velocity
  for (int k = 0; k < 3; ++k) cut = text.find(' ', cut) + 1;
  const Damage damaged[] = {
      {WithWord(text, second + 4, "nan"),
       "Error in file result, line " + std::to_string(LineAt(text, second)) + ": nan is not a finite number"},
      // A cell number that does not convert used to drop the record in silence.
      {WithWord(text, second + 2, "nan"),
       "Error in file result, line " + std::to_string(LineAt(text, second)) + ": nan is not a finite number"},
      {WithWord(text, second + 2, "2.5"),
       "Error in file result, line " + std::to_string(LineAt(text, second)) + ": 2.5 is not a whole number"},
      {WithWord(text, flux + 4, "1.0e"),
       "Error in file result, line " + std::to_string(LineAt(text, flux)) + ": 1.0e is not a number"},
      // A record cut inside its line.
      {text.substr(0, cut) + "\n" + text.substr(text.find('\n', second) + 1),
       "Error in file result, line " + std::to_string(LineAt(text, second)) + ": the C record ends after 2 of its 7"},
      // Every F record gone: the cells alone are no restart.
      {text.substr(0, text.find("\nF ") + 1), "ends after " + std::to_string(NoCells) + " of its " +
                                                   std::to_string(NoCells) + " cell records and 0 of its " +
                                                   std::to_string(NoSurfaces) + " surface records"},
  };
  for (const Damage& d : damaged) {
    WriteFile("result", d.file);
    EXPECT_EXIT(readres(), ::testing::ExitedWithCode(255), "");
    EXPECT_NE(Log().find(d.message), std::string::npos) << d.message << "\n" << Log();
  }
  // A cut at the end of any line after the count record is refused, up to the last line.
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  for (int keep = LineAt(text, text.find("\nU ") + 1); keep < lines; ++keep) {
    size_t end = 0;
    for (int k = 0; k < keep; ++k) end = text.find('\n', end) + 1;
    WriteFile("result", text.substr(0, end));
    EXPECT_EXIT(readres(), ::testing::ExitedWithCode(255), "") << "cut after line " << keep;
  }
  EXPECT_NE(Log().find("the file is cut short or lacks records"), std::string::npos);

  F257Option = 0;
  ResultFormat = 15;
  WriteResultFile(0);
  const std::string bytes = ReadFile("resultb");
  ASSERT_EQ(bytes.size(), 8u * (6 * (NoCells + 1) + NoSurfaces + 1));
  WriteFile("resultb", bytes.substr(0, bytes.size() - 8));
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(256 - 4), "");
  std::string withNan = bytes;
  const double nanValue = std::nan("");
  std::memcpy(&withNan[8 * 2], &nanValue, 8);
  WriteFile("resultb", withNan);
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(256 - 4), "");
  EXPECT_NE(Log().find("Error reading 'resultb' file"), std::string::npos);
}

class BedRestart : public OutputCase {};

TEST_F(BedRestart, WrittenAndReadBack) {
  ChannelCase c;
  c.nx = 3;
  c.ny = 2;
  LoadChannel(c);
  ASSERT_EQ(NoBedCells, 6);
  for (int b = 1; b <= NoBedCells; ++b) {
    Broughness[b] = 0.01 * b;
    Bformheight[b] = 0.1 + b;
    for (int s = 0; s <= NoSizes; ++s) {
      BSedDistrib[1][s][b] = 0.25 * b + s;
      BSedDistrib[0][s][b] = 0.5 * b + s;
    }
  }
  Surfaces[3][2][2] = -4.5;
  Surfaces[1][3][2] = 0.125;
  MaxDepth = 1.75;
  Iter = 7;
  const double bottom = zval[3][2][0];
  ASSERT_GE(bottom, 1.0);
  WriteOutputFiles();
  EXPECT_TRUE(FileExists("result.end"));
  ASSERT_TRUE(FileExists("bedres.t"));
  const std::string text = ReadFile("bedres.t");
  EXPECT_EQ(text.rfind("Results from KORVU 2.0, iter = 7\nK 5 4 4 1 6    1.75000000000000000 12\n", 0), 0u);
  // 4 x 3 grid points and 6 bed cells.
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 2 + 12 + 6);
  EXPECT_EQ(GetStatusText(), "have written output files  ");

  for (int b = 1; b <= NoBedCells; ++b) {
    Broughness[b] = Bformheight[b] = 0.0;
    BSedDistrib[1][0][b] = BSedDistrib[0][1][b] = 0.0;
  }
  Surfaces[3][2][2] = Surfaces[1][3][2] = 0.0;
  zval[3][2][0] = 0.0;
  MaxDepth = 0.0;
  FILE* f = std::fopen("bedres.t", "r");
  ASSERT_NE(f, nullptr);
  ReadBedres(f, "bedres", RebuildGridFromLevels);
  EXPECT_DOUBLE_EQ(MaxDepth, 1.75);
  EXPECT_DOUBLE_EQ(Surfaces[3][2][2], -4.5);
  EXPECT_DOUBLE_EQ(Surfaces[1][3][2], 0.125);
  EXPECT_DOUBLE_EQ(zval[3][2][0], bottom);
  for (int b = 1; b <= NoBedCells; ++b) {
    EXPECT_NEAR(Broughness[b], 0.01 * b, 1e-6);
    EXPECT_NEAR(Bformheight[b], 0.1 + b, 1e-6);
    EXPECT_NEAR(BSedDistrib[1][0][b], 0.25 * b, 1e-6);
    EXPECT_NEAR(BSedDistrib[0][1][b], 0.5 * b + 1, 1e-6);
  }
}

// The grid regenerated from the levels of a channel read from "unstruc" is the grid read:
// the same cells, faces and points in the same numbering, the points where they were.
TEST_F(BedRestart, RegeneratedChannelIsTheGridRead) {
  ChannelCase c;
  c.nx = 3;
  c.ny = 2;
  c.nz = 3;
  c.slope = 0.01;
  LoadChannel(c);
  MaxDepth = c.depth;
  auto cellTables = [] {
    std::vector<int> t;
    for (int* a : {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8, Csurfs, Csurfe, Csurfn,
                   Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
      t.insert(t.end(), a + 1, a + NoCells + 1);
    for (int* a : {Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fcell1, Fcell2}) t.insert(t.end(), a + 1, a + NoSurfaces + 1);
    return t;
  };
  const std::vector<int> read = cellTables();
  const std::vector<double> x(Px, Px + NoPoints + 1), y(Py, Py + NoPoints + 1), z(Pz, Pz + NoPoints + 1);
  const int cells = NoCells, surfaces = NoSurfaces, points = NoPoints;
  RebuildGridFromLevels();
  ASSERT_EQ(NoCells, cells);
  ASSERT_EQ(NoSurfaces, surfaces);
  ASSERT_EQ(NoPoints, points);
  EXPECT_EQ(cellTables(), read);
  for (int p = 1; p <= NoPoints; ++p) {
    EXPECT_EQ(Px[p], x[p]) << "point " << p;
    EXPECT_EQ(Py[p], y[p]) << "point " << p;
    EXPECT_NEAR(Pz[p], z[p], 1e-9) << "point " << p;
  }
}

TEST_F(BedRestart, OtherGridSizesEndTheRun) {
  ChannelCase c;
  LoadChannel(c);
  WriteFile("bedres", "Results from KORVU 2, iter = 0\nK 9 4 4 2 2 1.0 4\n");
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(256 - 3), "");
  const std::string log = Log();
  EXPECT_NE(log.find("Error in reading bedres file: array size is not correct\n"
                     "Number of bedres grid lines in i direction is 9, and in control file 4.\n"
                     "Number of bedres sediment sizes is 2, and in control file 1.\n"),
            std::string::npos);
}

TEST_F(BedRestart, ColumnLineOutsideTheTablesEndsTheRun) {
  ChannelCase c;
  LoadChannel(c);
  WriteFile("bedres", "Results from KORVU 2, iter = 0\nK 4 4 4 1 2 1.0 4\n1 1 0.0 0 1 -10 0\n1 99 0.0 0 1 -10 0\n");
  FILE* f = std::fopen("bedres", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EXIT(ReadBedres(f, "bedres", RebuildGridFromLevels), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(Log().find("Error in file bedres, line 4: j of a column line = 99 is outside 0 .. 5"), std::string::npos);
}

// The grid is rebuilt from the column lines: a bed restart cut inside them or inside the
// bed-cell lines, or holding a value that is not finite, ends the run (-1) with the file,
// the record and the place.
TEST_F(BedRestart, CutOrNonFiniteFilesEndTheRun) {
  ChannelCase c;
  c.nx = 3;
  c.ny = 2;
  LoadChannel(c);
  MaxDepth = 1.0;
  WriteOutputFiles();
  const std::string text = ReadFile("bedres.t");
  auto firstLines = [&](int n) {
    size_t end = 0;
    for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
    return text.substr(0, end);
  };
  // Two header lines, 12 column lines, 6 bed-cell lines.
  const size_t third = firstLines(2).size();
  const size_t level = text.find(' ', text.find(' ', text.find(' ', third) + 1) + 1) + 1;
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {WithWord(text, level, "nan"), "Error in file bedres, line 3: nan is not a finite number"},
      {WithWord(text, third, "99999999999"), "Error in file bedres, line 3: 99999999999 does not fit an integer"},
      {firstLines(5), "Error in the 'bedres' file: the file ends inside the column lines (at 4)"},
      {firstLines(2 + 12 + 5) + "6 ", "Error in the 'bedres' file: the file ends inside the bed-cell lines (at 6)"},
      {firstLines(2 + 12 + 5) + "6 7 0.1 0.1 0.0 0.5 ", "the file ends inside the bed-cell lines (at 6)"},
  };
  for (const Case& t : cases) {
    WriteFile("bedres", t.file);
    FILE* f = std::fopen("bedres", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EXIT(ReadBedres(f, "bedres", RebuildGridFromLevels), ::testing::ExitedWithCode(255), "") << t.message;
    EXPECT_NE(Log().find(t.message), std::string::npos) << t.message << "\n" << Log();
    std::fclose(f);
  }
  // The whole file is read back.
  MaxDepth = 0.0;
  FILE* f = std::fopen("bedres.t", "r");
  ASSERT_NE(f, nullptr);
  ReadBedres(f, "bedres", RebuildGridFromLevels);
  EXPECT_DOUBLE_EQ(MaxDepth, 1.0);
}

// Runs of korvu-batch: which files appear, their numbering, and a numbered name that cannot
// be created.
std::string ChannelCaseDir(const std::string& extra, int* code, const std::string& name = "out") {
  ChannelCase c;
  c.nx = 3;
  std::string dir = MakeTempCase(name);
  WriteFile(dir + "/control", ChannelControl(c, extra));
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  *code = RunBatch(dir);
  return dir;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  FILE* p = popen(("ls -1 " + dir).c_str(), "r");
  char line[256];
  while (p && std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    names.push_back(s);
  }
  if (p) pclose(p);
  return names;
}

TEST(OutputRuns, DefaultsWriteResultAndBedRestartOnly) {
  int code;
  const std::string dir = ChannelCaseDir("F 2 UMX\n", &code);
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 2000);
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"bedres.t", "boogie", "control", "result.end", "unstruc"}));
  const std::string result = ReadFile(dir + "/result.end");
  EXPECT_EQ(CountLines(result, "C "), 6);
  EXPECT_EQ(CountLines(result, "F "), ChannelSurfaces(ChannelCase{3, 1, 2}));
  const std::string bed = ReadFile(dir + "/bedres.t");
  EXPECT_EQ(CountLines(bed, "Results from KORVU 2.0, iter = 0"), 1);
  EXPECT_EQ(CountLines(bed, "K 5 4 4 1 3 "), 1);
}

TEST(OutputRuns, NumberedFilesFillTheFirstGap) {
  int code;
  const std::string dir = ChannelCaseDir("F 2 UMMX\nP 10 1\n", &code);
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 2000);
  for (const char* n : {"result.0000", "result.0001", "bedres.0000", "bedres.0001"})
    EXPECT_TRUE(FileExists(dir + "/" + n)) << n;
  EXPECT_FALSE(FileExists(dir + "/result.end"));
  ASSERT_EQ(std::remove((dir + "/result.0000").c_str()), 0);
  EXPECT_EQ(RunBatch(dir), 0);
  EXPECT_TRUE(FileExists(dir + "/result.0000"));  // the gap first
  EXPECT_TRUE(FileExists(dir + "/result.0002"));
  EXPECT_FALSE(FileExists(dir + "/result.0003"));
  EXPECT_TRUE(FileExists(dir + "/bedres.0002"));
  EXPECT_TRUE(FileExists(dir + "/bedres.0003"));
}

TEST(OutputRuns, NumberedNameHeldByADanglingLinkIsPassedOver) {
  ChannelCase c;
  const std::string dir = MakeTempCase("out");
  WriteFile(dir + "/control", ChannelControl(c, "F 2 UM\nP 10 1\n"));
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  // A link into a missing folder is a name of the series: writing through it would create
  // its target, so the result takes the next number and the link stays as it was.
  ASSERT_EQ(symlink("missing/result.0000", (dir + "/result.0000").c_str()), 0);
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 300);
  EXPECT_TRUE(FileExists(dir + "/result.0001"));
  EXPECT_FALSE(FileExists(dir + "/missing"));
}

TEST(OutputRuns, GridAndFullStateLetters) {
  int code;
  const std::string dir = ChannelCaseDir("F 2 UHJJX\n", &code);
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 2000);
  for (const char* n : {"unstruc", "koomin.bed", "koosurf.t", "koordina.si1", "alldata.0", "alldata.1"})
    EXPECT_TRUE(FileExists(dir + "/" + n)) << n;
  EXPECT_FALSE(FileExists(dir + "/koordina.si2"));
  const std::string all = ReadFile(dir + "/alldata.0");
  EXPECT_EQ(all.rfind("3 6 ", 0), 0u);
}

}  // namespace

namespace {

class BedLayers : public OutputCase {};

// Values on the bed-cell lines of "bedres.t" after the five leading numbers.
std::vector<int> FractionCounts(const std::string& text) {
  std::vector<int> counts;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() > 7) counts.push_back(static_cast<int>(w.size()) - 5);
  }
  return counts;
}

TEST_F(BedLayers, EveryLayerOnlyWithTheLayeredSedimentMode) {
  ChannelCase c;
  LoadChannel(c, "F 134 2\n");
  ASSERT_GE(LayerRows, 3);
  NoLayers = 3;
  for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[2][0][b] = 0.75;
  FlagTSC = 3;
  WriteOutputFiles();
  std::vector<int> counts = FractionCounts(ReadFile("bedres.t"));
  EXPECT_EQ(counts, std::vector<int>(NoBedCells, 3 * (NoSizes + 1)));
  // The layer values carry every digit of a double (a restart reads them back as written).
  EXPECT_NE(ReadFile("bedres.t").find(" 0.75 "), std::string::npos);
  FlagTSC = 1;
  WriteOutputFiles();
  counts = FractionCounts(ReadFile("bedres.t"));
  EXPECT_EQ(counts, std::vector<int>(NoBedCells, 2 * (NoSizes + 1)));
  FlagTSC = 0;
  NoLayers = 2;
}

// A file marked 'H' holds layer 1 only.
TEST_F(BedLayers, OneLayerFile) {
  ChannelCase c;
  LoadChannel(c);
  std::string text = "Results from KORVU 2, iter = 0\nH 4 4 4 1 2 1.5 4\n";
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(zval[i][j][0]) + " 0 1 -10 0\n";
  const double layer0 = BSedDistrib[0][1][2];
  text += "1 " + std::to_string(Bcellb[1]) + " 0.1 0.2 0.3 0.4 1.0\n";
  text += "2 " + std::to_string(Bcellb[2]) + " 0.1 0.2 0.3 0.6 1.0\n";
  WriteFile("bedres", text);
  FILE* f = std::fopen("bedres", "r");
  ReadBedres(f, "bedres", RebuildGridFromLevels);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][0][1], 0.4);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][0][2], 0.6);
  EXPECT_DOUBLE_EQ(BSedDistrib[0][1][2], layer0);
  EXPECT_DOUBLE_EQ(Bformheight[2], 0.3);
  EXPECT_DOUBLE_EQ(MaxDepth, 1.5);
}

}  // namespace

namespace {

// A "bedres" and "result" written when the water stood 0.5 m higher and the grid had 75
// cells, read over the 60-cell grid of "unstruc": the grid is regenerated from the file's
// levels (75 cells again), the flow is read onto it, and M writes the restored levels.
TEST(OutputRuns, BedRestartOfALargerGridRegeneratesTheGrid) {
  ChannelCase high;
  high.nx = 5;
  high.ny = 3;
  high.nz = 5;
  high.depth = 1.5;
  const std::string control = ChannelControl(high, "F 2 UMX\n");
  const std::string first = MakeTempCase("bedres75");
  WriteFile(first + "/control", control);
  WriteFile(first + "/unstruc", ChannelUnstruc(high));
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
  ChannelCase low = high;
  low.nz = 4;
  low.depth = 1.0;
  const std::string dir = MakeTempCase("bedres60");
  WriteFile(dir + "/control", ChannelControl(high, "F 2 URMX\n"));
  WriteFile(dir + "/unstruc", ChannelUnstruc(low));
  WriteFile(dir + "/bedres", ReadFile(first + "/bedres.t"));
  WriteFile(dir + "/result", ReadFile(first + "/result.end"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Have read 75 cell values from result file\n"), std::string::npos) << log;
  EXPECT_EQ(CountLines(ReadFile(dir + "/result.end"), "C "), 75);
  // The restored levels written back: the column and bed-cell lines of the file read
  // (after the header, whose largest depth the regeneration has set to 1.5 m).
  const std::string read = ReadFile(dir + "/bedres"), written = ReadFile(dir + "/bedres.t");
  auto body = [](const std::string& t) { return t.substr(t.find('\n', t.find('\n') + 1)); };
  EXPECT_EQ(body(written), body(read));
  EXPECT_NE(written.find("\nK 7 5 7 1 15    1.50000000000000000 75\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n3 2    6.0     0.00000000000000     1.50000000000000 "), std::string::npos) << written;
}

// Records of a result file that start with the prefix, in order.
std::vector<std::string> Records(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// A computed channel restarts from its own renamed "result" and "bedres": R regenerates the
// grid from the bed file's levels (the grid read, in the same numbering), reads the flow onto
// it, and M writes back the same cells, fluxes and levels to the printed precision.
TEST(OutputRuns, ChannelRestartsFromItsOwnResultAndBedFiles) {
  ChannelCase c;
  c.nx = 4;
  c.ny = 3;
  c.nz = 3;
  c.slope = 0.001;
  const std::string dir = MakeTempCase("restart");
  WriteFile(dir + "/control", ChannelControl(c, "F 2 UWMX\nF 70 1\nK 1 20\nW 1 50\n"));
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  ASSERT_EQ(std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()), 0);
  ASSERT_EQ(std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str()), 0);
  WriteFile(dir + "/control", ChannelControl(c, "F 2 URMX\nF 70 1\nW 1 50\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string before = ReadFile(dir + "/result"), after = ReadFile(dir + "/result.end");
  EXPECT_NE(ReadFile(dir + "/boogie").find("Have read 36 cell values from result file\n"), std::string::npos);
  for (const char* tag : {"U ", "C ", "F "}) EXPECT_EQ(Records(after, tag), Records(before, tag)) << tag;
  EXPECT_EQ(Records(after, "C ").size(), 36u);
  // A flow was computed and carried over: the first cell moves downstream.
  std::istringstream first(Records(before, "C ")[0]);
  std::string tag;
  int cell;
  double u = 0.0;
  first >> tag >> cell >> u;
  EXPECT_GT(u, 0.01);
  auto body = [](const std::string& t) { return t.substr(t.find('\n', t.find('\n') + 1)); };
  EXPECT_EQ(body(ReadFile(dir + "/bedres.t")), body(ReadFile(dir + "/bedres")));
}

// Task letters M and R in two runs: the renamed result file is read back, the bed file
// written under its own name is not.
TEST(OutputRuns, ResultWrittenByMReadByR) {
  int code;
  const std::string dir = ChannelCaseDir("F 2 UMX\n", &code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()), 0);
  WriteFile(dir + "/control", ChannelControl(ChannelCase{3, 1, 2}, "F 2 URX\n"));
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Have not used 'bedres' file\n"), std::string::npos);
  EXPECT_NE(log.find(" In readres \n\n"), std::string::npos);
  EXPECT_NE(log.find("Have read 6 cell values from result file\n"), std::string::npos);
}


// A small reach with a bank on its south side and a steep north bank, 8 x 5 grid points; the
// flow is computed for 20 iterations (task Y from "koosurf"), and its "result" and "bedres" are
// renamed for a restart.
std::string BankedReachWithRestartFiles() {
  const std::string koosurf = BankedReachKoosurf();
  const std::string dir = MakeTempCase("bedres_by_hand");
  WriteFile(dir + "/koosurf", koosurf);
  const std::string lines = "T banked reach\nG 1 10 7 8 1\nF 314 1 1\nF 237 1 0.03\nF 237 2 0.03\nW 1 50\nF 70 1\n";
  WriteFile(dir + "/control", lines + "K 1 20\nF 2 YWX\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  EXPECT_EQ(std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()), 0);
  EXPECT_EQ(std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str()), 0);
  WriteFile(dir + "/control", lines + "K 1 20\nF 2 YRX\n");
  return dir;
}

// A "bedres" whose levels build another grid than the one its "result" was written with: a wet
// point raised by hand by 0.1 m (the grid then holds 167 points where the result holds 168), a
// point raised out of the water, and water levels raised by 5 cm everywhere (the file of
// another moment). Each was refused as a result file of another grid, with advice about F 112
// and unstruc files and no word of "bedres". A wet point lowered by 0.15 m builds a grid of 130
// cells where the file was written with 154, and the file was refused at the first bed-cell line
// whose bottom cell that grid lacks ("line 58: bottom cell ... = 131 is outside 0 .. 130"), not
// at the point changed. Now "bedres" is refused with the line of the point
// that stands off its start bed plus its accumulated movement and the figure, or, where every
// bed level stands where a run leaves it, with its size line and that the two files are not of
// one grid. The same files untouched restart (exit 0).
TEST(OutputRuns, BedresLevelsOfAnotherGridAreRefusedWithTheirLine) {
  const std::string dir = BankedReachWithRestartFiles();
  const std::string written = ReadFile(dir + "/bedres");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const struct {
    int i, j;        // the point changed (0 0: the water level of every column line)
    double dz;       // by how much
    const char* expected;
  } rows[] = {
      {4, 3, 0.1,
       "Error in file bedres: the grid rebuilt from its levels holds 167 points where 'result' holds 168: it is not "
       "the grid 'result' was written with\nError in file bedres, line 20: the bed level 20.098500 m of point (4, 3) "
       "stands 0.1000 m above its start bed plus accumulated bed movement (19.998500 + 0.000000 m), the most of any "
       "point: a level changed since the file was written (by hand?)\n"},
      {4, 2, 0.31,
       "Error in file bedres, line 19: the bed level 20.478500 m of point (4, 2) stands 0.3100 m above its start bed "
       "plus accumulated bed movement (20.168500 + 0.000000 m), the most of any point: a level changed since the file "
       "was written (by hand?)\n"},
      {0, 0, 0.05,
       "Error in file bedres, line 2: every level stands where a run leaves it: 'bedres' and 'result' are not of one "
       "grid (written at two times, or of two cases)\n"},
      {4, 3, -0.15,
       "Error in file bedres, line 20: the bed level 19.848500 m of point (4, 3) stands 0.1500 m below its start bed "
       "plus accumulated bed movement (19.998500 + 0.000000 m), the most of any point: a level changed since the file "
       "was written (by hand?)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.i) + " " + std::to_string(row.j) + " " + std::to_string(row.dz));
    std::vector<std::string> lines = TextLines(written);
    // The column lines of the 8 x 5 grid points follow the title and the size line.
    for (size_t k = 2; k < 42 && k < lines.size(); ++k) {
      std::string& line = lines[k];
      std::istringstream in(line);
      int i = -1, j = -1;
      double c, zb, zs, zmin, dz;
      if (!(in >> i >> j >> c >> zb >> zs >> zmin >> dz)) continue;
      if (row.i == 0) zs += row.dz;
      else if (i == row.i && j == row.j) zb += row.dz;
      else continue;
      char text[200];
      std::snprintf(text, sizeof text, "%d %d %6.1lf %20.14lf %20.14lf %lf %lf", i, j, c, zb, zs, zmin, dz);
      line = text;
    }
    WriteFile(dir + "/bedres", JoinedLines(lines));
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_TRUE(EndsWith(log, row.expected)) << Tail(dir + "/boogie", 1500);
    EXPECT_EQ(log.find("Advice for fixing the problem"), std::string::npos);
  }
}

// The "bedres" of a sediment run under F 255 4 (one size, F 37 1, three steps on the banked reach
// from its 20 flow iterations) with the bed level of point (4, 3) raised by hand by 0.1 m, which
// gives the rebuilt grid another point count than its "result". The first step of that run took
// points of the banks to the mean of the layer stacks around them, off the start bed plus the
// accumulated movement (which leaves that move out): the refusal named the line of the bank point
// farthest from there. It names the line of the point changed, against the level the layer stacks
// of the file's bed-cell lines give it.
TEST(OutputRuns, BedresLevelChangedByHandUnderStackRuleIsRefusedWithItsLine) {
  const std::string dir = BankedReachWithRestartFiles();
  const std::string lines = "T banked reach\nG 1 10 7 8 1\nF 314 1 1\nF 237 1 0.03\nF 237 2 0.03\nW 1 50\nF 70 1\n"
                            "S 1 0.0003 0.035\nN 0 1 1.0\nM 1 1 0\nF 37 1\nF 255 4\nF 33 6 40\nK 1 3\n";
  WriteFile(dir + "/control", lines + "F 2 YRSX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Bed levels set to the layer stacks at the first step"), std::string::npos);
  ASSERT_EQ(std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()), 0);
  ASSERT_EQ(std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str()), 0);
  const std::string written = ReadFile(dir + "/bedres");
  // A point inside the reach, and one on the line of corners of the columns along the north edge
  // (named once every other point stands at its stacks).
  for (const auto& [pi, pj] : {std::pair{4, 3}, std::pair{4, 4}}) {
    SCOPED_TRACE(std::to_string(pi) + " " + std::to_string(pj));
    std::vector<std::string> text = TextLines(written);
    std::string edited;
    int at = 0;
    for (size_t k = 2; k < 42 && k < text.size(); ++k) {
      std::istringstream in(text[k]);
      int i = -1, j = -1;
      double c, zb, zs, zmin, dz;
      if (!(in >> i >> j >> c >> zb >> zs >> zmin >> dz) || i != pi || j != pj) continue;
      char line[200];
      std::snprintf(line, sizeof line, "%d %d %6.1lf %20.14lf %20.14lf %lf %lf", i, j, c, zb + 0.1, zs, zmin, dz);
      text[k] = line;
      at = static_cast<int>(k) + 1;
      char level[40];
      std::snprintf(level, sizeof level, "%.6f", zb + 0.1);
      edited = level;
    }
    ASSERT_GT(at, 2);
    WriteFile(dir + "/bedres", JoinedLines(text));
    WriteFile(dir + "/control", lines + "F 2 YRSX\n");
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error in file bedres: the grid rebuilt from its levels holds "), std::string::npos)
        << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find("Error in file bedres, line " + std::to_string(at) + ": the bed level " + edited + " m of point (" +
                       std::to_string(pi) + ", " + std::to_string(pj) + ") stands 0.1000 m above the "),
              std::string::npos)
        << Tail(dir + "/boogie", 1500);
  }
}

}  // namespace
