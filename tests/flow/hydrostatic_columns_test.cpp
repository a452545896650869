// The hydrostatic 3D flow of F 68 1 on reaches whose depth changes along the flow: the
// depth-averaged solution carries the discharge through every section, and the 3D columns,
// which take its pressure, must carry what their column cell carries. Where the reach deepens
// the flow decelerates and the pressure rises downstream; a 3D momentum step on that
// pressure alone, with nothing that ties a column to its discharge, ran the deep part of such
// a reach backwards over the whole depth (on the ramp below 42 of 54 columns, sections off by
// up to 2.5 times the inflow).
// Checked on two channels whose depth doubles along the flow and on four uneven beds, with
// the vertical-velocity rules 0 (top down), 1 (bottom up) and 4 (rigid lid): every column's
// depth-mean velocity points the way of its column cell's, and every cross-section of the
// 3D grid carries the inflow within 2 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "common/channel_case.h"
#include "common/uneven_beds.h"
#include "control/params.h"
#include "flow/column_block.h"
#include "flow/depth_averaged.h"
#include "grid/bedmake.h"
#include "grid/grid_fixture.h"
#include "grid/metric.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

namespace {

struct Reach {
  const char* name;
  UnevenBed bed;
  double discharge;  // m3/s
};

// A straight channel ni x nj points, dx by dy apart, with a flat water surface at 0 and the
// bed falling linearly from -h0 at the inlet to -h1 at the outlet.
UnevenBed Deepening(const char* name, int ni, int nj, double dx, double dy, double h0, double h1) {
  UnevenBed b{name, "", ni, nj, -h1, 0.0};
  char line[200];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double bed = -(h0 + (h1 - h0) * (i - 1) / (ni - 1));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, dx * (i - 1), dy * (j - 1), bed, 0.0);
      b.koosurf += line;
    }
  return b;
}

std::vector<Reach> Reaches() {
  return {{"ramp", Deepening("ramp", 19, 4, 2.0, 1.0, 0.5, 1.0), 0.9},
          {"deepening", Deepening("deepening", 13, 5, 2.0, 1.0, 0.4, 1.2), 0.8},
          {"island", ReachWithIsland(), 4.0},
          {"step", BedStep(), 1.0},
          {"unequal", UnequalColumns(), 3.0},
          {"meander", MeanderWithDryBanks(), 4.0}};
}

class HydrostaticColumns : public GridCase, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(HydrostaticColumns, CarryTheDepthAveragedDischarge) {
  const Reach r = Reaches()[std::get<0>(GetParam())];
  const int rule = std::get<1>(GetParam());
  char extra[300];
  std::snprintf(extra, sizeof extra,
                "F 65 3000 8000 6000 100 100\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nW 1 50\nF 70 1\nF 68 1\n"
                "K 1 300\nF 69 0 0 0 %d 0 0 0\n",
                r.discharge, r.discharge, rule);
  Load(GridDataSets(r.bed, 8) + extra, {{"koosurf", r.bed.koosurf}});
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int cb = ColumnBlock();
  ASSERT_EQ(cb, NoBlocks);
  SetActiveRange();
  Iter = 0;
  ErrorBreak = 0;
  FluxesInitialised = 0;
  stimet = 0.0;
  WaterSolve2DHystat();
  ASSERT_EQ(ErrorBreak.load(), 0);

