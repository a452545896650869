// The time series "timeo": the request chosen by the time, the values of its items against
// the fields they name and against hand-computed forces, widths and depths, the line split
// of the continuity item and the end-of-run averages.
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "control/timei.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/log.h"
#include "output/file_names.h"
#include "output/timeseries.h"
#include "output_fixture.h"

namespace {

struct Item {
  char letter;
  int p = 0, i = 0, j = 0, index = 0;
};

void SetRequests(const std::vector<std::pair<double, std::vector<Item>>>& requests) {
  NoTimeoRecords = 0;
  for (const auto& [time, items] : requests) {
    TimeoRecord& r = TimeoRecords[NoTimeoRecords++];
    r = TimeoRecord{};
    r.time = time;
    r.count = static_cast<int>(items.size());
    for (size_t l = 0; l < items.size(); ++l) {
      r.letter[l] = items[l].letter;
      r.value[l] = items[l].p;
      r.hzValue[l] = items[l].i;
      r.hzSecond[l] = items[l].j;
      r.index[l] = items[l].index;
    }
  }
}

// The lines of "timeo" written by one call each, fresh file.
std::string OneLine() {
  std::remove("timeo");
  WriteTimeSeries();
  return ReadFile("timeo");
}

// The numbers after the time of a line.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> v;
  const char* s = line.c_str();
  char* end;
  for (;;) {
    while (*s && !(std::isdigit(static_cast<unsigned char>(*s)) || *s == '-' || *s == '.')) ++s;
    if (!*s) break;
    const double x = std::strtod(s, &end);
    if (end == s) {
      ++s;
      continue;
    }
    v.push_back(x);
    s = end;
  }
  return v;
}

class TimeSeries : public OutputCase {
 protected:
  void Load(int nx, int ny, int nz, const std::string& extra = "") {
    c_.nx = nx;
    c_.ny = ny;
    c_.nz = nz;
    c_.dx = 1.0;
    c_.dy = 1.0;
    c_.depth = 0.6;
    LoadChannel(c_, extra);
    StartTotals();
  }
  // The run totals of the items r and o start from nothing (another test of the same program
  // may have added to them).
  static void StartTotals() {
    ShearForceSums[0] = ShearForceSums[1] = ShearForceSums[2] = ShearForceSums[3] = 0.0;
    DepthSum = 0.0;
    DepthSumCount = 0;
  }
  int Cell(int i, int j, int k) const { return ((j - c_.jstart) * c_.nx + (i - c_.istart)) * c_.nz + k; }
  ChannelCase c_;
};

TEST_F(TimeSeries, CellItemsWriteTheTimeAndTheCellValues) {
  Load(3, 2, 2);
  FillFlow();
  stimet = 12.5;
  SetRequests({{0.0, {{'u', 5}, {'v', 5}, {'w', 5}}}});
  EXPECT_EQ(OneLine(), Format("%10.4e %10.6e %10.6e %10.6e \n", 12.5, Cxvel[5], Cyvel[5], Czvel[5]));
  SetRequests({{0.0, {{'p', 3}, {'k', 4}, {'e', 6}, {'n'}, {'g'}}}});
  GroupDischarge[1] = 0.8;
  EXPECT_EQ(OneLine(),
            Format("%10.4e %10.6e %10.6e %10.6e %d %lf \n", 12.5, Cpres[3], Ckinen[4], Cepsilon[6], NoCells, 0.8));
}