  // Depth-mean velocity of every 3D column against its column cell's, along the latter.
  int col = BlockTable[cb].firstcell, columns = 0, against = 0, cells_against = 0, cells = 0;
  double worst_column = 0.0, speed = 0.0, worst_balance = 0.0;
  ForEachColumnTop([&](int top) {
    const int a = col++;
    double u = 0.0, v = 0.0, vol = 0.0;
    ForEachCellDown(top, [&](int c) {
      u += Cxvel[c] * Cvolume[c];
      v += Cyvel[c] * Cvolume[c];
      vol += Cvolume[c];
    });
    // Net horizontal outflow of a column between the inflow and outflow columns (whose
    // boundary water enters by the boundary terms, not by face fluxes): what would have to
    // cross its bed or its lid.
    double net = 0.0;
    bool boundary = false;
    ForEachCellDown(top, [&](int c) {
      boundary = boundary || CgroupMark[c] != 0;
      for (int f : {Csurfe[c], Csurfw[c], Csurfn[c], Csurfs[c]})
        if (f >= 1 && f <= NoSurfaces) net += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
    });
    if (!boundary) worst_balance = std::max(worst_balance, std::fabs(net) / (1000.0 * r.discharge));
    const double s2 = std::hypot(Cxvel[a], Cyvel[a]);
    speed += s2;
    ++columns;
    if (!(s2 > 1e-6)) return;
    ForEachCellDown(top, [&](int c) {
      ++cells;
      if (!(Cxvel[c] * Cxvel[a] + Cyvel[c] * Cyvel[a] > 0.0)) ++cells_against;
    });
    const double along = (u * Cxvel[a] + v * Cyvel[a]) / (vol * s2);
    if (!(along > 0.0)) ++against;
    worst_column = std::max(worst_column, std::fabs(along / s2 - 1.0));
  });
  // The flux through the east faces of every column of a cross-section (grid line i).
  const BlockRecord& b = BlockTable[1];
  const double inflow = 1000.0 * r.discharge;
  double worst_section = 0.0;
  for (int i = b.istart; i < b.iend; ++i) {
    double q = 0.0;
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int c = static_cast<int>(zval[i][j][0]), n = 0; c > 0 && n <= znumber + 2; c = Ccellt[c], ++n)
        if (Csurfe[c] > 0) q += (Fcell1[Csurfe[c]] == c ? 1.0 : -1.0) * Fflux[Csurfe[c]];
    worst_section = std::max(worst_section, std::fabs(q / inflow - 1.0));
  }
  std::printf("%s rule %d: %d columns (mean speed %.3f m/s), %d against their column cell (cells %d of %d), worst "
              "depth mean %.2e off, worst section %.2e off, worst column "
              "balance %.2e of the discharge\n",
              r.name, rule, columns, speed / columns, against, cells_against, cells, worst_column, worst_section, worst_balance);
  EXPECT_EQ(against, 0);
  EXPECT_EQ(cells_against, 0);
  EXPECT_LT(worst_section, 0.02);
  EXPECT_LT(worst_balance, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Reaches, HydrostaticColumns, ::testing::Combine(::testing::Range(0, 6), ::testing::Values(0, 1, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(Reaches()[std::get<0>(info.param)].name) + "_rule" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace

namespace {

// A steady run of task W with F 68 1 ends with its result file, as the other drivers' runs
// do; every cell of the deepening ramp flows downstream in it.
TEST(HydrostaticRun, WritesItsResultsAtItsEnd) {
  const UnevenBed ramp = Reaches()[0].bed;
  const std::string dir = MakeTempCase("hystat");
  WriteFile(dir + "/koosurf", ramp.koosurf);
  WriteFile(dir + "/control", GridDataSets(ramp, 8) +
                                  "F 65 3000 8000 6000 100 100\nF 314 1 1\nF 237 1 0.9\nF 237 2 0.9\nW 1 50\n"
                                  "F 70 1\nF 68 1\nK 1 60\nF 69 0 0 0 4 0 0 0\nF 2 YWX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const auto cells = ResultCells(dir + "/result.end");
  ASSERT_FALSE(cells.empty()) << Tail(dir + "/boogie", 1500);
  int upstream = 0;
  for (const auto& c : cells) upstream += c[0] > 0.0 ? 0 : 1;
  EXPECT_EQ(upstream, 0) << "of " << cells.size() << " cells";
}

// A run of F 68 1 or 3 continued from the "result.end" and "bedres.t" it wrote (task R, the
// files read as "result" and "bedres"): the grid made again from the levels of "bedres" had
// counted the column block of the first grid among its own blocks (2 where the file says 1), and
// the files of that one run were refused as "not of one grid". Continued, it runs on the grid
// the first run wrote.
class HydrostaticContinued : public ::testing::TestWithParam<int> {};

TEST_P(HydrostaticContinued, ReadsTheFilesItWrote) {
  const UnevenBed ramp = Reaches()[0].bed;
  const std::string common = GridDataSets(ramp, 8) +
                             "F 65 3000 8000 6000 100 100\nF 314 1 1\nF 237 1 0.9\nF 237 2 0.9\nW 1 50\nF 70 1\n" +
                             "F 68 " + std::to_string(GetParam()) + "\nF 69 0 0 0 4 0 0 0\n";
  const std::string first = MakeTempCase("hystat-first");
  WriteFile(first + "/koosurf", ramp.koosurf);
  WriteFile(first + "/control", common + "K 1 60\nF 2 YWX\n");
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 1500);
  const std::string next = MakeTempCase("hystat-next");
  WriteFile(next + "/koosurf", ramp.koosurf);
  WriteFile(next + "/result", ReadFile(first + "/result.end"));
  WriteFile(next + "/bedres", ReadFile(first + "/bedres.t"));
  WriteFile(next + "/control", common + "K 1 1\nF 2 YRWX\n");
  ASSERT_EQ(RunBatch(next), 0) << Tail(next + "/boogie", 1500);
  EXPECT_EQ(ReadFile(next + "/boogie").find("not of one grid"), std::string::npos) << Tail(next + "/boogie", 1500);
  // the same grid: the counts of the first run's file (points, cells, faces, blocks, links)
  const auto counts = [](const std::string& text) {
    const size_t at = text.find("\nU ") + 1;
    return text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_EQ(counts(ReadFile(next + "/result.end")), counts(ReadFile(first + "/result.end")));
  EXPECT_EQ(ResultCells(next + "/result.end").size(), ResultCells(first + "/result.end").size());
}

INSTANTIATE_TEST_SUITE_P(Drivers, HydrostaticContinued, ::testing::Values(1, 3),
                         [](const auto& info) { return "F68_" + std::to_string(info.param); });

}  // namespace