// Item g N writes the discharge of group N (it wrote group 1's whatever N was); g alone is
// group 1, and a number that names no group writes 0 and says so once. A group the grid gives
// no surfaces writes 0 too (it wrote the unset -1 l/s) and says so once.
TEST_F(TimeSeries, GroupItemWritesTheGroupItNames) {
  Load(3, 2, 2);
  FillFlow();
  stimet = 2.0;
  for (int g = 1; g <= 9; ++g) {
    GroupDischarge[g] = 0.1 * g;
    DischargeGroups[g].surfaces = g == 5 ? 0 : 1;
  }
  GroupDischarge[5] = -1.0;
  SetRequests({{0.0, {{'g', 2}, {'g', 9}, {'g', 0}, {'g', 12}, {'g', 5}}}});
  EXPECT_EQ(OneLine(), Format("%10.4e %lf %lf %lf %lf %lf \n", 2.0, 0.2, 0.9, 0.1, 0.0, 0.0));
  EXPECT_NE(Log().find("timeo: item g 12 names no discharge group (they are 1 to 9); 0 is written for it\n"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("timeo: item g 5 names discharge group 5, which has no surfaces in this grid; 0 is written "
                       "for it\n"),
            std::string::npos)
      << Log();
  for (int g = 1; g <= 9; ++g) {
    GroupDischarge[g] = 0.0;
    DischargeGroups[g].surfaces = 0;
  }
}

TEST_F(TimeSeries, ContinuityItemEndsTheLine) {
  Load(3, 2, 2);
  FillFlow();
  stimet = 1.0;
  MaxResidual[4] = 2.5e-3;
  SetRequests({{0.0, {{'u', 2}, {'f'}, {'v', 2}}}});
  const std::string text = OneLine();
  EXPECT_EQ(text, Format("%10.4e %10.6e Cont: B I O R %10.6e %10.6e %10.6e %10.6e\n%10.6e \n", 1.0, Cxvel[2], 0.0,
                         0.0, 0.0, 2.5e-3, Cyvel[2]));
}

// The first request whose time is below the simulated time, else the last request.
TEST_F(TimeSeries, RequestChosenByTheTime) {
  Load(3, 2, 2);
  FillFlow();
  SetRequests({{0.0, {{'u', 1}}}, {3600.0, {{'v', 1}, {'w', 1}}}});
  stimet = 7200.0;
  EXPECT_EQ(OneLine(), Format("%10.4e %10.6e \n", 7200.0, Cxvel[1]));
  stimet = 0.0;
  EXPECT_EQ(OneLine(), Format("%10.4e %10.6e %10.6e \n", 0.0, Cyvel[1], Czvel[1]));
}

// Forces on a channel of 4 x 3 columns of 1 m x 1 m, 0.6 m deep: with uniform k the bed
// shear 300 k A; with uniform U the log law over the plan area; with a pressure falling
// linearly along x the gradient times depth times area; a flat surface has no weight
// component along it.
TEST_F(TimeSeries, ForcesAgainstHandValues) {
  Load(4, 3, 3);
  const double k = 2e-3, U = 0.7, r = 0.01, G = 12.0;
  for (int c = 1; c <= NoCells; ++c) {
    Ckinen[c] = k;
    Cxvel[c] = U;
    Cyvel[c] = 0.0;
    Croughness[c] = r;
    Cpres[c] = 1000.0 - G * Cxcenter[c];
  }
  for (int b = 1; b <= NoBedCells; ++b) Barea[b] = 1.0;
  SetRequests({{0.0, {{'o', 0}, {'o', 1}, {'o', 2}, {'o', 3}, {'o', 7}}}});
  stimet = 5.0;
  const std::vector<double> v = Numbers(OneLine());
  ASSERT_EQ(v.size(), 6u);
  const double area = 12.0, half = 0.1;  // plan area; half height of a bottom cell
  EXPECT_NEAR(v[1], 300.0 * k * area, 1e-5 * 300.0 * k * area);
  EXPECT_NEAR(v[2], 0.0, 1e-9);
  const double f = 0.4 / std::log(30.0 * half / r);
  EXPECT_NEAR(v[3], 1000.0 * U * U * f * f * area, 1e-5 * 1000.0 * U * U * f * f * area);
  EXPECT_NEAR(v[4], 0.6 * G * area, 1e-5 * 0.6 * G * area);
  EXPECT_EQ(v[5], 0.0);
  EXPECT_NEAR(ShearForceSums[0], v[1], 1e-12 * v[1]);
  EXPECT_NEAR(ShearForceSums[3], v[4], 1e-12 * v[4]);

  // A dry grid: no bottom cells, no force.
  const int cells = NoCells;
  NoCells = 0;
  EXPECT_EQ(OneLine(), Format("%10.4e %10.5le %10.5le %10.5le %10.5le %10.5le \n", 5.0, 0.0, 0.0, 0.0, 0.0, 0.0));
  NoCells = cells;
}

TEST_F(TimeSeries, MeanDepthOfTheExampleChannel) {
  ChannelCase c;
  c.nx = 80;
  c.ny = 8;
  c.nz = 10;
  c.dx = c.dy = 0.5;
  c.depth = 0.4;
  c.discharge = 800.0;
  LoadChannel(c);
  StartTotals();
  SetRequests({{0.0, {{'r'}}}});
  stimet = 1.0;
  const std::vector<double> v = Numbers(OneLine());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1], 0.4, 1e-9);
  OneLine();
  EXPECT_EQ(DepthSumCount, 2);
  LogTimeSeriesAverages();
  EXPECT_NE(Log().find(Format("Time-averaged depth: %lf m, shears: %10.5le %10.5le %10.5le %10.5le Newton\n", 0.4,
                              0.0, 0.0, 0.0, 0.0)),
            std::string::npos);
}

// Widths of block 1 over its grid lines istart + 3 .. iend - 4: a block of fewer than eight
// grid lines has none; a longer one with the bed lowered under its middle row of columns
// has that row's width as the eroded width and the whole width wetted.
TEST_F(TimeSeries, CrossSectionWidths) {
  Load(6, 3, 2);
  SetRequests({{0.0, {{'i'}}}});
  stimet = 2.0;
  EXPECT_EQ(OneLine(), Format("%10.4e 0.000000 0.000000\n", 2.0));

  Load(12, 3, 2);
  stimet = 2.0;
  SetRequests({{0.0, {{'i'}}}});
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) Surfaces[0][i][j] = zval[i][j][1];
  for (int i = 1; i <= 13; ++i)
    for (int j : {2, 3}) zval[i][j][1] -= 1.0;  // the corners of the middle row j = 3
  F94Value1 = 0.6;
  EXPECT_EQ(OneLine(), Format("%10.4e %lf %lf\n", 2.0, 1.0, 3.0));
  F94Value1 = -0.001;
}

// The column with the largest mean of a constituent and its plan distance from the first
// cell of its release; without a release the distance is 0 and the log says so once.
TEST_F(TimeSeries, LargestConstituentMean) {
  Load(4, 3, 2, "F 50 2\n");
  ASSERT_NE(Cwq, nullptr);
  for (int c = 1; c <= NoCells; ++c) Cwq[1][c] = 0.1;
  const int peakBottom = Cell(4, 3, 1), peakTop = Cell(4, 3, 2);
  Cwq[1][peakBottom] = 3.0;
  Cwq[1][peakTop] = 1.0;
  ConstituentReleases[3] = ConstituentRelease{};
  ConstituentReleases[3].constituent = 1;
  ConstituentReleases[3].count = 1;
  ConstituentReleases[3].cells[0] = Cell(2, 2, 2);
  SetRequests({{0.0, {{'m', 1}}}});
  stimet = 3.0;
  const double distance = std::hypot(2.5 - 0.5, 1.5 - 0.5);
  EXPECT_EQ(OneLine(), Format("%10.4e %10.6e %10.6e\n", 3.0, distance, 2.0));

  ConstituentReleases[3] = ConstituentRelease{};
  EXPECT_EQ(OneLine(), Format("%10.4e %10.6e %10.6e\n", 3.0, 0.0, 2.0));
  OneLine();
  EXPECT_EQ(CountLines(Log(), "timeo: no release of constituent 1"), 1);
}

TEST_F(TimeSeries, GroupMeanConcentrations) {
  Load(3, 2, 2);
  ASSERT_NE(Cconc, nullptr);
  for (int c = 1; c <= NoCells; ++c) Cconc[0][c] = 0.002 * (1 + (c - 1) % c_.nz);  // 0.002 bottom, 0.004 top
  SetRequests({{0.0, {{'a'}}}});
  stimet = 4.0;
  const std::string rows = Format(" %10.6e %10.6e  ", 0.003, 0.0);
  EXPECT_EQ(OneLine(), Format("%10.4e A 1%sA 2%s\n", 4.0, rows.c_str(), rows.c_str()));
}

TEST_F(TimeSeries, FileThatCannotBeOpenedEndsTheRun) {
  Load(3, 2, 2);
  SetRequests({{0.0, {{'u', 1}}}});
  ASSERT_EQ(mkdir("timeo", 0755), 0);
  EXPECT_EXIT(WriteTimeSeries(), ::testing::ExitedWithCode(ExitStatus(-3)), "");
}

}  // namespace

namespace {

// A transient flow run with one request in "timei" writes one line per time step, after the
// step's work: the line of 4 s, the last, holds U of cell 1 as "result.end" holds it at the
// end of the run (the line used to be written before the step's flow, so that the first
// line held the state at rest).
TEST(TimeSeriesRun, TransientFlowWritesALinePerStep) {
  ChannelCase c;
  c.nx = 4;
  c.ny = 2;
  c.nz = 2;
  c.dx = c.dy = 1.0;
  c.depth = 0.5;
  c.discharge = 100.0;
  const std::string dir = MakeTempCase("timeo_run");
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  WriteFile(dir + "/timei", "O 0 2\nu 1\nr 0\n");
  WriteFile(dir + "/control", ChannelControl(c, "F 2 UWX\nF 33 1 5\nK 1 4\nW 1 50\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1000);
  const std::string text = ReadFile(dir + "/timeo");
  EXPECT_EQ(CountLines(text, ""), 4) << text;
  for (int step = 1; step <= 4; ++step)
    EXPECT_NE(text.find(Format("%10.4e ", 1.0 * step)), std::string::npos) << text;
  const std::map<int, std::vector<double>> end = ResultCellValues(dir + "/result.end");
  ASSERT_EQ(end.count(1), 1u);
  EXPECT_EQ(CountLines(text, Format("4.0000e+00 %10.6e 0.500000 \n", end.at(1)[0])), 1) << text;
  EXPECT_EQ(ReadFile(dir + "/boogie").find("not available"), std::string::npos);
}

}  // namespace

namespace {

// Level items name a grid point: a grid read after the requests leaves it as given.
TEST_F(TimeSeries, LevelItemsReadTheirGridPoint) {
  c_.nx = 6;
  c_.ny = 3;
  c_.nz = 2;
  c_.dx = c_.dy = 1.0;
  c_.slope = 0.1;
  LoadCase(ChannelControl(c_, ""), ChannelUnstruc(c_), {},
           [] { SetRequests({{0.0, {{'h', 5, 5, 3}, {'z', 5, 5, 3}, {'u', 9}}}}); });
  stimet = 1.0;
  EXPECT_EQ(OneLine(), Format("%10.4e %10.6e %10.6e %10.6e \n", 1.0, zval[5][3][znumber], zval[5][3][1], Cxvel[9]));
  EXPECT_NEAR(zval[5][3][1], -0.4, 1e-9);
}

}  // namespace
